#pragma once

// The attempts a teacher leaves out of the figures (a student at a
// neighbour's test, a test started by mistake), kept in a file of the
// teacher's own and never in the log or the records: one JSON object a
// line, {"attempt": id or "log_line": the log's line, "reason", "excluded"}.
// The file lies beside the log, or where the teacher may not write there,
// in the teacher's data folder; both are read and their union taken.

#include "core/base/unreadable.h"
#include "core/records/attempt.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kvizard {

struct Exclusion {
    // The attempt's id; empty for an attempt without one (a record of
    // format 1, a log line alone), which log_line names instead.
    QByteArray attempt;
    QString log_line;
    QString reason;
    // When the teacher left it out, with the offset; invalid where the
    // file's text does not give it.
    QDateTime excluded;
};

// One file of exclusions as read: what it holds, the lines that could not
// be read, and the system's reason where the file exists and could not be
// read; a file that does not exist holds nothing and is no error.
struct ExclusionFile {
    QString path;
    std::vector<Exclusion> entries;
    UnreadableLines unreadable;
    QString error;
};

// The exclusions in force: each attempt once (the first file's entry
// where two name it), found by the attempt.
class Exclusions {
public:
    Exclusions() = default;
    explicit Exclusions(const std::vector<Exclusion> &entries);

    const std::vector<Exclusion> &entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // The entry that leaves the attempt out, or null.
    const Exclusion *find(const Attempt &attempt) const;

private:
    std::vector<Exclusion> entries_;
    QHash<QString, size_t> by_key_;
};

// The key an attempt is named by in the file: "attempt" for its id, else
// "log_line".
Exclusion exclusion_of(const Attempt &attempt, QString reason, QDateTime excluded);

// The file beside the log: <log without its last extension>.excluded.jsonl.
QString exclusions_path(const QString &log_path);
// The file in the teacher's data folder for that log: the same name with
// a digest of the log's absolute path, so that logs of one name in two
// folders do not share it.
QString exclusions_path_in(const QString &folder, const QString &log_path);

// The file's lines; a line that is not an object with a string "attempt"
// or "log_line" (a torn last line, say) is listed with its number and
// skipped.
std::vector<Exclusion> parse_exclusions(const QByteArray &bytes, UnreadableLines &unreadable);
ExclusionFile read_exclusions(const QString &path);

// The lines of a file holding entries, in their order, each time with its
// offset from UTC.
QByteArray exclusions_bytes(const std::vector<Exclusion> &entries);

// The union of the files' entries, in the order of the files.
Exclusions union_of(const std::vector<ExclusionFile> &files);

// Writes the entries under path through a temporary file and a rename,
// for the teacher alone (mode 0600); the reason in Russian where it could
// not.
std::optional<QString> write_exclusions(const QString &path, const std::vector<Exclusion> &entries);

// Keeps entries for the log so that the union of its two files is entries
// alone: all of them beside the log where that file may be written, else
// in data_folder's; the other file, where it exists, keeps only its
// entries that are still among them. written gets the file that holds
// them all; the reason in Russian where they could not be kept.
std::optional<QString> save_exclusions(const QString &log_path, const QString &data_folder,
                                       const std::vector<Exclusion> &entries, QString *written = nullptr);

// The reasons of the attempts left out, each with how many, in the order
// they first come; "без причины" for an empty one.
std::vector<std::pair<QString, qint64>> counted_reasons(const std::vector<const Exclusion *> &left_out);

// "Исключено попыток: 3 (чужой тест — 2, начат по ошибке — 1); в
// показатели они не входят".
QString excluded_note(const std::vector<const Exclusion *> &left_out);

} // namespace kvizard
