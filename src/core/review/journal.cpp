#include "core/review/journal.h"

#include "core/base/parallel.h"
#include "core/results/scoring.h"
#include "core/review/record_check.h"
#include "core/stats/attempt_selection.h"
#include "core/text/name_key.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace kvizard {

namespace {

JournalRow row_of_record(const Attempt &attempt, qint64 log_line, const QString &student)
{
    JournalRow row;
    row.log_line = log_line;
    row.has_record = true;
    if (attempt.saved.isValid()) {
        row.date = attempt.saved.date();
        row.time = attempt.saved.time();
    }
    row.student = student;
    return row;
}

// record_disagreements() of a record whose line the log does not hold,
// against the line it holds itself.
QString own_line_disagreement(const Attempt &attempt, const QLocale &locale)
{
    QDate date;
    QTime time;
    if (const Outcome<LogLine> line = parse_log_line(attempt.log_line)) {
        date = parse_log_date(line.value().date_text, locale);
        time = logged_time(line.value().time_text, locale);
    }
    return record_disagreements(attempt, date, time).join(QStringLiteral("; "));
}

// The records in the rows' order, in the records' own vector: row r
// takes records[source[r]], or where that is none the next of of_log. A
// school's attempts moved into a second vector were held twice at once
// (30 MB at 100,000 attempts); here each is swapped into its place, and
// those no row takes are dropped.
std::vector<Attempt> in_row_order(std::vector<Attempt> records, const std::vector<size_t> &source,
                                  std::vector<Attempt> of_log)
{
    constexpr size_t none = std::numeric_limits<size_t>::max();
    const size_t rows = source.size();
    const size_t size = std::max(records.size(), rows);
    records.resize(size);
    // Where each attempt of the vector goes: a record to its row; the
    // others (records no row takes, the room added) to the places left.
    std::vector<size_t> to(size, none);
    std::vector<bool> filled(size, false);
    for (size_t r = 0; r < rows; ++r) {
        if (source[r] == none)
            continue;
        to[source[r]] = r;
        filled[r] = true;
    }
    size_t free_place = 0;
    for (size_t k = 0; k < size; ++k) {
        if (to[k] != none)
            continue;
        while (filled[free_place])
            ++free_place;
        to[k] = free_place;
        filled[free_place] = true;
    }
    for (size_t k = 0; k < size; ++k) {
        while (to[k] != k) {
            const size_t place = to[k];
            std::swap(records[k], records[place]);
            std::swap(to[k], to[place]);
        }
    }
    size_t next = 0;
    for (size_t r = 0; r < rows; ++r)
        if (source[r] == none)
            records[r] = std::move(of_log[next++]);
    records.resize(rows);
    return records;
}

} // namespace

JournalJoin::JournalJoin(RecordFile records, const QLocale &locale)
    : records_(std::move(records.attempts)), locale_(locale)
{
    journal_.rows.reserve(records_.size());
    source_.reserve(records_.size());
    next_waiting_.assign(records_.size(), none);
    for (size_t k = 0; k < records_.size(); ++k) {
        if (records_[k].state != AttemptState::saved)
            continue;
        Waiting &line = waiting_[records_[k].log_line];
        if (line.first == none)
            line.first = k;
        else
            next_waiting_[line.last] = k;
        line.last = k;
    }
    taken_.assign(records_.size(), false);
}

void JournalJoin::add(LogEntry &&entry)
{
    const auto found = waiting_.find(entry.text);
    if (found != waiting_.end() && found->first != none) {
        const size_t k = found->first;
        found->first = next_waiting_[k];
        taken_[k] = true;
        JournalRow row = row_of_record(records_[k], entry.line, student_of(records_[k]));
        // The record's log line is the entry's text, read already. The
        // record's checks against itself come first, made in finish().
        row.disagreement = record_line_disagreements(records_[k], entry.fields, entry.date,
                                                     logged_time(entry.fields.time_text, locale_))
                               .join(QStringLiteral("; "));
        row.date_text = std::move(entry.fields.date_text);
        row.time_text = std::move(entry.fields.time_text);
        journal_.rows.push_back(std::move(row));
        source_.push_back(k);
        ++journal_.joined;
        return;
    }
    JournalRow row;
    row.log_line = entry.line;
    row.date = entry.date;
    row.time = parse_log_time(entry.fields.time_text, locale_);
    row.date_text = std::move(entry.fields.date_text);
    row.time_text = std::move(entry.fields.time_text);
    row.student = keys_.key(entry.fields.name);
    Attempt attempt;
    attempt.format = 0;
    attempt.log_line = std::move(entry.text);
    attempt.name = std::move(entry.fields.name);
    attempt.rating = entry.fields.rating;
    attempt.rating_text = std::move(entry.fields.rating_text);
    if (row.date.isValid())
        attempt.saved = QDateTime(row.date, row.time.isValid() ? row.time : QTime(0, 0));
    journal_.rows.push_back(std::move(row));
    source_.push_back(none);
    of_log_.push_back(std::move(attempt));
}

