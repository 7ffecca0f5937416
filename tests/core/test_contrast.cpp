// WCAG 2.1's relative luminance and contrast ratio, against figures worked
// out by hand from the formula (and WCAG's own examples: black on white is
// 21:1, #777777 on white just misses 4.5:1).

#include "core/layout/palette.h"

#include <QTest>

using namespace kvizard;

// Checks relative_luminance and contrast_ratio from the palette against tables of colours and
// expected values. The luminance rows cover the ends of the scale, each primary and both branches
// of the channel formula; the ratio rows build on those luminances.
class TestContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void luminance_data();
    void luminance();
    void ratio_data();
    void ratio();
};

void TestContrast::luminance_data()
{
    QTest::addColumn<Rgb>("colour");
    QTest::addColumn<double>("expected");
    QTest::addRow("black") << Rgb{0, 0, 0} << 0.0;
    QTest::addRow("white") << Rgb{255, 255, 255} << 1.0;
    // Each primary alone gives its channel's weight, and the three add up to white: 0.2126 +
    // 0.7152 + 0.0722 = 1.
    QTest::addRow("red") << Rgb{255, 0, 0} << 0.2126;
    QTest::addRow("green") << Rgb{0, 255, 0} << 0.7152;
    QTest::addRow("blue") << Rgb{0, 0, 255} << 0.0722;
    // 10/255 = 0.0392 is below 0.04045: 0.0392 / 12.92 = 0.003035.
    QTest::addRow("linear part") << Rgb{10, 10, 10} << 0.0030353;
    // 119/255 = 0.46667; ((0.46667 + 0.055) / 1.055)^2.4 = 0.18447.
    QTest::addRow("#777777") << Rgb{119, 119, 119} << 0.184475;
}

void TestContrast::luminance()
{
    QFETCH(Rgb, colour);
    QFETCH(double, expected);
    // The tolerance is absolute because black's expected value is 0, where a relative one would
    // allow no error.
    QVERIFY2(qAbs(relative_luminance(colour) - expected) < 1e-5,
             qPrintable(QString::number(relative_luminance(colour))));
}

void TestContrast::ratio_data()
{
    QTest::addColumn<Rgb>("first");
    QTest::addColumn<Rgb>("second");
    QTest::addColumn<double>("expected");
    QTest::addRow("black on white") << Rgb{0, 0, 0} << Rgb{255, 255, 255} << 21.0;
    // The lighter colour goes on top whatever the argument order; without that this row would give
    // 0.05 / 1.05 = 0.048.
    QTest::addRow("white on black") << Rgb{255, 255, 255} << Rgb{0, 0, 0} << 21.0;
    QTest::addRow("the same") << Rgb{90, 40, 200} << Rgb{90, 40, 200} << 1.0;
    // 1.05 / (0.184475 + 0.05) = 4.4781.
    QTest::addRow("#777777 on white") << Rgb{119, 119, 119} << Rgb{255, 255, 255} << 4.4781;
    // (0.2126 + 0.05) / 0.05 = 5.252.
    QTest::addRow("red on black") << Rgb{255, 0, 0} << Rgb{0, 0, 0} << 5.252;
}

void TestContrast::ratio()
{
    QFETCH(Rgb, first);
    QFETCH(Rgb, second);
    QFETCH(double, expected);
    // The expected ratios are rounded to four decimals, so they are compared within 0.001.
    QVERIFY2(qAbs(contrast_ratio(first, second) - expected) < 1e-3,
             qPrintable(QString::number(contrast_ratio(first, second))));
}

QTEST_GUILESS_MAIN(TestContrast)
#include "test_contrast.moc"
