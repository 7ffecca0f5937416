#include "core/bank/bank_reader.h"

#include "core/bank/messages.h"
#include "core/text/text_conventions.h"
#include "core/text/text_file.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace kvizard {

namespace {

// strip_comment(line).isEmpty(), without making the stripped text.
bool is_blank_or_comment(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    return i == line.size() || line.sliced(i).startsWith(u"//");
}

// Asks Linux for 2 MiB pages for a big question table, which scoring reads
// in the drawn order, all over it (bench/README.md). Only a hint.
void prefer_huge_pages(const void *start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t huge_page = std::uintptr_t(1) << 21;
    if (bytes < 4 * huge_page)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (address + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (address + bytes) & ~(huge_page - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

// A wording with its number in front: " 1. " and the wording.
QString numbered(qint32 number, QStringView wording)
{
    const QString prefix = number_text(number);
    QString text;
    text.reserve(prefix.size() + 2 + wording.size());
    text += prefix;
    text += QLatin1StringView(". ");
    text += wording;
    return text;
}

// A line of the head that was taken for a value.
struct HeadLine {
    QString text;     // as read
    qint64 number = 0; // line number
    QString value;    // strip_comment(text)
    qint32 leading = 0;
};

class BankReader {
public:
    BankReader(const QString &path, const WarningSink &warn) : path_(path), warn_(warn) {}

    Outcome<TestBank> run()
    {
        if (!in_.open(path_))
            return fail(messages::bank_missing() + messages::line_break + in_.error_string());
        std::optional<Diagnostic> failure = read_head();
        if (!failure)
            failure = read_records();
        const bool read_failed = in_.failed();
        const QString read_error = in_.error_string();
        in_.close();
        if (failure)
            return *failure;
        if (read_failed)
            return fail(messages::structure() + messages::line_break + read_error);
        if (auto refused = final_check())
            return *refused;
        return std::move(bank_);
    }

private:
    Diagnostic fail(QString message, qint64 line = 0) const { return Diagnostic{path_, line, std::move(message)}; }
    Diagnostic fault_at(const HeadLine &line) const
    {
        return fail(messages::structure_at(line.text), line.number);
    }
    Diagnostic fault_at(const QString &line, qint64 number) const
    {
        return fail(messages::structure_at(line), number);
    }
    Diagnostic ended_in_head() const { return fail(messages::structure()); }

    // The next line whose leading number, rounded, is not 0 (nothing at
    // the end of the file).
    std::optional<HeadLine> next_number()
    {
        while (!in_.at_end()) {
            QString text = in_.read_line();
            QString value = strip_comment(text);
            const auto leading = round_to_int32(leading_number(value));
            if (leading && *leading != 0)
                return HeadLine{std::move(text), in_.line_number(), std::move(value), *leading};
        }
        return std::nullopt;
    }

    // The next line that is not empty after its comment is cut off.
    std::optional<HeadLine> next_text()
    {
        while (!in_.at_end()) {
            QString text = in_.read_line();
            QString value = strip_comment(text);
            if (!value.isEmpty())
                return HeadLine{std::move(text), in_.line_number(), std::move(value), 0};
        }
        return std::nullopt;
    }

    std::optional<Diagnostic> read_head();
    std::optional<Diagnostic> read_records();
    std::optional<Diagnostic> final_check() const;
    Question &question_slot(qint32 number, bool &seen_before);

    const QString &path_;
    const WarningSink &warn_;
    TextFileReader in_;
    TestBank bank_;
    // Questions are kept in slots 1..table_end_ - 1. A bank that claims more
    // questions than its file has bytes cannot hold them all: records beyond
    // the table are read and checked but not kept, and the final check
    // refuses the bank at a missing number inside the table.
    qint32 table_end_ = 0;
    Question beyond_table_;
    std::unordered_set<qint32> seen_beyond_table_;
};

std::optional<Diagnostic> BankReader::read_head()
{
    const auto total = next_number();
    if (!total)
        return ended_in_head();
    if (total->leading < 1 || !checked_add(total->leading, 1))
        return fault_at(*total);
    bank_.total_questions = total->leading;

    const auto length = next_number();
    if (!length)
        return ended_in_head();
    if (length->leading < 1)
        return fault_at(*length);
    bank_.test_length = length->leading;

    const auto groups_line = next_number();
    if (!groups_line)
        return ended_in_head();
    const SplitList groups = split_list(groups_line->value, u',');
    if (!groups.count)
        return fault_at(*groups_line);
    bank_.group_count = *groups.count;
    bank_.group_starts.assign(static_cast<size_t>(bank_.group_count) + 2, 0);
    for (qint32 k = 1; k <= bank_.group_count; ++k) {
        const qint32 start = groups.numbers[k];
        if (start < 1 || start > bank_.total_questions || (k > 1 && start < bank_.group_starts[k - 1]))
            return fault_at(*groups_line);
        bank_.group_starts[k] = start;
    }
    bank_.group_starts[bank_.group_count + 1] = bank_.total_questions + 1;
    // With rising starts the groups can yield every number from the first
    // start to the last question, and no other.
    if (bank_.test_length > bank_.total_questions - bank_.group_starts[1] + 1)
        return fault_at(*length);

    const auto numbering = next_number();
    if (!numbering)
        return ended_in_head();
    bank_.numbering = numbering->leading > 0;

    const auto time_limit = next_number();
    if (!time_limit)
        return ended_in_head();
    const auto minutes = narrow_to_int16(time_limit->leading);
    if (!minutes)
        return fault_at(*time_limit);
    bank_.time_limit = *minutes;

    const auto thresholds_line = next_number();
    if (!thresholds_line)
        return ended_in_head();
    const SplitList thresholds = split_list(thresholds_line->value, u',');
    const auto grade_count = thresholds.count ? narrow_to_int16(*thresholds.count) : std::nullopt;
    if (!grade_count)
        return fault_at(*thresholds_line);
    bank_.grade_count = *grade_count;
    bank_.grade_thresholds.assign(static_cast<size_t>(bank_.grade_count) + 1, 0);
    for (qint16 k = 1; k <= bank_.grade_count; ++k) {
        const auto threshold = narrow_to_int16(thresholds.numbers[k]);
        if (!threshold)
            return fault_at(*thresholds_line);
        bank_.grade_thresholds[k] = *threshold;
    }

    const auto names_line = next_text();
    if (!names_line)
        return ended_in_head();
    std::vector<QString> names = split_pieces(names_line->value, u',');
    if (names.size() - 1 != static_cast<size_t>(bank_.grade_count))
        return fail(messages::grade_count_mismatch(), names_line->number);
    bank_.grade_names = std::move(names);

    const auto separators_line = next_text();
    if (!separators_line)
        return ended_in_head();
    std::vector<QString> separators = split_pieces(separators_line->value, u' ');
    for (size_t k = 1; k < separators.size(); ++k)
        if (separators[k].isEmpty())
            return fault_at(*separators_line);
    separators.emplace_back(QStringLiteral(" "));
    bank_.separators = std::move(separators);

    const auto marker = next_text();
    if (!marker)
        return ended_in_head();
    if (marker->value != head_marker)
        return fail(messages::structure(), marker->number);
    return std::nullopt;
}

Question &BankReader::question_slot(qint32 number, bool &seen_before)
{
    if (number < table_end_) {
        Question &question = bank_.questions[static_cast<size_t>(number)];
        seen_before = !question.text[0].isEmpty();
        return question;
    }
    seen_before = !seen_beyond_table_.insert(number).second;
    beyond_table_ = Question{};
    return beyond_table_;
}

std::optional<Diagnostic> BankReader::read_records()
{
    const qint64 bound = in_.size() + 1;
    table_end_ = static_cast<qint32>(std::min<qint64>(bank_.total_questions, bound) + 1);
    bank_.questions.reserve(static_cast<size_t>(table_end_));
    prefer_huge_pages(bank_.questions.data(), static_cast<size_t>(table_end_) * sizeof(Question));
    bank_.questions.assign(static_cast<size_t>(table_end_), Question{});

    const RecordSeparators separators(bank_.separators);
    QString line;
    QString answer;
    qint64 line_number = 0;
    bool found = false;
    while (!in_.at_end()) {
        in_.read_line(line);
        if (!is_blank_or_comment(line)) {
            line_number = in_.line_number();
            found = true;
            break;
        }
    }
    if (!found)
        return std::nullopt;

    // `line` is the question line being handled; the end-of-file test comes
    // first, so a question line at the very end of the file is not stored.
    while (!in_.at_end()) {
        const auto split = separators.split(line);
        if (!split)
            return fail(messages::question_without_separator(line), line_number);
        const QStringView head = QStringView(line).first(split->head_end);
        const auto number = round_to_int32(leading_number(head) / 10);
        if (!number || *number < 0 || *number > bank_.total_questions)
            return fault_at(line, line_number);

        bool seen_before = false;
        Question &question = question_slot(*number, seen_before);
        if (seen_before && warn_)
            warn_(fail(messages::duplicate_question(*number), line_number));
        const QStringView wording = QStringView(line).sliced(split->rest_start);
        question.text[0] = bank_.numbering ? numbered(*number, wording) : wording.toString();
        question.score[0] = 0;

        bool next_question = false;
        while (!in_.at_end()) {
            in_.read_line(answer);
            if (is_blank_or_comment(answer))
                continue;
            const qint64 answer_number = in_.line_number();
            const auto first = separators.split(answer);
            if (!first)
                return fail(messages::answer_without_separator(answer), answer_number);
            const auto line_value = round_to_int32(leading_number(QStringView(answer).first(first->head_end)));
            if (!line_value)
                return fault_at(answer, answer_number);
            const qint32 slot = *line_value % 10;
            if (slot == 0) {
                line.swap(answer);
                line_number = answer_number;
                next_question = true;
                break;
            }
            if (slot < 0)
                return fault_at(answer, answer_number);

            const QStringView rest = QStringView(answer).sliced(first->rest_start);
            const auto second = separators.split(rest);
            if (!second)
                return fail(messages::answer_without_separator(rest.toString()), answer_number);
            const auto points = round_to_int16(leading_number(rest.first(second->head_end)));
            if (!points)
                return fault_at(answer, answer_number);
            question.score[slot] = *points;
            question.text[slot] = rest.sliced(second->rest_start).toString();
            if (*points > question.score[0])
                question.score[0] = *points;
        }
        if (!next_question)
            break;
    }
    return std::nullopt;
}

std::optional<Diagnostic> BankReader::final_check() const
{
    for (qint32 n = 1; n < table_end_; ++n)
        if (bank_.questions[static_cast<size_t>(n)].score[0] == 0)
            return fail(messages::no_positive_answer(n));
    if (table_end_ <= bank_.total_questions)
        return fail(messages::no_positive_answer(table_end_));
    return std::nullopt;
}

} // namespace

RecordSeparators::RecordSeparators(const std::vector<QString> &separators) : separators_(separators)
{
    single_ = separators.size() > 1;
    for (size_t k = 1; k < separators.size() && single_; ++k)
        single_ = separators[k].size() == 1;
    if (!single_)
        return;
    for (size_t k = 1; k < separators.size(); ++k) {
        const char16_t c = separators[k].front().unicode();
        if (c < 128)
            ascii_mask_[c >> 6] |= std::uint64_t(1) << (c & 63);
        else
            other_chars_.push_back(c);
    }
}

std::optional<RecordSplit> RecordSeparators::split(QStringView line) const
{
    if (single_) {
        // The first character that is one of them wins.
        const char16_t *chars = reinterpret_cast<const char16_t *>(line.utf16());
        const qsizetype last = line.size() - 1;
        for (qsizetype i = 0; i < last; ++i) {
            const char16_t c = chars[i];
            const bool hit = c < 128 ? (ascii_mask_[c >> 6] >> (c & 63)) & 1
                                     : std::find(other_chars_.begin(), other_chars_.end(), c) != other_chars_.end();
            if (hit)
                return RecordSplit{i, i + 1};
        }
        return std::nullopt;
    }

    // An occurrence counts only when it starts before the line's last
    // character, and then only when it starts before the best one so far.
    qsizetype best = line.size() - 1;
    qsizetype best_length = 0;
    for (size_t k = 1; k < separators_.size(); ++k) {
        const QStringView separator = separators_[k];
        if (separator.isEmpty() || best <= 0)
            continue;
        const qsizetype reach = std::min(line.size(), best - 1 + separator.size());
        const qsizetype at = line.first(reach).indexOf(separator);
        if (at >= 0 && at < best) {
            best = at;
            best_length = separator.size();
        }
    }
    if (best_length == 0)
        return std::nullopt;
    return RecordSplit{best, best + best_length};
}

Outcome<TestBank> read_bank(const QString &path, const WarningSink &warn)
{
    return BankReader(path, warn).run();
}

} // namespace kvizard
