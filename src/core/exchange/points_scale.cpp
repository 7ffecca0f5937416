#include "core/exchange/points_scale.h"

#include "core/base/parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <mutex>
#include <numeric>
#include <optional>

namespace kvizard::exchange {

namespace {

constexpr qint64 largest_points = 32767;
constexpr qint64 largest_scale = 2147483647;
// The most decimals taken from a mark or a weight; more are rounded.
constexpr int most_decimals = 9;

// Marks times weights need more than 64 bits before they are reduced.
__extension__ typedef __int128 Wide;

struct Ratio {
    Wide num = 0;
    Wide den = 1;
};

Wide absolute(Wide value)
{
    return value < 0 ? -value : value;
}

// As double(value), which for 128 bits is a call of its own.
double to_double(Wide value)
{
    constexpr Wide narrow = Wide(1) << 62;
    return value > -narrow && value < narrow ? double(qint64(value)) : double(value);
}

Ratio reduced(Wide num, Wide den)
{
    // Most marks and weights are small: 64 bits divide many times faster.
    constexpr Wide narrow = Wide(1) << 62;
    if (absolute(num) < narrow && den > 0 && den < narrow) {
        const auto divisor = Wide(std::gcd(quint64(absolute(num)), quint64(den)));
        return divisor == 0 ? Ratio{0, 1} : Ratio{num / divisor, den / divisor};
    }
    Wide a = absolute(num);
    Wide b = den;
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    return a == 0 ? Ratio{0, 1} : Ratio{num / a, den / a};
}

Wide power_of_ten(int exponent)
{
    Wide power = 1;
    for (int k = 0; k < exponent; ++k)
        power *= 10;
    return power;
}

// A number as the file wrote it, with its decimals.
Ratio decimal(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, most_decimals);
    const Wide scale = power_of_ten(decimals);
    return reduced(Wide(std::llround(value * to_double(scale))), scale);
}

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
    if (!(low <= double(limit) + 1) || depth > 60)
        return std::nullopt;
    const double whole = std::floor(low);
    if (whole == low)
        return Fraction{qint64(whole), 1};
    if (whole + 1 <= high)
        return Fraction{qint64(whole) + 1, 1};
    // Both lie between whole and whole + 1: x = whole + 1 / y with y in
    // [1 / (high - whole), 1 / (low - whole)], and the simplest y gives the
    // simplest x.
    const auto inner = simplest_between(1 / (high - whole), 1 / (low - whole), limit, depth + 1);
    if (!inner || inner->p > limit)
        return std::nullopt;
    return Fraction{qint64(whole) * inner->p + inner->q, inner->p};
}

// An answer's weight as a share of its question's mark.
Ratio weight_of(const ImportedAnswer &answer)
{
    if (answer.percent_decimals >= decimals_of_a_rounded_fraction) {
        const double share = std::abs(answer.percent) / 100;
        const double half_unit = 0.5 * std::pow(10.0, -std::min(answer.percent_decimals, most_decimals)) / 100;
        const auto fraction =
            simplest_between(std::max(0.0, share - half_unit), share + half_unit, largest_rounded_denominator);
        if (fraction)
            return reduced(answer.percent < 0 ? -fraction->p : fraction->p, fraction->q);
    }
    const Ratio percent = decimal(answer.percent, answer.percent_decimals);
    return reduced(percent.num, percent.den * 100);
}

} // namespace

