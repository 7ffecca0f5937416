// Fuzzes the reader of the file of attempts left out, from a buffer in
// memory: every line that is not blank is an entry or listed as unreadable,
// at its number and in order; every entry names an attempt, and is found
// by it; the entries written back read as the same entries, and written
// again give the same bytes.

#include "fuzz_check.h"

#include "core/review/exclusions.h"

#include <cstddef>
#include <cstdint>

using namespace kvizard;

namespace {

bool same_entry(const Exclusion &a, const Exclusion &b)
{
    return a.attempt == b.attempt && a.log_line == b.log_line && a.reason == b.reason && a.excluded == b.excluded;
}

// The lines that hold more than blanks, as the reader counts them.
qint64 lines_not_blank(const QByteArray &bytes)
{
    qint64 count = 0;
    for (const QByteArray &line : bytes.split('\n'))
        count += line.trimmed().isEmpty() ? 0 : 1;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    UnreadableLines unreadable;
    const std::vector<Exclusion> entries = parse_exclusions(bytes, unreadable);
    KVIZARD_FUZZ_CHECK(qint64(entries.size()) + unreadable.count == lines_not_blank(bytes));
    qint64 previous = 0;
    for (const UnreadableLine &line : unreadable.listed) {
        KVIZARD_FUZZ_CHECK(line.line > previous);
        KVIZARD_FUZZ_CHECK(!line.reason.isEmpty());
        previous = line.line;
    }

    const Exclusions in_force(entries);
    for (const Exclusion &entry : entries) {
        KVIZARD_FUZZ_CHECK(entry.attempt.isEmpty() != entry.log_line.isEmpty());
        Attempt named;
        named.id = entry.attempt;
        named.log_line = entry.log_line;
        KVIZARD_FUZZ_CHECK(in_force.find(named) != nullptr);
    }

    const QByteArray written = exclusions_bytes(entries);
    UnreadableLines again;
    const std::vector<Exclusion> back = parse_exclusions(written, again);
    KVIZARD_FUZZ_CHECK(again.count == 0);
    KVIZARD_FUZZ_CHECK(back.size() == entries.size());
    for (size_t k = 0; k < back.size(); ++k) {
        KVIZARD_FUZZ_CHECK(back[k].attempt == entries[k].attempt && back[k].log_line == entries[k].log_line);
        KVIZARD_FUZZ_CHECK(back[k].reason == entries[k].reason);
    }
    const QByteArray rewritten = exclusions_bytes(back);
    KVIZARD_FUZZ_CHECK(rewritten == written);
    UnreadableLines third;
    const std::vector<Exclusion> stable = parse_exclusions(rewritten, third);
    for (size_t k = 0; k < stable.size(); ++k)
        KVIZARD_FUZZ_CHECK(same_entry(stable[k], back[k]));
    return 0;
}
