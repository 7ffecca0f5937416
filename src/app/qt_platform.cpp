#include "app/qt_platform.h"

#include "core/text/text_file.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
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

QString QtResultsShell::open_file_name(QWidget *parent, const QString &title, const QString &folder,
                                       const QString &filters)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filters);
}

QString QtResultsShell::documents_folder() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

bool QtResultsShell::ask_text(QWidget *parent, const QString &title, const QString &label, QString &text)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    // A long question on a few lines, so that at large fonts the box stays
    // within the screen with its buttons.
    (void)dialog.sizeHint(); // lays the dialog out, with its label
    for (QLabel *shown : dialog.findChildren<QLabel *>())
        shown->setWordWrap(true);
    if (dialog.layout())
        dialog.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : 800;
    const int width = std::min(widest, dialog.fontMetrics().averageCharWidth() * 60);
    dialog.resize(width, dialog.layout() ? dialog.layout()->totalHeightForWidth(width) : dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

QString QtResultsShell::data_folder() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}

QString QtResultsShell::save_file_name(QWidget *parent, const QString &title, const QString &suggested,
                                       const QString &filters, QString *chosen_filter)
{
    return QFileDialog::getSaveFileName(parent, title, suggested, filters, chosen_filter);
}

bool QtResultsShell::print(QWidget *parent, const QString &document_name,
                           const std::function<void(QPagedPaintDevice &)> &paint, QString &error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document_name);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать: %1").arg(document_name));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!printer.isValid()) {
        error = QStringLiteral("принтер %1 недоступен").arg(printer.printerName());
        return false;
    }
    paint(printer);
    if (printer.printerState() == QPrinter::Error) {
        error = QStringLiteral("принтер %1 сообщил об ошибке").arg(printer.printerName());
        return false;
    }
    return true;
}

void QtResultsShell::tell(QWidget *parent, const QString &text, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, QStringLiteral("Kvizard. Результаты"),
                    text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace kvizard
