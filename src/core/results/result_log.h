#pragma once

// Appending a result to the log, a file that teachers keep and that may be
// shared by several machines on a network.

#include <QString>

#include <optional>

namespace kvizard {

// Appends the line and its CR LF to the existing file at path, in the
// file's own encoding (UTF-8 when it already holds UTF-8, Windows-1251
// otherwise), with one write under a lock on the file, and flushes it to
// disk before closing. Never creates the file. Gives nothing on success,
// else the system's reason; a line that could not be written whole is taken
// back out.
std::optional<QString> append_log_line(const QString &path, const QString &line);

} // namespace kvizard
