#include "core/exchange/bank_writer.h"

#include "core/bank/bank_reader.h"
#include "core/base/parallel.h"
#include "core/records/identity.h"
#include "core/text/utf8_out.h"

#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <optional>
#include <type_traits>

namespace kvizard::exchange {

namespace {

constexpr QLatin1StringView line_end("\r\n");

class Lines {
public:
    Lines &operator<<(const QString &line)
    {
        text_ += line;
        text_ += line_end;
        return *this;
    }
    QString take() { return std::move(text_); }
    QString &text() { return text_; }

private:
    QString text_;
};

// The characters of a number as text, its sign among them.
qsizetype digits_of(qint64 number)
{
    qsizetype digits = number < 0 ? 2 : 1;
    for (quint64 value = number < 0 ? 0 - quint64(number) : quint64(number); value >= 10; value /= 10)
        ++digits;
    return digits;
}

// The characters of a record's line: its number and ")", the points and
// ")" for an answer, the text, the line end.
qsizetype record_size(qint64 number, std::optional<qint16> points, QStringView text)
{
    return digits_of(number) + 1 + (points ? digits_of(*points) + 1 : 0) + text.size() + 2;
}

template <typename Char>
Char *put_number(qint64 number, Char *out)
{
    const qsizetype digits = digits_of(number);
    quint64 value = number < 0 ? 0 - quint64(number) : quint64(number);
    Char *at = out + digits;
    do {
        *--at = Char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    if (number < 0)
        *--at = Char('-');
    return out + digits;
}

// Writes a record's line at out; returns where it ends.
char16_t *put_record(char16_t *out, qint64 number, std::optional<qint16> points, QStringView text)
{
    out = put_number(number, out);
    *out++ = u')';
    if (points) {
        out = put_number(*points, out);
        *out++ = u')';
    }
    out = std::copy(text.utf16(), text.utf16() + text.size(), out);
    *out++ = u'\r';
    *out++ = u'\n';
    return out;
}

QString questions_of(qint32 first, qint32 last)
{
    return first == last ? QStringLiteral("вопрос %1").arg(first)
                         : QStringLiteral("вопросы %1–%2").arg(first).arg(last);
}

QString group_title(const NewGroup &group)
{
    return group.name.isEmpty() ? QStringLiteral("(без категории)") : u'«' + group.name + u'»';
}

char *put_utf8(QStringView text, char *out)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// The text as UTF-8, as QString::toUtf8() gives it, in one buffer of the
// exact size, in pieces over the cores: Qt's encoder takes a character at a
// time where it is not ASCII, and a bank is mostly Cyrillic. A text with a
// surrogate goes through Qt's encoder, which decides what an unpaired one
// becomes.
QByteArray utf8_of(QStringView text)
{
    constexpr size_t pieces = 16;
    std::array<qsizetype, pieces + 1> at{};
    std::array<bool, pieces> surrogates{};
    const auto piece = [&](size_t k) {
        return text.sliced(text.size() * qsizetype(k) / qsizetype(pieces),
                           text.size() * qsizetype(k + 1) / qsizetype(pieces)
                               - text.size() * qsizetype(k) / qsizetype(pieces));
    };
    const size_t fewest = text.size() < (qsizetype(1) << 20) ? pieces : 1;
    for_each_piece(pieces, fewest, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            qsizetype size = 0;
            for (const QChar c : piece(k)) {
                const char16_t u = c.unicode();
                size += 1 + (u >= 0x80) + (u >= 0x800);
                surrogates[k] = surrogates[k] || (u >= 0xD800 && u < 0xE000);
            }
            at[k + 1] = size;
        }
    });
    if (std::find(surrogates.begin(), surrogates.end(), true) != surrogates.end())
        return text.toUtf8();
    for (size_t k = 0; k < pieces; ++k)
        at[k + 1] += at[k];
    QByteArray bytes(at[pieces], Qt::Uninitialized);
    for_each_piece(pieces, fewest, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            put_utf8(piece(k), bytes.data() + at[k]);
    });
    return bytes;
}

