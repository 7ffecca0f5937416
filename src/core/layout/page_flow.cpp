#include "core/layout/page_flow.h"

#include <cmath>

namespace kvizard {

PageFlow flow_blocks(std::span<const double> heights, double body_height, double first_top, double later_top,
                     double gap)
{
    PageFlow flow;
    flow.places.reserve(heights.size());
    // What a page below later_top holds: the slices of a block too high
    // for it are that high.
    const double page_room = body_height - later_top;
    qint32 page = 0;
    double top = first_top;
    // Whether the page holds a block already, so that a gap goes before
    // the next one.
    bool occupied = false;
    for (const double height : heights) {
        double at = occupied ? top + gap : top;
        const bool too_high = height > page_room;
        if ((occupied && at + height > body_height) || (too_high && at != later_top)) {
            ++page;
            at = later_top;
        }
        flow.places.push_back({page, at});
        if (!too_high) {
            top = at + height;
        } else {
            const auto pages = static_cast<qint32>(std::ceil(height / page_room));
            page += pages - 1;
            top = later_top + (height - (pages - 1) * page_room);
        }
        occupied = true;
    }
    flow.page_count = page + 1;
    return flow;
}

} // namespace kvizard
