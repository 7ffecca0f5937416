// kvizard --report --mistakes run as a teacher runs it: the sheets of work
// on mistakes read back from the PDF with pdftotext and pdfinfo, each
// student from a new page and no question parted from its answers, and the
// combinations of options it refuses.
//
// The results fixture (support/results_fixture.h) by each student's first
// attempt at bank.txt: Иванов Пётр answered every question best; Петрова
// Анна chose Лион (0) where Париж gives 2, and her fourth question, worded
// otherwise when she took it, she answered best; Сидоров Иван chose Три (0)
// for Четыре (1), left the gas unanswered (Азот, 3) and chose Конго (0) for
// Нил (2). By the last attempts Иванов Пётр's is the one logged as «иванов
// пётр», who chose Три.

#include "support/class_files.h"
#include "support/export_reading.h"
#include "support/program_runs.h"
#include "support/results_fixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// The pages of a PDF, each page's lines without blanks at either end and
// without the empty ones.
QList<QStringList> pdf_pages(const QString &pdf)
{
    QStringList pages = pdf_text(pdf).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QList<QStringList> lines;
    for (const QString &page : pages) {
        QStringList kept;
        for (const QString &line : page.split(u'\n'))
            if (!line.trimmed().isEmpty())
                kept << line.trimmed().simplified();
        lines << kept;
    }
    return lines;
}

int pdf_page_count(const QString &pdf)
{
    const QString info = QString::fromUtf8(tool_output(u"pdfinfo"_qs, {pdf}));
    const QRegularExpressionMatch pages =
        QRegularExpression(u"^Pages:\\s+(\\d+)$"_qs, QRegularExpression::MultilineOption).match(info);
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// The student a page's foot names: "Работа над ошибками: NAME · страница
// k из n".
QString footer_name(const QStringList &page)
{
    const QRegularExpressionMatch foot = QRegularExpression(u"^Работа над ошибками: (.*) · страница \\d+ из \\d+$"_qs)
                                             .match(page.value(page.size() - 1));
    return foot.hasMatch() ? foot.captured(1) : QString();
}

// A bank of twelve questions whose wordings run to several lines each.
QByteArray long_bank()
{
    QByteArray text = "// Банк с длинными вопросами\n"
                      "Всего вопросов:\n12\nВопросов в тесте:\n12\n1\n-1\nВремя теста (мин):\n40\n"
                      "50,70,85\nудовлетворительно,хорошо,отлично\n\n)\n[BEGIN KVIZARD_DB]\n";
    for (int n = 1; n <= 12; ++n) {
        QString wording = u"Длинный вопрос %1."_qs.arg(n);
        for (int k = 0; k < 8; ++k)
            wording += u" Прочитайте условие внимательно и выберите один ответ из предложенных ниже."_qs;
        text += QByteArray::number(n * 10) + ')' + wording.toUtf8() + '\n';
        text += QByteArray::number(n * 10 + 1) + ")1)Верный ответ " + QByteArray::number(n) + '\n';
        text += QByteArray::number(n * 10 + 2) + ")0)Неверный ответ " + QByteArray::number(n) + "\n\n";
    }
    return text;
}

} // namespace

class TestReportMistakes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sheets_of_the_class_data();
    void sheets_of_the_class();
    void a_student_without_mistakes();
    void questions_kept_whole();
    void refused_data();
    void refused();

private:
    Run report(const QStringList &args);

    QTemporaryDir runtime_;
};

