#pragma once

// Keeps a top-level window at a fixed outer size, its frame (title bar and
// border) included. The window manager tells the frame only some time after
// the window is first shown, and may change it later, so the client area is
// made again each time the frame turns out different.

#include <QMargins>
#include <QObject>
#include <QSize>

class QWidget;

namespace kvizard {

class OuterSize final : public QObject {
    Q_OBJECT
public:
    explicit OuterSize(QWidget *window);

    // Fixes the window's size so that it measures `outer` pixels with its
    // frame, but keeps the client area at least `least_height` high (see
    // client_size). The user cannot resize it.
    void keep(QSize outer, int least_height = 0);

Q_SIGNALS:
    // The frame has changed and the client area with it.
    void refitted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();
    void refit();

    QWidget *window_;
    QSize outer_;
    int least_height_ = 0;
    QMargins frame_;
    bool refit_pending_ = false;
};

// The window manager's frame around a top-level window: none before it is
// shown, and none on a platform without frames.
QMargins frame_margins(const QWidget *window);

} // namespace kvizard
