/*
 * Turns the text rows of server_exclusions_query() into an ExclusionFile; a row that cannot be
 * used is listed under its number and the others are still read.
 */
#include "core/review/server_exclusions.h"

namespace kvizard {

ExclusionFile exclusions_of_rows(const QList<QStringList> &rows, const QString &source)
{
    ExclusionFile file;
    file.path = source;
    qint64 number = 0;
    for (const QStringList &row : rows) {
        ++number;
        if (row.size() != 4) {
            file.unreadable.add(number,
                                QStringLiteral("ожидались четыре поля: попытка, строка журнала, причина, "
                                               "время"));
            continue;
        }
        Exclusion entry;
        // The attempt's id goes first: the log line is taken only where the id is empty, so an
        // entry names one target.
        if (!row[0].isEmpty())
            entry.attempt = row[0].toLatin1();
        else if (!row[1].isEmpty())
            entry.log_line = row[1];
        else {
            file.unreadable.add(number,
                                QStringLiteral("нет ни попытки, ни строки журнала: не ясно, какая попытка "
                                               "исключена"));
            continue;
        }
        entry.reason = row[2];
        // Text that is not an ISO date gives an invalid QDateTime, and the entry is still kept.
        entry.excluded = QDateTime::fromString(row[3], Qt::ISODate);
        file.entries.push_back(std::move(entry));
    }
    return file;
}

} // namespace kvizard
