#include "core/text/text_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kvizard {

namespace {

// The buffer holds the longest line with its CR LF, and never grows beyond:
// reading goes in pieces of up to 1 MiB, or of the whole file when it is
// smaller (a settings file, a short bank): no megabyte to fill for a few
// lines.
constexpr qsizetype buffer_size = longest_line_bytes + 2;

qsizetype chunk_for(qint64 file_size)
{
    return static_cast<qsizetype>(std::clamp<qint64>(file_size + 1, 4096, buffer_size));
}

const char utf8_bom[] = "\xEF\xBB\xBF";

// Bytes 0x80..0xBF of Windows-1251; 0xC0..0xFF are А..я, from U+0410 on.
constexpr char16_t windows_1251_high[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char16_t windows_1251_char(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    return byte >= 0xC0 ? char16_t(byte + 0x350) : windows_1251_high[byte - 0x80];
}

#ifdef __SSE2__
// Sixteen Windows-1251 bytes, loaded from c, to out. While none is in
// 0x80..0xBF, ASCII stays as it is and А..я move up by 0x350, with no
// branch for each byte; Russian text seldom has the others («», №, ё),
// which go through the table.
inline void decode_16(const unsigned char *c, __m128i bytes, char16_t *out)
{
    const __m128i top_bits = _mm_set1_epi8(char(0xC0));
    const __m128i top = _mm_and_si128(bytes, top_bits);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(top, _mm_set1_epi8(char(0x80)))) != 0) {
        for (int k = 0; k < 16; ++k)
            out[k] = windows_1251_char(c[k]);
        return;
    }
    // А..я (0xC0..0xFF) are U+0410..U+044F: the low byte is the byte plus
    // 0x50, wrapped, and the high byte 0x04.
    const __m128i letters = _mm_cmpeq_epi8(top, top_bits);
    const __m128i low_bytes = _mm_add_epi8(bytes, _mm_and_si128(letters, _mm_set1_epi8(0x50)));
    const __m128i high_bytes = _mm_and_si128(letters, _mm_set1_epi8(0x04));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(low_bytes, high_bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(low_bytes, high_bytes));
}

// Which of sixteen bytes are CR or LF, one bit each.
inline int line_ends_16(__m128i bytes)
{
    return _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
}
#endif

// UTF-8 bytes of ASCII and two-byte sequences alone (C2..DF, then 80..BF:
// Russian text) as UTF-16 to out, which has room for bytes.size() + 16
// characters; returns the end of what was written, or null at any other
// byte, with out written over, for the decoder to decode. The
// characters are the ones QStringDecoder gives for such bytes, which have
// one decoding; without its call for each line and its general path for
// each character, a UTF-8 bank reads in less time than decoding it through
// QStringDecoder (bench/README.md).
char16_t *decode_utf8_pairs(QByteArrayView bytes, char16_t *out)
{
    const auto *c = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = c + bytes.size();
    while (c < end) {
        if (*c < 0x80) {
#ifdef __SSE2__
            if (end - c >= 16) {
                // The ASCII that starts here, up to sixteen bytes at a time;
                // all sixteen are written, the rest of them written over.
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
                const int high = _mm_movemask_epi8(block);
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(block, _mm_setzero_si128()));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(block, _mm_setzero_si128()));
                const int ascii = high == 0 ? 16 : __builtin_ctz(static_cast<unsigned>(high));
                c += ascii;
                out += ascii;
                continue;
            }
#endif
            *out++ = *c++;
            continue;
        }
        if (*c < 0xC2 || *c > 0xDF || end - c < 2 || (c[1] & 0xC0) != 0x80)
            return nullptr;
        *out++ = char16_t(((*c & 0x1F) << 6) | (c[1] & 0x3F));
        c += 2;
    }
    return out;
}

// The first CR or LF in [from, end), or null.
const char *find_line_end(const char *from, const char *end)
{
#ifdef __SSE2__
    // Sixteen bytes at a time: lines are some fifty bytes long, too short for
    // two calls of memchr() to pay.
    while (end - from >= 16) {
        const int found = line_ends_16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
        if (found != 0)
            return from + __builtin_ctz(static_cast<unsigned>(found));
        from += 16;
    }
#endif
    for (; from < end; ++from)
        if (*from == '\r' || *from == '\n')
            return from;
    return nullptr;
}

} // namespace

