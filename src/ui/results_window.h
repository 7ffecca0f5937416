#pragma once

// The teacher's results window: the attempts of a result log with their
// answer records, in six tabs (Журнал, Распределение, Вопросы, Ответы,
// Попытка, Темы; each a class of ui/results/) over one set of filters. The
// window holds the filters, the reading, the figures of the filters shown
// and what is done with them (export, report, print); the tabs show what
// it gives them. The files are read, and the figures computed, off the UI
// thread; the window only shows what the core gives. Nothing here writes
// to the log, the records or a bank.

#include "core/base/progress.h"
#include "core/base/unreadable.h"
#include "core/export/class_report.h"
#include "core/export/table.h"
#include "core/review/exclusions.h"
#include "core/review/results_query.h"
#include "core/stats/attempt_selection.h"
#include "ui/results_shell.h"

#include <QFutureWatcher>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kvizard {

class AnswersTab;
class AttemptTab;
class DistributionTab;
class JournalTab;
class QuestionsTab;
class TopicsTab;

// Reads the files of the logs for the window (one, or one a class), off the
// UI thread: load_results in this machine's locale, unless a test hands in
// its own.
using ResultsLoader =
    std::function<ResultsData(const QStringList &log_paths, const ReadProgress &progress, const CancelFlag *cancel)>;

// Reads a school's server for the window, off the UI thread: the attempts
// that pass what of the filter the server judges (server_reading.h).
using ServerReader =
    std::function<ResultsData(const JournalFilter &filter, const ReadProgress &progress, const CancelFlag *cancel)>;

// Changes the teacher's exclusions on that server, off the UI thread: the
// attempts to leave out, and those to put back; the reason in Russian
// where it could not, and then nothing changed.
using ServerExclusionKeeper = std::function<std::optional<QString>(const std::vector<Exclusion> &left_out,
                                                                   const std::vector<Exclusion> &put_back)>;

class ResultsWindow final : public QMainWindow {
    Q_OBJECT
public:
    enum Tab { journal_tab, distribution_tab, questions_tab, answers_tab, attempt_tab, topics_tab };

    // default_name is the settings' name shown by default, which belongs
    // to no student; shell gives the dialogs, and must outlive the window.
    ResultsWindow(QString default_name, ResultsShell &shell, ResultsLoader loader = {}, QWidget *parent = nullptr);
    ~ResultsWindow() override;

    // Starts reading the log and the records beside it; a reading under
    // way is cancelled first. The window stays usable meanwhile.
    void open_log(const QString &log_path);
    // The same for the logs of several classes, read into one journal.
    void open_logs(const QStringList &log_paths);
    // Starts reading a school's server, named label, through reader; the
    // filters then go to the server, which is read again when they change
    // what it is asked. The attempts left out are kept on the server
    // through keeper, and the server read again; without a keeper they
    // cannot be changed from here.
    void open_server(const QString &label, ServerReader reader, ServerExclusionKeeper keeper = {});
    // New attempts have arrived on the server: it is read again with the
    // filters set, and the status line counts the attempts that came.
    void attempts_arrived();
    // The attempts that have come since the server was opened.
    qint64 new_attempts() const { return new_attempts_; }
    // Says, in place of the tables, why there is no log to read (the
    // settings could not be read, say).
    void show_problem(const QString &text);

    bool loading() const;
    // A journal of at least this many attempts is let go of when its files
    // are read again, so that the window never holds two readings of a
    // school's files; a smaller one stays shown until the new one comes.
    static constexpr size_t kept_while_reading = 20000;
    void set_kept_while_reading(size_t attempts);
    // Whether the rows or the figures of the current filters are still to
    // come: a name being typed, the rows or the figures being computed.
    bool figures_pending() const;
    // Whether a table's order is still being computed after a click on its
    // heading or a change of its rows.
    bool sorting() const;
    // The pause in typing a name after which the journal is filtered.
    static constexpr int typing_pause_ms = 250;
    const ResultsData *results() const { return data_.get(); }

    // The table of the tab shown, with its sorting and filtering, as the
    // screen shows it, and as an export writes it (with its notes); the
    // tab's name.
    const QAbstractItemModel *current_table() const;
    Table current_export() const;
    QString current_title() const;

