// The chart page's drawing: axes, scale, bars and the paging commands.

#include "core/layout/chart_geometry.h"

#include <QTest>

using namespace kvizard;

namespace {

// Positions 1..length ask question p; question 1 has best score 4 with
// answers worth 4, 2, 0 and -2.
struct Test {
    // chart_page takes the bank and the session as separate arguments; kept together here, they
    // form a matching pair in which session.order points at a question the bank has.
    TestBank bank;
    TestSession session;
};

Test test_of(qint32 length, const QList<qint16> &answers = {})
{
    // Questions and positions count from 1, so index 0 is a placeholder and the sizes are 2 and
    // length + 1. In score, index 0 holds the best points: answer 2 is worth 2 of 4, a share of
    // 50%. A stored answer of 0 means none was given. The answers passed in may number at most
    // length, as the loop does not check its index.
    Test t;
    t.bank.test_length = length;
    t.bank.total_questions = 1;
    t.bank.questions.resize(2);
    t.bank.questions[1].score = {4, 4, 2, 0, -2};
    t.session.order.assign(size_t(length) + 1, 1);
    t.session.order[0] = 0;
    t.session.answers.assign(size_t(length) + 1, 0);
    for (qsizetype p = 0; p < answers.size(); ++p)
        t.session.answers[size_t(p + 1)] = answers[p];
    return t;
}

// At 15 twips per pixel, on a 1024 x 768 pixel screen.
ChartPage page_of(const Test &t, qint32 current)
{
    // The screen goes in as twips, 15360 by 11520. Expected figures are in pixels and are compared
    // through near(), which divides by 15.
    return chart_page(1024 * 15.0f, 768 * 15.0f, current, t.bank, t.session);
}

std::vector<ChartOp> of_kind(const ChartPage &page, ChartOp::Kind kind)
{
    // The page's drawing order is kept, so an index into the result tells which label or bar it
    // is.
    std::vector<ChartOp> found;
    for (const ChartOp &op : page.ops)
        if (op.kind == kind)
            found.push_back(op);
    return found;
}

bool near(float twips, double pixels)
{
    // Coordinates are floats and cannot match a decimal such as 92.16 exactly. A thousandth of a
    // pixel absorbs the rounding and still catches a shift of one twip, about 0.067 px.
    return std::abs(twips / 15.0 - pixels) < 0.001;
}

} // namespace

class TestChartGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void worked_example();
    void bars_data();
    void bars();
    void last_pages_data();
    void last_pages();
    void paging_commands_data();
    void paging_commands();
};

void TestChartGeometry::worked_example()
{
    // Operations are addressed by index, so their order is tested too: two axes, four arrow-head
    // strokes, the scale, then the bars. The axes meet at (92.16, 614.4).
    const ChartPage page = page_of(test_of(10), 1);
    const ChartOp &axis = page.ops[0];
    QCOMPARE(axis.kind, ChartOp::Kind::line);
    QVERIFY(near(axis.x1, 92.16) && near(axis.x2, 92.16));
    QVERIFY(near(axis.y1, 61.44) && near(axis.y2, 614.4));
    const ChartOp &horizontal = page.ops[1];
    QVERIFY(near(horizontal.x1, 92.16) && near(horizontal.x2, 921.6) && near(horizontal.y1, 614.4));
    // The arrow heads: 0.05 G along the axis, u to either side.
    QVERIFY(near(page.ops[2].x2, 92.16 - 9.216) && near(page.ops[2].y2, 61.44 + 30.72));
    QVERIFY(near(page.ops[5].x2, 921.6 - 30.72) && near(page.ops[5].y2, 614.4 + 9.216));

    // Scale: labels 0% to 100%, tops 6 px above their levels, 43.008 px apart;
    // ticks from 10% on.
    const std::vector<ChartOp> texts = of_kind(page, ChartOp::Kind::text);
    // The eleven scale labels come before the bar numbers, so texts[11] is the first bar's. At i =
    // 10 the level is 614.4 - 430.08 = 184.32, the height a full bar reaches.
    for (int i = 0; i <= 10; ++i) {
        QCOMPARE(texts[size_t(i)].text, QString::number(i * 10) + u'%');
        QVERIFY(near(texts[size_t(i)].x1, 46.08));
        QVERIFY(near(texts[size_t(i)].y1, 614.4 - 43.008 * i - 6));
    }
    // 90 twips are the 6 px by which a label is raised, which leaves the 50% level itself: 614.4 -
    // 215.04.
    QVERIFY(near(texts[5].y1 + 90, 399.36));
    // Six strokes of axes and arrow heads come first, then the labels 0% and 10%. The 0% level has
    // no tick, so this one belongs to 10%.
    const ChartOp &tick = page.ops[6 + 2];
    QCOMPARE(tick.kind, ChartOp::Kind::line);
    QVERIFY(near(tick.x1, 92.16 - 9.216) && near(tick.x2, 92.16 + 9.216) && near(tick.y1, 614.4 - 43.008));

    // Bars 1 and 10 with their numbers 8 px left of the bar and just below
    // the axis.
    const std::vector<ChartOp> faces = of_kind(page, ChartOp::Kind::filled_box);
    QCOMPARE(faces.size(), size_t(10));
    QVERIFY(near(faces[0].x1, 147.456) && near(faces[0].x2, 175.104));
    // Bar 10 starts at 811.008 px, nine steps of 73.728 px right of bar 1. The added 2 * 9.216 px
    // is multiplied by 15 because x1 is in twips.
    QVERIFY(near(faces[9].x1 + 2 * 9.216 * 15, 829.44));
    QCOMPARE(faces[0].colour, bar_face);
    QCOMPARE(texts[11].text, u"1"_qs);
    QVERIFY(near(texts[11].x1, 165.888 - 8) && near(texts[11].y1, 614.4));
    QCOMPARE(texts[20].text, u"10"_qs);
}

