// The class report on paper: where the histogram's bars stand, and the PDF
// read back with pdftotext: its pages numbered, the Журнал's head on each
// page it runs over, the flagged questions with their reasons.

#include "core/review/results_data.h"
#include "core/stats/flag_rules.h"
#include "core/tables/figures_table.h"
#include "report/class_report_pdf.h"
#include "report/histogram.h"
#include "report/pdf_join.h"

#include "support/export_reading.h"
#include "support/files.h"
#include "support/process_locale.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

using Bins = std::array<qint64, 10>;

QString text_of_pdf(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.pdf"_qs);
    if (!write_file(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return pdf_text(path);
}

// A report of `rows` lines of the Журнал and one flagged question.
ClassReport sample_report(int rows)
{
    ClassReport report;
    report.bank_path = u"/srv/kvizard/7а/история.txt"_qs;
    report.first_day = QDate(2026, 12, 1);
    report.last_day = QDate(2026, 12, 21);
    report.journal_attempts = rows;
    report.selection_text = selection_text(Selection::first);
    report.scoring_text = scoring_text(false);
    report.test.attempts = rows;
    report.test.mean = 61.25;
    report.test.bins = {0, 0, 1, 2, 3, 5, 8, 5, 3, 1};
    report.figures = file_table(*figures_table(report.test), shown::print);
    report.journal.name = u"Журнал"_qs;
    report.journal.header = {u"Дата"_qs, u"Имя"_qs, u"Рейтинг, %"_qs};
    for (int k = 1; k <= rows; ++k)
        report.journal.rows.push_back({Cell::of_text(u"01.12.2026"_qs),
                                       Cell::of_text(QStringLiteral("Ученик %1").arg(k)),
                                       Cell::of_number(50 + k % 50, 1)});
    QuestionStatistics question;
    question.bank_path = report.bank_path;
    question.number = 7;
    question.line = 71;
    question.attempts = rows;
    question.facility = 0.1;
    question.flags = {{FlagCode::too_hard, 0, u"Слишком трудный: проверьте ключ."_qs},
                      {FlagCode::idle_distractor, 3, u"Ответ 3 никого не отвлекает."_qs}};
    report.flagged = {question};
    report.few_attempt_questions = 2;
    return report;
}

} // namespace

Q_DECLARE_METATYPE(Bins)

using Figure = std::optional<double>;
Q_DECLARE_METATYPE(Figure)

class TestClassReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void histogram_bars_data();
    void histogram_bars();
    void histogram_ticks_data();
    void histogram_ticks();
    void pages_numbered_and_headed();
    void progress_by_page_data();
    void progress_by_page();
    void title_figures_and_flags();
    void flagged_question_wording_data();
    void flagged_question_wording();
    void bar_below_zero_printed_data();
    void bar_below_zero_printed();
    void reliability_over_positions_printed_data();
    void reliability_over_positions_printed();
    void pieces_read_as_whole_data();
    void pieces_read_as_whole();
    void join_refuses_other_forms_data();
    void join_refuses_other_forms();
};

void TestClassReport::histogram_bars_data()
{
    QTest::addColumn<Bins>("bins");
    QTest::addColumn<qint64>("below_zero");
    QTest::addColumn<QList<double>>("heights");

    // Within a plot of 100 by 50 from (10, 20): the highest mark is the top.
    QTest::addRow("one attempt") << Bins{0, 0, 0, 0, 0, 0, 0, 1, 0, 0} << qint64(0)
                                 << QList<double>{0, 0, 0, 0, 0, 0, 0, 50, 0, 0};
    QTest::addRow("a class, the marks up to 8") << Bins{1, 0, 5, 4, 3, 5, 7, 4, 1, 0} << qint64(0)
                                                << QList<double>{6.25, 0, 31.25, 25, 18.75, 31.25, 43.75, 25, 6.25, 0};
    QTest::addRow("no attempts") << Bins{} << qint64(0) << QList<double>(10, 0);
    // Four ratings below 0 are the highest bar, and the marks go up to 4:
    // 50 * 4 / 4, then 50 * 1 / 4 = 12.5, 50 * 2 / 4 = 25, 50 * 3 / 4 = 37.5.
    QTest::addRow("penalties, a bar below 0")
        << Bins{1, 0, 2, 0, 0, 0, 0, 0, 0, 3} << qint64(4) << QList<double>{50, 12.5, 0, 25, 0, 0, 0, 0, 0, 0, 37.5};
}

