#pragma once

// Reading the settings file and the test bank at start-up. Each reader opens,
// reads and closes its file within one call and gives either the filled
// record or the message that refuses the file; nothing here shows a box.

#include "bank/diagnostic.h"
#include "bank/records.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace kvizard {

inline constexpr QStringView settings_file_name = u"Kvizard.ini";
inline constexpr QStringView head_marker = u"[BEGIN KVIZARD_DB]";

struct Settings {
    QString database_path;
    QString log_path;
    QString default_name;
};

// The settings file in a program folder.
QString settings_path_in(const QString &program_folder);

// The settings file to read: the one named on the command line when there
// is one; else Kvizard.ini beside the program; else the one in the user's
// configuration folder when it exists there; else the one beside the
// program again, whose absence the settings message then reports.
QString locate_settings(const QString &named, const QString &program_folder, const QString &config_folder,
                        const FileExists &file_exists);

// The three values of an existing settings file. A file that cannot be
// opened or ends before its third value gets the settings message.
Outcome<Settings> read_settings(const QString &path);

// Where a record line divides: the head is [0, head_end), the rest starts
// at rest_start.
struct RecordSplit {
    qsizetype head_end = 0;
    qsizetype rest_start = 0;
};

// Splits the record lines of one bank at its separators (slots 1..S of the
// table; slot 0 is not looked at), which it looks at once for all lines.
// split() gives the earliest separator that starts before the line's last
// character (the one listed first on a tie), or nothing when the line has
// none. Keeps a reference to the table, which must outlive it.
class RecordSeparators {
public:
    explicit RecordSeparators(const std::vector<QString> &separators);
    std::optional<RecordSplit> split(QStringView line) const;

private:
    const std::vector<QString> &separators_;
    // Every separator is one character, as banks have them: the line is
    // looked at once, ASCII characters through the mask.
    bool single_ = false;
    std::uint64_t ascii_mask_[2] = {0, 0};
    std::vector<char16_t> other_chars_;
};

// The head and the question records of a test bank. The fields of the
// settings file stay empty. Duplicate questions go to warn and reading
// goes on.
Outcome<TestBank> read_database(const QString &path, const WarningSink &warn);

// The whole start-up reading: the settings file at settings_path, then the
// bank it names, with the existence tests that come before each.
Outcome<TestBank> read_test_bank(const QString &settings_path, const FileExists &file_exists,
                                 const WarningSink &warn);

} // namespace kvizard
