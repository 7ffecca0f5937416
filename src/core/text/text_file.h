#pragma once

// Reads a teacher's text file line by line. The files are 8-bit
// Windows-1251 as written on Windows; a file that begins with a UTF-8 byte
// order mark, or that is UTF-8 (see EncodingDetector), is read as UTF-8
// instead, since Linux editors write UTF-8. Lines end at CR LF, LF or a lone
// CR; line ends are not part of a line. A line longer than longest_line_bytes
// ends the reading of a bank or a settings file, which no teacher writes;
// the log, to which any student may append, has it skipped instead. The
// reader never holds more of it than that.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <memory>
#include <optional>

namespace kvizard {

enum class TextEncoding { windows_1251, utf8 };

// The longest line a text file may have, in bytes without its line end: 1 MiB.
inline constexpr qsizetype longest_line_bytes = qsizetype(1) << 20;

// The encoding of a locale's text from the name of its character set, as
// nl_langinfo(CODESET) gives it: UTF-8 for UTF-8 in any spelling ("UTF-8",
// "utf8"), Windows-1251 for any other, the code page the program's Russian
// texts were made for.
TextEncoding encoding_of_codeset(QByteArrayView codeset);

// Whether an ordinary file (not a folder) exists at the path: what the
// settings, the bank and the log must be.
bool is_ordinary_file(const QString &path);

// Opens an existing file for reading as every reader of the teacher's files
// does: without waiting (a pipe with no writer would hold open() for ever,
// and the window after «Отмена» with it), and only an ordinary file or a
// link to one. False when not, with the reason in error: the system's (as
// QFile::errorString() gives it), or in Russian what stands there instead
// (a pipe, a device, a folder).
bool open_ordinary_file(QFile &file, const QString &path, QString &error);

// What open_ordinary_file() says of what stands at path (through a link)
// when it is something other than an ordinary file; nothing when that is an
// ordinary file or nothing stands there.
std::optional<QString> not_an_ordinary_file(const QString &path);

// Whether two paths name one file that exists (through links and ".."
// alike).
bool same_file(const QString &a, const QString &b);

// Whether a name is a hidden file's, which does not count as a log.
bool is_hidden_file_name(const QString &path);

// The encoding of a file by the rule above, from its bytes fed in pieces.
// A file that begins with the UTF-8 byte order mark is UTF-8, and is known
// as soon as that is fed. Otherwise it is UTF-8 when its well-formed
// multi-byte sequences outnumber its invalid pieces at least
// valid_per_invalid to one (a copy that cut the last character leaves one
// such piece), and Windows-1251 when not, or when it is ASCII alone or
// empty. Russian text in Windows-1251 forms a valid pair now and then
// («МГУ», «ВСЁ») but far more invalid bytes. Well-formed UTF-8 has no
// overlong forms, no surrogates, nothing beyond U+10FFFF; each invalid
// piece is what a decoder turns into one U+FFFD.
//
// Given the file's size, the detector is decided as soon as the bytes still
// to come could not hold enough valid sequences to outweigh the invalid
// pieces seen: a Windows-1251 bank is known from its first pages, not read
// through twice (bench/README.md). The size is the file's when it was opened; without it
// (-1) only the end of the file decides a file without the mark.
class EncodingDetector {
public:
    static constexpr qint64 valid_per_invalid = 100;

    // What a UTF-8 sequence that a line break cuts off shows: text in
    // another encoding (cut_is_not_utf8), or in a log, a writer killed
    // inside a character, the rest of the text still being UTF-8
    // (cut_is_a_torn_line). A log holds only what the program wrote, in
    // one encoding, so there any other invalid piece shows Windows-1251.
    enum class LineCut { cut_is_not_utf8, cut_is_a_torn_line };

    // file_size, where known, lets a Windows-1251 file be decided from its
    // first pages.
    explicit EncodingDetector(qint64 file_size = -1) : file_size_(file_size) {}
    explicit EncodingDetector(LineCut line_cut, qint64 file_size = -1) : line_cut_(line_cut), file_size_(file_size) {}

