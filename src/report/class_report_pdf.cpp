#include "report/class_report_pdf.h"

#include "core/export/report_tables.h"
#include "core/stats/flag_rules.h"
#include "core/tables/figures_table.h"
#include "core/tables/value.h"
#include "core/tables/words.h"
#include "report/histogram.h"
#include "report/pdf_join.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <latch>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace kvizard {

namespace {

constexpr double margin_mm = 15;
constexpr double cell_padding_mm = 1.2;
// A long report is painted in pieces of at least this many pages, at
// most this many pieces at once.
constexpr int pages_of_a_piece = 16;
constexpr int most_pieces = 8;
// A long table's rows are measured in pieces of at least this many.
constexpr size_t rows_of_a_piece = 256;
constexpr size_t flagged_of_a_piece = 16;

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
    // measure() gives it the first time, from the font's metrics on the
    // device.
    template <typename Measure>
    double of(const QString &text, const QFont &font, bool wrapped, double width, const QPaintDevice &device,
              Measure &&measure)
    {
        Entry *entry = nullptr;
        for (Entry &e : entries_)
            if (e.wrapped == wrapped && e.width == width && e.font == font) {
                entry = &e;
                break;
            }
        if (!entry)
            entry = &entries_.emplace_back(Entry{font, wrapped, width, {}, {}});
        const auto found = entry->measures.constFind(text);
        if (found != entry->measures.cend())
            return *found;
        // Made from the caller's font: a font's metrics are not to be
        // shared with another thread, as a copy of the measures would.
        if (!entry->metrics.on)
            entry->metrics.on.emplace(font, &device);
        const double value = measure(*entry->metrics.on);
        entry->measures.insert(text, value);
        return value;
    }

    // Takes in the measures of another, made on another thread.
    void add(const TextMeasures &other)
    {
        for (const Entry &theirs : other.entries_) {
            Entry *entry = nullptr;
            for (Entry &e : entries_)
                if (e.wrapped == theirs.wrapped && e.width == theirs.width && e.font == theirs.font) {
                    entry = &e;
                    break;
                }
            if (!entry)
                entry = &entries_.emplace_back(Entry{theirs.font, theirs.wrapped, theirs.width, {}, {}});
            for (auto it = theirs.measures.cbegin(); it != theirs.measures.cend(); ++it)
                entry->measures.insert(it.key(), it.value());
        }
        for (auto it = other.cuts_.cbegin(); it != other.cuts_.cend(); ++it)
            cuts_.insert(it.key(), it.value());
    }

    // A text cut to its lines (Pages::two_lines()), by what it was cut to
    // fit.
    std::optional<QString> cut(const QString &key) const
    {
        const auto found = cuts_.constFind(key);
        return found == cuts_.cend() ? std::nullopt : std::optional<QString>(*found);
    }

    void set_cut(const QString &key, const QString &cut) { cuts_.insert(key, cut); }

    // Whether the text is one line of glyphs of the font itself, no
    // fallback's: not empty nor blank, nothing that breaks or replaces,
    // and narrower than the line (fits()).
    template <typename Fits>
    bool one_line(const QString &text, const QFont &font, Fits &&fits)
    {
        bool seen = false;
        Own *own = own_of(font);
        for (const QChar c : text) {
            signed char &plain = own->plain[c.unicode()];
            if (plain < 0) {
                const bool apart = c == u'\n' || c == u'\r' || c == u'\t' || c == u'&' || c.isSurrogate()
                    || c.category() == QChar::Other_Format || c == QChar::LineSeparator
                    || c == QChar::ParagraphSeparator || c == QChar(0x9c) || c == QChar(0xad);
                plain = !apart && own->raw.supportsCharacter(c) ? 1 : 0;
            }
            if (plain == 0)
                return false;
            seen = seen || !c.isSpace();
        }
        return seen && fits();
    }