// Where written_wording() writes U+00A0 for a blank; -1 where nowhere.
qsizetype wording_blank_at(QStringView text)
{
    qsizetype k = !text.isEmpty() && (text[0] == u'-' || text[0] == u'+') ? 1 : 0;
    const qsizetype digits_from = k;
    while (k < text.size() && text[k] >= u'0' && text[k] <= u'9')
        ++k;
    if (k == digits_from || k >= text.size() || text[k] != u' ')
        return -1;
    return k;
}

// A record's line in UTF-8 at out, as put_record() writes it and
// QString::toUtf8() encodes it where the text has no surrogate (which
// sets surrogates); the character at blank_at (if not -1) written as
// U+00A0.
char *put_utf8_record(char *out, qint64 number, std::optional<qint16> points, QStringView text, bool &surrogates,
                      qsizetype blank_at = -1)
{
    out = put_number(number, out);
    *out++ = ')';
    if (points) {
        out = put_number(*points, out);
        *out++ = ')';
    }
    if (blank_at >= 0) {
        out = put_utf8_bmp(text.first(blank_at), out, surrogates);
        *out++ = char(0xC2);
        *out++ = char(0xA0);
        text = text.sliced(blank_at + 1);
    }
    out = put_utf8_bmp(text, out, surrogates);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

} // namespace

QString written_wording(const QString &text)
{
    const qsizetype k = wording_blank_at(text);
    if (k < 0)
        return text;
    QString written = text;
    written[k] = QChar(0x00A0);
    return written;
}

qint32 NewBank::total_questions() const
{
    qint32 total = 0;
    for (const NewGroup &group : groups)
        total += qint32(group.questions.size());
    return total;
}

QStringList school_grade_names()
{
    return {QStringLiteral("неудовлетворительно"), QStringLiteral("удовлетворительно"), QStringLiteral("хорошо"),
            QStringLiteral("отлично")};
}

