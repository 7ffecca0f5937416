#include "core/tables/question_table.h"

#include "core/export/report_tables.h"
#include "core/review/labels.h"
#include "core/stats/statistics.h"
#include "core/tables/words.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace kvizard {

namespace {

// Fractions are written to a thousandth and shown to a hundredth.
constexpr int file_decimals = 3;
constexpr int screen_decimals = 2;

struct QuestionRow {
    const QuestionStatistics *question = nullptr;
    bool changed = false;
};

// The table holds the questions its rows point into.
class QuestionTable final : public ColumnTable<QuestionRow> {
public:
    QuestionTable(std::vector<Column<QuestionRow>> columns, std::vector<QuestionStatistics> held,
                  const std::vector<QByteArray> &changed, std::function<QString(const QuestionRow &)> row_tip)
        : ColumnTable<QuestionRow>(QStringLiteral("Вопросы"), std::move(columns), {}, std::move(row_tip)),
          questions(std::move(held))
    {
        rows_.reserve(questions.size());
        for (const QuestionStatistics &question : questions)
            rows_.push_back({&question, std::find(changed.begin(), changed.end(), question.identity) != changed.end()});
    }

    const std::vector<QuestionStatistics> questions;
};

// The flags in a few words, by their level: «проверьте: …; к сведению: …».
QString levelled_flags(const QuestionStatistics &question)
{
    std::vector<Flag> check, note, other;
    for (const Flag &flag : question.flags)
        (flag_level(flag.code) == FlagLevel::check      ? check
             : flag_level(flag.code) == FlagLevel::note ? note
                                                        : other)
            .push_back(flag);
    QStringList parts;
    if (!check.empty())
        parts << QStringLiteral("проверьте: ") + flags_text(check);
    if (!note.empty())
        parts << QStringLiteral("к сведению: ") + flags_text(note);
    if (!other.empty())
        parts << flags_text(other);
    return parts.join(QStringLiteral("; "));
}

Mark level_mark(const QuestionStatistics &question)
{
    switch (highest_level(question.flags)) {
    case FlagLevel::check:
        return Mark::flagged;
    case FlagLevel::note:
        return Mark::noted;
    case FlagLevel::none:
        break;
    }
    return Mark::none;
}

Value figure(const std::optional<double> &value)
{
    return Value::figure(value, file_decimals, screen_decimals);
}

// A weight in per cent to a tenth, as the quiz statistics of Moodle give
// it: in a test of twenty questions whole per cent would hide the
// differences.
Value weight(const std::optional<double> &fraction)
{
    return Value::figure(fraction ? std::optional<double>(*fraction * 100) : std::nullopt, 1, 1);
}

} // namespace