    // The height of one such line in the font at the width, once measured.
    std::optional<double> line_height(const QFont &font, double width)
    {
        const Own *own = own_of(font);
        for (const auto &[at, height] : own->line_heights)
            if (at == width)
                return height;
        return std::nullopt;
    }

    void set_line_height(const QFont &font, double width, double height)
    {
        own_of(font)->line_heights.emplace_back(width, height);
    }

private:
    // A font's own glyphs, and the height of its lines at each width.
    struct Own {
        QFont font;
        QRawFont raw;
        std::vector<std::pair<double, double>> line_heights;
        // Whether each character is the font's own and drawn as it is:
        // 1, 0, or -1 for not asked yet.
        std::vector<signed char> plain = std::vector<signed char>(65536, -1);
    };
    Own *own_of(const QFont &font)
    {
        for (Own &own : owns_)
            if (own.font == font)
                return &own;
        return &owns_.emplace_back(Own{font, QRawFont::fromFont(font), {}});
    }

    // The metrics of an entry's font, made once rather than for each
    // measure (each making looks the font up again, under a lock that all
    // threads share); left behind when the measures are copied.
    struct Metrics {
        std::optional<QFontMetricsF> on;
        Metrics() = default;
        Metrics(const Metrics &) {}
        Metrics &operator=(const Metrics &)
        {
            on.reset();
            return *this;
        }
    };
    struct Entry {
        QFont font;
        bool wrapped = false;
        double width = 0;
        QHash<QString, double> measures;
        Metrics metrics;
    };
    // Few: a font and a width for each column of each table.
    std::deque<Entry> entries_;
    QHash<QString, QString> cuts_;
    // A thread's own, as the metrics: not copied.
    struct Owns : std::deque<Own> {
        Owns() = default;
        Owns(const Owns &) : std::deque<Own>() {}
        Owns &operator=(const Owns &)
        {
            clear();
            return *this;
        }
    };
    Owns owns_;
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
    // The glyphs of a row's cells, drawn at once when the row is done: one
    // text object in the PDF for each font rather than one for each cell,
    // at the places each cell's own drawing gives its glyphs.
    class Row {
    public:
        void add(const QGlyphRun &run, QPointF origin)
        {
            Run *into = nullptr;
            for (Run &r : runs_)
                if (r.font == run.rawFont()) {
                    into = &r;
                    break;
                }
            if (!into)
                into = &runs_.emplace_back(Run{run.rawFont(), {}, {}});
            into->glyphs.append(run.glyphIndexes());
            for (const QPointF &position : run.positions())
                into->positions.append(position + origin);
        }

        void draw(QPainter &painter)
        {
            for (const Run &r : runs_) {
                QGlyphRun run;
                run.setRawFont(r.font);
                run.setGlyphIndexes(r.glyphs);
                run.setPositions(r.positions);
                painter.drawGlyphRun(QPointF(0, 0), run);
            }
            runs_.clear();
        }

    private:
        struct Run {
            QRawFont font;
            QList<quint32> glyphs;
            QList<QPointF> positions;
        };
        std::vector<Run> runs_;
    };

