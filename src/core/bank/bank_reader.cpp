#include "core/bank/bank_reader.h"

#include "core/bank/check_notes.h"

#include <QSet>

#include "core/bank/messages.h"
#include "core/text/text_conventions.h"
#include "core/text/text_file.h"
#include "core/text/text_store.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace kvizard {

namespace {

// strip_comment(line).isEmpty(), without making the stripped text.
bool is_blank_or_comment(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    return i == line.size() || (i + 1 < line.size() && line[i] == u'/' && line[i + 1] == u'/');
}

// What numbering puts between the number and the wording.
constexpr QLatin1StringView number_separator(". ");

// A wording with its number in front, as number_text() writes a number
// that is not negative: " 1. " and the wording.
QString numbered(TextStore &store, qint32 number, QStringView wording)
{
    char16_t digits[16];
    char16_t *first = std::end(digits);
    *--first = u' ';
    *--first = u'.';
    do {
        *--first = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0);
    *--first = u' ';
    return store.keep({QStringView(first, std::end(digits)), wording});
}

// A line of the head that was taken for a value.
struct HeadLine {
    QString text; // as read
    qint64 number = 0; // line number
    QString value; // strip_comment(text)
    qint32 leading = 0;
};

// Whether a field is a whole number as a teacher writes one: a sign at most
// and digits, blanks around.
bool is_plain_integer(QStringView field)
{
    // trim_spaces() without the copy: this looks at every question line.
    qsizetype first = 0;
    qsizetype last = field.size();
    while (first < last && field[first] == u' ')
        ++first;
    while (last > first && field[last - 1] == u' ')
        --last;
    const QStringView text = field.sliced(first, last - first);
    qsizetype k = !text.isEmpty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    if (k == text.size())
        return false;
    for (; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9')
            return false;
    return true;
}

// Whether a field starts with something leading_number() reads as a number.
bool starts_with_number(QStringView field)
{
    qsizetype i = 0;
    while (i < field.size() && (field[i] == u' ' || field[i] == u'\t' || field[i] == u'\n'))
        ++i;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-'))
        ++i;
    if (i < field.size() && field[i] == u'.')
        ++i;
    return i < field.size() && field[i] >= u'0' && field[i] <= u'9';
}

// The numbers of a list's slots 1.., as a head value is shown in a hint.
QString joined(const std::vector<qint32> &numbers)
{
    QStringList shown;
    for (size_t k = 1; k < numbers.size(); ++k)
        shown << QString::number(numbers[k]);
    return shown.join(u',');
}

class BankReader {
public:
    // Without an encoding the reader finds it while reading; with one, the
    // file is read in it.
    BankReader(const QString &path, const WarningSink &warn, const WarningSink &notes,
               std::optional<TextEncoding> encoding = std::nullopt)
        : path_(path), warn_(warn), notes_(notes), encoding_(encoding)
    {}

    // The bank or why it is refused; nothing when the file turned out to be
    // in another encoding than it was read in (read_again_as()).
    Outcome<TestBank> run()
    {
        // A file's encoding is decided while its lines are read, so that a
        // UTF-8 bank is read once (bench/README.md): the warnings wait
        // until it is known, and a file that turns out to be in the other
        // encoding than its first piece showed is read again. --check's
        // notes, which may be a great many, come as they are found: it
        // decides the encoding first.
        const bool opened = encoding_
            ? in_.open(path_, *encoding_)
            : in_.open(path_,
                       notes_ ? TextFileReader::Detection::before_reading : TextFileReader::Detection::while_reading);
        if (!opened)
            return fail(messages::bank_missing() + messages::line_break + in_.error_string());
        std::optional<Diagnostic> failure = read_head();
        if (failure)
            failure->hints << notes::head_as_read(head_);
        else
            failure = read_records();
        if (!in_.encoding_settled()) {
            held_.clear();
            if (in_.failed_deciding()) {
                // As when the file cannot be read to decide it before
                // reading: the reason is not kept then.
                in_.close();
                return fail(messages::bank_missing() + messages::line_break);
            }
            read_again_as_ = in_.encoding();
            in_.close();
            return Diagnostic{};
        }
        release_held();
        const bool read_failed = in_.failed();
        const bool too_long = in_.line_too_long();
        const qint64 long_line = in_.line_number();
        const QString read_error = in_.error_string();
        in_.close();
        // A line too long ends the reading wherever it stands, so that the
        // message of what follows it would only mislead.
        if (too_long)
            return fail(messages::line_too_long(), long_line);
        if (failure)
            return *failure;
        if (read_failed)
            return fail(messages::structure() + messages::line_break + read_error);
        if (auto refused = final_check())
            return *refused;
        return std::move(bank_);
    }

    // The encoding to read the file in again, when the one it was read in
    // proved wrong.
    std::optional<TextEncoding> read_again_as() const { return read_again_as_; }

private:
    Diagnostic fail(QString message, qint64 line = 0) const { return Diagnostic{path_, line, std::move(message), {}}; }
    // A warning or a note to its sink, or kept while the encoding is not
    // known yet, in order.
    void deliver(const WarningSink &sink, Diagnostic diagnostic) const
    {
        if (in_.encoding_guessed()) {
            held_.push_back({&sink, std::move(diagnostic)});
            return;
        }
        release_held();
        sink(diagnostic);
    }
    void release_held() const
    {
        for (const auto &[sink, diagnostic] : held_)
            (*sink)(diagnostic);
        held_.clear();
    }
    Diagnostic fault_at(const HeadLine &line) const { return fail(messages::structure_at(line.text), line.number); }
    Diagnostic fault_at(QStringView line, qint64 number) const
    {
        return fail(messages::structure_at(line.toString()), number);
    }
    Diagnostic ended_in_head() const
    {
        Diagnostic ended = fail(messages::structure());
        ended.hints << notes::head_ended();
        return ended;
    }
    static Diagnostic with_hint(Diagnostic diagnostic, QString hint)
    {
        diagnostic.hints << std::move(hint);
        return diagnostic;
    }
    void note(qint64 line, QString warning) const
    {
        if (notes_)
            deliver(notes_, fail(std::move(warning), line));
    }
    // The next line, with a warning when it held bytes that are not UTF-8.
    QString read_line()
    {
        QString line = in_.read_line();
        note_invalid_bytes();
        return line;
    }
    // The same as a view, valid until the next line is read.
    QStringView read_line_view()
    {
        const QStringView line = in_.read_line_view();
        note_invalid_bytes();
        return line;
    }
    void note_invalid_bytes() const
    {
        if (notes_ && in_.line_had_invalid_bytes())
            note(in_.line_number(), notes::invalid_utf8_bytes());
    }

    // The next line whose leading number, rounded, is not 0 (nothing at
    // the end of the file), taken as the value of the role.
    std::optional<HeadLine> next_number(const QString &role)
    {
        while (!in_.at_end()) {
            QString text = read_line();
            QString value = strip_comment(text);
            const auto leading = round_to_int32(leading_number(value));
            if (leading && *leading != 0) {
                head_.push_back({in_.line_number(), text, role, QString::number(*leading)});
                return HeadLine{std::move(text), in_.line_number(), std::move(value), *leading};
            }
            passed_over(value, text);
        }
        return std::nullopt;
    }

    // The next line that is not empty after its comment is cut off.
    std::optional<HeadLine> next_text(const QString &role)
    {
        while (!in_.at_end()) {
            QString text = read_line();
            QString value = strip_comment(text);
            if (!value.isEmpty()) {
                head_.push_back({in_.line_number(), text, role, value});
                return HeadLine{std::move(text), in_.line_number(), std::move(value), 0};
            }
        }
        return std::nullopt;
    }

    // A line of the head that holds something and yet gives no value. A
    // file that is no bank can have a great many: only the first are kept.
    void passed_over(const QString &value, const QString &text)
    {
        constexpr int kept = 20;
        if (value.isEmpty() || ++passed_over_ > kept)
            return;
        head_.push_back({in_.line_number(), text, {}, {}});
    }

    // Warnings about an answer's points and text, for --check.
    void check_answer(QStringView field, QStringView separator, QStringView text, QStringView line, qint64 number,
                      qint16 points) const;
    void check_wording(QStringView wording, bool question, qint64 number) const;

    std::optional<Diagnostic> read_head();
    std::optional<Diagnostic> read_records();
    std::optional<Diagnostic> read_record_lines();
    std::optional<Diagnostic> final_check() const;
    Diagnostic missing_points(qint32 number) const;
    // Whether the bank's own separators, those of its head, hold one.
    bool is_bank_separator(QStringView separator) const
    {
        return std::find(bank_.separators.begin() + 1, bank_.separators.end() - 1, separator)
            != bank_.separators.end() - 1;
    }
    // Whether a question line's wording reads as an answer's points and text.
    static bool looks_like_answer(QStringView wording, const RecordSeparators &separators)
    {
        const auto split = separators.split(wording);
        return split && is_plain_integer(wording.first(split->head_end));
    }
    Question &question_slot(qint32 number, bool &seen_before);

    const QString &path_;
    const WarningSink &warn_;
    const WarningSink &notes_;
    const std::optional<TextEncoding> encoding_;
    std::optional<TextEncoding> read_again_as_;
    mutable std::vector<std::pair<const WarningSink *, Diagnostic>> held_;
    TextFileReader in_;
    // The head as read, for the hints of a refused head.
    std::vector<notes::HeadEntry> head_;
    int passed_over_ = 0;
    qint64 total_line_ = 0;
    qint64 separators_line_ = 0;
    // The question numbers whose record line reads as an answer (kept for
    // --check alone).
    QSet<qint32> answer_like_;
    // The question line at the very end of the file, which is not stored.
    qint32 unstored_number_ = -1;
    qint64 unstored_line_ = 0;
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
    const auto total = next_number(QStringLiteral("вопросов в базе"));
    if (!total)
        return ended_in_head();
    total_line_ = total->number;
    if (total->leading < 1 || !checked_add(total->leading, 1))
        return fault_at(*total);
    bank_.total_questions = total->leading;

    const auto length = next_number(QStringLiteral("вопросов в тесте"));
    if (!length)
        return ended_in_head();
    if (length->leading < 1)
        return fault_at(*length);
    bank_.test_length = length->leading;

    const auto groups_line = next_number(QStringLiteral("первые вопросы групп"));
    if (!groups_line)
        return ended_in_head();
    const SplitList groups = split_list(groups_line->value, u',');
    if (!groups.count)
        return fault_at(*groups_line);
    head_.back().value = joined(groups.numbers);
    bank_.group_count = *groups.count;
    bank_.group_starts.assign(static_cast<size_t>(bank_.group_count) + 2, 0);
    for (qint32 k = 1; k <= bank_.group_count; ++k) {
        const qint32 start = groups.numbers[k];
        if (start < 1 || start > bank_.total_questions)
            return with_hint(fault_at(*groups_line),
                             notes::group_start_outside(k, start, bank_.total_questions, total_line_));
        if (k > 1 && start < bank_.group_starts[k - 1])
            return with_hint(fault_at(*groups_line), notes::group_starts_fall(k, start, bank_.group_starts[k - 1]));
        bank_.group_starts[k] = start;
    }
    bank_.group_starts[bank_.group_count + 1] = bank_.total_questions + 1;
    bank_.group_names = group_names_in(groups_line->text);
    if (bank_.group_names.size() > size_t(bank_.group_count)) {
        if (notes_)
            note(groups_line->number, notes::more_group_names(qint32(bank_.group_names.size()), bank_.group_count));
        bank_.group_names.resize(size_t(bank_.group_count));
    }
    // With rising starts the groups can yield every number from the first
    // start to the last question, and no other.
    if (bank_.test_length > bank_.total_questions - bank_.group_starts[1] + 1)
        return with_hint(fault_at(*length),
                         notes::test_longer_than_groups(bank_.test_length, length->number, bank_.group_starts,
                                                        bank_.total_questions));

    const auto numbering = next_number(QStringLiteral("нумерация вопросов (больше 0 — да)"));
    if (!numbering)
        return ended_in_head();
    bank_.numbering = numbering->leading > 0;

    const auto time_limit = next_number(QStringLiteral("время теста, минут"));
    if (!time_limit)
        return ended_in_head();
    const auto minutes = narrow_to_int16(time_limit->leading);
    if (!minutes)
        return with_hint(fault_at(*time_limit), notes::time_limit_too_large());
    bank_.time_limit = *minutes;

    const auto thresholds_line = next_number(QStringLiteral("пороги оценок, %"));
    if (!thresholds_line)
        return ended_in_head();
    const SplitList thresholds = split_list(thresholds_line->value, u',');
    const auto grade_count = thresholds.count ? narrow_to_int16(*thresholds.count) : std::nullopt;
    if (!grade_count)
        return fault_at(*thresholds_line);
    head_.back().value = joined(thresholds.numbers);
    bank_.grade_count = *grade_count;
    bank_.grade_thresholds.assign(static_cast<size_t>(bank_.grade_count) + 1, 0);
    for (qint16 k = 1; k <= bank_.grade_count; ++k) {
        const auto threshold = narrow_to_int16(thresholds.numbers[k]);
        if (!threshold)
            return fault_at(*thresholds_line);
        bank_.grade_thresholds[k] = *threshold;
    }
    if (notes_ && thresholds_line->value.contains(u'%'))
        note(thresholds_line->number, notes::percent_after_threshold(thresholds.numbers));

    const auto names_line = next_text(QStringLiteral("названия оценок"));
    if (!names_line)
        return ended_in_head();
    std::vector<QString> names = split_pieces(names_line->value, u',');
    if (names.size() - 1 != static_cast<size_t>(bank_.grade_count))
        return with_hint(fail(messages::grade_count_mismatch(), names_line->number),
                         notes::grade_counts(bank_.grade_count, qint32(names.size() - 1)));
    if (notes_) {
        std::vector<QString> blanked;
        for (size_t k = 1; k < names.size(); ++k)
            if (!names[k].isEmpty() && (names[k].front().isSpace() || names[k].back().isSpace()))
                blanked.push_back(names[k]);
        if (!blanked.empty())
            note(names_line->number, notes::grade_name_blanks(blanked));
    }
    bank_.grade_names = std::move(names);

    const auto separators_line = next_text(QStringLiteral("разделители"));
    if (!separators_line)
        return ended_in_head();
    separators_line_ = separators_line->number;
    std::vector<QString> separators = split_pieces(separators_line->value, u' ');
    for (size_t k = 1; k < separators.size(); ++k)
        if (separators[k].isEmpty())
            return with_hint(fault_at(*separators_line), notes::empty_separator());
    separators.emplace_back(QStringLiteral(" "));
    bank_.separators = std::move(separators);

    const auto marker = next_text(QStringLiteral("метка начала вопросов"));
    if (!marker)
        return ended_in_head();
    if (marker->value != head_marker)
        return with_hint(fail(messages::structure(), marker->number),
                         notes::marker_expected(separators_line_, marker->number, marker->text));
    return std::nullopt;
}

Question &BankReader::question_slot(qint32 number, bool &seen_before)
{
    if (number < table_end_) {
        // The table grows as the records come, in order as a rule: each
        // question is made as its record is read, one pass over its memory.
        if (static_cast<size_t>(number) >= bank_.questions.size())
            bank_.questions.resize(static_cast<size_t>(number) + 1);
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
    // Room for the whole table at once: the questions do not move while
    // their records are read, and the kernel fills the table's pages
    // meanwhile (bench/README.md).
    bank_.questions.reserve(static_cast<size_t>(table_end_));
    const size_t table_bytes = static_cast<size_t>(table_end_) * sizeof(Question);
    prefer_huge_pages(bank_.questions.data(), table_bytes);
    PageFiller table_filler;
    table_filler.fill(bank_.questions.data(), table_bytes);
    std::optional<Diagnostic> failure = read_record_lines();
    // The questions that no record named.
    if (!failure)
        bank_.questions.resize(static_cast<size_t>(table_end_));
    return failure;
}

std::optional<Diagnostic> BankReader::read_record_lines()
{
    // The texts kept go to large shared blocks, one copy of each; the lines
    // are views of the reader's buffer, each valid until the next is read.
    TextStore store(in_.size());
    const RecordSeparators separators(bank_.separators);
    QStringView line;
    QStringView answer;
    qint64 line_number = 0;
    bool found = false;
    while (!in_.at_end()) {
        line = read_line_view();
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
    bool last_stored = false;
    while (!in_.at_end()) {
        const auto split = separators.split(line);
        if (!split)
            return with_hint(fail(messages::question_without_separator(line.toString()), line_number),
                             notes::separators_of_bank(bank_.separators, separators_line_));
        const QStringView head = line.first(split->head_end);
        const QStringView wording = line.sliced(split->rest_start);
        const auto number = round_to_int32(leading_number(head) / 10);
        if (!number)
            return with_hint(fault_at(line, line_number), notes::number_too_large());
        if (*number < 0 || *number > bank_.total_questions) {
            Diagnostic refused = with_hint(fault_at(line, line_number),
                                           notes::question_number_outside(*number, bank_.total_questions, total_line_));
            if (looks_like_answer(wording, separators))
                refused.hints << notes::looks_like_answer(*number);
            return refused;
        }

        bool seen_before = false;
        Question &question = question_slot(*number, seen_before);
        // Only --check's hints and warnings ask whether a question line reads
        // as an answer: the program's start does not split the wording again.
        const bool answer_like = notes_ && looks_like_answer(wording, separators);
        if (answer_like)
            answer_like_.insert(*number);
        if (seen_before && warn_) {
            // Either record of the number may be an answer of the question
            // before that took the number of the next question.
            Diagnostic duplicate = fail(messages::duplicate_question(*number), line_number);
            if (answer_like_.contains(*number))
                duplicate.hints << notes::looks_like_answer(*number);
            deliver(warn_, std::move(duplicate));
        }
        if (notes_) {
            if (answer_like)
                note(line_number, notes::read_as_question(*number));
            check_wording(wording, true, line_number);
        }
        question.text[0] = bank_.numbering ? numbered(store, *number, wording) : store.keep(wording);
        question.score[0] = 0;
        question.line = line_number;

        bool next_question = false;
        while (!in_.at_end()) {
            answer = read_line_view();
            if (is_blank_or_comment(answer))
                continue;
            const qint64 answer_number = in_.line_number();
            const auto first = separators.split(answer);
            if (!first)
                return with_hint(fail(messages::answer_without_separator(answer.toString()), answer_number),
                                 notes::separators_of_bank(bank_.separators, separators_line_));
            const auto line_value = round_to_int32(leading_number(answer.first(first->head_end)));
            if (!line_value)
                return with_hint(fault_at(answer, answer_number), notes::number_too_large());
            const qint32 slot = *line_value % 10;
            if (slot == 0) {
                line = answer;
                line_number = answer_number;
                next_question = true;
                break;
            }
            if (slot < 0)
                return with_hint(fault_at(answer, answer_number), notes::negative_answer_number());

            const QStringView rest = answer.sliced(first->rest_start);
            const auto second = separators.split(rest);
            if (!second)
                return with_hint(fail(messages::answer_without_separator(rest.toString()), answer_number),
                                 notes::separators_of_bank(bank_.separators, separators_line_));
            const QStringView field = rest.first(second->head_end);
            const auto points = round_to_int16(leading_number(field));
            if (!points)
                return with_hint(fault_at(answer, answer_number), notes::points_out_of_range());
            const QStringView text = rest.sliced(second->rest_start);
            if (notes_)
                check_answer(field, rest.sliced(second->head_end, second->rest_start - second->head_end), text, answer,
                             answer_number, *points);
            question.score[slot] = *points;
            question.text[slot] = store.keep(text);
            if (*points > question.score[0])
                question.score[0] = *points;
        }
        if (!next_question) {
            last_stored = true;
            break;
        }
    }
    if (!last_stored) {
        // For the hint of the final check: the question that stood last.
        const auto split = separators.split(line);
        const auto number = split ? round_to_int32(leading_number(line.first(split->head_end)) / 10) : std::nullopt;
        if (number) {
            unstored_number_ = *number;
            unstored_line_ = line_number;
        }
    }
    return std::nullopt;
}

std::optional<Diagnostic> BankReader::final_check() const
{
    for (qint32 n = 1; n < table_end_; ++n)
        if (bank_.questions[static_cast<size_t>(n)].score[0] == 0)
            return missing_points(n);
    if (table_end_ <= bank_.total_questions)
        return missing_points(table_end_);
    return std::nullopt;
}

Diagnostic BankReader::missing_points(qint32 number) const
{
    Diagnostic refused = fail(messages::no_positive_answer(number));
    const Question *question = number < table_end_ ? &bank_.questions[static_cast<size_t>(number)] : nullptr;
    if (question && question->line > 0) {
        refused.hints << notes::no_positive_points(number, question->line);
        return refused;
    }
    if (number == unstored_number_) {
        refused.hints << notes::question_at_end_of_file(number, unstored_line_);
        return refused;
    }
    qint32 last = 0;
    for (qint32 n = table_end_ - 1; n > 0 && last == 0; --n)
        if (bank_.questions[static_cast<size_t>(n)].line > 0)
            last = n;
    if (last < number)
        refused.hints << notes::records_end_early(bank_.total_questions, total_line_, last);
    else
        refused.hints << notes::question_has_no_record(number);
    return refused;
}

void BankReader::check_wording(QStringView wording, bool question, qint64 number) const
{
    // trim_spaces(wording).isEmpty() and wording.contains(u"//") without a
    // copy or a general search: --check asks this of every line.
    const char16_t *const begin = wording.utf16();
    const char16_t *const end = begin + wording.size();
    const bool blank = std::all_of(begin, end, [](char16_t c) { return c == u' '; });
    bool comment = false;
    for (const char16_t *slash = std::find(begin, end, u'/'); slash != end && !comment;
         slash = std::find(slash + 1, end, u'/'))
        comment = slash + 1 != end && slash[1] == u'/';
    if (blank)
        note(number, notes::empty_wording(question));
    else if (comment)
        note(number, notes::comment_in_wording(question));
}

void BankReader::check_answer(QStringView field, QStringView separator, QStringView text, QStringView line,
                              qint64 number, qint16 points) const
{
    if (!is_plain_integer(field)) {
        if (starts_with_number(field))
            note(number, notes::points_not_whole(field, points, line));
        else
            note(number, notes::points_not_a_number(field, text, separator == u" " && !is_bank_separator(u" "), line));
    }
    check_wording(text, false, number);
}

} // namespace

RecordSeparators::RecordSeparators(const std::vector<QString> &separators) : separators_(separators)
{
    single_ = separators.size() > 1;
    for (size_t k = 1; k < separators.size() && single_; ++k)
        single_ = separators[k].size() == 1;
    if (!single_)
        return;
    std::vector<char16_t> distinct;
    for (size_t k = 1; k < separators.size(); ++k) {
        const char16_t c = separators[k].front().unicode();
        if (c < 128)
            ascii_[c] = true;
        else
            other_chars_.push_back(c);
        if (std::find(distinct.begin(), distinct.end(), c) == distinct.end())
            distinct.push_back(c);
    }
    few_ = distinct.size() <= few_lanes_.size() / 8;
    if (few_)
        for (size_t k = 0; k < few_lanes_.size(); ++k)
            few_lanes_[k] = distinct[std::min(k / 8, distinct.size() - 1)];
}

std::optional<RecordSplit> RecordSeparators::split_general(QStringView line) const
{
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

Outcome<TestBank> read_bank(const QString &path, const WarningSink &warn, const WarningSink &notes)
{
    std::optional<TextEncoding> again;
    {
        // The first reading and all it holds are gone before a second.
        BankReader reader(path, warn, notes);
        Outcome<TestBank> bank = reader.run();
        again = reader.read_again_as();
        if (!again)
            return bank;
    }
    return BankReader(path, warn, notes, again).run();
}

QString wording_as_written(const TestBank &bank, qint32 number)
{
    const QString &shown = bank.questions[static_cast<size_t>(number)].text[0];
    if (!bank.numbering)
        return shown;
    const QString prefix = number_text(number);
    if (!shown.startsWith(prefix) || !QStringView(shown).sliced(prefix.size()).startsWith(number_separator))
        return shown;
    return shown.sliced(prefix.size() + number_separator.size());
}

} // namespace kvizard
