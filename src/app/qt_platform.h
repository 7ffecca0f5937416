#pragma once

#include "ui/platform.h"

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

} // namespace kvizard
