#pragma once

// The pages of the paper PDFs (kvizard --print, the sheets of work on
// mistakes): A4 in the program's own sans-serif face, the blocks of a
// section laid out down its pages and never split where they fit on one,
// and each page's foot naming its section and page number.

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace kvizard::paper {

// The PDF's coordinates, in dots per inch.
inline constexpr int resolution = 1200;

inline const QColor ink(0, 0, 0);
inline const QColor faint(110, 110, 110);

// The height of a page's foot, below the body.
inline constexpr double footer_mm = 8;

// The program's sans-serif face, as the window's (Liberation Sans, which
// the package depends on), else DejaVu Sans, else the system's.
QString paper_family();

// The word after a number of points: 1 балл, 2 балла, 5 баллов.
QString points_word(qint64 points);
// The same after "от" or "из": от 1 балла, из 5 баллов.
QString points_word_from(qint64 points);

// A number of points with a typographic minus.
QString signed_points(qint64 points);

// One PDF: A4 pages with their margins, and the painter that draws them.
// Lengths are in the PDF's dots; the painter's origin is the top-left
// corner inside the margins.
class Pages {
public:
    Pages(QIODevice &device, const QString &title);

    bool begin() { return painter_.begin(&writer_); }
    bool end() { return painter_.end(); }

    // Starts the next page; the first page is there already.
    void next_page()
    {
        if (started_)
            writer_.newPage();
        started_ = true;
    }

    QPainter &painter() { return painter_; }
    QPaintDevice &device() { return writer_; }
    double width() const { return writer_.width(); }
    double height() const { return writer_.height(); }
    static double mm(double millimetres) { return millimetres * resolution / 25.4; }
    // Lengths in the formats of a text document (widths, margins,
    // paddings) are in pixels of 96 to the inch, which its layout scales to
    // the device.
    static double format_mm(double millimetres) { return millimetres * 96 / 25.4; }

    QFont font(double points, QFont::Weight weight = QFont::Normal) const
    {
        QFont font(family_);
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(points);
        font.setWeight(weight);
        return font;
    }

    // The height of text wrapped to width in font.
    double text_height(const QFont &font, const QString &text, double width)
    {
        return QFontMetricsF(font, &writer_).boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
    }

    QString elided(const QFont &font, const QString &text, double width)
    {
        return QFontMetricsF(font, &writer_).elidedText(text, Qt::ElideRight, width);
    }

    // A text document laid out for these pages, as wide as a page. Its
    // makers fill it within one edit block: it is laid out again after
    // each edit otherwise.
    std::shared_ptr<QTextDocument> document(const QFont &font)
    {
        auto document = std::make_shared<QTextDocument>();
        document->setUndoRedoEnabled(false);
        document->documentLayout()->setPaintDevice(&writer_);
        document->setDefaultFont(font);
        document->setDocumentMargin(0);
        document->setTextWidth(width());
        return document;
    }

private:
    QPdfWriter writer_;
    QPainter painter_;
    QString family_;
    bool started_ = false;
};

// What a section places on its pages: a heading, a question, a row.
struct Block {
    double height = 0;
    // Either a document, which may run over pages when it is too high for
    // one, or a painting with the block's top-left corner at the origin.
    std::shared_ptr<QTextDocument> document;
    std::function<void(QPainter &)> paint;
};

// Pages that belong together and are numbered together: a variant, its
// answer sheet, a key, the proof sheet.
struct Section {
    // What each page's foot names before its page number.
    QString name;
    std::vector<Block> blocks;
    double gap = 0;
};

// Paints the section's blocks from a new page on, and the foot of each of
// its pages: "name · страница k из n".
void paint_section(Pages &pages, Section &section);

QTextCharFormat char_format(const QFont &font, const QColor &colour = ink);

} // namespace kvizard::paper