void EncodingDetector::feed(QByteArrayView piece)
{
    if (decided_)
        return;
    if (start_.size() < 3) {
        start_ += piece.first(std::min<qsizetype>(piece.size(), 3 - start_.size()));
        if (start_ == QByteArrayView(utf8_bom, 3)) {
            bom_ = decided_ = true;
            return;
        }
    }
    // In steps of 64 KiB, so that a Windows-1251 file is decided within its
    // first few steps.
    constexpr qsizetype step = qsizetype(1) << 16;
    const auto *c = reinterpret_cast<const unsigned char *>(piece.data());
    const auto *const end = c + piece.size();
    while (c < end) {
        const qsizetype length = std::min<qsizetype>(step, end - c);
        scan(c, c + length);
        c += length;
        fed_ += length;
        if (decided_)
            return;
        if (windows_1251_whatever_follows()) {
            decided_ = true;
            return;
        }
    }
}

bool EncodingDetector::windows_1251_whatever_follows() const
{
    // The mark is looked for in the first three bytes.
    if (file_size_ < 0 || fed_ < 3 || fed_ > file_size_)
        return false;
    // Each valid sequence still to come takes a lead byte and at least one
    // more, except the one under way, whose lead was fed already.
    const qint64 most_valid = valid_ + (file_size_ - fed_) / 2 + 1;
    return most_valid < valid_per_invalid * invalid_;
}

#ifdef __SSE2__
const unsigned char *EncodingDetector::scan_pairs(const unsigned char *c, const unsigned char *end)
{
    // Sixteen bytes at a time while they hold nothing but ASCII and
    // two-byte sequences (C2..DF, then 80..BF): Russian text in UTF-8.
    // A block with anything else goes byte by byte. A lead at a block's
    // last byte carries over to the next block's first.
    const __m128i top_bits = _mm_set1_epi8(char(0xC0));
    const __m128i continuation = _mm_set1_epi8(char(0x80));
    const __m128i below_leads = _mm_set1_epi8(char(0xC1)); // signed: C2..DF lie above it
    const __m128i above_leads = _mm_set1_epi8(char(0xE0)); // and below this
    unsigned carry = 0;
    unsigned high_seen = 0;
    // Each sequence ends at its continuation byte: they are counted in the
    // bytes' lanes (SSE2 has no population count), 255 blocks at most at a
    // time.
    __m128i counts = _mm_setzero_si128();
    int blocks = 0;
    const auto add_counts = [&] {
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        valid_ += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
        counts = _mm_setzero_si128();
        blocks = 0;
    };
    while (end - c >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        const __m128i follow_lanes = _mm_cmpeq_epi8(_mm_and_si128(bytes, top_bits), continuation);
        const unsigned follows = static_cast<unsigned>(_mm_movemask_epi8(follow_lanes));
        const unsigned leads = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(bytes, below_leads), _mm_cmplt_epi8(bytes, above_leads))));
        if (high != (follows | leads) || follows != (((leads << 1) | carry) & 0xFFFF))
            break;
        counts = _mm_sub_epi8(counts, follow_lanes);
        if (++blocks == 255)
            add_counts();
        high_seen |= high;
        carry = leads >> 15;
        c += 16;
    }
    add_counts();
    if (high_seen != 0 || carry != 0)
        non_ascii_ = true;
    if (carry != 0) {
        // The lead of the block before, as the byte-by-byte scan leaves it.
        need_ = 1;
        low_ = 0x80, high_ = 0xBF;
    }
    return c;
}
#endif

void EncodingDetector::scan(const unsigned char *c, const unsigned char *end)
{
#ifdef __SSE2__
    // Where scan_pairs() may be tried again after a block it left.
    const unsigned char *pairs_from = c;
#endif
    while (c < end) {
        if (need_ == 0) {
#ifdef __SSE2__
            if (c >= pairs_from) {
                c = scan_pairs(c, end);
                // The block it stopped at goes byte by byte.
                pairs_from = c + 16;
                if (need_ != 0)
                    continue;
            }
#endif
            // Runs of ASCII, most of a bank, eight bytes at a time.
            while (end - c >= 8) {
                quint64 word;
                std::memcpy(&word, c, 8);
                if (word & 0x8080808080808080ULL)
                    break;
                c += 8;
            }
            while (c < end && *c < 0x80)
                ++c;
            if (c == end)
                break;
            non_ascii_ = true;
            const unsigned char lead = *c++;
            if (lead >= 0xC2 && lead <= 0xDF) {
                need_ = 1;
                low_ = 0x80, high_ = 0xBF;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                need_ = 2;
                low_ = lead == 0xE0 ? 0xA0 : 0x80;
                high_ = lead == 0xED ? 0x9F : 0xBF;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                need_ = 3;
                low_ = lead == 0xF0 ? 0x90 : 0x80;
                high_ = lead == 0xF4 ? 0x8F : 0xBF;
            } else if (count_invalid()) {
                return;
            }
            continue;
        }
        if ((*c == '\n' || *c == '\r') && line_cut_ == LineCut::cut_is_a_torn_line) {
            // A writer killed inside a character: the line break that
            // follows is not part of the cut sequence, and the cut is no
            // sign of another encoding.
            need_ = 0;
            low_ = 0x80, high_ = 0xBF;
            continue;
        }
        if (*c < low_ || *c > high_) {
            // The sequence so far is one invalid piece, as a decoder
            // replaces it with one U+FFFD; this byte starts afresh.
            need_ = 0;
            if (count_invalid())
                return;
            continue;
        }
        ++c;
        low_ = 0x80, high_ = 0xBF;
        if (--need_ == 0)
            ++valid_;
    }
}

