// The order the results window sorts a column in: texts by the collation
// of the locale (ё after е, as QString::localeAwareCompare() has it),
// numbers as numbers, values that are none last either way, equal values
// in the rows' order either way, the other direction without sorting again.

#include "core/tables/sort_order.h"

#include "core/tables/column_table.h"

#include <QLocale>
#include <QTest>

#include <algorithm>

using namespace kvizard;

namespace {

// A table of one column of the values given.
std::shared_ptr<const TableSource> column_of(std::vector<Value> values)
{
    std::vector<size_t> rows(values.size());
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = k;
    auto held = std::make_shared<const std::vector<Value>>(std::move(values));
    std::vector<Column<size_t>> columns{{{QStringLiteral("Значение")}, [held](const size_t &k) { return (*held)[k]; }}};
    return std::make_shared<ColumnTable<size_t>>(QStringLiteral("Таблица"), std::move(columns), std::move(rows));
}

Value blank()
{
    return Value();
}

Value text(const char16_t *words)
{
    return Value::of_text(QString::fromUtf16(words));
}

QList<int> as_list(const std::vector<quint32> &positions)
{
    return QList<int>(positions.begin(), positions.end());
}

} // namespace

class TestSortOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void both_directions_data();
    void both_directions();
    void texts_as_the_locale_compares_them();
    void rows_of_the_table();
};

void TestSortOrder::initTestCase()
{
    // The collator is the default locale's, as the window's is.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestSortOrder::both_directions_data()
{
    QTest::addColumn<std::vector<Value>>("values");
    QTest::addColumn<QList<int>>("ascending");
    QTest::addColumn<QList<int>>("descending");

    QTest::addRow("numbers, equal ones in the rows' order either way")
        << std::vector<Value>{Value::count(3), Value::count(1), Value::count(2), Value::count(1)}
        << QList<int>{1, 3, 2, 0} << QList<int>{0, 2, 1, 3};
    QTest::addRow("blanks last either way, in the rows' order")
        << std::vector<Value>{blank(), Value::count(5), blank(), Value::count(-1)} << QList<int>{3, 1, 0, 2}
        << QList<int>{1, 3, 0, 2};
    QTest::addRow("a figure not defined sorts as a blank")
        << std::vector<Value>{Value::figure(std::nullopt, 2, 2), Value::figure(0.5, 2, 2), Value::figure(0.25, 2, 2)}
        << QList<int>{2, 1, 0} << QList<int>{1, 2, 0};
    QTest::addRow("ё after е, case after case")
        << std::vector<Value>{text(u"Ёлкин"), text(u"Елкин"), text(u"Андреев"), text(u"елкин"), text(u"Елкин")}
        << QList<int>{2, 3, 1, 4, 0} << QList<int>{0, 1, 4, 3, 2};
    QTest::addRow("dates and times as themselves")
        << std::vector<Value>{Value::of_date(QDate(2025, 3, 10)), Value::of_date(QDate(2024, 12, 31)),
                              Value::of_date(QDate(), u"3 марта"_qs), Value::of_date(QDate(2025, 1, 2))}
        << QList<int>{1, 3, 0, 2} << QList<int>{0, 3, 1, 2};
    QTest::addRow("numbers before texts")
        << std::vector<Value>{text(u"б"), Value::count(2), text(u"а"), Value::count(1)} << QList<int>{3, 1, 2, 0}
        << QList<int>{0, 2, 1, 3};
    QTest::addRow("nothing") << std::vector<Value>{} << QList<int>{} << QList<int>{};
    QTest::addRow("all equal") << std::vector<Value>{Value::count(7), Value::count(7), Value::count(7)}
                               << QList<int>{0, 1, 2} << QList<int>{0, 1, 2};
}

void TestSortOrder::both_directions()
{
    QFETCH(std::vector<Value>, values);
    QFETCH(QList<int>, ascending);
    QFETCH(QList<int>, descending);

    const std::shared_ptr<const TableSource> table = column_of(values);
    const SortedColumn sorted = sort_column(*table, 0);
    QCOMPARE(as_list(sorted_positions(sorted, false)), ascending);
    QCOMPARE(as_list(sorted_positions(sorted, true)), descending);
}

// The names of the class sorted as the journal sorted them before the keys
// were made once: with QString::localeAwareCompare(), stably.
void TestSortOrder::texts_as_the_locale_compares_them()
{
    const QStringList names{
        u"Фёдоров Илья"_qs,   u"Федоров Илья"_qs, u"Ёлкин"_qs,       u"Елкин"_qs,       u"ёлкин"_qs,
        u"Яковлева Дарья"_qs, u"Иванов Пётр"_qs,  u"иванов пётр"_qs, u"Иванов Петр"_qs, u"Семёнова"_qs,
        u"Семенова"_qs,       u"Æsir"_qs,         u"Orlov"_qs,       u"Ё"_qs,           u"Е"_qs,
        u"Иванов  Пётр"_qs};
    std::vector<Value> values;
    for (const QString &name : names)
        values.push_back(Value::of_text(name));
    const SortedColumn sorted = sort_column(*column_of(values), 0);

    QList<int> expected(names.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return QString::localeAwareCompare(names[a], names[b]) < 0; });
    QCOMPARE(as_list(sorted_positions(sorted, false)), expected);
    // By hand: Елкин before Ёлкин, Федоров before Фёдоров.
    const QList<int> order = as_list(sorted_positions(sorted, false));
    QVERIFY(order.indexOf(3) < order.indexOf(2));
    QVERIFY(order.indexOf(1) < order.indexOf(0));
    QVERIFY(order.indexOf(10) < order.indexOf(9));
    QVERIFY(order.indexOf(14) < order.indexOf(13));
}

// The rows given are positions of the table's rows: the model's rows where
// some of the table's are not shown on the screen.
void TestSortOrder::rows_of_the_table()
{
    const std::shared_ptr<const TableSource> table =
        column_of({Value::count(4), Value::count(9), Value::count(1), Value::count(6)});
    const std::vector<size_t> rows{3, 1, 0};
    const SortedColumn sorted = sort_column(*table, 0, &rows);
    // 4 at position 2, 6 at 0, 9 at 1.
    QCOMPARE(as_list(sorted_positions(sorted, false)), (QList<int>{2, 0, 1}));
    QCOMPARE(as_list(sorted_positions(sorted, true)), (QList<int>{1, 0, 2}));
}

QTEST_GUILESS_MAIN(TestSortOrder)
#include "test_sort_order.moc"