    // Draws text in rect, aligned at its top and to the right or the
    // left, wrapped at its width; its glyphs go with the row's.
    void draw(QPainter &painter, const QRectF &rect, bool right, const QString &text, Row &row)
    {
        if (text.isEmpty())
            return;
        const int flags = int((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop) | Qt::TextWordWrap;
        Laid one_off;
        const Laid *laid = of(painter, rect.width(), text, one_off);
        if (!laid) {
            painter.drawText(rect, flags, text);
            return;
        }
        const QRectF bounds(rect.x() + (right ? rect.width() - laid->width : 0), rect.y(), laid->width, laid->height);
        if (!rect.contains(bounds)) {
            painter.drawText(rect, flags, text);
            return;
        }
        const QPointF origin(rect.x() + (right ? rect.width() - laid->advance : 0), rect.y());
        for (const QGlyphRun &run : laid->runs)
            row.add(run, origin);
    }

private:
    // A text's one line: its glyphs where the layout puts them, and its
    // measures.
    struct Laid {
        QList<QGlyphRun> runs;
        double width = 0;
        double advance = 0;
        double height = 0;
    };

    // The text laid out in the painter's font at the width, kept the first
    // time, or laid out into one_off when it is not to be kept; null for a
    // text left to drawText().
    const Laid *of(QPainter &painter, double width, const QString &text, Laid &one_off)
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
        if (!plain(text))
            return nullptr;
        // Texts that come once or twice (the journal's times) are not worth
        // keeping past a point, nor are they to take the room of others.
        const bool keep = kept_ < most_kept && entry->layouts.size() < most_kept_of_a_column;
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
        std::shared_ptr<Laid> laid;
        if (one_line) {
            laid = std::make_shared<Laid>();
            const QTextLine first = layout->lineAt(0);
            laid->runs = first.glyphRuns();
            laid->width = first.naturalTextWidth();
            laid->advance = first.horizontalAdvance();
            laid->height = first.ascent() + first.descent();
        }
        if (!keep) {
            if (!laid)
                return nullptr;
            one_off = std::move(*laid);
            return &one_off;
        }
        ++kept_;
        entry->layouts.insert(text, laid);
        return laid.get();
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
        QHash<QString, std::shared_ptr<Laid>> layouts;
    };
    std::deque<Entry> entries_;
    int kept_ = 0;
};

// A table as the counting pass laid it out: its columns' widths and its
// rows' heights, so that painting finds where each row goes without making
// and measuring the texts of the rows it does not paint.
struct TableLayout {
    std::vector<double> widths;
    std::vector<bool> textual;
    std::vector<bool> numeric;
    double total = 0;
    double header_height = 0;
    // The rows', then the footer's.
    std::vector<double> row_heights;
};

// The pages a pass paints, from first to last; a pass without a painter
// paints none.
struct PageRange {
    int first = 1;
    int last = std::numeric_limits<int>::max();
};

// Runs work(0) to work(pieces - 1) at once, the first on this thread, the
// others on the pool's threads, or on threads of their own where there is
// no pool. A pool's threads keep the fonts they have loaded from one piece
// to the next: each thread loads and matches its fonts for itself.
template <typename Work>
void in_pieces(QThreadPool *pool, size_t pieces, const Work &work)
{
    if (!pool) {
        std::vector<std::thread> threads;
        for (size_t p = 1; p < pieces; ++p)
            threads.emplace_back([&work, p] { work(p); });
        work(0);
        for (std::thread &thread : threads)
            thread.join();
        return;
    }
    std::latch left(std::ptrdiff_t(pieces - 1));
    for (size_t p = 1; p < pieces; ++p)
        pool->start([&work, &left, p] {
            work(p);
            left.count_down();
        });
    work(0);
    left.wait();
}

// Lays the report out from top to bottom, page by page. Run once without a
// painter to count the pages and lay the tables out, then again with one to
// paint them (all, or a range of them), so that each page can say how many
// there are.
class Pages {
public:
    Pages(QPagedPaintDevice &device, QPainter *painter, int total, TextMeasures &measures,
          std::vector<TableLayout> &tables, const PageProgress *progress = nullptr, PageRange range = {})
        : device_(device), painter_(painter), total_(total), measures_(measures), tables_(tables), progress_(progress),
          range_(range)
    {
        const double width = device.width();
        const double height = device.height();
        const double margin = mm(margin_mm);
        body_ = QRectF(margin, margin, width - 2 * margin, height - 2 * margin - mm(6));
        footer_y_ = height - margin;
        y_ = body_.top();
        if (painting() && progress_ && *progress_)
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
        return text_height_in(measures_, text, font, width);
    }

