#include "ui/outer_size.h"

#include "core/layout/window_frame.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace kvizard {

QMargins frame_margins(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

OuterSize::OuterSize(QWidget *window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
}

void OuterSize::keep(QSize outer, int least_height)
{
    outer_ = outer;
    least_height_ = least_height;
    fit();
}

void OuterSize::fit()
{
    frame_ = frame_margins(window_);
    window_->setFixedSize(client_size(outer_, frame_, least_height_));
}

void OuterSize::refit()
{
    refit_pending_ = false;
    if (frame_margins(window_) == frame_)
        return;
    fit();
    Q_EMIT refitted();
}

bool OuterSize::eventFilter(QObject *watched, QEvent *event)
{
    // Nothing tells when the frame arrives or changes. It is looked at when
    // the window is shown, moved, resized, painted or activated, which a
    // window manager's decorating it always brings, and the window is
    // resized after the event, not inside it.
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        if (watched == window_ && outer_.isValid() && !refit_pending_ && frame_margins(window_) != frame_) {
            refit_pending_ = true;
            QMetaObject::invokeMethod(this, &OuterSize::refit, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kvizard