void TestClassReport::histogram_bars()
{
    QFETCH(Bins, bins);
    QFETCH(qint64, below_zero);
    QFETCH(QList<double>, heights);

    const QRectF plot(10, 20, 100, 50);
    const HistogramGeometry geometry = histogram_geometry(bins, below_zero, plot, 0.2);
    QCOMPARE(qsizetype(geometry.bars.size()), heights.size());
    // A tenth of the width each, or an eleventh with the bar below 0, a
    // fifth of it left free, on the base.
    const double slot = 100.0 / double(heights.size());
    const size_t first_bin = below_zero > 0 ? 1 : 0;
    for (size_t k = 0; k < geometry.bars.size(); ++k) {
        const HistogramBar &bar = geometry.bars[k];
        QCOMPARE(bar.count, k < first_bin ? below_zero : bins[k - first_bin]);
        QCOMPARE(bar.rect.left(), 10 + slot * double(k) + slot / 10);
        QCOMPARE(bar.rect.width(), slot * 0.8);
        QCOMPARE(bar.rect.bottom(), 70.0);
        QCOMPARE(bar.rect.height(), heights[qsizetype(k)]);
    }
    if (below_zero > 0)
        QCOMPARE(geometry.bars.front().label, u"< 0"_qs);
    QCOMPARE(geometry.bars[first_bin].label, u"0–9"_qs);
    QCOMPARE(geometry.bars[first_bin + 4].label, u"40–49"_qs);
    QCOMPARE(geometry.bars.back().label, u"90–100"_qs);
}

void TestClassReport::histogram_ticks_data()
{
    QTest::addColumn<qint64>("highest");
    QTest::addColumn<QList<qint64>>("ticks");

    QTest::addRow("1") << qint64(1) << QList<qint64>{0, 1};
    QTest::addRow("5") << qint64(5) << QList<qint64>{0, 1, 2, 3, 4, 5};
    QTest::addRow("7") << qint64(7) << QList<qint64>{0, 2, 4, 6, 8};
    QTest::addRow("25") << qint64(25) << QList<qint64>{0, 5, 10, 15, 20, 25};
    QTest::addRow("28") << qint64(28) << QList<qint64>{0, 10, 20, 30};
    QTest::addRow("a school") << qint64(2600) << QList<qint64>{0, 1000, 2000, 3000};
}

void TestClassReport::histogram_ticks()
{
    QFETCH(qint64, highest);
    QFETCH(QList<qint64>, ticks);

    Bins bins{};
    bins[3] = highest;
    const QRectF plot(0, 0, 100, 60);
    const HistogramGeometry geometry = histogram_geometry(bins, 0, plot);
    QList<qint64> values;
    for (const HistogramTick &tick : geometry.ticks) {
        values.append(tick.value);
        QCOMPARE(tick.y, 60 - 60.0 * double(tick.value) / double(ticks.last()));
    }
    QCOMPARE(values, ticks);
}

void TestClassReport::pages_numbered_and_headed()
{
    const QString text = text_of_pdf(class_report_pdf(sample_report(120)));
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY2(pages.size() >= 3, qPrintable(text));
    for (qsizetype k = 0; k < pages.size(); ++k) {
        QVERIFY2(pages[k].contains(QStringLiteral("Страница %1 из %2").arg(k + 1).arg(pages.size())),
                 qPrintable(pages[k]));
        // Every page that has rows of the Журнал has its head.
        if (pages[k].contains(u"Ученик "_qs))
            QVERIFY2(pages[k].contains(QRegularExpression(u"Дата\\s+Имя\\s+Рейтинг, %"_qs)), qPrintable(pages[k]));
    }
    // Every row, once, in order.
    qsizetype at = 0;
    for (int k = 1; k <= 120; ++k) {
        const QRegularExpression row(QStringLiteral("Ученик %1\\s+%2\\n").arg(k).arg(50 + k % 50));
        const QRegularExpressionMatch match = row.match(text, at);
        QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("row %1").arg(k)));
        at = match.capturedEnd();
    }
}

