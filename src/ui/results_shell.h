#pragma once

// What the results window asks of the desktop: a file to open or to write,
// a printer, a message, a line of text, and the teacher's data folder. Production uses the dialogs of
// app/qt_platform.h; tests answer from a script and print to a PDF.

#include <QDateTime>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

namespace kvizard {

class ResultsShell {
public:
    virtual ~ResultsShell() = default;

    // A file to open, chosen in folder; empty when the user cancels.
    virtual QString open_file_name(QWidget *parent, const QString &title, const QString &folder,
                                   const QString &filters) = 0;
    // The folder an export is proposed in: the teacher's documents. The
    // log's own folder is the class's, which others may reach; the file
    // itself is the teacher's alone whichever folder it is in.
    virtual QString documents_folder() const = 0;
    // A file to write, suggested as suggested, with the filter chosen (as
    // one of filters' ";;"-parted entries) put in chosen_filter; empty when
    // the user cancels. The dialog has asked before replacing a file.
    virtual QString save_file_name(QWidget *parent, const QString &title, const QString &suggested,
                                   const QString &filters, QString *chosen_filter) = 0;
    // Asks for a printer in the system's print dialog and, unless the user
    // cancels, gives it to paint, which paints the document's pages on it.
    // False when cancelled; error says what went wrong when the printer
    // could not be used.
    virtual bool print(QWidget *parent, const QString &document_name,
                       const std::function<void(QPagedPaintDevice &)> &paint, QString &error) = 0;
    // A modal message; warning for a failure, else information.
    virtual void tell(QWidget *parent, const QString &text, bool warning) = 0;
    // A line of text the user types (a reason), label saying what; false
    // when the user cancels.
    virtual bool ask_text(QWidget *parent, const QString &title, const QString &label, QString &text) = 0;
    // The teacher's own data folder, where what the window keeps for a
    // log goes when the log's folder may not be written; empty for none.
    virtual QString data_folder() const = 0;
    // The time of day: when an attempt is left out, and the dates the
    // filter starts from.
    virtual QDateTime now() const = 0;
};

} // namespace kvizard
