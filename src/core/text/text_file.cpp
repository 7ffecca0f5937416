#include "core/text/text_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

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
    const auto *c = reinterpret_cast<const unsigned char *>(piece.data());
    const auto *const end = c + piece.size();
    while (c < end) {
        if (need_ == 0) {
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

bool is_hidden_file_name(const QString &path)
{
    return QFileInfo(path).fileName().startsWith(u'.');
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

bool TextFileReader::open(const QString &path)
{
    close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        failed_ = true;
        error_ = file_.errorString();
        return false;
    }
    size_ = file_.size();
    if (!detect_encoding()) {
        close();
        failed_ = true;
        return false;
    }
    if (encoding_ == TextEncoding::utf8)
        decoder_ = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    else
        decoder_ = QStringDecoder("windows-1251", QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    if (!decoder_.isValid()) {
        close();
        failed_ = true;
        error_ = QStringLiteral("windows-1251: no decoder");
        return false;
    }
    buffer_.resize(chunk_for(size_));
    return true;
}

bool TextFileReader::detect_encoding()
{
    QByteArray chunk(chunk_for(size_), Qt::Uninitialized);
    EncodingDetector detector;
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
        error_ = file_.errorString();
        return false;
    }
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += got;
    return true;
}

void TextFileReader::refuse_long_line()
{
    ++line_number_;
    too_long_ = failed_ = true;
    error_ = QStringLiteral("line %1 is longer than %2 bytes").arg(line_number_).arg(longest_line_bytes);
    // Nothing of the line is kept.
    buffer_.clear();
    begin_ = end_ = 0;
}

bool TextFileReader::at_end()
{
    if (begin_ < end_)
        return false;
    return !fill();
}

bool TextFileReader::next_line(const char *&bytes, qsizetype &line_length)
{
    invalid_bytes_ = false;
    if (at_end())
        return false;
    qsizetype searched = begin_;
    for (;;) {
        const char *start = buffer_.constData() + searched;
        const qsizetype length = end_ - searched;
        const char *lf = static_cast<const char *>(std::memchr(start, '\n', length));
        const qsizetype lf_span = lf ? lf - start : length;
        const char *cr = static_cast<const char *>(std::memchr(start, '\r', lf_span));
        if (cr) {
            const qsizetype at = cr - buffer_.constData();
            // A CR at the end of the buffer may be the first half of CR LF.
            if (at + 1 == end_ && !eof_) {
                const qsizetype offset = at - begin_;
                if (fill()) {
                    searched = begin_ + offset;
                    continue;
                }
                if (failed_)
                    return false;
                searched = begin_ + offset;
                cr = buffer_.constData() + searched;
            }
            const qsizetype line_end = cr - buffer_.constData();
            if (line_end - begin_ > longest_line_bytes) {
                refuse_long_line();
                return false;
            }
            bytes = buffer_.constData() + begin_;
            line_length = line_end - begin_;
            begin_ = line_end + 1;
            if (begin_ < end_ && buffer_.at(begin_) == '\n')
                ++begin_;
            ++line_number_;
            return true;
        }
        if (lf) {
            const qsizetype line_end = lf - buffer_.constData();
            if (line_end - begin_ > longest_line_bytes) {
                refuse_long_line();
                return false;
            }
            bytes = buffer_.constData() + begin_;
            line_length = line_end - begin_;
            begin_ = line_end + 1;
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
    const char *bytes = nullptr;
    qsizetype length = 0;
    return next_line(bytes, length) ? decode(bytes, length) : QString();
}

void TextFileReader::read_line(QString &line)
{
    const char *bytes = nullptr;
    qsizetype length = 0;
    if (!next_line(bytes, length)) {
        line.clear();
        return;
    }
    // Decoded into the caller's string, whose capacity outlives the line:
    // no allocation per line.
    const qsizetype needed = decoder_.requiredSpace(length);
    if (line.capacity() < needed)
        line.reserve(needed);
    line.resize(needed);
    const QChar *end = decoder_.appendToBuffer(line.data(), QByteArrayView(bytes, length));
    line.resize(end - line.constData());
    note_decoding();
}

void TextFileReader::note_decoding()
{
    if (!decoder_.hasError())
        return;
    invalid_bytes_ = encoding_ == TextEncoding::utf8;
    decoder_.resetState();
}

QString TextFileReader::decode(const char *bytes, qsizetype length)
{
    // Decode into a reused buffer, then copy at the exact size, so that the
    // lines kept in the bank carry no spare capacity.
    const qsizetype needed = decoder_.requiredSpace(length);
    if (scratch_.size() < needed)
        scratch_.resize(needed);
    QChar *end = decoder_.appendToBuffer(scratch_.data(), QByteArrayView(bytes, length));
    note_decoding();
    return QString(scratch_.constData(), end - scratch_.constData());
}

} // namespace kvizard
