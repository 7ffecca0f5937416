#include "core/review/results_data.h"

#include "core/text/name_key.h"

#include "core/records/answer_record.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>

namespace kvizard {

void count_versions(ResultsData &data)
{
    QHash<QString, QSet<QByteArray>> seen;
    const Journal &journal = data.journal;
    // A class's attempts come in runs of one bank and one version.
    const Attempt *last = nullptr;
    for (size_t k = 0; k < journal.rows.size(); ++k) {
        if (!journal.rows[k].has_record || journal.rows[k].kind == RowKind::unsaved)
            continue;
        const Attempt &attempt = journal.attempts[k];
        if (last && last->bank_path == attempt.bank_path && last->bank_sha256 == attempt.bank_sha256)
            continue;
        last = &attempt;
        seen[attempt.bank_path].insert(attempt.bank_sha256);
    }
    for (BankFile &bank : data.banks)
        bank.versions = qint32(seen.value(bank.path).size());
}

const BankFile *ResultsData::bank(const QString &path) const
{
    for (const BankFile &file : banks)
        if (file.path == path)
            return &file;
    return nullptr;
}

QString class_of_log(const QString &log_path)
{
    const QFileInfo file(log_path);
    const QString name = file.completeBaseName();
    if (name.compare(u"results", Qt::CaseInsensitive) == 0)
        return file.absoluteDir().dirName();
    return name;
}

LogList logs_named(const QStringList &arguments)
{
    LogList list;
    for (const QString &argument : arguments) {
        const QFileInfo named(argument);
        if (!named.isDir()) {
            list.logs << argument;
            continue;
        }
        const QDir folder(argument);
        if (!folder.isReadable()) {
            list.error = QStringLiteral("не удалось прочитать папку %1").arg(QDir::toNativeSeparators(argument));
            return list;
        }
        qsizetype found = 0;
        for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            // An ordinary file, with the answers of its class beside it.
            if (file.isSymLink() || !file.isFile() || !QFileInfo(answer_record_path(file.filePath())).isFile())
                continue;
            list.logs << file.filePath();
            ++found;
        }
        if (found == 0) {
            list.error = QStringLiteral("в папке %1 нет файлов учёта результатов с файлом ответов (.answers.jsonl) "
                                        "рядом")
                             .arg(QDir::toNativeSeparators(argument));
            return list;
        }
    }
    return list;
}

namespace {

// Reads one log and the records beside it into a journal of its own;
// progress is offset by the bytes of the logs read before.
std::optional<Journal> read_part(LogPart &part, const QLocale &locale, qint64 before, qint64 total,
                                 const ReadProgress &progress, const CancelFlag *cancel)
{
    const QString &log_path = part.log_path;
    part.records_path = answer_record_path(log_path);
    part.class_name = class_of_log(log_path);
    const std::optional<QString> off = records_off_reason(log_path);
    const qint64 log_size = std::max<qint64>(QFileInfo(log_path).size(), 0);
    const qint64 records_size = off ? 0 : std::max<qint64>(QFileInfo(part.records_path).size(), 0);

    // The records first, then the log's lines joined to them as they are
    // read: a school's log is never held whole beside its records.
    RecordFile records;
    if (off) {
        part.records_off = *off;
    } else {
        records = read_answer_records(
            part.records_path,
            [&](qint64 done, qint64) {
                if (progress)
                    progress(before + std::min(done, records_size), total);
            },
            cancel);
        if (records.cancelled)
            return std::nullopt;
        part.records_error = records.error;
        part.records_unreadable = std::move(records.unreadable);
        part.record_lines = records.line_count;
    }

    JournalJoin join(std::move(records), locale);
    const LogFile log = read_log_file(
        log_path, locale, [&join](LogEntry &&entry) { join.add(std::move(entry)); },
        [&](qint64 done, qint64) {
            if (progress)
                progress(before + records_size + std::min(done, log_size), total);
        },
        cancel);
    if (log.cancelled)
        return std::nullopt;
    part.log_error = log.error;
    part.log_unreadable = log.unreadable;
    part.log_lines = log.line_count;
    Journal journal = join.finish();
    for (JournalRow &row : journal.rows)
        row.class_name = part.class_name;
    return journal;
}

} // namespace

void take_first_part(ResultsData &data)
{
    const LogPart &first = data.parts.front();
    data.records_path = first.records_path;
    data.log_error = first.log_error;
    data.records_off = first.records_off;
    data.records_error = first.records_error;
    data.log_unreadable = first.log_unreadable;
    data.records_unreadable = first.records_unreadable;
    data.log_lines = first.log_lines;
    data.record_lines = first.record_lines;
}

