#pragma once

// The SQL of a school's server: the schema kvizard, its roles, and the
// function through which a student's machine submits a record. Plain
// statements, run in order by kvizard --server-init (src/app).

#include <QString>
#include <QStringList>

namespace kvizard {

// The version that server_upgrade() brings a schema to, kept in
// kvizard.schema_version.
inline constexpr int server_schema_version = 5;

// The statement that reads a schema's version: one row, or an error when
// there is no schema yet (server_schema_exists() asks first).
QString server_schema_exists();
QString server_version_query();

// The statements that take a schema at version from (0: none yet) to
// version to, in order, to run in one transaction; none when from is that
// version already. Version 1 checks every field of a submitted record;
// version 2 also scores it again; version 3 checks and scores the
// questions by one query first, the same refusals with the same reasons;
// version 4 adds the published banks' questions, the marks of attempts
// whose points differ from them, the log lines that move in without a
// record and the teachers' exclusions (published_schema.h); version 5
// tells those listening on kvizard_attempts of new attempts
// (server_reading.h). The roles
// kvizard_owner (which owns everything, logs in as no one),
// kvizard_student and kvizard_teacher are made where the cluster lacks
// them, since another database may have made them already.
QStringList server_upgrade(int from, int to = server_schema_version);

// Grants class_name to login: two bound values, login then class. A grant
// already made is left as it is.
QString server_grant_statement();

// Whether login exists and may log in: one bound value; one row when so.
QString server_login_query();

// A call of the submitting function: the record (JSON text) then the
// class, both bound. It gives "stored" for a record it keeps and
// "already stored" for the same record sent again; it refuses anything else
// with a Russian reason.
QString server_submit_statement();
// The same call with libpq's placeholders $1 and $2, for PQsendQueryParams.
QString server_submit_call();

} // namespace kvizard