    double text_height_in(TextMeasures &measures, const QString &text, const QFont &font, double width) const
    {
        // A text of one line in the font's own glyphs is as high as any
        // other such line: a table's rows are mostly these.
        if (measures.one_line(text, font, [&] { return text_width_in(measures, text, font) < width - 0.01; })) {
            const std::optional<double> height = measures.line_height(font, width);
            if (height)
                return *height;
            const double measured = measure_height(measures, text, font, width);
            measures.set_line_height(font, width, measured);
            return measured;
        }
        return measure_height(measures, text, font, width);
    }

    double measure_height(TextMeasures &measures, const QString &text, const QFont &font, double width) const
    {
        return measures.of(text, font, true, width, device_, [&](const QFontMetricsF &metrics) {
            return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
        });
    }

    // The text on at most two lines of the width, cut with «…» where it
    // is longer; cut once for all passes.
    QString two_lines(const QString &text, const QFont &font, double width) const
    {
        const QString key = QString::number(width) + u'\n' + font.key() + u'\n' + text;
        const std::optional<QString> kept = measures_.cut(key);
        if (kept)
            return *kept;
        const QString cut = cut_to_two_lines(text, font, width);
        measures_.set_cut(key, cut);
        return cut;
    }

    QString cut_to_two_lines(const QString &text, const QFont &font, double width) const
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

    double text_width(const QString &text, const QFont &font) const { return text_width_in(measures_, text, font); }

