// The main window's geometry in twips and the name row of the results
// screen, worked out by hand for equal and unequal twips per pixel.

#include "core/layout/main_layout.h"

#include <QTest>

using namespace kvizard;

class TestMainLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_in_twips_data();
    void layout_in_twips();
    void name_row_data();
    void name_row();
};

void TestMainLayout::layout_in_twips_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QList<float>>("expected");
    // window w, h; txt_q top; opt(0) left, height; opt(1) top; opt(2) top;
    // but_next left; but_finish left; lbl_timer width
    QTest::addRow("15 x 15") << 15.0f << 15.0f
                             << QList<float>{12000, 9000, 825, 360000, 600, 1890, 2535, 8070, 9285, 5355};
    // Horizontal places follow X; of the vertical ones the top of txt_q, the
    // height of opt(0) and the whole option stack follow X as well.
    QTest::addRow("12 x 15") << 12.0f << 15.0f
                             << QList<float>{9600, 9000, 750, 230400, 480, 1755, 2271, 6699, 7914, 4284};
}

void TestMainLayout::layout_in_twips()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QList<float>, expected);
    const MainLayout l = layout_main_twips(x, y);
    const QList<float> actual{l.window_width, l.window_height, l.txt_q.top,    l.opt[0].left,     l.opt[0].height,
                              l.opt[1].top,   l.opt[2].top,    l.but_next.left, l.but_finish.left, l.lbl_timer.width};
    QCOMPARE(actual, expected);
    QCOMPARE(l.fr1, (TwipsRect{100 * x, 30 * y, 600 * x, 480 * y}));
    QCOMPARE(l.txt_q.height, 765.0f);
    QCOMPARE(l.opt[9].height, 465.0f);
}

void TestMainLayout::name_row_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QRect>("txt_name");
    QTest::addColumn<QPoint>("but_save");
    // A label at (100, 516) 120 wide, the frame at (100, 30) 600 x 480, a
    // save button 81 wide and a name box 24 high. Across, every term is in
    // X and divides by X: left 100 + 120 + 10 = 230, width 600 - 120 - 81 -
    // 20 = 379, the button at 230 + 379 + 10 = 619. Down, the top is
    // (30 + 480) * Y + 3 * X twips over Y: the gap of 3 follows X.
    QTest::addRow("15 x 15") << 15.0f << 15.0f << QRect(230, 513, 379, 24) << QPoint(619, 513);
    // 510 + 3 * 12 / 15 = 512.4
    QTest::addRow("12 across, 15 down") << 12.0f << 15.0f << QRect(230, 512, 379, 24) << QPoint(619, 512);
    // 510 + 3 * 15 / 12 = 513.75
    QTest::addRow("15 across, 12 down") << 15.0f << 12.0f << QRect(230, 514, 379, 24) << QPoint(619, 514);
    // 510 + 3 * 9 / 20 = 511.35; across, X = 9 keeps the whole pixels
    QTest::addRow("9 across, 20 down") << 9.0f << 20.0f << QRect(230, 511, 379, 24) << QPoint(619, 511);
}

void TestMainLayout::name_row()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QRect, txt_name);
    QFETCH(QPoint, but_save);
    const NameRow row = kvizard::name_row(QRect(100, 516, 120, 16), QRect(100, 30, 600, 480), 81, 24, x, y);
    QCOMPARE(row.txt_name, txt_name);
    QCOMPARE(row.but_save, but_save);
}

QTEST_GUILESS_MAIN(TestMainLayout)
#include "test_main_layout.moc"
