#pragma once

// How the results window shows a cell's Mark: a light colour behind it, or
// a colour of its text, and never the colour alone: a sign beside the
// text where the text does not say it, and words for a screen reader.

#include "core/tables/value.h"

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>

namespace kvizard {

// Invalid where the mark has none.
QColor mark_background(Mark mark);
QColor mark_foreground(Mark mark);
// What the mark means in words, for a screen reader and for whoever does
// not tell its colour; empty where the mark says nothing of the value.
QString mark_words(Mark mark);
// The sign shown after a cell's text on the screen: «✓» for the best
// points, «✗» for others, «≠» for a value the bank now gives otherwise;
// empty for the rest, whose texts say what they are.
QString mark_sign(Mark mark);

// A cell's text as the screen shows it: its model's text with its mark's
// sign after it.
QString shown_text(const QModelIndex &index);

// Draws a cell of a ColumnModel with its mark's sign after its text; the
// model's texts, and so the exports, stay as they are.
class MarkDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace kvizard
