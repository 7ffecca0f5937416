#include "core/exchange/points_scale.h"

#include "core/text/text_conventions.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace kvizard::exchange {

namespace {

constexpr qint64 largest_points = 32767;

struct Fraction {
    qint64 p = 0;
    qint64 q = 1;
};

// The fraction with the smallest denominator in [low, high], 0 <= low <=
// high, found by continued fractions; nothing when its denominator would
// pass limit.
std::optional<Fraction> simplest_between(double low, double high, qint64 limit, int depth = 0)
{
    // Beyond the limit (or not a number) the fraction's numerator, which is
    // the denominator one level up, would be too.
    if (!(low <= double(limit) + 1))
        return std::nullopt;
    const double whole = std::floor(low);
    if (whole == low)
        return Fraction{qint64(whole), 1};
    if (whole + 1 <= high)
        return Fraction{qint64(whole) + 1, 1};
    // Both lie between whole and whole + 1: low = whole + 1 / y with y in
    // [1 / (high - whole), 1 / (low - whole)], and the simplest y gives the
    // simplest x. The denominators grow at least as fast as Fibonacci's
    // numbers, so the depth stays small below the limit.
    if (depth > 60)
        return std::nullopt;
    const auto inner = simplest_between(1 / (high - whole), 1 / (low - whole), limit, depth + 1);
    if (!inner || inner->p > limit)
        return std::nullopt;
    return Fraction{qint64(whole) * inner->p + inner->q, inner->p};
}

// The points of an answer at a scale of 1, and how far they may be off as
// the file writes the weight.
double points_of(const ImportedQuestion &question, const ImportedAnswer &answer)
{
    return question.mark * answer.percent / 100;
}

double tolerance_of(const ImportedQuestion &question, double points)
{
    return question.mark * weight_precision_percent / 100 + std::abs(points) * 1e-12;
}

} // namespace

PointsScale scale_points(const std::vector<ImportedQuestion> &questions)
{
    double largest = 0;
    std::vector<qint64> denominators; // 0: no fraction up to the limit
    for (const ImportedQuestion &question : questions)
        for (const ImportedAnswer &answer : question.answers) {
            const double points = std::abs(points_of(question, answer));
            const double tolerance = tolerance_of(question, points);
            largest = std::max(largest, points);
            const auto fraction =
                simplest_between(std::max(0.0, points - tolerance), points + tolerance, largest_points);
            denominators.push_back(fraction ? fraction->q : 0);
        }
    const qint64 scale_limit = largest > 0 ? std::max<qint64>(1, qint64(largest_points / largest)) : largest_points;

    // The scale of the simplest fractions first: a weight that needs a
    // larger denominator than the limit allows is the one to be rounded.
    std::vector<qint64> distinct = denominators;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    qint64 scale = 1;
    bool exact = true;
    for (const qint64 denominator : distinct) {
        if (denominator == 0) {
            exact = false;
            continue;
        }
        const qint64 joint = std::lcm(scale, denominator);
        if (joint <= scale_limit)
            scale = joint;
        else
            exact = false;
    }
    // Rounded points are off by at most half a point: with a mark of 1 worth
    // at least 100 points, that is half a per cent of the question.
    if (!exact && scale < 100)
        scale *= std::max<qint64>(1, std::min(scale_limit / scale, (100 + scale - 1) / scale));

    PointsScale result;
    result.scale = qint32(scale);
    for (const ImportedQuestion &question : questions) {
        std::vector<qint16> points;
        std::vector<bool> rounded;
        for (const ImportedAnswer &answer : question.answers) {
            const double exact_points = double(scale) * points_of(question, answer);
            const double whole = std::clamp(std::nearbyint(exact_points), -double(largest_points), double(largest_points));
            points.push_back(qint16(whole));
            rounded.push_back(std::abs(exact_points - whole) > double(scale) * tolerance_of(question, exact_points / double(scale)));
        }
        result.points.push_back(std::move(points));
        result.rounded.push_back(std::move(rounded));
    }
    return result;
}

} // namespace kvizard::exchange
