// The client area inside a window manager's frame for a window's outer
// size, and the least height that keeps its lowest controls in view.

#include "core/layout/window_frame.h"

#include <QTest>

using namespace kvizard;

class TestWindowFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void client_size_data();
    void client_size();
};

void TestWindowFrame::client_size_data()
{
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<int>("least_height");
    QTest::addColumn<QSize>("client");
    // The main window: 800 x 600 outside, its controls 541 px below a menu
    // bar of 21, so at least 562 inside.
    QTest::addRow("no frame") << QSize(800, 600) << QMargins() << 562 << QSize(800, 600);
    QTest::addRow("thin border and title bar") << QSize(800, 600) << QMargins(1, 20, 1, 1) << 562 << QSize(798, 579);
    QTest::addRow("uneven sides") << QSize(800, 600) << QMargins(3, 24, 5, 7) << 562 << QSize(792, 569);
    QTest::addRow("frame that just fits") << QSize(800, 600) << QMargins(2, 34, 2, 4) << 562 << QSize(796, 562);
    // A tall title bar would cut the buttons off: the window grows instead.
    QTest::addRow("tall title bar") << QSize(800, 600) << QMargins(2, 37, 2, 4) << 562 << QSize(796, 562);
    QTest::addRow("very tall frame") << QSize(800, 600) << QMargins(0, 120, 0, 80) << 562 << QSize(800, 562);
    // The chart window asks for no least height.
    QTest::addRow("chart over the screen") << QSize(1024, 768) << QMargins(1, 20, 1, 1) << 0 << QSize(1022, 747);
    QTest::addRow("frame larger than the window") << QSize(100, 50) << QMargins(60, 40, 60, 40) << 0 << QSize(0, 0);
}

void TestWindowFrame::client_size()
{
    QFETCH(QSize, outer);
    QFETCH(QMargins, frame);
    QFETCH(int, least_height);
    QFETCH(QSize, client);
    QCOMPARE(kvizard::client_size(outer, frame, least_height), client);
}

QTEST_GUILESS_MAIN(TestWindowFrame)
#include "test_window_frame.moc"
