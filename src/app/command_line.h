#pragma once

// The program's commands as main asks them: their options registered with
// the parser, the commands given found, and an option that none of them
// takes refused. A new option goes into its command's list, and the usage,
// the refusal and the manual page's test follow.

#include "app/command.h"

#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace kvizard {

// Every command of the program, each as its own file declares it.
struct Commands {
    Commands();

    Command check;
    Command init;
    Command results;
    Command print;
    Command report;
    Command exchange;
    Command server;

    // All of them, in the order the usage lists them.
    QList<const Command *> all() const;
};

// The usage: the program's description, Qt's help and version options,
// --settings, then each command's names followed by those of their options
// that no earlier command listed, and the positional arguments. Qt's
// translations must be in place first, for the help option's texts.
void add_options(QCommandLineParser &parser, const Commands &commands);

// Whether one of command's names is on parser's command line.
bool is_given(const QCommandLineParser &parser, const Command &command);

// The refusal of the first option on parser's command line that no command
// given takes, such as "--items указывают только с --report", after "только
// с" the names that take it; nothing when every option given is taken.
std::optional<QString> stray_option(const QCommandLineParser &parser, const Commands &commands);

// The names and options of command, each once, with their dashes:
// "--report", "--output".
QStringList option_names(const Command &command);

// Every option the program declares: --settings and every command's names
// and options (Qt's help and version options are Qt's).
QStringList option_names(const Commands &commands);

} // namespace kvizard