// Each page is told as it is begun, once, in order, with the number of
// pages the PDF has; the PDF is the same as without.
void TestClassReport::progress_by_page_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addRow("as the length gives") << 0;
    QTest::addRow("in three pieces at once") << 3;
}

void TestClassReport::progress_by_page()
{
    QFETCH(int, pieces);
    const ClassReport report = sample_report(120);
    QList<QPair<int, int>> told;
    const QByteArray pdf = class_report_pdf(report, pieces, [&told](int page, int pages) {
        told.append({page, pages});
    });
    const qsizetype pages = text_of_pdf(pdf).split(u'\f', Qt::SkipEmptyParts).size();
    QVERIFY(pages >= 3);
    QCOMPARE(told.size(), pages);
    for (qsizetype k = 0; k < told.size(); ++k)
        QCOMPARE(told[k], qMakePair(int(k + 1), int(pages)));
    QCOMPARE(text_of_pdf(pdf), text_of_pdf(class_report_pdf(report)));
}

void TestClassReport::title_figures_and_flags()
{
    const QString text = text_of_pdf(class_report_pdf(sample_report(3)));
    QVERIFY2(text.contains(u"Отчёт по тесту"_qs), qPrintable(text));
    QVERIFY(text.contains(u"Банк: история.txt"_qs));
    QVERIFY(text.contains(u"Период: 01.12.2026 — 21.12.2026"_qs));
    QVERIFY(text.contains(u"Попыток в журнале: 3"_qs));
    QVERIFY(text.contains(QRegularExpression(u"Средний рейтинг, %\\s+61,3"_qs)));
    QVERIFY(text.contains(QRegularExpression(u"Медиана рейтинга, %\\s+нет данных"_qs)));
    QVERIFY(text.contains(u"Вопрос № 7 — строка 71, история.txt"_qs));
    QVERIFY(text.contains(u"Попыток: 3; лёгкость 0,1; различение нет данных"_qs));
    QVERIFY(text.contains(u"Слишком трудный: проверьте ключ."_qs));
    QVERIFY(text.contains(u"Ответ 3 никого не отвлекает."_qs));
    QVERIFY(text.contains(u"меньше чем в 10 попытках: 2"_qs));
    QVERIFY(text.contains(u"Страница 1 из 1"_qs));
}

// A flagged question's wording under its title, on two lines at most.
void TestClassReport::flagged_question_wording_data()
{
    QTest::addColumn<QString>("wording");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("left_out");

    QTest::addRow("short, whole") << u"В каком году основан Петербург?"_qs << u"В каком году основан Петербург?"_qs
                                  << QString();
    QString long_wording = u"Начало вопроса, которое видно в отчёте."_qs;
    for (int k = 0; k < 40; ++k)
        long_wording += u" Ещё одно длинное пояснение к вопросу номер %1."_qs.arg(k);
    long_wording += u" Конец вопроса."_qs;
    QTest::addRow("long, cut after two lines")
        << long_wording << u"Начало вопроса, которое видно в отчёте."_qs << u"Конец вопроса."_qs;
    QTest::addRow("not in the bank now: none") << QString() << QString() << QString();
}