void append_journal(Journal &to, Journal &&from)
{
    const size_t rows = to.rows.size();
    const qint32 saves = qint32(to.saves_of.size());
    for (JournalRow &row : from.rows) {
        if (row.saves >= 0)
            row.saves += saves;
        to.rows.push_back(std::move(row));
    }
    for (Attempt &attempt : from.attempts)
        to.attempts.push_back(std::move(attempt));
    for (std::vector<size_t> &of : from.saves_of) {
        for (size_t &row : of)
            row += rows;
        to.saves_of.push_back(std::move(of));
    }
    to.joined += from.joined;
    to.records_without_line += from.records_without_line;
    to.repeated_saves += from.repeated_saves;
    to.unsaved += from.unsaved;
    to.inconsistent += from.inconsistent;
}

namespace {

qint64 size_of(const QString &log_path)
{
    qint64 size = std::max<qint64>(QFileInfo(log_path).size(), 0);
    if (!records_off_reason(log_path))
        size += std::max<qint64>(QFileInfo(answer_record_path(log_path)).size(), 0);
    return size;
}

} // namespace

ResultsData load_results(const ResultsSources &sources, const ReadProgress &progress, const CancelFlag *cancel)
{
    QStringList logs{sources.log_path};
    logs += sources.more_logs;
    qint64 total = 0;
    for (const QString &log : logs)
        total += size_of(log);
    ResultsData data;
    data.log_path = sources.log_path;
    data.default_name = sources.default_name;
    qint64 before = 0;
    for (const QString &log : logs) {
        LogPart part;
        part.log_path = log;
        std::optional<Journal> journal = read_part(part, sources.locale, before, total, progress, cancel);
        if (!journal) {
            data = ResultsData();
            data.log_path = sources.log_path;
            data.cancelled = true;
            return data;
        }
        before += size_of(log);
        if (std::find(data.classes.begin(), data.classes.end(), part.class_name) == data.classes.end())
            data.classes.push_back(part.class_name);
        if (data.parts.empty())
            data.journal = std::move(*journal);
        else
            append_journal(data.journal, std::move(*journal));
        data.parts.push_back(std::move(part));
    }
    take_first_part(data);

    for (const QString &path : banks_of(data.journal)) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            data = ResultsData();
            data.log_path = sources.log_path;
            data.cancelled = true;
            return data;
        }
        data.banks.push_back(read_bank_file(path));
    }
    count_versions(data);
    const QString list_path =
        sources.class_list_path.isEmpty() ? class_list_path(sources.log_path) : sources.class_list_path;
    if (!sources.class_list_path.isEmpty() || QFileInfo(list_path).isFile())
        data.class_list = read_class_list(list_path);
    set_default_name(data, sources.default_name);
    data.exclusion_files.push_back(read_exclusions(exclusions_path(sources.log_path)));
    if (!sources.data_folder.isEmpty())
        data.exclusion_files.push_back(read_exclusions(exclusions_path_in(sources.data_folder, sources.log_path)));
    for (const QString &path : sources.exclusion_files)
        data.exclusion_files.push_back(read_exclusions(path));
    data.exclusions = std::make_shared<const Exclusions>(union_of(data.exclusion_files));
    if (progress)
        progress(total, total);
    return data;
}

void set_default_name(ResultsData &data, const QString &default_name)
{
    data.default_name = default_name;
    // of_no_student() by the keys the rows hold, each name folded once.
    const Journal &journal = data.journal;
    NameKeys keys;
    const QString default_key = keys.key(default_name);
    data.no_student.assign(journal.rows.size(), false);
    data.no_student_by = default_name;
    for (size_t k = 0; k < journal.rows.size(); ++k) {
        const QString &key = journal.rows[k].student;
        const QString &own_default = journal.attempts[k].default_name;
        data.no_student[k] =
            key.isEmpty() || key == default_key || (!own_default.isEmpty() && key == keys.key(own_default));
    }
}

bool ResultsData::of_no_student(size_t row) const
{
    if (no_student.size() == journal.rows.size() && no_student_by == default_name)
        return no_student[row];
    return kvizard::of_no_student(journal.attempts[row], default_name);
}

namespace {

// One list's attempts, ready to be chosen from in several ways: each
// name folded once and each time read once, where a choice of one attempt
// per student folded every name twice and read every time again (a third
// of --report's figures at a school's size). One attempt per student takes
// none that belongs to no student (of_no_student()), by the settings'
// default name or the record's own.
class Chooser {
public:
    Chooser(const AttemptSet &shown, const QString &default_name) : shown_(shown)
    {
        with_record_ = std::count_if(shown.begin(), shown.end(), [](const Attempt *a) { return a->format != 0; });
        NameKeys keys;
        const QString default_key = keys.key(default_name);
        QHash<QString, qint32> ids;
        student_.resize(shown.size());
        order_.resize(shown.size());
        for (size_t k = 0; k < shown.size(); ++k) {
            const Attempt &attempt = *shown[k];
            order_[k] = saved_order(attempt.saved);
            const QString key = keys.key(attempt.name);
            if (key.isEmpty() || key == default_key
                || (!attempt.default_name.isEmpty() && key == keys.key(attempt.default_name))) {
                student_[k] = -1;
                continue;
            }
            auto found = ids.constFind(key);
            if (found == ids.cend())
                found = ids.insert(key, qint32(ids.size()));
            student_[k] = *found;
        }
        students_ = size_t(ids.size());
    }

