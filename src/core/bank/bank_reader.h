#pragma once

// Reading a bank: its head and its question records. The reader opens,
// reads and closes the file within one call and gives either the filled
// record or the message that refuses the file; nothing here shows a box.

#include "core/bank/diagnostic.h"
#include "core/bank/records.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace kvizard {

inline constexpr QStringView head_marker = u"[BEGIN KVIZARD_DB]";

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

// The head and the question records of a bank. The fields of the
// settings file stay empty. Duplicate questions go to warn and reading
// goes on; --check's warnings go to notes when it is set. A refusal
// carries hints: what the reader found, and the head as it was read when
// the head is refused.
Outcome<TestBank> read_bank(const QString &path, const WarningSink &warn, const WarningSink &notes = {});

// The wording of question `number` (0..total_questions) as written in the
// bank: text[0] without the number that numbering puts before it.
QString wording_as_written(const TestBank &bank, qint32 number);

} // namespace kvizard
