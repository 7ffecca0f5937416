/*
 * Turns a journal filter into PostgreSQL queries, and the rows they give into the results data.
 * The filter becomes SQL conditions with numbered placeholders, the values gathered beside them in
 * the same order. A row's jsonb text is put back into the program's own key order by copying spans
 * of it, without building a JSON document, and then read as a record line. The parsed rows gather
 * in a log and a record file for the class being read, which are joined into the journal when the
 * class changes. So rows must come grouped by class, and finish() comes after the last of them.
 */
#include "core/server/server_reading.h"

#include "core/records/answer_record.h"
#include "core/review/bank_file.h"
#include "core/review/class_list.h"
#include "core/review/exclusions.h"
#include "core/review/published_points.h"
#include "core/review/server_exclusions.h"

#include <QFileInfo>

#include <algorithm>

namespace kvizard {

namespace {

// What the server folds a name by before it looks for a part of it: lower
// case (spelled out for Cyrillic, which lower() leaves alone in a database
// of the C locale), ё as е, the Latin look-alikes as the Cyrillic letters,
// and the invisible characters dropped. The same on both sides, and never
// more than student_key() folds, so nothing the window would show is left
// on the server. The blanks beyond ASCII become spaces before "\s"
// collapses them, since in a database of the C locale it matches ASCII's
// alone.
const char16_t fold_from[] = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯёaceopxy\u00a0\u2000\u2001\u2002\u2003\u2004\u2005"
                             u"\u2006\u2007\u2008\u2009\u200a\u202f\u205f\u3000";
// Matches fold_from position by position, the blanks at its end included: a letter added to one
// string needs its counterpart at the same place in the other, or every later character folds to
// the wrong one.
const char16_t fold_to[] = u"абвгдеежзийклмнопрстуфхцчшщъыьэюяеасеорху               ";
// These have no counterpart in fold_to. Appended after fold_from they make translate() delete
// them, as it does any character beyond the end of its target string.
const char16_t invisible[] = u"\u00ad\u200b\u200c\u200d\u200e\u200f\u2060\ufeff";

// Blanks are held back until a visible character follows, so a run becomes one space and those at
// either end vanish: "  Ёлкин  Пётр " gives "елкин петр". Ё is lowered to ё first and then found
// in fold_from, which is why the table needs only the small Latin letters.
QString folded_part(const QString &part)
{
    const QString from = QString::fromUtf16(fold_from);
    const QString to = QString::fromUtf16(fold_to);
    const QString hidden = QString::fromUtf16(invisible);
    QString folded;
    folded.reserve(part.size());
    bool blank = false;
    // Composed first, so that a letter typed as a base and a combining mark is one character, as
    // normalize() makes it in the SQL.
    for (QChar c : part.normalized(QString::NormalizationForm_C)) {
        if (hidden.contains(c))
            continue;
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank && !folded.isEmpty())
            folded += u' ';
        blank = false;
        const QChar lower = c.toLower();
        const qsizetype at = from.indexOf(lower);
        folded += at >= 0 ? to[at] : lower;
    }
    return folded;
}

// The SQL of the same folding, of the column named.
QString folded_column(const QString &column)
{
    // The folding strings hold no quotation mark, so they can stand inside the SQL literals as
    // they are. The three-argument arg() fills all places in one pass.
    return QStringLiteral("regexp_replace(translate(lower(normalize(%1, NFC)), '%2', '%3'), '\\s+', ' ', 'g')")
        .arg(column, QString::fromUtf16(fold_from) + QString::fromUtf16(invisible), QString::fromUtf16(fold_to));
}

// The conditions of filter on the attempts' rows named f, their values
// added to values.
QStringList conditions(const JournalFilter &filter, QStringList &values)
{
    QStringList where;
    // Adds the value and gives the placeholder of its position, counted after the adding: the
    // first value is $1. Text and values stay in step only if each value goes through here.
    const auto bound = [&values](const QString &value) {
        values << value;
        return QStringLiteral("$%1").arg(values.size());
    };
    // The date the saving machine saw: the record's own text, before its
    // offset.
    const QString day = QStringLiteral("left(f.record ->> 'saved', 10)");
    if (filter.from.isValid())
        where << day + QStringLiteral(" >= ") + bound(filter.from.toString(Qt::ISODate));
    if (filter.to.isValid())
        where << day + QStringLiteral(" <= ") + bound(filter.to.toString(Qt::ISODate));
    // A part made only of blanks or invisible characters folds to nothing and sets no condition.
    // strpos() takes the part literally, so a % or _ in it is no wildcard.
    const QString part = folded_part(filter.name_part);
    if (!part.isEmpty())
        where << QStringLiteral("strpos(%1, %2) > 0").arg(folded_column(QStringLiteral("f.name")), bound(part));
    // The bank is optional, so one that is set but empty still selects the records with an empty
    // bank; an empty class name, by contrast, means any class.
    if (filter.bank)
        where << QStringLiteral("f.record ->> 'bank' = ") + bound(*filter.bank);
    if (!filter.class_name.isEmpty())
        where << QStringLiteral("f.class_name = ") + bound(filter.class_name);
    return where;
}

// The conditions stand in a subquery that yields attempt numbers, and the outer query takes every
// row of those attempts. Were they put on the outer rows, an attempt would lose the saves that do
// not pass themselves.
QString attempts_of(const JournalFilter &filter, QStringList &values)
{
    const QStringList where = conditions(filter, values);
    if (where.isEmpty())
        return QStringLiteral("FROM kvizard.attempts a");
    return QStringLiteral("FROM kvizard.attempts a WHERE a.attempt_id IN (SELECT f.attempt_id FROM "
                          "kvizard.attempts f WHERE %1)")
        .arg(where.join(QStringLiteral(" AND ")));
}

// A JSON object's members as spans of its text, keys without their
// quotes; false for anything but an object whose keys hold no escape.
using Members = std::vector<std::pair<QByteArrayView, QByteArrayView>>;

// Returns the text's size when only blanks are left, so callers test the bound before they look at
// a character.
qsizetype skip_blanks(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r'))
        ++at;
    return at;
}

// The end of the value that starts at at, or -1.
qsizetype value_end(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return -1;
    if (text[at] == '"') {
        // The next quote not escaped: one after an even run of backslashes.
        for (qsizetype quote = text.indexOf('"', at + 1); quote > 0; quote = text.indexOf('"', quote + 1)) {
            // The count stops at the opening quote at the latest, since that is no backslash. In
            // "a\"b" the inner quote has one backslash before it and is passed over; in "a\\" the
            // last has two and ends the string.
            qsizetype slashes = 0;
            while (text[quote - 1 - slashes] == '\\')
                ++slashes;
            if (slashes % 2 == 0)
                return quote + 1;
        }
        return -1;
    }
    if (text[at] == '[' || text[at] == '{') {
        // One depth serves both kinds of bracket: in [1,[2]] it goes 1, 2, 1, 0, and the end is 7,
        // just past the last bracket.
        int depth = 0;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '"') {
                // A string is jumped over whole, so that a bracket inside it does not count. The
                // loop's own step then moves past its closing quote.
                const qsizetype end = value_end(text, at);
                if (end < 0)
                    return -1;
                at = end - 1;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return at + 1;
            }
        }
        return -1;
    }
    // A number, true, false or null is only delimited here; whether it is a proper value is left
    // to the reading of the record.
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' && text[at] != ' ')
        ++at;
    return at;
}

