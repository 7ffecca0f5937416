#include "report/class_report_pdf.h"

#include "core/export/report_tables.h"
#include "core/stats/flag_rules.h"
#include "core/tables/figures_table.h"
#include "core/tables/value.h"
#include "core/tables/words.h"
#include "report/histogram.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <deque>
#include <memory>
#include <numeric>

namespace kvizard {

namespace {

constexpr double margin_mm = 15;
constexpr double cell_padding_mm = 1.2;

QFont face(double points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

const QColor ink(0x20, 0x20, 0x20);
const QColor muted(0x60, 0x60, 0x60);
const QColor rule(0xb0, 0xb0, 0xb0);
const QColor header_fill(0xe4, 0xe8, 0xee);
const QColor stripe_fill(0xf5, 0xf6, 0xf8);
const QColor bar_fill(0x4a, 0x7a, 0xb5);

// The measures of texts on the device, kept for both passes of the
// layout: a journal repeats its dates, times, ratings and names on
// thousands of rows, and Qt lays a text out anew for each measure, which
// took most of a class report's time. A measure kept is the one Qt gave.
class TextMeasures {
public:
    // A text's measure in the font: the height of the text wrapped at
    // width, or (wrapped false, width 0) the advance of its widest line;
    // measure() gives it the first time.
    template <typename Measure>
    double of(const QString &text, const QFont &font, bool wrapped, double width, Measure &&measure)
    {
        Entry *entry = nullptr;
        for (Entry &e : entries_)
            if (e.wrapped == wrapped && e.width == width && e.font == font) {
                entry = &e;
                break;
            }
        if (!entry)
            entry = &entries_.emplace_back(Entry{font, wrapped, width, {}});
        const auto found = entry->measures.constFind(text);
        if (found != entry->measures.cend())
            return *found;
        const double value = measure();
        entry->measures.insert(text, value);
        return value;
    }

private:
    struct Entry {
        QFont font;
        bool wrapped = false;
        double width = 0;
        QHash<QString, double> measures;
    };
    // Few: a font and a width for each column of each table.
    std::deque<Entry> entries_;
};

// The laid out lines of the table cells' texts, kept for the painting:
// the journal's dates, names, ratings and grades repeat on thousands of
// rows, and QPainter::drawText() lays out and shapes each anew, some 10 %
// of a class report's time at 100,000 attempts. A cell drawn from a kept
// layout is drawn as drawText() draws it (the PDF's page streams are the
// same): the text laid out in the painter's font and direction, left
// aligned and wrapped at the rectangle's width, and its one line drawn at
// the rectangle's top, shifted right by what the width leaves for a
// right-aligned cell. A text that drawText() would change first (line
// breaks, tabs, ampersands), one that takes two lines or leaves its
// rectangle (drawText() then clips it) is left to drawText().
class CellLayouts {
public:
    // Draws text in rect, aligned at its top and to the right or the
    // left, wrapped at its width.
    void draw(QPainter &painter, const QRectF &rect, bool right, const QString &text)
    {
        const int flags = int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop) | Qt::TextWordWrap;
        const QTextLayout *layout = text.isEmpty() ? nullptr : of(painter, rect.width(), text);
        if (!layout) {
            painter.drawText(rect, flags, text);
            return;
        }
        const QTextLine line = layout->lineAt(0);
        const double width = line.naturalTextWidth();
        const QRectF bounds(rect.x() + (right ? rect.width() - width : 0), rect.y(), width,
                            line.ascent() + line.descent());
        if (!rect.contains(bounds)) {
            painter.drawText(rect, flags, text);
            return;
        }
        line.draw(&painter, QPointF(rect.x() + (right ? rect.width() - line.horizontalAdvance() : 0), rect.y()));
    }

private:
    // The text's layout in the painter's font at the width, made the first
    // time; null for a text left to drawText().
    const QTextLayout *of(QPainter &painter, double width, const QString &text)
    {
        const QFont &font = painter.font();
        Entry *entry = nullptr;
        for (Entry &e : entries_)
            if (e.width == width && e.direction == painter.layoutDirection() && e.font == font) {
                entry = &e;
                break;
            }
        if (!entry)
            entry = &entries_.emplace_back(Entry{font, painter.layoutDirection(), width, {}});
        const auto found = entry->layouts.constFind(text);
        if (found != entry->layouts.cend())
            return found->get();
        // Texts that come once or twice (the journal's times) are not worth
        // keeping past a point, nor are they to take the room of others.
        if (kept_ >= most_kept || entry->layouts.size() >= most_kept_of_a_column || !plain(text))
            return nullptr;
        auto layout = std::make_shared<QTextLayout>(text, font, painter.device());
        QTextOption option = layout->textOption();
        option.setTextDirection(painter.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(std::max(0.0, width));
            line.setPosition(QPointF(0, 0));
        }
        const bool one_line = line.isValid() && !layout->createLine().isValid();
        layout->endLayout();
        ++kept_;
        entry->layouts.insert(text, one_line ? std::move(layout) : nullptr);
        return one_line ? entry->layouts.value(text).get() : nullptr;
    }

    // What drawText() draws as it stands: no character that it replaces
    // or treats apart.
    static bool plain(const QString &text)
    {
        for (const QChar c : text)
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c == QChar(0x9c) || c == QChar::LineSeparator
                || c == QChar::ParagraphSeparator)
                return false;
        return true;
    }

