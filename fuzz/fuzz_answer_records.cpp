// Fuzzes the reader of the answer record file, from a buffer in memory:
// every line is either an attempt or listed as unreadable, at its number;
// a line over the limit is never an attempt; an attempt read is written
// back as one line that reads as the same attempt; a line the direct
// reading takes reads as the full reading has it, to the bit; a record of
// format 2 has an identity and a state that agrees with its save number,
// one of format 1 neither.
//
// An input whose first byte is 0x01 is that mode byte, two bytes that give
// the longest line (16 to 4096 bytes, in steps of 16) and the size of the
// pieces read (1 to 256 bytes), and the file's bytes: lines and the edges
// of pieces where a small input reaches them. Any other input is the file
// as it stands, read as the program reads it.

#include "fuzz_check.h"
#include "same_attempt.h"

#include "core/records/answer_record.h"

#include <QBuffer>
#include <QStringDecoder>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace kvizard;

namespace {

struct Reading {
    QByteArray bytes;
    qsizetype longest_line = longest_record_bytes;
    qsizetype piece_size = 0; // 0: as the program reads
};

Reading reading_of(const uint8_t *data, size_t size)
{
    const auto *chars = reinterpret_cast<const char *>(data);
    if (size < 3 || data[0] != 0x01)
        return {QByteArray(chars, qsizetype(size))};
    return {QByteArray(chars + 3, qsizetype(size) - 3), (qsizetype(data[1]) + 1) * 16, qsizetype(data[2]) + 1};
}

// The length of each line in bytes, without its LF; lines[0] is line 1's.
std::vector<qsizetype> line_lengths(const QByteArray &bytes)
{
    std::vector<qsizetype> lengths;
    qsizetype start = 0;
    for (qsizetype lf = bytes.indexOf('\n'); lf >= 0; lf = bytes.indexOf('\n', start)) {
        lengths.push_back(lf - start);
        start = lf + 1;
    }
    if (start < bytes.size())
        lengths.push_back(bytes.size() - start);
    return lengths;
}

// Written back, an attempt is one UTF-8 line that reads as the same
// attempt: written again, the same bytes.
void check_written_back(const Attempt &attempt)
{
    const QByteArray line = record_line(attempt);
    KVIZARD_FUZZ_CHECK(line.endsWith('\n'));
    KVIZARD_FUZZ_CHECK(line.count('\n') == 1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(line);
    KVIZARD_FUZZ_CHECK(!utf8.hasError());
    const Outcome<Attempt> back = parse_record_line(QByteArrayView(line).chopped(1));
    KVIZARD_FUZZ_CHECK(back.ok());
    KVIZARD_FUZZ_CHECK(record_line(back.value()) == line);
}

// Where the direct reading takes a line, the full reading gives the same.
void check_direct_reading(QByteArrayView line)
{
    const std::optional<Attempt> direct = parse_written_record(line);
    if (!direct)
        return;
    const Outcome<Attempt> full = parse_record_json(line);
    KVIZARD_FUZZ_CHECK(full.ok());
    KVIZARD_FUZZ_CHECK(same_attempt(*direct, full.value()));
}

void check_attempt(const Attempt &attempt)
{
    KVIZARD_FUZZ_CHECK(attempt.format >= 1 && attempt.format <= answer_record_format);
    KVIZARD_FUZZ_CHECK(attempt.saved.isValid());
    KVIZARD_FUZZ_CHECK(attempt.bank_sha256.isEmpty() || attempt.bank_sha256.size() == 64);
    if (attempt.format >= 2) {
        KVIZARD_FUZZ_CHECK(attempt.id.size() == attempt_id_digits);
        KVIZARD_FUZZ_CHECK(std::all_of(attempt.id.begin(), attempt.id.end(),
                                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
        KVIZARD_FUZZ_CHECK((attempt.state == AttemptState::finished) == (attempt.save == 0));
        KVIZARD_FUZZ_CHECK(attempt.save >= 0);
    } else {
        KVIZARD_FUZZ_CHECK(attempt.id.isEmpty() && attempt.default_name.isEmpty());
        KVIZARD_FUZZ_CHECK(attempt.state == AttemptState::saved && attempt.save == 1);
    }
    for (const AnsweredQuestion &question : attempt.questions) {
        KVIZARD_FUZZ_CHECK(question.identity.size() == 64);
        KVIZARD_FUZZ_CHECK(question.offered.size() <= 9);
        KVIZARD_FUZZ_CHECK(question.chosen >= 0 && question.chosen <= 9);
        KVIZARD_FUZZ_CHECK(question.number >= 0 && question.line >= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reading reading = reading_of(data, size);
    QByteArray &bytes = reading.bytes;
    const std::vector<qsizetype> lengths = line_lengths(bytes);
    const qint64 lines = qint64(lengths.size());

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    qint64 last_done = 0;
    const ReadProgress progress = [&](qint64 done, qint64 total) {
        KVIZARD_FUZZ_CHECK(done > last_done && done <= total);
        KVIZARD_FUZZ_CHECK(total == bytes.size());
        last_done = done;
    };
    const RecordFile file = reading.piece_size == 0
        ? read_answer_records(buffer, progress)
        : read_answer_records(buffer, reading.longest_line, reading.piece_size, progress, nullptr);

    KVIZARD_FUZZ_CHECK(file.error.isEmpty());
    KVIZARD_FUZZ_CHECK(!file.cancelled);
    KVIZARD_FUZZ_CHECK(last_done == bytes.size());
    // No line is lost: each is an attempt or an unreadable line, in order.
    KVIZARD_FUZZ_CHECK(file.line_count == lines);
    KVIZARD_FUZZ_CHECK(file.attempts.size() == file.lines.size());
    KVIZARD_FUZZ_CHECK(qint64(file.attempts.size()) + file.unreadable.count == lines);
    KVIZARD_FUZZ_CHECK(qint64(file.unreadable.listed.size())
                       == std::min<qint64>(file.unreadable.count, UnreadableLines::listed_at_most));
    qint64 previous = 0;
    for (const qint64 line : file.lines) {
        KVIZARD_FUZZ_CHECK(line > previous && line <= lines);
        KVIZARD_FUZZ_CHECK(lengths[size_t(line - 1)] <= reading.longest_line);
        previous = line;
    }
    previous = 0;
    for (const UnreadableLine &line : file.unreadable.listed) {
        KVIZARD_FUZZ_CHECK(line.line > previous && line.line <= lines);
        KVIZARD_FUZZ_CHECK(!line.reason.isEmpty());
        previous = line.line;
    }
    for (const Attempt &attempt : file.attempts) {
        check_attempt(attempt);
        check_written_back(attempt);
    }

    qsizetype start = 0;
    for (const qsizetype length : lengths) {
        check_direct_reading(QByteArrayView(bytes).sliced(start, length));
        start += length + 1;
    }

    // The whole input as one line, LFs and all, with no limit of the file
    // reader before it.
    check_direct_reading(bytes);
    const Outcome<Attempt> whole = parse_record_line(bytes);
    if (whole.ok()) {
        check_attempt(whole.value());
        check_written_back(whole.value());
    } else {
        KVIZARD_FUZZ_CHECK(!whole.failure().message.isEmpty());
    }
    return 0;
}
