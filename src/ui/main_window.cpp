#include "ui/main_window.h"

namespace kvizard {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("f1"));
    setWindowTitle(QStringLiteral("Kvizard"));
    resize(800, 600);
}

} // namespace kvizard
