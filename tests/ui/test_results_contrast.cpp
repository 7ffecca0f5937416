// The colours of the results window, in a light palette (Fusion's own) and
// a dark one: text on every shading of a table's cells, on the banner and
// on the charts reads at WCAG 2.1's 4.5:1 (core/layout/palette.h), and the
// charts of the real window take the palette's colours.
//
// With KVIZARD_SCREENSHOTS naming a folder, the window's tabs over the
// results fixture are saved there as PNG files in the dark palette, to be
// looked at.

#include "ui/results_window.h"

#include "core/layout/palette.h"
#include "ui/results/dark_palette.h"
#include "ui/results/journal_tab.h"
#include "ui/results/marks.h"
#include "ui/results_charts.h"

#include "support/fake_results_shell.h"
#include "support/results_fixture.h"

#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QLegend>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Measures colour pairs with contrast_ratio in two ways: computed directly for marks, ratings,
// banner and bar labels, then read back from the charts of a real window. light_palette and
// palette_named supply the palettes, and rgb turns a QColor into the type the contrast functions
// take. The pairs computed directly need no window, so a failing row names the very mark or rating
// at fault. The chart test sets the application's palette before it builds its window and puts the
// light one back at the end, as that palette is shared by the whole program.
QPalette light_palette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_qs));
    return fusion->standardPalette();
}

// QColor gives each channel as 0 to 255, so the casts lose nothing; alpha is dropped, and the
// colours are measured as opaque.
Rgb rgb(const QColor &colour)
{
    return {quint8(colour.red()), quint8(colour.green()), quint8(colour.blue())};
}

// A name other than "dark" gives the light palette.
QPalette palette_named(const QString &name)
{
    return name == u"dark"_qs ? dark_palette() : light_palette();
}

// Kept by hand: a mark added to the enum is tested here only once it is listed too. Mark::none
// stands for the plain cell.
const Mark all_marks[] = {Mark::none,          Mark::right,   Mark::wrong,      Mark::unanswered,   Mark::changed,
                          Mark::flagged,       Mark::noted,   Mark::missing,    Mark::unread,       Mark::heading,
                          Mark::repeated_save, Mark::unsaved, Mark::no_student, Mark::inconsistent, Mark::unlogged};

} // namespace

// Qt Test runs cleanup after every data row as well as after each plain test, so a window left
// open is caught at the row that left it.
class TestResultsContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_on_shadings_data();
    void text_on_shadings();
    void charts_read_in_the_palette_data();
    void charts_read_in_the_palette();
    void shadings_follow_the_palette();
    void cleanup();
};

// Makes the rows for both palettes, 40 for each: two for each of the 15 marks, five ratings, the
// banner, the window text and three bar labels. The text colour comes from readable_text given the
// final shade, so the pair tested is the pair shown.
void TestResultsContrast::text_on_shadings_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    for (const QString &name : {u"light"_qs, u"dark"_qs}) {
        const QPalette palette = palette_named(name);
        const QColor base = palette.color(QPalette::Base);
        for (const Mark mark : all_marks) {
            // A mark without a background of its own leaves the cell on the table's base colour.
            const QColor shade = mark_background(mark).isValid() ? shade_on(mark_background(mark), palette) : base;
            QTest::addRow("%s: %s", qPrintable(name), qPrintable(u"mark %1 %2"_qs.arg(int(mark)).arg(mark_words(mark))))
                << name << readable_text(mark_foreground(mark), shade, palette) << shade;
            // Shading covers the striping, so a shaded mark has the same ground on either kind of
            // row; only an unshaded one meets the alternate colour.
            const QColor alternate = mark_background(mark).isValid() ? shade : palette.color(QPalette::AlternateBase);
            QTest::addRow("%s: mark %d, alternate row", qPrintable(name), int(mark))
                << name << readable_text(mark_foreground(mark), alternate, palette) << alternate;
        }
        // Both ends of the scale and the quarters between, to sample the shades along it.
        for (const double rating : {0.0, 25.0, 50.0, 75.0, 100.0}) {
            const QColor shade = shade_on(rating_shade(rating), palette);
            QTest::addRow("%s: rating %g %%", qPrintable(name), rating)
                << name << readable_text({}, shade, palette) << shade;
        }
        const QColor banner = shade_on(QColor(0xff, 0xf4, 0xc8), palette);
        QTest::addRow("%s: banner", qPrintable(name)) << name << readable_text({}, banner, palette) << banner;
        QTest::addRow("%s: window text", qPrintable(name))
            << name << palette.color(QPalette::WindowText) << palette.color(QPalette::Window);
        // The bars' labels are black on each bar's colour, whatever the
        // palette.
        for (const QColor bar : {QColor(0x5b, 0x8d, 0xd6), QColor(0x6a, 0xb0, 0x6a), QColor(0xd6, 0x9a, 0x5b)})
            QTest::addRow("%s: bar label on %s", qPrintable(name), qPrintable(bar.name()))
                << name << QColor(Qt::black) << bar;
    }
}

