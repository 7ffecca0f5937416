#include "ui/answer_option.h"

#include "core/layout/main_layout.h"

#include <QEvent>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>

namespace kvizard {

namespace {

struct LineSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The lines the text wraps to at the width: at word boundaries, and inside
// a word only where the word alone is wider than the box.
QList<LineSpan> wrapped_lines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<LineSpan> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

} // namespace

AnswerOption::AnswerOption(const QString &caption, QWidget *parent) : QRadioButton(parent)
{
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    set_caption(caption);
}

void AnswerOption::set_caption(const QString &text)
{
    setText(text);
    fit_caption();
}

bool AnswerOption::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

QRect AnswerOption::caption_rect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
}

void AnswerOption::fit_caption()
{
    const QRect box = caption_rect();
    caption_->setGeometry(box);
    const QString whole = text();
    const QFontMetrics metrics(font());
    const QList<LineSpan> lines = box.width() > 0 ? wrapped_lines(whole, font(), box.width()) : QList<LineSpan>{};
    const CaptionLines fit = caption_lines(int(lines.size()), box.height(), metrics.lineSpacing());
    QStringList shown;
    for (int i = 0; i < fit.shown; ++i) {
        const LineSpan line = lines[i];
        if (fit.elided && i == fit.shown - 1)
            shown << metrics.elidedText(whole.mid(line.start), Qt::ElideRight, box.width());
        else
            shown << whole.mid(line.start, line.length).trimmed();
    }
    elided_ = fit.elided;
    caption_->setText(lines.isEmpty() ? whole : shown.join(u'\n'));
    setToolTip(elided_ ? whole : QString());
    update();
}

void AnswerOption::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The mark alone: the label shows the words, and the focus frame goes
    // round them below.
    option.text.clear();
    option.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_RadioButton, option);
    if (!hasFocus() || caption_->text().isEmpty())
        return;
    const QFontMetrics metrics(font());
    int width = 0;
    const QStringList lines = caption_->text().split(u'\n');
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const QRect box = caption_->geometry();
    const int height = int(lines.size()) * metrics.lineSpacing();
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(QPalette::Window);
    // As Qt's styles frame a radio button's text.
    focus.rect = QRect(box.left(), box.top() + (box.height() - height) / 2, width, height)
                     .adjusted(-3, -2, 3, 2)
                     .intersected(rect());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

void AnswerOption::resizeEvent(QResizeEvent *event)
{
    QRadioButton::resizeEvent(event);
    fit_caption();
}

void AnswerOption::changeEvent(QEvent *event)
{
    QRadioButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LayoutDirectionChange)
        fit_caption();
}

} // namespace kvizard
