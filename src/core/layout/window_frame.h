#pragma once

// A top-level window's outer size, which includes the window manager's
// frame (title bar and border), and the client area inside that frame, in
// pixels.

#include <QMargins>
#include <QSize>

namespace kvizard {

// The client area that gives a window the outer size `outer` inside the
// frame `frame` (the frame's width on each side). It is never lower than
// `least_height`: where the frame is so tall that the window's lowest
// controls would be cut off, the window is made taller than `outer` instead.
// Nothing is left below 0 by a frame wider or taller than `outer`.
QSize client_size(QSize outer, QMargins frame, int least_height = 0);

} // namespace kvizard
