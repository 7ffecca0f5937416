#pragma once

// How the results window shows a cell's Mark: a light colour behind it, a
// colour of its text, or its text struck through, and never the colour
// alone: a sign beside the text where the text does not say it, and words
// for a screen reader.

#include "core/tables/value.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStyledItemDelegate>

namespace kvizard {

// Invalid where the mark has none. The colours are those of a light
// window; shade_on() and readable_text() make them the palette's.
QColor mark_background(Mark mark);
QColor mark_foreground(Mark mark);
// Whether the text is struck through: an attempt left out of the figures.
bool mark_struck(Mark mark);
// A topic's rating as a shading, from red at 0 % through yellow at 50 % to
// green at 100 %.
QColor rating_shade(double rating);

// A shading made for a white base, as it falls on the palette's base: the
// same on white, the same hue on a dark base; weakened where the
// palette's text would not read on it at readable_contrast.
QColor shade_on(const QColor &light_shade, const QPalette &palette);
// A text's colour on background: colour (the palette's text where
// invalid), brought toward the palette's text until it reads at
// readable_contrast.
QColor readable_text(const QColor &colour, const QColor &background, const QPalette &palette);
// What the mark means in words, for a screen reader and for whoever does
// not tell its colour; empty where the mark says nothing of the value.
QString mark_words(Mark mark);
// The sign shown after a cell's text on the screen: «✓» for the best
// points, «✗» for others, «≠» for a value the bank now gives otherwise;
// empty for the rest, whose texts say what they are.
QString mark_sign(Mark mark);
// What the screen says after a row's name for the marks of a whole row
// that only a shading would show otherwise: «(повторное сохранение)»,
// «(не сохранена)», «(без имени ученика)»; empty for the rest.
QString row_sign(Mark mark);
// The sign that the screen shows after the cell's text (mark_sign() or
// row_sign()), or empty.
QString cell_sign(const QModelIndex &index);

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