bool EncodingDetector::count_invalid()
{
    ++invalid_;
    // In a log one invalid piece decides: no need to read on.
    if (line_cut_ == LineCut::cut_is_a_torn_line)
        decided_ = true;
    return decided_;
}

TextEncoding EncodingDetector::result() const
{
    if (bom_)
        return TextEncoding::utf8;
    // A sequence cut off by the end of the file is one more invalid piece.
    const qint64 invalid = invalid_ + (need_ > 0 ? 1 : 0);
    // The log holds only what this program wrote, in one encoding: any
    // invalid piece there is a line in Windows-1251.
    const qint64 allowed = line_cut_ == LineCut::cut_is_a_torn_line ? 0 : valid_ / valid_per_invalid;
    return valid_ > 0 && invalid <= allowed ? TextEncoding::utf8 : TextEncoding::windows_1251;
}

TextEncoding encoding_of_codeset(QByteArrayView codeset)
{
    QByteArray name = codeset.toByteArray().toLower();
    name.replace('-', QByteArrayView()).replace('_', QByteArrayView());
    return name == "utf8" ? TextEncoding::utf8 : TextEncoding::windows_1251;
}

bool is_ordinary_file(const QString &path)
{
    return QFileInfo(path).isFile();
}

namespace {

// What stands at a path instead of an ordinary file, as a reason to refuse
// reading it.
QString not_ordinary_reason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("это папка, а не обычный файл");
    const QString kind = S_ISFIFO(mode)  ? QStringLiteral("именованный канал (FIFO)")
        : S_ISCHR(mode) || S_ISBLK(mode) ? QStringLiteral("устройство")
        : S_ISSOCK(mode)                 ? QStringLiteral("сокет")
                                         : QString();
    if (kind.isEmpty())
        return QStringLiteral("это не обычный файл: читается только обычный файл");
    return QStringLiteral("это не обычный файл, а %1: читается только обычный файл").arg(kind);
}

} // namespace

bool open_ordinary_file(QFile &file, const QString &path, QString &error)
{
    file.close();
    file.setFileName(path);
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = qt_error_string(errno);
        return false;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        error = qt_error_string(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(opened.st_mode)) {
        error = not_ordinary_reason(opened.st_mode);
        ::close(fd);
        return false;
    }
    // An ordinary file is read as always, waiting for the disk.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = qt_error_string(errno);
        ::close(fd);
        return false;
    }
    // Left open where QFile refuses it: QFile may have taken it.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QString> not_an_ordinary_file(const QString &path)
{
    struct stat at {};
    if (::stat(QFile::encodeName(path).constData(), &at) != 0 || S_ISREG(at.st_mode))
        return std::nullopt;
    return not_ordinary_reason(at.st_mode);
}

bool same_file(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

bool is_hidden_file_name(const QString &path)
{
    return QFileInfo(path).fileName().startsWith(u'.');
}

std::optional<Utf16Order> utf16_order(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return Utf16Order::little_endian;
    if (bytes.startsWith("\xFE\xFF"))
        return Utf16Order::big_endian;
    qsizetype high_even = 0;
    qsizetype high_odd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0 || bytes[i] == 4)
            ++(i % 2 ? high_odd : high_even);
    const qsizetype half = bytes.size() / 2;
    const qsizetype high = high_even + high_odd;
    if (half == 0 || std::min(high_even, high_odd) * 20 > high)
        return std::nullopt;
    // Little-endian pairs have their high byte second, at odd offsets.
    if (high_odd * 10 >= half * 3)
        return Utf16Order::little_endian;
    if (high_even * 10 >= half * 3)
        return Utf16Order::big_endian;
    return std::nullopt;
}

