// Fuzzes the bank reader: any bytes, read as Windows-1251 or UTF-8 by
// the reader's own detection, must give either a refusal that names a line
// of the file or a bank that the rest of the program can use without
// further checks. The program's start decides the encoding while reading
// and --check (with notes) before: both must read the same bank, with the
// same warnings, or the same refusal.

#include "fuzz_check.h"
#include "fuzz_file.h"

#include "core/bank/bank_reader.h"

#include <cstddef>
#include <cstdint>
#include <utility>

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

    QList<Diagnostic> warnings;
    const WarningSink warn = [&](const Diagnostic &d) {
        warnings << d;
        check_diagnostic(d, file.path(), lines);
        // A warning is about one record, so it has a line.
        KVIZARD_FUZZ_CHECK(d.line >= 1);
    };
    const Outcome<TestBank> bank = read_bank(file.path(), warn);
    // Each warning is a record line after the head's nine values.
    KVIZARD_FUZZ_CHECK(warnings.size() < lines);
    if (bank.ok())
        check_bank(bank.value());
    else
        check_diagnostic(bank.failure(), file.path(), lines);

    // With notes a duplicate's warning may carry a hint more: the messages
    // and lines are the same.
    const QList<Diagnostic> first_warnings = std::exchange(warnings, {});
    const Outcome<TestBank> checked = read_bank(file.path(), warn, [](const Diagnostic &) {});
    KVIZARD_FUZZ_CHECK(warnings.size() == first_warnings.size());
    for (qsizetype k = 0; k < warnings.size(); ++k)
        KVIZARD_FUZZ_CHECK(warnings[k].message == first_warnings[k].message
                           && warnings[k].line == first_warnings[k].line);
    KVIZARD_FUZZ_CHECK(checked.ok() == bank.ok());
    if (!bank.ok()) {
        KVIZARD_FUZZ_CHECK(checked.failure().message == bank.failure().message
                           && checked.failure().line == bank.failure().line);
        return 0;
    }
    const TestBank &a = bank.value();
    const TestBank &b = checked.value();
    KVIZARD_FUZZ_CHECK(a.grade_names == b.grade_names && a.separators == b.separators);
    KVIZARD_FUZZ_CHECK(a.questions.size() == b.questions.size());
    for (size_t n = 0; n < a.questions.size(); ++n) {
        KVIZARD_FUZZ_CHECK(a.questions[n].text == b.questions[n].text);
        KVIZARD_FUZZ_CHECK(a.questions[n].score == b.questions[n].score);
        KVIZARD_FUZZ_CHECK(a.questions[n].line == b.questions[n].line);
    }
    return 0;
}