    void feed(QByteArrayView piece);
    bool decided() const { return decided_; }
    // The encoding of all that was fed.
    TextEncoding result() const;
    // Whether anything but ASCII was fed (a byte order mark counts): text of
    // ASCII alone reads the same in both encodings, so it shows neither.
    bool saw_non_ascii() const { return bom_ || non_ascii_; }

private:
    // Counts an invalid piece; whether that decides the encoding.
    bool count_invalid();
    void scan(const unsigned char *c, const unsigned char *end);
#ifdef __SSE2__
    // Scans from c while the bytes are ASCII and two-byte sequences alone,
    // as scan() would, sixteen at a time; returns where it stopped.
    const unsigned char *scan_pairs(const unsigned char *c, const unsigned char *end);
#endif
    // Whether no rest of file_size_ bytes can make the file UTF-8.
    bool windows_1251_whatever_follows() const;

    LineCut line_cut_ = LineCut::cut_is_not_utf8;
    qint64 file_size_ = -1;
    qint64 fed_ = 0;
    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    qint64 valid_ = 0;
    qint64 invalid_ = 0;
    bool non_ascii_ = false;
    bool bom_ = false;
    bool decided_ = false;
    QByteArray start_; // the first bytes, for the byte order mark
};

enum class Utf16Order { little_endian, big_endian };

// Whether the first bytes of a file are UTF-16, and in which byte order:
// by a byte order mark, or without one by the high bytes of Latin and
// Cyrillic characters (0x00 and 0x04), which fill one column of the byte
// pairs and are all but absent from the other. Nothing for other bytes.
std::optional<Utf16Order> utf16_order(QByteArrayView first_bytes);

// The text in Windows-1251; a character it cannot hold becomes "?".
QByteArray encode_windows_1251(QStringView text);

// The first character (a surrogate pair counts as one) that Windows-1251
// cannot hold, as the text has it; empty when it holds them all. A
// character holds when its byte reads back as the same character: the
// encoder may put "?" for what it lacks without a word.
QString first_missing_in_windows_1251(QStringView text);

// Windows-1251 bytes as UTF-16, one character for each byte, written to out,
// which has room for bytes.size() characters; returns the end of what was
// written. Each byte becomes what QStringDecoder gives for it (0x98, which
// the code page leaves unassigned, becomes U+0098); the reader's own table,
// because ICU's decoder costs several times more (bench/README.md).
char16_t *decode_windows_1251(QByteArrayView bytes, char16_t *out);

// What a line over longest_line_bytes does to the reading.
enum class LongLine { stops_reading, is_skipped };

class TextFileReader {
public:
    TextFileReader() = default;
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;

    // When open() decides a file's encoding: before the first line, from
    // the whole file if need be (before_reading); or, for a reader that can
    // start over, while the lines are read (while_reading), so that a UTF-8
    // file is read once (bench/README.md). Then a file that its first piece
    // does not decide is read in the encoding that piece has by itself,
    // and the bytes are checked as they are read; encoding_settled() tells
    // whether the guess held.
    enum class Detection { before_reading, while_reading };

    // Opens an existing file for reading (open_ordinary_file()) and decides
    // its encoding; false when it cannot be opened or read, error_string()
    // then tells why. long_line says what a line too long does.
    bool open(const QString &path, LongLine long_line = LongLine::stops_reading,
              Detection detection = Detection::before_reading);
    bool open(const QString &path, Detection detection) { return open(path, LongLine::stops_reading, detection); }
    // Opens a file whose encoding is known, as an earlier reading found it.
    bool open(const QString &path, TextEncoding encoding, LongLine long_line = LongLine::stops_reading);
    void close();