QByteArray encode_windows_1251(QStringView text)
{
    QStringEncoder encoder("windows-1251", QStringEncoder::Flag::Stateless);
    QByteArray whole = encoder.encode(text);
    if (!encoder.hasError())
        return whole;
    // Some character has no place in Windows-1251: one at a time, "?" for it.
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        if (text[i].unicode() < 0x80) {
            bytes += static_cast<char>(text[i].unicode());
        } else {
            QStringEncoder one("windows-1251", QStringEncoder::Flag::Stateless);
            const QByteArray encoded = one.encode(text.sliced(i, length));
            bytes += one.hasError() || encoded.size() != 1 ? QByteArray("?") : encoded;
        }
        i += length;
    }
    return bytes;
}

namespace {

bool windows_1251_holds(QStringView text)
{
    QStringEncoder encoder("windows-1251", QStringEncoder::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || bytes.size() != text.size())
        return false;
    QString back(bytes.size(), Qt::Uninitialized);
    decode_windows_1251(bytes, reinterpret_cast<char16_t *>(back.data()));
    return back == text;
}

} // namespace

QString first_missing_in_windows_1251(QStringView text)
{
    if (windows_1251_holds(text))
        return {};
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = text.sliced(i, length);
        if (!windows_1251_holds(character))
            return character.toString();
        i += length;
    }
    return {};
}

char16_t *decode_windows_1251(QByteArrayView bytes, char16_t *out)
{
    const auto *c = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = c + bytes.size();
#ifdef __SSE2__
    // The last sixteen end at the end, overlapping the ones before: the
    // bytes decoded twice give the same characters.
    if (end - c >= 16) {
        const unsigned char *const last = end - 16;
        for (;;) {
            decode_16(c, _mm_loadu_si128(reinterpret_cast<const __m128i *>(c)), out);
            if (c == last)
                return out + 16;
            const qsizetype step = std::min<qsizetype>(16, last - c);
            c += step;
            out += step;
        }
    }
#endif
    while (c < end)
        *out++ = windows_1251_char(*c++);
    return out;
}

