#include "app/command_line.h"

#include "app/check_options.h"
#include "app/exchange_options.h"
#include "app/init_options.h"
#include "app/print_options.h"
#include "app/report_options.h"
#include "app/results_options.h"
#include "app/server_options.h"

#include <QCommandLineParser>

namespace kvizard {

namespace {

QString dashed(const QCommandLineOption &option)
{
    return QStringLiteral("--") + option.names().constFirst();
}

bool takes(const CommandName &name, const QString &option)
{
    for (const QCommandLineOption &taken : name.options)
        if (taken.names().contains(option))
            return true;
    return false;
}

// "--a", "--a или --b", "--a, --b или --c".
QString either_of(const QStringList &names)
{
    if (names.size() == 1)
        return names.constFirst();
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" или ") + names.constLast();
}

// The names of command, then its options, each once.
QList<QCommandLineOption> options_of(const Command &command)
{
    QList<QCommandLineOption> options;
    QStringList listed;
    const auto add = [&](const QCommandLineOption &option) {
        if (!listed.contains(option.names().constFirst())) {
            listed.append(option.names().constFirst());
            options.append(option);
        }
    };
    for (const CommandName &name : command.names)
        add(name.option);
    for (const CommandName &name : command.names)
        for (const QCommandLineOption &option : name.options)
            add(option);
    return options;
}

} // namespace

Commands::Commands()
    : check(check_options()), init(init_options()), results(results_options()), print(print_options()),
      report(report_options()), exchange(exchange_options()), server(server_options())
{}

QList<const Command *> Commands::all() const
{
    return {&check, &init, &results, &print, &report, &exchange, &server};
}

void add_options(QCommandLineParser &parser, const Commands &commands)
{
    parser.setApplicationDescription(QStringLiteral("Kvizard: тестирование по базе вопросов учителя."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(settings_option());
    // An option that several commands take is listed once, with the first.
    QStringList listed;
    for (const Command *command : commands.all())
        for (const QCommandLineOption &option : options_of(*command))
            if (!listed.contains(dashed(option))) {
                listed.append(dashed(option));
                parser.addOption(option);
            }
    parser.addPositionalArgument(QStringLiteral("DATABASE"),
                                 QStringLiteral("С --check: база вопросов для проверки; с --print: база, по "
                                                "которой печатать."),
                                 QStringLiteral("[DATABASE]"));
    // One place on the command line, read by the command given.
    parser.addPositionalArgument(QStringLiteral("LOG"),
                                 QStringLiteral("С --report и --results: файл учёта результатов; без него "
                                                "читается файл, указанный в настройках."),
                                 QStringLiteral("| [LOG]"));
}

bool is_given(const QCommandLineParser &parser, const Command &command)
{
    for (const CommandName &name : command.names)
        if (parser.isSet(name.option))
            return true;
    return false;
}

std::optional<QString> stray_option(const QCommandLineParser &parser, const Commands &commands)
{
    for (const QString &option : parser.optionNames()) {
        QStringList takers;
        bool taken = false;
        for (const Command *command : commands.all())
            for (const CommandName &name : command->names)
                if (takes(name, option)) {
                    takers.append(dashed(name.option));
                    taken = taken || is_given(parser, *command);
                }
        if (!takers.isEmpty() && !taken)
            return QStringLiteral("--") + option + QStringLiteral(" указывают только с ") + either_of(takers);
    }
    return std::nullopt;
}

QStringList option_names(const Command &command)
{
    QStringList names;
    for (const QCommandLineOption &option : options_of(command))
        names.append(dashed(option));
    return names;
}

QStringList option_names(const Commands &commands)
{
    QStringList names{dashed(settings_option())};
    for (const Command *command : commands.all())
        for (const QString &name : option_names(*command))
            if (!names.contains(name))
                names.append(name);
    return names;
}

} // namespace kvizard
