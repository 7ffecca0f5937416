#include "report/paper_sections.h"

#include "core/layout/page_flow.h"
#include "core/version.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextDocument>

namespace kvizard::paper {

QString paper_family()
{
    for (const QString &name : {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")})
        if (QFontDatabase::hasFamily(name))
            return name;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QString points_word(qint64 points)
{
    const qint64 n = points < 0 ? -points : points;
    if (n % 10 == 1 && n % 100 != 11)
        return QStringLiteral("балл");
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
        return QStringLiteral("балла");
    return QStringLiteral("баллов");
}

QString points_word_from(qint64 points)
{
    const qint64 n = points < 0 ? -points : points;
    return n % 10 == 1 && n % 100 != 11 ? QStringLiteral("балла") : QStringLiteral("баллов");
}

QString signed_points(qint64 points)
{
    return points < 0 ? u'\u2212' + QString::number(-points) : QString::number(points);
}

Pages::Pages(QIODevice &device, const QString &title) : writer_(&device), family_(paper_family())
{
    writer_.setPageSize(QPageSize(QPageSize::A4));
    writer_.setPageMargins(QMarginsF(18, 14, 18, 10), QPageLayout::Millimeter);
    writer_.setResolution(resolution);
    writer_.setTitle(title);
    writer_.setCreator(QStringLiteral("Kvizard " KVIZARD_VERSION));
}

void paint_section(Pages &pages, Section &section)
{
    const double width = pages.width();
    const double body = pages.height() - Pages::mm(footer_mm);

    // A document higher than a page is laid out in page-high slices, its
    // lines kept whole, and fills whole pages.
    std::vector<bool> sliced(section.blocks.size(), false);
    std::vector<double> heights;
    for (size_t i = 0; i < section.blocks.size(); ++i) {
        Block &block = section.blocks[i];
        if (block.document) {
            block.height = block.document->size().height();
            if (block.height > body) {
                block.document->setPageSize(QSizeF(width, body));
                block.height = block.document->pageCount() * body;
                sliced[i] = true;
            }
        }
        heights.push_back(block.height);
    }
    const PageFlow flow = flow_blocks(heights, body, 0, 0, section.gap);

    struct Piece {
        size_t block;
        qint32 slice;
        double top;
    };
    std::vector<std::vector<Piece>> on_page(static_cast<size_t>(flow.page_count));
    for (size_t i = 0; i < section.blocks.size(); ++i) {
        const BlockPlace &place = flow.places[i];
        const qint32 slices = sliced[i] ? section.blocks[i].document->pageCount() : 1;
        for (qint32 s = 0; s < slices; ++s)
            on_page[static_cast<size_t>(place.page + s)].push_back({i, s, s == 0 ? place.top : 0});
    }

    QPainter &painter = pages.painter();
    for (qint32 page = 0; page < flow.page_count; ++page) {
        pages.next_page();
        for (const Piece &piece : on_page[static_cast<size_t>(page)]) {
            const Block &block = section.blocks[piece.block];
            painter.save();
            painter.translate(0, piece.top);
            if (block.document) {
                const QRectF slice(0, piece.slice * body, width, sliced[piece.block] ? body : block.height);
                painter.translate(0, -slice.top());
                block.document->drawContents(&painter, slice);
            } else {
                block.paint(painter);
            }
            painter.restore();
        }
        painter.setPen(faint);
        painter.setFont(pages.font(9));
        painter.drawText(QRectF(0, body, width, Pages::mm(footer_mm)), Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("%1 · страница %2 из %3").arg(section.name).arg(page + 1).arg(flow.page_count));
    }
}

QTextCharFormat char_format(const QFont &font, const QColor &colour)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(colour);
    return format;
}
} // namespace kvizard::paper
