#include "core/tables/journal_table.h"

#include "core/export/report_tables.h"
#include "core/review/labels.h"
#include "core/review/regraded_journal.h"
#include "core/review/results_data.h"
#include "core/review/results_query.h"
#include "core/tables/words.h"
#include "core/text/text_conventions.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace kvizard {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// An attempt's rating: shown as the log wrote it (with a decimal comma),
// sorted by the number, written to files as the log line has it.
Value rating_value(const Attempt &attempt)
{
    Value value = Value::figure(logged_rating(attempt), 1, 1);
    value.text = rating_shown(attempt.rating_text);
    return value;
}

// The names of an attempt's saves, in their order, as the tooltips list
// them: «Иванов», «Петров».
QString saved_names(const Journal &journal, const JournalRow &row)
{
    QStringList names;
    for (const size_t r : journal.saves_of[size_t(row.saves)])
        names << QStringLiteral("«%1»").arg(journal.attempts[r].name);
    return names.join(QStringLiteral(", "));
}

// What the row is, beyond an attempt of a student's, in words; empty for
// such an attempt.
QString kind_tip(const ResultsData &data, size_t k)
{
    const Journal &journal = data.journal;
    const JournalRow &row = journal.rows[k];
    switch (row.kind) {
    case RowKind::unsaved:
        return QStringLiteral("Несохранённая попытка: тест завершён в это время, но результат не сохранён, и имени у "
                              "попытки нет. В показатели она не входит.");
    case RowKind::repeated_save: {
        const size_t first = journal.saves_of[size_t(row.saves)].front();
        const JournalRow &first_row = journal.rows[first];
        return QStringLiteral("Повторное сохранение: эта попытка уже сохранена раньше, первый раз под именем «%1» "
                              "(%2). Имена её сохранений по порядку: %3. В показателях попытка учтена один раз, под "
                              "именем первого сохранения; имя повторного сохранения ученика не даёт.")
            .arg(journal.attempts[first].name,
                 first_row.log_line > 0 ? QStringLiteral("строка журнала %1").arg(first_row.log_line)
                                        : QStringLiteral("только в файле ответов"),
                 saved_names(journal, row));
    }
    case RowKind::save:
        break;
    }
    QString tip;
    if (row.saves >= 0)
        tip = QStringLiteral("Сохранений этой попытки: %1, под именами %2. В показателях она учтена один раз, под "
                             "именем этого, первого сохранения.")
                  .arg(journal.saves_of[size_t(row.saves)].size())
                  .arg(saved_names(journal, row));
    const Attempt &attempt = journal.attempts[k];
    if (data.of_no_student(k)) {
        if (!tip.isEmpty())
            tip += u' ';
        tip += attempt.name.trimmed().isEmpty()
            ? QStringLiteral("Попытка сохранена без имени")
            : QStringLiteral("Попытка сохранена под именем по умолчанию «%1»").arg(attempt.name);
        tip += QStringLiteral(": она не принадлежит ни одному ученику, и в показатели по одной попытке каждого "
                              "ученика не входит (в «все попытки» входит).");
    }
    return tip;
}

// The mark of a row's cells that have none of their own.
Mark row_mark(const ResultsData &data, size_t k)
{
    switch (data.journal.rows[k].kind) {
    case RowKind::unsaved:
        return Mark::unsaved;
    case RowKind::repeated_save:
        return Mark::repeated_save;
    case RowKind::save:
        break;
    }
    if (inconsistent(data.journal.rows[k]))
        return Mark::inconsistent;
    if (unlogged(data.journal.rows[k]))
        return Mark::unlogged;
    return data.of_no_student(k) ? Mark::no_student : Mark::none;
}

// What is wrong with a row's record, in words: what disagrees, and a
// missing log line; empty where nothing is.
QString record_state(const JournalRow &row)
{
    QStringList said;
    if (inconsistent(row))
        said << words::inconsistent.toString() + QStringLiteral(": ") + row.disagreement;
    if (unlogged(row))
        said << words::unlogged.toString();
    return said.join(QStringLiteral("; "));
}

} // namespace

