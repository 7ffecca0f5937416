#include "core/records/answer_record.h"

#include "core/records/identity.h"
#include "core/results/scoring.h"
#include "core/version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

// The fields of one JSON object, read with their kinds checked. The first
// fault is kept as the reason; reading a field after a fault gives a
// default and changes nothing.
class FieldReader {
public:
    FieldReader(const QJsonObject &object, QString &fault, QString where = {})
        : object_(object), fault_(fault), where_(std::move(where))
    {
    }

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

    QDateTime time(const char *name)
    {
        const QString value = text(name);
        if (!fault_.isEmpty())
            return {};
        const QDateTime time = QDateTime::fromString(value, Qt::ISODate);
        if (!time.isValid() || (time.timeSpec() != Qt::OffsetFromUTC && time.timeSpec() != Qt::UTC)) {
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
    question.earned = qint32(fields.integer("earned", std::numeric_limits<qint16>::min(),
                                            std::numeric_limits<qint16>::max()));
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
        share(attempt.bank_path);
        share(attempt.bank_sha256);
        share(attempt.grade);
        for (AnsweredQuestion &question : attempt.questions)
            share(question.identity);
    }

private:
    QSet<QByteArray> bytes_;
    QSet<QString> texts_;
};

// A line gathered by the reader: its bytes, or only the knowledge that it
// was too long to hold.
void take_line(RecordFile &file, QByteArray &line, bool too_long, bool ended, qsizetype longest_line,
               SharedTexts &shared)
{
    const qint64 number = ++file.line_count;
    if (too_long) {
        const QString limit = longest_line == longest_record_bytes ? QStringLiteral("1 048 576 байт (1 МиБ)")
                                                                   : QStringLiteral("%1 байт").arg(longest_line);
        file.unreadable.add(number, QStringLiteral("строка длиннее %1: такой длинной записи программа не пишет, "
                                                   "строка пропущена")
                                        .arg(limit));
        return;
    }
    QByteArrayView bytes(line);
    if (number == 1 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    Outcome<Attempt> record = parse_record_line(bytes);
    if (record) {
        shared.share(record.value());
        file.attempts.push_back(std::move(record.value()));
        file.lines.push_back(number);
    } else if (ended) {
        file.unreadable.add(number, record.failure().message);
    } else {
        file.unreadable.add(number, QStringLiteral("последняя строка оборвана, в её конце нет перевода строки: "
                                                   "запись не дописана (")
                                        + record.failure().message + u')');
    }
}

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return hash.result().toHex();
}

Attempt make_attempt(const TestBank &bank, const TestSession &session, const TestScore &score,
                     const SavedResult &saved)
{
    Attempt attempt;
    attempt.format = answer_record_format;
    attempt.program_version = QStringLiteral(KVIZARD_VERSION);
    attempt.saved = saved.saved;
    attempt.log_line = saved.log_line;
    attempt.name = saved.name;
    attempt.bank_path = bank.database_path;
    attempt.bank_sha256 = saved.bank_sha256;
    attempt.time_limit = bank.time_limit;
    attempt.minutes_used = qint32(bank.time_limit) - qint32(session.minutes_left);
    attempt.points = score.scored_points;
    attempt.maximum = score.max_points;
    attempt.rating = score.rating;
    attempt.rating_text = score.rating_text;
    attempt.grade = score.grade_name;

    const qint64 length = std::min({qint64(bank.test_length), qint64(session.order.size()) - 1,
                                    qint64(session.answers.size()) - 1});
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
        // As scoring counts it: a chosen answer earns its points.
        answered.earned = answered.chosen >= 1 && answered.chosen <= 9 ? question.score[size_t(answered.chosen)] : 0;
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
        record.integer("format", attempt.format);
        record.text("program", attempt.program_version);
        record.text("saved", iso_time_text(attempt.saved));
        record.text("log_line", attempt.log_line);
        record.text("name", attempt.name);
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
    attempt.saved = fields.time("saved");
    attempt.log_line = fields.text("log_line");
    attempt.name = fields.text("name");
    attempt.bank_path = fields.text("bank");
    attempt.bank_sha256 = fields.sha256("bank_sha256", true);
    attempt.time_limit = qint32(fields.integer("time_limit", std::numeric_limits<qint16>::min(),
                                               std::numeric_limits<qint16>::max()));
    attempt.minutes_used = qint32(fields.integer("minutes_used", std::numeric_limits<qint32>::min(),
                                                 std::numeric_limits<qint32>::max()));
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
    // Pieces of 256 KiB, or of the whole file when it is smaller.
    constexpr qsizetype largest_piece = qsizetype(1) << 18;
    const qint64 size = device.isSequential() ? -1 : device.size();
    const qsizetype piece = size < 0 ? largest_piece : qsizetype(std::clamp<qint64>(size + 1, 4096, largest_piece));
    return read_answer_records(device, longest_record_bytes, piece, progress, cancel);
}

RecordFile read_answer_records(QIODevice &device, qsizetype longest_line, qsizetype piece_size,
                               const ReadProgress &progress, const CancelFlag *cancel)
{
    RecordFile file;
    const qint64 total = device.isSequential() ? -1 : device.size();
    // A line is gathered across the pieces up to its limit, and a longer
    // one is only counted on to its LF.
    QByteArray piece(std::max<qsizetype>(piece_size, 1), Qt::Uninitialized);
    QByteArray line;
    bool too_long = false;
    qint64 done = 0;
    SharedTexts shared;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            file.cancelled = true;
            return file;
        }
        const qint64 got = device.read(piece.data(), piece.size());
        if (got < 0) {
            // The line being read is neither whole nor cut short by a
            // writer: it is left out with the rest of the file.
            file.error = device.errorString();
            return file;
        }
        if (got == 0)
            break;
        done += got;
        const char *at = piece.constData();
        const char *const end = at + got;
        while (at < end) {
            const auto *lf = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            const char *const stop = lf ? lf : end;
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
            take_line(file, line, too_long, true, longest_line, shared);
            line.resize(0);
            too_long = false;
            at = lf + 1;
        }
        if (progress)
            progress(done, total);
    }
    if (!line.isEmpty() || too_long)
        take_line(file, line, too_long, false, longest_line, shared);
    return file;
}

RecordFile read_answer_records(const QString &path, const ReadProgress &progress, const CancelFlag *cancel)
{
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly)) {
        RecordFile file;
        file.error = device.errorString();
        return file;
    }
    return read_answer_records(device, progress, cancel);
}

} // namespace kvizard
