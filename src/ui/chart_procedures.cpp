// The chart window's procedures: opening it, paging and drawing a page.

#include "app/kvizard_app.h"

#include "ui/chart_geometry.h"
#include "ui/chart_window.h"
#include "ui/main_window.h"

#include <QAction>
#include <QPainter>

namespace kvizard {

namespace {

QColor colour_of(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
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
    const QSize frame = f2_->frameGeometry().size() - f2_->size();
    f2_->resize(screen.size() - frame);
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

    QPainter painter(&f2_->canvas()->image());
    const auto at = [&](float tx, float ty) { return QPointF(tx / x, ty / y); };
    for (const ChartOp &op : page.ops) {
        const QColor colour = colour_of(op.colour);
        switch (op.kind) {
        case ChartOp::Kind::line:
            painter.setPen(QPen(colour, 1));
            painter.drawLine(at(op.x1, op.y1), at(op.x2, op.y2));
            break;
        case ChartOp::Kind::outline:
            painter.setPen(QPen(colour, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(at(op.x1, op.y1), at(op.x2, op.y2)).normalized());
            break;
        case ChartOp::Kind::filled_box:
            painter.setPen(QPen(colour, 1));
            painter.setBrush(colour);
            painter.drawRect(QRectF(at(op.x1, op.y1), at(op.x2, op.y2)).normalized());
            break;
        case ChartOp::Kind::text:
            painter.end();
            print_at(op.x1, op.y1, op.text);
            painter.begin(&f2_->canvas()->image());
            break;
        }
    }
    painter.end();
    f2_->canvas()->update();
}

void KvizardApp::print_at(float x, float y, const QString &text)
{
    QPainter painter(&f2_->canvas()->image());
    painter.setPen(Qt::black);
    painter.setFont(f2_->font());
    const QPointF corner(x / twips_per_pixel_x_, y / twips_per_pixel_y_);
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
