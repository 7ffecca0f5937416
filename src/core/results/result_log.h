#pragma once

// Appending a result to the log, a file that teachers keep and that may be
// shared by several machines on a network.

#include <QString>

#include <optional>

namespace kvizard {

enum class TextEncoding; // core/text/text_file.h

// Appends the line and its CR LF to the existing file at path, with one
// write under a lock on the file, and flushes it to disk before closing.
// The file is opened for appending only, so that a log others may append to
// but not read serves. The line takes the encoding that the log's whole
// lines show (UTF-8 when they hold UTF-8, Windows-1251 when they hold other
// 8-bit text); a log that shows none, being empty or ASCII alone, or that
// cannot be read, takes system_encoding, the encoding of the system's text.
// Where the log can be read and does not end with a line break (a writer
// died there, or an editor left it so), the line begins with a CR LF of its
// own, and what was there stays, a line of its own.
// Never creates the file. Gives nothing on success, else the system's
// reason (also when a log that may be read fails to be); a line that could
// not be written whole is taken back out.
std::optional<QString> append_log_line(const QString &path, const QString &line, TextEncoding system_encoding);

} // namespace kvizard
