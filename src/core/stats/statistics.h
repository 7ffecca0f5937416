#pragma once

// The figures of item analysis over a set of attempts: of the test as a
// whole, and of each question across every attempt that drew it. Plain
// functions of the attempts; nothing here reads a file or the bank.
//
// Notation: x is a question's points in one attempt, X the attempt's total
// (the sum of its x), R = X - x the rest of the attempt, s the number of
// attempts. Variances divide by s - 1. A figure that is not defined (too
// few attempts, zero variance) is an empty optional, never NaN.

#include "core/stats/attempt_selection.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace kvizard {

struct GradeCount {
    QString grade;
    qint64 attempts = 0;
};

struct TestStatistics {
    qint64 attempts = 0;
    // Of the attempts' ratings, in per cent.
    std::optional<double> mean;
    std::optional<double> median;
    std::optional<double> sd;
    // k3 / k2^1.5 and k4 / k2^2 with the sample cumulants: from 3 and 4
    // attempts, and only where the ratings differ.
    std::optional<double> skewness;
    std::optional<double> kurtosis;
    // Bin k counts ratings from 10k up to below 10k + 10 per cent; the last
    // bin takes 100 too. A rating below 0 (answers with negative points)
    // counts in below_zero, a bar of its own where there is one.
    std::array<qint64, 10> bins{};
    qint64 below_zero = 0;
    // The attempts of each grade as saved: the grades asked for first, in
    // their order and with 0 where none has it, then any other grade found
    // (such as "не выявлена."), from the lowest rating up.
    std::vector<GradeCount> grades;
    // Only where every attempt took the same questions: Cronbach's alpha
    // p / (p - 1) * (1 - sum var(x_i) / var(X)) over the p questions, the
    // error ratio sqrt(1 - alpha) and the standard error SD * sqrt(1 -
    // alpha) in per cent, as SD. Otherwise reliability_note says why
    // they are absent. An alpha below 0 is given without the two error
    // figures, and reliability_note says what it means. The note is empty
    // when all three are given.
    std::optional<double> alpha;
    std::optional<double> error_ratio;
    std::optional<double> standard_error;
    QString reliability_note;
    // Cronbach's alpha over positions, for tests drawn from a larger bank:
    // item j is the points at position j of each attempt, whichever
    // question stood there, over the attempts of the most common number of
    // positions (position_length; of two as common, the longer), the others
    // counted in position_left_out and not taken. The same formula and
    // error figures as alpha, the standard error from the SD of those
    // attempts' ratings; position_note says why a figure is absent, or what
    // an alpha below 0 means, as reliability_note does.
    qint64 position_length = 0;
    qint64 position_attempts = 0;
    qint64 position_left_out = 0;
    std::optional<double> position_alpha;
    std::optional<double> position_error_ratio;
    std::optional<double> position_standard_error;
    QString position_note;
};

// The figures of the test over the attempts. grade_order lists the grades
// to show in the scale's order, as slots 1.. of the bank's grade_names.
// A rating that is not a finite number counts in the attempts and its
// grade, and is left out of the other figures.
TestStatistics test_statistics(const AttemptSet &attempts, const std::vector<QString> &grade_order = {});

// The attempts and the mean of their ratings in per cent, as
// test_statistics() gives them (a rating that is not a finite number
// counts in the attempts and not in the mean).
struct RatingMean {
    qint64 attempts = 0;
    std::optional<double> mean;
};
RatingMean rating_mean(const AttemptSet &attempts);

enum class FlagCode {
    few_attempts,
    too_hard,
    too_easy,
    negative_discrimination,
    weak_discrimination,
    low_efficiency,
    high_guess_score,
    key_chosen_by_weak,
    idle_distractor,
    points_changed,
};

