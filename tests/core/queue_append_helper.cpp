// Appends COUNT records tagged with ID to the server queue at PATH, as one
// program among several queueing at once.
//     queue_append_helper PATH ID COUNT

#include "core/server/server_queue.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4)
        return 2;
    const int count = args[3].toInt();
    for (int i = 0; i < count; ++i) {
        // A long record makes a torn or interleaved line easy to see.
        const QByteArray record = "{\"id\":\"" + args[2].toUtf8() + '-' + QByteArray::number(i) + "\",\"pad\":\""
            + QByteArray(2000, 'x') + "\"}";
        if (const auto failure = kvizard::append_to_queue(args[1], QStringLiteral("7А"), record)) {
            std::fprintf(stderr, "%s\n", qPrintable(*failure));
            return 1;
        }
    }
    return 0;
}