    static constexpr int most_kept = 20000;
    static constexpr qsizetype most_kept_of_a_column = 8192;
    struct Entry {
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        double width = 0;
        QHash<QString, std::shared_ptr<QTextLayout>> layouts;
    };
    std::deque<Entry> entries_;
    int kept_ = 0;
};

// Lays the report out from top to bottom, page by page. Run once without a
// painter to count the pages, then again with one to paint them, so that
// each page can say how many there are.
class Pages {
public:
    Pages(QPagedPaintDevice &device, QPainter *painter, int total, TextMeasures &measures,
          const PageProgress *progress = nullptr)
        : device_(device), painter_(painter), total_(total), measures_(measures), progress_(progress)
    {
        const double width = device.width();
        const double height = device.height();
        const double margin = mm(margin_mm);
        body_ = QRectF(margin, margin, width - 2 * margin, height - 2 * margin - mm(6));
        footer_y_ = height - margin;
        y_ = body_.top();
        if (painter_ && progress_ && *progress_)
            (*progress_)(page_, total_);
    }

    double mm(double millimetres) const { return millimetres * device_.logicalDpiY() / 25.4; }
    double width() const { return body_.width(); }
    int page() const { return page_; }

    // Room for height more on this page, or a new page.
    void need(double height)
    {
        if (y_ + height > body_.bottom() && y_ > body_.top())
            new_page();
    }

    void skip(double height) { y_ += height; }

    double text_height(const QString &text, const QFont &font, double width) const
    {
        return measures_.of(text, font, true, width, [&] {
            const QFontMetricsF metrics(font, &device_);
            return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
        });
    }

