#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace kvizard {

// The splash picture shown over the main window in idle mode, drawn at the
// given size (the design size is 800 x 600).
QPixmap paint_splash(QSize size);

// The program's icon, drawn at the usual sizes (16, 24, 32, 48, 64, 128, 256).
QIcon program_icon();

// One size of the icon, for writing icon files.
QPixmap paint_icon(int size);

} // namespace kvizard