void TestClassReport::flagged_question_wording()
{
    QFETCH(QString, wording);
    QFETCH(QString, printed);
    QFETCH(QString, left_out);

    ClassReport report = sample_report(3);
    report.flagged_wordings = {wording};
    const QString text = text_of_pdf(class_report_pdf(report)).simplified();
    const qsizetype title = text.indexOf(u"Вопрос № 7 — строка 71"_qs);
    const qsizetype figures = text.indexOf(u"Попыток: 3; лёгкость"_qs);
    QVERIFY(title >= 0 && figures > title);
    const QString between = text.mid(title, figures - title);
    if (printed.isEmpty()) {
        QCOMPARE(between.trimmed(), u"Вопрос № 7 — строка 71, история.txt"_qs);
        return;
    }
    QVERIFY2(between.contains(printed), qPrintable(between));
    if (!left_out.isEmpty()) {
        QVERIFY2(!text.contains(left_out), qPrintable(between));
        QVERIFY2(between.trimmed().endsWith(u'…'), qPrintable(between));
    }
}

void TestClassReport::initTestCase()
{
    QVERIFY(in_the_asked_locale());
}

void TestClassReport::bar_below_zero_printed_data()
{
    QTest::addColumn<qint64>("below_zero");
    QTest::addColumn<bool>("printed");
    QTest::addRow("no rating below 0: ten bars") << qint64(0) << false;
    QTest::addRow("two ratings below 0: their bar first") << qint64(2) << true;
}

void TestClassReport::bar_below_zero_printed()
{
    QFETCH(qint64, below_zero);
    QFETCH(bool, printed);
    ClassReport report = sample_report(3);
    report.test.below_zero = below_zero;
    const QString text = text_of_pdf(class_report_pdf(report));
    QVERIFY2(text.contains(QRegularExpression(u"0–9\\s+10–19"_qs)), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(u"<\\s*0\\s+0–9"_qs)) == printed, qPrintable(text));
}

void TestClassReport::reliability_over_positions_printed_data()
{
    QTest::addColumn<Figure>("alpha");
    QTest::addColumn<bool>("printed");
    // Questions drawn from a bank: only alpha over positions is there to
    // read, with the attempts of another length it left out.
    QTest::addRow("drawn from a bank") << Figure() << true;
    // The same questions: the alpha over questions stands alone.
    QTest::addRow("the same questions") << Figure(0.8) << false;
}

void TestClassReport::reliability_over_positions_printed()
{
    QFETCH(Figure, alpha);
    QFETCH(bool, printed);
    ClassReport report = sample_report(3);
    report.test.alpha = alpha;
    report.test.position_alpha = 0.712;
    report.test.position_length = 20;
    report.test.position_attempts = 3;
    report.test.position_left_out = 1;
    report.figures = file_table(*figures_table(report.test), shown::print);
    report.selections = file_table(*selections_table({{Selection::first, {3, 61.25}},
                                                      {Selection::last, {3, 70}},
                                                      {Selection::best, {3, 75.5}},
                                                      {Selection::all, {4, 65}}}),
                                   shown::print);
    const QString text = text_of_pdf(class_report_pdf(report));
    QCOMPARE(text.contains(QRegularExpression(u"Альфа Кронбаха по позициям\\s+0,71"_qs)), printed);
    QCOMPARE(text.contains(u"Попыток другой длины: 1"_qs), printed);
    // The means of each choice of attempts, whichever alpha is printed.
    QVERIFY2(text.contains(QRegularExpression(u"Первая попытка каждого ученика\\s+3\\s+61,3"_qs)), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(u"Лучшая попытка каждого ученика\\s+3\\s+75,5"_qs)));
    QVERIFY(text.contains(QRegularExpression(u"Все попытки\\s+4\\s+65"_qs)));
}