std::shared_ptr<const TableSource> question_table(std::vector<QuestionStatistics> questions,
                                                  std::vector<QByteArray> changed)
{
    using Row = QuestionRow;
    std::vector<Column<Row>> columns{
        {{QStringLiteral("Вопрос"), QStringLiteral("Номер вопроса в банке")},
         [](const Row &r) {
             Value value = Value::count(r.question->number);
             return r.changed ? value.marked(Mark::changed) : value;
         }},
        {{QStringLiteral("Строка"), QStringLiteral("Строка записи вопроса в банке")},
         [](const Row &r) { return Value::count(r.question->line); }},
        {{QStringLiteral("Попыток"), QStringLiteral("Сколько попыток содержали вопрос")},
         [](const Row &r) { return Value::count(r.question->attempts); }},
        {{QStringLiteral("Лёгкость"),
          QStringLiteral("Индекс лёгкости: средняя доля лучших баллов, от 0 (никто не ответил) до 1 (ответили все)")},
         [](const Row &r) { return figure(r.question->facility); }},
        {{QStringLiteral("Ст. отклонение"),
          QStringLiteral("Стандартное отклонение баллов за вопрос, в долях лучших баллов")},
         [](const Row &r) { return figure(r.question->sd); }},
        {{QStringLiteral("Различение"),
          QStringLiteral("Различающая способность: насколько ответ на вопрос совпадает с успехом в остальном тесте, от "
                         "−1 до 1")},
         [](const Row &r) { return figure(r.question->discrimination); }},
        {{QStringLiteral("Эффективность"),
          QStringLiteral("Различающая эффективность: различение в долях наибольшего, возможного при той же лёгкости")},
         [](const Row &r) { return figure(r.question->efficiency); }},
        {{QStringLiteral("Угадывание"),
          QStringLiteral("Балл угадывания: сколько в среднем приносит ответ, выбранный наугад, в долях лучших баллов")},
         [](const Row &r) { return figure(r.question->guess_score); }},
        {{QStringLiteral("Без ответа"), QStringLiteral("Доля попыток без ответа на вопрос")},
         [](const Row &r) { return Value::share(r.question->unanswered); }},
        {{QStringLiteral("Флаги"), QStringLiteral("Причины посмотреть на вопрос ещё раз, коротко")},
         [](const Row &r) {
             QString text = levelled_flags(*r.question);
             if (r.changed)
                 text = text.isEmpty() ? words::points_changed.toString()
                                       : words::points_changed.toString() + QStringLiteral("; ") + text;
             return Value::of_text(text).marked(level_mark(*r.question));
         }},
        {{QStringLiteral("Банк"), QStringLiteral("Банк, из которого вопрос был задан в последний раз")},
         [](const Row &r) { return Value::of_text(file_name_of(r.question->bank_path)); },
         [](const Row &r) { return QDir::toNativeSeparators(r.question->bank_path); }},
        {{QStringLiteral("Предполагаемый вес, %"),
          QStringLiteral("Доля вопроса в наибольшей сумме баллов попытки, как задумано банком: его лучшие баллы на "
                         "сумму лучших баллов попытки, в среднем по попыткам с ним")},
         [](const Row &r) { return weight(r.question->intended_weight); }},
        {{QStringLiteral("Эффективный вес, %"),
          QStringLiteral("Доля вопроса в разбросе сумм баллов, как вышло на деле: √cov(баллы вопроса, сумма) на сумму "
                         "таких корней по всем вопросам с неотрицательной ковариацией")},
         [](const Row &r) {
             if (r.question->negative_covariance)
                 return Value::of_text(words::negative_covariance.toString()).marked(Mark::flagged);
             return weight(r.question->effective_weight);
         }},
        {{QStringLiteral("Замечания"), QStringLiteral("Причины посмотреть на вопрос ещё раз, с их показателями"),
          shown::files},
         [](const Row &r) {
             QStringList reasons;
             for (const Flag &flag : r.question->flags)
                 reasons << flag.reason;
             return Value::of_text(reasons.join(u' '));
         }},
    };
    const auto row_tip = [](const Row &r) {
        QStringList reasons;
        if (r.changed)
            reasons << words::points_changed.toString();
        for (const Flag &flag : r.question->flags)
            reasons << flag.reason;
        return reasons.join(u'\n');
    };
    return std::make_shared<QuestionTable>(std::move(columns), std::move(questions), changed, row_tip);
}

std::shared_ptr<const TableSource> answer_table(const QuestionStatistics &question, std::vector<QString> texts)
{
    struct Row {
        AnswerStatistics answer;
        QString text;
    };
    const auto marked = [](const Row &r, Value value) {
        return r.answer.points > 0 ? value.marked(Mark::right) : value;
    };
    std::vector<Column<Row>> columns{
        {{QStringLiteral("Ответ")}, [marked](const Row &r) { return marked(r, Value::count(r.answer.answer)); }},
        {{QStringLiteral("Текст")}, [marked](const Row &r) { return marked(r, Value::of_text(r.text)); }},
        {{QStringLiteral("Баллы")}, [marked](const Row &r) { return marked(r, Value::count(r.answer.points)); }},
        {{QStringLiteral("Выбрали: все"), QStringLiteral("Доля всех попыток, выбравших ответ")},
         [marked](const Row &r) { return marked(r, Value::share(r.answer.share)); }},
        {{QStringLiteral("сильные"), QStringLiteral("Доля сильной группы (27 % попыток с высшим рейтингом)")},
         [marked](const Row &r) { return marked(r, Value::share(r.answer.top_share)); }},
        {{QStringLiteral("слабые"), QStringLiteral("Доля слабой группы (27 % попыток с низшим рейтингом)")},
         [marked](const Row &r) { return marked(r, Value::share(r.answer.bottom_share)); }},
    };
    std::vector<Row> rows;
    for (const AnswerStatistics &answer : question.answers) {
        const size_t k = size_t(answer.answer - 1);
        rows.push_back({answer, k < texts.size() ? texts[k] : QString()});
    }
    return std::make_shared<ColumnTable<Row>>(QStringLiteral("Ответы на вопрос"), std::move(columns), std::move(rows));
}

} // namespace kvizard
