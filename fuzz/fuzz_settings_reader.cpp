// Fuzzes the settings reader, and through it the text file reader: the
// three values it gives must be the ones a plain model of the file format
// finds in the same bytes (encoding rule, line ends, comments), and a
// refusal must be the settings message.

#include "fuzz_check.h"
#include "fuzz_file.h"

#include "core/bank/messages.h"
#include "core/bank/settings_reader.h"
#include "core/text/text_conventions.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace kvizard;

namespace {

// Counts the well-formed multi-byte sequences of UTF-8, as the Unicode
// standard's table of byte sequences has them, and the invalid pieces
// between them, each what a decoder replaces with one U+FFFD (the longest
// start of a sequence that could still have been well-formed, or one
// byte); written apart from the reader's streaming detector so that the
// two can disagree.
struct Utf8Count {
    qint64 valid = 0;
    qint64 invalid = 0;
};

Utf8Count count_utf8(QByteArrayView bytes)
{
    Utf8Count count;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        const unsigned char c = at(i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int trail = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            trail = 1;
        else if (c == 0xE0)
            trail = 2, low = 0xA0;
        else if (c == 0xED)
            trail = 2, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF)
            trail = 2;
        else if (c == 0xF0)
            trail = 3, low = 0x90;
        else if (c == 0xF4)
            trail = 3, high = 0x8F;
        else if (c >= 0xF1 && c <= 0xF3)
            trail = 3;
        if (trail == 0) {
            ++count.invalid;
            ++i;
            continue;
        }
        // The lead, then as many trailing bytes as fit: the first one in
        // its narrower range, the others in 80..BF.
        qsizetype k = 1;
        for (; k <= trail && i + k < n; ++k) {
            const unsigned char t = at(i + k);
            if (k == 1 ? (t < low || t > high) : (t < 0x80 || t > 0xBF))
                break;
        }
        if (k > trail)
            ++count.valid;
        else
            ++count.invalid;
        i += k;
    }
    return count;
}

// The lines of a file by the rules in text_file.h: UTF-8 with a byte order
// mark, or with well-formed multi-byte sequences and at most one invalid
// piece for every hundred of them (a copy that cut a character), else
// Windows-1251; lines end at
// CR LF, LF or a lone CR; a line end at the very end opens no new line.
std::vector<QString> model_lines(const QByteArray &bytes)
{
    const bool bom = bytes.startsWith(fuzz::utf8_bom);
    const Utf8Count count = count_utf8(bytes);
    const bool utf8 = bom || (count.valid > 0 && count.invalid * 100 <= count.valid);
    const auto decode = [utf8](QByteArrayView line) {
        // The same decoders as the reader: what is checked here is the
        // choice between them and where lines begin and end.
        const auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
        QStringDecoder decoder =
            utf8 ? QStringDecoder(QStringDecoder::Utf8, flags) : QStringDecoder("windows-1251", flags);
        return QString(decoder.decode(line));
    };

    std::vector<QString> lines;
    qsizetype i = bom ? 3 : 0;
    const qsizetype n = bytes.size();
    qsizetype start = i;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(decode(QByteArrayView(bytes).sliced(start, i - start)));
            i += (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines.push_back(decode(QByteArrayView(bytes).sliced(start)));
    return lines;
}

void check_value(const QString &value)
{
    KVIZARD_FUZZ_CHECK(!value.isEmpty());
    KVIZARD_FUZZ_CHECK(!value.contains(u"//"));
    KVIZARD_FUZZ_CHECK(!value.startsWith(u' ') && !value.endsWith(u' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScratchFile file("settings");
    const QByteArray bytes = fuzz::file_bytes(data, size);
    file.write(bytes);

    const Outcome<Settings> settings = read_settings(file.path());

    QString expected[3];
    int taken = 0;
    for (const QString &line : model_lines(bytes)) {
        if (taken == 3)
            break;
        QString value = strip_comment(line);
        if (!value.isEmpty())
            expected[taken++] = std::move(value);
    }

    if (!settings.ok()) {
        KVIZARD_FUZZ_CHECK(taken < 3);
        const Diagnostic &d = settings.failure();
        KVIZARD_FUZZ_CHECK(d.file == file.path());
        KVIZARD_FUZZ_CHECK(d.line == 0);
        KVIZARD_FUZZ_CHECK(d.message == messages::settings_missing());
        return 0;
    }
    KVIZARD_FUZZ_CHECK(taken == 3);
    const Settings &s = settings.value();
    check_value(s.bank_path);
    check_value(s.log_path);
    check_value(s.default_name);
    KVIZARD_FUZZ_CHECK(s.bank_path == expected[0]);
    KVIZARD_FUZZ_CHECK(s.log_path == expected[1]);
    KVIZARD_FUZZ_CHECK(s.default_name == expected[2]);
    return 0;
}
