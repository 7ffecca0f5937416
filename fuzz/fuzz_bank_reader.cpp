// Fuzzes the bank reader: any bytes, read as Windows-1251 or UTF-8 by
// the reader's own detection, must give either a refusal that names a line
// of the file or a bank that the rest of the program can use without
// further checks.

#include "fuzz_check.h"
#include "fuzz_file.h"

#include "core/bank/bank_reader.h"

#include <cstddef>
#include <cstdint>

using namespace kvizard;

namespace {

void check_diagnostic(const Diagnostic &d, const QString &path, qint64 lines)
{
    KVIZARD_FUZZ_CHECK(d.file == path);
    KVIZARD_FUZZ_CHECK(!d.message.isEmpty());
    KVIZARD_FUZZ_CHECK(d.line >= 0 && d.line <= lines);
}

void check_bank(const TestBank &bank)
{
    const qint32 total = bank.total_questions;
    KVIZARD_FUZZ_CHECK(total >= 1);
    KVIZARD_FUZZ_CHECK(bank.questions.size() == size_t(total) + 1);
    KVIZARD_FUZZ_CHECK(bank.test_length >= 1 && bank.test_length <= total);

    // Group starts: slots 0..group_count + 1, rising within 1..total, the
    // last slot one past the last question.
    KVIZARD_FUZZ_CHECK(bank.group_count >= 1);
    KVIZARD_FUZZ_CHECK(bank.group_starts.size() == size_t(bank.group_count) + 2);
    KVIZARD_FUZZ_CHECK(bank.group_starts[0] == 0);
    for (qint32 k = 1; k <= bank.group_count; ++k) {
        const qint32 start = bank.group_starts[size_t(k)];
        KVIZARD_FUZZ_CHECK(start >= 1 && start <= total);
        KVIZARD_FUZZ_CHECK(k == 1 || start >= bank.group_starts[size_t(k) - 1]);
    }
    KVIZARD_FUZZ_CHECK(bank.group_starts[size_t(bank.group_count) + 1] == total + 1);
    // The draw must be able to fill a test from the groups.
    KVIZARD_FUZZ_CHECK(bank.test_length <= total - bank.group_starts[1] + 1);

    KVIZARD_FUZZ_CHECK(bank.time_limit != 0);
    KVIZARD_FUZZ_CHECK(bank.grade_count >= 1);
    KVIZARD_FUZZ_CHECK(bank.grade_thresholds.size() == size_t(bank.grade_count) + 1);
    KVIZARD_FUZZ_CHECK(bank.grade_names.size() == size_t(bank.grade_count) + 1);
    KVIZARD_FUZZ_CHECK(bank.grade_thresholds[0] == 0);
    KVIZARD_FUZZ_CHECK(bank.grade_names[0].isEmpty());

    // Separators: slot 0 empty, none empty after it, the blank last.
    KVIZARD_FUZZ_CHECK(bank.separators.size() >= 2);
    KVIZARD_FUZZ_CHECK(bank.separators[0].isEmpty());
    for (size_t k = 1; k < bank.separators.size(); ++k)
        KVIZARD_FUZZ_CHECK(!bank.separators[k].isEmpty());
    KVIZARD_FUZZ_CHECK(bank.separators.back() == u" ");

    for (size_t n = 0; n < bank.questions.size(); ++n) {
        const Question &q = bank.questions[n];
        KVIZARD_FUZZ_CHECK(q.text[10].isEmpty());
        KVIZARD_FUZZ_CHECK(q.score[10] == 0);
        if (n >= 1)
            KVIZARD_FUZZ_CHECK(q.score[0] > 0);
    }

    // The file's settings are not the bank reader's business.
    KVIZARD_FUZZ_CHECK(bank.database_path.isEmpty());
    KVIZARD_FUZZ_CHECK(bank.log_path.isEmpty());
    KVIZARD_FUZZ_CHECK(bank.default_name.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScratchFile file("bank");
    const QByteArray bytes = fuzz::file_bytes(data, size);
    file.write(bytes);
    const qint64 lines = fuzz::line_bound(bytes);

    int warnings = 0;
    const WarningSink warn = [&](const Diagnostic &d) {
        ++warnings;
        check_diagnostic(d, file.path(), lines);
        // A warning is about one record, so it has a line.
        KVIZARD_FUZZ_CHECK(d.line >= 1);
    };
    const Outcome<TestBank> bank = read_bank(file.path(), warn);
    // Each warning is a record line after the head's nine values.
    KVIZARD_FUZZ_CHECK(warnings < lines);
    if (bank.ok())
        check_bank(bank.value());
    else
        check_diagnostic(bank.failure(), file.path(), lines);
    return 0;
}
