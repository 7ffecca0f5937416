#pragma once

// The mark of an attempt whose questions offered other points than the
// bank the teacher published (kvizard --publish): the sign of a bank
// edited on the student's machine. The server finds the positions as each
// attempt arrives (server_points_mismatches_query()); here they become a
// disagreement of the record, which the «Проверка записи» column shows.

#include "core/records/attempt.h"
#include "core/review/journal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace kvizard {

inline constexpr QStringView published_points_mark = u"баллы не совпадают с опубликованным банком";

// One position of a record whose points differ from the published bank's.
struct PointsMismatch {
    QByteArray attempt;
    qint32 save = 0;
    // The position in the test, from 1.
    qint32 position = 0;
    // The points its answers offered in the attempt, and in the latest
    // published version of the question.
    OfferedPoints offered;
    OfferedPoints published;

    friend bool operator==(const PointsMismatch &, const PointsMismatch &) = default;
};

// A row of server_points_mismatches_query(), its five columns as text:
// the id, the save, the position, then the two lists of points as "0,2,0".
// None where a column is not of that form.
std::optional<PointsMismatch> points_mismatch_of(const QStringList &columns);

// The disagreement of one record's positions, each with the attempt's
// points then the bank's: "баллы не совпадают с опубликованным банком
// (место 2: 0, 3 вместо 0, 2; место 5: 1, 0 вместо 0, 1)". Empty for none.
QString published_points_disagreement(const std::vector<PointsMismatch> &positions);

// Adds to each journal row whose record (id and save) has mismatches its
// disagreement, after what else disagrees, and counts the rows it makes
// inconsistent in journal.inconsistent; a row without a record is left
// as it is.
void mark_published_points(Journal &journal, const std::vector<PointsMismatch> &mismatches);

} // namespace kvizard
