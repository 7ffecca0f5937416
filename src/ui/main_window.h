#pragma once

#include <QMainWindow>

namespace kvizard {

// The main window f1: where a test is taken and its results shown.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace kvizard
