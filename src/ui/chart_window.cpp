#include "ui/chart_window.h"

#include "ui/artwork.h"
#include "ui/look.h"
#include "ui/outer_size.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>

namespace kvizard {

QColor chart_background()
{
    return colour_of(palette::lavender);
}

ChartCanvas::ChartCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("f2_canvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartCanvas::clear(QSize size)
{
    if (image_.size() != size)
        image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(chart_background());
    update();
}

void ChartCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), chart_background());
    painter.drawImage(event->rect().topLeft(), image_, event->rect());
}

ChartWindow::ChartWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("f2"));
    setWindowTitle(QStringLiteral("Kvizard. График ответов"));
    setWindowIcon(program_icon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, chart_background());
    setPalette(palette);
    setAccessibleName(windowTitle());
    canvas_ = new ChartCanvas(this);
    canvas_->setAccessibleName(QStringLiteral("График ответов"));
    setCentralWidget(canvas_);
    prev_ = menuBar()->addAction(QStringLiteral("<<Назад"));
    prev_->setObjectName(QStringLiteral("f2_mnu_prev"));
    next_ = menuBar()->addAction(QStringLiteral("Дальше>>"));
    next_->setObjectName(QStringLiteral("f2_mnu_next"));
    // The design size, a client area of 4680 x 3105 twips; opening the
    // chart makes it the whole screen.
    resize(312, 207 + menuBar()->sizeHint().height());
    outer_size_ = new OuterSize(this);

    // Escape closes the window as its close box does.
    auto *close_key = new QAction(this);
    close_key->setObjectName(QStringLiteral("f2_close_key"));
    close_key->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(close_key);
    QObject::connect(close_key, &QAction::triggered, this, &QWidget::close);
}

void ChartWindow::keep_outer_size(QSize outer)
{
    outer_size_->keep(outer);
}

void ChartWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    Q_EMIT unloaded();
}

} // namespace kvizard
