// Writes the program's icon as PNG files of the usual sizes, for the
// desktop's icon theme: write_icons FOLDER makes FOLDER/SIZExSIZE/apps/kvizard.png.

#include "ui/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_icons FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString sub = QStringLiteral("%1x%1/apps").arg(size);
        if (!folder.mkpath(sub) || !kvizard::paint_icon(size).save(folder.filePath(sub + u"/kvizard.png"_qs)))
            return 1;
    }
    return 0;
}