    // File → Экспорт таблицы: the table of the tab shown, as CSV or XLSX
    // by the name's extension, with what it is of (its notes).
    void export_view();
    // The class report of the attempts shown, as statistics take them: as
    // a PDF, or on a printer the print dialog gives.
    void save_report();
    void print_report();
    // File → Работа над ошибками: the sheets of the students shown in the
    // journal, or of those chosen in it, as a PDF.
    void save_mistakes();
    void save_chosen_mistakes();
    // Правка → Исключить попытку: leaves the attempts of the rows chosen in
    // the journal out of the figures, with a reason the teacher types, in
    // the exclusions file beside the log (or in the teacher's data folder
    // where the log's folder may not be written; on a school's server, on
    // the server); Вернуть попытку puts them back. The log and the records
    // are not touched.
    void exclude_chosen();
    void restore_chosen();
    // The attempts left out now, as the figures take them.
    const Exclusions &exclusions() const { return *exclusions_; }
    // The report both take; bank_path is the bank chosen, or the only one.
    ClassReport current_report() const;
    // The filters in words: "Отбор: имя содержит «…», банк …".
    QString filter_note() const;
    // Whether the figures are of attempts rescored under the bank now.
    bool regrade_shown() const;

    QTabWidget *tabs() const { return tabs_; }
    JournalTab *journal() const { return journal_; }
    DistributionTab *distribution() const { return distribution_; }
    QuestionsTab *questions() const { return questions_; }
    AnswersTab *answers() const { return answers_; }
    AttemptTab *attempt() const { return attempt_; }
    TopicsTab *topics() const { return topics_; }
    QLineEdit *name_filter() const { return name_filter_; }
    QCheckBox *date_filter() const { return date_filter_; }
    QDateEdit *date_from() const { return date_from_; }
    QDateEdit *date_to() const { return date_to_; }
    QComboBox *bank_filter() const { return bank_filter_; }
    QComboBox *class_filter() const { return class_filter_; }
    QComboBox *selection_choice() const { return selection_; }
    QCheckBox *regrade_choice() const { return regrade_; }
    QCheckBox *unsaved_filter() const { return unsaved_filter_; }
    QCheckBox *inconsistent_choice() const { return inconsistent_; }
    QCheckBox *unlogged_choice() const { return unlogged_; }
    QAction *export_action() const { return export_; }
    QAction *report_action() const { return report_pdf_; }
    QAction *print_action() const { return print_; }
    QAction *mistakes_action() const { return mistakes_; }
    QAction *chosen_mistakes_action() const { return chosen_mistakes_; }
    QAction *exclude_action() const { return exclude_; }
    QAction *restore_action() const { return restore_; }
    QLabel *banner() const { return banner_; }
    QProgressBar *progress() const { return progress_; }
    QPushButton *cancel_button() const { return cancel_; }

Q_SIGNALS:
    // A reading has ended, read whole or cancelled, and the tabs show it.
    void loaded();
    // The statistics tabs show the figures of the current filters.
    void figures_shown();
    // The journal shows the rows of the current filters: once for each
    // filter applied.
    void rows_shown();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void create_actions();
    void create_filters(QWidget *bar);
    void create_tabs();
    void create_status();

    void choose_log();
    void reload();
    // Reads the files named, off the window's thread, after freeing the
    // figures replaced there.
    void start_reading(std::vector<std::shared_ptr<const void>> replaced);
    void cancel_loading();
    void show_progress(int permille);
    void loading_done();
    // counts and days: count_rows() of the data and the range of its
    // dates, found with the reading.
    void show_data(std::shared_ptr<const ResultsData> data, const RowCounts &counts, const DayRange &days);
    // Shows, in place of the data, an empty journal of the same files,
    // banks and classes, and lets the data go.
    void let_go_of_data();
    // A filter changed: its rows are computed after the pause given (the
    // pause in typing; none for a click), and its figures after them.
    void filters_changed(int pause_ms);
    // The rows of the filters now set (current_filter()), computed off the
    // window's thread, then their figures: for any filter, once it is set.
    void apply_filters();
    void rows_done();
    JournalFilter current_filter() const;
    void compute_figures();
    void figures_done();
    // Shows the figures in the next tab, and when all show them says so.
    void show_figures_step();
    void update_status();
    void update_actions();
    // The bank chosen in the filter, or the only one, as its file is now;
    // null when there is none.
    const BankFile *chosen_bank() const;
    // A name to suggest for an export, in the shell's documents folder: the
    // log's name with what, and the extension.
    QString suggested_file(const QString &what, const QString &extension) const;
    bool write_export(const QString &path, const QByteArray &bytes);
    // Whether there are figures for a report, and of one bank; says why
    // not where the banks are several.
    bool report_can_be_made();
    // Writes the sheets of the students of rows, in a file the teacher
    // names.
    void write_mistakes(const std::vector<size_t> &rows);
    // Keeps entries as the exclusions in force and computes the figures
    // again; false, having told the teacher why, where they could not be
    // written.
    bool keep_exclusions(const std::vector<Exclusion> &entries);
    // Changes the exclusions on the server off the window's thread, then
    // reads it again; tells the teacher why where they could not be.
    void keep_on_server(std::vector<Exclusion> left_out, std::vector<Exclusion> put_back);
    void kept_on_server();
    // Counts the attempts of the journal that the exclusions leave out, for
    // the status line.
    void count_excluded();

