#include "core/exchange/import_bank.h"

#include "core/base/parallel.h"
#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"
#include "core/exchange/points_scale.h"
#include "core/text/text_file.h"

#include <algorithm>

namespace kvizard::exchange {

namespace {

// Why a bank cannot hold a question as it is; empty when it can.
QString unfit(const ImportedQuestion &question, TextEncoding encoding)
{
    // The longest record: the number, the points and two separators
    // besides the text, within the reader's 1 MiB a line.
    constexpr qsizetype room = longest_line_bytes - 32;
    const auto why = [encoding](const QString &text) -> QString {
        const bool utf8 = encoding == TextEncoding::utf8;
        if (text.size() * (utf8 ? 3 : 1) > room && (utf8 ? text.toUtf8().size() : text.size()) > room)
            return messages::text_too_long();
        if (encoding == TextEncoding::windows_1251) {
            const QString missing = first_missing_in_windows_1251(text);
            if (!missing.isEmpty())
                return messages::not_in_windows_1251(missing);
        }
        return {};
    };
    QString reason = why(question.text);
    for (size_t a = 0; reason.isEmpty() && a < question.answers.size(); ++a)
        reason = why(question.answers[a].text);
    return reason;
}

} // namespace

QString format_name(ExchangeFormat format)
{
    switch (format) {
    case ExchangeFormat::gift:
        return QStringLiteral("GIFT");
    case ExchangeFormat::aiken:
        return QStringLiteral("Aiken");
    case ExchangeFormat::moodle_xml:
        return QStringLiteral("Moodle XML");
    }
    return {};
}

Outcome<NewBank> make_bank(ImportedQuestions questions, const ImportOptions &options, const QString &file,
                           const WarningSink &warn)
{
    const auto note = [&](qint64 line, QString what) {
        if (warn)
            warn(at_line(file, line, std::move(what)));
    };
    NewBank bank;
    bank.source_name = options.source_name;
    bank.format_name = format_name(options.format);
    bank.marks = options.format == ExchangeFormat::moodle_xml;
    bank.skipped = questions.skipped;

    // Each question is looked at on its own, over the cores for a large
    // file; the questions are copied only where some are left out.
    std::vector<QString> unfit_why(questions.questions.size());
    for_each_piece(questions.questions.size(), 4096, [&](size_t begin, size_t end) {
        for (size_t q = begin; q < end; ++q)
            unfit_why[q] = unfit(questions.questions[q], options.encoding);
    });
    std::vector<ImportedQuestion> fit;
    bool all_fit = true;
    for (size_t q = 0; q < questions.questions.size(); ++q) {
        const ImportedQuestion &question = questions.questions[q];
        const QString &why = unfit_why[q];
        if (why.isEmpty()) {
            if (!all_fit)
                fit.push_back(question);
        } else {
            if (all_fit)
                fit.assign(questions.questions.begin(), questions.questions.begin() + qsizetype(q));
            all_fit = false;
            ++bank.skipped;
            note(question.line, messages::skipped(why));
        }
    }
    std::vector<ImportedQuestion> &kept = all_fit ? questions.questions : fit;

    const PointsScale scale = scale_points(kept);
    bank.scale = scale.scale;
    // Each question's record is made on its own, over the cores for a
    // large file; the warnings and the groups follow in the file's order.
    // The texts move into the bank: copied, each would be touched once
    // more.
    std::vector<NewQuestion> made(kept.size());
    std::vector<qint16> best_points(kept.size(), 0);
    for_each_piece(kept.size(), 4096, [&](size_t begin, size_t end) {
        for (size_t q = begin; q < end; ++q) {
            ImportedQuestion &question = kept[q];
            NewQuestion &written = made[q];
            written.text = std::move(question.text);
            written.source_line = question.line;
            written.answers.reserve(question.answers.size());
            const std::span<const qint16> points_of = scale.points(q);
            for (size_t a = 0; a < question.answers.size(); ++a) {
                const qint16 points = points_of[a];
                written.answers.push_back({std::move(question.answers[a].text), points});
                best_points[q] = std::max(best_points[q], points);
            }
        }
    });
    size_t group_of_last = size_t(-1);
    for (size_t q = 0; q < kept.size(); ++q) {
        const ImportedQuestion &question = kept[q];
        const qint16 best = best_points[q];
        if (best <= 0) {
            ++bank.skipped;
            note(question.line, messages::skipped(messages::no_points_after_rounding(scale.scale)));
            continue;
        }
        // The bank's best answer is the question's whole: a file's best
        // of 50 % becomes full points, which the teacher must hear of.
        double best_percent = 0;
        for (const ImportedAnswer &answer : question.answers)
            best_percent = std::max(best_percent, answer.percent);
        if (best_percent < 100)
            note(question.line, messages::best_below_full(best_percent));
        for (size_t a = 0; a < question.answers.size(); ++a)
            if (scale.rounded(q, a))
                note(question.answers[a].line,
                     messages::weight_rounded(question.answers[a].percent, scale.points(q)[a], best, scale.scale));
        if (bank.groups.empty() || question.group != group_of_last) {
            const QString name =
                question.group < questions.groups.size() ? questions.groups[question.group].name : QString();
            bank.groups.push_back({name, {}});
            group_of_last = question.group;
            // Room for the group's run of questions, some of which may be
            // left out.
            size_t run = q + 1;
            while (run < kept.size() && kept[run].group == question.group)
                ++run;
            bank.groups.back().questions.reserve(run - q);
        }
        bank.groups.back().questions.push_back(std::move(made[q]));
    }

    const qint32 total = bank.total_questions();
    if (total == 0)
        return at_line(file, 0, messages::no_questions());
    bank.test_length = options.test_length.value_or(total);
    if (bank.test_length > total)
        return at_line(file, 0, messages::length_above_total(bank.test_length, total));
    bank.time_limit = options.time_limit.value_or(qint16(std::clamp(bank.test_length, 5, 32767)));
    return bank;
}

} // namespace kvizard::exchange
