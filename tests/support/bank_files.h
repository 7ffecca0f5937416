#pragma once

// Writing the fixture banks in the encodings and line ends that teachers'
// editors produce.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>

namespace kvizard::testing {

struct FileForm {
    const char *name;
    const char *encoding; // "windows-1251", "utf-8" or "utf-8-bom"
    const char *line_end;
};

inline constexpr FileForm file_forms[] = {
    {"1251-crlf", "windows-1251", "\r\n"}, {"1251-lf", "windows-1251", "\n"}, {"1251-cr", "windows-1251", "\r"},
    {"utf8-crlf", "utf-8", "\r\n"},        {"utf8-lf", "utf-8", "\n"},        {"utf8-cr", "utf-8", "\r"},
    {"bom-crlf", "utf-8-bom", "\r\n"},     {"bom-lf", "utf-8-bom", "\n"},     {"bom-cr", "utf-8-bom", "\r"},
};

// The text (lines ended with "\n") in the given form.
inline QByteArray encode_text(QString text, const FileForm &form)
{
    text.replace(u'\n', QString::fromLatin1(form.line_end));
    const QByteArray encoding(form.encoding);
    if (encoding == "windows-1251") {
        QStringEncoder encoder("windows-1251");
        QByteArray bytes = encoder.encode(text);
        Q_ASSERT(!encoder.hasError());
        return bytes;
    }
    QByteArray bytes = text.toUtf8();
    if (encoding == "utf-8-bom")
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// A bank of tests/fixtures/banks.
inline QString fixture_path(const QString &name)
{
    return QStringLiteral(KVIZARD_FIXTURES "/banks/") + name;
}

inline QString read_fixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open fixture %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

inline bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace kvizard::testing