void TestChartGeometry::bars_data()
{
    QTest::addColumn<qint16>("answer");
    QTest::addColumn<double>("top");
    // The top is 614.4 minus the answer's share of the best points times 430.08 px. Answer 2 gives
    // 2/4, so 614.4 - 215.04 = 399.36; answer 4 gives -2/4 and the same distance downwards.
    QTest::addRow("unanswered: flat") << qint16(0) << 614.4;
    QTest::addRow("worth 0: flat") << qint16(3) << 614.4;
    QTest::addRow("best answer: the top level") << qint16(1) << 184.32;
    QTest::addRow("half: the middle level") << qint16(2) << 399.36;
    QTest::addRow("negative: below the axis") << qint16(4) << 614.4 + 215.04;
}

void TestChartGeometry::bars()
{
    QFETCH(qint16, answer);
    QFETCH(double, top);
    const ChartPage page = page_of(test_of(1, {answer}), 1);
    // The last ten operations draw the bar: its number, face, outline and
    // the five edges of its top and side.
    const size_t first = page.ops.size() - 8;
    QCOMPARE(page.ops[first].kind, ChartOp::Kind::text);
    const ChartOp &face = page.ops[first + 1];
    const ChartOp &outline = page.ops[first + 2];
    QCOMPARE(face.kind, ChartOp::Kind::filled_box);
    QCOMPARE(outline.kind, ChartOp::Kind::outline);
    QVERIFY2(near(face.y1, top), qPrintable(QString::number(face.y1 / 15)));
    // The lower edge stays 1 px above the axis whatever the score, so for a negative answer y1 is
    // the larger of the two.
    QVERIFY(near(face.y2, 614.4 - 1));
    QCOMPARE(outline.y1, face.y1);
    const ChartOp &side_bottom = page.ops[first + 3];
    // This edge gives the bar its depth: it runs 9.216 px to the right, and its far end is
    // measured from the axis, not from the face's bottom at 613.4.
    QVERIFY(near(side_bottom.x1, 175.104) && near(side_bottom.y1, 613.4));
    QVERIFY(near(side_bottom.x2, 184.32) && near(side_bottom.y2, 614.4 - 9.216));
    const ChartOp &top_back = page.ops[first + 7];
    QVERIFY(near(top_back.x1, 156.672) && near(top_back.x2, 184.32) && near(top_back.y1, top - 9.216));
}

void TestChartGeometry::last_pages_data()
{
    QTest::addColumn<qint32>("length");
    QTest::addColumn<qint32>("current");
    QTest::addColumn<QStringList>("numbers");
    QTest::addRow("25, third page") << 25 << 21 << QStringList{u"21"_qs, u"22"_qs, u"23"_qs, u"24"_qs, u"25"_qs};
    QTest::addRow("11, second page") << 11 << 11 << QStringList{u"11"_qs};
}

void TestChartGeometry::last_pages()
{
    QFETCH(qint32, length);
    QFETCH(qint32, current);
    QFETCH(QStringList, numbers);
    const ChartPage page = page_of(test_of(length), current);
    const std::vector<ChartOp> texts = of_kind(page, ChartOp::Kind::text);
    QStringList labels;
    for (size_t i = 11; i < texts.size(); ++i)
        labels << texts[i].text;
    QCOMPARE(labels, numbers);
    QCOMPARE(of_kind(page, ChartOp::Kind::filled_box).size(), size_t(numbers.size()));
    // The axes and the scale stand on every page.
    QCOMPARE(of_kind(page, ChartOp::Kind::line).size(), size_t(6 + 10 + 5 * numbers.size()));
    // Slots keep their places: position 21 is bar 1.
    QVERIFY(near(texts[11].x1, 165.888 - 8));
}

void TestChartGeometry::paging_commands_data()
{
    QTest::addColumn<qint32>("length");
    QTest::addColumn<qint32>("current");
    QTest::addColumn<bool>("prev");
    QTest::addColumn<bool>("next");
    // A page holds ten positions, so 11 need a second one. Length 20 tests the boundary: page 2 is
    // full, yet nothing follows it and next stays off.
    QTest::addRow("10, page 1") << 10 << 1 << false << false;
    QTest::addRow("11, page 1") << 11 << 1 << false << true;
    QTest::addRow("11, page 2") << 11 << 11 << true << false;
    QTest::addRow("20, page 1") << 20 << 1 << false << true;
    QTest::addRow("20, page 2") << 20 << 11 << true << false;
    QTest::addRow("25, page 2") << 25 << 11 << true << true;
    QTest::addRow("25, page 3") << 25 << 21 << true << false;
}

void TestChartGeometry::paging_commands()
{
    QFETCH(qint32, length);
    QFETCH(qint32, current);
    QFETCH(bool, prev);
    QFETCH(bool, next);
    const ChartPage page = page_of(test_of(length), current);
    QCOMPARE(page.prev_enabled, prev);
    QCOMPARE(page.next_enabled, next);
}

// The page is a list of operations in memory and nothing is painted, so the test runs without a
// GUI application.
QTEST_GUILESS_MAIN(TestChartGeometry)
#include "test_chart_geometry.moc"
