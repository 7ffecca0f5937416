// Fuzzes the server's record put back in the written form
// (core/server/server_reading.h): where written_form() gives a form that
// the direct reading takes, the full reading takes the input as it came
// and gives the same attempt, so that putting the members in order and
// dropping the blanks never changes what a record says. The input is one
// record as jsonb's text gives it, or anything else.

#include "fuzz_check.h"
#include "same_attempt.h"

#include "core/records/answer_record.h"
#include "core/server/server_reading.h"

#include <cstddef>
#include <cstdint>

using namespace kvizard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray written;
    const bool formed = written_form(input, written);
    KVIZARD_FUZZ_CHECK(formed == !written.isEmpty());
    KVIZARD_FUZZ_CHECK(written == written_form(input));
    if (!formed)
        return 0;
    const std::optional<Attempt> direct = parse_written_record(written);
    if (!direct)
        return 0;
    const Outcome<Attempt> full = parse_record_json(input);
    KVIZARD_FUZZ_CHECK(full.ok());
    KVIZARD_FUZZ_CHECK(same_attempt(*direct, full.value()));
    return 0;
}
