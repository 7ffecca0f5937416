#pragma once

// The points of imported answers. An answer weighs a share of its
// question's mark (Moodle XML's defaultgrade, 1 in GIFT and Aiken); a bank
// needs whole points. All answers of a bank get points on one scale, so
// that the weights keep their proportions and the questions weigh in a
// test as they did in the file: an answer gets
//     scale × mark × weight / 100
// points, rounded to a whole number only where no scale can avoid it.

#include "core/exchange/imported_questions.h"

#include <span>
#include <vector>

namespace kvizard::exchange {

// Weights and marks are taken exactly as written, but for one thing: a
// weight written with five decimals or more that is a fraction with a
// denominator up to this one, rounded at its last decimal, is that
// fraction, as web quiz systems write a third (33.33333) or a seventh
// (14.28571).
inline constexpr int largest_rounded_denominator = 100;
inline constexpr int decimals_of_a_rounded_fraction = 5;

struct PointsScale {
    // The points of a mark of 1: the smallest whole number that makes every
    // answer's points whole. Where that would take an answer beyond the
    // bank's 32 767 points, the weights with the simplest fractions keep
    // their exact points and the others are rounded (see the .cpp).
    qint32 scale = 1;
    // Every answer's, question after question: question q's are from
    // first[q] to first[q + 1]. One list rather than one a question, which
    // took two allocations for each question of a large file.
    std::vector<size_t> first{0};
    std::vector<qint16> all_points;
    // Whether the points had to be rounded, answer by answer as all_points.
    std::vector<char> all_rounded;

    size_t question_count() const { return first.size() - 1; }
    // Question q's points, answer by answer.
    std::span<const qint16> points(size_t q) const { return {all_points.data() + first[q], first[q + 1] - first[q]}; }
    bool rounded(size_t q, size_t a) const { return all_rounded[first[q] + a] != 0; }
};

// The points of every answer of the questions, whose marks and weights are
// within the bounds that ImportedQuestion and ImportedAnswer give.
PointsScale scale_points(const std::vector<ImportedQuestion> &questions);

} // namespace kvizard::exchange