    StatisticsSet set(Selection selection, qint64 left_out) const
    {
        StatisticsSet set;
        set.left_out = left_out;
        if (with_record_ == 0 && left_out == 0) {
            set.log_only = !shown_.empty();
            set.attempts = chosen(selection, false);
            return set;
        }
        set.left_without_record = qint64(shown_.size() - with_record_);
        set.attempts = chosen(selection, true);
        return set;
    }

private:
    // The attempts of the list (with a record alone, if so), or one per
    // student as select_attempts() chooses it, in the list's order.
    AttemptSet chosen(Selection selection, bool with_record) const
    {
        const auto taken = [&](size_t k) { return !with_record || shown_[k]->format != 0; };
        AttemptSet attempts;
        if (selection == Selection::all) {
            attempts.reserve(with_record ? with_record_ : shown_.size());
            for (size_t k = 0; k < shown_.size(); ++k)
                if (taken(k))
                    attempts.push_back(shown_[k]);
            return attempts;
        }
        constexpr size_t none = std::numeric_limits<size_t>::max();
        std::vector<size_t> held(students_, none);
        std::vector<double> ratings;
        if (selection == Selection::best)
            ratings.resize(students_);
        for (size_t k = 0; k < shown_.size(); ++k) {
            const qint32 student = student_[k];
            if (student < 0 || !taken(k))
                continue;
            size_t &at = held[size_t(student)];
            const double rating = selection == Selection::best ? compared_rating(shown_[k]->rating) : 0;
            bool replaces = at == none;
            if (!replaces) {
                switch (selection) {
                case Selection::first:
                    replaces = order_[k] < order_[at];
                    break;
                case Selection::last:
                    replaces = order_[k] >= order_[at];
                    break;
                case Selection::best: {
                    const double held_rating = ratings[size_t(student)];
                    replaces = rating > held_rating || (rating == held_rating && order_[k] < order_[at]);
                    break;
                }
                case Selection::all:
                    break;
                }
            }
            if (replaces) {
                at = k;
                if (selection == Selection::best)
                    ratings[size_t(student)] = rating;
            }
        }
        std::vector<bool> chosen(shown_.size(), false);
        for (const size_t k : held)
            if (k != none)
                chosen[k] = true;
        attempts.reserve(students_);
        for (size_t k = 0; k < shown_.size(); ++k)
            if (chosen[k])
                attempts.push_back(shown_[k]);
        return attempts;
    }

    const AttemptSet &shown_;
    size_t with_record_ = 0;
    // Each attempt's student, numbered from 0 in the order first met; -1
    // for an attempt of no student.
    std::vector<qint32> student_;
    size_t students_ = 0;
    std::vector<qint64> order_;
};

constexpr Selection every_selection[] = {Selection::first, Selection::last, Selection::best, Selection::all};

} // namespace

StatisticsSet statistics_set(const AttemptSet &shown, Selection selection, const QString &default_name, qint64 left_out)
{
    return Chooser(shown, default_name).set(selection, left_out);
}

std::vector<SelectionMean> selection_means(const AttemptSet &shown, const QString &default_name, qint64 left_out)
{
    const Chooser chooser(shown, default_name);
    std::vector<SelectionMean> means;
    for (const Selection selection : every_selection)
        means.push_back({selection, rating_mean(chooser.set(selection, left_out).attempts)});
    return means;
}

SetAndMeans statistics_set_and_means(const AttemptSet &shown, Selection selection, const QString &default_name,
                                     qint64 left_out)
{
    const Chooser chooser(shown, default_name);
    SetAndMeans both;
    for (const Selection each : every_selection) {
        StatisticsSet set = chooser.set(each, left_out);
        both.means.push_back({each, rating_mean(set.attempts)});
        if (each == selection)
            both.set = std::move(set);
    }
    return both;
}

ViewFigures view_figures(const AttemptSet &attempts, const std::vector<QString> &grade_order, bool matrix)
{
    ViewFigures figures;
    figures.test = test_statistics(attempts, grade_order);
    figures.questions = question_statistics(attempts);
    if (matrix)
        figures.matrix = answer_matrix(attempts);
    return figures;
}

} // namespace kvizard