bool TextFileReader::open(const QString &path, LongLine long_line, Detection detection)
{
    close();
    long_line_ = long_line;
    if (!open_ordinary_file(file_, path, error_)) {
        failed_ = true;
        return false;
    }
    size_ = file_.size();
    if (!(detection == Detection::while_reading ? start_detecting() : detect_encoding())) {
        close();
        failed_ = true;
        return false;
    }
    if (encoding_ == TextEncoding::utf8)
        decoder_ = QStringDecoder(QStringDecoder::Utf8,
                                  QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    buffer_.resize(chunk_for(size_));
    return true;
}

bool TextFileReader::open(const QString &path, TextEncoding encoding, LongLine long_line)
{
    close();
    long_line_ = long_line;
    if (!open_ordinary_file(file_, path, error_)) {
        failed_ = true;
        return false;
    }
    size_ = file_.size();
    encoding_ = encoding;
    char start[3] = {};
    const bool bom =
        encoding_ == TextEncoding::utf8 && file_.read(start, 3) == 3 && std::memcmp(start, utf8_bom, 3) == 0;
    if (!file_.seek(bom ? 3 : 0)) {
        close();
        failed_ = true;
        return false;
    }
    if (encoding_ == TextEncoding::utf8)
        decoder_ = QStringDecoder(QStringDecoder::Utf8,
                                  QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    buffer_.resize(chunk_for(size_));
    return true;
}

bool TextFileReader::start_detecting()
{
    // The first piece is read into the buffer, where its lines are read
    // from: a file decided by it is not read twice either.
    buffer_.resize(chunk_for(size_));
    const qint64 got = file_.read(buffer_.data(), buffer_.size());
    if (got < 0) {
        error_ = file_.errorString();
        return false;
    }
    end_ = got;
    EncodingDetector detector(size_);
    detector.feed(QByteArrayView(buffer_.constData(), got));
    if (!detector.decided()) {
        // Read in the encoding the first piece has by itself until the rest
        // tells. A large Windows-1251 file is decided only some way in (the
        // rest could still hold enough UTF-8), a UTF-8 one only at its end.
        guess_ = std::make_unique<EncodingDetector>(detector);
        encoding_ = guessed_ = detector.result();
        return true;
    }
    encoding_ = detector.result();
    // A byte order mark is not part of the first line.
    if (encoding_ == TextEncoding::utf8 && QByteArrayView(buffer_.constData(), end_).startsWith(utf8_bom))
        begin_ = 3;
    return true;
}

void TextFileReader::check_read(QByteArrayView bytes)
{
    guess_->feed(bytes);
    if (guess_->decided())
        settle_guess();
}

void TextFileReader::settle_guess()
{
    encoding_ = guess_->result();
    // ASCII alone reads the same in either encoding.
    wrong_guess_ = encoding_ != guessed_ && guess_->saw_non_ascii();
    guess_.reset();
    if (wrong_guess_) {
        // No more lines read wrong: the reading ends here.
        failed_ = true;
        begin_ = end_ = 0;
    }
}

bool TextFileReader::encoding_settled()
{
    if (guess_ && !failed_deciding_) {
        // The reading stopped before the end of the file, which decides.
        QByteArray chunk(chunk_for(size_), Qt::Uninitialized);
        while (!guess_->decided()) {
            const qint64 got = file_.read(chunk.data(), chunk.size());
            if (got < 0) {
                failed_deciding_ = failed_ = true;
                error_ = file_.errorString();
                break;
            }
            if (got == 0)
                break;
            guess_->feed(QByteArrayView(chunk.constData(), got));
        }
        if (!failed_deciding_)
            settle_guess();
    }
    return !wrong_guess_ && !failed_deciding_;
}

bool TextFileReader::detect_encoding()
{
    QByteArray chunk(chunk_for(size_), Qt::Uninitialized);
    EncodingDetector detector(size_);
    while (!detector.decided()) {
        const qint64 got = file_.read(chunk.data(), chunk.size());
        if (got < 0) {
            error_ = file_.errorString();
            return false;
        }
        if (got == 0)
            break;
        detector.feed(QByteArrayView(chunk.constData(), got));
    }
    encoding_ = detector.result();
    // A byte order mark is not part of the first line.
    bool bom = false;
    if (encoding_ == TextEncoding::utf8) {
        char start[3] = {};
        bom = file_.seek(0) && file_.read(start, 3) == 3 && std::memcmp(start, utf8_bom, 3) == 0;
    }
    if (!file_.seek(bom ? 3 : 0)) {
        error_ = file_.errorString();
        return false;
    }
    return true;
}

void TextFileReader::close()
{
    file_.close();
    buffer_.clear();
    begin_ = end_ = 0;
    eof_ = false;
    failed_ = false;
    too_long_ = false;
    invalid_bytes_ = false;
    error_.clear();
    line_number_ = 0;
    guess_.reset();
    wrong_guess_ = false;
    failed_deciding_ = false;
}

bool TextFileReader::fill()
{
    if (eof_ || failed_)
        return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.constData() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) {
        if (buffer_.size() >= buffer_size)
            return false; // a line as long as the whole buffer: the caller refuses it
        buffer_.resize(std::min(buffer_.size() * 2, buffer_size));
    }
    const qint64 got = file_.read(buffer_.data() + end_, buffer_.size() - end_);
    if (got < 0) {
        failed_ = true;
        failed_deciding_ = guess_ != nullptr;
        error_ = file_.errorString();
        return false;
    }
    if (got == 0) {
        eof_ = true;
        if (guess_)
            settle_guess();
        return false;
    }
    end_ += got;
    if (guess_) {
        check_read(QByteArrayView(buffer_.constData() + end_ - got, got));
        if (wrong_guess_)
            return false;
    }
    return true;
}

void TextFileReader::refuse_long_line()
{
    ++line_number_;
    too_long_ = true;
    if (long_line_ == LongLine::is_skipped) {
        skip_rest_of_line();
        return;
    }
    failed_ = true;
    error_ = QStringLiteral("line %1 is longer than %2 bytes").arg(line_number_).arg(longest_line_bytes);
    // Nothing of the line is kept.
    buffer_.clear();
    begin_ = end_ = 0;
}

void TextFileReader::skip_rest_of_line()
{
    for (;;) {
        const char *base = buffer_.constData();
        if (const char *found = find_line_end(base + begin_, base + end_)) {
            begin_ = found - base + 1;
            if (*found != '\r')
                return;
            if (begin_ == end_) {
                // The LF of a CR LF may be still unread.
                begin_ = end_ = 0;
                if (!fill())
                    return;
                base = buffer_.constData();
            }
            if (base[begin_] == '\n')
                ++begin_;
            return;
        }
        // Nothing of the line is kept.
        begin_ = end_ = 0;
        if (!fill())
            return;
    }
}

bool TextFileReader::next_line(const char *&bytes, qsizetype &line_length)
{
    invalid_bytes_ = false;
    if (at_end())
        return false;
    qsizetype searched = begin_;
    for (;;) {
        const char *base = buffer_.constData();
        if (const char *found = find_line_end(base + searched, base + end_)) {
            qsizetype line_end = found - base;
            if (*found == '\r' && line_end + 1 == end_ && !eof_) {
                // A CR at the end of the buffer may be the first half of CR LF.
                const qsizetype offset = line_end - begin_;
                if (fill()) {
                    searched = begin_ + offset;
                    continue;
                }
                if (failed_)
                    return false;
                line_end = begin_ + offset;
                base = buffer_.constData();
            }
            if (line_end - begin_ > longest_line_bytes) {
                refuse_long_line();
                return false;
            }
            bytes = base + begin_;
            line_length = line_end - begin_;
            begin_ = line_end + 1;
            if (base[line_end] == '\r' && begin_ < end_ && base[begin_] == '\n')
                ++begin_;
            ++line_number_;
            return true;
        }
        // No line end buffered yet: read on, or take the rest as the last line.
        const qsizetype offset = end_ - begin_;
        if (offset > longest_line_bytes) {
            refuse_long_line();
            return false;
        }
        if (fill()) {
            searched = begin_ + offset;
            continue;
        }
        if (failed_)
            return false;
        if (!eof_) {
            // The buffer is full of one line.
            refuse_long_line();
            return false;
        }
        bytes = buffer_.constData() + begin_;
        line_length = end_ - begin_;
        begin_ = end_;
        ++line_number_;
        return true;
    }
}

QString TextFileReader::read_line()
{
    return read_line_view().toString();
}

QStringView TextFileReader::read_line_view()
{
    // A line skipped for its length concerns that line alone.
    if (!failed_)
        too_long_ = false;
#ifdef __SSE2__
    QStringView line;
    if (encoding_ == TextEncoding::windows_1251 && quick_windows_1251_line(line))
        return line;
#endif
    const char *bytes = nullptr;
    qsizetype length = 0;
    if (!next_line(bytes, length))
        return {};
    if (encoding_ == TextEncoding::windows_1251) {
        char16_t *chars = line_room(length + 1);
        return QStringView(chars, decode_windows_1251(QByteArrayView(bytes, length), chars));
    }
    char16_t *pairs = line_room(length + 16);
    if (const char16_t *end = decode_utf8_pairs(QByteArrayView(bytes, length), pairs))
        return QStringView(pairs, end);
    auto *chars = reinterpret_cast<QChar *>(line_room(decoder_.requiredSpace(length) + 1));
    const QChar *end = decoder_.appendToBuffer(chars, QByteArrayView(bytes, length));
    if (decoder_.hasError()) {
        invalid_bytes_ = true;
        decoder_.resetState();
    }
    return QStringView(chars, end);
}

#ifdef __SSE2__
bool TextFileReader::quick_windows_1251_line(QStringView &line)
{
    const char *const base = buffer_.constData();
    const char *at = base + begin_;
    const char *const end = base + end_;
    // Decoding runs up to sixteen characters past the line.
    char16_t *const chars = line_room(end_ - begin_ + 16);
    char16_t *out = chars;
    for (; end - at >= 16; at += 16, out += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const int ends = line_ends_16(bytes);
        decode_16(reinterpret_cast<const unsigned char *>(at), bytes, out);
        if (ends == 0)
            continue;
        const char *const found = at + __builtin_ctz(static_cast<unsigned>(ends));
        const qsizetype line_end = found - base;
        const bool cr = *found == '\r';
        // A CR that may be the first half of a CR LF still unread, and a
        // line too long, go the general way.
        if (line_end - begin_ > longest_line_bytes || (cr && line_end + 1 == end_ && !eof_))
            return false;
        line = QStringView(chars, line_end - begin_);
        begin_ = line_end + 1;
        if (cr && begin_ < end_ && base[begin_] == '\n')
            ++begin_;
        ++line_number_;
        invalid_bytes_ = false;
        return true;
    }
    return false;
}
#endif

char16_t *TextFileReader::grow_line_room(qsizetype chars)
{
    line_room_ = std::max(chars, qsizetype(buffer_.size()) + 16);
    line_chars_.reset(new char16_t[static_cast<size_t>(line_room_)]);
    return line_chars_.get();
}

} // namespace kvizard
