// The places of printed blocks on their pages: never split where a block
// fits on a page, a page of its own for one that does not.

#include "core/layout/page_flow.h"

#include <QTest>

using namespace kvizard;

namespace {

// A place as "page@top", for rows that read like the pages.
QStringList places_of(const PageFlow &flow)
{
    QStringList places;
    for (const BlockPlace &place : flow.places)
        places << QStringLiteral("%1@%2").arg(place.page).arg(place.top);
    return places;
}

} // namespace

class TestPageFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void flow_data();
    void flow();
};

void TestPageFlow::flow_data()
{
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<double>("first_top");
    QTest::addColumn<double>("later_top");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<int>("pages");

    // Pages of body 100 throughout, blocks 5 apart.
    QTest::addRow("all on the first page, below the heading")
        << QList<double>{20, 20, 20} << 30.0 << 0.0 << QStringList{u"0@30"_qs, u"0@55"_qs, u"0@80"_qs} << 1;
    QTest::addRow("a block that does not fit goes whole to the next page")
        << QList<double>{40, 40, 40} << 10.0 << 0.0 << QStringList{u"0@10"_qs, u"0@55"_qs, u"1@0"_qs} << 2;
    QTest::addRow("exactly to the end of the body")
        << QList<double>{45, 45, 10} << 0.0 << 0.0 << QStringList{u"0@0"_qs, u"0@50"_qs, u"1@0"_qs} << 2;
    QTest::addRow("later pages below their column heads")
        << QList<double>{40, 40, 40} << 20.0 << 10.0 << QStringList{u"0@20"_qs, u"1@10"_qs, u"1@55"_qs} << 2;
    QTest::addRow("a block as high as a page fits it alone")
        << QList<double>{10, 100, 10} << 0.0 << 0.0 << QStringList{u"0@0"_qs, u"1@0"_qs, u"2@0"_qs} << 3;
    // 250 on pages of 100: pages 1, 2 and half of 3; the next block follows
    // it there.
    QTest::addRow("a block higher than a page runs on")
        << QList<double>{10, 250, 20} << 0.0 << 0.0 << QStringList{u"0@0"_qs, u"1@0"_qs, u"3@55"_qs} << 4;
    QTest::addRow("too high for a page, on a page still empty")
        << QList<double>{150, 10} << 0.0 << 0.0 << QStringList{u"0@0"_qs, u"1@55"_qs} << 2;
    // Below the heading a slice would be shorter than on the later pages.
    QTest::addRow("too high, below the first page's heading")
        << QList<double>{150, 10} << 30.0 << 0.0 << QStringList{u"1@0"_qs, u"2@55"_qs} << 3;
    QTest::addRow("nothing to place") << QList<double>{} << 30.0 << 0.0 << QStringList{} << 1;
}

void TestPageFlow::flow()
{
    QFETCH(QList<double>, heights);
    QFETCH(double, first_top);
    QFETCH(double, later_top);
    QFETCH(QStringList, places);
    QFETCH(int, pages);

    const std::vector<double> blocks(heights.begin(), heights.end());
    const PageFlow flow = flow_blocks(blocks, 100, first_top, later_top, 5);
    QCOMPARE(places_of(flow), places);
    QCOMPARE(flow.page_count, pages);
}

QTEST_GUILESS_MAIN(TestPageFlow)
#include "test_page_flow.moc"
