#pragma once

// The results window's dialogs for a test: the files to open and to write
// come from a script, a print goes to a PDF file that the test reads back,
// and every message is noted.

#include "ui/results_shell.h"

#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>

namespace kvizard::testing {

class FakeResultsShell final : public ResultsShell {
public:
    QString open_file_name(QWidget *, const QString &title, const QString &, const QString &) override
    {
        titles.append(title);
        return open_paths.isEmpty() ? QString() : open_paths.takeFirst();
    }
    QString documents_folder() const override { return documents; }
    QString save_file_name(QWidget *, const QString &title, const QString &suggested, const QString &filters,
                           QString *chosen_filter) override
    {
        titles.append(title);
        suggestions.append(suggested);
        if (chosen_filter && filter_index >= 0)
            *chosen_filter = filters.split(QStringLiteral(";;")).value(filter_index);
        return save_paths.isEmpty() ? QString() : save_paths.takeFirst();
    }
    bool print(QWidget *, const QString &document_name, const std::function<void(QPagedPaintDevice &)> &paint,
               QString &error) override
    {
        titles.append(document_name);
        if (print_to.isEmpty())
            return false;
        if (!print_error.isEmpty()) {
            error = print_error;
            return false;
        }
        QPdfWriter printer(print_to);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setResolution(300);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        paint(printer);
        return true;
    }
    void tell(QWidget *, const QString &text, bool warning) override
    {
        messages.append((warning ? QStringLiteral("! ") : QStringLiteral("i ")) + text);
    }
    bool ask_text(QWidget *, const QString &title, const QString &, QString &text) override
    {
        titles.append(title);
        if (typed.isEmpty())
            return false;
        text = typed.takeFirst();
        return true;
    }
    QString data_folder() const override { return data; }
    QDateTime now() const override { return time; }

    // The teacher's documents folder, where exports are proposed, and the
    // teacher's data folder.
    QString documents;
    QString data;
    // The time of day the window is told.
    QDateTime time{QDate(2025, 3, 10), QTime(12, 0)};
    // The lines typed in answer to ask_text(), in order; none is a cancel.
    QStringList typed;
    // The answers of the dialogs, in order; none is a cancel.
    QStringList open_paths;
    QStringList save_paths;
    // The filter the save dialog reports as chosen, by its place among the
    // filters; -1 leaves the caller's choice as it was.
    int filter_index = -1;
    // Where a print goes; empty: the print dialog is cancelled. With
    // print_error the printer fails.
    QString print_to;
    QString print_error;

    QStringList titles;
    QStringList suggestions;
    QStringList messages;
};

} // namespace kvizard::testing
