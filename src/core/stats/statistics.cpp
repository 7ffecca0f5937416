#include "core/stats/statistics.h"

#include "core/stats/flag_rules.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kvizard {

namespace {

// A question in one attempt: an item of it (attempt_items()), the rare
// question held at two positions once, its points and best points summed
// and the answers chosen at both counted.
struct Drawn {
    qint32 rank = 0;
    // AttemptItem::choices.
    quint16 choices = 0;
    // The points and the best points, within a record's range: a spoiled
    // record's sum of positions is held at the range's end. There is one
    // for every question of every attempt, and 16 bytes each.
    qint32 x = 0;
    qint32 best = 0;
};
static_assert(sizeof(Drawn) == 16);

qint32 in_range(qint64 points)
{
    return qint32(std::clamp<qint64>(points, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// What grouping learns of a question on its way through the attempts.
struct Seen {
    QByteArray identity;
    // Its position in the newest attempt that drew it.
    const AnsweredQuestion *newest = nullptr;
    const Attempt *newest_attempt = nullptr;
    qint64 newest_time = 0;
    bool points_changed = false;
    size_t attempts = 0;
    // The last attempt that drew it, by place in the set.
    size_t last_attempt = std::numeric_limits<size_t>::max();
};

// The questions the attempts drew, grouped by identity, each question's
// attempts ranked: highest rating (compared_rating()) first; of equal
// ratings the earlier, then the one earlier in the set.
struct Grouping {
    std::vector<Seen> questions;
    std::vector<qint64> totals; // by rank: X
    std::vector<qint64> maxima; // by rank: the sum of the best points
    std::vector<double> ratings; // by rank: compared_rating()
    std::vector<size_t> starts; // question q: drawn[starts[q], starts[q + 1])
    std::vector<Drawn> drawn;
};

Grouping group_by_question(const AttemptSet &attempts)
{
    Grouping g;
    const size_t s = attempts.size();
    size_t positions = 0;
    for (const Attempt *attempt : attempts)
        positions += attempt->questions.size();

    // First pass, in the set's order, which is mostly the order in memory:
    // every position's question (-1 - q for one met before in the same
    // attempt), in one flat table; the newest attempt of each question and
    // whether its points changed. The second pass takes the points from
    // the attempt again: at a school's size a copy of them here would be
    // as large as the grouping itself.
    std::vector<qint32> flat;
    flat.reserve(positions);
    std::vector<size_t> first_position(s + 1, 0);
    std::vector<qint64> totals(s, 0);
    std::vector<qint64> maxima(s, 0);
    std::vector<double> ratings(s);
    std::vector<qint64> times(s);
    QHash<QByteArray, qint32> index;
    for (size_t k = 0; k < s; ++k) {
        const Attempt &attempt = *attempts[k];
        ratings[k] = compared_rating(attempt.rating);
        times[k] = saved_order(attempt.saved);
        first_position[k] = flat.size();
        for (const AnsweredQuestion &position : attempt.questions) {
            auto found = index.find(position.identity);
            if (found == index.end()) {
                found = index.insert(position.identity, static_cast<qint32>(g.questions.size()));
                g.questions.push_back({});
                g.questions.back().identity = position.identity;
            }
            const qint32 q = *found;
            Seen &seen = g.questions[size_t(q)];
            const qint64 best = best_points(position.offered);
            totals[k] += position.earned;
            maxima[k] += best;
            if (seen.last_attempt == k) {
                flat.push_back(-1 - q);
                continue;
            }
            seen.last_attempt = k;
            ++seen.attempts;
            flat.push_back(q);
            if (!seen.newest) {
                seen.newest = &position;
                seen.newest_attempt = &attempt;
                seen.newest_time = times[k];
                continue;
            }
            // Compared with one points table seen before: any difference
            // shows, since all before it were equal.
            seen.points_changed = seen.points_changed || position.offered != seen.newest->offered;
            if (times[k] >= seen.newest_time) {
                seen.newest = &position;
                seen.newest_attempt = &attempt;
                seen.newest_time = times[k];
            }
        }
    }
    first_position[s] = flat.size();

    std::vector<qint32> order(s);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
        if (ratings[size_t(a)] != ratings[size_t(b)])
            return ratings[size_t(a)] > ratings[size_t(b)];
        if (times[size_t(a)] != times[size_t(b)])
            return times[size_t(a)] < times[size_t(b)];
        return a < b;
    });

    // Second pass, in rank order over the flat table: each question's
    // attempts, ranked.
    const size_t count = g.questions.size();
    g.starts.assign(count + 1, 0);
    for (size_t q = 0; q < count; ++q)
        g.starts[q + 1] = g.starts[q] + g.questions[q].attempts;
    g.drawn.resize(g.starts.back());
    g.totals.resize(s);
    g.maxima.resize(s);
    g.ratings.resize(s);
    std::vector<size_t> next(g.starts.begin(), g.starts.end() - 1);
    for (size_t r = 0; r < s; ++r) {
        const size_t k = size_t(order[r]);
        g.totals[r] = totals[k];
        g.maxima[r] = maxima[k];
        g.ratings[r] = ratings[k];
        const AnsweredQuestion *asked = attempts[k]->questions.data();
        for (size_t p = first_position[k]; p < first_position[k + 1]; ++p, ++asked) {
            const qint32 question = flat[p];
            const quint16 choices = choice_bit(asked->chosen);
            const qint32 best = best_points(asked->offered);
            if (question >= 0) {
                g.drawn[next[size_t(question)]++] = {static_cast<qint32>(r), choices, asked->earned, best};
            } else {
                Drawn &first = g.drawn[next[size_t(-1 - question)] - 1];
                first.x = in_range(qint64(first.x) + asked->earned);
                first.best = in_range(qint64(first.best) + best);
                first.choices |= choices;
            }
        }
    }
    return g;
}

// The mean and the sum of squared deviations of values, in two passes;
// `varies` is false when all values are equal, so that zero variance is
// known exactly rather than as a rounding residue.
struct Spread {
    double mean = 0;
    double squares = 0;
    bool varies = false;
};

Spread spread_of(const std::vector<double> &values)
{
    Spread spread;
    if (values.empty())
        return spread;
    double sum = 0;
    for (const double v : values) {
        sum += v;
        spread.varies = spread.varies || v != values.front();
    }
    spread.mean = sum / static_cast<double>(values.size());
    if (spread.varies)
        for (const double v : values)
            spread.squares += (v - spread.mean) * (v - spread.mean);
    return spread;
}

// The sample SD of values with their Spread, from 2 values.
std::optional<double> sd_of(size_t count, const Spread &spread)
{
    if (count < 2)
        return std::nullopt;
    return std::sqrt(spread.squares / static_cast<double>(count - 1));
}

__extension__ using Wide = __int128;

// The sum of products of the deviations of points from their means, times
// n squared so that it stays in whole numbers: exact, so that a covariance
// of 0 is 0 and its sign is right. Points of a test (16 bits a question,
// a test of thousands of questions, a school's attempts) stay far inside
// 128 bits.
Wide co_deviations(const std::vector<qint64> &x, Wide x_sum, const std::vector<qint64> &y, Wide y_sum)
{
    const Wide n = static_cast<Wide>(x.size());
    Wide sum = 0;
    for (size_t k = 0; k < x.size(); ++k)
        sum += (n * x[k] - x_sum) * (n * y[k] - y_sum);
    return sum;
}

QLocale russian()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

// A figure as the reasons show it: a fraction with two decimals (-0,00
// reads as 0,00), a share in per cent with at most one.
QString fraction_text(double value)
{
    return russian().toString(std::abs(value) < 0.005 ? 0.0 : value, 'f', 2);
}

QString percent_text(double fraction)
{
    QString text = russian().toString(fraction * 100, 'f', 1);
    if (text.endsWith(QStringLiteral(",0")))
        text.chop(2);
    return text;
}

QString limit_text(double value)
{
    return russian().toString(value, 'g', 3);
}

// Flags of a question whose figures are complete.
void raise_flags(QuestionStatistics &question)
{
    namespace rules = flag_rules;
    const auto flag = [&question](FlagCode code, qint32 answer, QString reason) {
        question.flags.push_back({code, answer, std::move(reason)});
    };
    if (question.attempts < rules::minimum_attempts) {
        flag(FlagCode::few_attempts, 0,
             rules::few_attempts.toString().arg(question.attempts).arg(rules::minimum_attempts));
    } else {
        if (question.facility && *question.facility < rules::too_hard_below)
            flag(FlagCode::too_hard, 0,
                 rules::too_hard.toString().arg(fraction_text(*question.facility), limit_text(rules::too_hard_below)));
        if (question.facility && *question.facility > rules::too_easy_above)
            flag(FlagCode::too_easy, 0,
                 rules::too_easy.toString().arg(fraction_text(*question.facility), limit_text(rules::too_easy_above)));
        if (question.discrimination && *question.discrimination < rules::negative_discrimination_below)
            flag(FlagCode::negative_discrimination, 0,
                 rules::negative_discrimination.toString().arg(fraction_text(*question.discrimination)));
        else if (question.discrimination && *question.discrimination < rules::weak_discrimination_below)
            flag(FlagCode::weak_discrimination, 0,
                 rules::weak_discrimination.toString().arg(fraction_text(*question.discrimination),
                                                           limit_text(rules::weak_discrimination_below)));
        if (question.efficiency && *question.efficiency < rules::low_efficiency_below)
            flag(FlagCode::low_efficiency, 0,
                 rules::low_efficiency.toString().arg(fraction_text(*question.efficiency),
                                                      limit_text(rules::low_efficiency_below)));
        if (question.guess_score && *question.guess_score > rules::guess_score_above)
            flag(FlagCode::high_guess_score, 0,
                 rules::high_guess_score.toString().arg(fraction_text(*question.guess_score),
                                                        limit_text(rules::guess_score_above)));
        for (const AnswerStatistics &answer : question.answers) {
            if (answer.points > 0 && answer.points == question.best_points && answer.bottom_share > answer.top_share)
                flag(FlagCode::key_chosen_by_weak, answer.answer,
                     rules::key_chosen_by_weak.toString().arg(QString::number(answer.answer),
                                                              percent_text(answer.bottom_share),
                                                              percent_text(answer.top_share)));
            if (answer.points <= 0 && answer.share < rules::idle_distractor_below && question.facility
                && *question.facility <= rules::idle_distractor_facility)
                flag(FlagCode::idle_distractor, answer.answer,
                     rules::idle_distractor.toString().arg(QString::number(answer.answer), percent_text(answer.share),
                                                           percent_text(rules::idle_distractor_below)));
        }
    }
    if (question.points_changed)
        flag(FlagCode::points_changed, 0, rules::points_changed.toString());
}

// A group of `size` attempts at one end of a question's ranked attempts:
// those ranked beyond its border rating belong to it wholly, and those
// tied at the border, at ranks first..last, share the room that is left,
// each belonging to it by room / tied. So no order among equal ratings
// moves a share, and where every rating is equal both groups have the
// shares of all the attempts.
struct GroupBorder {
    size_t first = 0;
    size_t last = 0;
    size_t size = 1;
    // Attempts beyond the border: first for the top group, n - 1 - last
    // for the bottom one.
    size_t inside = 0;

    // An answer's share of the group, chosen by `whole` attempts beyond
    // the border and `tied` at it: (whole * t + tied * room) / (t * size)
    // with t the attempts tied, in whole numbers, so that two shares equal
    // as fractions are equal as doubles.
    double share(qint64 whole, qint64 tied) const
    {
        const qint64 t = qint64(last - first + 1);
        const qint64 room = qint64(size - inside);
        return double(whole * t + tied * room) / double(t * qint64(size));
    }
};

// The border of the top group (from rank 0 down) or of the bottom group
// (from rank n - 1 up) of `size` attempts of n >= size, ranked by
// rating_at(k), highest first.
template <typename RatingAt>
GroupBorder border_of(const RatingAt &rating_at, size_t n, size_t size, bool top)
{
    GroupBorder border;
    border.size = size;
    const size_t edge = top ? size - 1 : n - size;
    const double rating = rating_at(edge);
    border.first = edge;
    while (border.first > 0 && rating_at(border.first - 1) == rating)
        --border.first;
    border.last = edge;
    while (border.last + 1 < n && rating_at(border.last + 1) == rating)
        ++border.last;
    border.inside = top ? border.first : n - 1 - border.last;
    return border;
}

// Room reused from one question to the next.
struct Scratch {
    std::vector<qint64> x;
    std::vector<qint64> rest;
    std::vector<qint64> total;
    std::vector<double> fractions;
};

QuestionStatistics question_figures(const Grouping &g, size_t q, Scratch &scratch)
{
    const Drawn *begin = g.drawn.data() + g.starts[q];
    const Drawn *end = g.drawn.data() + g.starts[q + 1];
    const size_t n = static_cast<size_t>(end - begin);
    const Seen &seen = g.questions[q];

    QuestionStatistics question;
    question.identity = seen.identity;
    question.attempts = static_cast<qint64>(n);
    const AnsweredQuestion &key = *seen.newest;
    question.number = key.number;
    question.line = key.line;
    question.bank_path = seen.newest_attempt->bank_path;
    question.best_points = static_cast<qint16>(best_points(key.offered));
    question.points_changed = seen.points_changed;

    scratch.x.clear();
    scratch.rest.clear();
    scratch.total.clear();
    scratch.fractions.clear();
    size_t answer_slots = std::min<size_t>(key.offered.size(), 9);
    Wide x_sum = 0;
    Wide rest_sum = 0;
    Wide total_sum = 0;
    double weight_sum = 0;
    size_t weighed = 0;
    for (const Drawn *d = begin; d < end; ++d) {
        scratch.x.push_back(d->x);
        scratch.rest.push_back(g.totals[size_t(d->rank)] - d->x);
        scratch.total.push_back(g.totals[size_t(d->rank)]);
        x_sum += scratch.x.back();
        rest_sum += scratch.rest.back();
        total_sum += scratch.total.back();
        if (const qint64 maximum = g.maxima[size_t(d->rank)]; maximum > 0) {
            weight_sum += static_cast<double>(d->best) / static_cast<double>(maximum);
            ++weighed;
        }
        if (d->best > 0)
            scratch.fractions.push_back(static_cast<double>(d->x) / static_cast<double>(d->best));
        for (size_t slot = 9; slot > answer_slots; --slot)
            if (d->choices & (1u << slot)) {
                answer_slots = slot;
                break;
            }
    }

    const Spread fraction_spread = spread_of(scratch.fractions);
    if (!scratch.fractions.empty())
        question.facility = fraction_spread.mean;
    question.sd = sd_of(scratch.fractions.size(), fraction_spread);

    if (question.best_points > 0 && !key.offered.empty()) {
        double sum = 0;
        for (const qint16 points : key.offered)
            sum += points;
        question.guess_score = sum / static_cast<double>(key.offered.size()) / question.best_points;
    }

    if (weighed > 0)
        question.intended_weight = weight_sum / static_cast<double>(weighed);
    if (n >= 2) {
        const Wide co = co_deviations(scratch.x, x_sum, scratch.total, total_sum);
        const double wide_n = static_cast<double>(n);
        question.total_covariance = static_cast<double>(co) / (wide_n * wide_n * (wide_n - 1));
        question.negative_covariance = co < 0;
    }

    const Wide x_squares = co_deviations(scratch.x, x_sum, scratch.x, x_sum);
    const Wide rest_squares = co_deviations(scratch.rest, rest_sum, scratch.rest, rest_sum);
    if (x_squares > 0 && rest_squares > 0) {
        const Wide co = co_deviations(scratch.x, x_sum, scratch.rest, rest_sum);
        question.discrimination =
            static_cast<double>(co) / std::sqrt(static_cast<double>(x_squares) * static_cast<double>(rest_squares));
        std::sort(scratch.x.begin(), scratch.x.end());
        std::sort(scratch.rest.begin(), scratch.rest.end());
        const Wide largest = co_deviations(scratch.x, x_sum, scratch.rest, rest_sum);
        if (largest > 0)
            question.efficiency = static_cast<double>(co) / static_cast<double>(largest);
    }

    // Shares of each answer; slot 0 counts the attempts without one.
    const size_t group = std::max<size_t>(1, static_cast<size_t>(std::lround(flag_rules::group_share * double(n))));
    question.group_size = static_cast<qint64>(group);
    const auto rating_at = [&](size_t k) { return g.ratings[size_t(begin[k].rank)]; };
    const GroupBorder top_border = border_of(rating_at, n, group, true);
    const GroupBorder bottom_border = border_of(rating_at, n, group, false);
    std::array<qint64, 10> all{};
    std::array<qint64, 10> top{};
    std::array<qint64, 10> top_tied{};
    std::array<qint64, 10> bottom{};
    std::array<qint64, 10> bottom_tied{};
    for (size_t k = 0; k < n; ++k) {
        // An item with an answer at one of its positions is answered.
        quint16 choices = begin[k].choices;
        if (choices & ~quint16(1))
            choices &= ~quint16(1);
        for (size_t slot = 0; slot <= 9; ++slot) {
            if (!(choices & (1u << slot)))
                continue;
            ++all[slot];
            if (k < top_border.first)
                ++top[slot];
            else if (k <= top_border.last)
                ++top_tied[slot];
            if (k > bottom_border.last)
                ++bottom[slot];
            else if (k >= bottom_border.first)
                ++bottom_tied[slot];
        }
    }
    question.unanswered = double(all[0]) / double(n);
    for (size_t slot = 1; slot <= answer_slots; ++slot) {
        AnswerStatistics answer;
        answer.answer = static_cast<qint32>(slot);
        answer.points = slot <= key.offered.size() ? key.offered[slot - 1] : 0;
        answer.share = double(all[slot]) / double(n);
        answer.top_share = top_border.share(top[slot], top_tied[slot]);
        answer.bottom_share = bottom_border.share(bottom[slot], bottom_tied[slot]);
        question.answers.push_back(answer);
    }

    raise_flags(question);
    return question;
}

bool enough_attempts(const QuestionStatistics &question)
{
    return question.attempts >= flag_rules::minimum_attempts;
}

bool worse(const QuestionStatistics &a, const QuestionStatistics &b)
{
    if (enough_attempts(a) != enough_attempts(b))
        return enough_attempts(a);
    if (const FlagLevel x = highest_level(a.flags), y = highest_level(b.flags); x != y)
        return x > y;
    if (a.flags.size() != b.flags.size())
        return a.flags.size() > b.flags.size();
    if (a.discrimination.has_value() != b.discrimination.has_value())
        return a.discrimination.has_value();
    if (a.discrimination && *a.discrimination != *b.discrimination)
        return *a.discrimination < *b.discrimination;
    if (a.number != b.number)
        return a.number < b.number;
    return a.identity < b.identity;
}

// Cronbach's alpha where every attempt drew the same questions. With a
// random draw the second or third attempt already differs, and the search
// ends there.
void add_reliability(const AttemptSet &attempts, TestStatistics &test)
{
    namespace rules = flag_rules;
    if (attempts.size() < 2) {
        test.reliability_note = rules::alpha_few_attempts.toString();
        return;
    }
    const auto other_questions = [&test] { test.reliability_note = rules::alpha_other_questions.toString(); };
    // The questions of the first attempt, each once.
    QHash<QByteArray, size_t> item_of;
    for (const AnsweredQuestion &position : attempts.front()->questions)
        if (!item_of.contains(position.identity))
            item_of.insert(position.identity, static_cast<size_t>(item_of.size()));
    const size_t p = static_cast<size_t>(item_of.size());
    const size_t s = attempts.size();

    // x of question i in attempt k at [i * s + k], a question held twice
    // counting once with its points summed; each attempt's total.
    std::vector<double> x(p * s, 0);
    std::vector<double> totals(s, 0);
    std::vector<size_t> last_seen(p, s);
    for (size_t k = 0; k < s; ++k) {
        size_t drawn = 0;
        for (const AnsweredQuestion &position : attempts[k]->questions) {
            const auto found = item_of.constFind(position.identity);
            if (found == item_of.constEnd()) {
                other_questions();
                return;
            }
            if (last_seen[*found] != k) {
                last_seen[*found] = k;
                ++drawn;
            }
            x[*found * s + k] += position.earned;
            totals[k] += position.earned;
        }
        if (drawn != p) {
            other_questions();
            return;
        }
    }
    if (p < 2) {
        test.reliability_note = rules::alpha_few_questions.toString();
        return;
    }
    const Spread total_spread = spread_of(totals);
    if (!total_spread.varies) {
        test.reliability_note = rules::alpha_same_totals.toString();
        return;
    }
    // Every question has s values, so sums of squares compare as variances.
    double item_squares = 0;
    std::vector<double> item(s);
    for (size_t i = 0; i < p; ++i) {
        std::copy(x.begin() + qsizetype(i * s), x.begin() + qsizetype((i + 1) * s), item.begin());
        item_squares += spread_of(item).squares;
    }
    const double alpha = double(p) / double(p - 1) * (1 - item_squares / total_spread.squares);
    test.alpha = alpha;
    // Below 0 the error ratio would exceed 1 and the standard error the SD:
    // figures of a reliability that is not there.
    if (alpha < 0) {
        test.reliability_note = rules::alpha_negative.toString();
        return;
    }
    // alpha cannot exceed 1; rounding must not make the root undefined.
    const double unreliable = std::max(0.0, 1 - alpha);
    test.error_ratio = std::sqrt(unreliable);
    if (test.sd)
        test.standard_error = *test.sd * std::sqrt(unreliable);
}

// The weights the totals gave the questions: each question's sqrt(cov(x,
// X)) over the sum of them, the negative covariances left out of the sum
// and without a weight, as Moodle's quiz statistics have it.
void add_effective_weights(std::vector<QuestionStatistics> &questions)
{
    double sum = 0;
    for (const QuestionStatistics &question : questions)
        if (question.total_covariance && !question.negative_covariance)
            sum += std::sqrt(*question.total_covariance);
    if (sum <= 0)
        return;
    for (QuestionStatistics &question : questions)
        if (question.total_covariance && !question.negative_covariance)
            question.effective_weight = std::sqrt(*question.total_covariance) / sum;
}

// The mean and SD of the finite ratings of attempts, as the test's figures
// take them.
struct RatingSpread {
    size_t count = 0;
    Spread spread;
};

RatingSpread rating_spread(const AttemptSet &attempts)
{
    std::vector<double> ratings;
    ratings.reserve(attempts.size());
    for (const Attempt *attempt : attempts)
        if (std::isfinite(attempt->rating))
            ratings.push_back(attempt->rating);
    return {ratings.size(), spread_of(ratings)};
}

// The number of positions most attempts have; of two as common, the
// larger.
size_t common_length(const AttemptSet &attempts)
{
    QHash<size_t, qint64> counts;
    for (const Attempt *attempt : attempts)
        ++counts[attempt->questions.size()];
    size_t length = 0;
    qint64 most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() > length)) {
            length = it.key();
            most = it.value();
        }
    return length;
}

