#include "core/review/results_data.h"

#include "core/records/answer_record.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace kvizard {

namespace {

// BankFile::versions of each bank, over the saved records.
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

} // namespace

const BankFile *ResultsData::bank(const QString &path) const
{
    for (const BankFile &file : banks)
        if (file.path == path)
            return &file;
    return nullptr;
}

ResultsData load_results(const ResultsSources &sources, const ReadProgress &progress, const CancelFlag *cancel)
{
    const QString &log_path = sources.log_path;
    const QLocale &locale = sources.locale;
    ResultsData data;
    data.log_path = log_path;
    data.default_name = sources.default_name;
    data.records_path = answer_record_path(log_path);
    const std::optional<QString> off = records_off_reason(log_path);
    const qint64 log_size = std::max<qint64>(QFileInfo(log_path).size(), 0);
    const qint64 records_size = off ? 0 : std::max<qint64>(QFileInfo(data.records_path).size(), 0);
    const qint64 total = log_size + records_size;

    LogFile log = read_log_file(
        log_path, locale,
        [&](qint64 done, qint64) {
            if (progress)
                progress(std::min(done, log_size), total);
        },
        cancel);
    if (log.cancelled) {
        data.cancelled = true;
        return data;
    }
    data.log_error = log.error;
    data.log_unreadable = std::move(log.unreadable);
    data.log_lines = log.line_count;

    RecordFile records;
    if (off) {
        data.records_off = *off;
    } else {
        records = read_answer_records(
            data.records_path,
            [&](qint64 done, qint64) {
                if (progress)
                    progress(log_size + std::min(done, records_size), total);
            },
            cancel);
        if (records.cancelled) {
            data.cancelled = true;
            return data;
        }
        data.records_error = records.error;
        data.records_unreadable = std::move(records.unreadable);
        data.record_lines = records.line_count;
    }

    data.journal = join_journal(std::move(log), std::move(records), locale);
    for (const QString &path : banks_of(data.journal)) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            data = ResultsData();
            data.log_path = log_path;
            data.cancelled = true;
            return data;
        }
        data.banks.push_back(read_bank_file(path));
    }
    count_versions(data);
    data.exclusion_files.push_back(read_exclusions(exclusions_path(log_path)));
    if (!sources.data_folder.isEmpty())
        data.exclusion_files.push_back(read_exclusions(exclusions_path_in(sources.data_folder, log_path)));
    for (const QString &path : sources.exclusion_files)
        data.exclusion_files.push_back(read_exclusions(path));
    data.exclusions = std::make_shared<const Exclusions>(union_of(data.exclusion_files));
    if (progress)
        progress(total, total);
    return data;
}

namespace {

// One attempt per student takes none that belongs to no student, by the
// settings' default name or the record's own.
AttemptSet chosen(const AttemptSet &pool, Selection selection, const QString &default_name)
{
    if (selection == Selection::all)
        return pool;
    AttemptSet of_students;
    of_students.reserve(pool.size());
    for (const Attempt *attempt : pool)
        if (!of_no_student(*attempt, default_name))
            of_students.push_back(attempt);
    return select_attempts(of_students, selection, default_name);
}

} // namespace

StatisticsSet statistics_set(const AttemptSet &shown, Selection selection, const QString &default_name, qint64 left_out)
{
    StatisticsSet set;
    set.left_out = left_out;
    AttemptSet with_record;
    with_record.reserve(shown.size());
    for (const Attempt *attempt : shown)
        if (attempt->format != 0)
            with_record.push_back(attempt);
    if (with_record.empty() && left_out == 0) {
        set.log_only = !shown.empty();
        set.attempts = chosen(shown, selection, default_name);
        return set;
    }
    set.left_without_record = qint64(shown.size() - with_record.size());
    set.attempts = chosen(with_record, selection, default_name);
    return set;
}

std::vector<SelectionMean> selection_means(const AttemptSet &shown, const QString &default_name, qint64 left_out)
{
    std::vector<SelectionMean> means;
    for (const Selection selection : {Selection::first, Selection::last, Selection::best, Selection::all})
        means.push_back({selection, rating_mean(statistics_set(shown, selection, default_name, left_out).attempts)});
    return means;
}

ViewFigures view_figures(const AttemptSet &attempts, const std::vector<QString> &grade_order)
{
    ViewFigures figures;
    figures.test = test_statistics(attempts, grade_order);
    figures.questions = question_statistics(attempts);
    figures.matrix = answer_matrix(attempts);
    return figures;
}

} // namespace kvizard