PointsScale scale_points(const std::vector<ImportedQuestion> &questions)
{
    // The points of each answer at a scale of 1, exactly, all in one
    // list: question q's are from first[q] on. Each question's are its
    // own, worked out over the cores for a large file.
    std::vector<size_t> first;
    first.reserve(questions.size() + 1);
    first.push_back(0);
    for (const ImportedQuestion &question : questions)
        first.push_back(first.back() + question.answers.size());
    std::vector<Ratio> exact(first.back());
    double largest = 0;
    std::vector<Wide> denominators;
    std::mutex joined;
    for_each_piece(questions.size(), 4096, [&](size_t begin, size_t end) {
        double piece_largest = 0;
        std::vector<Wide> piece_denominators;
        // A bank has a few weights and marks, again and again: the last
        // ones worked out are kept with their points, which take three
        // greatest common divisors of 128 bits.
        struct Known {
            quint64 weight;
            std::array<int, 2> decimals;
            quint64 mark;
            Ratio points;
        };
        std::array<Known, 8> known{};
        size_t known_count = 0;
        size_t known_next = 0;
        for (size_t q = begin; q < end; ++q) {
            const ImportedQuestion &question = questions[q];
            std::optional<Ratio> mark;
            for (size_t a = 0; a < question.answers.size(); ++a) {
                const ImportedAnswer &answer = question.answers[a];
                const Known key{std::bit_cast<quint64>(answer.percent),
                                {answer.percent_decimals, question.mark_decimals},
                                std::bit_cast<quint64>(question.mark),
                                {}};
                const auto same = [&key](const Known &k) {
                    return k.weight == key.weight && k.decimals == key.decimals && k.mark == key.mark;
                };
                const auto found = std::find_if(known.begin(), known.begin() + qsizetype(known_count), same);
                Ratio points;
                if (found != known.begin() + qsizetype(known_count)) {
                    points = found->points;
                } else {
                    if (!mark)
                        mark = decimal(question.mark, question.mark_decimals);
                    const Ratio weight = weight_of(answer);
                    points = reduced(weight.num * mark->num, weight.den * mark->den);
                    known[known_next] = key;
                    known[known_next].points = points;
                    known_next = (known_next + 1) % known.size();
                    known_count = std::max(known_count, known_next == 0 ? known.size() : known_next);
                }
                piece_largest = std::max(piece_largest, std::abs(to_double(points.num) / to_double(points.den)));
                // The same few denominators come again and again; the list
                // is sorted and made unique below.
                if (piece_denominators.empty() || piece_denominators.back() != points.den)
                    piece_denominators.push_back(points.den);
                exact[first[q] + a] = points;
            }
        }
        const std::lock_guard lock(joined);
        largest = std::max(largest, piece_largest);
        denominators.insert(denominators.end(), piece_denominators.begin(), piece_denominators.end());
    });
    // The scale is a whole number of the bank's head, which holds 32 bits:
    // a tiny mark can ask for more than that.
    const qint64 scale_limit =
        largest > 0 ? std::clamp<double>(double(largest_points) / largest, 1, double(largest_scale)) : 1;

    // The simplest denominators first: a weight that needs one beyond the
    // limit is the one to be rounded.
    std::sort(denominators.begin(), denominators.end());
    denominators.erase(std::unique(denominators.begin(), denominators.end()), denominators.end());
    qint64 scale = 1;
    bool whole = true;
    for (const Wide denominator : denominators) {
        const Wide joint = denominator <= scale_limit ? Wide(std::lcm(scale, qint64(denominator))) : scale_limit + 1;
        if (joint <= scale_limit)
            scale = qint64(joint);
        else
            whole = false;
    }
    // Rounded points are off by at most half a point: with a mark of 1 worth
    // at least 100 points, that is half a per cent of the question.
    if (!whole && scale < 100)
        scale *= std::max<qint64>(1, std::min(scale_limit / scale, (100 + scale - 1) / scale));

    PointsScale result;
    result.scale = qint32(scale);
    result.all_points.resize(exact.size());
    result.all_rounded.resize(exact.size());
    for_each_piece(questions.size(), 4096, [&](size_t begin, size_t end) {
        for (size_t a = first[begin]; a < first[end]; ++a) {
            const Ratio &ratio = exact[a];
            const Wide scaled = ratio.num * scale;
            const double nearest = std::nearbyint(to_double(scaled) / to_double(ratio.den));
            result.all_points[a] = qint16(std::clamp(nearest, -double(largest_points), double(largest_points)));
            // 64 bits divide many times faster where they hold both.
            constexpr Wide narrow = Wide(1) << 62;
            const bool fits = scaled > -narrow && scaled < narrow && ratio.den > 0 && ratio.den < narrow;
            result.all_rounded[a] = char(fits ? qint64(scaled) % qint64(ratio.den) != 0 : scaled % ratio.den != 0);
        }
    });
    result.first = std::move(first);
    return result;
}

} // namespace kvizard::exchange