namespace {

// What poppler says of a PDF beyond its text: the page count, and any
// complaint about its structure (a cross-reference pointing elsewhere, an
// object it cannot find).
struct PdfCheck {
    QString pages;
    QString complaints;
};

PdfCheck check_pdf(const QString &path)
{
    const QString info = QString::fromUtf8(tool_output(u"pdfinfo"_qs, {path}));
    const QString complaints = QString::fromUtf8(tool_output(
        u"sh"_qs,
        {u"-c"_qs, u"pdfinfo \"$1\" 2>&1 >/dev/null; pdftotext \"$1\" - 2>&1 >/dev/null"_qs, u"sh"_qs, path}));
    const QRegularExpressionMatch pages = QRegularExpression(u"Pages:\\s+(\\d+)"_qs).match(info);
    return {pages.captured(1), complaints};
}

// The page painted at 20 dots per inch, as pdftoppm renders it.
QByteArray rendered_page(const QString &path, int page, const QString &root)
{
    const QString number = QString::number(page);
    tool_output(u"pdftoppm"_qs,
                {u"-r"_qs, u"20"_qs, u"-f"_qs, number, u"-l"_qs, number, u"-singlefile"_qs, path, root});
    QFile file(root + u".ppm"_qs);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no page %d of %s", page, qPrintable(path));
    return file.readAll();
}

} // namespace

// A long report painted in pieces on threads of their own and joined reads
// as the same report painted whole: its pages, their text and their look,
// and poppler finds nothing amiss in the joined file.
void TestClassReport::pieces_read_as_whole_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pieces");
    QTest::addRow("two pieces") << 300 << 2;
    QTest::addRow("three pieces") << 300 << 3;
    QTest::addRow("a piece a page") << 120 << 100;
    QTest::addRow("as many as the length gives") << 2500 << 0;
}

void TestClassReport::pieces_read_as_whole()
{
    QFETCH(int, rows);
    QFETCH(int, pieces);
    const ClassReport report = sample_report(rows);
    const QByteArray whole = class_report_pdf(report, 1);
    const QByteArray pieced = class_report_pdf(report, pieces);
    // Each piece has fonts of its own: the bytes are not those of the whole.
    QVERIFY(pieced != whole);
    QTemporaryDir dir;
    const QString whole_path = dir.filePath(u"whole.pdf"_qs);
    const QString pieced_path = dir.filePath(u"pieced.pdf"_qs);
    QVERIFY(write_file(whole_path, whole));
    QVERIFY(write_file(pieced_path, pieced));
    const PdfCheck whole_check = check_pdf(whole_path);
    const PdfCheck pieced_check = check_pdf(pieced_path);
    QCOMPARE(pieced_check.complaints, QString());
    QVERIFY(whole_check.pages.toInt() >= 3);
    QCOMPARE(pieced_check.pages, whole_check.pages);
    QCOMPARE(pdf_text(pieced_path), pdf_text(whole_path));
    const int pages = whole_check.pages.toInt();
    for (const int page : {1, 2, pages / 2, pages - 1, pages})
        QVERIFY2(rendered_page(pieced_path, page, dir.filePath(u"pieced"_qs))
                     == rendered_page(whole_path, page, dir.filePath(u"whole"_qs)),
                 qPrintable(QStringLiteral("page %1 of %2").arg(page).arg(pages)));
}

// Anything but QPdfWriter's own plain form is left alone: no document.
void TestClassReport::join_refuses_other_forms_data()
{
    const QByteArray pdf = class_report_pdf(sample_report(3), 1);
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::addRow("no parts") << QList<QByteArray>{};
    QTest::addRow("not a PDF") << QList<QByteArray>{QByteArrayLiteral("%PDF-1.4\nnothing here\n")};
    QTest::addRow("cut short") << QList<QByteArray>{pdf, pdf.first(pdf.size() - 40)};
    QByteArray moved = pdf;
    moved.insert(moved.indexOf("2 0 obj"), "% a comment\n");
    QTest::addRow("cross-reference pointing elsewhere") << QList<QByteArray>{moved};
    QByteArray xref_stream = pdf;
    xref_stream.replace("\nxref\n", "\nxref stream\n");
    QTest::addRow("another cross-reference") << QList<QByteArray>{pdf, xref_stream};
}

void TestClassReport::join_refuses_other_forms()
{
    QFETCH(QList<QByteArray>, parts);
    QCOMPARE(join_pdf_documents(std::vector<QByteArray>(parts.begin(), parts.end())), QByteArray());
}

QTEST_MAIN(TestClassReport)
#include "test_class_report.moc"
