#pragma once

// Reads a teacher's text file line by line. The files are 8-bit
// Windows-1251 as written on Windows; a file that begins with a UTF-8 byte
// order mark, or that is valid UTF-8 and holds non-ASCII characters, is read
// as UTF-8 instead, since Linux editors write UTF-8 (Russian text in
// Windows-1251 is never valid UTF-8). Lines end at CR LF, LF or a lone CR;
// line ends are not part of a line.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

namespace kvizard {

enum class TextEncoding { windows_1251, utf8 };

// The encoding of a locale's text from the name of its character set, as
// nl_langinfo(CODESET) gives it: UTF-8 for UTF-8 in any spelling ("UTF-8",
// "utf8"), Windows-1251 for any other, the code page the program's Russian
// texts were made for.
TextEncoding encoding_of_codeset(QByteArrayView codeset);

// Whether an ordinary file (not a folder) exists at the path: what the
// settings, the bank and the log must be.
bool is_ordinary_file(const QString &path);

// Whether a name is a hidden file's, which does not count as a log.
bool is_hidden_file_name(const QString &path);

// The encoding of a file by the rule above (an empty file is Windows-1251),
// from its bytes fed in pieces; reading can stop as soon
// as the answer is known (a byte order mark, or bytes that are not UTF-8).
// Well-formed UTF-8 has no overlong forms, no surrogates, nothing beyond
// U+10FFFF and no sequence cut off at the end.
class EncodingDetector {
public:
    // What a UTF-8 sequence that a line break cuts off shows: text in
    // another encoding (cut_is_not_utf8), or in a log, a writer killed
    // inside a character, the rest of the text still being UTF-8
    // (cut_is_a_torn_line).
    enum class LineCut { cut_is_not_utf8, cut_is_a_torn_line };

    explicit EncodingDetector(LineCut line_cut = LineCut::cut_is_not_utf8) : line_cut_(line_cut) {}
    void feed(QByteArrayView piece);
    bool decided() const { return decided_; }
    // The encoding of all that was fed.
    TextEncoding result() const;
    // Whether anything but ASCII was fed (a byte order mark counts): text of
    // ASCII alone reads the same in both encodings, so it shows neither.
    bool saw_non_ascii() const { return bom_ || non_ascii_; }

private:
    LineCut line_cut_;
    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool broken_ = false;
    bool non_ascii_ = false;
    bool bom_ = false;
    bool decided_ = false;
    QByteArray start_; // the first bytes, for the byte order mark
};

// The text in Windows-1251; a character it cannot hold becomes "?".
QByteArray encode_windows_1251(QStringView text);

class TextFileReader {
public:
    TextFileReader() = default;
    TextFileReader(const TextFileReader &) = delete;
    TextFileReader &operator=(const TextFileReader &) = delete;

    // Opens an existing file for reading and decides its encoding; false
    // when it cannot be opened or read, error_string() then tells why.
    bool open(const QString &path);
    void close();

    // True when nothing is left to read, or reading failed.
    bool at_end();
    // The next line without its line end; empty at the end of the file.
    QString read_line();
    // The same into a string kept by the caller, reusing its capacity.
    void read_line(QString &line);
    // The number of the line last read, counted from 1 as an editor does.
    qint64 line_number() const { return line_number_; }

    TextEncoding encoding() const { return encoding_; }
    // The file's size in bytes when it was opened.
    qint64 size() const { return size_; }
    bool failed() const { return failed_; }
    QString error_string() const { return error_; }

private:
    bool detect_encoding();
    // Reads more of the file behind what is buffered; false when nothing
    // more could be read.
    bool fill();
    // Finds the next line's bytes in the buffer and moves past it.
    bool next_line(const char *&bytes, qsizetype &line_length);
    QString decode(const char *bytes, qsizetype length);

    QFile file_;
    QByteArray buffer_;
    qsizetype begin_ = 0; // first unread byte in buffer_
    qsizetype end_ = 0;   // end of the valid bytes in buffer_
    bool eof_ = false;
    bool failed_ = false;
    QString error_;
    qint64 size_ = 0;
    qint64 line_number_ = 0;
    TextEncoding encoding_ = TextEncoding::windows_1251;
    QStringDecoder decoder_;
    QString scratch_;
};

} // namespace kvizard
