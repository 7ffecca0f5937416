#pragma once

// What the fuzz targets of the question file readers share: the properties
// of the questions a reader took, and of the bank the import makes of them,
// whose record lines must divide as the bank reader divides them.

#include "fuzz_check.h"

#include "core/bank/bank_reader.h"
#include "core/exchange/answer_order.h"
#include "core/exchange/bank_writer.h"
#include "core/exchange/import_bank.h"
#include "core/exchange/imported_questions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace kvizard::fuzz {

inline const QString question_file = QStringLiteral("questions");

// An upper bound of the line numbers a reader can report for these bytes:
// every CR and every LF may end a line, and one more line may follow.
inline qint64 exchange_line_bound(const QByteArray &bytes)
{
    return bytes.count('\n') + bytes.count('\r') + 1;
}

// A warning or a refusal names the file and a line of it (0 for none).
inline WarningSink checked_warnings(qint64 lines)
{
    return [lines](const Diagnostic &d) {
        KVIZARD_FUZZ_CHECK(d.file == question_file);
        KVIZARD_FUZZ_CHECK(!d.message.isEmpty());
        KVIZARD_FUZZ_CHECK(d.line >= 0 && d.line <= lines);
    };
}

// One line of a bank record: not empty, no line end, no control character
// (all of which one_line() turns into blanks), no blank at either end.
inline void check_one_line(const QString &text)
{
    KVIZARD_FUZZ_CHECK(!text.isEmpty());
    KVIZARD_FUZZ_CHECK(text.front() != u' ' && text.back() != u' ');
    for (const QChar c : text)
        KVIZARD_FUZZ_CHECK(!c.isSpace() || c == u' ');
    for (const QChar c : text)
        KVIZARD_FUZZ_CHECK(c.category() != QChar::Other_Control);
}

inline void check_questions(const exchange::ImportedQuestions &questions, qint64 lines)
{
    KVIZARD_FUZZ_CHECK(questions.skipped >= 0 && questions.skipped <= lines);
    for (const exchange::ImportedQuestion &question : questions.questions) {
        check_one_line(question.text);
        KVIZARD_FUZZ_CHECK(question.line >= 1 && question.line <= lines);
        KVIZARD_FUZZ_CHECK(question.group < questions.groups.size());
        KVIZARD_FUZZ_CHECK(question.mark > 0 && question.mark <= 32767);
        KVIZARD_FUZZ_CHECK(!question.answers.empty() && question.answers.size() <= 9);
        bool positive = false;
        for (const exchange::ImportedAnswer &answer : question.answers) {
            check_one_line(answer.text);
            KVIZARD_FUZZ_CHECK(answer.line >= 1 && answer.line <= lines);
            KVIZARD_FUZZ_CHECK(answer.percent >= -100 && answer.percent <= 100);
            positive = positive || answer.percent > 0;
        }
        KVIZARD_FUZZ_CHECK(positive);
    }
}

// The bank of the questions: every question it kept has a positive best
// answer, and each record line divides at its first separator into its
// number and, for an answer, the points and the text, as written.
inline void check_bank(const exchange::ImportedQuestions &questions, TextEncoding encoding, qint64 lines)
{
    exchange::ImportOptions options;
    options.encoding = encoding;
    const Outcome<exchange::NewBank> made =
        exchange::make_bank(questions, options, question_file, checked_warnings(lines));
    if (!made) {
        KVIZARD_FUZZ_CHECK(made.failure().line == 0);
        return;
    }
    // In the order --import writes: no slot is left holding most of the
    // best answers.
    exchange::NewBank bank = made.value();
    exchange::NewBank as_written = bank;
    exchange::order_answers(bank);
    // Ordered as it is written, the bank and its bytes are the same.
    const exchange::OrderedBank ordered = exchange::ordered_bank_bytes(as_written, encoding);
    KVIZARD_FUZZ_CHECK(ordered.bytes == exchange::bank_bytes(bank, encoding));
    for (size_t g = 0; g < bank.groups.size(); ++g)
        for (size_t q = 0; q < bank.groups[g].questions.size(); ++q)
            for (size_t a = 0; a < bank.groups[g].questions[q].answers.size(); ++a)
                KVIZARD_FUZZ_CHECK(as_written.groups[g].questions[q].answers[a].text
                                   == bank.groups[g].questions[q].answers[a].text);
    KVIZARD_FUZZ_CHECK(!slot_bias(exchange::slot_points(bank)));
    const qint32 total = bank.total_questions();
    KVIZARD_FUZZ_CHECK(total >= 1 && size_t(total) <= questions.questions.size());
    KVIZARD_FUZZ_CHECK(bank.test_length == total);
    KVIZARD_FUZZ_CHECK(bank.time_limit >= 5);
    KVIZARD_FUZZ_CHECK(bank.scale >= 1);

    // The records follow the marker in order, with blank and comment lines
    // between them.
    const std::vector<QString> separators{QString(), QStringLiteral(")"), QStringLiteral(" ")};
    const RecordSeparators split(separators);
    const QString text = exchange::bank_text(bank);
    KVIZARD_FUZZ_CHECK(text.count(u'\n') == text.count(u'\r'));
    // The bytes of a UTF-8 bank, written at once, are the text's.
    if (encoding == TextEncoding::utf8)
        KVIZARD_FUZZ_CHECK(exchange::bank_bytes(bank, encoding) == text.toUtf8());
    const QStringList file_lines = text.split(QStringLiteral("\r\n"));
    qsizetype at = file_lines.indexOf(head_marker.toString());
    KVIZARD_FUZZ_CHECK(at > 0);
    const auto next_record = [&]() -> QStringView {
        for (++at; at < file_lines.size(); ++at)
            if (!file_lines[at].isEmpty() && !file_lines[at].startsWith(u"//"))
                return file_lines[at];
        return {};
    };
    qint64 number = 0;
    for (const exchange::NewGroup &group : bank.groups) {
        KVIZARD_FUZZ_CHECK(!group.questions.empty());
        for (const exchange::NewQuestion &question : group.questions) {
            ++number;
            const QStringView record = next_record();
            const auto divided = split.split(record);
            KVIZARD_FUZZ_CHECK(divided && record.first(divided->head_end) == QString::number(number * 10));
            // A leading number and its blank are written with a no-break space.
            KVIZARD_FUZZ_CHECK(record.sliced(divided->rest_start) == exchange::written_wording(question.text));
            KVIZARD_FUZZ_CHECK(!question.answers.empty() && question.answers.size() <= 9);
            qint16 best = 0;
            for (size_t k = 0; k < question.answers.size(); ++k) {
                const exchange::NewAnswer &answer = question.answers[k];
                const QStringView line = next_record();
                const auto first = split.split(line);
                KVIZARD_FUZZ_CHECK(first
                                   && line.first(first->head_end) == QString::number(number * 10 + qint64(k) + 1));
                const QStringView rest = line.sliced(first->rest_start);
                const auto second = split.split(rest);
                KVIZARD_FUZZ_CHECK(second && rest.first(second->head_end) == QString::number(answer.points));
                KVIZARD_FUZZ_CHECK(rest.sliced(second->rest_start) == answer.text);
                best = std::max(best, answer.points);
            }
            KVIZARD_FUZZ_CHECK(best > 0);
        }
    }
    KVIZARD_FUZZ_CHECK(next_record().isNull());
}

} // namespace kvizard::fuzz
