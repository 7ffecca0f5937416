#include "core/export/class_report.h"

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

// The Журнал's column of the bank.
constexpr size_t journal_bank_column = 7;

} // namespace

QString selection_text(Selection selection)
{
    switch (selection) {
    case Selection::first:
        return QStringLiteral("первая попытка каждого ученика");
    case Selection::last:
        return QStringLiteral("последняя попытка каждого ученика");
    case Selection::best:
        return QStringLiteral("лучшая попытка каждого ученика");
    case Selection::all:
        break;
    }
    return QStringLiteral("все попытки");
}

QString scoring_text(bool regraded)
{
    return regraded ? QStringLiteral("пересчитаны по текущему банку") : QStringLiteral("как сохранены при прохождении");
}

ClassReport class_report(const QString &bank_path, const std::vector<JournalLine> &journal,
                         const AttemptSet &attempts, Selection selection, const std::vector<QString> &grade_order,
                         bool regraded)
{
    ClassReport report;
    report.bank_path = bank_path;
    report.journal_attempts = static_cast<qint64>(journal.size());
    for (const JournalLine &row : journal) {
        const QDate day = row.entry->date;
        if (!day.isValid())
            continue;
        if (!report.first_day.isValid() || day < report.first_day)
            report.first_day = day;
        if (!report.last_day.isValid() || day > report.last_day)
            report.last_day = day;
    }
    report.selection_text = selection_text(selection);
    report.scoring_text = scoring_text(regraded);
    report.test = test_statistics(attempts, grade_order);
    report.figures = test_figures_table(report.test);
    report.journal = journal_table(journal);
    // The report is of one bank, named in its title.
    if (!bank_path.isEmpty())
        remove_column(report.journal, journal_bank_column);
    for (QuestionStatistics &question : question_statistics(attempts)) {
        if (question.flags.empty())
            continue;
        if (only_few_attempts(question))
            ++report.few_attempt_questions;
        else
            report.flagged.push_back(std::move(question));
    }
    return report;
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