    // The text on at most two lines of the width, cut with «…» where it
    // is longer.
    QString two_lines(const QString &text, const QFont &font, double width) const
    {
        const QFontMetricsF metrics(font, &device_);
        const QString flat = text.simplified();
        if (metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, flat).height()
            <= 2 * metrics.lineSpacing() + 1)
            return flat;
        // Cut from the end until two lines hold it and the ellipsis.
        qsizetype keep = flat.size();
        while (keep > 0
               && metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, flat.first(keep) + u'…').height()
                   > 2 * metrics.lineSpacing() + 1)
            keep -= std::max<qsizetype>(1, keep / 16);
        return flat.first(std::max<qsizetype>(keep, 0)).trimmed() + u'…';
    }

    double text_width(const QString &text, const QFont &font) const
    {
        return measures_.of(text, font, false, 0, [&] {
            double widest = 0;
            const QFontMetricsF metrics(font, &device_);
            for (const QString &line : text.split(u'\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            return widest;
        });
    }

    void paragraph(const QString &text, const QFont &font, const QColor &colour = ink, double indent = 0)
    {
        const double height = text_height(text, font, width() - indent);
        need(height);
        if (painter_) {
            painter_->setFont(font);
            painter_->setPen(colour);
            painter_->drawText(QRectF(body_.left() + indent, y_, width() - indent, height), Qt::TextWordWrap, text);
        }
        y_ += height;
    }

    // An item of a list: a bullet, and its text's lines beside it.
    static double bullet_indent(const Pages &pages) { return pages.mm(7); }

    void bullet(const QString &text, const QFont &font)
    {
        const double indent = bullet_indent(*this);
        const double height = text_height(text, font, width() - indent);
        need(height);
        if (painter_) {
            painter_->setFont(font);
            painter_->setPen(ink);
            painter_->drawText(QRectF(body_.left() + mm(3), y_, mm(4), height), Qt::AlignLeft | Qt::AlignTop,
                               QStringLiteral("•"));
        }
        paragraph(text, font, ink, indent);
    }

    // A heading stays with the first lines after it.
    void heading(const QString &text)
    {
        const QFont font = face(13, true);
        need(text_height(text, font, width()) + mm(30));
        skip(mm(5));
        paragraph(text, font);
        skip(mm(2));
    }

    void table(const Table &table, double most_width);
    void histogram(const std::array<qint64, 10> &bins, qint64 below_zero);

    // Ends the last page.
    void finish() { footer(); }

private:
    void new_page()
    {
        footer();
        if (painter_)
            device_.newPage();
        ++page_;
        y_ = body_.top();
        if (painter_ && progress_ && *progress_)
            (*progress_)(page_, total_);
    }

    void footer()
    {
        if (!painter_)
            return;
        const QFont font = face(8);
        painter_->setFont(font);
        painter_->setPen(muted);
        const QString text = QStringLiteral("Страница %1 из %2").arg(page_).arg(total_);
        painter_->drawText(QRectF(body_.left(), footer_y_ - mm(5), width(), mm(5)), Qt::AlignHCenter | Qt::AlignBottom,
                           text);
    }

    QPagedPaintDevice &device_;
    QPainter *painter_;
    int total_;
    TextMeasures &measures_;
    CellLayouts cells_;
    // Told of each page painted; null for none.
    const PageProgress *progress_;
    int page_ = 1;
    QRectF body_;
    double footer_y_ = 0;
    double y_ = 0;
};

void Pages::table(const Table &table, double most_width)
{
    const QFont body = face(8.5);
    const QFont bold = face(8.5, true);
    const double pad = mm(cell_padding_mm);
    const size_t columns = table.header.size();
    if (columns == 0)
        return;

    // Each column as wide as its widest text; a column of texts gives way
    // when the table would be wider than the page, its texts then wrapping.
    // A column of texts never gets narrower than its longest word.
    std::vector<double> natural(columns, 0);
    std::vector<double> least(columns, 0);
    std::vector<bool> textual(columns, false);
    std::vector<bool> numeric(columns, false);
    const auto longest_word = [this](const QString &text, const QFont &font) {
        double widest = 0;
        for (const QStringView word : QStringView(text).split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, text_width(word.toString(), font));
        return widest;
    };
    for (size_t c = 0; c < columns; ++c) {
        natural[c] = text_width(table.header[c], bold) + 2 * pad;
        least[c] = longest_word(table.header[c], bold) + 2 * pad;
    }
    for (const auto *rows : {&table.rows, &table.footer})
        for (const TableRow &row : *rows)
            for (size_t c = 0; c < columns && c < row.size(); ++c) {
                const QString text = cell_text(row[c]);
                natural[c] = std::max(natural[c], text_width(text, body) + 2 * pad);
                textual[c] = textual[c] || row[c].kind == Cell::Kind::text;
                numeric[c] = numeric[c] || row[c].kind == Cell::Kind::number;
                if (row[c].kind == Cell::Kind::text)
                    least[c] = std::max(least[c], longest_word(text, body) + 2 * pad);
            }
    const double room = std::min(most_width, width());
    std::vector<double> widths = natural;
    double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (total > room) {
        double fixed = 0;
        double flexible = 0;
        for (size_t c = 0; c < columns; ++c)
            (textual[c] ? flexible : fixed) += natural[c];
        const double left = std::max(room - fixed, room * 0.3);
        // The columns whose share would cut a word keep its width; the
        // others share what remains, in proportion to their texts.
        std::vector<bool> pinned(columns, false);
        for (size_t pass = 0; pass < columns; ++pass) {
            double shared = 0;
            double kept = 0;
            for (size_t c = 0; c < columns; ++c)
                if (textual[c])
                    (pinned[c] ? kept : shared) += pinned[c] ? least[c] : natural[c];
            bool more = false;
            for (size_t c = 0; c < columns; ++c) {
                if (!textual[c])
                    continue;
                widths[c] = pinned[c] || shared <= 0 ? least[c] : natural[c] * std::max(left - kept, 0.0) / shared;
                if (!pinned[c] && widths[c] < least[c]) {
                    pinned[c] = true;
                    more = true;
                }
            }
            if (!more)
                break;
        }
        total = std::accumulate(widths.begin(), widths.end(), 0.0);
    }
    // A table of a few columns keeps its widths; a wide one fills the page.
    if (total < room && total > room * 0.7) {
        for (double &w : widths)
            w *= room / total;
        total = room;
    }

    const auto row_height = [&](const std::vector<QString> &texts, const QFont &font) {
        double height = 0;
        for (size_t c = 0; c < columns; ++c)
            height = std::max(height, text_height(texts[c], font, widths[c] - 2 * pad));
        return height + 2 * pad;
    };
    const auto texts_of = [&](const TableRow &row) {
        std::vector<QString> texts(columns);
        for (size_t c = 0; c < columns && c < row.size(); ++c)
            texts[c] = cell_text(row[c]);
        return texts;
    };
    const double left = body_.left();
    // A rule above each row, drawn over the fills, and one below the last
    // row of each page.
    const auto rule_at = [&](double y) {
        if (!painter_)
            return;
        painter_->setPen(QPen(rule, mm(0.15)));
        painter_->drawLine(QPointF(left, y), QPointF(left + total, y));
    };
    const auto draw = [&](const std::vector<QString> &texts, const TableRow *row, const QFont &font, double height,
                          const QColor &fill) {
        if (painter_) {
            if (fill.isValid())
                painter_->fillRect(QRectF(left, y_, total, height), fill);
            painter_->setFont(font);
            painter_->setPen(ink);
            double x = left;
            for (size_t c = 0; c < columns; ++c) {
                // Numbers and the heads of columns of numbers to the right.
                const bool number =
                    row ? c < row->size() && (*row)[c].kind == Cell::Kind::number : numeric[c] && !textual[c];
                cells_.draw(*painter_, QRectF(x + pad, y_ + pad, widths[c] - 2 * pad, height - 2 * pad), number,
                            texts[c]);
                x += widths[c];
            }
            rule_at(y_);
        }
        y_ += height;
    };

    const std::vector<QString> header(table.header.begin(), table.header.end());
    const double header_height = row_height(header, bold);
    const auto draw_header = [&] { draw(header, nullptr, bold, header_height, header_fill); };
    const double first_row = table.rows.empty() ? 0 : row_height(texts_of(table.rows.front()), body);
    need(header_height + first_row);
    draw_header();
    size_t k = 0;
    for (const auto *rows : {&table.rows, &table.footer}) {
        const bool footer_rows = rows == &table.footer;
        for (const TableRow &row : *rows) {
            const std::vector<QString> texts = texts_of(row);
            const QFont &font = footer_rows ? bold : body;
            const double height = row_height(texts, font);
            if (y_ + height > body_.bottom()) {
                rule_at(y_);
                new_page();
                draw_header();
            }
            draw(texts, &row, font, height, k++ % 2 == 1 ? stripe_fill : QColor());
        }
    }
    rule_at(y_);
}

void Pages::histogram(const std::array<qint64, 10> &bins, qint64 below_zero)
{
    const QFont small = face(8);
    const double height = mm(62);
    need(height);
    // Room for the count marks at the left, the bins' labels and the
    // axis title below.
    const QRectF area(body_.left(), y_, std::min(width(), mm(150)), height);
    const QRectF plot(area.left() + mm(12), area.top() + mm(6), area.width() - mm(14), area.height() - mm(18));
    const HistogramGeometry geometry = histogram_geometry(bins, below_zero, plot);
    if (painter_) {
        painter_->setFont(small);
        for (const HistogramTick &tick : geometry.ticks) {
            painter_->setPen(QPen(tick.value == 0 ? ink : rule, mm(tick.value == 0 ? 0.25 : 0.12)));
            painter_->drawLine(QPointF(plot.left(), tick.y), QPointF(plot.right(), tick.y));
            painter_->setPen(muted);
            painter_->drawText(QRectF(area.left(), tick.y - mm(2.5), mm(10), mm(5)), Qt::AlignRight | Qt::AlignVCenter,
                               QString::number(tick.value));
        }
        for (const HistogramBar &bar : geometry.bars) {
            painter_->fillRect(bar.rect, bar_fill);
            painter_->setPen(muted);
            painter_->drawText(QRectF(bar.rect.left() - mm(2), plot.bottom() + mm(1), bar.rect.width() + mm(4), mm(4)),
                               Qt::AlignHCenter | Qt::AlignTop, bar.label);
            if (bar.count > 0) {
                painter_->setPen(ink);
                painter_->drawText(QRectF(bar.rect.left(), bar.rect.top() - mm(4.5), bar.rect.width(), mm(4)),
                                   Qt::AlignHCenter | Qt::AlignBottom, QString::number(bar.count));
            }
        }
        painter_->setPen(muted);
        painter_->drawText(QRectF(plot.left(), plot.bottom() + mm(6), plot.width(), mm(5)), Qt::AlignHCenter,
                           QStringLiteral("Рейтинг, %"));
        painter_->drawText(QRectF(area.left(), area.top(), mm(40), mm(5)), Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("Попыток"));
    }
    y_ += height;
}

// A question's figure as files write it, to a hundredth.
QString figure_text(const std::optional<double> &value)
{
    return cell_text(file_cell(Value::figure(value, 2, 2)));
}

void lay_out(const ClassReport &report, Pages &pages)
{
    pages.paragraph(QStringLiteral("Отчёт по тесту"), face(18, true));
    pages.skip(pages.mm(2));
    const QFont text = face(10.5);
    const QFont small = face(8.5);
    if (report.bank_path.isEmpty()) {
        pages.paragraph(QStringLiteral("Банк: не известен (нет записей ответов)"), text);
    } else {
        pages.paragraph(QStringLiteral("Банк: %1").arg(file_name_of(report.bank_path)), face(10.5, true));
        if (file_name_of(report.bank_path) != report.bank_path)
            pages.paragraph(report.bank_path, small, muted);
    }
    const QString period = period_text(report.first_day, report.last_day);
    pages.paragraph(QStringLiteral("Период: %1").arg(period.isEmpty() ? QStringLiteral("даты не известны") : period),
                    text);
    pages.paragraph(QStringLiteral("Попыток в журнале: %1").arg(report.journal_attempts), text);
    pages.paragraph(QStringLiteral("Попыток в показателях и вопросах: %1 (%2, с записью ответов)")
                        .arg(report.test.attempts)
                        .arg(report.selection_text),
                    text);
    pages.paragraph(QStringLiteral("Баллы: %1.").arg(report.scoring_text), text);
    for (const QString &note : report.notes)
        pages.paragraph(note, small, muted);

    const QString no_attempts = QStringLiteral("Нет попыток с записью ответов.");
    pages.heading(QStringLiteral("Показатели теста"));
    if (report.test.attempts == 0)
        pages.paragraph(no_attempts, text);
    else
        pages.table(report.figures, pages.mm(130));
    // Why there is no alpha, which the table gives as no figure, or what
    // an alpha below 0 means.
    if (report.test.attempts > 0 && !report.test.reliability_note.isEmpty())
        pages.paragraph(report.test.reliability_note, small, muted);
    if (report.test.attempts > 0 && position_printed(report.test)) {
        const QString note = position_note_text(report.test);
        if (!note.isEmpty())
            pages.paragraph(note, small, muted);
    }
    if (report.test.attempts > 0 && !report.selections.rows.empty()) {
        pages.skip(pages.mm(2));
        pages.table(report.selections, pages.mm(130));
    }
    for (const QString &line : report.school_figures)
        pages.paragraph(line, text);
    if (report.test.attempts > 0 && !report.classes.rows.empty()) {
        pages.skip(pages.mm(2));
        pages.table(report.classes, pages.width());
        if (!report.classes_off.isEmpty())
            pages.paragraph(
                QStringLiteral("Успеваемость, качество знаний и СОУ не считаются: %1.").arg(report.classes_off), small,
                muted);
    }

    pages.heading(QStringLiteral("Распределение рейтингов"));
    if (report.test.attempts == 0)
        pages.paragraph(no_attempts, text);
    else
        pages.histogram(report.test.bins, report.test.below_zero);

    pages.heading(QStringLiteral("Журнал"));
    if (report.journal.rows.empty())
        pages.paragraph(QStringLiteral("В журнале нет строк."), text);
    else
        pages.table(report.journal, pages.width());

    // Where the bank has topics.
    if (!report.topics.header.empty()) {
        pages.heading(QStringLiteral("Результаты по темам"));
        pages.table(report.topics, pages.width());
        for (const QString &note : report.topic_notes)
            pages.paragraph(note, small, muted);
    }

    pages.heading(QStringLiteral("Вопросы с замечаниями"));
    if (report.flagged.empty())
        pages.paragraph(report.test.attempts == 0 ? no_attempts : QStringLiteral("Замечаний к вопросам нет."), text);
    const QFont title_face = face(10, true);
    const QFont reason_face = face(9.5);
    const QFont wording_face = face(9.5, false, true);
    for (size_t q = 0; q < report.flagged.size(); ++q) {
        const QuestionStatistics &question = report.flagged[q];
        const QString wording = q < report.flagged_wordings.size() && !report.flagged_wordings[q].isEmpty()
            ? pages.two_lines(report.flagged_wordings[q], wording_face, pages.width())
            : QString();
        const QString title = QStringLiteral("Вопрос № %1 — строка %2, %3")
                                  .arg(question.number)
                                  .arg(question.line)
                                  .arg(file_name_of(question.bank_path));
        const QString figures = QStringLiteral("Попыток: %1; лёгкость %2; различение %3; эффективность %4")
                                    .arg(question.attempts)
                                    .arg(figure_text(question.facility), figure_text(question.discrimination),
                                         figure_text(question.efficiency));
        // A question and its reasons on one page.
        double height = pages.mm(3) + pages.text_height(title, title_face, pages.width())
            + pages.text_height(figures, small, pages.width())
            + (wording.isEmpty() ? 0 : pages.text_height(wording, wording_face, pages.width()));
        for (const Flag &flag : question.flags)
            height += pages.text_height(flag.reason, reason_face, pages.width() - Pages::bullet_indent(pages));
        pages.need(height);
        pages.skip(pages.mm(3));
        pages.paragraph(title, title_face);
        if (!wording.isEmpty())
            pages.paragraph(wording, wording_face);
        pages.paragraph(figures, small, muted);
        for (const Flag &flag : question.flags)
            pages.bullet(flag.reason, reason_face);
    }
    if (report.few_attempt_questions > 0) {
        pages.skip(pages.mm(2));
        pages.paragraph(QStringLiteral("Вопросов, на которые ответили меньше чем в %1 попытках: %2. Их показатели "
                                       "не оцениваются: мало данных.")
                            .arg(flag_rules::minimum_attempts)
                            .arg(report.few_attempt_questions),
                        text);
    }
    pages.finish();
}

} // namespace

void paint_class_report(const ClassReport &report, QPagedPaintDevice &device, const PageProgress &progress)
{
    TextMeasures measures;
    Pages counting(device, nullptr, 0, measures);
    lay_out(report, counting);
    QPainter painter(&device);
    Pages pages(device, &painter, counting.page(), measures, &progress);
    lay_out(report, pages);
}

QByteArray class_report_pdf(const ClassReport &report, const PageProgress &progress)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(report.bank_path.isEmpty()
                            ? QStringLiteral("Отчёт по тесту")
                            : QStringLiteral("Отчёт по тесту: %1").arg(file_name_of(report.bank_path)));
        writer.setCreator(QStringLiteral("Kvizard"));
        paint_class_report(report, writer, progress);
    }
    return bytes;
}

} // namespace kvizard
