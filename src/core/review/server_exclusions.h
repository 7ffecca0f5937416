#pragma once

// The attempts a teacher left out, as a school's server keeps them for
// the teacher's login (server_exclusions_query()), read into what a file
// of exclusions gives, so that union_of() takes them beside the files.

#include "core/review/exclusions.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kvizard {

// The rows of server_exclusions_query(), each its four columns as text,
// as a file of exclusions named source (the server's address, for the
// teacher). A row that names neither an attempt nor a line, or is not of
// four columns, is listed among the unreadable with its number, from 1.
ExclusionFile exclusions_of_rows(const QList<QStringList> &rows, const QString &source);

} // namespace kvizard
