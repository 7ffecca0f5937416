#include "app/results_options.h"

#include "app/server_options.h"

namespace kvizard {

Command results_options()
{
    const QCommandLineOption results{QStringLiteral("results"),
                                     QStringLiteral("Открыть окно результатов учителя: журнал LOG с записями ответов "
                                                    "рядом с ним, распределение, вопросы, ответы учеников и каждую "
                                                    "попытку. Несколько LOG (или папка с ними) — классы рядом, по "
                                                    "одному файлу учёта на класс. Без LOG открывается журнал, "
                                                    "указанный в настройках.")};
    return {{{results, {server_settings_option()}}}};
}

} // namespace kvizard
