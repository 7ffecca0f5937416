#include "core/records/answer_record.h"

#include "core/base/parallel.h"
#include "core/records/identity.h"
#include "core/results/scoring.h"
#include "core/text/text_file.h"
#include "core/version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kvizard {

namespace {

// The largest integer a JSON reader in a double keeps exactly, 2^53: the
// bound of the 64-bit fields, which points and lines never come near.
constexpr qint64 json_exact = qint64(1) << 53;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Writing.

void append_string(QByteArray &out, QStringView text)
{
    out += '"';
    // A byte order mark that begins a text is dropped by a JSON reader that
    // meets it raw: escaped, it reads back.
    if (text.startsWith(QChar(0xFEFF))) {
        out += "\\ufeff";
        text = text.sliced(1);
    }
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void append_real(QByteArray &out, double value)
{
    // Scoring never gives a value that is not finite, and JSON has none.
    out += QByteArray::number(std::isfinite(value) ? value : 0.0, 'g', QLocale::FloatingPointShortest);
}

// The members of one JSON object, written in the order they are added.
class ObjectWriter {
public:
    explicit ObjectWriter(QByteArray &out) : out_(out) { out_ += '{'; }
    ~ObjectWriter() { out_ += '}'; }
    ObjectWriter(const ObjectWriter &) = delete;
    ObjectWriter &operator=(const ObjectWriter &) = delete;

    // The key, which is plain ASCII; its value follows.
    QByteArray &key(const char *name)
    {
        out_ += first_ ? "\"" : ",\"";
        first_ = false;
        out_ += name;
        out_ += "\":";
        return out_;
    }
    void text(const char *name, QStringView value) { append_string(key(name), value); }
    void integer(const char *name, qint64 value) { key(name) += QByteArray::number(value); }
    void real(const char *name, double value) { append_real(key(name), value); }

private:
    QByteArray &out_;
    bool first_ = true;
};

// The time to the second with its offset, "2025-03-14T10:15:30+03:00". An
// offset of odd seconds, which ISO 8601 cannot write, goes as the same
// instant in UTC.
QString iso_time_text(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    int offset = time.offsetFromUtc();
    const QDateTime shown = offset % 60 == 0 ? time : time.toUTC();
    if (offset % 60 != 0)
        offset = 0;
    QString text = shown.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    const int minutes = std::abs(offset) / 60;
    text += offset < 0 ? u'-' : u'+';
    text += QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
    return text;
}

// Reading.

QString parse_error_text(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("объект не закрыт знаком }");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("нет двоеточия после имени поля");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("список не закрыт знаком ]");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("нет запятой между значениями");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("недопустимое значение");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("строка обрывается на числе");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("недопустимое число");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("недопустимый знак после \\");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("байты не в кодировке UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("текст в кавычках не закрыт");
    case QJsonParseError::MissingObject:
        return QStringLiteral("нет объекта");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("слишком глубокая вложенность");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("запись слишком велика");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("лишние знаки после записи");
    case QJsonParseError::NoError:
        break;
    }
    return QStringLiteral("ошибка разбора");
}

bool is_sha256_hex(QStringView text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

bool is_attempt_id(QStringView text)
{
    if (text.size() != attempt_id_digits)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// The texts of the two states.
constexpr QStringView finished_text = u"finished";
constexpr QStringView saved_text = u"saved";

// A saved time as the reader takes it: valid, with its offset from UTC.
bool is_record_time(const QDateTime &time)
{
    return time.isValid() && (time.timeSpec() == Qt::OffsetFromUTC || time.timeSpec() == Qt::UTC);
}

// The fields of one JSON object, read with their kinds checked. The first
// fault is kept as the reason; reading a field after a fault gives a
// default and changes nothing.
class FieldReader {
public:
    FieldReader(const QJsonObject &object, QString &fault, QString where = {})
        : object_(object), fault_(fault), where_(std::move(where))
    {}

    qint64 integer(const char *name, qint64 low, qint64 high)
    {
        const QJsonValue value = field(name);
        if (!fault_.isEmpty())
            return 0;
        constexpr qint64 not_whole = std::numeric_limits<qint64>::min();
        const qint64 whole = value.isDouble() ? value.toInteger(not_whole) : not_whole;
        if (whole == not_whole || whole < low || whole > high) {
            fail(name, QStringLiteral("целое число от %1 до %2").arg(low).arg(high));
            return 0;
        }
        return whole;
    }

    double real(const char *name)
    {
        const QJsonValue value = field(name);
        if (!fault_.isEmpty())
            return 0;
        if (!value.isDouble()) {
            fail(name, QStringLiteral("число"));
            return 0;
        }
        return value.toDouble();
    }

    QString text(const char *name)
    {
        const QJsonValue value = field(name);
        if (!fault_.isEmpty())
            return {};
        if (!value.isString()) {
            fail(name, QStringLiteral("текст в кавычках"));
            return {};
        }
        return value.toString();
    }

    // 64 lowercase hex digits, or also nothing when empty_allowed.
    QByteArray sha256(const char *name, bool empty_allowed)
    {
        const QJsonValue value = field(name);
        if (!fault_.isEmpty())
            return {};
        const QString text = value.isString() ? value.toString() : QString();
        if (!value.isString() || (!is_sha256_hex(text) && !(empty_allowed && text.isEmpty()))) {
            fail(name, QStringLiteral("SHA-256: 64 шестнадцатеричные цифры 0–9, a–f"));
            return {};
        }
        return text.toLatin1();
    }

    // An attempt's identity: attempt_id_digits lowercase hex digits.
    QByteArray attempt_id(const char *name)
    {
        const QJsonValue value = field(name);
        if (!fault_.isEmpty())
            return {};
        if (!value.isString() || !is_attempt_id(value.toString())) {
            fail(name, QStringLiteral("%1 шестнадцатеричные цифры 0–9, a–f").arg(attempt_id_digits));
            return {};
        }
        return value.toString().toLatin1();
    }

    AttemptState state(const char *name)
    {
        const QJsonValue value = field(name);
        if (!fault_.isEmpty())
            return AttemptState::saved;
        const QString text = value.isString() ? value.toString() : QString();
        if (text == finished_text)
            return AttemptState::finished;
        if (text != saved_text)
            fail(name, QStringLiteral("«finished» или «saved»"));
        return AttemptState::saved;
    }

    QDateTime time(const char *name)
    {
        const QString value = text(name);
        if (!fault_.isEmpty())
            return {};
        const QDateTime time = QDateTime::fromString(value, Qt::ISODate);
        if (!is_record_time(time)) {
            fail(name, QStringLiteral("дата и время ISO 8601 со сдвигом от UTC, например 2025-03-14T10:15:30+03:00"));
            return {};
        }
        return time;
    }

    QJsonArray array(const char *name)
    {
        const QJsonValue value = field(name);
        if (!fault_.isEmpty())
            return {};
        if (!value.isArray()) {
            fail(name, QStringLiteral("список в скобках [ ]"));
            return {};
        }
        return value.toArray();
    }

    void fail(const char *name, const QString &expected)
    {
        if (fault_.isEmpty())
            fault_ = where_ + QStringLiteral("поле «%1» должно быть таким: %2").arg(QLatin1StringView(name), expected);
    }

private:
    QJsonValue field(const char *name)
    {
        if (!fault_.isEmpty())
            return {};
        const QJsonValue value = object_.value(QLatin1StringView(name));
        if (value.isUndefined())
            fault_ = where_ + QStringLiteral("нет поля «%1»").arg(QLatin1StringView(name));
        return value;
    }

    const QJsonObject &object_;
    QString &fault_;
    QString where_;
};

void read_question(const QJsonValue &value, qsizetype position, QString &fault, AnsweredQuestion &question)
{
    const QString where = QStringLiteral("вопрос %1 по порядку: ").arg(position);
    if (!value.isObject()) {
        fault = where + QStringLiteral("ожидался объект в скобках { }");
        return;
    }
    const QJsonObject object = value.toObject();
    FieldReader fields(object, fault, where);
    question.number = qint32(fields.integer("number", 0, std::numeric_limits<qint32>::max()));
    question.line = fields.integer("line", 0, json_exact);
    question.identity = fields.sha256("identity", false);
    const QJsonArray offered = fields.array("offered");
    if (!fault.isEmpty())
        return;
    if (offered.size() > 9) {
        fields.fail("offered", QStringLiteral("список баллов не больше чем 9 ответов"));
        return;
    }
    question.offered.reserve(size_t(offered.size()));
    for (const QJsonValue points : offered) {
        constexpr qint64 not_whole = std::numeric_limits<qint64>::min();
        const qint64 whole = points.isDouble() ? points.toInteger(not_whole) : not_whole;
        if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max()) {
            fields.fail("offered", QStringLiteral("список целых чисел от -32768 до 32767"));
            return;
        }
        question.offered.push_back(qint16(whole));
    }
    question.chosen = qint32(fields.integer("chosen", 0, 9));
    question.earned =
        qint32(fields.integer("earned", std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

// The texts that many attempts repeat (question identities above all, and
// the bank, the version, the grades), held once: each attempt's copy
// shares the first one's bytes. A school's file of 100,000 attempts of 30
// questions would otherwise keep three million copies of a few hundred
// identities.
class SharedTexts {
public:
    void share(QByteArray &bytes) { bytes = *bytes_.insert(bytes); }
    void share(QString &text) { text = *texts_.insert(text); }

    void share(Attempt &attempt)
    {
        share(attempt.program_version);
        share(attempt.name);
        share(attempt.default_name);
        share(attempt.bank_path);
        share(attempt.bank_sha256);
        share(attempt.rating_text);
        share(attempt.grade);
        for (AnsweredQuestion &question : attempt.questions)
            if (!question.identity.isEmpty())
                question.identity = identity(question.identity.bytes());
    }

    // The shared identity of the bytes, made only when they are new.
    IdentityBytes identity(QByteArrayView view)
    {
        const auto found = identities_by_bytes_.constFind(QByteArray::fromRawData(view.data(), view.size()));
        if (found != identities_by_bytes_.cend())
            return *found;
        const QByteArray bytes = view.toByteArray();
        return *identities_by_bytes_.insert(bytes, IdentityBytes(bytes));
    }

    // The shared copy of bytes, made from the view only when they are new.
    QByteArray bytes(QByteArrayView view)
    {
        const auto found = bytes_.constFind(QByteArray::fromRawData(view.data(), view.size()));
        return found != bytes_.cend() ? *found : *bytes_.insert(view.toByteArray());
    }

    // The shared text that a record's bytes in quotes decode to, decoded
    // only the first time those bytes come.
    template <typename Decode>
    QString text(QByteArrayView quoted, Decode &&decode)
    {
        const auto found = decoded_.constFind(QByteArray::fromRawData(quoted.data(), quoted.size()));
        if (found != decoded_.cend())
            return *found;
        QString text = decode();
        share(text);
        decoded_.insert(quoted.toByteArray(), text);
        return text;
    }

    // The identity last read for a question's number, shared; null for
    // none yet.
    const IdentityBytes *identity_of(qint32 number) const
    {
        if (number >= 0 && size_t(number) < by_number_.size())
            return by_number_[size_t(number)].isEmpty() ? nullptr : &by_number_[size_t(number)];
        const auto found = identities_.constFind(number);
        return found != identities_.cend() ? &*found : nullptr;
    }
    void set_identity_of(qint32 number, const IdentityBytes &identity)
    {
        if (number >= 0 && number < direct_numbers) {
            if (size_t(number) >= by_number_.size())
                by_number_.resize(size_t(number) + 1);
            by_number_[size_t(number)] = identity;
        } else {
            identities_.insert(number, identity);
        }
    }

private:
    QSet<QByteArray> bytes_;
    QSet<QString> texts_;
    QHash<QByteArray, QString> decoded_;
    // A number is looked up for every question of every record: those
    // below direct_numbers by index (the hash's lookups were some 2 % of
    // --report's time), any other in the hash. An identity read is never
    // empty, so an empty one is none.
    static constexpr qint32 direct_numbers = 1 << 16;
    std::vector<IdentityBytes> by_number_;
    QHash<qint32, IdentityBytes> identities_;
    QHash<QByteArray, IdentityBytes> identities_by_bytes_;
};

// Reading the form record_line() writes directly, without QJsonDocument.
// What each step takes is what QJsonDocument takes and reads the same way;
// anything else makes the step fail, and the line is then read in full,
// which gives the reason where there is one. Why: bench/README.md.

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A hex digit as QJsonDocument takes it in \uXXXX, or -1.
constexpr int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_sha256_hex(QByteArrayView bytes)
{
    return bytes.size() == 64
        && std::all_of(bytes.begin(), bytes.end(), [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); });
}

// The bytes between the quotes of a text, and whether an escape is among
// them.
struct Quoted {
    QByteArrayView bytes;
    bool escaped = false;
};

// The text of quoted bytes: UTF-8 with the escapes resolved. QJsonDocument
// gives each escape one UTF-16 unit, a lone surrogate of \uD800 too; the
// escapes are ASCII, so resolving them after decoding gives the same.
QString decoded(const Quoted &quoted)
{
    QString text = QString::fromUtf8(quoted.bytes);
    if (!quoted.escaped)
        return text;
    // fromUtf8() drops a byte order mark at the start, as QJsonDocument
    // does in a text without escapes; in one with escapes it keeps it.
    if (quoted.bytes.startsWith("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF));
    QChar *const begin = text.data();
    const QChar *from = begin;
    const QChar *const end = begin + text.size();
    QChar *to = begin;
    while (from < end) {
        if (*from != u'\\') {
            *to++ = *from++;
            continue;
        }
        const char16_t c = from[1].unicode();
        from += 2;
        switch (c) {
        case u'b':
            *to++ = QChar(0x08);
            break;
        case u'f':
            *to++ = QChar(0x0C);
            break;
        case u'n':
            *to++ = QChar(0x0A);
            break;
        case u'r':
            *to++ = QChar(0x0D);
            break;
        case u't':
            *to++ = QChar(0x09);
            break;
        case u'u': {
            char16_t unit = 0;
            for (int k = 0; k < 4; ++k)
                unit = char16_t(unit << 4 | hex_value(char(from[k].unicode())));
            *to++ = QChar(unit);
            from += 4;
            break;
        }
        default: // " \ /
            *to++ = QChar(c);
        }
    }
    text.truncate(to - begin);
    return text;
}

// A cursor over one line. Each step reads one piece of the form and says
// whether it was there, moving past it only then.
class WrittenForm {
public:
    explicit WrittenForm(QByteArrayView line) : at_(line.data()), end_(line.data() + line.size()) {}

    bool at_end() const { return at_ == end_; }

    // These bytes exactly, such as the name of the next field. Of a
    // literal's known length, so that the compiler compares them in place:
    // a call for each of the ten or so a question has was a tenth of the
    // reading.
    template <size_t size>
    bool literal(const char (&bytes)[size])
    {
        constexpr qsizetype length = qsizetype(size) - 1;
        if (end_ - at_ < length || std::memcmp(at_, bytes, size_t(length)) != 0)
            return false;
        at_ += length;
        return true;
    }

    // A whole number in [low, high]: a minus or none, then 0 or up to 18
    // digits without a leading 0, and no fraction or exponent after them.
    bool integer(qint64 low, qint64 high, qint64 &value)
    {
        const char *p = at_;
        qint64 whole = 0;
        if (!whole_part(p, whole) || (p < end_ && (*p == '.' || *p == 'e' || *p == 'E')))
            return false;
        if (whole < low || whole > high)
            return false;
        value = whole;
        at_ = p;
        return true;
    }

    // A number with a fraction or without, and no exponent. QJsonDocument
    // keeps a number that is whole as an integer, so that -0 and -0.0 read
    // as 0; other values are the nearest double to the decimal, which both
    // conversions find exactly.
    bool real(double &value)
    {
        const char *p = at_;
        qint64 whole = 0;
        if (!whole_part(p, whole))
            return false;
        double number = double(whole);
        if (p < end_ && *p == '.') {
            const char *const digits = ++p;
            while (p < end_ && is_digit(*p))
                ++p;
            if (p == digits || p - at_ > 40)
                return false;
            const std::from_chars_result read = std::from_chars(at_, p, number);
            if (read.ec != std::errc() || read.ptr != p)
                return false;
        }
        if (p < end_ && (*p == 'e' || *p == 'E'))
            return false;
        value = number == 0 ? 0.0 : number;
        at_ = p;
        return true;
    }

    // A text in quotes: valid UTF-8 (QJsonDocument takes noncharacters and
    // control characters as they stand), with the escapes above.
    bool quoted(Quoted &text)
    {
        if (at_ == end_ || *at_ != '"')
            return false;
        const char *p = at_ + 1;
        bool ascii = true;
        bool escaped = false;
        for (;; ++p) {
            if (p == end_)
                return false;
            const char c = *p;
            if (c == '"')
                break;
            if (c == '\\') {
                escaped = true;
                if (++p == end_)
                    return false;
                if (*p == 'u') {
                    if (end_ - p < 5 || hex_value(p[1]) < 0 || hex_value(p[2]) < 0 || hex_value(p[3]) < 0
                        || hex_value(p[4]) < 0)
                        return false;
                    p += 4;
                } else if (*p != '"' && *p != '\\' && *p != '/' && *p != 'b' && *p != 'f' && *p != 'n' && *p != 'r'
                           && *p != 't') {
                    return false;
                }
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
            }
        }
        const QByteArrayView bytes(at_ + 1, p - at_ - 1);
        if (!ascii && !bytes.isValidUtf8())
            return false;
        text = {bytes, escaped};
        at_ = p + 1;
        return true;
    }

    // The SHA-256 digits of known (taken before) in quotes, compared as
    // bytes: the record of the same question in the next attempt, which
    // needs no second look at its digits.
    bool known_sha256(const QByteArray &known)
    {
        constexpr qsizetype quoted_size = 64 + 2;
        if (known.size() != 64 || end_ - at_ < quoted_size || at_[0] != '"' || at_[quoted_size - 1] != '"'
            || std::memcmp(at_ + 1, known.constData(), 64) != 0)
            return false;
        at_ += quoted_size;
        return true;
    }

    // A SHA-256 in quotes: 64 lowercase hex digits, or also nothing when
    // empty_allowed.
    bool sha256(bool empty_allowed, QByteArrayView &digits)
    {
        const char *const start = at_;
        Quoted text;
        if (!quoted(text) || text.escaped || !(is_sha256_hex(text.bytes) || (empty_allowed && text.bytes.isEmpty()))) {
            at_ = start;
            return false;
        }
        digits = text.bytes;
        return true;
    }

    // An attempt's identity in quotes: attempt_id_digits lowercase hex
    // digits.
    bool attempt_id(QByteArrayView &digits)
    {
        const char *const start = at_;
        Quoted text;
        if (!quoted(text) || text.escaped || text.bytes.size() != attempt_id_digits
            || !std::all_of(text.bytes.begin(), text.bytes.end(),
                            [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); })) {
            at_ = start;
            return false;
        }
        digits = text.bytes;
        return true;
    }

private:
    // JSON's integer part, as whole: -?(0|[1-9][0-9]*) of at most 18 digits,
    // which stays well inside 64 bits.
    bool whole_part(const char *&p, qint64 &whole) const
    {
        const bool negative = p < end_ && *p == '-';
        if (negative)
            ++p;
        const char *const digits = p;
        if (p < end_ && *p == '0') {
            ++p;
        } else {
            while (p < end_ && is_digit(*p) && p - digits < 18)
                whole = whole * 10 + (*p++ - '0');
        }
        if (p == digits || (p < end_ && is_digit(*p)))
            return false;
        if (negative)
            whole = -whole;
        return true;
    }

    const char *at_;
    const char *const end_;
};

// The line as record_line() writes it, read directly; nothing for any
// other line. With shared, the texts that attempts repeat are shared as
// the full reading's are, and decoded once. positions is room reused from
// one line to the next, so that each attempt holds its questions at their
// exact number.
std::optional<Attempt> read_written_record(QByteArrayView line, SharedTexts *shared,
                                           std::vector<AnsweredQuestion> &positions)
{
    if (line.endsWith('\r'))
        line.chop(1);
    WrittenForm form(line);
    Attempt attempt;
    qint64 whole = 0;
    Quoted quoted;
    QByteArrayView digits;
    const auto text = [&](QString &into) {
        if (!form.quoted(quoted))
            return false;
        into = decoded(quoted);
        return true;
    };
    // A text that many attempts repeat.
    const auto repeated_text = [&](QString &into) {
        if (!form.quoted(quoted))
            return false;
        into = shared ? shared->text(quoted.bytes, [&] { return decoded(quoted); }) : decoded(quoted);
        return true;
    };
    const auto bytes = [&](QByteArrayView view) { return shared ? shared->bytes(view) : view.toByteArray(); };

    if (!form.literal("{\"format\":") || !form.integer(1, answer_record_format, whole))
        return std::nullopt;
    attempt.format = qint32(whole);
    if (!form.literal(",\"program\":") || !repeated_text(attempt.program_version))
        return std::nullopt;
    if (attempt.format >= 2) {
        if (!form.literal(",\"attempt\":") || !form.attempt_id(digits))
            return std::nullopt;
        attempt.id = digits.toByteArray();
        if (form.literal(",\"state\":\"finished\",\"save\":0"))
            attempt.state = AttemptState::finished;
        else if (!form.literal(",\"state\":\"saved\",\"save\":")
                 || !form.integer(1, std::numeric_limits<qint32>::max(), whole))
            return std::nullopt;
        attempt.save = attempt.state == AttemptState::finished ? 0 : qint32(whole);
    }
    QString saved;
    if (!form.literal(",\"saved\":") || !text(saved))
        return std::nullopt;
    attempt.saved = QDateTime::fromString(saved, Qt::ISODate);
    if (!is_record_time(attempt.saved))
        return std::nullopt;
    // A class's names come again and again, and its ratings: each held once.
    if (!form.literal(",\"log_line\":") || !text(attempt.log_line) || !form.literal(",\"name\":")
        || !repeated_text(attempt.name))
        return std::nullopt;
    if (attempt.format >= 2 && (!form.literal(",\"default_name\":") || !repeated_text(attempt.default_name)))
        return std::nullopt;
    if (!form.literal(",\"bank\":") || !repeated_text(attempt.bank_path) || !form.literal(",\"bank_sha256\":")
        || !form.sha256(true, digits))
        return std::nullopt;
    attempt.bank_sha256 = digits.isEmpty() ? QByteArray() : bytes(digits);
    if (!form.literal(",\"time_limit\":")
        || !form.integer(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), whole))
        return std::nullopt;
    attempt.time_limit = qint32(whole);
    if (!form.literal(",\"minutes_used\":")
        || !form.integer(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), whole))
        return std::nullopt;
    attempt.minutes_used = qint32(whole);
    if (!form.literal(",\"points\":") || !form.integer(-json_exact, json_exact, attempt.points)
        || !form.literal(",\"maximum\":") || !form.integer(-json_exact, json_exact, attempt.maximum)
        || !form.literal(",\"rating\":") || !form.real(attempt.rating) || !form.literal(",\"rating_text\":")
        || !repeated_text(attempt.rating_text) || !form.literal(",\"grade\":") || !repeated_text(attempt.grade)
        || !form.literal(",\"questions\":["))
        return std::nullopt;

    positions.clear();
    if (!form.literal("]")) {
        do {
            AnsweredQuestion &question = positions.emplace_back();
            if (!form.literal("{\"number\":") || !form.integer(0, std::numeric_limits<qint32>::max(), whole))
                return std::nullopt;
            question.number = qint32(whole);
            if (!form.literal(",\"line\":") || !form.integer(0, json_exact, question.line)
                || !form.literal(",\"identity\":"))
                return std::nullopt;
            // Most attempts draw their questions from one bank: a number's
            // identity is the one the last attempt had for it.
            const IdentityBytes *known = shared ? shared->identity_of(question.number) : nullptr;
            if (known && form.known_sha256(*known)) {
                question.identity = *known;
            } else {
                if (!form.sha256(false, digits))
                    return std::nullopt;
                question.identity = shared ? shared->identity(digits) : IdentityBytes(digits.toByteArray());
                if (shared)
                    shared->set_identity_of(question.number, question.identity);
            }
            if (!form.literal(",\"offered\":["))
                return std::nullopt;
            std::array<qint16, 9> offered{};
            size_t count = 0;
            if (!form.literal("]")) {
                do {
                    if (count == offered.size()
                        || !form.integer(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), whole))
                        return std::nullopt;
                    offered[count++] = qint16(whole);
                } while (form.literal(","));
                if (!form.literal("]"))
                    return std::nullopt;
            }
            question.offered.assign(offered.begin(), offered.begin() + qsizetype(count));
            if (!form.literal(",\"chosen\":") || !form.integer(0, 9, whole))
                return std::nullopt;
            question.chosen = qint32(whole);
            if (!form.literal(",\"earned\":")
                || !form.integer(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), whole)
                || !form.literal("}"))
                return std::nullopt;
            question.earned = qint32(whole);
        } while (form.literal(","));
        if (!form.literal("]"))
            return std::nullopt;
    }
    if (!form.literal("}") || !form.at_end())
        return std::nullopt;
    attempt.questions.assign(std::make_move_iterator(positions.begin()), std::make_move_iterator(positions.end()));
    return attempt;
}

// What one line of the file holds: an attempt, or the reason it holds
// none.
struct ReadLine {
    std::optional<Attempt> attempt;
    QString failure;
};

// A whole line (not too long) read as a record; number is its line's.
ReadLine read_line(QByteArrayView bytes, qint64 number, bool ended, SharedTexts &shared,
                   std::vector<AnsweredQuestion> &positions)
{
    if (number == 1 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    ReadLine read;
    if ((read.attempt = read_written_record(bytes, &shared, positions)))
        return read;
    Outcome<Attempt> record = parse_record_json(bytes);
    if (record) {
        shared.share(record.value());
        read.attempt = std::move(record.value());
    } else if (ended) {
        read.failure = record.failure().message;
    } else {
        read.failure = QStringLiteral("последняя строка оборвана, в её конце нет перевода строки: "
                                      "запись не дописана (")
            + record.failure().message + u')';
    }
    return read;
}

void add_line(RecordFile &file, qint64 number, ReadLine &&read)
{
    if (read.attempt) {
        file.attempts.push_back(std::move(*read.attempt));
        file.lines.push_back(number);
    } else {
        file.unreadable.add(number, read.failure);
    }
}

// A line gathered by the reader: its bytes, or only the knowledge that it
// was too long to hold.
void take_line(RecordFile &file, QByteArrayView line, bool too_long, bool ended, qsizetype longest_line,
               SharedTexts &shared, std::vector<AnsweredQuestion> &positions)
{
    const qint64 number = ++file.line_count;
    if (too_long) {
        const QString limit = longest_line == longest_record_bytes ? QStringLiteral("1 048 576 байт (1 МиБ)")
                                                                   : QStringLiteral("%1 байт").arg(longest_line);
        file.unreadable.add(number,
                            QStringLiteral("строка длиннее %1: такой длинной записи программа не пишет, "
                                           "строка пропущена")
                                .arg(limit));
        return;
    }
    add_line(file, number, read_line(line, number, ended, shared, positions));
}

// The C library (glibc) grows a thread's own heap by the page or so that
// each allocation needs, each step an mprotect() under the lock of the
// process's memory map, which every thread's page faults wait for: 25,000
// of them in a school's 100,000 attempts. A few large blocks taken and
// given back when a thread starts on a piece grow its heap once for what
// the piece needs; untouched, they add nothing to the memory in use.
void grow_heap_ahead()
{
#ifdef __GLIBC__
    // Below the size that glibc maps by itself, which it takes from no heap.
    constexpr size_t block = 96 * 1024;
    std::array<void *, 16> blocks{};
    for (void *&taken : blocks)
        taken = std::malloc(block);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        std::free(*it);
#endif
}

// The room glibc leaves at the top of a heap when it gives memory back,
// and grows the main heap by: 4 MiB, where its default of 128 KiB had it
// give back what grow_heap_ahead() had grown and grow it again, a system
// call each time. Pages never touched count for nothing in memory.
void keep_heap_tops()
{
#ifdef __GLIBC__
    mallopt(M_TOP_PAD, 4 << 20);
#endif
}

// The whole lines of a piece, read on up to six threads at once: a
// school's file is some 600 lines a piece, each read by itself. Each
// thread keeps the texts that attempts repeat from piece to piece, so that
// each text is held once by each thread that met it. The lines are taken
// a few at a time, so that the calling thread may first read the next
// piece (see meanwhile) and the others read what it has not reached.
class LineReaders {
public:
    // Lines fewer than this are read on the calling thread.
    static constexpr size_t least_lines = 64;

    LineReaders() { slots_.resize(std::clamp<size_t>(usable_cores(), 1, 6)); }

    // Reads the lines (whole, within the piece; number is each one's) and
    // adds them to the file in their order; meanwhile, when given, runs on
    // the calling thread while the others begin.
    void read(RecordFile &file, const std::vector<std::pair<QByteArrayView, qint64>> &lines,
              const std::function<void()> &meanwhile = {})
    {
        // Lines taken at a time: some 50 kB of a school's records.
        constexpr size_t batch = 8;
        results_.resize(lines.size());
        const size_t threads = std::min(slots_.size(), std::max<size_t>(lines.size() / least_lines, 1));
        std::atomic<size_t> next{0};
        const auto run = [&](size_t slot) {
            Slot &own = slots_[slot];
            if (slot > 0)
                grow_heap_ahead();
            for (;;) {
                const size_t from = next.fetch_add(batch, std::memory_order_relaxed);
                if (from >= lines.size())
                    return;
                const size_t to = std::min(from + batch, lines.size());
                for (size_t k = from; k < to; ++k)
                    results_[k] = read_line(lines[k].first, lines[k].second, true, own.shared, own.positions);
            }
        };
        std::vector<std::thread> started;
        for (size_t slot = 1; slot < threads; ++slot) {
            // Where the system starts no more threads, the lines are read
            // here.
            try {
                started.emplace_back(run, slot);
            } catch (const std::system_error &) {
                break;
            }
        }
        if (meanwhile)
            meanwhile();
        run(0);
        for (std::thread &thread : started)
            thread.join();
        for (size_t k = 0; k < lines.size(); ++k)
            add_line(file, lines[k].second, std::move(results_[k]));
        results_.clear();
    }

private:
    struct Slot {
        SharedTexts shared;
        std::vector<AnsweredQuestion> positions;
    };
    std::vector<Slot> slots_;
    std::vector<ReadLine> results_;
};

} // namespace

QString answer_record_path(const QString &log_path)
{
    const qsizetype folder_end = std::max(log_path.lastIndexOf(u'/'), log_path.lastIndexOf(u'\\')) + 1;
    qsizetype name_start = folder_end;
    while (name_start < log_path.size() && log_path[name_start] == u'.')
        ++name_start;
    const qsizetype dot = log_path.lastIndexOf(u'.');
    const qsizetype stem_end = dot > name_start ? dot : log_path.size();
    return log_path.first(stem_end) + QStringLiteral(".answers.jsonl");
}

std::optional<QString> records_off_reason(const QString &log_path)
{
    const QString path = answer_record_path(log_path);
    const QFileInfo info(path);
    if (info.isFile())
        return std::nullopt;
    if (info.isDir())
        return QStringLiteral("на месте файла ответов %1 — папка; удалите её и создайте вместо неё пустой файл")
            .arg(native(path));
    if (info.exists())
        return QStringLiteral("%1 — не обычный файл; на его месте должен быть пустой текстовый файл").arg(native(path));
    return QStringLiteral("нет файла ответов %1; чтобы ответы записывались, создайте пустой файл с этим именем рядом "
                          "с файлом учёта результатов, с теми же правами доступа, что у него")
        .arg(native(path));
}

std::optional<QByteArray> file_sha256(const QString &path)
{
    QFile file;
    QString error;
    if (!open_ordinary_file(file, path, error))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return hash.result().toHex();
}

Attempt make_attempt(const TestBank &bank, const TestSession &session, const TestScore &score, const SavedResult &saved)
{
    Attempt attempt;
    attempt.format = answer_record_format;
    attempt.program_version = QStringLiteral(KVIZARD_VERSION);
    attempt.id = saved.id;
    attempt.state = saved.save == 0 ? AttemptState::finished : AttemptState::saved;
    attempt.save = saved.save;
    attempt.saved = saved.saved;
    attempt.log_line = saved.log_line;
    attempt.name = saved.name;
    attempt.default_name = bank.default_name;
    attempt.bank_path = bank.database_path;
    attempt.bank_sha256 = saved.bank_sha256;
    attempt.time_limit = bank.time_limit;
    attempt.minutes_used = minutes_used(bank, session);
    attempt.points = score.scored_points;
    attempt.maximum = score.max_points;
    attempt.rating = score.rating;
    attempt.rating_text = score.rating_text;
    attempt.grade = score.grade_name;

    const qint64 length =
        std::min({qint64(bank.test_length), qint64(session.order.size()) - 1, qint64(session.answers.size()) - 1});
    attempt.questions.reserve(size_t(std::max<qint64>(length, 0)));
    for (qint64 p = 1; p <= length; ++p) {
        const qint32 number = session.order[size_t(p)];
        const Question &question = bank.questions[size_t(number)];
        AnsweredQuestion answered;
        answered.number = number;
        answered.line = question.line;
        answered.identity = question_identity(bank, number);
        const int answers = answer_count(question);
        answered.offered.assign(question.score.begin() + 1, question.score.begin() + 1 + answers);
        answered.chosen = session.answers[size_t(p)];
        answered.earned = points_earned(question, answered.chosen);
        attempt.questions.push_back(std::move(answered));
    }
    return attempt;
}

QByteArray record_line(const Attempt &attempt)
{
    QByteArray out;
    out.reserve(512 + qsizetype(attempt.questions.size()) * 160);
    {
        ObjectWriter record(out);
        const bool identified = attempt.format >= 2;
        record.integer("format", attempt.format);
        record.text("program", attempt.program_version);
        if (identified) {
            record.text("attempt", QString::fromLatin1(attempt.id));
            record.text("state", attempt.state == AttemptState::finished ? finished_text : saved_text);
            record.integer("save", attempt.save);
        }
        record.text("saved", iso_time_text(attempt.saved));
        record.text("log_line", attempt.log_line);
        record.text("name", attempt.name);
        if (identified)
            record.text("default_name", attempt.default_name);
        record.text("bank", attempt.bank_path);
        record.text("bank_sha256", QString::fromLatin1(attempt.bank_sha256));
        record.integer("time_limit", attempt.time_limit);
        record.integer("minutes_used", attempt.minutes_used);
        record.integer("points", attempt.points);
        record.integer("maximum", attempt.maximum);
        record.real("rating", attempt.rating);
        record.text("rating_text", attempt.rating_text);
        record.text("grade", attempt.grade);
        QByteArray &list = record.key("questions");
        list += '[';
        bool first = true;
        for (const AnsweredQuestion &question : attempt.questions) {
            if (!first)
                list += ',';
            first = false;
            ObjectWriter item(list);
            item.integer("number", question.number);
            item.integer("line", question.line);
            item.text("identity", QString::fromLatin1(question.identity));
            QByteArray &offered = item.key("offered");
            offered += '[';
            for (size_t k = 0; k < question.offered.size(); ++k) {
                if (k > 0)
                    offered += ',';
                offered += QByteArray::number(question.offered[k]);
            }
            offered += ']';
            item.integer("chosen", question.chosen);
            item.integer("earned", question.earned);
        }
        list += ']';
    }
    out += '\n';
    return out;
}

Outcome<Attempt> parse_record_line(QByteArrayView line)
{
    std::vector<AnsweredQuestion> positions;
    if (std::optional<Attempt> written = read_written_record(line, nullptr, positions))
        return std::move(*written);
    return parse_record_json(line);
}

std::optional<Attempt> parse_written_record(QByteArrayView line)
{
    std::vector<AnsweredQuestion> positions;
    return read_written_record(line, nullptr, positions);
}

Outcome<Attempt> parse_record_json(QByteArrayView line)
{
    const auto refused = [](const QString &reason) { return Diagnostic{{}, 0, reason, {}}; };
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.trimmed().isEmpty())
        return refused(QStringLiteral("пустая строка"));

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
    if (error.error != QJsonParseError::NoError)
        // Qt's offset lies at the byte at fault or just behind it.
        return refused(QStringLiteral("строка не читается как запись JSON: %1 (около байта %2)")
                           .arg(parse_error_text(error.error))
                           .arg(std::clamp<qint64>(error.offset, 1, line.size())));
    if (!document.isObject())
        return refused(QStringLiteral("строка — не запись: ожидался объект JSON в скобках { }"));

    const QJsonObject object = document.object();
    QString fault;
    FieldReader fields(object, fault);
    Attempt attempt;
    attempt.format = qint32(fields.integer("format", 1, std::numeric_limits<qint32>::max()));
    if (fault.isEmpty() && attempt.format > answer_record_format)
        return refused(QStringLiteral("запись формата %1, а эта версия программы читает формат %2: обновите программу")
                           .arg(attempt.format)
                           .arg(answer_record_format));
    attempt.program_version = fields.text("program");
    const bool identified = fault.isEmpty() && attempt.format >= 2;
    if (identified) {
        attempt.id = fields.attempt_id("attempt");
        attempt.state = fields.state("state");
        const bool finished = attempt.state == AttemptState::finished;
        attempt.save = qint32(fields.integer("save", 0, std::numeric_limits<qint32>::max()));
        if (finished && attempt.save != 0)
            fields.fail("save", QStringLiteral("0 в записи завершённого теста (state «finished»)"));
        else if (!finished && attempt.save == 0)
            fields.fail("save", QStringLiteral("номер сохранения от 1 (state «saved»)"));
    }
    attempt.saved = fields.time("saved");
    attempt.log_line = fields.text("log_line");
    attempt.name = fields.text("name");
    if (identified)
        attempt.default_name = fields.text("default_name");
    attempt.bank_path = fields.text("bank");
    attempt.bank_sha256 = fields.sha256("bank_sha256", true);
    attempt.time_limit =
        qint32(fields.integer("time_limit", std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
    attempt.minutes_used =
        qint32(fields.integer("minutes_used", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    attempt.points = fields.integer("points", -json_exact, json_exact);
    attempt.maximum = fields.integer("maximum", -json_exact, json_exact);
    attempt.rating = fields.real("rating");
    attempt.rating_text = fields.text("rating_text");
    attempt.grade = fields.text("grade");
    const QJsonArray questions = fields.array("questions");
    if (!fault.isEmpty())
        return refused(fault);
    attempt.questions.resize(size_t(questions.size()));
    for (qsizetype k = 0; k < questions.size(); ++k) {
        read_question(questions[k], k + 1, fault, attempt.questions[size_t(k)]);
        if (!fault.isEmpty())
            return refused(fault);
    }
    return attempt;
}

RecordFile read_answer_records(QIODevice &device, const ReadProgress &progress, const CancelFlag *cancel)
{
    // Pieces of 4 MiB, or of the whole file when it is smaller: some 600
    // lines of a school's records, read on several threads.
    constexpr qsizetype largest_piece = qsizetype(1) << 22;
    const qint64 size = device.isSequential() ? -1 : device.size();
    const qsizetype piece = size < 0 ? largest_piece : qsizetype(std::clamp<qint64>(size + 1, 4096, largest_piece));
    return read_answer_records(device, longest_record_bytes, piece, progress, cancel);
}

RecordFile read_answer_records(QIODevice &device, qsizetype longest_line, qsizetype piece_size,
                               const ReadProgress &progress, const CancelFlag *cancel)
{
    RecordFile file;
    keep_heap_tops();
    const qint64 total = device.isSequential() ? -1 : device.size();
    // A line is gathered across the pieces up to its limit, and a longer
    // one is only counted on to its LF. The next piece is read into the
    // other buffer while the threads read this one's lines.
    std::array<QByteArray, 2> pieces;
    for (QByteArray &buffer : pieces)
        buffer = QByteArray(std::max<qsizetype>(piece_size, 1), Qt::Uninitialized);
    size_t current = 0;
    QByteArray line;
    bool too_long = false;
    qint64 done = 0;
    SharedTexts shared;
    std::vector<AnsweredQuestion> positions;
    LineReaders readers;
    // The whole lines of the piece, read together once it is split.
    std::vector<std::pair<QByteArrayView, qint64>> whole;
    const auto read_whole = [&](const std::function<void()> &meanwhile) {
        if (whole.size() >= LineReaders::least_lines) {
            readers.read(file, whole, meanwhile);
        } else {
            if (meanwhile)
                meanwhile();
            for (const auto &[bytes, number] : whole)
                add_line(file, number, read_line(bytes, number, true, shared, positions));
        }
        whole.clear();
    };
    const auto read_piece = [&device, &pieces](size_t which) {
        return device.read(pieces[which].data(), pieces[which].size());
    };
    if (cancel && cancel->load(std::memory_order_relaxed)) {
        file.cancelled = true;
        return file;
    }
    qint64 got = read_piece(current);
    for (;;) {
        if (got < 0) {
            // The line being read is neither whole nor cut short by a
            // writer: it is left out with the rest of the file.
            file.error = device.errorString();
            return file;
        }
        if (got == 0)
            break;
        done += got;
        const char *at = pieces[current].constData();
        const char *const end = at + got;
        while (at < end) {
            const auto *lf = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            const char *const stop = lf ? lf : end;
            // A line whole within the piece is read where it lies, with the
            // others of the piece.
            if (lf && line.isEmpty() && !too_long && stop - at <= longest_line) {
                whole.emplace_back(QByteArrayView(at, stop - at), ++file.line_count);
                at = lf + 1;
                continue;
            }
            if (!too_long) {
                if (line.size() + (stop - at) > longest_line) {
                    too_long = true;
                    line.clear();
                } else {
                    line.append(at, stop - at);
                }
            }
            if (!lf)
                break;
            // The lines before it first, in their order.
            read_whole({});
            take_line(file, line, too_long, true, longest_line, shared, positions);
            line.resize(0);
            too_long = false;
            at = lf + 1;
        }
        // Room for the file's attempts, taken once from the first piece's
        // lines: grown a doubling at a time, the attempts were moved some
        // twenty times over at a school's size.
        if (file.attempts.capacity() == 0 && total > 0 && !whole.empty()) {
            const qint64 first_lines = qint64(whole.size());
            const qint64 expected =
                std::min<qint64>(total / std::max<qint64>(done / first_lines, 1) / 8 * 9 + 16, qint64(1) << 28);
            file.attempts.reserve(size_t(expected));
            file.lines.reserve(size_t(expected));
        }
        // The piece's views stay valid while the next is read into the
        // other buffer; the part of a line at its end is in line already.
        const bool go_on = !(cancel && cancel->load(std::memory_order_relaxed));
        qint64 next = 0;
        read_whole([&] {
            if (go_on)
                next = read_piece(1 - current);
        });
        if (progress)
            progress(done, total);
        if (!go_on || (cancel && cancel->load(std::memory_order_relaxed))) {
            file.cancelled = true;
            return file;
        }
        current = 1 - current;
        got = next;
    }
    if (!line.isEmpty() || too_long)
        take_line(file, line, too_long, false, longest_line, shared, positions);
    return file;
}

RecordFile read_answer_records(const QString &path, const ReadProgress &progress, const CancelFlag *cancel)
{
    QFile device;
    QString error;
    if (!open_ordinary_file(device, path, error)) {
        RecordFile file;
        file.error = error;
        return file;
    }
    return read_answer_records(device, progress, cancel);
}

} // namespace kvizard
