// Fuzzes the log file reader, the file layer under the line reader that
// fuzz_log_reader covers: through a scratch file (fuzz/fuzz_file.h), every
// line of the log is an entry or listed as unreadable, at its number (a
// line over 1 MiB too, skipped), and an entry's fields are those its text
// reads as.

#include "fuzz_check.h"
#include "fuzz_file.h"

#include "core/records/log_reader.h"

#include <cstddef>
#include <cstdint>

using namespace kvizard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScratchFile file("log");
    const QByteArray bytes = fuzz::file_bytes(data, size);
    file.write(bytes);
    const qint64 bound = fuzz::line_bound(bytes);

    const LogFile log = read_log_file(file.path(), QLocale(QLocale::Russian, QLocale::Russia));
    KVIZARD_FUZZ_CHECK(!log.cancelled);
    KVIZARD_FUZZ_CHECK(log.line_count >= 0 && log.line_count <= bound);
    // No line is lost: each is an entry or an unreadable line, in order.
    KVIZARD_FUZZ_CHECK(qint64(log.entries.size()) + log.unreadable.count == log.line_count);
    // Nothing stops the reading of a file that can be read: a line too
    // long is skipped and listed as one of the unreadable.
    KVIZARD_FUZZ_CHECK(log.error.isEmpty());
    qint64 previous = 0;
    for (const LogEntry &entry : log.entries) {
        KVIZARD_FUZZ_CHECK(entry.line > previous && entry.line <= log.line_count);
        previous = entry.line;
        const Outcome<LogLine> again = parse_log_line(entry.text);
        KVIZARD_FUZZ_CHECK(again.ok());
        KVIZARD_FUZZ_CHECK(again.value().name == entry.fields.name);
        KVIZARD_FUZZ_CHECK(again.value().date_text == entry.fields.date_text);
        KVIZARD_FUZZ_CHECK(again.value().rating_text == entry.fields.rating_text);
    }
    previous = 0;
    for (const UnreadableLine &line : log.unreadable.listed) {
        KVIZARD_FUZZ_CHECK(line.line > previous && line.line <= log.line_count);
        KVIZARD_FUZZ_CHECK(!line.reason.isEmpty());
        previous = line.line;
    }
    return 0;
}