// Cronbach's alpha over positions: item j is the points at position j,
// whatever question stood there, over the attempts of the common length.
void add_position_reliability(const AttemptSet &attempts, TestStatistics &test)
{
    namespace rules = flag_rules;
    const size_t p = common_length(attempts);
    AttemptSet taken;
    taken.reserve(attempts.size());
    for (const Attempt *attempt : attempts)
        if (attempt->questions.size() == p)
            taken.push_back(attempt);
    test.position_length = static_cast<qint64>(p);
    test.position_attempts = static_cast<qint64>(taken.size());
    test.position_left_out = static_cast<qint64>(attempts.size() - taken.size());
    const size_t s = taken.size();
    if (s < 2) {
        test.position_note = rules::alpha_few_attempts.toString();
        return;
    }
    if (p < 2) {
        test.position_note = rules::alpha_few_questions.toString();
        return;
    }
    // One pass over the attempts in their order, each position's mean and
    // squared deviations by Welford's update, so that no attempt's
    // questions are read again.
    std::vector<double> totals(s, 0);
    std::vector<double> means(p, 0);
    std::vector<double> squares(p, 0);
    for (size_t k = 0; k < s; ++k) {
        const double seen = double(k + 1);
        for (size_t j = 0; j < p; ++j) {
            const double x = double(taken[k]->questions[j].earned);
            totals[k] += x;
            const double before = x - means[j];
            means[j] += before / seen;
            squares[j] += before * (x - means[j]);
        }
    }
    const Spread total_spread = spread_of(totals);
    if (!total_spread.varies) {
        test.position_note = rules::alpha_same_totals.toString();
        return;
    }
    const double item_squares = std::accumulate(squares.begin(), squares.end(), 0.0);
    const double alpha = double(p) / double(p - 1) * (1 - item_squares / total_spread.squares);
    test.position_alpha = alpha;
    if (alpha < 0) {
        test.position_note = rules::alpha_negative.toString();
        return;
    }
    const double unreliable = std::max(0.0, 1 - alpha);
    test.position_error_ratio = std::sqrt(unreliable);
    const RatingSpread ratings = rating_spread(taken);
    if (const std::optional<double> sd = sd_of(ratings.count, ratings.spread))
        test.position_standard_error = *sd * std::sqrt(unreliable);
}

} // namespace