    QString default_name_;
    ResultsShell &shell_;
    ResultsLoader loader_;
    QString log_path_;
    // The server read instead of files, the filter it was last asked, and
    // the attempts that have come to it: counted when a reading that a
    // notice began ends, from the rows before it (news_rows_, -1 when none
    // is under way); another notice meanwhile waits for it.
    ServerReader server_reader_;
    JournalFilter server_filter_;
    // Where the teacher's exclusions on the server are changed, and the
    // change under way.
    ServerExclusionKeeper server_keeper_;
    QFutureWatcher<std::optional<QString>> keeping_watcher_;
    qint64 new_attempts_ = 0;
    qint64 news_rows_ = -1;
    bool news_waiting_ = false;
    // The logs of further classes read with it.
    QStringList more_logs_;
    std::shared_ptr<const ResultsData> data_;
    // Whether data_ is let_go_of_data()'s empty journal, until a reading
    // replaces it.
    bool placeholder_shown_ = false;
    // Whether a reading waits for the tabs to let go of the data, and what
    // of it the reading frees before it starts.
    bool read_when_let_go_ = false;
    std::vector<std::shared_ptr<const void>> let_go_;
    size_t kept_while_reading_ = kept_while_reading;
    // The attempts left out: the data's as read, then as the teacher
    // changes them.
    std::shared_ptr<const Exclusions> exclusions_ = std::make_shared<const Exclusions>();
    qint64 excluded_attempts_ = 0;

    // The reading under way.
    // A reading, with what the window takes of all its rows, found off the
    // window's thread.
    struct Reading {
        std::shared_ptr<ResultsData> data;
        RowCounts counts;
        DayRange days;
    };
    QFutureWatcher<Reading> load_watcher_;
    std::shared_ptr<CancelFlag> cancel_flag_;
    bool loading_ = false;
    // The pause before the rows of a filter are computed; the rows being
    // computed, whether the filters changed since they began, and whether
    // they are of data just shown, whose first row is then chosen.
    QTimer *filter_timer_ = nullptr;
    // The pause after a reading or figures were replaced, after which the
    // memory they held is given back.
    QTimer *trim_timer_ = nullptr;
    QFutureWatcher<std::vector<size_t>> rows_watcher_;
    JournalFilter rows_filter_;
    std::shared_ptr<const ResultsData> rows_data_;
    bool rows_stale_ = false;
    bool rows_waiting_ = false;
    bool choose_first_row_ = false;
    // The figures being computed, and whether the filters changed since
    // they began.
    QFutureWatcher<std::shared_ptr<const ResultsView>> figures_watcher_;
    bool figures_stale_ = false;
    // From a change of the filters until its figures are shown.
    bool figures_waiting_ = false;
    // The figures of the filters shown, which the tabs show.
    std::shared_ptr<const ResultsView> figures_;
    // While the tabs take the figures one by one: which is next, the
    // figures' number (a step of figures replaced since does nothing), and
    // those they replace, let go when all tabs have.
    int figures_step_ = 0;
    quint64 figures_generation_ = 0;
    // The figures' jobs started, and which of them the figures shown are.
    quint64 figures_started_ = 0;
    quint64 figures_shown_of_ = 0;
    std::vector<std::shared_ptr<const ResultsView>> replaced_figures_;
    // What the status line counts of the whole journal, once per reading.
    RowCounts journal_counts_;

    QAction *open_ = nullptr;
    QAction *reload_ = nullptr;
    QAction *export_ = nullptr;
    QAction *report_pdf_ = nullptr;
    QAction *print_ = nullptr;
    QAction *mistakes_ = nullptr;
    QAction *chosen_mistakes_ = nullptr;
    QAction *exclude_ = nullptr;
    QAction *restore_ = nullptr;
    QLabel *banner_ = nullptr;
    QLineEdit *name_filter_ = nullptr;
    QCheckBox *date_filter_ = nullptr;
    QDateEdit *date_from_ = nullptr;
    QDateEdit *date_to_ = nullptr;
    QComboBox *bank_filter_ = nullptr;
    QComboBox *class_filter_ = nullptr;
    QLabel *class_label_ = nullptr;
    QComboBox *selection_ = nullptr;
    QCheckBox *regrade_ = nullptr;
    QCheckBox *unsaved_filter_ = nullptr;
    QCheckBox *inconsistent_ = nullptr;
    QCheckBox *unlogged_ = nullptr;
    QTabWidget *tabs_ = nullptr;

    JournalTab *journal_ = nullptr;
    DistributionTab *distribution_ = nullptr;
    QuestionsTab *questions_ = nullptr;
    AnswersTab *answers_ = nullptr;
    AttemptTab *attempt_ = nullptr;
    TopicsTab *topics_ = nullptr;

    QLabel *status_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

} // namespace kvizard
