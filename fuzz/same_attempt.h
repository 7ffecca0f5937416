#pragma once

// Whether two readings of a record give the same attempt, to the bit: the
// fuzz targets of the record readers compare their readings by it.

#include "core/records/attempt.h"

#include <algorithm>
#include <cstring>

namespace kvizard {

inline bool same_attempt(const Attempt &a, const Attempt &b)
{
    const auto same_question = [](const AnsweredQuestion &x, const AnsweredQuestion &y) {
        return x.number == y.number && x.line == y.line && x.identity == y.identity && x.offered == y.offered
            && x.chosen == y.chosen && x.earned == y.earned;
    };
    return a.format == b.format && a.program_version == b.program_version && a.id == b.id && a.state == b.state
        && a.save == b.save && a.default_name == b.default_name && a.saved == b.saved
        && a.saved.offsetFromUtc() == b.saved.offsetFromUtc() && a.saved.timeSpec() == b.saved.timeSpec()
        && a.log_line == b.log_line && a.name == b.name && a.bank_path == b.bank_path && a.bank_sha256 == b.bank_sha256
        && a.time_limit == b.time_limit && a.minutes_used == b.minutes_used && a.points == b.points
        && a.maximum == b.maximum && std::memcmp(&a.rating, &b.rating, sizeof a.rating) == 0
        && a.rating_text == b.rating_text && a.grade == b.grade
        && std::equal(a.questions.begin(), a.questions.end(), b.questions.begin(), b.questions.end(), same_question);
}

} // namespace kvizard