std::shared_ptr<const TableSource> journal_table(std::shared_ptr<const ResultsData> data,
                                                 std::shared_ptr<const RegradedJournal> regraded,
                                                 std::shared_ptr<const Exclusions> exclusions)
{
    const ResultsData *d = data.get();
    if (!exclusions)
        exclusions = d->exclusions;
    // The exclusion of each row's attempt, looked up once rather than for
    // every cell the view sorts by: every save of it, and none of an
    // attempt never saved, which the figures leave out anyway.
    auto excluded_rows = std::make_shared<std::vector<const Exclusion *>>();
    if (!exclusions->empty()) {
        excluded_rows->resize(d->journal.rows.size());
        for (size_t k = 0; k < d->journal.rows.size(); ++k)
            if (d->journal.rows[k].kind != RowKind::unsaved)
                (*excluded_rows)[k] = exclusions->find(d->journal.attempts[k]);
    }
    const auto excluded_of = [excluded = std::shared_ptr<const std::vector<const Exclusion *>>(excluded_rows)](
                                 size_t k) -> const Exclusion * {
        return excluded->empty() ? nullptr : (*excluded)[k];
    };
    const auto row_of = [d](size_t k) -> const JournalRow & { return d->journal.rows[k]; };
    const auto attempt_of = [d](size_t k) -> const Attempt & { return d->journal.attempts[k]; };
    // The columns that only a record fills.
    const auto recorded = [row_of](auto take) {
        return [row_of, take](const size_t &k) {
            return row_of(k).has_record ? take(k) : Value::blank_with(Mark::missing);
        };
    };
    std::vector<Column<size_t>> columns{
        {{QStringLiteral("Дата")},
         [row_of](const size_t &k) {
             const JournalRow &row = row_of(k);
             Value value = Value::of_date(row.date, row.date_text);
             // Sorted by the date and time as written: a key of the wall
             // clock, which costs no conversion to the machine's zone (the C
             // library looks at the zone's file for each).
             if (row.date.isValid())
                 value.order = row.date.toJulianDay() * qint64(86400000)
                     + (row.time.isValid() ? row.time.msecsSinceStartOfDay() : 0);
             return value;
         }},
        {{QStringLiteral("Время")},
         [row_of](const size_t &k) { return Value::of_time(row_of(k).time, row_of(k).time_text); }},
        {{QStringLiteral("Имя")}, [attempt_of](const size_t &k) { return Value::of_text(attempt_of(k).name); }},
        {{QStringLiteral("Рейтинг, %")}, [attempt_of](const size_t &k) { return rating_value(attempt_of(k)); }},
        {{QStringLiteral("Баллы")}, recorded([attempt_of](size_t k) { return Value::count(attempt_of(k).points); })},
        {{QStringLiteral("Максимум")},
         recorded([attempt_of](size_t k) { return Value::count(attempt_of(k).maximum); })},
        {{QStringLiteral("Оценка")},
         recorded([attempt_of](size_t k) { return Value::of_text(trim_spaces(attempt_of(k).grade)); })},
        {{QStringLiteral("Банк")},
         // By its file's name, or by its path where another bank has that
         // name.
         recorded([attempt_of, shared = shared_file_names(d->banks)](size_t k) {
             const QString &path = attempt_of(k).bank_path;
             const QString name = file_name_of(path);
             return Value::of_text(shared.contains(name) ? native(path) : name);
         }),
         [row_of, attempt_of](const size_t &k) {
             return row_of(k).has_record ? native(attempt_of(k).bank_path) : QString();
         }},
        {{QStringLiteral("Минут")},
         recorded([attempt_of](size_t k) { return Value::count(attempt_of(k).minutes_used); })},
    };
    columns[journal_column::name].info.names_row = true;
    // The row's own mark on each cell of the saved figures that has none.
    // An attempt left out is struck through whatever else it is.
    for (Column<size_t> &column : columns)
        column.value = [d, excluded_of, take = std::move(column.value)](const size_t &k) {
            Value value = take(k);
            if (excluded_of(k))
                value.mark = Mark::excluded;
            else if (value.mark == Mark::none)
                value.mark = row_mark(*d, k);
            return value;
        };
    if (const RegradedJournal *r = regraded.get()) {
        // A printed report has one scoring: the rescored one.
        for (size_t c :
             {journal_column::points, journal_column::maximum, journal_column::rating, journal_column::grade})
            columns[c].info.shown = shown::screen_and_files;
        const auto rescored = [d, r](auto take) {
            return [d, r, take](const size_t &k) {
                if (!r->of_bank[k])
                    return Value();
                Value value = take(r->attempt(d->journal, k));
                return r->changed[k] ? value.marked(Mark::changed) : value;
            };
        };
        const auto both = [d, r, attempt_of](const size_t &k) {
            if (!r->of_bank[k])
                return QString();
            const Attempt &now = r->attempt(d->journal, k);
            const Attempt &saved = attempt_of(k);
            return r->changed[k] ? QStringLiteral("При сохранении: %1 из %2, рейтинг %3 %. По баллам банка сейчас: %4 "
                                                  "из %5, рейтинг %6 %.")
                                       .arg(saved.points)
                                       .arg(saved.maximum)
                                       .arg(rating_shown(saved.rating_text))
                                       .arg(now.points)
                                       .arg(now.maximum)
                                       .arg(rating_shown(now.rating_text))
                                 : QStringLiteral("Баллы банка сейчас те же, что при сохранении.");
        };
        const QString tip = words::regraded_column.toString();
        columns.push_back({{QStringLiteral("Баллы по банку"), tip},
                           rescored([](const Attempt &a) { return Value::count(a.points); }),
                           both});
        columns.push_back({{QStringLiteral("Максимум по банку"), tip},
                           rescored([](const Attempt &a) { return Value::count(a.maximum); }),
                           both});
        columns.push_back({{QStringLiteral("Рейтинг по банку, %"), tip},
                           rescored([](const Attempt &a) { return rating_value(a); }),
                           both});
        columns.push_back({{QStringLiteral("Оценка по банку"), tip},
                           rescored([](const Attempt &a) { return Value::of_text(trim_spaces(a.grade)); }),
                           both});
    }
    // Where the journal holds several classes, each row says its own.
    if (several_classes(*d))
        columns.push_back({{QStringLiteral("Класс"),
                            QStringLiteral("Класс — по имени файла учёта, из которого попытка "
                                           "взята.")},
                           [d, row_of](const size_t &k) {
                               Value value = Value::of_text(row_of(k).class_name);
                               value.mark = row_mark(*d, k);
                               return value;
                           }});
    // Where records disagree or lack their log line, a column says so on
    // every row, in every output; a journal without such records has none.
    if (d->journal.inconsistent > 0 || d->journal.records_without_line > 0)
        columns.push_back({{QStringLiteral("Проверка записи"),
                            QStringLiteral("Что не сходится в записи ответов: баллы с баллами вопросов, максимум, "
                                           "рейтинг, строка файла учёта и время; и записи без строки в файле учёта. "
                                           "В показатели такие попытки не входят, если их не включить.")},
                           [d](const size_t &k) {
                               const JournalRow &row = d->journal.rows[k];
                               Value value = Value::of_text(record_state(row));
                               return value.marked(inconsistent(row)   ? Mark::inconsistent
                                                       : unlogged(row) ? Mark::unlogged
                                                                       : row_mark(*d, k));
                           }});
    // Where the teacher left attempts out, a column gives each one's reason.
    const bool any_excluded =
        std::any_of(excluded_rows->begin(), excluded_rows->end(), [](const Exclusion *e) { return e != nullptr; });
    if (any_excluded)
        columns.push_back({{QStringLiteral("Исключена"),
                            QStringLiteral("Попытки, которые учитель исключил из показателей, с причиной; в журнале "
                                           "они остаются, зачёркнутые.")},
                           [excluded_of](const size_t &k) {
                               const Exclusion *excluded = excluded_of(k);
                               if (!excluded)
                                   return Value();
                               return Value::of_text(excluded->reason.isEmpty() ? QStringLiteral("без причины")
                                                                                : excluded->reason)
                                   .marked(Mark::excluded);
                           }});
    std::vector<size_t> rows(d->journal.rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = k;
    const auto row_tip = [d, row_of, excluded_of](const size_t &k) {
        const JournalRow &row = row_of(k);
        QString where = row.log_line > 0 ? QStringLiteral("Строка журнала %1.").arg(row.log_line)
            : row.kind == RowKind::unsaved
            ? QString()
            : QStringLiteral("Этой попытки нет в журнале: она есть только в файле ответов.");
        if (!row.has_record)
            where += QStringLiteral(" Записи ответов для этой попытки нет: журнал хранит только дату, время, имя и "
                                    "рейтинг.");
        if (const QString kind = kind_tip(*d, k); !kind.isEmpty())
            where += (where.isEmpty() ? QString() : QStringLiteral(" ")) + kind;
        if (inconsistent(row))
            where += (where.isEmpty() ? QString() : QStringLiteral(" "))
                + QStringLiteral("Запись не согласована: %1. В показатели она не входит, если не включить "
                                 "«Учитывать несогласованные записи».")
                      .arg(row.disagreement);
        else if (unlogged(row))
            where += QStringLiteral(" В показатели она не входит, если не включить «Учитывать записи без строки в "
                                    "журнале».");
        if (const Exclusion *excluded = excluded_of(k)) {
            where += (where.isEmpty() ? QString() : QStringLiteral(" "))
                + QStringLiteral("Попытка исключена из показателей: %1")
                      .arg(excluded->reason.isEmpty() ? QStringLiteral("без причины")
                                                      : QStringLiteral("«%1»").arg(excluded->reason));
            if (excluded->excluded.isValid())
                where += QStringLiteral(", %1").arg(excluded->excluded.toLocalTime().toString(u"dd.MM.yyyy HH:mm"));
            where += QStringLiteral(". Вернуть её можно в меню «Правка».");
        }
        return where;
    };
    // The table keeps what its columns point into.
    struct Held final : ColumnTable<size_t> {
        using ColumnTable<size_t>::ColumnTable;
        std::shared_ptr<const ResultsData> data;
        std::shared_ptr<const RegradedJournal> regraded;
        std::shared_ptr<const Exclusions> exclusions;
    };
    auto table = std::make_shared<Held>(QStringLiteral("Журнал"), std::move(columns), std::move(rows), row_tip);
    table->data = std::move(data);
    table->regraded = std::move(regraded);
    table->exclusions = std::move(exclusions);
    return table;
}

} // namespace kvizard