void TestResultsContrast::text_on_shadings()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    // The ratio runs from 1:1 for equal colours to 21:1 for black on white. By WCAG's formula the
    // black label on the bar colour 5b8dd6 has a luminance of about 0.26 behind it, so (0.26 +
    // 0.05) / 0.05 gives roughly 6.2:1, which passes.
    const double ratio = contrast_ratio(rgb(text), rgb(background));
    QVERIFY2(ratio >= readable_contrast, qPrintable(u"%1 on %2: %3"_qs.arg(text.name(), background.name()).arg(ratio)));
}

void TestResultsContrast::charts_read_in_the_palette_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addRow("light") << u"light"_qs;
    QTest::addRow("dark") << u"dark"_qs;
}

// Each chart of the window, each of its texts against its background.
void TestResultsContrast::charts_read_in_the_palette()
{
    QFETCH(QString, palette);
    const QPalette colours = palette_named(palette);
    // Set before the window is made, so that its charts are built in these colours from the start.
    QApplication::setPalette(colours);
    ResultsFixture fixture;
    FakeResultsShell shell;
    ResultsWindow window(u"Орлов Олег"_qs, shell);
    window.resize(1280, 800);
    window.show();
    window.open_log(fixture.log_path());
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    // An attempt is chosen before the charts are gone through, since a chart with no series is
    // passed over below.
    window.journal()->choose_first_row();
    int charts = 0;
    // findChildren reaches the charts on every tab, shown or not, so no tab has to be turned for
    // the check.
    for (QChartView *view : window.findChildren<QChartView *>()) {
        QChart *chart = view->chart();
        if (!chart || chart->series().isEmpty())
            continue;
        ++charts;
        const QColor background = chart->backgroundBrush().color();
        // Checked first, because the ratios below are all measured against this background.
        QCOMPARE(background, colours.color(QPalette::Base));
        // Each colour carries the name of its text, so a failure tells which part of which chart
        // cannot be read.
        QList<std::pair<QString, QColor>> texts{{u"title"_qs, chart->titleBrush().color()},
                                                {u"legend"_qs, chart->legend()->labelColor()}};
        for (QAbstractAxis *axis : chart->axes())
            texts << std::pair(u"axis labels"_qs, axis->labelsColor())
                  << std::pair(u"axis title"_qs, axis->titleBrush().color());
        for (const auto &[what, colour] : texts) {
            const double ratio = contrast_ratio(rgb(colour), rgb(background));
            QVERIFY2(ratio >= readable_contrast,
                     qPrintable(
                         u"%1 of %2: %3 on %4 is %5"_qs.arg(what, view->objectName(), colour.name(), background.name())
                             .arg(ratio)));
        }
        // A bar's label is drawn on the bar, so it is measured against the set's own colour and
        // not the chart's background.
        for (QAbstractSeries *series : chart->series())
            if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
                for (QBarSet *set : bars->barSets())
                    QVERIFY2(contrast_ratio(rgb(set->labelColor()), rgb(set->color())) >= readable_contrast,
                             qPrintable(view->objectName()));
    }
    // Without a lower bound the loop would pass with no chart found or with all of them empty.
    QVERIFY(charts >= 4);

    // Runs for each palette when the variable is set; the palette's name opens the file name, as
    // in light-0.png and dark-0.png, so the two sets do not overwrite each other.
    if (const QString folder = qEnvironmentVariable("KVIZARD_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        for (int tab = 0; tab < window.tabs()->count(); ++tab) {
            window.tabs()->setCurrentIndex(tab);
            // Lets the newly turned tab lay itself out and paint before it is grabbed.
            QApplication::processEvents();
            QVERIFY(window.grab().save(QDir(folder).filePath(u"%1-%2.png"_qs.arg(palette).arg(tab))));
        }
    }
    window.close();
    QApplication::setPalette(light_palette());
}

// On a dark base a shading is dark, and on white it is the light
// window's own.
void TestResultsContrast::shadings_follow_the_palette()
{
    for (const Mark mark : all_marks) {
        const QColor light = mark_background(mark);
        if (!light.isValid())
            continue;
        // Base and text are fixed at pure white and black, so the exact equality below does not
        // hang on Fusion's own values.
        QPalette white = light_palette();
        white.setColor(QPalette::Base, Qt::white);
        white.setColor(QPalette::Text, Qt::black);
        QCOMPARE(shade_on(light, white), light);
        const QColor dark = shade_on(light, dark_palette());
        // Luminance runs from 0 for black to 1 for white; 0.2 is about a grey of level 124 out of
        // 255.
        QVERIFY2(relative_luminance(rgb(dark)) < 0.2, qPrintable(dark.name()));
        // A shade equal to the base would pass as dark and yet leave the mark unseen.
        QVERIFY(dark != dark_palette().color(QPalette::Base));
    }
}

void TestResultsContrast::cleanup()
{
    // Retries while the event loop turns, which gives widgets due for deferred deletion time to
    // go.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestResultsContrast)
#include "test_results_contrast.moc"