const QString &JournalJoin::student_of(const Attempt &record)
{
    // The reader shares a name's text among the records that repeat it,
    // and the records live unchanged to the end of the join: a name is
    // found by its text's address, without hashing or comparing the text.
    const auto found = students_.constFind(record.name.constData());
    if (found != students_.cend() && found->size == record.name.size())
        return found->key;
    return students_.insert(record.name.constData(), {record.name.size(), keys_.key(record.name)})->key;
}

Journal JournalJoin::finish()
{
    waiting_.clear();
    Journal &journal = journal_;
    std::vector<Attempt> &attempts = records_;
    std::vector<size_t> &source = source_;
    // Each joined record against itself, before what its log line gave: a
    // pass over every question of every record, on a few cores (each row
    // is its own).
    for_each_piece(journal.rows.size(), 4096, [&](size_t begin, size_t end) {
        for (size_t r = begin; r < end; ++r) {
            if (source[r] == none)
                continue;
            const QStringList own = record_self_disagreements(attempts[source[r]]);
            if (own.isEmpty())
                continue;
            QString &disagreement = journal.rows[r].disagreement;
            disagreement = disagreement.isEmpty()
                ? own.join(QStringLiteral("; "))
                : own.join(QStringLiteral("; ")) + QStringLiteral("; ") + disagreement;
        }
    });
    for (size_t k = 0; k < attempts.size(); ++k) {
        if (taken_[k] || attempts[k].state != AttemptState::saved)
            continue;
        JournalRow row = row_of_record(attempts[k], 0, student_of(attempts[k]));
        row.disagreement = own_line_disagreement(attempts[k], locale_);
        journal.rows.push_back(std::move(row));
        source.push_back(k);
        ++journal.records_without_line;
    }
    // The saves of each attempt, by its identity, in the rows' order. A
    // log line's own attempt has none.
    const QByteArray no_id;
    const auto id_of = [&](size_t r) -> const QByteArray & {
        return source[r] == none ? no_id : attempts[source[r]].id;
    };
    QHash<QByteArray, size_t> group_of;
    group_of.reserve(qsizetype(journal.rows.size()));
    std::vector<std::vector<size_t>> groups;
    for (size_t r = 0; r < journal.rows.size(); ++r) {
        const QByteArray &id = id_of(r);
        if (id.isEmpty())
            continue;
        const auto found = group_of.constFind(id);
        if (found == group_of.cend()) {
            group_of.insert(id, groups.size());
            groups.push_back({r});
        } else {
            groups[*found].push_back(r);
        }
    }
    for (std::vector<size_t> &rows : groups) {
        if (rows.size() < 2)
            continue;
        std::stable_sort(rows.begin(), rows.end(),
                         [&](size_t a, size_t b) { return attempts[source[a]].save < attempts[source[b]].save; });
        const qint32 index = qint32(journal.saves_of.size());
        for (const size_t r : rows) {
            journal.rows[r].saves = index;
            if (r != rows.front()) {
                journal.rows[r].kind = RowKind::repeated_save;
                ++journal.repeated_saves;
            }
        }
        journal.saves_of.push_back(std::move(rows));
    }

    for (const JournalRow &row : journal.rows)
        journal.inconsistent += inconsistent(row) ? 1 : 0;

    // The attempts that ended and were never saved, each once.
    QSet<QByteArray> unsaved;
    for (size_t k = 0; k < attempts.size(); ++k) {
        const Attempt &attempt = attempts[k];
        if (attempt.state != AttemptState::finished || group_of.contains(attempt.id) || unsaved.contains(attempt.id))
            continue;
        unsaved.insert(attempt.id);
        JournalRow row = row_of_record(attempt, 0, student_of(attempt));
        row.kind = RowKind::unsaved;
        journal.rows.push_back(std::move(row));
        source.push_back(k);
        ++journal.unsaved;
    }
    group_of.clear();
    unsaved.clear();
    journal.attempts = in_row_order(std::move(attempts), source, std::move(of_log_));
    return std::move(journal);
}

Journal join_journal(LogFile log, RecordFile records, const QLocale &locale)
{
    JournalJoin join(std::move(records), locale);
    for (LogEntry &entry : log.entries)
        join.add(std::move(entry));
    return join.finish();
}

bool of_no_student(const Attempt &attempt, const QString &default_name)
{
    return NoStudent(default_name)(attempt);
}

NoStudent::NoStudent(const QString &default_name) : default_key_(keys_.key(default_name))
{}

// student_key() is empty for a blank name and for the default name.
bool NoStudent::operator()(const Attempt &attempt)
{
    const QString key = keys_.key(attempt.name);
    return key.isEmpty() || key == default_key_
        || (!attempt.default_name.isEmpty() && key == keys_.key(attempt.default_name));
}