// The spans point into text, which must outlive their use.
bool members_of(QByteArrayView text, Members &members)
{
    members.clear();
    qsizetype at = skip_blanks(text, 0);
    if (at >= text.size() || text[at] != '{')
        return false;
    at = skip_blanks(text, at + 1);
    if (at < text.size() && text[at] == '}')
        return true;
    for (;;) {
        if (at >= text.size() || text[at] != '"')
            return false;
        // The first quote is taken for the key's end. With a backslash in the key that quote might
        // be an escaped one, so such a key is refused.
        const qsizetype key_end = text.indexOf('"', at + 1);
        if (key_end < 0 || text.sliced(at + 1, key_end - at - 1).contains('\\'))
            return false;
        const QByteArrayView key = text.sliced(at + 1, key_end - at - 1);
        at = skip_blanks(text, key_end + 1);
        if (at >= text.size() || text[at] != ':')
            return false;
        at = skip_blanks(text, at + 1);
        const qsizetype end = value_end(text, at);
        if (end < 0)
            return false;
        members.emplace_back(key, text.sliced(at, end - at));
        at = skip_blanks(text, end);
        // After the closing brace only blanks may follow; a second value makes the whole text
        // fail.
        if (at < text.size() && text[at] == '}')
            return skip_blanks(text, at + 1) == text.size();
        if (at >= text.size() || text[at] != ',')
            return false;
        at = skip_blanks(text, at + 1);
    }
}

