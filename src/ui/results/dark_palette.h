#pragma once

// A dark desktop theme's palette, as Breeze Dark and Adwaita dark colour it:
// for the developer's screenshots on a virtual display, which has no dark
// theme, and for the tests of the results window's contrast.

#include <QPalette>

namespace kvizard {

QPalette dark_palette();

} // namespace kvizard
