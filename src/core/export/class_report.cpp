#include "core/export/class_report.h"

#include "core/review/results_query.h"
#include "core/review/topic_results.h"
#include "core/tables/class_table.h"
#include "core/tables/figures_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/topic_table.h"
#include "core/tables/words.h"

#include <QDir>

#include <algorithm>

namespace kvizard {

namespace {

bool only_few_attempts(const QuestionStatistics &question)
{
    for (const Flag &flag : question.flags)
        if (flag.code != FlagCode::few_attempts)
            return false;
    return !question.flags.empty();
}

// The table without one of its columns.
void remove_column(Table &table, size_t column)
{
    if (column >= table.header.size())
        return;
    table.header.erase(table.header.begin() + qsizetype(column));
    for (auto *rows : {&table.rows, &table.footer})
        for (TableRow &row : *rows)
            if (column < row.size())
                row.erase(row.begin() + qsizetype(column));
}

} // namespace

void DayRange::take(const QDate &day)
{
    if (!day.isValid())
        return;
    if (!first.isValid() || day < first)
        first = day;
    if (!last.isValid() || day > last)
        last = day;
}

QString selection_text(Selection selection)
{
    switch (selection) {
    case Selection::first:
        return words::first_attempts.toString();
    case Selection::last:
        return words::last_attempts.toString();
    case Selection::best:
        return words::best_attempts.toString();
    case Selection::all:
        break;
    }
    return words::all_attempts.toString();
}

QStringList school_lines(const ResultsView &view)
{
    QStringList lines;
    const ClassSummary &summary = view.summary;
    if (summary.scale.marks.empty()) {
        lines << QStringLiteral("Успеваемость, качество знаний и СОУ не считаются: %1.").arg(summary.scale.reason);
        return lines;
    }
    for (const QString &line : school_figure_lines(summary.figures))
        lines << line;
    return lines;
}

QString scoring_text(bool regraded)
{
    return (regraded ? words::scored_again : words::scored_as_saved).toString();
}

ClassReport class_report(const ResultsView &view, const std::vector<size_t> &journal_rows)
{
    const ResultsData &data = *view.data;
    ClassReport report;
    report.bank_path = view.bank ? view.bank->path : QString();
    DayRange days;
    for (const size_t k : journal_rows)
        days.take(data.journal.rows[k].date);
    report.journal_attempts = static_cast<qint64>(journal_rows.size());
    report.first_day = days.first;
    report.last_day = days.last;
    report.selection_text = selection_text(view.query.selection);
    report.scoring_text = scoring_text(view.regrade_on);
    report.test = view.figures.test;
    report.figures = file_table(*figures_table(report.test), shown::print);
    report.selections = file_table(*selections_table(view.figures.selections), shown::print);
    report.school_figures = school_lines(view);
    if (!view.classes.classes.empty()) {
        report.classes = file_table(*class_table(view.classes), shown::print);
        report.classes_off = view.classes.marks_off;
    }
    const std::shared_ptr<const TableSource> journal =
        journal_table(view.data, view.regrade_on ? view.regraded : nullptr, view.exclusions);
    report.journal = file_table(*journal, shown::print, &journal_rows);
    // The report is of one bank, named in its title.
    const std::vector<size_t> printed = columns_shown(*journal, shown::print);
    const auto bank = std::find(printed.begin(), printed.end(), size_t(journal_column::bank));
    if (!report.bank_path.isEmpty() && bank != printed.end())
        remove_column(report.journal, size_t(bank - printed.begin()));
    for (const QuestionStatistics &question : view.figures.questions) {
        if (question.flags.empty())
            continue;
        if (only_few_attempts(question))
            ++report.few_attempt_questions;
        else {
            report.flagged.push_back(question);
            const BankFile *bank = data.bank(question.bank_path);
            const std::optional<BankQuestion> now = bank ? find_question(*bank, question.identity) : std::nullopt;
            report.flagged_wordings.push_back(now ? now->wording : QString());
        }
    }
    if (view.bank && view.bank->bank && (view.bank->bank->group_count > 1 || !view.bank->bank->group_names.empty())) {
        const std::shared_ptr<const TopicResults> topics = topics_of(view);
        if (!topics->students.empty()) {
            report.topics = file_table(*topic_table(topics), shown::print);
            report.topic_notes = topic_notes(*topics);
        }
    }
    const RowCounts counts = count_rows(data, journal_rows);
    report.repeated_saves = counts.repeated_saves;
    report.unsaved_attempts = counts.unsaved;
    report.no_student_attempts = counts.no_student;
    if (counts.no_student > 0)
        report.notes.append(QStringLiteral("Попыток без имени или под именем по умолчанию: %1. Они не принадлежат ни "
                                           "одному ученику: в показатели по одной попытке каждого ученика они не "
                                           "входят, в «все попытки» входят.")
                                .arg(counts.no_student));
    if (counts.repeated_saves > 0)
        report.notes.append(QStringLiteral("Повторных сохранений: %1. Каждая попытка в показателях учтена один раз, "
                                           "под именем первого сохранения.")
                                .arg(counts.repeated_saves));
    if (counts.unsaved > 0)
        report.notes.append(
            QStringLiteral("Несохранённых попыток в журнале: %1. В показатели они не входят.").arg(counts.unsaved));
    if (counts.inconsistent > 0)
        report.notes.append(inconsistent_note(counts.inconsistent, view.query.inconsistent) + u'.');
    if (counts.unlogged > 0)
        report.notes.append(unlogged_note(counts.unlogged, view.query.unlogged) + u'.');
    if (!view.left_out.empty())
        report.notes.append(excluded_note(view.left_out) + u'.');
    for (const QString &note : bank_notes(view))
        report.notes.append(note + u'.');
    if (!data.records_off.isEmpty())
        report.notes.append(journal_only_note(data.records_off));
    return report;
}

std::vector<QString> source_notes(const QString &log_path, const QString &records_path, const QString &records_off)
{
    return {QStringLiteral("Файл учёта: %1").arg(QDir::toNativeSeparators(log_path)),
            records_off.isEmpty() ? QStringLiteral("Файл ответов: %1").arg(QDir::toNativeSeparators(records_path))
                                  : QStringLiteral("Ответы учеников не записываются: %1").arg(records_off)};
}

QString journal_only_note(const QString &records_off)
{
    return QStringLiteral("Ответы учеников не записываются (%1): в отчёте только журнал.").arg(records_off);
}

QString period_text(const QDate &first, const QDate &last)
{
    const auto day = [](const QDate &date) { return date.toString(u"dd.MM.yyyy"); };
    if (!first.isValid() && !last.isValid())
        return {};
    if (!first.isValid() || !last.isValid() || first == last)
        return day(first.isValid() ? first : last);
    return day(first) + u" — "_qs + day(last);
}

} // namespace kvizard