// Appends the members of an object in the order of names, each once and
// none besides; false otherwise. offered, where named, loses its blanks.
bool append_in_order(QByteArray &out, const Members &members, std::initializer_list<const char *> names,
                     Members &questions_scratch);

// Each question is split into scratch, which the next one overwrites, and written out before that
// happens.
bool append_questions(QByteArray &out, QByteArrayView list, Members &scratch)
{
    qsizetype at = skip_blanks(list, 0);
    if (at >= list.size() || list[at] != '[')
        return false;
    out += '[';
    at = skip_blanks(list, at + 1);
    if (at < list.size() && list[at] == ']') {
        out += ']';
        return true;
    }
    for (bool first = true;; first = false) {
        const qsizetype end = value_end(list, at);
        // value_end() gives -1 at the end of the list, so testing it first keeps list[at] within
        // bounds.
        if (end < 0 || list[at] != '{' || !members_of(list.sliced(at, end - at), scratch))
            return false;
        if (!first)
            out += ',';
        // scratch is the very list of members being written, so it cannot also serve as the
        // scratch of this call. A question's names include no "questions", so this one stays
        // unused.
        Members none;
        if (!append_in_order(out, scratch, {"number", "line", "identity", "offered", "chosen", "earned"}, none))
            return false;
        at = skip_blanks(list, end);
        if (at < list.size() && list[at] == ']') {
            out += ']';
            return true;
        }
        if (at >= list.size() || list[at] != ',')
            return false;
        at = skip_blanks(list, at + 1);
    }
}

// Calls append_questions(), which calls it back for each question. On false, out may hold half an
// object, which written_form() discards. scratch must not be the same object as members.
bool append_in_order(QByteArray &out, const Members &members, std::initializer_list<const char *> names,
                     Members &scratch)
{
    // With equal counts and every distinct name found, there can be neither an unknown member nor
    // a double one: six members with "line" twice lack one of the six names and fail below.
    if (members.size() != names.size())
        return false;
    out += '{';
    bool first = true;
    for (const char *name : names) {
        const auto found = std::find_if(members.begin(), members.end(),
                                        [name](const auto &member) { return member.first == QByteArrayView(name); });
        if (found == members.end())
            return false;
        if (!first)
            out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
        if (found->first == "questions") {
            if (!append_questions(out, found->second, scratch))
                return false;
        } else if (found->first == "offered") {
            // jsonb writes a blank after each comma only; a blank between
            // two numbers would join them into another, so such a text is
            // left to the full reading, which refuses it.
            const QByteArrayView list = found->second;
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list[i] != ' ') {
                    out += list[i];
                    continue;
                }
                // The ends of the list count as brackets. [5, 0] becomes [5,0], since the blank
                // follows a comma, while [5 0] has a digit on either side and is refused.
                const char before = i > 0 ? list[i - 1] : '[';
                const char after = i + 1 < list.size() ? list[i + 1] : ']';
                const auto structural = [](char c) { return c == '[' || c == ']' || c == ',' || c == ' '; };
                if (!structural(before) && !structural(after))
                    return false;
            }
        } else {
            out += found->second;
        }
    }
    out += '}';
    return true;
}

} // namespace

// The result can be ignored here, as out is left empty on failure.
QByteArray written_form(QByteArrayView json)
{
    QByteArray out;
    written_form(json, out);
    return out;
}

