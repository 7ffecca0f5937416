/*
 * Builds a ResultsView from loaded data and puts what a view holds into words, as notes in
 * Russian. run_query() picks the rows the filter passes, settles the bank, takes over or makes the
 * rescoring, drops the rows the figures do not take and gives the rest to the statistics; later
 * steps read members filled by earlier ones, so their order matters. Rows travel as indexes that
 * address journal.rows and journal.attempts alike. The view shares ownership of the data, the
 * rescoring and the exclusions, because its plain pointers lead into them. The note functions read
 * the finished view or the data and change neither.
 */
#include "core/review/results_query.h"

#include "core/review/topic_results.h"

#include "core/export/class_report.h"
#include "core/export/report_tables.h"
#include "core/results/scoring.h"
#include "core/tables/words.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace kvizard {

namespace {

// Paths in notes take the platform's separators: on Windows C:/banks/a becomes C:\banks\a,
// elsewhere the text stays as it is.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

const Attempt &ResultsView::attempt(size_t row) const
{
    // regrade_on is tested first because regraded may be null while it is off; run_query() turns
    // it on only with a rescoring in hand. of_bank is indexed by the journal's row, not by the
    // position in shown.
    if (regrade_on && regraded->of_bank[row])
        return regraded->attempt(data->journal, row);
    return data->journal.attempts[row];
}

const std::vector<QuestionChange> &ResultsView::changed_questions() const
{
    // The result is a reference, so the empty case needs a vector that outlives the call.
    static const std::vector<QuestionChange> none;
    return changes ? *changes : none;
}

// data must not be null, while previous may be. A previous view saves work only: its changes and
// rescoring depend on the data and the bank, not on the filter's other parts or the selection, so
// the result is the same without it.
ResultsView run_query(std::shared_ptr<const ResultsData> data, const ResultsQuery &query,
                      std::shared_ptr<const ResultsView> previous)
{
    ResultsView view;
    view.data = data;
    view.query = query;
    const Journal &journal = data->journal;
    view.shown = rows_passing(journal, query.filter);

    // A bank named by the filter goes first, and the lookup may find none. Without a name, only a
    // single bank is taken by itself; with none or several the pointer stays null, and no
    // rescoring or grade order follows.
    if (query.filter.bank)
        view.bank = data->bank(*query.filter.bank);
    else if (data->banks.size() == 1)
        view.bank = &data->banks.front();
    // A bank whose file could not be read stays in view.bank, so that notes can still name it, but
    // grade_order stays empty and changes and regraded stay null.
    if (view.bank && view.bank->bank) {
        const TestBank &bank = *view.bank->bank;
        view.grade_order = grade_scale(bank);
        // The rescored attempts are copies: made only when asked for.
        const bool same = previous && previous->data == data && previous->bank == view.bank;
        // Both pointers are compared by address. The bank points into data->banks, so it says
        // something only together with the same data object.
        if (same && previous->changes)
            view.changes = previous->changes;
        else
            view.changes = std::make_shared<const std::vector<QuestionChange>>(bank_changes(journal, *view.bank));
        // The previous view may have been made without the regrade; its regraded is then null and
        // the rescoring is computed here. Where regrade_journal() gives nothing, the pointer stays
        // null.
        if (query.regrade) {
            if (same && previous->regraded)
                view.regraded = previous->regraded;
            else if (std::optional<RegradedJournal> regraded = regrade_journal(journal, *view.bank))
                view.regraded = std::make_shared<const RegradedJournal>(std::move(*regraded));
        }
    }
    // A regrade that was asked for but could not be made falls back to the saved points. This must
    // be set before the loop below, as view.attempt() reads it.
    view.regrade_on = query.regrade && view.regraded;
    // The query's exclusions replace those of the data and are not joined to them. With none in
    // the query, the data's own must be there, as the next line dereferences the pointer.
    view.exclusions = query.exclusions ? query.exclusions : data->exclusions;
    const Exclusions &exclusions = *view.exclusions;

    // Each attempt once, by its first save: neither repeated saves nor the
    // attempts never saved.
    // Nor the records that disagree or have no log line, unless asked;
    // nor, ever, the attempts the teacher left out.
    AttemptSet attempts;
    attempts.reserve(view.shown.size());
    // Counts only the rows that figures_take() turns down. The teacher's exclusions are gathered
    // in view.left_out instead, so the two never hold the same row.
    qint64 left_out = 0;
    for (const size_t k : view.shown) {
        if (journal.rows[k].kind != RowKind::save)
            continue;
        // Looked up by the attempt as the journal holds it, not the rescored copy, and before
        // figures_take(): an attempt both excluded and inconsistent is listed as excluded and not
        // counted in left_out. The pointer stays valid because the view holds the exclusions.
        if (const Exclusion *excluded = exclusions.find(journal.attempts[k])) {
            view.left_out.push_back(excluded);
            continue;
        }
        if (figures_take(journal.rows[k], query))
            attempts.push_back(&view.attempt(k));
        else
            ++left_out;
    }
    // The selection works on attempts already rescored, so where it compares points it sees those
    // the figures will show.
    SetAndMeans chosen = statistics_set_and_means(attempts, query.selection, data->default_name, left_out);
    view.set = std::move(chosen.set);
    // The figures are assigned whole, so the selections' means go in afterwards; the other way
    // round they would be overwritten.
    view.figures = view_figures(view.set.attempts, view.grade_order, query.matrix);
    view.figures.selections = std::move(chosen.means);
    // The view is passed half built: the summary can use the set and figures above, but topics and
    // classes are still empty here.
    view.summary = class_summary(view);
    if (query.topics)
        view.topics = std::make_shared<const TopicResults>(topic_results(view));
    if (several_classes(*data))
        view.classes = class_figures(view);
    return view;
}

// A row with both marks needs both permissions: with inconsistent on and unlogged off, a record
// that disagrees and has no log line is still turned down.
bool figures_take(const JournalRow &row, const ResultsQuery &query)
{
    return (query.inconsistent || !inconsistent(row)) && (query.unlogged || !unlogged(row));
}

std::vector<size_t> rows_passing(const Journal &journal, const JournalFilter &filter)
{
    // The name's key folded once for every row.
    const JournalMatch match(filter);
    // Filled by ascending index, which is what keeps the log's order.
    std::vector<size_t> rows;
    for (size_t k = 0; k < journal.rows.size(); ++k)
        if (match(journal.rows[k], journal.attempts[k]))
            rows.push_back(k);
    return rows;
}

// The indexes in among must be rows of this journal. A row given twice comes out twice.
std::vector<size_t> rows_passing(const Journal &journal, const JournalFilter &filter, const std::vector<size_t> &among)
{
    const JournalMatch match(filter);
    std::vector<size_t> rows;
    for (const size_t k : among)
        if (match(journal.rows[k], journal.attempts[k]))
            rows.push_back(k);
    return rows;
}

RowCounts count_rows(const ResultsData &data, const std::vector<size_t> &rows)
{
    RowCounts counts;
    // The two marks are counted apart from the kind, so one row may raise several counts: an
    // unsaved attempt whose record disagrees adds to both inconsistent and unsaved.
    for (const size_t k : rows) {
        counts.inconsistent += inconsistent(data.journal.rows[k]) ? 1 : 0;
        counts.unlogged += unlogged(data.journal.rows[k]) ? 1 : 0;
        switch (data.journal.rows[k].kind) {
        // Only saves are tested for a missing student; a repeated save adds to repeated_saves
        // alone.
        case RowKind::save:
            if (data.of_no_student(k))
                ++counts.no_student;
            break;
        case RowKind::repeated_save:
            ++counts.repeated_saves;
            break;
        case RowKind::unsaved:
            ++counts.unsaved;
            break;
        }
    }
    return counts;
}

RowCounts count_rows(const ResultsData &data)
{
    std::vector<size_t> rows(data.journal.rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = k;
    return count_rows(data, rows);
}

QString filter_note(const JournalFilter &filter)
{
    QStringList chosen;
    // A name part of spaces alone is left out of the note, and the spaces around any other are
    // dropped.
    if (!filter.name_part.trimmed().isEmpty())
        chosen << QStringLiteral("имя содержит «%1»").arg(filter.name_part.trimmed());
    if (filter.from.isValid() || filter.to.isValid())
        chosen << QStringLiteral("даты с %1 по %2")
                      .arg(filter.from.toString(u"dd.MM.yyyy"), filter.to.toString(u"dd.MM.yyyy"));
    if (!filter.class_name.isEmpty())
        chosen << QStringLiteral("класс %1").arg(filter.class_name);
    if (filter.bank)
        chosen << QStringLiteral("банк %1").arg(native(*filter.bank));
    if (filter.unsaved)
        chosen << QStringLiteral("с несохранёнными попытками");
    // With no condition at all the note says that every attempt of the journal is taken, rather
    // than ending after the colon.
    return QStringLiteral("Отбор: %1")
        .arg(chosen.isEmpty() ? QStringLiteral("все попытки журнала") : chosen.join(QStringLiteral(", ")));
}

QString inconsistent_note(qint64 records, bool taken)
{
    // The texts go in with one call of arg(), which fills all the places in one pass, so a percent
    // sign inside a text is not taken for a place. That form takes strings only, hence
    // QString::number().
    return QStringLiteral("Записей с пометкой «%1»: %2; %3")
        .arg(words::inconsistent, QString::number(records),
             taken ? QStringLiteral("они учтены в показателях") : QStringLiteral("в показатели они не входят"));
}

QString unlogged_note(qint64 records, bool taken)
{
    return QStringLiteral("Записей без строки в файле учёта: %1; %2")
        .arg(QString::number(records),
             taken ? QStringLiteral("они учтены в показателях") : QStringLiteral("в показатели они не входят"));
}

QSet<QString> shared_file_names(const std::vector<BankFile> &banks)
{
    QSet<QString> names;
    QSet<QString> shared;
    for (const BankFile &bank : banks) {
        const QString name = file_name_of(bank.path);
        // Tested before the name is added, or every name would count as shared. For a/x, b/x and
        // c/y the result holds x alone; a third x changes nothing.
        if (names.contains(name))
            shared.insert(name);
        names.insert(name);
    }
    return shared;
}

std::vector<QString> bank_notes(const ResultsView &view)
{
    const ResultsData &data = *view.data;
    std::vector<QString> notes;
    const QSet<QString> shared = shared_file_names(data.banks);
    std::vector<QString> names(shared.cbegin(), shared.cend());
    // A QSet has no fixed order of iteration, so without the sort the same data could give its
    // notes in a different order from run to run.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
        QStringList paths;
        for (const BankFile &bank : data.banks)
            if (file_name_of(bank.path) == name)
                paths << native(bank.path);
        notes.push_back(QStringLiteral("Внимание: банков с именем файла %1 несколько, и это разные банки: %2")
                            .arg(name, paths.join(QStringLiteral(", "))));
    }
    // view.bank points into data.banks, so comparing addresses picks out that very entry, even
    // among banks with equal file names.
    for (const BankFile &bank : data.banks)
        if ((!view.bank || view.bank == &bank) && bank.versions > 1)
            notes.push_back(QStringLiteral("Банк %1: попытки сделаны по %2 версиям его файла (разные SHA-256); это "
                                           "один банк, и пересчёт по текущему банку охватывает все его попытки")
                                .arg(native(bank.path))
                                .arg(bank.versions));
    return notes;
}

QString selection_note(const ResultsView &view)
{
    return QStringLiteral("В статистике: %1").arg(selection_text(view.query.selection));
}

QString scoring_note(const ResultsView &view, bool journal)
{
    if (!view.regrade_on)
        return QStringLiteral("Баллы: %1").arg(scoring_text(false));
    // The journal's table keeps the saved points and has the rescored ones in columns of their
    // own, so its note names both; a table of figures shows the rescored ones only.
    if (journal)
        return QStringLiteral("Баллы: как сохранены при прохождении; в столбцах «по банку» — %1 %2")
            .arg(scoring_text(true), native(view.regraded->bank_path));
    return QStringLiteral("Баллы: %1 %2").arg(scoring_text(true), native(view.regraded->bank_path));
}

std::vector<QString> data_source_notes(const ResultsData &data)
{
    // A server's attempts come from no file.
    if (!data.server.isEmpty())
        return {QStringLiteral("Сервер: %1").arg(data.server)};
    std::vector<QString> notes = source_notes(data.log_path, data.records_path, data.records_off);
    // The first source has been told from the data's own fields, so the parts are taken from the
    // second on; with one part or none the loop adds nothing.
    for (size_t k = 1; k < data.parts.size(); ++k)
        for (QString &note :
             source_notes(data.parts[k].log_path, data.parts[k].records_path, data.parts[k].records_off))
            notes.push_back(std::move(note));
    return notes;
}

std::vector<QString> view_notes(const ResultsView &view, const QString &table_name, bool of_figures)
{
    const ResultsData &data = *view.data;
    std::vector<QString> notes = data_source_notes(data);
    notes.push_back(QStringLiteral("Таблица: %1").arg(table_name));
    notes.push_back(filter_note(view.query.filter));
    if (of_figures) {
        // A missing bank has two meanings, told apart by data.banks: empty means no answer records
        // at all, otherwise there are several banks and none is chosen.
        notes.push_back(QStringLiteral("Банк: %1")
                            .arg(view.bank                ? native(view.bank->path)
                                     : data.banks.empty() ? QStringLiteral("нет записей ответов")
                                                          : QStringLiteral("несколько банков")));
        notes.push_back(selection_note(view));
    }
    // Rows that are not one attempt of a student each, where there are any.
    const RowCounts counts = count_rows(data, view.shown);
    if (counts.repeated_saves > 0)
        notes.push_back(QStringLiteral("Повторных сохранений: %1; каждая попытка учтена один раз, под именем первого "
                                       "сохранения")
                            .arg(counts.repeated_saves));
    if (counts.unsaved > 0)
        notes.push_back(QStringLiteral("Несохранённых попыток: %1; в показатели они не входят").arg(counts.unsaved));
    for (QString &note : bank_notes(view))
        notes.push_back(std::move(note));
    if (counts.inconsistent > 0)
        notes.push_back(inconsistent_note(counts.inconsistent, view.query.inconsistent));
    if (counts.unlogged > 0)
        notes.push_back(unlogged_note(counts.unlogged, view.query.unlogged));
    if (!view.left_out.empty())
        notes.push_back(excluded_note(view.left_out));
    notes.push_back(scoring_note(view, !of_figures));
    // changed_questions() may hold entries without the regrade too, but they are listed only where
    // the figures use the new points. An entry reads like «12 (строка 40, попыток 3)».
    if (view.regrade_on) {
        QStringList changed;
        for (const QuestionChange &change : view.changed_questions())
            changed << QStringLiteral("%1 (строка %2, попыток %3)")
                           .arg(change.number)
                           .arg(change.line)
                           .arg(change.attempts);
        notes.push_back(QStringLiteral("Изменены баллы вопросов: %1")
                            .arg(changed.isEmpty() ? QStringLiteral("нет") : changed.join(QStringLiteral(", "))));
    }
    return notes;
}

} // namespace kvizard
