#pragma once

// The points of imported answers. An answer weighs a share of its
// question's mark (Moodle XML's defaultgrade, 1 in GIFT and Aiken); a bank
// needs whole points. All answers of a bank get points on one scale, so
// that the weights keep their proportions and the questions weigh in a
// test as they did in the file: an answer gets
//     scale × mark × weight / 100
// points, rounded to a whole number only where no scale can avoid it.

#include "core/exchange/imported_questions.h"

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
    // Per question, per answer, in the questions' order.
    std::vector<std::vector<qint16>> points;
    // Per question, per answer: whether the points had to be rounded.
    std::vector<std::vector<bool>> rounded;
};

// The points of every answer of the questions, whose marks and weights are
// within the bounds that ImportedQuestion and ImportedAnswer give.
PointsScale scale_points(const std::vector<ImportedQuestion> &questions);

} // namespace kvizard::exchange