bool written_form(QByteArrayView json, QByteArray &out)
{
    // Kept per thread, so that rows can be read on several at once without allocating for each.
    // Their spans go stale after the return; members_of() clears them before use.
    thread_local Members members, scratch;
    // Unlike clear(), this keeps the memory. As out is emptied before json is read, json must not
    // be a view of out.
    out.resize(0);
    if (!members_of(json, members))
        return false;
    // Enough for the whole result, since members are only reordered and blanks dropped.
    out.reserve(json.size());
    if (!append_in_order(out, members,
                         {"format", "program", "attempt", "state", "save", "saved", "log_line", "name", "default_name",
                          "bank", "bank_sha256", "time_limit", "minutes_used", "points", "maximum", "rating",
                          "rating_text", "grade", "questions"},
                         scratch)) {
        out.resize(0);
        return false;
    }
    return true;
}

ServerStatement server_read_statement(const JournalFilter &filter)
{
    ServerStatement statement;
    // ServerResults starts a new part whenever the class changes, so the class must lead the
    // order.
    statement.sql = QStringLiteral("SELECT a.class_name, a.record::text, a.save %1 ORDER BY a.class_name, a.saved, "
                                   "a.attempt_id, a.save")
                        .arg(attempts_of(filter, statement.values));
    return statement;
}

// Shares attempts_of() with the reading, so the same filter gives both the same rows to count and
// to read.
ServerStatement server_count_statement(const JournalFilter &filter)
{
    ServerStatement statement;
    statement.sql = QStringLiteral("SELECT count(*) %1").arg(attempts_of(filter, statement.values));
    return statement;
}

QString server_classes_query()
{
    return QStringLiteral("SELECT DISTINCT class_name FROM kvizard.attempts ORDER BY 1");
}

QString server_banks_query()
{
    return QStringLiteral("SELECT DISTINCT record ->> 'bank' FROM kvizard.attempts ORDER BY 1");
}

bool filters_on_server(const JournalFilter &filter)
{
    // Compared with an empty filter after folding, so a name part of blanks alone asks nothing.
    return same_on_server(filter, {}) == false;
}

// Compares exactly the fields that conditions() turns into SQL; a condition added there needs its
// field here. Name parts are compared folded: "Ёлкин" and "елкин " ask the same.
bool same_on_server(const JournalFilter &a, const JournalFilter &b)
{
    return a.from == b.from && a.to == b.to && folded_part(a.name_part) == folded_part(b.name_part) && a.bank == b.bank
        && a.class_name == b.class_name;
}

ServerResults::ServerResults(QString label, QLocale locale) : label_(std::move(label)), locale_(std::move(locale))
{}

void ServerResults::close_part()
{
    // finish() calls this even when no row came, and then there is nothing to close.
    if (!open_)
        return;
    open_ = false;
    // The counts and the unreadable lines are taken out before the log and the records are moved
    // into join_journal().
    part_.log_lines = log_.line_count;
    part_.record_lines = records_.line_count;
    part_.log_unreadable = std::move(log_.unreadable);
    part_.records_unreadable = std::move(records_.unreadable);
    Journal journal = join_journal(std::move(log_), std::move(records_), locale_);
    for (JournalRow &row : journal.rows)
        row.class_name = class_name_;
    // Tested before this part is pushed: the first class's journal is taken as it is, and later
    // ones are appended to it.
    if (data_.parts.empty())
        data_.journal = std::move(journal);
    else
        append_journal(data_.journal, std::move(journal));
    data_.parts.push_back(std::move(part_));
    // The moved-from files are replaced by fresh ones, so that the next class counts its lines
    // from 1.
    log_ = LogFile();
    records_ = RecordFile();
    part_ = LogPart();
}

ServerRow parse_server_row(QString class_name, QByteArrayView record, const QLocale &locale)
{
    ServerRow row;
    row.class_name = std::move(class_name);
    // jsonb gives its own order and spacing: put back as the program
    // writes a record, the direct reading takes it.
    thread_local QByteArray written;
    // Where the quick reordering fails, the row's own text is parsed instead, so a reason for
    // refusing it comes from parse_record_line().
    Outcome<Attempt> read = parse_record_line(written_form(record, written) ? QByteArrayView(written) : record);
    if (!read) {
        row.reason = read.failure().message;
        return row;
    }
    row.attempt = std::move(read.value());
    const Attempt &attempt = *row.attempt;
    // The server holds no log: a save's line is the one its record names.
    row.logged = attempt.state == AttemptState::saved && !attempt.log_line.isEmpty();
    if (row.logged) {
        Outcome<LogLine> fields = parse_log_line(attempt.log_line);
        if (fields) {
            row.date = parse_log_date(fields.value().date_text, locale);
            row.fields = std::move(fields.value());
        } else {
            // The attempt stays although its log line cannot be read: reason concerns the record
            // where attempt is empty, and the log line otherwise.
            row.reason = fields.failure().message;
        }
    }
    return row;
}