QTime parse_log_time(QStringView text, const QLocale &locale)
{
    const QString whole = text.toString();
    if (const QTime read = locale.toTime(whole, log_time_format(locale)); read.isValid())
        return read;
    // The forms other machines write: the common ones, then the long forms
    // of the locales whose times differ from them (14.05.09 in Finnish and
    // Danish, 오후 2:05:09 in Korean).
    const QLocale c = QLocale::c();
    for (const QString &form : {QStringLiteral("H:mm:ss"), QStringLiteral("h:mm:ss AP"), QStringLiteral("H.mm.ss")})
        if (const QTime read = c.toTime(whole, form); read.isValid())
            return read;
    static const QLocale::Language others[] = {QLocale::Korean, QLocale::Finnish, QLocale::Danish, QLocale::Chinese,
                                               QLocale::Japanese};
    for (const QLocale::Language language : others) {
        const QLocale other(language);
        if (const QTime read = other.toTime(whole, log_time_format(other)); read.isValid())
            return read;
    }
    return {};
}

bool in_date_range(const QDate &date, const QDate &from, const QDate &to)
{
    if (from.isNull() && to.isNull())
        return true;
    if (!date.isValid())
        return false;
    return (from.isNull() || date >= from) && (to.isNull() || date <= to);
}

JournalMatch::JournalMatch(JournalFilter filter) : filter_(std::move(filter))
{
    if (!filter_.name_part.isEmpty())
        name_key_ = student_key(filter_.name_part, {});
}

bool JournalMatch::operator()(const JournalRow &row, const Attempt &attempt) const
{
    if (row.kind == RowKind::unsaved && !filter_.unsaved)
        return false;
    if (!filter_.student.isEmpty() && (row.student != filter_.student || row.kind != RowKind::save))
        return false;
    if (!filter_.name_part.isEmpty() && !row.student.contains(name_key_))
        return false;
    if (!in_date_range(row.date, filter_.from, filter_.to))
        return false;
    if (!filter_.class_name.isEmpty() && row.class_name != filter_.class_name)
        return false;
    if (filter_.bank && (!row.has_record || attempt.bank_path != *filter_.bank))
        return false;
    return true;
}

bool passes(const JournalRow &row, const Attempt &attempt, const JournalFilter &filter)
{
    return JournalMatch(filter)(row, attempt);
}

std::vector<QString> banks_of(const Journal &journal)
{
    std::vector<QString> banks;
    QString last;
    for (size_t k = 0; k < journal.rows.size(); ++k) {
        if (!journal.rows[k].has_record)
            continue;
        // A class's attempts come in runs of one bank.
        const QString &bank = journal.attempts[k].bank_path;
        if (bank == last && !banks.empty())
            continue;
        last = bank;
        banks.push_back(bank);
    }
    std::sort(banks.begin(), banks.end());
    banks.erase(std::unique(banks.begin(), banks.end()), banks.end());
    return banks;
}

StudentRows index_students(const Journal &journal)
{
    StudentRows index;
    for (size_t k = 0; k < journal.rows.size(); ++k)
        if (const QString &student = journal.rows[k].student; !student.isEmpty())
            index.rows[student].push_back(k);
    return index;
}

std::vector<size_t> rows_of_student(const Journal &journal, const StudentRows *index, const QString &student)
{
    if (student.isEmpty())
        return {};
    if (index)
        return index->rows.value(student);
    std::vector<size_t> rows;
    for (size_t k = 0; k < journal.rows.size(); ++k)
        if (journal.rows[k].student == student)
            rows.push_back(k);
    return rows;
}

std::vector<Spelling> student_spellings(const Journal &journal, const QString &student)
{
    return student_spellings(journal, rows_of_student(journal, nullptr, student));
}

std::vector<Spelling> student_spellings(const Journal &journal, const std::vector<size_t> &student_rows)
{
    std::vector<Spelling> spellings;
    std::vector<size_t> rows = student_rows;
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
        return saved_order(journal.attempts[a].saved) < saved_order(journal.attempts[b].saved);
    });
    for (const size_t k : rows) {
        const QString name = journal.attempts[k].name.normalized(QString::NormalizationForm_C).simplified();
        const auto same = std::find_if(spellings.begin(), spellings.end(),
                                       [&](const Spelling &spelling) { return spelling.name == name; });
        if (same != spellings.end()) {
            ++same->attempts;
            continue;
        }
        spellings.push_back({name, 1, latin_among_cyrillic(name), has_invisible(name)});
    }
    return spellings;
}

std::vector<RatingPoint> rating_series(const Journal &journal, const QString &student)
{
    return rating_series(journal, rows_of_student(journal, nullptr, student));
}

std::vector<RatingPoint> rating_series(const Journal &journal, const std::vector<size_t> &rows)
{
    std::vector<RatingPoint> points;
    for (const size_t k : rows) {
        const JournalRow &row = journal.rows[k];
        if (row.kind != RowKind::save || !row.date.isValid())
            continue;
        points.push_back({QDateTime(row.date, row.time.isValid() ? row.time : QTime(0, 0)), journal.attempts[k].rating,
                          qsizetype(k)});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const RatingPoint &a, const RatingPoint &b) { return a.when < b.when; });
    return points;
}

} // namespace kvizard