namespace {

// The head of the bank file, with its marker line.
QString head_text(const NewBank &bank)
{
    const qint32 total = bank.total_questions();
    Lines out;
    out << QStringLiteral("// Банк вопросов Kvizard из файла «%1» (%2), записан командой kvizard --import.")
               .arg(bank.source_name, bank.format_name);
    out << QStringLiteral("// Строки, которые начинаются с «//», — комментарии: программа их пропускает.");
    out << QStringLiteral("//");
    out << QStringLiteral("// Вопросов в банке: %1, групп: %2 (каждая группа — категория файла):")
               .arg(total)
               .arg(bank.groups.size());
    QStringList starts;
    qint32 first = 1;
    for (size_t k = 0; k < bank.groups.size(); ++k) {
        const qint32 last = first + qint32(bank.groups[k].questions.size()) - 1;
        out << QStringLiteral("//   группа %1 %2 — %3")
                   .arg(k + 1)
                   .arg(group_title(bank.groups[k]), questions_of(first, last));
        starts << QString::number(first);
        first = last + 1;
    }
    if (bank.skipped > 0)
        out << QStringLiteral("// Вопросов файла пропущено: %1; почему, kvizard --import сказал о каждом.")
                   .arg(bank.skipped);
    // Nothing here that Windows-1251 lacks: the head is written in it too.
    if (bank.marks)
        out << QStringLiteral(
                   "// Баллы: ответ с весом 100 % даёт оценку вопроса в файле, умноженную на %1, другой ответ —")
                   .arg(bank.scale);
    else
        out << QStringLiteral(
                   "// Баллы: ответ с весом 100 % даёт %1 б. (у вопросов %2 нет своих оценок), другой ответ —")
                   .arg(QString::number(bank.scale), bank.format_name);
    out << QStringLiteral(
        "// долю этого по своему весу (вес 50 % — половину); так ответы и вопросы весят, как в файле.");
    out << QStringLiteral("//");
    out << QStringLiteral("// Вопросов в банке:");
    out << QString::number(total);
    out << QStringLiteral("// Вопросов в одном тесте (--length; без него все вопросы банка):");
    out << QString::number(bank.test_length);
    out << QStringLiteral("// Первые вопросы групп, через запятую; тест берёт вопросы из групп по очереди:");
    // The categories' names stay with their groups, in the comment the
    // bank reader takes them from.
    // A group without a category (the questions before the first) is
    // «Группа k», the name it would be shown under, so that an export and
    // a new import give the same names.
    QStringList names;
    for (const NewGroup &group : bank.groups) {
        QString name = group.name.simplified();
        name.replace(u'|', u'/');
        names << (name.isEmpty() ? QStringLiteral("Группа %1").arg(names.size() + 1) : name);
    }
    out << starts.join(u',') + QStringLiteral(" // темы: ") + names.join(QStringLiteral(" | "));
    out << QStringLiteral("// Номер перед вопросом: 1 — показывать, -1 — нет:");
    out << QStringLiteral("1");
    out << QStringLiteral("// Время на весь тест, минут (--time; без него минута на вопрос теста, не меньше 5):");
    out << QString::number(bank.time_limit);
    out << QStringLiteral("// Пороги оценок: процент от наибольшей суммы баллов теста для каждой оценки, школьные");
    out << QStringLiteral("// «2», «3», «4» и «5»; кто не набрал и 1 %, тому программа пишет «не выявлена.».");
    QStringList thresholds;
    for (const qint16 threshold : school_thresholds)
        thresholds << QString::number(threshold);
    out << thresholds.join(u',');
    out << QStringLiteral("// Названия оценок, по одному на порог, через запятую без пробелов:");
    out << school_grade_names().join(u',');
    out << QStringLiteral("// Разделитель в строках вопросов и ответов (пробел — всегда тоже разделитель):");
    out << QStringLiteral(")");
    out << head_marker.toString();
    return out.take();
}

// The comment line (and the blank before it) that begins group k, whose
// first question is number first.
QString group_header(size_t k, const NewGroup &group, qint32 first)
{
    const qint32 last = first + qint32(group.questions.size()) - 1;
    return QString(line_end)
        + QStringLiteral("// ---------- Группа %1 %2: %3 ----------")
              .arg(k + 1)
              .arg(group_title(group), questions_of(first, last))
        + line_end;
}

// The bank's text in UTF-8, as bank_text() would give it encoded by Qt,
// written at once, in runs of questions over the cores. Each run has room
// for three bytes a character in one buffer of the bank and is written
// there; the runs are then moved down to follow one another. The texts,
// all over memory, are read once, and the bank's bytes take no second
// buffer of their own. Each question is given to prepare just before it
// is written, every question even where the bank is not written. Nothing
// where a text holds a surrogate.
template <typename Bank, typename Prepare>
std::optional<QByteArray> utf8_bank(Bank &bank, const Prepare &prepare)
{
    using Question = std::conditional_t<std::is_const_v<Bank>, const NewQuestion, NewQuestion>;
    const QByteArray head = head_text(bank).toUtf8();
    std::vector<Question *> questions;
    questions.reserve(size_t(bank.total_questions()));
    // The group header that goes before a question that begins a group.
    std::vector<std::pair<size_t, QByteArray>> headers;
    for (size_t k = 0; k < bank.groups.size(); ++k) {
        headers.emplace_back(questions.size(), group_header(k, bank.groups[k], qint32(questions.size() + 1)).toUtf8());
        for (Question &question : bank.groups[k].questions)
            questions.push_back(&question);
    }
    // Runs enough for the cores to share the work evenly at 10,000
    // questions.
    constexpr size_t run = 1024;
    const size_t runs = (questions.size() + run - 1) / run;
    const auto header_of = [&headers](size_t q) {
        return std::lower_bound(headers.begin(), headers.end(), q,
                                [](const auto &header, size_t first) { return header.first < first; });
    };
    // Where each run's room begins, after the head, and how much it took.
    std::vector<qsizetype> room_at(runs + 1, head.size());
    std::vector<qsizetype> used(runs, 0);
    std::vector<char> surrogates(runs, 0);
    for_each_piece(runs, 1, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            const size_t first = r * run;
            const size_t last = std::min(questions.size(), first + run);
            qsizetype room = 0;
            for (auto h = header_of(first); h != headers.end() && h->first < last; ++h)
                room += h->second.size();
            for (size_t q = first; q < last; ++q) {
                const NewQuestion &question = *questions[q];
                const qint64 record = qint64(q + 1) * 10;
                room += 2 + record_size(record, std::nullopt, question.text) + 2 * question.text.size();
                for (size_t a = 0; a < question.answers.size(); ++a)
                    room += record_size(record + qint64(a) + 1, question.answers[a].points, question.answers[a].text)
                        + 2 * question.answers[a].text.size();
            }
            room_at[r + 1] = room;
        }
    });
    for (size_t r = 0; r < runs; ++r)
        room_at[r + 1] += room_at[r];
    QByteArray bytes(room_at[runs], Qt::Uninitialized);
    char *const data = bytes.data();
    std::copy(head.begin(), head.end(), data);
    for_each_piece(runs, 1, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            const size_t first = r * run;
            const size_t last = std::min(questions.size(), first + run);
            auto header = header_of(first);
            char *const start = data + room_at[r];
            char *line = start;
            bool odd = false;
            for (size_t q = first; q < last; ++q) {
                for (; header != headers.end() && header->first == q; ++header)
                    line = std::copy(header->second.begin(), header->second.end(), line);
                // Its texts are then in the cache for the writing.
                prepare(*questions[q]);
                const NewQuestion &question = *questions[q];
                const qint64 record = qint64(q + 1) * 10;
                *line++ = '\r';
                *line++ = '\n';
                line = put_utf8_record(line, record, std::nullopt, question.text, odd, wording_blank_at(question.text));
                for (size_t a = 0; a < question.answers.size(); ++a)
                    line = put_utf8_record(line, record + qint64(a) + 1, question.answers[a].points,
                                           question.answers[a].text, odd);
            }
            surrogates[r] = odd;
            used[r] = line - start;
        }
    });
    if (std::find(surrogates.begin(), surrogates.end(), 1) != surrogates.end())
        return std::nullopt;
    // Each run moves down to where the one before it ended; the pages are
    // the bank's own already.
    qsizetype at = head.size();
    for (size_t r = 0; r < runs; ++r) {
        std::memmove(data + at, data + room_at[r], size_t(used[r]));
        at += used[r];
    }
    bytes.truncate(at);
    return bytes;
}

} // namespace

