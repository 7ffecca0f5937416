#include "core/tables/class_table.h"

#include "core/review/class_figures.h"

namespace kvizard {

namespace {

Value percent_value(const std::optional<double> &percent)
{
    return Value::figure(percent ? std::optional<double>(rounded_tenth(*percent)) : std::nullopt, 1, 1);
}

} // namespace

std::shared_ptr<const TableSource> class_table(const ClassesFigures &figures)
{
    const QString off = figures.marks_off;
    const auto school = [off](auto take) {
        return [off, take](const ClassFigures &row) {
            return off.isEmpty() ? percent_value(take(row.school)) : Value::blank_with();
        };
    };
    const auto off_tip = [off](const ClassFigures &) {
        return off.isEmpty() ? QString() : QStringLiteral("Не считается: %1.").arg(off);
    };
    std::vector<Column<ClassFigures>> columns{
        {{QStringLiteral("Класс"), QStringLiteral("Класс — по имени файла учёта.")},
         [](const ClassFigures &row) { return Value::of_text(row.name); }},
        {{QStringLiteral("Попыток"), QStringLiteral("Попытки класса, каждая один раз.")},
         [](const ClassFigures &row) { return Value::count(row.attempts); }},
        {{QStringLiteral("Учеников"), QStringLiteral("Ученики, написавшие тест.")},
         [](const ClassFigures &row) { return Value::count(row.students); }},
        {{QStringLiteral("Средний рейтинг, %"), QStringLiteral("Средний рейтинг попыток, взятых в статистику.")},
         [](const ClassFigures &row) { return Value::figure(row.mean, 1, 1); }},
        {{QStringLiteral("Медиана, %"), QStringLiteral("Медиана рейтингов попыток, взятых в статистику.")},
         [](const ClassFigures &row) { return Value::figure(row.median, 1, 1); }},
        {{QStringLiteral("Успеваемость, %"),
          QStringLiteral("Доля написавших на 3, 4 или 5 (по одной попытке каждого ученика).")},
         school([](const SchoolFigures &s) { return s.progress; }),
         off_tip},
        {{QStringLiteral("Качество знаний, %"), QStringLiteral("Доля написавших на 4 или 5.")},
         school([](const SchoolFigures &s) { return s.quality; }),
         off_tip},
        {{QStringLiteral("СОУ, %"),
          QStringLiteral("Степень обученности: (n5·100 + n4·64 + n3·36 + n2·16) / n, где n — число написавших.")},
         school([](const SchoolFigures &s) { return s.sou; }),
         off_tip},
    };
    // The class's mean on each topic of the bank.
    for (size_t t = 0; t < figures.topic_names.size(); ++t)
        columns.push_back({{figures.topic_names[t] + QStringLiteral(", %"),
                            QStringLiteral("Средний рейтинг класса по теме «%1»: баллы за вопросы темы, которые "
                                           "выпали ученикам, из возможных за них.")
                                .arg(figures.topic_names[t])},
                           [t](const ClassFigures &row) {
                               return Value::figure(t < row.topics.size() ? row.topics[t] : std::nullopt, 1, 1);
                           }});
    std::vector<Value> footer;
    footer.reserve(columns.size());
    for (const Column<ClassFigures> &column : columns)
        footer.push_back(column.value(figures.total));
    auto table =
        std::make_shared<ColumnTable<ClassFigures>>(QStringLiteral("Классы"), std::move(columns), figures.classes);
    table->frozen_columns = 1;
    table->footer.push_back(std::move(footer));
    return table;
}

} // namespace kvizard
