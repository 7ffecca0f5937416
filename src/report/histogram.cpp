#include "report/histogram.h"

#include <algorithm>

namespace kvizard {

namespace {

// The step of the count axis: 1, 2 or 5 times a power of ten, so that
// five steps reach the highest count.
qint64 tick_step(qint64 highest)
{
    qint64 power = 1;
    while (true) {
        for (const qint64 factor : {1, 2, 5}) {
            const qint64 step = factor * power;
            if (step * 5 >= highest)
                return step;
        }
        power *= 10;
    }
}

} // namespace

HistogramGeometry histogram_geometry(const std::array<qint64, 10> &bins, const QRectF &plot, double gap_share)
{
    HistogramGeometry geometry;
    const qint64 highest = std::max<qint64>(1, *std::max_element(bins.begin(), bins.end()));
    const qint64 step = tick_step(highest);
    const qint64 top = (highest + step - 1) / step * step;
    const auto y_of = [&](qint64 value) {
        return plot.bottom() - plot.height() * static_cast<double>(value) / static_cast<double>(top);
    };
    for (qint64 value = 0; value <= top; value += step)
        geometry.ticks.push_back({value, y_of(value)});

    const double slot = plot.width() / 10;
    const double gap = slot * gap_share;
    for (size_t k = 0; k < bins.size(); ++k) {
        HistogramBar bar;
        bar.count = bins[k];
        const double left = plot.left() + slot * static_cast<double>(k) + gap / 2;
        const double y = y_of(bar.count);
        bar.rect = QRectF(left, y, slot - gap, plot.bottom() - y);
        bar.label = k == 9 ? QStringLiteral("90–100") : QStringLiteral("%1–%2").arg(10 * k).arg(10 * k + 9);
        geometry.bars.push_back(bar);
    }
    return geometry;
}

} // namespace kvizard