QString bank_text(const NewBank &bank)
{
    const qint32 total = bank.total_questions();
    Lines out;
    out.text() = head_text(bank);

    // The records, most of a bank, are laid out first and then written
    // over the cores, each question in its place.
    struct Placed {
        const NewQuestion *question;
        qint64 number;
        qsizetype at;
    };
    std::vector<Placed> placed;
    placed.reserve(size_t(total));
    std::vector<std::pair<qsizetype, QString>> headers;
    qsizetype at = out.text().size();
    qint32 number = 1;
    for (size_t k = 0; k < bank.groups.size(); ++k) {
        const NewGroup &group = bank.groups[k];
        QString header = group_header(k, group, number);
        const qsizetype header_size = header.size();
        headers.emplace_back(at, std::move(header));
        at += header_size;
        for (const NewQuestion &question : group.questions) {
            placed.push_back({&question, number, at});
            // A blank line, then the records.
            at += 2 + record_size(qint64(number) * 10, std::nullopt, question.text);
            for (size_t a = 0; a < question.answers.size(); ++a)
                at += record_size(qint64(number) * 10 + qint64(a) + 1, question.answers[a].points,
                                  question.answers[a].text);
            ++number;
        }
    }
    QString &text = out.text();
    text.resize(at);
    char16_t *const data = reinterpret_cast<char16_t *>(text.data());
    for (const auto &[from, header] : headers)
        std::copy(header.utf16(), header.utf16() + header.size(), data + from);
    for_each_piece(placed.size(), 2048, [&](size_t begin, size_t end) {
        for (size_t q = begin; q < end; ++q) {
            const NewQuestion &question = *placed[q].question;
            const qint64 record = placed[q].number * 10;
            char16_t *line = data + placed[q].at;
            *line++ = u'\r';
            *line++ = u'\n';
            line = put_record(line, record, std::nullopt, written_wording(question.text));
            for (size_t a = 0; a < question.answers.size(); ++a)
                line = put_record(line, record + qint64(a) + 1, question.answers[a].points, question.answers[a].text);
        }
    });
    return out.take();
}