void TestReportMistakes::initTestCase()
{
    // A desktop session has its own runtime folder, which Qt Gui asks for.
    // pdftotext and pdfinfo (poppler-utils) end the test where they are
    // missing.
    QVERIFY(QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

Run TestReportMistakes::report(const QStringList &args)
{
    return run_in(QStringLiteral(KVIZARD_BINARY), QStringList{u"--report"_qs} + args, gui_environment(runtime_.path()),
                  120000);
}

void TestReportMistakes::sheets_of_the_class_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("on_pages");

    const QStringList sidorov{u"Сидоров Иван"_qs,
                              u"Вопросов с ошибкой или без ответа: 3 из 3."_qs,
                              u"Вопрос 1 (№ 2 в банке)"_qs,
                              u"Сколько будет 2 + 2?"_qs,
                              u"Ваш ответ: 1) Три — 0 баллов"_qs,
                              u"Ответ с наибольшим баллом: 2) Четыре — 1 балл"_qs,
                              u"Вопрос 2 (№ 3 в банке)"_qs,
                              u"Какой газ преобладает в атмосфере Земли?"_qs,
                              u"Ваш ответ: нет ответа"_qs,
                              u"Ответ с наибольшим баллом: 2) Азот — 3 балла"_qs,
                              u"Вопрос 3 (№ 4 в банке)"_qs,
                              u"Самая длинная река Африки?"_qs,
                              u"Ваш ответ: 2) Конго — 0 баллов"_qs,
                              u"Ответ с наибольшим баллом: 1) Нил — 2 балла"_qs};
    QTest::addRow("first attempts") << QStringList{}
                                    << QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs}
                                    << QStringList{u"03.03.2025 09:10"_qs, u"03.03.2025 09:12"_qs,
                                                   u"03.03.2025 09:15"_qs}
                                    << QStringList{u"Ошибок нет: на каждый вопрос выбран ответ с наибольшим баллом."_qs,
                                                   u"Ваш ответ: 1) Лион — 0 баллов"_qs, sidorov.join(u'\n')};
    QTest::addRow("last attempts") << QStringList{u"--last"_qs}
                                   << QStringList{u"иванов пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs}
                                   << QStringList{u"10.03.2025 10:00"_qs, u"03.03.2025 09:12"_qs,
                                                  u"03.03.2025 09:15"_qs}
                                   << QStringList{u"Ваш ответ: 1) Три — 0 баллов"_qs,
                                                  u"Ответ с наибольшим баллом: 2) Париж — 2 балла"_qs,
                                                  sidorov.join(u'\n')};
}

void TestReportMistakes::sheets_of_the_class()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, names);
    QFETCH(QStringList, dates);
    QFETCH(QStringList, on_pages);
    const ResultsFixture fixture;
    const QString pdf = fixture.dir.filePath(u"ошибки.pdf"_qs);
    const Run run = report(QStringList{fixture.log_path(), u"--mistakes"_qs, u"--output"_qs, pdf} + options);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"Записан файл %1: работа над ошибками (листов: 3)\n"_qs.arg(pdf));
    // The class's names: the teacher's alone.
    QCOMPARE(QFileInfo(pdf).permissions()
                 & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFile::Permissions());

    QCOMPARE(pdf_page_count(pdf), 3);
    const QList<QStringList> pages = pdf_pages(pdf);
    QCOMPARE(pages.size(), 3);
    for (qsizetype k = 0; k < pages.size(); ++k) {
        const QStringList &page = pages[k];
        // Each student from the top of a page of his own.
        QCOMPARE(page.value(0), u"Работа над ошибками"_qs);
        QCOMPARE(page.value(1), names[k]);
        QCOMPARE(footer_name(page), names[k]);
        QCOMPARE(page.value(2), u"Тест: bank.txt"_qs);
        QCOMPARE(page.value(3), u"Дата: "_qs + dates[k]);
        for (qsizetype other = 0; other < names.size(); ++other)
            if (other != k)
                QVERIFY(!page.join(u'\n').contains(names[other]));
        // The lines looked for, in their order.
        const QString text = page.join(u'\n');
        qsizetype at = 0;
        for (const QString &line : on_pages[k].split(u'\n')) {
            const qsizetype found = text.indexOf(line, at);
            QVERIFY2(found >= 0,
                     qPrintable(u"page %1: «%2» not after %3 in:\n%4"_qs.arg(k + 1).arg(line).arg(at).arg(text)));
            at = found + line.size();
        }
    }
    QVERIFY(pages[1].contains(u"Результат: 5 из 7 баллов, 71,4 %, оценка «хорошо»"_qs));
}

void TestReportMistakes::a_student_without_mistakes()
{
    // Волков Денис's bank is no longer there: his sheet names the test and
    // has nothing to work on.
    const ResultsFixture fixture;
    const QString pdf = fixture.dir.filePath(u"ошибки.pdf"_qs);
    const Run run =
        report({fixture.log_path(), u"--mistakes"_qs, u"--bank"_qs, u"старый банк.txt"_qs, u"--output"_qs, pdf});
    QCOMPARE(run.status, 0);
    const QList<QStringList> pages = pdf_pages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].value(1), u"Волков Денис"_qs);
    QCOMPARE(pages[0].value(2), u"Тест: старый банк.txt"_qs);
    QVERIFY(pages[0].contains(u"Результат: 2 из 2 баллов, 100 %, оценка «отлично»"_qs));
}

