/*
 * Builds two tables for display: one attempt laid out question by question, and the list of lines
 * that could not be read. In the first, each question gives a row of its own followed by a row for
 * each answer offered, and the column functions branch on the row's answer number to tell the two
 * apart. Those rows only point at the attempt's lines, so the table object keeps the lines alive
 * itself. The second table copies its values into the rows and needs no such owner.
 */
#include "core/tables/attempt_table.h"

#include "core/review/bank_file.h"
#include "core/review/results_data.h"

#include <QFileInfo>

namespace kvizard {

namespace {

struct AttemptRow {
    // Not owned: it points into the vector held by the table that has this row.
    const AttemptLine *line = nullptr;
    // The answer 1..n of the line, or 0 for the question's own row.
    qint32 answer = 0;
};

class AttemptTable final : public ColumnTable<AttemptRow> {
public:
    // The base starts with no rows because they can only be made once the member vector exists, as
    // they hold addresses of its elements.
    AttemptTable(std::vector<Column<AttemptRow>> columns, std::vector<AttemptLine> held)
        : ColumnTable<AttemptRow>(QStringLiteral("Попытка"), std::move(columns), {}), lines(std::move(held))
    {
        // Walks the member, not the parameter, which has been moved from by now. A line with 4
        // answers offered gives 5 rows, numbered 0, 1, 2, 3, 4.
        for (const AttemptLine &line : lines) {
            rows_.push_back({&line, 0});
            for (qint32 a = 1; a <= qint32(line.offered.size()); ++a)
                rows_.push_back({&line, a});
        }
    }
    // Const, so nothing can grow or reorder it and leave the rows' pointers dangling.
    const std::vector<AttemptLine> lines;
};

// An answer's row: marked where it was chosen, right where it earned the
// best points.
Value answer_value(const AttemptRow &r, Value value)
{
    const AttemptLine &line = *r.line;
    // Leaves the rows not chosen unmarked. The row must be an answer's, since 0 would index before
    // the first element below; the columns handle 0 before calling here.
    if (line.chosen != r.answer)
        return value;
    const qint16 best = best_points(line.offered);
    // With a best of 2, a chosen answer worth 2 is right and one worth 1 is wrong. Where the best
    // is 0 or less, no choice counts as right.
    return value.marked(best > 0 && line.offered[size_t(r.answer - 1)] >= best ? Mark::right : Mark::wrong);
}

} // namespace

std::shared_ptr<const TableSource> attempt_table(std::vector<AttemptLine> lines)
{
    using Row = AttemptRow;
    // The columns capture this by value, since they are called after this function has returned.
    const auto heading = [](Value value) { return value.marked(Mark::heading); };
    std::vector<Column<Row>> columns{
        {{QStringLiteral("№"), QStringLiteral("Место вопроса в тесте")},
         [heading](const Row &r) { return r.answer == 0 ? heading(Value::count(r.line->position)) : Value(); }},
        {{QStringLiteral("Вопрос / ответ")},
         [heading](const Row &r) {
             if (r.answer == 0)
                 return heading(Value::of_text(QStringLiteral("вопрос %1").arg(r.line->number)));
             return answer_value(r, Value::of_text(QStringLiteral("%1)").arg(r.answer)));
         },
         [](const Row &r) {
             if (r.answer != 0)
                 return QString();
             return r.line->now ? QStringLiteral("Сейчас в банке: вопрос %1, строка %2")
                                      .arg(r.line->now->number)
                                      .arg(r.line->now->line)
                                : QStringLiteral("Вопроса с такой формулировкой и ответами больше нет в банке");
         }},
        {{QStringLiteral("Текст")},
         [heading](const Row &r) {
             const AttemptLine &line = *r.line;
             if (r.answer == 0)
                 return heading(Value::of_text(
                     line.now ? line.now->wording
                              : QStringLiteral("(вопроса больше нет в банке: его изменили или удалили; при "
                                               "сохранении он стоял в строке %1)")
                                    .arg(line.line)));
             // Answers count from 1, the vector from 0. The bank's list is checked for length
             // separately from the offered points; a missing text leaves the cell blank but still
             // marked if chosen.
             const size_t a = size_t(r.answer - 1);
             return answer_value(
                 r, line.now && a < line.now->answers.size() ? Value::of_text(line.now->answers[a]) : Value());
         }},
        {{QStringLiteral("Баллы ответа")},
         [heading](const Row &r) {
             // An empty value is marked too, so that the heading runs across the whole question
             // row.
             if (r.answer == 0)
                 return heading(Value());
             // In range because the constructor makes answer rows only up to the size of this
             // vector.
             return answer_value(r, Value::count(r.line->offered[size_t(r.answer - 1)]));
         }},
        {{QStringLiteral("Выбор")},
         [heading](const Row &r) {
             if (r.answer == 0)
                 return heading(Value::of_text(r.line->chosen > 0 ? QString::number(r.line->chosen)
                                                                  : QStringLiteral("нет ответа")));
             return answer_value(r, Value::of_text(r.line->chosen == r.answer ? QStringLiteral("выбран") : QString()));
         }},
        {{QStringLiteral("Получено")},
         [heading](const Row &r) {
             return r.answer == 0 ? heading(Value::count(r.line->earned)) : answer_value(r, Value());
         }},
    };
    return std::make_shared<AttemptTable>(std::move(columns), std::move(lines));
}

std::shared_ptr<const TableSource> unreadable_table(const ResultsData &data)
{
    // Holds copies, so the table does not depend on the data passed in after the return.
    struct Row {
        QString file;
        qint64 line = 0;
        QString reason;
    };
    std::vector<Row> rows;
    const QString log = QFileInfo(data.log_path).fileName();
    const QString records = QFileInfo(data.records_path).fileName();
    for (const UnreadableLine &line : data.log_unreadable.listed)
        rows.push_back({log, line.line, line.reason});
    for (const UnreadableLine &line : data.records_unreadable.listed)
        rows.push_back({records, line.line, line.reason});
    // The other classes' logs, after the first's.
    for (size_t k = 1; k < data.parts.size(); ++k) {
        // Counting from 1 means that with no parts, or a single one, nothing is added here.
        const LogPart &part = data.parts[k];
        for (const UnreadableLine &line : part.log_unreadable.listed)
            rows.push_back({QFileInfo(part.log_path).fileName(), line.line, line.reason});
        for (const UnreadableLine &line : part.records_unreadable.listed)
            rows.push_back({QFileInfo(part.records_path).fileName(), line.line, line.reason});
    }
    // These come last, so rows stay grouped by file in the order they were gathered.
    for (const ExclusionFile &file : data.exclusion_files)
        for (const UnreadableLine &line : file.unreadable.listed)
            rows.push_back({QFileInfo(file.path).fileName(), line.line, line.reason});
    std::vector<Column<Row>> columns{
        {{QStringLiteral("Файл")}, [](const Row &r) { return Value::of_text(r.file); }},
        {{QStringLiteral("Строка")}, [](const Row &r) { return Value::count(r.line); }},
        {{QStringLiteral("Почему не прочитана")}, [](const Row &r) { return Value::of_text(r.reason); }},
    };
    return std::make_shared<ColumnTable<Row>>(QStringLiteral("Непрочитанные строки"), std::move(columns),
                                              std::move(rows));
}

} // namespace kvizard
