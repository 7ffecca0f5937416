// The results window at large sizes, offscreen: as it is, with the font at 150 % in
// a window of 1180x760, and with the font as it is in a window of 620x380
// (a screen of 1280x800 at a scale factor of 2), every tab shows each
// heading, label, button and chart's texts whole, and no control overlaps
// another; a tab smaller than its contents scrolls.

#include "ui/results_window.h"

#include "ui/results/controls.h"
#include "ui/results/journal_tab.h"
#include "ui/results/questions_tab.h"

#include "support/fake_results_shell.h"
#include "support/results_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

QString named(const QWidget *widget)
{
    return QStringLiteral("%1 «%2»").arg(QString::fromLatin1(widget->metaObject()->className()),
                                         widget->objectName().isEmpty() ? widget->accessibleName()
                                                                        : widget->objectName());
}

// Whether the widget and those it is in are shown.
bool shown(const QWidget *widget)
{
    return widget->isVisibleTo(widget->window()) && widget->width() > 0 && widget->height() > 0;
}

// What of the widget's contents is cut, in words; empty where nothing is.
QStringList cuts_of(const QWidget *widget)
{
    QStringList cuts;
    if (const auto *header = qobject_cast<const QHeaderView *>(widget);
        header && header->orientation() == Qt::Horizontal) {
        const QFontMetrics metrics(header->font());
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            if (header->sectionSize(section) < metrics.horizontalAdvance(text) + margins)
                cuts << QStringLiteral("%1: heading «%2» in %3 of %4")
                            .arg(named(header->parentWidget()), text)
                            .arg(header->sectionSize(section))
                            .arg(metrics.horizontalAdvance(text) + margins);
        }
    } else if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty()) {
        if (label->wordWrap()
                ? label->heightForWidth(label->width()) > label->height()
                : label->sizeHint().width() > label->width() || label->sizeHint().height() > label->height())
            cuts << QStringLiteral("%1 «%2»: %3x%4, needs %5x%6")
                        .arg(named(label), label->text().left(40))
                        .arg(label->width())
                        .arg(label->height())
                        .arg(label->sizeHint().width())
                        .arg(label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height());
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
               button && !button->text().isEmpty()) {
        if (button->sizeHint().width() > button->width() || button->sizeHint().height() > button->height())
            cuts << QStringLiteral("%1 «%2»").arg(named(button), button->text());
    } else if (const auto *view = qobject_cast<const QChartView *>(widget); view && view->chart()) {
        const QSize room = chart_room(view->chart());
        if (view->width() < room.width() || view->height() < room.height())
            cuts << QStringLiteral("%1: %2x%3, needs %4x%5")
                        .arg(named(view))
                        .arg(view->width())
                        .arg(view->height())
                        .arg(room.width())
                        .arg(room.height());
    }
    return cuts;
}

// Controls laid side by side that overlap: children of one parent laid out
// by a layout or a splitter.
QStringList overlaps_in(const QWidget *parent)
{
    if (!parent->layout() && !qobject_cast<const QSplitter *>(parent))
        return {};
    QList<const QWidget *> children;
    for (const QObject *child : parent->children())
        if (const auto *widget = qobject_cast<const QWidget *>(child); widget && !widget->isWindow() && shown(widget))
            children << widget;
    QStringList overlaps;
    for (qsizetype a = 0; a < children.size(); ++a)
        for (qsizetype b = a + 1; b < children.size(); ++b)
            if (children[a]->geometry().intersects(children[b]->geometry()))
                overlaps << QStringLiteral("%1 over %2").arg(named(children[a]), named(children[b]));
    return overlaps;
}

} // namespace

class TestResultsLargeFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nothing_is_cut_data();
    void nothing_is_cut();
    void a_tab_keeps_the_keys_data();
    void a_tab_keeps_the_keys();
    void cleanup();

private:
    QFont font_;
};

void TestResultsLargeFonts::initTestCase()
{
    font_ = QApplication::font();
}

