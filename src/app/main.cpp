#include "app/check_command.h"
#include "app/kvizard_app.h"
#include "app/qt_platform.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

bool is_check(int argc, char **argv)
{
    return argc > 1 && std::strcmp(argv[1], "--check") == 0;
}

int check(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(2);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return kvizard::run_check(args, QCoreApplication::applicationDirPath(), out, err);
}

} // namespace

int main(int argc, char **argv)
{
    if (is_check(argc, argv))
        return check(argc, argv);

    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The program ends by its own procedures only: hiding the main window
    // while the chart is shown must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Everything on screen is Russian, the standard buttons of the boxes too.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);

    kvizard::QtMessageBoxes boxes;
    kvizard::SystemClock clock;
    kvizard::Mt19937Random random;
    kvizard::LocalFileSystem files;
    kvizard::QtProgramExit exit;
    kvizard::QtScreen screen;
    kvizard::KvizardApp kvizard({boxes, clock, random, files, exit, screen}, QCoreApplication::applicationDirPath());
    boxes.set_parent(&kvizard.f1());
    if (!kvizard.start_up())
        return exit.requested().value_or(1);
    kvizard.f1().show();
    return app.exec();
}
