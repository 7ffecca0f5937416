#pragma once

#include "ui/platform.h"
#include "ui/results_shell.h"

#include <optional>

class QWidget;

namespace kvizard {

class QtMessageBoxes final : public MessageBoxes {
public:
    BoxAnswer show(const MessageBox &box) override;
    // The window the boxes are centred on; none before it exists.
    void set_parent(QWidget *parent) { parent_ = parent; }

private:
    QWidget *parent_ = nullptr;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 steady_ms() const override;
    // A nested event loop for ms: paint events, timers and everything else
    // go on.
    void pause(int ms) override;
};

class LocalFileSystem final : public FileSystem {
public:
    bool file_exists(const QString &path) const override;
    QByteArray text_codeset() const override;
};

// Leaves the event loop when it runs; before it runs, main() asks
// requested() and returns the status itself.
class QtProgramExit final : public ProgramExit {
public:
    void exit(int status) override;
    std::optional<int> requested() const { return status_; }

private:
    std::optional<int> status_;
};

// The primary screen, its logical dots per inch.
class QtScreen final : public Screen {
public:
    float twips_per_pixel_x() const override;
    float twips_per_pixel_y() const override;
    QRect geometry() const override;
};

// The desktop's file and print dialogs and message boxes, in Russian as
// Qt's translations give them.
class QtResultsShell final : public ResultsShell {
public:
    QString open_file_name(QWidget *parent, const QString &title, const QString &folder,
                           const QString &filters) override;
    // The desktop's documents folder (QStandardPaths), else the home folder.
    QString documents_folder() const override;
    QString save_file_name(QWidget *parent, const QString &title, const QString &suggested, const QString &filters,
                           QString *chosen_filter) override;
    bool print(QWidget *parent, const QString &document_name, const std::function<void(QPagedPaintDevice &)> &paint,
               QString &error) override;
    void tell(QWidget *parent, const QString &text, bool warning) override;
    bool ask_text(QWidget *parent, const QString &title, const QString &label, QString &text) override;
    // QStandardPaths' AppDataLocation, made where it is missing.
    QString data_folder() const override;
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace kvizard
