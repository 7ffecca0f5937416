#pragma once

// Twips (1/1440 inch), the unit the windows are designed in, and their
// conversion to pixels for the screen's twips per pixel X (horizontal) and
// Y (vertical).

#include <QPointF>
#include <QRect>

namespace kvizard {

struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;

    friend bool operator==(const TwipsRect &, const TwipsRect &) = default;
};

// A length in twips as whole pixels at `twips_per_pixel`.
inline int whole_pixels(float twips, float twips_per_pixel)
{
    return qRound(twips / twips_per_pixel);
}

// A place in twips as whole pixels, each value rounded on its own.
inline QRect whole_pixels(const TwipsRect &r, float x, float y)
{
    return QRect(whole_pixels(r.left, x), whole_pixels(r.top, y), whole_pixels(r.width, x), whole_pixels(r.height, y));
}

// A point in twips as pixels, not rounded (for drawing).
inline QPointF pixel_point(float left, float top, float x, float y)
{
    return QPointF(left / x, top / y);
}

} // namespace kvizard
