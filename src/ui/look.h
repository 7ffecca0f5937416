#pragma once

// The program's look in Qt's terms: the palette's colours and the faces of
// the window and of the artwork, each picked from a list of preferred
// families by one rule.

#include "core/layout/palette.h"

#include <QColor>
#include <QFont>

namespace kvizard {

inline QColor colour_of(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// The window's face at a size in points: "MS Sans Serif" where it exists,
// else the nearest sans-serif face.
QFont program_font(double points);

// The face of the splash and the icon at a size in pixels: DejaVu Sans or
// Liberation Sans, else any sans-serif face.
QFont artwork_font(int pixel_size, QFont::Weight weight);

} // namespace kvizard
