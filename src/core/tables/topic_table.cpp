#include "core/tables/topic_table.h"

#include "core/export/table.h"
#include "core/review/topic_results.h"

namespace kvizard {

namespace {

// Ratings in per cent to a tenth, as the journal gives them.
constexpr int rating_decimals = 1;

using Row = const StudentTopics *;

class TopicTable final : public ColumnTable<Row> {
public:
    TopicTable(std::vector<Column<Row>> columns, std::vector<Row> rows, std::shared_ptr<const TopicResults> held)
        : ColumnTable<Row>(QStringLiteral("Темы"), std::move(columns), std::move(rows)), results(std::move(held))
    {}
    const std::shared_ptr<const TopicResults> results;
};

Value rating_value(const std::optional<double> &rating)
{
    return Value::figure(rating, rating_decimals, rating_decimals);
}

QString questions_range(const TopicSummary &topic)
{
    return topic.first == topic.last ? QString::number(topic.first)
                                     : QStringLiteral("%1–%2").arg(topic.first).arg(topic.last);
}

} // namespace

std::shared_ptr<const TableSource> topic_table(std::shared_ptr<const TopicResults> results)
{
    std::vector<Column<Row>> columns{
        {{QStringLiteral("Ученик")}, [](const Row &r) { return Value::of_text(r->attempt->name); }},
        {{QStringLiteral("Дата")}, [](const Row &r) { return Value::of_date(r->attempt->saved.date()); }},
        {{QStringLiteral("Рейтинг"), QStringLiteral("Рейтинг попытки за весь тест, %")},
         // As the log writes it, cut to a tenth.
         [](const Row &r) { return rating_value(compared_rating(r->attempt->rating)); }},
    };
    const size_t topics = results->topics.size();
    for (size_t k = 0; k < topics; ++k) {
        const TopicSummary &topic = results->topics[k];
        ColumnInfo info(
            topic.name,
            QStringLiteral("«%1» (вопросы %2): баллы за вопросы темы, выпавшие ученику, из возможных за них, %. "
                           "В скобках — сколько вопросов темы выпало: по одному-двум вопросам "
                           "рейтинг темы говорит немного.")
                .arg(topic.name, questions_range(topic)));
        info.screen_adds = true;
        info.shown = shown::screen_and_files;
        // The rating, and on the screen the questions after it.
        const auto rating = [k](const Row &r) {
            const TopicScore &score = r->topics[k];
            if (score.questions == 0)
                return Value();
            Value value = rating_value(score.rating());
            // The file's text first, as screen_adds has it.
            if (!value.undefined)
                value.text =
                    decimal_comma_text(value.number, rating_decimals) + QStringLiteral(" (%1)").arg(score.questions);
            return value;
        };
        const auto tip = [k, name = topic.name](const Row &r) {
            const TopicScore &score = r->topics[k];
            if (score.questions == 0)
                return QStringLiteral("Вопросов темы «%1» ученику не выпало").arg(name);
            return QStringLiteral("«%1»: %2 из %3 баллов, вопросов: %4")
                .arg(name)
                .arg(score.earned)
                .arg(score.possible)
                .arg(score.questions);
        };
        ColumnInfo printed = info;
        columns.push_back({std::move(info), rating, tip});
        columns.push_back({{topic.name + QStringLiteral(": вопросов"),
                            QStringLiteral("Сколько вопросов темы «%1» выпало ученику").arg(topic.name), shown::files},
                           [k](const Row &r) { return Value::count(r->topics[k].questions); }});
        // The page has room for one column a topic: the rating with its
        // questions, as the screen shows it.
        printed.shown = shown::print;
        printed.screen_adds = false;
        columns.push_back({std::move(printed), [k](const Row &r) {
                               const TopicScore &score = r->topics[k];
                               if (score.questions == 0)
                                   return Value();
                               Value value = rating_value(score.rating());
                               if (!value.undefined)
                                   value.suffix = QStringLiteral(" (%1)").arg(score.questions);
                               return value;
                           }});
    }
    std::vector<Row> rows;
    rows.reserve(results->students.size());
    for (const StudentTopics &student : results->students)
        rows.push_back(&student);
    auto table = std::make_shared<TopicTable>(std::move(columns), std::move(rows), results);
    table->frozen_columns = 1;
    const size_t width = topic_column::lead_count + 3 * topics;
    std::vector<Value> means(width);
    std::vector<Value> below(width);
    means[topic_column::student] = Value::of_text(QStringLiteral("Средний рейтинг, %"));
    below[topic_column::student] = Value::of_text(QStringLiteral("Ниже 50 %, доля учеников"));
    for (size_t k = 0; k < topics; ++k) {
        const TopicSummary &topic = table->results->topics[k];
        const size_t at = topic_column::lead_count + 3 * k;
        means[at] = means[at + 2] = rating_value(topic.mean);
        below[at] = below[at + 2] = topic.share_below_half ? Value::share(*topic.share_below_half)
                                                           : Value::figure(std::optional<double>(), 3, 0);
    }
    table->footer.push_back(std::move(means));
    table->footer.push_back(std::move(below));
    return table;
}

std::shared_ptr<const TableSource> topic_summary_table(std::shared_ptr<const TopicResults> results)
{
    using Summary = TopicSummary;
    std::vector<Column<Summary>> columns{
        {{QStringLiteral("Тема")}, [](const Summary &t) { return Value::of_text(t.name); }},
        {{QStringLiteral("Вопросы"), QStringLiteral("Номера вопросов темы в банке")},
         [](const Summary &t) { return Value::of_text(questions_range(t)); }},
        {{QStringLiteral("Учеников"), QStringLiteral("Ученики, которым выпал хотя бы один вопрос темы")},
         [](const Summary &t) { return Value::count(t.students); }},
        {{QStringLiteral("Средний рейтинг"), QStringLiteral("Среднее рейтингов учеников по теме, %")},
         [](const Summary &t) { return rating_value(t.mean); }},
        {{QStringLiteral("Ниже 50 %"), QStringLiteral("Доля учеников с рейтингом по теме ниже 50 %")},
         [](const Summary &t) {
             return t.share_below_half ? Value::share(*t.share_below_half)
                                       : Value::figure(std::optional<double>(), 3, 0);
         }},
    };
    return std::make_shared<ColumnTable<Summary>>(QStringLiteral("Темы: класс"), std::move(columns), results->topics);
}

} // namespace kvizard
