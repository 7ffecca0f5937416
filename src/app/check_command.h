#pragma once

// kvizard --check [DATABASE]: reads a bank as start-up does, without a
// window, and prints every message that start-up would show in a box as one
// line of standard error ("FILE:LINE: message", the line left out where no
// single line is at fault). Prints a summary of a usable bank to standard
// output, and after it, when the settings name the log and no answer
// record file lies beside it, why answers are not recorded.

#include "core/bank/records.h"

#include <QStringList>

#include <optional>

class QTextStream;

namespace kvizard {

struct CheckedBank {
    TestBank bank;
    // The bank file: the one named, or the one the settings name.
    QString path;
};

// Reads the bank named (named holds at most one file), or without one the
// bank that the settings file at settings_path names, as --check does: its
// warnings and the message that refuses it go to err as --check prints
// them. Empty when the program would not start on it.
std::optional<CheckedBank> read_checked_bank(const QStringList &named, const QString &settings_path, QTextStream &err);

// banks are the files named after "--check" (at most one); without
// one the settings file at settings_path names the bank. Returns 0 when the
// program would start (a duplicate question is a warning), 1 when start-up
// would stop.
int run_check(const QStringList &banks, const QString &settings_path, QTextStream &out, QTextStream &err);

} // namespace kvizard
