#pragma once

// Writing a file that the teacher names with --output, or saves from the
// results window, so that nothing the teacher has is changed by accident or
// by someone who may create files in the folder: the file is written beside
// its name and renamed over it, so that a symbolic link at the name is
// replaced and never followed; a link is refused unless the teacher says
// --force; a folder, a device or a pipe is refused always; a file the
// command reads is never the one written.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kvizard {

// Who may read the file written: the teacher alone (results, names, keys:
// mode 0600 whatever the umask), or as the umask says (a bank that
// students' machines must read). A file replaced keeps its mode and group.
enum class Readers { owner, umask };

// Why path may not be written to, in Russian; none where it may. inputs
// are the files the command reads, by any path or link that names them.
std::optional<QString> output_refusal(const QString &path, bool force, const QStringList &inputs = {});

// How write_output() writes a file.
struct OutputOptions {
    Readers readers = Readers::owner;
    // Whether a file that stands at path may be replaced. Where not, a file
    // that appeared there after the caller looked stays as it is, and the
    // write fails with OutputFailure::exists (on a file system that cannot
    // rename so, the caller's own look must do).
    bool replace = true;
    // Looks at the file written, whole and on disk under the temporary name
    // it is given, before it takes the place of path: false leaves path as
    // it was, and the check tells its caller why.
    std::function<bool(const QString &temporary)> check;
};

// Why write_output() wrote nothing.
struct OutputFailure {
    // In Russian; empty where the check refused the file.
    QString reason;
    // Whether a file stood at path where none was to be replaced.
    bool exists = false;
};

// Writes the bytes under path, as the header says and options ask.
std::optional<OutputFailure> write_output(const QString &path, const QByteArray &bytes, const OutputOptions &options);

// Writes the bytes under path, as the header says; the reason in Russian
// where it could not. The rename replaces whatever stands at path.
std::optional<QString> write_output(const QString &path, const QByteArray &bytes, Readers readers);

// What an errno means, in Russian, whatever the machine's language: the
// causes a teacher meets by name, any other with its number.
QString system_error_text(int error);

} // namespace kvizard
