#pragma once

// Where the blocks of a printed section go on its pages: the questions of
// a variant, the questions of a proof sheet, the rows of an answer grid.
// Lengths are in any one unit (the PDF pages use their device's pixels).

#include <QtGlobal>

#include <span>
#include <vector>

namespace kvizard {

struct BlockPlace {
    // 0 for the section's first page.
    qint32 page = 0;
    // From the top of the page's body.
    double top = 0;
};

struct PageFlow {
    // One place per block, in order.
    std::vector<BlockPlace> places;
    qint32 page_count = 1;
};

// The body of each page is body_height high; the first page's blocks start
// at first_top (below a heading), later pages' at later_top (below a
// repeated line of column heads, or 0). Blocks follow one another gap
// apart and are never split: a block that does not fit in what is left of
// a page goes to the next. A block higher than a later page's room
// (body_height - later_top) starts at later_top of a page of its own, runs
// on over as many pages as it needs, that room on each, and the next block
// follows where it ends.
PageFlow flow_blocks(std::span<const double> heights, double body_height, double first_top, double later_top,
                     double gap);

} // namespace kvizard
