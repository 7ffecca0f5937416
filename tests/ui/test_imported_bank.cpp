// A test taken on a bank that --import made: the questions with their
// points on one scale, and the school grades of its head.

#include "core/exchange/exchange_text.h"
#include "core/exchange/gift_reader.h"
#include "core/exchange/import_bank.h"

#include "support/app_harness.h"
#include "support/exchange_files.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kvizard;
using namespace kvizard::exchange;
using namespace kvizard::testing;

namespace {

// The bank text that the import writes for an exchange fixture.
QString imported_bank(const QString &fixture)
{
    const Outcome<QString> text = decode_question_file(exchange_fixture(fixture), fixture, {});
    const Outcome<NewBank> bank = make_bank(read_gift(text.value(), fixture, {}, {}), {}, fixture, {});
    if (!bank)
        qFatal("cannot import %s", qPrintable(fixture));
    return bank_text(bank.value());
}

} // namespace

class TestImportedBank : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void take_a_test_data();
    void take_a_test();
};

void TestImportedBank::take_a_test_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("grade");

    // weights.gift: 12 points for the first answer of both questions, 6 and
    // 4 for the second (50 % and a third).
    QTest::addRow("both right") << 1 << u"24"_qs << u"отлично"_qs;
    QTest::addRow("both partly right") << 2 << u"10"_qs << u"неудовлетворительно"_qs;
}

void TestImportedBank::take_a_test()
{
    QFETCH(int, answer);
    QFETCH(QString, points);
    QFETCH(QString, grade);

    const QString bank = imported_bank(u"gift/weights.gift"_qs);
    Harness h(u"valid.txt"_qs, [&bank](const QString &) { return bank; });
    QVERIFY(h.app->start_up());
    h.new_test({0.0, 0.0, 0.9, 0.9});
    MainWindow &f1 = h.f1();
    f1.opt(answer)->click();
    f1.but_next()->click();
    f1.opt(answer)->click();
    f1.but_finish()->click();
    const QString report = f1.txt_q()->toPlainText();
    QVERIFY2(report.contains(u"Максимальное количество баллов теста \t24\n"_qs), qPrintable(report));
    QVERIFY2(report.contains(u"Вы набрали \t\t\t\t"_qs + points + u'\n'), qPrintable(report));
    QVERIFY2(report.contains(u"Ваша оценка \t\t\t\t"_qs + grade + u'\n'), qPrintable(report));
    f1.close();
}

QTEST_MAIN(TestImportedBank)
#include "test_imported_bank.moc"
