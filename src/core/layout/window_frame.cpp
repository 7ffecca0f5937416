#include "core/layout/window_frame.h"

#include <algorithm>

namespace kvizard {

QSize client_size(QSize outer, QMargins frame, int least_height)
{
    const int width = outer.width() - frame.left() - frame.right();
    const int height = outer.height() - frame.top() - frame.bottom();
    return QSize(std::max(width, 0), std::max({height, least_height, 0}));
}

} // namespace kvizard
