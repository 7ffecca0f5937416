#include "core/text/text_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace kvizard {

namespace {

constexpr qsizetype chunk_size = 1 << 20;

// Reading goes in chunks of 1 MiB, or of the whole file when it is smaller
// (a settings file, a short bank): no megabyte to fill for a few lines.
qsizetype chunk_for(qint64 file_size)
{
    return static_cast<qsizetype>(std::clamp<qint64>(file_size + 1, 4096, chunk_size));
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
    for (const char byte : piece) {
        const auto c = static_cast<unsigned char>(byte);
        if (need_ == 0) {
            if (c < 0x80)
                continue;
            non_ascii_ = true;
            if (c >= 0xC2 && c <= 0xDF) {
                need_ = 1;
                low_ = 0x80, high_ = 0xBF;
            } else if (c >= 0xE0 && c <= 0xEF) {
                need_ = 2;
                low_ = c == 0xE0 ? 0xA0 : 0x80;
                high_ = c == 0xED ? 0x9F : 0xBF;
            } else if (c >= 0xF0 && c <= 0xF4) {
                need_ = 3;
                low_ = c == 0xF0 ? 0x90 : 0x80;
                high_ = c == 0xF4 ? 0x8F : 0xBF;
            } else {
                broken_ = decided_ = true;
                return;
            }
        } else {
            if ((c == '\n' || c == '\r') && line_cut_ == LineCut::cut_is_a_torn_line) {
                need_ = 0;
                low_ = 0x80, high_ = 0xBF;
                continue;
            }
            if (c < low_ || c > high_) {
                broken_ = decided_ = true;
                return;
            }
            low_ = 0x80, high_ = 0xBF;
            --need_;
        }
    }
}

TextEncoding EncodingDetector::result() const
{
    if (bom_)
        return TextEncoding::utf8;
    return !broken_ && need_ == 0 && non_ascii_ ? TextEncoding::utf8 : TextEncoding::windows_1251;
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
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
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

bool TextFileReader::at_end()
{
    if (begin_ < end_)
        return false;
    return !fill();
}

bool TextFileReader::next_line(const char *&bytes, qsizetype &line_length)
{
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
            bytes = buffer_.constData() + begin_;
            line_length = line_end - begin_;
            begin_ = line_end + 1;
            ++line_number_;
            return true;
        }
        // No line end buffered yet: read on, or take the rest as the last line.
        const qsizetype offset = end_ - begin_;
        if (fill()) {
            searched = begin_ + offset;
            continue;
        }
        if (failed_)
            return false;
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
}

QString TextFileReader::decode(const char *bytes, qsizetype length)
{
    // Decode into a reused buffer, then copy at the exact size, so that the
    // lines kept in the bank carry no spare capacity.
    const qsizetype needed = decoder_.requiredSpace(length);
    if (scratch_.size() < needed)
        scratch_.resize(needed);
    QChar *end = decoder_.appendToBuffer(scratch_.data(), QByteArrayView(bytes, length));
    return QString(scratch_.constData(), end - scratch_.constData());
}

} // namespace kvizard