void ServerResults::add(QStringView class_name, QByteArrayView record)
{
    add(parse_server_row(class_name.toString(), record, locale_));
}

void ServerResults::add(ServerRow row)
{
    // Rows of classes A, A, B make two parts; A, B, A would make three.
    if (!open_ || row.class_name != class_name_) {
        close_part();
        open_ = true;
        class_name_ = row.class_name;
        part_.log_path = label_;
        part_.records_path = label_;
        part_.class_name = class_name_;
        log_.encoding = TextEncoding::utf8;
    }
    ++rows_;
    const qint64 number = ++records_.line_count;
    if (!row.attempt) {
        records_.unreadable.add(number, row.reason);
        return;
    }
    if (row.logged) {
        const qint64 line = ++log_.line_count;
        if (row.fields)
            log_.entries.push_back(LogEntry{line, row.attempt->log_line, std::move(*row.fields), row.date});
        else
            log_.unreadable.add(line, row.reason);
    }
    // Moved only now, since the log entry above still needs its log_line. attempts and lines run
    // in parallel: if the second of three rows is unreadable, lines holds 1 and 3.
    records_.attempts.push_back(std::move(*row.attempt));
    records_.lines.push_back(number);
}

ResultsData ServerResults::finish(const ResultsSources &sources, const QStringList &classes, const QStringList &banks,
                                  const ServerMarks &marks)
{
    // No further class comes to close the last part, and without this its rows would be missing
    // from the journal.
    close_part();
    ResultsData data = std::move(data_);
    data_ = ResultsData();
    mark_published_points(data.journal, marks.mismatches);
    data.server = label_;
    data.log_path = label_;
    data.default_name = sources.default_name;
    for (const QString &name : classes)
        data.classes.push_back(name);
    // Covers a class that has rows but is not in the list given, each added once.
    for (const LogPart &part : data.parts)
        if (std::find(data.classes.begin(), data.classes.end(), part.class_name) == data.classes.end())
            data.classes.push_back(part.class_name);
    // With no rows there is no part to take from, so only the label is set.
    if (!data.parts.empty()) {
        take_first_part(data);
    } else {
        data.records_path = label_;
    }
    std::vector<QString> paths = banks_of(data.journal);
    for (const QString &path : banks)
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    // Sorted after both sources are merged, so the order of the banks depends on their paths
    // alone.
    std::sort(paths.begin(), paths.end());
    for (const QString &path : paths)
        data.banks.push_back(read_bank_file(path));
    count_versions(data);
    if (!sources.class_list_path.isEmpty())
        data.class_list = read_class_list(sources.class_list_path);
    set_default_name(data, sources.default_name);
    // The teacher's own, kept on the server, first: the window changes
    // them there.
    data.exclusion_files.push_back(exclusions_of_rows(marks.exclusion_rows, label_));
    for (const QString &path : sources.exclusion_files)
        data.exclusion_files.push_back(read_exclusions(path));
    // Built last, when the server's exclusions and those of every file are in the list.
    data.exclusions = std::make_shared<const Exclusions>(union_of(data.exclusion_files));
    return data;
}

ResultsData server_failure(const QString &label, const QString &reason)
{
    ResultsData data;
    data.server = label;
    data.log_path = label;
    data.records_path = label;
    data.log_error = reason;
    // One part is made although no row was read, so the reason stands both in the data and in its
    // part.
    LogPart part;
    part.log_path = label;
    part.records_path = label;
    part.log_error = reason;
    data.parts.push_back(std::move(part));
    return data;
}

} // namespace kvizard
