#pragma once

// kvizard --report [LOG…] --output FILE [--items | --matrix | --classes |
// --mistakes | --summary | --topics]
// [--class-list FILE] [--bank BANK]
// [--first | --last | --best | --all] [--regrade] [--include-inconsistent]
// [--include-unlogged]: the teacher's tables and the class
// report, written without a window from the result log and the answer
// record file beside it, or from several logs (or folders of them), one a
// class, into one journal. The format is FILE's extension: .csv, .xlsx, or
// .pdf for the class report or, with --mistakes, the sheets of work on
// mistakes (both need the QGuiApplication that main starts on the
// offscreen platform for them).

#include "core/stats/attempt_selection.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;

namespace kvizard {

class TerminalProgress;

// The command line's words for the command, not yet checked.
struct ReportRequest {
    // The positional arguments: the logs, or folders of them; none for the
    // settings' log.
    QStringList logs;
    QString output;
    bool items = false;
    bool matrix = false;
    // The classes side by side.
    bool classes = false;
    // The sheets of work on mistakes, a PDF.
    bool mistakes = false;
    // The «Сводка»: one attempt of each student with its mark, in the
    // class list's order.
    bool summary = false;
    // The class list; empty for the one beside the log, where there is
    // one.
    QString class_list;
    // The students' ratings by topic, the bank's groups.
    bool topics = false;
    // As given: a path, or a file name alone.
    QString bank;
    // The attempt switches given, in any order.
    QList<Selection> selections;
    // Whether the bank's attempts are scored again under its file as it
    // is now.
    bool regrade = false;
    // Whether the figures take the records that disagree with themselves
    // or their log line, and the saved records without a line in the log.
    bool inconsistent = false;
    bool unlogged = false;
    // Files of attempts left out besides the one beside the log.
    QStringList exclusions;
    // --server-settings: the server's settings to read from, or a
    // postgresql:// address; empty without it.
    QString server_settings;
    // Whether a symbolic link at output is replaced by the file.
    bool force = false;
};

// Whether FILE names a PDF, for main to start Qt Gui first.
bool report_is_pdf(const QString &output);

// Writes the table or the report, and one line on out that says what was
// written. Returns 0 on success; 1, with a message on err, when the log,
// the records or the settings cannot be read, when they hold nothing for
// what was asked, or when FILE cannot be written; 2, with a message on
// err, for a usage error. Without a log, the settings at settings_path
// name it; with one, they still give the default name where they can be
// read. The file is written beside FILE under another name and then put
// in its place, so that a reader never sees half of it. progress, where
// given, shows the reading and the step after it; it is cleared before
// the command's own messages.
int run_report(const ReportRequest &request, const QString &settings_path, QTextStream &out, QTextStream &err,
               TerminalProgress *progress = nullptr);

} // namespace kvizard
