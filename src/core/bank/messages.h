#pragma once

// The texts of the messages about the settings file and the bank,
// exactly as the program shows them (typing errors included: teachers know
// them by sight). Lines are joined with CR LF.

#include <QLatin1StringView>
#include <QString>

namespace kvizard::messages {

inline constexpr QLatin1StringView line_break("\r\n");

QString settings_missing();
QString bank_missing();
QString grade_count_mismatch();
QString structure();
// The structure message followed by the line at fault. A line quoted in a
// message is cut after 1000 characters, with "…".
QString structure_at(const QString &line);
QString question_without_separator(const QString &line);
QString answer_without_separator(const QString &line);
QString duplicate_question(qint32 number);
QString no_positive_answer(qint32 number);
// A line longer than the reader takes (longest_line_bytes).
QString line_too_long();

} // namespace kvizard::messages
