#include "core/server/server_reading.h"

#include "core/records/answer_record.h"
#include "core/review/bank_file.h"
#include "core/review/class_list.h"
#include "core/review/exclusions.h"

#include <QFileInfo>

#include <algorithm>

namespace kvizard {

namespace {

// What the server folds a name by before it looks for a part of it: lower
// case (spelled out for Cyrillic, which lower() leaves alone in a database
// of the C locale), ё as е, the Latin look-alikes as the Cyrillic letters,
// and the invisible characters dropped. The same on both sides, and never
// more than student_key() folds, so nothing the window would show is left
// on the server.
const char16_t fold_from[] = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯёaceopxy";
const char16_t fold_to[] = u"абвгдеежзийклмнопрстуфхцчшщъыьэюяеасеорху";
const char16_t invisible[] = u"\u00ad\u200b\u200c\u200d\u200e\u200f\u2060\ufeff";

QString folded_part(const QString &part)
{
    const QString from = QString::fromUtf16(fold_from);
    const QString to = QString::fromUtf16(fold_to);
    const QString hidden = QString::fromUtf16(invisible);
    QString folded;
    folded.reserve(part.size());
    bool blank = false;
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
    return QStringLiteral("regexp_replace(translate(lower(normalize(%1, NFC)), '%2', '%3'), '\\s+', ' ', 'g')")
        .arg(column, QString::fromUtf16(fold_from) + QString::fromUtf16(invisible), QString::fromUtf16(fold_to));
}

// The conditions of filter on the attempts' rows named f, their values
// added to values.
QStringList conditions(const JournalFilter &filter, QStringList &values)
{
    QStringList where;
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
    const QString part = folded_part(filter.name_part);
    if (!part.isEmpty())
        where << QStringLiteral("strpos(%1, %2) > 0").arg(folded_column(QStringLiteral("f.name")), bound(part));
    if (filter.bank)
        where << QStringLiteral("f.record ->> 'bank' = ") + bound(*filter.bank);
    if (!filter.class_name.isEmpty())
        where << QStringLiteral("f.class_name = ") + bound(filter.class_name);
    return where;
}

QString attempts_of(const JournalFilter &filter, QStringList &values)
{
    const QStringList where = conditions(filter, values);
    if (where.isEmpty())
        return QStringLiteral("FROM kvizard.attempts a");
    return QStringLiteral("FROM kvizard.attempts a WHERE a.attempt_id IN (SELECT f.attempt_id FROM "
                          "kvizard.attempts f WHERE %1)")
        .arg(where.join(QStringLiteral(" AND ")));
}

} // namespace

ServerStatement server_read_statement(const JournalFilter &filter)
{
    ServerStatement statement;
    statement.sql = QStringLiteral("SELECT a.class_name, a.record::text, a.save %1 ORDER BY a.class_name, a.saved, "
                                   "a.attempt_id, a.save")
                        .arg(attempts_of(filter, statement.values));
    return statement;
}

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
    return same_on_server(filter, {}) == false;
}

bool same_on_server(const JournalFilter &a, const JournalFilter &b)
{
    return a.from == b.from && a.to == b.to && folded_part(a.name_part) == folded_part(b.name_part) && a.bank == b.bank
        && a.class_name == b.class_name;
}

ServerResults::ServerResults(QString label, QLocale locale) : label_(std::move(label)), locale_(std::move(locale))
{}

void ServerResults::close_part()
{
    if (!open_)
        return;
    open_ = false;
    part_.log_lines = log_.line_count;
    part_.record_lines = records_.line_count;
    part_.log_unreadable = std::move(log_.unreadable);
    part_.records_unreadable = std::move(records_.unreadable);
    Journal journal = join_journal(std::move(log_), std::move(records_), locale_);
    for (JournalRow &row : journal.rows)
        row.class_name = class_name_;
    if (data_.parts.empty())
        data_.journal = std::move(journal);
    else
        append_journal(data_.journal, std::move(journal));
    data_.parts.push_back(std::move(part_));
    log_ = LogFile();
    records_ = RecordFile();
    part_ = LogPart();
}

void ServerResults::add(QStringView class_name, QByteArrayView record)
{
    if (!open_ || class_name != class_name_) {
        close_part();
        open_ = true;
        class_name_ = class_name.toString();
        part_.log_path = label_;
        part_.records_path = label_;
        part_.class_name = class_name_;
        log_.encoding = TextEncoding::utf8;
    }
    ++rows_;
    const qint64 number = ++records_.line_count;
    Outcome<Attempt> read = parse_record_line(record);
    if (!read) {
        records_.unreadable.add(number, read.failure().message);
        return;
    }
    Attempt &attempt = read.value();
    // The server holds no log: a save's line is the one its record names.
    if (attempt.state == AttemptState::saved && !attempt.log_line.isEmpty()) {
        const qint64 line = ++log_.line_count;
        Outcome<LogLine> fields = parse_log_line(attempt.log_line);
        if (fields) {
            const QDate date = parse_log_date(fields.value().date_text, locale_);
            log_.entries.push_back(LogEntry{line, attempt.log_line, std::move(fields.value()), date});
        } else {
            log_.unreadable.add(line, fields.failure().message);
        }
    }
    records_.attempts.push_back(std::move(attempt));
    records_.lines.push_back(number);
}

ResultsData ServerResults::finish(const ResultsSources &sources, const QStringList &classes, const QStringList &banks)
{
    close_part();
    ResultsData data = std::move(data_);
    data_ = ResultsData();
    data.server = label_;
    data.log_path = label_;
    data.default_name = sources.default_name;
    for (const QString &name : classes)
        data.classes.push_back(name);
    for (const LogPart &part : data.parts)
        if (std::find(data.classes.begin(), data.classes.end(), part.class_name) == data.classes.end())
            data.classes.push_back(part.class_name);
    if (!data.parts.empty()) {
        const LogPart &first = data.parts.front();
        data.records_path = first.records_path;
        data.log_unreadable = first.log_unreadable;
        data.records_unreadable = first.records_unreadable;
        data.log_lines = first.log_lines;
        data.record_lines = first.record_lines;
    } else {
        data.records_path = label_;
    }
    std::vector<QString> paths = banks_of(data.journal);
    for (const QString &path : banks)
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    for (const QString &path : paths)
        data.banks.push_back(read_bank_file(path));
    count_versions(data);
    if (!sources.class_list_path.isEmpty())
        data.class_list = read_class_list(sources.class_list_path);
    set_default_name(data, sources.default_name);
    for (const QString &path : sources.exclusion_files)
        data.exclusion_files.push_back(read_exclusions(path));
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
    LogPart part;
    part.log_path = label;
    part.records_path = label;
    part.log_error = reason;
    data.parts.push_back(std::move(part));
    return data;
}

} // namespace kvizard
