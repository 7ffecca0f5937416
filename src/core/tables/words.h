#pragma once

// The words of the teacher's tables, notes and reports that more than one
// table or output uses, each for one meaning only.

#include <QStringView>

namespace kvizard::words {

// A figure that is not defined: too few attempts, or values that do not
// vary.
inline constexpr QStringView no_figure = u"нет данных";

// A question whose answers the bank now scores otherwise than some
// attempt saved.
inline constexpr QStringView points_changed = u"баллы ответов в банке изменены";

// A question whose points fall as the attempts' totals rise: it has no
// effective weight.
inline constexpr QStringView negative_covariance = u"отрицательная ковариация";

// A saved record that disagrees with itself or with its log line, and one
// whose line the log does not hold.
inline constexpr QStringView inconsistent = u"запись не согласована";
inline constexpr QStringView unlogged = u"нет строки в файле учёта";

// The attempt choices in words: selection_text().
inline constexpr QStringView all_attempts = u"все попытки";
inline constexpr QStringView first_attempts = u"первая попытка каждого ученика";
inline constexpr QStringView last_attempts = u"последняя попытка каждого ученика";
inline constexpr QStringView best_attempts = u"лучшая попытка каждого ученика";

// How attempts are scored: scoring_text().
inline constexpr QStringView scored_as_saved = u"как сохранены при прохождении";
inline constexpr QStringView scored_again = u"пересчитаны по текущему банку";

// The columns of a regrade: what they hold, for their headers' tooltip.
inline constexpr QStringView regraded_column =
    u"Попытка, пересчитанная по баллам ответов, которые банк даёт сейчас; журнал и записи ответов не меняются.";

} // namespace kvizard::words
