#pragma once

// The chart window f2: a full-screen picture of how well each answer
// scored, ten test positions a page. It keeps what is drawn in an image of
// its own, so the picture survives being covered.

#include <QImage>
#include <QMainWindow>

class QAction;

namespace kvizard {

class OuterSize;

// The retained drawing surface of the chart window.
class ChartCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit ChartCanvas(QWidget *parent = nullptr);

    // Empties the drawing to the background colour, at the given size in
    // pixels.
    void clear(QSize size);
    QImage &image() { return image_; }
    const QImage &image() const { return image_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
};

class ChartWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit ChartWindow(QWidget *parent = nullptr);

    ChartCanvas *canvas() const { return canvas_; }
    QAction *f2_mnu_prev() const { return prev_; }
    QAction *f2_mnu_next() const { return next_; }

    // Fixes the window's size at `outer` with the window manager's frame;
    // see OuterSize.
    void keep_outer_size(QSize outer);

Q_SIGNALS:
    // The user closed the window.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ChartCanvas *canvas_ = nullptr;
    QAction *prev_ = nullptr;
    QAction *next_ = nullptr;
    OuterSize *outer_size_ = nullptr;
};

// The chart's background, the main window's lavender.
QColor chart_background();

} // namespace kvizard
