#include "core/review/published_points.h"

#include <QHash>

#include <limits>

namespace kvizard {

namespace {

std::optional<OfferedPoints> points_of(const QString &text)
{
    OfferedPoints points;
    if (text.isEmpty())
        return points;
    const QStringList parts = text.split(u',');
    if (size_t(parts.size()) > OfferedPoints::capacity)
        return std::nullopt;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
            return std::nullopt;
        points.push_back(qint16(value));
    }
    return points;
}

QString points_text(const OfferedPoints &points)
{
    QStringList parts;
    for (const qint16 value : points)
        parts << QString::number(value);
    return parts.join(QStringLiteral(", "));
}

} // namespace

std::optional<PointsMismatch> points_mismatch_of(const QStringList &columns)
{
    if (columns.size() != 5 || columns[0].size() != attempt_id_digits)
        return std::nullopt;
    PointsMismatch mismatch;
    mismatch.attempt = columns[0].toLatin1();
    bool save_ok = false, position_ok = false;
    mismatch.save = columns[1].toInt(&save_ok);
    mismatch.position = columns[2].toInt(&position_ok);
    const std::optional<OfferedPoints> offered = points_of(columns[3]);
    const std::optional<OfferedPoints> published = points_of(columns[4]);
    if (!save_ok || !position_ok || mismatch.save < 0 || mismatch.position < 1 || !offered || !published)
        return std::nullopt;
    mismatch.offered = *offered;
    mismatch.published = *published;
    return mismatch;
}

QString published_points_disagreement(const std::vector<PointsMismatch> &positions)
{
    if (positions.empty())
        return {};
    QStringList places;
    for (const PointsMismatch &position : positions)
        places << QStringLiteral("место %1: %2 вместо %3")
                      .arg(position.position)
                      .arg(points_text(position.offered), points_text(position.published));
    return published_points_mark.toString() + QStringLiteral(" (") + places.join(QStringLiteral("; ")) + u')';
}

void mark_published_points(Journal &journal, const std::vector<PointsMismatch> &mismatches)
{
    // The positions of each record, in the order given.
    QHash<QPair<QByteArray, qint32>, std::vector<PointsMismatch>> of_record;
    for (const PointsMismatch &mismatch : mismatches)
        of_record[{mismatch.attempt, mismatch.save}].push_back(mismatch);
    if (of_record.isEmpty())
        return;
    for (size_t r = 0; r < journal.rows.size(); ++r) {
        JournalRow &row = journal.rows[r];
        const Attempt &attempt = journal.attempts[r];
        if (!row.has_record || attempt.id.isEmpty())
            continue;
        const auto found = of_record.constFind({attempt.id, attempt.save});
        if (found == of_record.cend())
            continue;
        if (!inconsistent(row))
            ++journal.inconsistent;
        const QString mark = published_points_disagreement(*found);
        row.disagreement = row.disagreement.isEmpty() ? mark : row.disagreement + QStringLiteral("; ") + mark;
    }
}

} // namespace kvizard