    double text_width_in(TextMeasures &measures, const QString &text, const QFont &font) const
    {
        return measures.of(text, font, false, 0, device_, [&](const QFontMetricsF &metrics) {
            double widest = 0;
            for (const QString &line : text.split(u'\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            return widest;
        });
    }

    void paragraph(const QString &text, const QFont &font, const QColor &colour = ink, double indent = 0)
    {
        const double height = text_height(text, font, width() - indent);
        need(height);
        if (painting()) {
            set_font(font);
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
        if (painting()) {
            set_font(font);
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

    // Takes in, once, what other threads measured ahead (set_ahead()).
    void take_measures_ahead()
    {
        if (ahead_) {
            ahead_();
            ahead_ = {};
        }
    }
    void set_ahead(std::function<void()> ahead) { ahead_ = std::move(ahead); }

    // Where a long table's rows are measured; none for threads of their own.
    void set_pool(QThreadPool *pool) { pool_ = pool; }

    // Ends the last page.
    void finish() { footer(); }

private:
    // The painter's font, set only when it changes: QPainter makes a new
    // font for the device at each setFont(), and each new font is looked
    // up again when text is drawn.
    void set_font(const QFont &font)
    {
        if (font_set_ && painted_font_ == font)
            return;
        painter_->setFont(font);
        painted_font_ = font;
        font_set_ = true;
    }

    // Whether this page is painted.
    bool painting() const { return painter_ && page_ >= range_.first && page_ <= range_.last; }

    // Past the last page painted: the rest is not laid out.
    bool past_range() const { return painter_ && page_ > range_.last; }

    void new_page()
    {
        footer();
        // The device's pages are those of the range.
        if (painting() && page_ < range_.last)
            device_.newPage();
        ++page_;
        y_ = body_.top();
        if (painting() && progress_ && *progress_)
            (*progress_)(page_, total_);
    }

    TableLayout lay_out_table(const Table &table, double most_width);

    void footer()
    {
        if (!painting())
            return;
        const QFont font = face(8);
        set_font(font);
        painter_->setPen(muted);
        const QString text = QStringLiteral("Страница %1 из %2").arg(page_).arg(total_);
        painter_->drawText(QRectF(body_.left(), footer_y_ - mm(5), width(), mm(5)), Qt::AlignHCenter | Qt::AlignBottom,
                           text);
    }

    QPagedPaintDevice &device_;
    QPainter *painter_;
    int total_;
    TextMeasures &measures_;
    // Made by the pass without a painter, read by those with one.
    std::vector<TableLayout> &tables_;
    size_t next_table_ = 0;
    CellLayouts cells_;
    CellLayouts::Row glyphs_;
    QFont painted_font_;
    bool font_set_ = false;
    std::function<void()> ahead_;
    QThreadPool *pool_ = nullptr;
    // Told of each page painted; null for none.
    const PageProgress *progress_;
    PageRange range_;
    int page_ = 1;
    QRectF body_;
    double footer_y_ = 0;
    double y_ = 0;
};

TableLayout Pages::lay_out_table(const Table &table, double most_width)
{
    const double pad = mm(cell_padding_mm);
    const size_t columns = table.header.size();
    std::vector<const TableRow *> rows;
    rows.reserve(table.rows.size() + table.footer.size());
    for (const auto *part : {&table.rows, &table.footer})
        for (const TableRow &row : *part)
            rows.push_back(&row);
    const size_t footer_from = table.rows.size();

    // A long table's rows are measured in pieces at once, each piece with
    // measures and fonts of its own: Qt's fonts are not to be shared
    // between threads. The widths and heights are those of one pass.
    const size_t pieces =
        rows.size() >= 2 * rows_of_a_piece ? std::min<size_t>(most_pieces, rows.size() / rows_of_a_piece) : 1;
    std::vector<TextMeasures> own(pieces > 1 ? pieces : 0, measures_);
    const auto measures_of = [&](size_t p) -> TextMeasures & { return pieces > 1 ? own[p] : measures_; };
    const auto rows_of = [&](size_t p) { return std::pair(rows.size() * p / pieces, rows.size() * (p + 1) / pieces); };
    const auto longest_word = [this](TextMeasures &measures, const QString &text, const QFont &font) {
        double widest = 0;
        for (const QStringView word : QStringView(text).split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, text_width_in(measures, word.toString(), font));
        return widest;
    };

    // Each column as wide as its widest text; a column of texts gives way
    // when the table would be wider than the page, its texts then wrapping.
    // A column of texts never gets narrower than its longest word.
    struct Found {
        std::vector<double> natural;
        std::vector<double> least;
        std::vector<char> textual;
        std::vector<char> numeric;
    };
    std::vector<Found> found(pieces,
                             Found{std::vector<double>(columns, 0), std::vector<double>(columns, 0),
                                   std::vector<char>(columns, 0), std::vector<char>(columns, 0)});
    in_pieces(pool_, pieces, [&](size_t p) {
        const QFont body = face(8.5);
        TextMeasures &measures = measures_of(p);
        Found &piece = found[p];
        const auto [from, to] = rows_of(p);
        for (size_t r = from; r < to; ++r) {
            const TableRow &row = *rows[r];
            for (size_t c = 0; c < columns && c < row.size(); ++c) {
                const QString text = cell_text(row[c]);
                piece.natural[c] = std::max(piece.natural[c], text_width_in(measures, text, body) + 2 * pad);
                piece.textual[c] = piece.textual[c] || row[c].kind == Cell::Kind::text;
                piece.numeric[c] = piece.numeric[c] || row[c].kind == Cell::Kind::number;
                if (row[c].kind == Cell::Kind::text)
                    piece.least[c] = std::max(piece.least[c], longest_word(measures, text, body) + 2 * pad);
            }
        }
    });
    const QFont body = face(8.5);
    const QFont bold = face(8.5, true);
    std::vector<double> natural(columns, 0);
    std::vector<double> least(columns, 0);
    std::vector<bool> textual(columns, false);
    std::vector<bool> numeric(columns, false);
    for (size_t c = 0; c < columns; ++c) {
        natural[c] = text_width(table.header[c], bold) + 2 * pad;
        least[c] = longest_word(measures_, table.header[c], bold) + 2 * pad;
        for (const Found &piece : found) {
            natural[c] = std::max(natural[c], piece.natural[c]);
            least[c] = std::max(least[c], piece.least[c]);
            textual[c] = textual[c] || piece.textual[c];
            numeric[c] = numeric[c] || piece.numeric[c];
        }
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

    const auto row_height = [&](TextMeasures &measures, const std::vector<QString> &texts, const QFont &font) {
        double height = 0;
        for (size_t c = 0; c < columns; ++c)
            height = std::max(height, text_height_in(measures, texts[c], font, widths[c] - 2 * pad));
        return height + 2 * pad;
    };
    const auto texts_of = [&](const TableRow &row) {
        std::vector<QString> texts(columns);
        for (size_t c = 0; c < columns && c < row.size(); ++c)
            texts[c] = cell_text(row[c]);
        return texts;
    };
    TableLayout layout;
    const std::vector<QString> header(table.header.begin(), table.header.end());
    layout.header_height = row_height(measures_, header, bold);
    layout.row_heights.resize(rows.size());
    in_pieces(pool_, pieces, [&](size_t p) {
        const QFont piece_body = face(8.5);
        const QFont piece_bold = face(8.5, true);
        TextMeasures &measures = measures_of(p);
        const auto [from, to] = rows_of(p);
        for (size_t r = from; r < to; ++r)
            layout.row_heights[r] =
                row_height(measures, texts_of(*rows[r]), r >= footer_from ? piece_bold : piece_body);
        // The piece's texts are let go on its own thread.
        if (pieces > 1)
            measures = TextMeasures();
    });
    layout.widths = std::move(widths);
    layout.textual = std::move(textual);
    layout.numeric = std::move(numeric);
    layout.total = total;
    return layout;
}

void Pages::table(const Table &table, double most_width)
{
    const QFont body = face(8.5);
    const QFont bold = face(8.5, true);
    const double pad = mm(cell_padding_mm);
    const size_t columns = table.header.size();
    if (columns == 0)
        return;
    // Laid out by the pass without a painter, which comes first.
    if (next_table_ >= tables_.size())
        tables_.push_back(lay_out_table(table, most_width));
    const TableLayout &layout = tables_[next_table_++];
    const std::vector<double> &widths = layout.widths;
    const std::vector<bool> &textual = layout.textual;
    const std::vector<bool> &numeric = layout.numeric;
    const double total = layout.total;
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
        if (!painting())
            return;
        painter_->setPen(QPen(rule, mm(0.15)));
        painter_->drawLine(QPointF(left, y), QPointF(left + total, y));
    };
    const auto draw = [&](const std::vector<QString> &texts, const TableRow *row, const QFont &font, double height,
                          const QColor &fill) {
        if (painting()) {
            if (fill.isValid())
                painter_->fillRect(QRectF(left, y_, total, height), fill);
            set_font(font);
            painter_->setPen(ink);
            double x = left;
            for (size_t c = 0; c < columns; ++c) {
                // Numbers and the heads of columns of numbers to the right.
                const bool number =
                    row ? c < row->size() && (*row)[c].kind == Cell::Kind::number : numeric[c] && !textual[c];
                cells_.draw(*painter_, QRectF(x + pad, y_ + pad, widths[c] - 2 * pad, height - 2 * pad), number,
                            texts[c], glyphs_);
                // A head's cells apart, as they always were: its glyphs'
                // places then come to the same to the last digit.
                if (!row)
                    glyphs_.draw(*painter_);
                x += widths[c];
            }
            glyphs_.draw(*painter_);
            rule_at(y_);
        }
        y_ += height;
    };

    const std::vector<QString> header(table.header.begin(), table.header.end());
    const double header_height = layout.header_height;
    const auto draw_header = [&] { draw(header, nullptr, bold, header_height, header_fill); };
    const double first_row = table.rows.empty() ? 0 : layout.row_heights.front();
    need(header_height + first_row);
    draw_header();
    size_t k = 0;
    const std::vector<QString> none;
    for (const auto *rows : {&table.rows, &table.footer}) {
        const bool footer_rows = rows == &table.footer;
        for (const TableRow &row : *rows) {
            if (past_range())
                return;
            const QFont &font = footer_rows ? bold : body;
            const double height = layout.row_heights[k];
            if (y_ + height > body_.bottom()) {
                rule_at(y_);
                new_page();
                draw_header();
            }
            // The texts of a row are made only where it is painted.
            draw(painting() ? texts_of(row) : none, &row, font, height, k % 2 == 1 ? stripe_fill : QColor());
            ++k;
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
    if (painting()) {
        set_font(small);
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

struct FlaggedFaces {
    QFont title = face(10, true);
    QFont reason = face(9.5);
    QFont wording = face(9.5, false, true);
    QFont small = face(8.5);
};

struct FlaggedTexts {
    QString title;
    QString wording;
    QString figures;
};

// The texts of the q-th flagged question: its title, its wording cut to
// two lines (none where the bank does not have it now), its figures.
FlaggedTexts flagged_texts(const ClassReport &report, size_t q, const Pages &pages, const FlaggedFaces &faces)
{
    const QuestionStatistics &question = report.flagged[q];
    FlaggedTexts texts;
    if (q < report.flagged_wordings.size() && !report.flagged_wordings[q].isEmpty())
        texts.wording = pages.two_lines(report.flagged_wordings[q], faces.wording, pages.width());
    texts.title = QStringLiteral("Вопрос № %1 — строка %2, %3")
                      .arg(question.number)
                      .arg(question.line)
                      .arg(file_name_of(question.bank_path));
    texts.figures = QStringLiteral("Попыток: %1; лёгкость %2; различение %3; эффективность %4")
                        .arg(question.attempts)
                        .arg(figure_text(question.facility), figure_text(question.discrimination),
                             figure_text(question.efficiency));
    return texts;
}

// The height of a flagged question with its reasons.
double flagged_height(const QuestionStatistics &question, const QString &title, const QString &wording,
                      const QString &figures, const Pages &pages, const FlaggedFaces &faces)
{
    double height = pages.mm(3) + pages.text_height(title, faces.title, pages.width())
        + pages.text_height(figures, faces.small, pages.width())
        + (wording.isEmpty() ? 0 : pages.text_height(wording, faces.wording, pages.width()));
    for (const Flag &flag : question.flags)
        height += pages.text_height(flag.reason, faces.reason, pages.width() - Pages::bullet_indent(pages));
    return height;
}

// Measures the flagged questions' texts in pieces at once, while the pass
// that counts the pages lays out what comes before them: a bank's hundreds
// of flagged questions are measured one by one there otherwise. The
// pieces' measures, for the counting pass to take in.
std::vector<TextMeasures> measure_flagged(const ClassReport &report, QPagedPaintDevice &device,
                                          const TextMeasures &measures, QThreadPool &pool)
{
    const size_t count = report.flagged.size();
    const size_t pieces =
        count >= 2 * flagged_of_a_piece ? std::min<size_t>(most_pieces, count / flagged_of_a_piece) : 1;
    if (pieces < 2)
        return {};
    std::vector<TextMeasures> own(pieces, measures);
    in_pieces(&pool, pieces, [&](size_t p) {
        std::vector<TableLayout> tables;
        Pages pages(device, nullptr, 0, own[p], tables);
        const FlaggedFaces faces;
        for (size_t q = count * p / pieces; q < count * (p + 1) / pieces; ++q) {
            const auto [title, wording, figures] = flagged_texts(report, q, pages, faces);
            flagged_height(report.flagged[q], title, wording, figures, pages, faces);
        }
    });
    return own;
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
    pages.take_measures_ahead();
    if (report.flagged.empty())
        pages.paragraph(report.test.attempts == 0 ? no_attempts : QStringLiteral("Замечаний к вопросам нет."), text);
    const FlaggedFaces faces;
    for (size_t q = 0; q < report.flagged.size(); ++q) {
        const QuestionStatistics &question = report.flagged[q];
        const auto [title, wording, figures] = flagged_texts(report, q, pages, faces);
        const QFont &title_face = faces.title;
        const QFont &reason_face = faces.reason;
        const QFont &wording_face = faces.wording;
        // A question and its reasons on one page.
        const double height = flagged_height(question, title, wording, figures, pages, faces);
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
    std::vector<TableLayout> tables;
    Pages counting(device, nullptr, 0, measures, tables);
    lay_out(report, counting);
    QPainter painter(&device);
    Pages pages(device, &painter, counting.page(), measures, tables, &progress);
    lay_out(report, pages);
}

QByteArray class_report_pdf(const ClassReport &report, const PageProgress &progress)
{
    return class_report_pdf(report, 0, progress);
}

QByteArray class_report_pdf(const ClassReport &report, int pieces, const PageProgress &progress)
{
    const QString title = report.bank_path.isEmpty()
        ? QStringLiteral("Отчёт по тесту")
        : QStringLiteral("Отчёт по тесту: %1").arg(file_name_of(report.bank_path));
    const auto set_up = [&title](QPdfWriter &writer) {
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kvizard"));
    };
    const auto whole = [&] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            set_up(writer);
            paint_class_report(report, writer, progress);
        }
        return bytes;
    };

    QThreadPool pool;
    pool.setMaxThreadCount(most_pieces);
    TextMeasures measures;
    std::vector<TableLayout> tables;
    int total = 0;
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        set_up(writer);
        std::vector<TextMeasures> flagged;
        std::thread measuring([&, copy = measures] { flagged = measure_flagged(report, writer, copy, pool); });
        Pages counting(writer, nullptr, 0, measures, tables);
        counting.set_pool(&pool);
        counting.set_ahead([&] {
            measuring.join();
            for (const TextMeasures &piece : flagged)
                measures.add(piece);
        });
        lay_out(report, counting);
        counting.take_measures_ahead();
        total = counting.page();
    }
    if (pieces <= 0)
        pieces = std::clamp(total / pages_of_a_piece, 1, most_pieces);
    pieces = std::clamp(pieces, 1, total);
    if (pieces == 1)
        return whole();

    // Each piece paints its pages into a document of its own on a thread
    // of its own; the pieces depend on the pages alone, so that the file is
    // the same whatever the machine.
    std::vector<QByteArray> parts(static_cast<size_t>(pieces));
    std::vector<PageRange> ranges(static_cast<size_t>(pieces));
    std::vector<std::atomic<int>> begun(static_cast<size_t>(pieces));
    std::mutex mutex;
    std::condition_variable told;
    for (int p = 0; p < pieces; ++p)
        ranges[size_t(p)] = {1 + int(qint64(p) * total / pieces), int(qint64(p + 1) * total / pieces)};
    std::atomic<int> finished = 0;
    const auto paint_piece = [&](size_t p) {
        TextMeasures own = measures;
        const PageProgress one_more = [&, p](int, int) {
            begun[p].fetch_add(1);
            const std::lock_guard lock(mutex);
            told.notify_one();
        };
        QBuffer buffer(&parts[p]);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            set_up(writer);
            QPainter painter(&writer);
            Pages pages(writer, &painter, total, own, tables, &one_more, ranges[p]);
            lay_out(report, pages);
        }
        finished.fetch_add(1);
        const std::lock_guard lock(mutex);
        told.notify_one();
    };
    for (size_t p = 0; p < size_t(pieces); ++p)
        pool.start([&paint_piece, p] { paint_piece(p); });
    // Each page told as it is begun, in order, from the calling thread.
    int next = 1;
    const auto tell = [&] {
        for (; next <= total; ++next) {
            size_t p = 0;
            while (ranges[p].last < next)
                ++p;
            if (begun[p].load() < next - ranges[p].first + 1)
                return;
            progress(next, total);
        }
    };
    {
        std::unique_lock lock(mutex);
        while (true) {
            if (progress)
                tell();
            if (finished.load() == pieces)
                break;
            told.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    if (progress)
        for (; next <= total; ++next)
            progress(next, total);
    QByteArray joined = join_pdf_documents(parts);
    if (joined.isEmpty())
        return whole();
    return joined;
}

} // namespace kvizard