void TestReportMistakes::questions_kept_whole()
{
    // Дмитрий answers every long question wrong; Ева only the last.
    std::vector<qint32> wrong(12, 2);
    std::vector<qint32> one_wrong(12, 1);
    one_wrong.back() = 2;
    const ClassFiles files(long_bank(), {{u"Дмитрий Долгов"_qs, wrong}, {u"Ева Ершова"_qs, one_wrong}});
    const QString pdf = files.dir.filePath(u"ошибки.pdf"_qs);
    const Run run = report({files.log_path(), u"--mistakes"_qs, u"--output"_qs, pdf});
    QCOMPARE(run.status, 0);
    const QList<QStringList> pages = pdf_pages(pdf);
    QCOMPARE(pdf_page_count(pdf), int(pages.size()));
    QVERIFY2(pages.size() >= 3, "twelve long questions take more than a page");

    // Дмитрий's pages, then Ева's one from the top of a new page.
    const qsizetype his = pages.size() - 1;
    for (qsizetype k = 0; k < his; ++k) {
        QCOMPARE(footer_name(pages[k]), u"Дмитрий Долгов"_qs);
        QVERIFY(pages[k].last().endsWith(u"страница %1 из %2"_qs.arg(k + 1).arg(his)));
        QCOMPARE(pages[k].value(0) == u"Работа над ошибками"_qs, k == 0);
    }
    QCOMPARE(pages.last().value(0), u"Работа над ошибками"_qs);
    QCOMPARE(pages.last().value(1), u"Ева Ершова"_qs);
    QCOMPARE(footer_name(pages.last()), u"Ева Ершова"_qs);
    QVERIFY(pages.last().contains(u"Вопрос 12 (№ 12 в банке)"_qs));

    // Each question on one page with its answers: its title, the start and
    // the end of its wording, and both answers.
    for (int n = 1; n <= 12; ++n) {
        const QString title = u"Вопрос %1 (№ %1 в банке)"_qs.arg(n);
        qsizetype on = -1;
        for (qsizetype k = 0; k < his; ++k)
            if (pages[k].contains(title))
                on = k;
        QVERIFY2(on >= 0, qPrintable(title));
        const QString text = pages[on].join(u' ');
        const qsizetype from = text.indexOf(title);
        const qsizetype best = text.indexOf(u"Ответ с наибольшим баллом: 1) Верный ответ %1 — 1 балл"_qs.arg(n), from);
        QVERIFY2(best > from, qPrintable(title));
        QVERIFY(text.mid(from, best - from).contains(u"Длинный вопрос %1."_qs.arg(n)));
        QVERIFY(text.mid(from, best - from).contains(u"Ваш ответ: 2) Неверный ответ %1 — 0 баллов"_qs.arg(n)));
    }
}

void TestReportMistakes::refused_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QString only_pdf = u"kvizard: работа над ошибками (--mistakes) пишется только в .pdf, а не в "_qs;
    const QString one = u"kvizard: --mistakes не задаётся вместе с --items или --matrix: выберите одно\n"_qs;
    QTest::addRow("csv") << QStringList{} << u"ошибки.csv"_qs << 2 << only_pdf;
    QTest::addRow("xlsx") << QStringList{} << u"ошибки.xlsx"_qs << 2 << only_pdf;
    QTest::addRow("with --items") << QStringList{u"--items"_qs} << u"ошибки.pdf"_qs << 2 << one;
    QTest::addRow("with --matrix") << QStringList{u"--matrix"_qs} << u"ошибки.pdf"_qs << 2 << one;
    QTest::addRow("with --items, csv") << QStringList{u"--items"_qs} << u"ошибки.csv"_qs << 2 << one;
    QTest::addRow("two attempt switches")
        << QStringList{u"--first"_qs, u"--last"_qs} << u"ошибки.pdf"_qs << 2
        << u"kvizard: задайте не больше одного из --first, --last, --best, --all\n"_qs;
    // A link named as a PDF, to the log.
    QTest::addRow("a link to the log") << QStringList{} << u"link.pdf"_qs << 2
                                       << u"это символическая ссылка: вместо неё файл записывается только с --force"_qs;
    QTest::addRow("no records") << QStringList{u"--no-records"_qs} << u"ошибки.pdf"_qs << 1
                                << u"kvizard: вопросы и ответы берутся из файла ответов, а его нет"_qs;
}

void TestReportMistakes::refused()
{
    QFETCH(QStringList, options);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QString, message);
    const bool records = !options.removeAll(u"--no-records"_qs);
    const ResultsFixture fixture(records);
    const QString path = fixture.dir.filePath(output);
    if (output == u"link.pdf")
        QVERIFY(QFile::link(fixture.log_path(), path));
    const QByteArray log = read_bytes(fixture.log_path());
    const Run run = report(QStringList{fixture.log_path(), u"--mistakes"_qs, u"--output"_qs, path} + options);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(read_bytes(fixture.log_path()), log);
    if (output == u"link.pdf")
        QVERIFY(QFileInfo(path).isSymLink());
    else
        QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TestReportMistakes)
#include "test_report_mistakes.moc"
