#include "core/tables/matrix_table.h"

#include "core/export/table.h"
#include "core/review/answer_matrix.h"

#include <QDir>
#include <QStringList>

#include <map>

namespace kvizard {

namespace {

Mark kind_mark(AnswerKind kind)
{
    switch (kind) {
    case AnswerKind::right:
        return Mark::right;
    case AnswerKind::wrong:
        return Mark::wrong;
    case AnswerKind::unanswered:
        break;
    }
    return Mark::unanswered;
}

QString choices_text(const MatrixCell &cell)
{
    QStringList chosen;
    for (qint32 answer = 1; answer <= 9; ++answer)
        if (cell.choices & choice_bit(answer))
            chosen << QString::number(answer);
    if (chosen.isEmpty())
        return QStringLiteral("Без ответа");
    if (cell.positions == 1)
        return QStringLiteral("Выбран ответ %1").arg(chosen.first());
    return QStringLiteral("Вопрос задан %1 раза, выбраны ответы: %2").arg(cell.positions).arg(chosen.join(u", "));
}

// The answers chosen, as the matrix's cell shows them after its points.
QString chosen_in_brackets(const MatrixCell &cell)
{
    QStringList chosen;
    for (qint32 answer = 1; answer <= 9; ++answer)
        if (cell.choices & choice_bit(answer))
            chosen << QString::number(answer);
    return u'(' + (chosen.isEmpty() ? QStringLiteral("—") : chosen.join(u", ")) + u')';
}

class MatrixTable final : public ColumnTable<const MatrixRow *> {
public:
    MatrixTable(std::vector<Column<const MatrixRow *>> columns, std::vector<const MatrixRow *> rows,
                std::shared_ptr<const AnswerMatrix> held)
        : ColumnTable<const MatrixRow *>(QStringLiteral("Ответы"), std::move(columns), std::move(rows)),
          matrix(std::move(held))
    {}
    const std::shared_ptr<const AnswerMatrix> matrix;
};

} // namespace

std::shared_ptr<const TableSource> matrix_table(std::shared_ptr<const AnswerMatrix> matrix,
                                                std::function<QString(const Attempt *)> class_of)
{
    using Row = const MatrixRow *;
    const auto when = [](const Row &r) { return r->attempt->saved; };
    std::vector<Column<Row>> columns{
        {{QStringLiteral("Ученик")}, [](const Row &r) { return Value::of_text(r->attempt->name); }},
        {{QStringLiteral("Дата")}, [when](const Row &r) { return Value::of_date(when(r).date()); }},
        {{QStringLiteral("Время")}, [when](const Row &r) { return Value::of_time(when(r).time()); }},
        {{QStringLiteral("Баллы"), QStringLiteral("Баллы попытки")},
         [](const Row &r) { return Value::count(r->attempt->points); }},
        {{QStringLiteral("Верно"), QStringLiteral("Вопросов с лучшими баллами")},
         [](const Row &r) { return Value::count(r->right); }},
        {{QStringLiteral("Неверно"), QStringLiteral("Вопросов с ответом не на лучшие баллы")},
         [](const Row &r) { return Value::count(r->wrong); }},
        {{QStringLiteral("Без ответа"), QStringLiteral("Вопросов без ответа")},
         [](const Row &r) { return Value::count(r->unanswered); }},
    };
    // Two questions of one number: a bank edited between attempts, or
    // two banks.
    std::map<qint32, int> numbered;
    for (const MatrixColumn &column : matrix->columns)
        ++numbered[column.number];
    for (size_t q = 0; q < matrix->columns.size(); ++q) {
        const MatrixColumn &column = matrix->columns[q];
        QString head = QStringLiteral("№ %1").arg(column.number);
        if (numbered[column.number] > 1)
            head += QStringLiteral(" (стр. %1)").arg(column.line);
        const QString tip = QStringLiteral("Вопрос %1, %2:%3\nверно %4, неверно %5, без ответа %6")
                                .arg(column.number)
                                .arg(QDir::toNativeSeparators(column.bank_path))
                                .arg(column.line)
                                .arg(column.right)
                                .arg(column.wrong)
                                .arg(column.unanswered);
        ColumnInfo info(head, tip);
        info.centred = true;
        info.screen_adds = true;
        columns.push_back({std::move(info),
                           [q](const Row &r) {
                               const MatrixCell *cell = r->cell(q);
                               if (!cell)
                                   return Value();
                               Value value = Value::count(cell->earned);
                               if (cell->positions > 1)
                                   value.suffix = QStringLiteral(" ×%1").arg(cell->positions);
                               // The screen shows the answers chosen after the
                               // points: «2 (1)», «0 (—)».
                               value.text = decimal_comma_text(value.number, 0) + value.suffix + u' '
                                   + chosen_in_brackets(*cell);
                               return value.marked(kind_mark(cell->kind));
                           },
                           [q](const Row &r) {
                               const MatrixCell *cell = r->cell(q);
                               return cell ? choices_text(*cell) : QString();
                           }});
    }
    if (class_of)
        columns.push_back({{QStringLiteral("Класс"), QStringLiteral("Класс — по имени файла учёта.")},
                           [class_of](const Row &r) { return Value::of_text(class_of(r->attempt)); }});
    std::vector<Row> rows;
    rows.reserve(matrix->rows.size());
    for (const MatrixRow &row : matrix->rows)
        rows.push_back(&row);
    const size_t questions = matrix->columns.size();
    auto table = std::make_shared<MatrixTable>(std::move(columns), std::move(rows), matrix);
    table->frozen_columns = 1;
    const auto totals = [&](const QString &label, qint64 MatrixColumn::*count) {
        std::vector<Value> cells(matrix_column::lead_count + questions + (class_of ? 1 : 0));
        cells[matrix_column::student] = Value::of_text(label);
        for (size_t q = 0; q < questions; ++q)
            cells[matrix_column::lead_count + q] = Value::count(matrix->columns[q].*count);
        table->footer.push_back(std::move(cells));
    };
    totals(QStringLiteral("Верно"), &MatrixColumn::right);
    totals(QStringLiteral("Неверно"), &MatrixColumn::wrong);
    totals(QStringLiteral("Без ответа"), &MatrixColumn::unanswered);
    return table;
}

} // namespace kvizard