// How much a flag asks of the teacher: «проверьте» where the question is
// likely wrong (a key that the weak choose more, a negative
// discrimination, a facility out of range), «к сведению» where it could
// work better (a weak discrimination or efficiency, an unused distractor,
// a high guess score). Too few attempts and points edited since are
// neither.
enum class FlagLevel { none, note, check };

FlagLevel flag_level(FlagCode code);

// A reason to look at a question again; the thresholds and the texts are
// in flag_rules.h.
struct Flag {
    FlagCode code = FlagCode::few_attempts;
    // The answer it concerns, 1..9, or 0 for the question as a whole.
    qint32 answer = 0;
    // What the teacher reads, in Russian, with the figures filled in.
    QString reason;
};

// The highest level of a question's flags.
FlagLevel highest_level(const std::vector<Flag> &flags);

struct AnswerStatistics {
    // 1..9, and its points in the newest attempt.
    qint32 answer = 0;
    qint16 points = 0;
    // Fractions of the attempts that chose it: of all that drew the
    // question, of the top group and of the bottom group (an attempt tied
    // at a group's border counting in part, see group_size).
    double share = 0;
    double top_share = 0;
    double bottom_share = 0;
};

struct QuestionStatistics {
    QByteArray identity;
    // Where the newest attempt that drew the question found it: the
    // question's number, its record's line and the bank file.
    qint32 number = 0;
    qint64 line = 0;
    QString bank_path;
    // The attempts that drew it.
    qint64 attempts = 0;
    // The best points in the newest attempt.
    qint16 best_points = 0;
    // Fractions of the best points (each attempt's own best, which differ
    // only when the bank's points were edited between attempts): mean(x)
    // and the SD of x.
    std::optional<double> facility;
    std::optional<double> sd;
    // The mean of the answers' points over the best points, in the newest
    // attempt.
    std::optional<double> guess_score;
    // cov(x, R) / sqrt(var(x) var(R)), and cov(x, R) over the largest
    // covariance of the same values (x and R each sorted ascending and
    // paired), a fraction.
    std::optional<double> discrimination;
    std::optional<double> efficiency;
    // The share of the attempts that gave no answer.
    double unanswered = 0;
    // The attempts in each of the top and the bottom group: 27 % of the
    // attempts that drew the question, rounded, at least 1. They are ranked
    // by the attempt's rating (compared_rating()). Where the attempts of
    // the rating at a group's border do not all fit, each of them belongs
    // to it in proportion: with 4 tied for the last 3 places, each counts
    // as 3/4 of an attempt. No order among equal ratings moves a share.
    qint64 group_size = 0;
    // Answers 1.. up to the last one offered or chosen.
    std::vector<AnswerStatistics> answers;
    // Its weight in the test as the bank means it: the best points over
    // the sum of the best points of the attempt, on average over the
    // attempts that drew it (those with a sum above 0), a fraction.
    std::optional<double> intended_weight;
    // cov(x, X), the sample covariance of its points with the attempts'
    // totals over the attempts that drew it, in points squared.
    std::optional<double> total_covariance;
    // Its weight in the totals as they came out, as Moodle's quiz
    // statistics give it: sqrt(cov(x, X)) over the sum of sqrt(cov(x_j,
    // X)) over every question j whose covariance is 0 or above, a fraction.
    // Absent where its covariance is below 0 (negative_covariance) or not
    // defined, or where the sum is 0.
    std::optional<double> effective_weight;
    bool negative_covariance = false;
    // Whether the answers' points differ between the attempts.
    bool points_changed = false;
    // Below flag_rules::minimum_attempts, few_attempts alone (and
    // points_changed, which needs no figures).
    std::vector<Flag> flags;
};

// The figures of each question drawn by the attempts, a question being
// its identity: worst first, that is the questions with enough attempts
// before the others, a flag to check before one to note, more flags before
// fewer, then by discrimination from
// the lowest (undefined last), then by number.
std::vector<QuestionStatistics> question_statistics(const AttemptSet &attempts);

} // namespace kvizard
