#pragma once

// How the results window shows a cell's Mark: a light colour behind it, or
// a colour of its text.

#include "core/tables/value.h"

#include <QColor>
#include <QString>

namespace kvizard {

// Invalid where the mark has none.
QColor mark_background(Mark mark);
QColor mark_foreground(Mark mark);
// What the mark means in words, for a screen reader and for whoever does
// not tell its colour; empty where the mark says nothing of the value.
QString mark_words(Mark mark);

} // namespace kvizard
