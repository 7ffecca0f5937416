#include "app/report_options.h"

#include "app/server_options.h"

#include <QCommandLineParser>

#include <utility>

namespace kvizard {

namespace {

struct ReportOptions {
    QCommandLineOption report{QStringLiteral("report"),
                              QStringLiteral("Без окна записать в FILE из --output журнал результатов, статистику "
                                             "вопросов или таблицу ответов (.csv, .xlsx) либо отчёт по тесту (.pdf) "
                                             "по файлу учёта LOG и файлу ответов рядом с ним; формат — по "
                                             "расширению FILE. Несколько LOG (или папка с ними) — классы рядом, по "
                                             "одному файлу учёта на класс. Без LOG читается файл учёта, указанный в "
                                             "настройках.")};
    QCommandLineOption output = output_option();
    QCommandLineOption items{QStringLiteral("items"),
                             QStringLiteral("С --report: статистика вопросов вместо журнала.")};
    QCommandLineOption matrix{QStringLiteral("matrix"),
                              QStringLiteral("С --report: таблица ответов (ученики и вопросы) вместо журнала.")};
    QCommandLineOption classes{QStringLiteral("classes"),
                               QStringLiteral("С --report: таблица классов (.csv, .xlsx) — попытки, ученики, средний "
                                              "рейтинг, медиана, успеваемость, качество знаний и СОУ каждого класса; "
                                              "классы — файлы учёта LOG (или папки с ними), по одному на класс.")};
    QCommandLineOption mistakes{QStringLiteral("mistakes"),
                                QStringLiteral("С --report: работа над ошибками (.pdf) — для каждого ученика вопросы, "
                                               "на которые он ответил неверно или не ответил, с его ответом и "
                                               "ответом с наибольшим баллом.")};
    QCommandLineOption summary{QStringLiteral("summary"),
                               QStringLiteral("С --report: сводка для классного журнала вместо журнала попыток: "
                                              "ученик, отметка, рейтинг и дата, по одной попытке, в порядке списка "
                                              "класса; успеваемость, качество знаний и СОУ — в сведениях файла.")};
    QCommandLineOption class_list{QStringLiteral("class-list"),
                                  QStringLiteral("С --report: список класса FILE (ученик в строке, в порядке "
                                                 "журнала); без него — файл <LOG без расширения>.class.txt рядом "
                                                 "с LOG, если он есть."),
                                  QStringLiteral("FILE")};
    QCommandLineOption topics{QStringLiteral("topics"),
                              QStringLiteral("С --report: результаты по темам (группам вопросов банка): ученики и "
                                             "темы, рейтинг по каждой теме, вместо журнала.")};
    QCommandLineOption bank{QStringLiteral("bank"),
                            QStringLiteral("С --report: банк (путь или имя файла) для статистики вопросов, таблицы "
                                           "ответов и отчёта; без него — банк, по которому больше всего попыток."),
                            QStringLiteral("BANK")};
    QCommandLineOption first{QStringLiteral("first"),
                             QStringLiteral("С --report: первая попытка каждого ученика (так статистика считается "
                                            "и без этого ключа).")};
    QCommandLineOption last{QStringLiteral("last"), QStringLiteral("С --report: последняя попытка каждого ученика.")};
    QCommandLineOption best{QStringLiteral("best"), QStringLiteral("С --report: лучшая попытка каждого ученика.")};
    QCommandLineOption all = all_option();
    QCommandLineOption force = force_option();
    QCommandLineOption regrade{QStringLiteral("regrade"),
                               QStringLiteral("С --report: пересчитать попытки банка по баллам ответов, которые его "
                                              "файл даёт сейчас (журнал и записи ответов не меняются).")};
    QCommandLineOption inconsistent{QStringLiteral("include-inconsistent"),
                                    QStringLiteral("С --report: учитывать в показателях и записи ответов, которые не "
                                                   "согласуются сами с собой или со строкой файла учёта (в журнале "
                                                   "они помечены «запись не согласована» и без этого ключа).")};
    QCommandLineOption unlogged{QStringLiteral("include-unlogged"),
                                QStringLiteral("С --report: учитывать в показателях и записи ответов, для которых в "
                                               "файле учёта нет строки (в журнале они помечены «нет строки в файле "
                                               "учёта» и без этого ключа).")};
    QCommandLineOption exclusions{QStringLiteral("exclusions"),
                                  QStringLiteral("С --report: ещё один файл исключённых попыток (например, из папки "
                                                 "данных учителя) вдобавок к файлу рядом с LOG; ключ можно "
                                                 "повторить."),
                                  QStringLiteral("FILE")};
};

} // namespace

Command report_options()
{
    const ReportOptions o;
    return {{{o.report,
              {o.output, o.items, o.matrix, o.classes, o.mistakes, o.summary, o.topics, o.class_list, o.bank, o.first,
               o.last, o.best, o.all, o.regrade, o.inconsistent, o.unlogged, o.exclusions, o.force,
               server_settings_option()}}}};
}

ReportRequest report_request(const QCommandLineParser &parser)
{
    const ReportOptions o;
    ReportRequest request;
    request.logs = parser.positionalArguments();
    request.output = parser.value(o.output);
    request.items = parser.isSet(o.items);
    request.matrix = parser.isSet(o.matrix);
    request.classes = parser.isSet(o.classes);
    request.mistakes = parser.isSet(o.mistakes);
    request.summary = parser.isSet(o.summary);
    request.class_list = parser.value(o.class_list);
    request.topics = parser.isSet(o.topics);
    request.bank = parser.value(o.bank);
    request.regrade = parser.isSet(o.regrade);
    request.inconsistent = parser.isSet(o.inconsistent);
    request.unlogged = parser.isSet(o.unlogged);
    request.exclusions = parser.values(o.exclusions);
    request.server_settings = parser.value(server_settings_option());
    request.force = parser.isSet(o.force);
    const std::pair<const QCommandLineOption *, Selection> switches[] = {
        {&o.first, Selection::first},
        {&o.last, Selection::last},
        {&o.best, Selection::best},
        {&o.all, Selection::all},
    };
    for (const auto &[option, selection] : switches)
        if (parser.isSet(*option))
            request.selections.append(selection);
    return request;
}

} // namespace kvizard