void TestResultsLargeFonts::nothing_is_cut_data()
{
    QTest::addColumn<int>("tab");
    // The journal by the class's list, where true.
    QTest::addColumn<bool>("by_class");
    QTest::addColumn<double>("font_scale");
    QTest::addColumn<QSize>("size");
    const std::pair<const char *, int> tabs[] = {
        {"Журнал", ResultsWindow::journal_tab},    {"Распределение", ResultsWindow::distribution_tab},
        {"Вопросы", ResultsWindow::questions_tab}, {"Ответы", ResultsWindow::answers_tab},
        {"Попытка", ResultsWindow::attempt_tab},   {"Темы", ResultsWindow::topics_tab},
    };
    const std::tuple<const char *, double, QSize> sizes[] = {
        {"100 %", 1.0, QSize(1180, 760)}, {"150 %", 1.5, QSize(1180, 760)}, {"×2", 1.0, QSize(620, 380)}};
    for (const auto &[size_name, scale, size] : sizes) {
        for (const auto &[tab_name, tab] : tabs)
            QTest::addRow("%s, %s", tab_name, size_name) << tab << false << scale << size;
        QTest::addRow("Журнал по списку, %s", size_name) << int(ResultsWindow::journal_tab) << true << scale << size;
    }
}

void TestResultsLargeFonts::nothing_is_cut()
{
    QFETCH(int, tab);
    QFETCH(bool, by_class);
    QFETCH(double, font_scale);
    QFETCH(QSize, size);
    QFont large = font_;
    large.setPointSizeF(font_.pointSizeF() * font_scale);
    QApplication::setFont(large);
    {
        ResultsFixture fixture;
        FakeResultsShell shell;
        ResultsWindow window(u"Орлов Олег"_qs, shell);
        window.resize(size);
        window.show();
        window.open_log(fixture.log_path());
        QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
        window.journal()->choose_first_row();
        QTableView *questions = window.questions()->view();
        questions->setCurrentIndex(questions->model()->index(0, 0));
        window.tabs()->setCurrentIndex(tab);
        window.journal()->show_class(by_class);
        QApplication::processEvents();
        // The window fits its screen; what does not fit scrolls.
        QVERIFY2(window.minimumSizeHint().width() <= size.width() && window.minimumSizeHint().height() <= size.height(),
                 qPrintable(u"%1x%2"_qs.arg(window.minimumSizeHint().width()).arg(window.minimumSizeHint().height())));
        QVERIFY(qobject_cast<QScrollArea *>(window.tabs()->currentWidget()));
        // In a window of a screen's height the filters show all their
        // rows; only a short one scrolls them.
        if (size.height() >= 700) {
            const auto *filters = window.findChild<QScrollArea *>(u"filters"_qs);
            QVERIFY(filters);
            QTRY_COMPARE(filters->height(), filters->maximumHeight());
        }
        int looked_at = 0;
        const auto wrong = [&window, &looked_at] {
            QStringList found;
            looked_at = 0;
            for (const QWidget *widget : window.tabs()->currentWidget()->findChildren<QWidget *>()) {
                if (!shown(widget))
                    continue;
                ++looked_at;
                found << cuts_of(widget) << overlaps_in(widget);
            }
            return found.join(u"\n"_qs);
        };
        // The layouts settle over a few rounds of posted events.
        QTRY_COMPARE(wrong(), QString());
        QVERIFY(looked_at > 3);
        window.close();
    }
}

void TestResultsLargeFonts::a_tab_keeps_the_keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("table");
    QTest::addRow("Вопросы") << int(Qt::Key_3) << u"questions"_qs;
    QTest::addRow("Ответы") << int(Qt::Key_4) << u"matrix"_qs;
    QTest::addRow("Темы") << int(Qt::Key_6) << u"topics"_qs;
}

// The page that scrolls a tab takes no focus of its own: a tab chosen by
// its key gives the focus to its table, where Down moves on a row.
void TestResultsLargeFonts::a_tab_keeps_the_keys()
{
    QFETCH(int, key);
    QFETCH(QString, table);
    ResultsFixture fixture;
    FakeResultsShell shell;
    ResultsWindow window(u"Орлов Олег"_qs, shell);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.open_log(fixture.log_path());
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    window.journal()->view()->setFocus();
    QTest::keyClick(&window, Qt::Key(key), Qt::ControlModifier);
    auto *view = window.findChild<QTableView *>(table);
    QVERIFY(view);
    QTRY_COMPARE(QApplication::focusWidget(), view);
    window.close();
}

void TestResultsLargeFonts::cleanup()
{
    QApplication::setFont(font_);
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestResultsLargeFonts)
#include "test_results_large_fonts.moc"
