// The chart window's procedures: opening it, paging and drawing a page.

#include "ui/kvizard_app.h"

#include "core/layout/chart_geometry.h"
#include "core/layout/twips.h"
#include "ui/chart_window.h"
#include "ui/look.h"
#include "ui/main_window.h"

#include <QAction>
#include <QPainter>

namespace kvizard {

namespace {

// A line or a box of the page, its twips turned into pixels.
void draw_shape(QImage &image, const ChartOp &op, float x, float y)
{
    QPainter painter(&image);
    const QColor colour = colour_of(op.colour);
    painter.setPen(QPen(colour, 1));
    const QPointF from = pixel_point(op.x1, op.y1, x, y);
    const QPointF to = pixel_point(op.x2, op.y2, x, y);
    if (op.kind == ChartOp::Kind::line) {
        painter.drawLine(from, to);
        return;
    }
    painter.setBrush(op.kind == ChartOp::Kind::filled_box ? QBrush(colour) : QBrush(Qt::NoBrush));
    painter.drawRect(QRectF(from, to).normalized());
}

} // namespace

void KvizardApp::open_chart()
{
    f1_->hide();
    if (!f2_) {
        f2_ = std::make_unique<ChartWindow>();
        QObject::connect(f2_->f2_mnu_prev(), &QAction::triggered, f2_.get(), [this] { chart_prev(); });
        QObject::connect(f2_->f2_mnu_next(), &QAction::triggered, f2_.get(), [this] { chart_next(); });
        QObject::connect(f2_.get(), &ChartWindow::unloaded, f2_.get(), [this] { f2_Form_Unload(); });
    }
    f2_->show();
    const QRect screen = platform_.screen.geometry();
    f2_->canvas()->clear(screen.size());
    f2_->move(0, 0);
    // The outer size, frame included, is the screen's.
    f2_->keep_outer_size(screen.size());
    session_.current = -9;
    chart_next();
}

void KvizardApp::chart_next()
{
    session_.current += 10;
    f2_->canvas()->clear(platform_.screen.geometry().size());
    draw_chart();
}

void KvizardApp::chart_prev()
{
    session_.current -= 10;
    f2_->canvas()->clear(platform_.screen.geometry().size());
    draw_chart();
}

void KvizardApp::draw_chart()
{
    const float x = twips_per_pixel_x_;
    const float y = twips_per_pixel_y_;
    const QSize screen = platform_.screen.geometry().size();
    const ChartPage page = chart_page(screen.width() * x, screen.height() * y, session_.current, bank_, session_);
    f2_->setAccessibleDescription(chart_page_description(session_.current, bank_, session_));
    f2_->canvas()->setAccessibleDescription(f2_->accessibleDescription());
    f2_->f2_mnu_prev()->setEnabled(page.prev_enabled);
    f2_->f2_mnu_next()->setEnabled(page.next_enabled);

    QImage &image = f2_->canvas()->image();
    for (const ChartOp &op : page.ops) {
        if (op.kind == ChartOp::Kind::text)
            print_at(op.x1, op.y1, op.text);
        else
            draw_shape(image, op, x, y);
    }
    f2_->canvas()->update();
}

void KvizardApp::print_at(float x, float y, const QString &text)
{
    QPainter painter(&f2_->canvas()->image());
    painter.setPen(Qt::black);
    painter.setFont(f2_->font());
    const QPointF corner = pixel_point(x, y, twips_per_pixel_x_, twips_per_pixel_y_);
    painter.drawText(QRectF(corner, QSizeF(10000, 10000)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void KvizardApp::f2_Form_Unload()
{
    f2_->hide();
    f1_->show();
    // The window and its drawing are discarded; it is made anew next time.
    f2_.release()->deleteLater();
}

} // namespace kvizard
