// The points of imported answers: one scale for the whole bank, the
// smallest that makes every answer's points whole, marks kept in
// proportion, and rounding only where no scale within the bank's 32 767
// points can avoid it.

#include "core/exchange/points_scale.h"

#include <QStringList>
#include <QTest>

using namespace kvizard::exchange;

namespace {

int decimals_of(const QString &number)
{
    const qsizetype point = number.indexOf(u'.');
    return point < 0 ? 0 : int(number.size() - point - 1);
}

// "MARK: WEIGHT WEIGHT...; MARK: ..." as questions, the numbers with the
// decimals written.
std::vector<ImportedQuestion> questions_of(const QString &written)
{
    std::vector<ImportedQuestion> questions;
    for (const QString &question_text : written.split(u';')) {
        const QStringList mark_and_weights = question_text.split(u':');
        ImportedQuestion question;
        const QString mark = mark_and_weights[0].trimmed();
        question.mark = mark.toDouble();
        question.mark_decimals = decimals_of(mark);
        for (const QString &weight : mark_and_weights[1].split(u' ', Qt::SkipEmptyParts))
            question.answers.push_back({u"answer"_qs, weight.toDouble(), decimals_of(weight), 1});
        questions.push_back(std::move(question));
    }
    return questions;
}

// The points as "P P; P P", and the rounded answers as "QUESTION.ANSWER".
QString points_text(const PointsScale &scale)
{
    QStringList parts;
    for (size_t q = 0; q < scale.question_count(); ++q) {
        QStringList numbers;
        for (const qint16 value : scale.points(q))
            numbers << QString::number(value);
        parts << numbers.join(u' ');
    }
    return parts.join(u"; "_qs);
}

QStringList rounded_text(const PointsScale &scale)
{
    QStringList rounded;
    for (size_t q = 0; q < scale.question_count(); ++q)
        for (size_t a = 0; a < scale.points(q).size(); ++a)
            if (scale.rounded(q, a))
                rounded << QStringLiteral("%1.%2").arg(q).arg(a);
    return rounded;
}

} // namespace

class TestPointsScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scale_data();
    void scale();
};

void TestPointsScale::scale_data()
{
    QTest::addColumn<QString>("questions");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QStringList>("rounded");

    QTest::addRow("right and wrong") << u"1: 100 0"_qs << 1 << u"1 0"_qs << QStringList{};
    QTest::addRow("a half") << u"1: 100 50 0"_qs << 2 << u"2 1 0"_qs << QStringList{};
    QTest::addRow("a negative quarter") << u"1: 100 -25"_qs << 4 << u"4 -1"_qs << QStringList{};
    QTest::addRow("thirds as web quiz systems write them")
        << u"1: 100 33.33333 66.66667"_qs << 3 << u"3 1 2"_qs << QStringList{};
    QTest::addRow("a seventh and a ninth") << u"1: 100 14.28571 11.11111"_qs << 63 << u"63 9 7"_qs << QStringList{};
    QTest::addRow("one scale for all questions: the least common multiple")
        << u"1: 100 50; 1: 100 33.33333"_qs << 6 << u"6 3; 6 2"_qs << QStringList{};
    QTest::addRow("marks weigh as in the file")
        << u"2: 100 0; 1: 100 0; 3: 100 0"_qs << 1 << u"2 0; 1 0; 3 0"_qs << QStringList{};
    QTest::addRow("a mark of a half") << u"0.5: 100 0; 1: 100 50"_qs << 2 << u"1 0; 2 1"_qs << QStringList{};
    QTest::addRow("a mark of 2 with a third") << u"2.0000000: 100 33.33333"_qs << 3 << u"6 2"_qs << QStringList{};
    QTest::addRow("a mark of a tenth with a third") << u"0.1: 100 33.33333"_qs << 30 << u"3 1"_qs << QStringList{};
    QTest::addRow("four decimals are taken as written, not as a third")
        << u"1: 100 33.3333 0"_qs << 100 << u"100 33 0"_qs << QStringList{u"0.1"_qs};
    QTest::addRow("five decimals that round no simple fraction are taken as written")
        << u"1: 100 12.34567"_qs << 100 << u"100 12"_qs << QStringList{u"0.1"_qs};
    QTest::addRow("a weight in hundredths is taken as written")
        << u"1: 100 33.33"_qs << 10000 << u"10000 3333"_qs << QStringList{};
    QTest::addRow("a weight no scale can keep: rounded at 100 points a mark")
        << u"1: 100 0.0001 50"_qs << 100 << u"100 0 50"_qs << QStringList{u"0.1"_qs};
    QTest::addRow("a large mark leaves no room for thousandths")
        << u"100: 100 0; 1: 100 0.3"_qs << 100 << u"10000 0; 100 0"_qs << QStringList{u"1.1"_qs};
    QTest::addRow("the largest mark the bank holds")
        << u"32767: 100 -100"_qs << 1 << u"32767 -32767"_qs << QStringList{};
    // A mark of 18 billionths (9 / 5e8): the points 9 / 5e8, 9 / 1e9 and
    // 27 / 2.5e10 would need a scale of 5e10 to be whole, which the bank's
    // field cannot hold; 1e9 is the largest common multiple within it, and
    // the 6 % answer's 1.08 points are rounded to 1.
    QTest::addRow("a mark too small for any scale the bank holds")
        << u"0.000000018: 100 50 6"_qs << 1000000000 << u"18 9 1"_qs << QStringList{u"0.2"_qs};
}

void TestPointsScale::scale()
{
    QFETCH(QString, questions);
    QFETCH(int, scale);
    QFETCH(QString, points);
    QFETCH(QStringList, rounded);

    const PointsScale result = scale_points(questions_of(questions));
    QCOMPARE(result.scale, scale);
    QCOMPARE(points_text(result), points);
    QCOMPARE(rounded_text(result), rounded);
}

QTEST_GUILESS_MAIN(TestPointsScale)
#include "test_points_scale.moc"
