#pragma once

// The program's colours, for the windows, the chart and the artwork alike.

#include <QtGlobal>

namespace kvizard {

struct Rgb {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

namespace palette {
// The main window's controls and the chart's background.
inline constexpr Rgb lavender{160, 160, 204};
// The chart's bars and the artwork's marks.
inline constexpr Rgb dark_lavender{102, 102, 153};
inline constexpr Rgb pale_lavender{228, 228, 243};
// A chosen answer in the artwork.
inline constexpr Rgb chosen_lavender{200, 200, 228};
// The artwork's lettering.
inline constexpr Rgb ink{62, 62, 108};
// Disabled text: readable on lavender, and still plainly not black.
inline constexpr Rgb disabled_text{100, 100, 130};
// The name box of the results screen.
inline constexpr Rgb name_grey{192, 192, 192};
inline constexpr Rgb black{0, 0, 0};
} // namespace palette

} // namespace kvizard

namespace kvizard {

// WCAG 2.1's relative luminance of an sRGB colour, from 0 (black) to 1
// (white).
double relative_luminance(Rgb colour);

// WCAG 2.1's contrast ratio of two colours, (L1 + 0.05) / (L2 + 0.05) with
// the lighter first: from 1 (the same) to 21 (black on white). Text reads
// at level AA from 4.5.
double contrast_ratio(Rgb first, Rgb second);

inline constexpr double readable_contrast = 4.5;

} // namespace kvizard
