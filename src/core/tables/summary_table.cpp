#include "core/tables/summary_table.h"

#include "core/export/report_tables.h"
#include "core/review/labels.h"
#include "core/review/results_query.h"
#include "core/text/text_conventions.h"

namespace kvizard {

std::shared_ptr<const TableSource> summary_table(const ResultsView &view)
{
    const ResultsData *d = view.data.get();
    const bool marks = !view.summary.scale.marks.empty();
    const bool has_list = view.summary.has_list;
    const auto outside = [has_list](const SummaryRow &r) { return has_list && r.number == 0; };
    std::vector<Column<SummaryRow>> columns{
        {{QStringLiteral("№"), QStringLiteral("Место ученика в списке класса")},
         [](const SummaryRow &r) { return r.number > 0 ? Value::count(r.number) : Value(); }},
        {{QStringLiteral("Ученик")}, [](const SummaryRow &r) { return Value::of_text(r.name); }},
        {{QStringLiteral("Отметка"),
          marks ? QStringLiteral("Отметка от 2 до 5, которую даёт оценка по шкале банка")
                : QStringLiteral("Оценка по шкале банка: отметками 2–5 её шкала не считается")},
         [marks](const SummaryRow &r) {
             if (!r.attempt)
                 return Value();
             if (r.mark)
                 return Value::count(*r.mark);
             return marks ? Value() : Value::of_text(trim_spaces(r.attempt->grade));
         }},
        {{QStringLiteral("Рейтинг, %")},
         [](const SummaryRow &r) {
             if (!r.attempt)
                 return Value::of_text(did_not_write.toString()).marked(Mark::missing);
             Value value = Value::figure(logged_rating(*r.attempt), 1, 1);
             value.text = rating_shown(r.attempt->rating_text);
             return value;
         }},
        {{QStringLiteral("Дата")},
         [d](const SummaryRow &r) {
             if (!r.attempt)
                 return Value();
             const JournalRow &row = d->journal.rows[r.row];
             return Value::of_date(row.date, row.date_text);
         }},
    };
    for (Column<SummaryRow> &column : columns)
        column.value = [outside, take = std::move(column.value)](const SummaryRow &r) {
            Value value = take(r);
            if (value.mark == Mark::none && outside(r))
                value.mark = Mark::no_student;
            return value;
        };
    std::vector<SummaryRow> rows = view.summary.rows;
    rows.insert(rows.end(), view.summary.outside.begin(), view.summary.outside.end());
    const auto row_tip = [outside](const SummaryRow &r) {
        if (outside(r))
            return QStringLiteral("Этого имени нет в списке класса: опечатка в имени или ученик другого класса.");
        if (!r.attempt)
            return QStringLiteral("Ученик из списка класса не писал этот тест (среди показанных попыток его нет).");
        return QString();
    };
    struct Held final : ColumnTable<SummaryRow> {
        using ColumnTable<SummaryRow>::ColumnTable;
        std::shared_ptr<const ResultsData> data;
        std::shared_ptr<const RegradedJournal> regraded;
    };
    auto table = std::make_shared<Held>(QStringLiteral("Сводка"), std::move(columns), std::move(rows), row_tip);
    table->data = view.data;
    table->regraded = view.regraded;
    return table;
}

} // namespace kvizard
