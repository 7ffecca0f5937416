#include "core/tables/figures_table.h"

#include "core/export/class_report.h"
#include "core/review/results_data.h"
#include "core/stats/flag_rules.h"
#include "core/stats/statistics.h"
#include "core/text/text_conventions.h"

namespace kvizard {

namespace {

struct Figure {
    QString name;
    Value value;
    QString meaning;
    // The grades' rows: the window draws them as a chart.
    quint8 shown = shown::everywhere;
};

// The attempts that alpha over positions left out for their length.
QString other_lengths_text(const TestStatistics &test)
{
    if (test.position_left_out == 0)
        return {};
    return flag_rules::position_other_lengths.toString()
        .arg(test.position_length)
        .arg(test.position_attempts)
        .arg(test.position_left_out);
}

// Two texts as one, the first ending as a sentence where it does not.
QString joined(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + (first.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + second;
}

} // namespace

std::shared_ptr<const TableSource> figures_table(const TestStatistics &test)
{
    // Per cent figures to a tenth, as ratings are; the moments to a
    // hundredth; reliability to a thousandth in files and a hundredth on
    // the screen.
    const auto percent = [](const std::optional<double> &value) { return Value::figure(value, 1, 1); };
    const auto moment = [](const std::optional<double> &value) { return Value::figure(value, 2, 2); };
    const auto ratio = [](const std::optional<double> &value) { return Value::figure(value, 3, 2); };
    const quint8 position_shown = position_printed(test) ? shown::everywhere : shown::screen_and_files;
    std::vector<Figure> rows{
        {QStringLiteral("Попыток"), Value::count(test.attempts), QStringLiteral("сколько попыток вошло в статистику")},
        {QStringLiteral("Средний рейтинг, %"), percent(test.mean), QStringLiteral("среднее арифметическое рейтингов")},
        {QStringLiteral("Медиана рейтинга, %"), percent(test.median),
         QStringLiteral("половина попыток ниже этого рейтинга, половина выше")},
        {QStringLiteral("Стандартное отклонение, %"), percent(test.sd),
         QStringLiteral("насколько в среднем рейтинги отходят от среднего")},
        {QStringLiteral("Асимметрия"), moment(test.skewness),
         QStringLiteral("больше 0: много низких рейтингов и немного высоких (тест труден); меньше 0: наоборот")},
        {QStringLiteral("Эксцесс"), moment(test.kurtosis),
         QStringLiteral("больше 0: рейтинги столпились у середины; меньше 0: разбросаны ровно")},
        {QStringLiteral("Альфа Кронбаха"), ratio(test.alpha),
         test.reliability_note.isEmpty() ? QStringLiteral("надёжность: согласованность вопросов между собой, от 0,70 "
                                                          "хорошо, от 0,80 очень хорошо")
                                         : test.reliability_note},
        {QStringLiteral("Доля ошибки измерения"), ratio(test.error_ratio),
         QStringLiteral("доля разброса рейтингов, которую даёт случайность, √(1 − альфа)")},
        {QStringLiteral("Стандартная ошибка измерения, %"), percent(test.standard_error),
         QStringLiteral("на столько рейтинг ученика может отличаться от его настоящего уровня")},
        {QStringLiteral("Альфа Кронбаха по позициям"), ratio(test.position_alpha),
         joined(test.position_note.isEmpty()
                    ? QStringLiteral("надёжность, когда вопросы выбираются из банка случайно: по баллам за 1-й, 2-й, "
                                     "… вопрос попытки, какой бы вопрос там ни стоял; от 0,70 хорошо, от 0,80 очень "
                                     "хорошо")
                    : test.position_note,
                other_lengths_text(test)),
         position_shown},
        {QStringLiteral("Доля ошибки измерения по позициям"), ratio(test.position_error_ratio),
         QStringLiteral("то же, что доля ошибки измерения, по альфе по позициям"), position_shown},
        {QStringLiteral("Стандартная ошибка измерения по позициям, %"), percent(test.position_standard_error),
         QStringLiteral("то же, что стандартная ошибка измерения, по альфе по позициям"), position_shown},
    };
    for (const GradeCount &grade : test.grades)
        rows.push_back({QStringLiteral("Оценка «%1»").arg(trim_spaces(grade.grade)), Value::count(grade.attempts),
                        QStringLiteral("сколько попыток получили эту оценку"), quint8(shown::files | shown::print)});
    std::vector<Column<Figure>> columns{
        {{QStringLiteral("Показатель")}, [](const Figure &f) { return Value::of_text(f.name); }},
        {{QStringLiteral("Значение")}, [](const Figure &f) { return f.value; }},
        {{QStringLiteral("Что он значит"), {}, shown::screen_and_files},
         [](const Figure &f) { return Value::of_text(f.meaning); }},
    };
    return std::make_shared<ColumnTable<Figure>>(QStringLiteral("Показатели теста"), std::move(columns),
                                                 std::move(rows), nullptr, [](const Figure &f) { return f.shown; });
}

bool position_printed(const TestStatistics &test)
{
    return !test.alpha && test.position_alpha;
}

QString position_note_text(const TestStatistics &test)
{
    return joined(test.position_note, other_lengths_text(test));
}

std::shared_ptr<const TableSource> selections_table(const std::vector<SelectionMean> &selections)
{
    std::vector<Column<SelectionMean>> columns{
        {{QStringLiteral("Попытки"), QStringLiteral("Какие попытки взяты: по одной каждого ученика или все")},
         [](const SelectionMean &m) {
             QString text = selection_text(m.selection);
             if (!text.isEmpty())
                 text[0] = text[0].toUpper();
             return Value::of_text(text);
         }},
        {{QStringLiteral("Попыток")}, [](const SelectionMean &m) { return Value::count(m.figures.attempts); }},
        {{QStringLiteral("Средний рейтинг, %"), QStringLiteral("Среднее арифметическое рейтингов этих попыток")},
         [](const SelectionMean &m) { return Value::figure(m.figures.mean, 1, 1); }},
    };
    return std::make_shared<ColumnTable<SelectionMean>>(QStringLiteral("Попытки по выбору"), std::move(columns),
                                                        selections);
}

std::shared_ptr<const TableSource> grades_table(const TestStatistics &test)
{
    std::vector<Column<GradeCount>> columns{
        {{QStringLiteral("Оценка")}, [](const GradeCount &g) { return Value::of_text(trim_spaces(g.grade)); }},
        {{QStringLiteral("Попыток")}, [](const GradeCount &g) { return Value::count(g.attempts); }},
    };
    return std::make_shared<ColumnTable<GradeCount>>(QStringLiteral("Оценки"), std::move(columns), test.grades);
}

std::vector<RatingBar> rating_bars(const TestStatistics &test)
{
    std::vector<RatingBar> bars;
    if (test.below_zero > 0)
        bars.push_back({QStringLiteral("< 0"), test.below_zero});
    for (size_t k = 0; k < test.bins.size(); ++k)
        bars.push_back({QStringLiteral("%1–%2").arg(10 * k).arg(10 * k + 10), test.bins[k]});
    return bars;
}

std::shared_ptr<const TableSource> ratings_table(const TestStatistics &test)
{
    std::vector<Column<RatingBar>> columns{
        {{QStringLiteral("Рейтинг, %"), QStringLiteral("От нижней границы, ниже верхней; последний столбец — с 100")},
         [](const RatingBar &b) { return Value::of_text(b.label); }},
        {{QStringLiteral("Попыток")}, [](const RatingBar &b) { return Value::count(b.attempts); }},
    };
    return std::make_shared<ColumnTable<RatingBar>>(QStringLiteral("Рейтинги"), std::move(columns), rating_bars(test));
}

} // namespace kvizard