FlagLevel flag_level(FlagCode code)
{
    switch (code) {
    case FlagCode::too_hard:
    case FlagCode::too_easy:
    case FlagCode::negative_discrimination:
    case FlagCode::key_chosen_by_weak:
        return FlagLevel::check;
    case FlagCode::weak_discrimination:
    case FlagCode::low_efficiency:
    case FlagCode::high_guess_score:
    case FlagCode::idle_distractor:
        return FlagLevel::note;
    case FlagCode::few_attempts:
    case FlagCode::points_changed:
        break;
    }
    return FlagLevel::none;
}

FlagLevel highest_level(const std::vector<Flag> &flags)
{
    FlagLevel highest = FlagLevel::none;
    for (const Flag &flag : flags)
        highest = std::max(highest, flag_level(flag.code));
    return highest;
}

TestStatistics test_statistics(const AttemptSet &attempts, const std::vector<QString> &grade_order)
{
    TestStatistics test;
    test.attempts = static_cast<qint64>(attempts.size());

    std::vector<double> ratings;
    ratings.reserve(attempts.size());
    QHash<QString, size_t> grade_index;
    for (const QString &grade : grade_order) {
        if (!grade_index.contains(grade)) {
            grade_index.insert(grade, test.grades.size());
            test.grades.push_back({grade, 0});
        }
    }
    const size_t listed = test.grades.size();
    std::vector<double> lowest(listed, 0);
    for (const Attempt *attempt : attempts) {
        const double rating = attempt->rating;
        const bool finite = std::isfinite(rating);
        if (finite) {
            ratings.push_back(rating);
            if (rating < 0)
                ++test.below_zero;
            else
                ++test.bins[size_t(std::min(9, static_cast<int>(std::floor(rating / 10))))];
        }
        auto found = grade_index.find(attempt->grade);
        if (found == grade_index.end()) {
            found = grade_index.insert(attempt->grade, test.grades.size());
            test.grades.push_back({attempt->grade, 0});
            lowest.push_back(std::numeric_limits<double>::infinity());
        }
        ++test.grades[*found].attempts;
        if (finite)
            lowest[*found] = std::min(lowest[*found], compared_rating(rating));
    }
    std::vector<size_t> others(test.grades.size() - listed);
    std::iota(others.begin(), others.end(), listed);
    std::sort(others.begin(), others.end(), [&](size_t a, size_t b) {
        if (lowest[a] != lowest[b])
            return lowest[a] < lowest[b];
        return test.grades[a].grade < test.grades[b].grade;
    });
    std::vector<GradeCount> grades(test.grades.begin(), test.grades.begin() + qsizetype(listed));
    for (const size_t k : others)
        grades.push_back(test.grades[k]);
    test.grades = std::move(grades);

    const size_t s = ratings.size();
    if (s > 0) {
        const Spread spread = rating_spread(attempts).spread;
        test.mean = spread.mean;
        test.sd = sd_of(s, spread);
        std::vector<double> sorted = ratings;
        std::sort(sorted.begin(), sorted.end());
        test.median = s % 2 == 1 ? sorted[s / 2] : (sorted[s / 2 - 1] + sorted[s / 2]) / 2;

        if (spread.varies && s >= 3) {
            double m3 = 0;
            double m4 = 0;
            for (const double r : ratings) {
                const double d = r - spread.mean;
                m3 += d * d * d;
                m4 += d * d * d * d;
            }
            const double n = double(s);
            const double m2 = spread.squares / n;
            m3 /= n;
            m4 /= n;
            const double k2 = n * m2 / (n - 1);
            const double k3 = n * n * m3 / ((n - 1) * (n - 2));
            test.skewness = k3 / std::pow(k2, 1.5);
            if (s >= 4) {
                const double k4 = n * n * ((n + 1) * m4 - 3 * (n - 1) * m2 * m2) / ((n - 1) * (n - 2) * (n - 3));
                test.kurtosis = k4 / (k2 * k2);
            }
        }
    }

    add_reliability(attempts, test);
    add_position_reliability(attempts, test);
    return test;
}

RatingMean rating_mean(const AttemptSet &attempts)
{
    RatingMean figures;
    figures.attempts = static_cast<qint64>(attempts.size());
    const RatingSpread ratings = rating_spread(attempts);
    if (ratings.count > 0)
        figures.mean = ratings.spread.mean;
    return figures;
}

std::vector<QuestionStatistics> question_statistics(const AttemptSet &attempts)
{
    const Grouping g = group_by_question(attempts);
    std::vector<QuestionStatistics> questions;
    questions.reserve(g.questions.size());
    Scratch scratch;
    for (size_t q = 0; q < g.questions.size(); ++q)
        questions.push_back(question_figures(g, q, scratch));
    add_effective_weights(questions);
    std::sort(questions.begin(), questions.end(), worse);
    return questions;
}

} // namespace kvizard
