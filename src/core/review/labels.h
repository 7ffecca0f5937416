#pragma once

// The texts the results window puts in its cells: figures that may be
// undefined, shares, and the short name of each flag.

#include "core/stats/statistics.h"

#include <QString>

#include <optional>

namespace kvizard {

// What a figure shows when it is not defined.
inline constexpr QStringView no_figure = u"мало данных";

// A figure with `decimals` digits after the point, rounded; no_figure when
// it is not defined.
QString figure_text(std::optional<double> value, int decimals);

// A fraction in whole per cent, "45 %".
QString percent_text(double fraction);

// A flag in a few words, for a table's cell; the reason tells the rest.
QString flag_label(FlagCode code);

} // namespace kvizard