namespace {

// The bank's bytes through its text.
QByteArray bytes_of_text(const NewBank &bank, TextEncoding encoding)
{
    const QString text = bank_text(bank);
    return encoding == TextEncoding::utf8 ? utf8_of(text) : encode_windows_1251(text);
}

} // namespace

QByteArray bank_bytes(const NewBank &bank, TextEncoding encoding)
{
    if (encoding == TextEncoding::utf8)
        if (std::optional<QByteArray> bytes = utf8_bank(bank, [](const NewQuestion &) {}))
            return *std::move(bytes);
    return bytes_of_text(bank, encoding);
}

QByteArray prepared_bank_bytes(NewBank &bank, TextEncoding encoding,
                               const std::function<void(NewQuestion &)> &each_question)
{
    if (encoding == TextEncoding::utf8) {
        if (std::optional<QByteArray> bytes = utf8_bank(bank, each_question))
            return *std::move(bytes);
        // Each question was prepared all the same.
    } else {
        std::vector<NewQuestion *> questions;
        for (NewGroup &group : bank.groups)
            for (NewQuestion &question : group.questions)
                questions.push_back(&question);
        for_each_piece(questions.size(), 512, [&](size_t begin, size_t end) {
            for (size_t q = begin; q < end; ++q)
                each_question(*questions[q]);
        });
    }
    return bytes_of_text(bank, encoding);
}

std::optional<qint64> first_difference(const NewBank &written, const TestBank &read)
{
    const qint32 total = written.total_questions();
    if (read.total_questions != total || read.test_length != written.test_length
        || read.time_limit != written.time_limit || read.group_count != qint32(written.groups.size())
        || read.grade_count != qint16(school_thresholds.size()) || !read.numbering
        || read.questions.size() != size_t(total) + 1)
        return 0;
    const QStringList names = school_grade_names();
    for (size_t k = 0; k < school_thresholds.size(); ++k)
        if (read.grade_thresholds[k + 1] != school_thresholds[k] || read.grade_names[k + 1] != names[qsizetype(k)])
            return 0;
    qint32 number = 1;
    for (size_t g = 0; g < written.groups.size(); ++g) {
        if (read.group_starts[g + 1] != number)
            return 0;
        for (const NewQuestion &question : written.groups[g].questions) {
            const Question &as_read = read.questions[size_t(number)];
            bool same = wording_as_written(read, number) == written_wording(question.text)
                && answer_count(as_read) == int(question.answers.size());
            for (size_t a = 0; same && a < question.answers.size(); ++a)
                same = as_read.text[a + 1] == question.answers[a].text
                    && as_read.score[a + 1] == question.answers[a].points;
            if (!same)
                return question.source_line;
            ++number;
        }
    }
    return std::nullopt;
}

} // namespace kvizard::exchange