    // While reading with Detection::while_reading: reads what is left of
    // the file through the detector unless the end was reached already, and
    // tells whether the lines read were read as the whole file's encoding
    // decides (encoding() is then that encoding). False when they were not
    // (the file has bytes beyond ASCII and is in the other encoding: read
    // it again with encoding()), and when reading failed before the
    // encoding was known (failed_deciding()). Always true for the other
    // ways of opening.
    bool encoding_settled();
    // Whether reading failed before the encoding was known: what open()
    // reports when it decides first.
    bool failed_deciding() const { return failed_deciding_; }
    // Whether the lines are read in a guessed encoding, the file's not
    // known yet.
    bool encoding_guessed() const { return guess_ != nullptr; }

    // True when nothing is left to read, or reading failed.
    bool at_end() { return begin_ >= end_ && !fill(); }
    // Whether reading stopped at a line longer than longest_line_bytes, or
    // with LongLine::is_skipped, whether the line last read was one, read
    // past and given as empty; line_number() is then that line's.
    bool line_too_long() const { return too_long_; }
    // Whether the line last read held bytes that are not UTF-8 in a file
    // read as UTF-8; they are read as U+FFFD.
    bool line_had_invalid_bytes() const { return invalid_bytes_; }
    // The next line without its line end; empty at the end of the file.
    QString read_line();
    // The same as a view of the reader's own buffer, without an allocation;
    // valid until the next line is read.
    QStringView read_line_view();
    // The number of the line last read, counted from 1 as an editor does.
    qint64 line_number() const { return line_number_; }

    TextEncoding encoding() const { return encoding_; }
    // The file's size in bytes when it was opened.
    qint64 size() const { return size_; }
    // The bytes of the file read past so far, for a reader's progress.
    qint64 position() const { return file_.pos() - (end_ - begin_); }
    // Whether reading failed: the system's error, or a line too long.
    bool failed() const { return failed_; }
    QString error_string() const { return error_; }

private:
    bool detect_encoding();
    // Decides the encoding from the first piece, read into the buffer.
    bool start_detecting();
    // Feeds newly read bytes to the detector while the encoding is guessed.
    void check_read(QByteArrayView bytes);
    // Ends a guess by the detector's result.
    void settle_guess();
    // Reads more of the file behind what is buffered; false when nothing
    // more could be read.
    bool fill();
    // Finds the next line's bytes in the buffer and moves past it.
    bool next_line(const char *&bytes, qsizetype &line_length);
    // Stops the reading at the line being read, which is too long, or reads
    // past the rest of it.
    void refuse_long_line();
    // Drops what is buffered up to the next line end and past it, reading
    // on as far as it takes.
    void skip_rest_of_line();
    // Most lines of a Windows-1251 file: found and decoded in one pass over
    // their bytes. False, with nothing changed, for the others (a line that
    // goes on past the buffer, or too long), which next_line() reads.
    bool quick_windows_1251_line(QStringView &line);
    // The line buffer with room for at least chars characters.
    char16_t *line_room(qsizetype chars) { return line_room_ >= chars ? line_chars_.get() : grow_line_room(chars); }
    char16_t *grow_line_room(qsizetype chars);

    QFile file_;
    QByteArray buffer_;
    qsizetype begin_ = 0; // first unread byte in buffer_
    qsizetype end_ = 0; // end of the valid bytes in buffer_
    bool eof_ = false;
    bool failed_ = false;
    bool too_long_ = false;
    bool invalid_bytes_ = false;
    LongLine long_line_ = LongLine::stops_reading;
    QString error_;
    qint64 size_ = 0;
    qint64 line_number_ = 0;
    TextEncoding encoding_ = TextEncoding::windows_1251;
    // While the file is read as UTF-8 before its encoding is known.
    std::unique_ptr<EncodingDetector> guess_;
    TextEncoding guessed_ = TextEncoding::windows_1251;
    bool wrong_guess_ = false;
    bool failed_deciding_ = false;
    QStringDecoder decoder_; // UTF-8 only: Windows-1251 goes through the table
    std::unique_ptr<char16_t[]> line_chars_; // the line last read, decoded
    qsizetype line_room_ = 0;
};

} // namespace kvizard
