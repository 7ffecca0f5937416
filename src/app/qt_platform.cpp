#include "app/qt_platform.h"

#include "core/text/text_file.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <chrono>

#include <langinfo.h>

namespace kvizard {

BoxAnswer QtMessageBoxes::show(const MessageBox &box)
{
    QMessageBox dialog(parent_);
    dialog.setWindowTitle(box.title.isEmpty() ? QStringLiteral("Kvizard") : box.title);
    dialog.setText(box.text);
    dialog.setIcon(box.icon == BoxIcon::information ? QMessageBox::Information : QMessageBox::NoIcon);
    if (box.buttons == BoxButtons::yes_no) {
        dialog.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        dialog.setDefaultButton(QMessageBox::Yes);
    } else {
        dialog.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = dialog.exec();
    if (box.buttons == BoxButtons::ok)
        return BoxAnswer::ok;
    return answer == QMessageBox::Yes ? BoxAnswer::yes : BoxAnswer::no;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::steady_ms() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemClock::pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool LocalFileSystem::file_exists(const QString &path) const
{
    return is_ordinary_file(path);
}

QByteArray LocalFileSystem::text_codeset() const
{
    // QCoreApplication has set the locale from the environment by now.
    return QByteArray(nl_langinfo(CODESET));
}

float QtScreen::twips_per_pixel_x() const
{
    return static_cast<float>(1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX());
}

float QtScreen::twips_per_pixel_y() const
{
    return static_cast<float>(1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchY());
}

QRect QtScreen::geometry() const
{
    return QGuiApplication::primaryScreen()->geometry();
}

void QtProgramExit::exit(int status)
{
    status_ = status;
    QCoreApplication::exit(status);
}

} // namespace kvizard
