#pragma once

// The SQL of published banks and of moving a school's files in: the
// questions of a bank that a teacher publishes (kvizard --publish), the
// mark of an attempt whose points differ from them, the log lines
// without a record that kvizard --server-import brings over, and the
// attempts each teacher leaves out. One block of
// the schema's upgrade (server_upgrade() runs it), and the calls the
// commands make.

#include <QString>
#include <QStringList>

namespace kvizard {

// The statements that add published questions, their marks and journal
// lines to a schema of the version before: run as kvizard_owner, in the
// upgrade's transaction. Publishing goes through kvizard.publish_bank(),
// which kvizard_teacher alone may call; a teacher no longer inserts into
// kvizard.published_banks directly.
QStringList publishing_upgrade();

// A call of the publishing function: the bank file's SHA-256 (64 lowercase
// hex digits), then its questions as published_questions_json() gives
// them, both bound. It gives "stored" for a bank it keeps and "already
// stored" for the same bank again; it refuses anything else with a Russian
// reason (SQLSTATE KV001, or KV002 for the same SHA-256 with other
// questions).
QString server_publish_statement();

// Whether the session's login may publish: one row of the login's name,
// whether the schema has the publishing function, and whether the login
// may call it.
QString server_may_publish_query();

// The points of published questions that an attempt's differ from, a row
// a position: the attempt's id, the save's number, the position (from 1),
// then the points its answers offered and the published bank's, as
// "0,2,0". Under row-level security: a teacher gets the rows of the
// granted classes' attempts alone.
QString server_points_mismatches_query();

// Whether the session's login may move files in: one row of the login's
// name and whether it may call both the submitting function and
// kvizard.keep_journal_line() (the administrator's).
QString server_may_import_query();

// The teacher's exclusions (core/review/exclusions.h) kept on the server
// for the session's login. Excluding: the attempt's id or, for a journal
// line without one, the log's line (the other one empty), then the
// reason, all bound; "stored", or again with the new reason. Including
// again: the id or the line; "removed" or "not excluded". Either refuses
// an attempt that is not of a class granted to the login, or not there
// (SQLSTATE KV001).
QString server_exclude_statement();
QString server_include_statement();
// The login's exclusions, a row each: the attempt's id (empty for a
// line), the log line (empty for an attempt), the reason, and when, in
// UTC as ISO 8601. Under row-level security: the login's own, of the
// classes still granted to it.
QString server_exclusions_query();

// Whether a class has been granted to some login: one bound value; one
// row, true or false.
QString server_class_granted_query();

// A call of the function that keeps a log line without a record: the
// class, the line as the log holds it, which of the log's equal lines it is
// (from 1), then its date, time, name and rating texts, all bound. It
// gives "stored" or "already stored", as submitting does.
QString server_journal_line_statement();

} // namespace kvizard
