#pragma once

// What one page of the answer chart draws, in order, in twips of the chart
// window's drawing area (origin top-left, y downwards): the axes with their
// arrow heads, the per-cent scale, and for up to ten test positions a
// numbered three-dimensional bar whose height is the share of the
// question's best score that the chosen answer earned.

#include "core/bank/records.h"
#include "core/layout/palette.h"

#include <QString>

#include <vector>

namespace kvizard {

inline constexpr Rgb chart_black = palette::black;
inline constexpr Rgb bar_face = palette::dark_lavender;

struct ChartOp {
    enum class Kind { line, outline, filled_box, text };
    Kind kind = Kind::line;
    // A line's ends, a box's opposite corners, a text's top-left corner
    // (x2 and y2 unused).
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    Rgb colour = chart_black;
    QString text;
};

struct ChartPage {
    std::vector<ChartOp> ops;
    bool prev_enabled = false;
    bool next_enabled = false;
};

// The page that starts at position `current` for a screen of width x height
// twips. Computed in double precision; handed out as 32-bit floats.
ChartPage chart_page(float width, float height, qint32 current, const TestBank &bank, const TestSession &session);

// The page as words, for a screen reader that cannot read the bars: each
// position with the per cent of its best score that the answer earned.
QString chart_page_description(qint32 current, const TestBank &bank, const TestSession &session);

} // namespace kvizard
