#pragma once

// When a question is flagged, and what the teacher reads about it: every
// threshold of the question statistics and the Russian texts of the
// reasons, in one place. %1, %2 and %3 stand for the figures, filled in by
// question_statistics().

#include <QStringView>

namespace kvizard::flag_rules {

// Below this many attempts a question gets no flag but "мало данных".
inline constexpr qint64 minimum_attempts = 10;

// Too hard below, too easy above this facility index (fractions of the
// best points).
inline constexpr double too_hard_below = 0.2;
inline constexpr double too_easy_above = 0.9;

// Negative discrimination below this index: a little below 0 is what
// chance gives a question that does not discriminate (-0,002 from twelve
// attempts), and it reads as weak.
inline constexpr double negative_discrimination_below = -0.05;

// Weak discrimination below this index, from negative_discrimination_below
// up.
inline constexpr double weak_discrimination_below = 0.2;

// Discriminative efficiency below this fraction.
inline constexpr double low_efficiency_below = 0.15;

// Random guess score above this fraction of the best points.
inline constexpr double guess_score_above = 0.4;

// An answer without points that fewer than this share of the attempts
// choose does not work as a distractor; only where the facility is at
// most idle_distractor_facility: on an easier question the few wrong
// answers are spread over all distractors, and one of them drawing none
// says nothing.
inline constexpr double idle_distractor_below = 0.05;
inline constexpr double idle_distractor_facility = 0.85;

// The top and the bottom group each take this share of the attempts that
// drew a question.
inline constexpr double group_share = 0.27;

// %1 the attempts, %2 minimum_attempts.
inline constexpr QStringView few_attempts = u"мало данных: попыток с этим вопросом %1, нужно не меньше %2.";
// %1 the facility index, %2 the threshold.
inline constexpr QStringView too_hard =
    u"Слишком трудный: индекс лёгкости %1 ниже %2. Проверьте ключ и понятна ли формулировка.";
inline constexpr QStringView too_easy =
    u"Слишком лёгкий: индекс лёгкости %1 выше %2. На него отвечают почти все, он мало что говорит о знаниях.";
// %1 the discrimination index.
inline constexpr QStringView negative_discrimination =
    u"Отрицательная различающая способность (%1): сильные ученики отвечают на вопрос хуже слабых. "
    u"Проверьте баллы ответов — возможно, ключ неверен.";
// %1 the discrimination index, %2 the threshold.
inline constexpr QStringView weak_discrimination =
    u"Слабая различающая способность (%1, нужно не меньше %2): вопрос плохо отделяет сильных учеников от слабых.";
// %1 the efficiency, %2 the threshold, both fractions.
inline constexpr QStringView low_efficiency =
    u"Низкая различающая эффективность (%1, нужно не меньше %2): при тех же баллах вопрос мог бы "
    u"отделять сильных учеников от слабых намного лучше.";
// %1 the random guess score, %2 the threshold.
inline constexpr QStringView high_guess_score =
    u"Высокий балл угадывания (%1 выше %2): ответ, выбранный наугад, в среднем приносит много баллов.";
// Of the answers worth the question's best points: a partial-credit
// answer is expected to draw the weaker students. %1 the answer's number,
// %2 and %3 the shares of the bottom and the top group in per cent.
inline constexpr QStringView key_chosen_by_weak =
    u"Ответ %1 приносит баллы, но слабые ученики выбирают его чаще сильных (%2 % против %3 %). "
    u"Проверьте баллы этого ответа.";
// %1 the answer's number, %2 its share in per cent, %3 the threshold in
// per cent.
inline constexpr QStringView idle_distractor =
    u"Ответ %1 без баллов выбирают %2 % попыток, меньше %3 %: он никого не отвлекает, его стоит заменить.";
inline constexpr QStringView points_changed =
    u"Баллы ответов менялись между попытками: в статистике смешаны разные ключи. "
    u"Пересчитайте попытки по текущему банку.";

// Why a test has no Cronbach's alpha.
inline constexpr QStringView alpha_few_attempts = u"мало данных: для альфы Кронбаха нужны хотя бы две попытки.";
inline constexpr QStringView alpha_few_questions =
    u"мало данных: для альфы Кронбаха в тесте нужны хотя бы два вопроса.";
inline constexpr QStringView alpha_same_totals =
    u"мало данных: у всех попыток одна и та же сумма баллов, альфа Кронбаха не определена.";
// Why a test has an alpha below 0 and neither error figure.
inline constexpr QStringView alpha_negative =
    u"Альфа Кронбаха ниже нуля: баллы за одни вопросы в среднем растут там, где за другие падают, и сумма "
    u"баллов не измеряет что-то одно. Так бывает при неверном ключе, при вопросах о совсем разном и при "
    u"малом числе попыток. Доля ошибки и стандартная ошибка измерения здесь не имеют смысла и не даются.";
inline constexpr QStringView alpha_other_questions =
    u"Альфа Кронбаха не вычисляется: вопросы теста выбираются из банка случайно, и попытки содержат "
    u"разные вопросы.";
// Which attempts Cronbach's alpha over positions takes, where some have
// another number of questions.
inline constexpr QStringView position_other_lengths =
    u"Альфа по позициям взята по попыткам самой частой длины (вопросов в попытке: %1; таких попыток: %2). "
    u"Попыток другой длины: %3, в неё они не вошли.";

} // namespace kvizard::flag_rules
