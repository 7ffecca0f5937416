#pragma once

// How the results window shows a cell's Mark: a light colour behind it, a
// colour of its text, or its text struck through.

#include "core/tables/value.h"

#include <QColor>

namespace kvizard {

// Invalid where the mark has none.
QColor mark_background(Mark mark);
QColor mark_foreground(Mark mark);
// Whether the text is struck through: an attempt left out of the figures.
bool mark_struck(Mark mark);

} // namespace kvizard
