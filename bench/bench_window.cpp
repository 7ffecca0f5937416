// The results window at a school's size: the window driven offscreen over a
// generated log and record file, and for each thing the teacher does in it
// (typing a name into «Имя», sorting, the tabs, the figures arriving,
// rescoring) the longest the window's thread went without answering. A
// heartbeat timer of 10 ms runs on that thread; an action's figure is the
// longest gap between two of its beats, from the action's start until the
// window has settled and shown it (and 100 ms more, for the painting). Each
// action follows a pause of 1.5 s, as a teacher's would. The floor is the
// same heartbeat while the window is idle.
//
//   kvizard_window_bench [--window=DIR] [--attempts=N] [Google Benchmark flags]
//
// The files (N attempts, 100,000 by default, of 30 questions from a bank of
// 400 in 4 groups, by record_generator.h as the other benchmarks of the
// teacher's side make them) are generated into DIR (by default
// build-bench/window/) the first time they are needed, by a child process,
// so that generating adds nothing to the window's memory. Each benchmark
// runs once: the manual time is the longest gap; action_ms is how long the
// action took to show, rss_MB the window's resident memory after it and
// peak_MB the most it has held so far, beside file_MB, the record file's
// size.

#include "child_process.h"
#include "record_generator.h"

#include "core/bank/bank_reader.h"
#include "core/records/answer_record.h"
#include "core/tables/journal_table.h"
#include "ui/results/journal_tab.h"
#include "ui/results_shell.h"
#include "ui/results_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace kvizard {

namespace {

using bench::run_program;
using bench::status_kb;
using Clock = std::chrono::steady_clock;

constexpr qint32 bank_questions = 400;
constexpr qint32 bank_groups = 4;
constexpr qint32 test_length = 30;
constexpr quint64 seed = 20270101;

std::string window_dir = KVIZARD_WINDOW_CACHE;
long attempt_count = 100000;

std::string bank_file()
{
    return window_dir + "/bank-" + std::to_string(bank_questions) + ".txt";
}

std::string log_file()
{
    return window_dir + "/results-" + std::to_string(attempt_count) + ".txt";
}

// ---- the files ----

// The attempts are the teacher's benchmarks' own (record_generator.h). The
// points of every 41st question were changed in the bank after the
// attempts: the records hold the old points, so that rescoring changes
// something.
TestBank as_when_taken(TestBank bank)
{
    for (qint32 n = 41; n <= bank.total_questions; n += 41)
        std::swap(bank.questions[size_t(n)].score[1], bank.questions[size_t(n)].score[2]);
    return bank;
}

// In the child: the bank, then the log and its record file, each through a
// side file, so that an interrupted run leaves no half file.
int generate()
{
    QDir().mkpath(QString::fromStdString(window_dir));
    const std::string bank = bank_file();
    if (!QFileInfo::exists(QString::fromStdString(bank))) {
        int status = 0;
        const std::string side = bank + ".part";
        run_program({"/usr/bin/env", "python3", KVIZARD_BANK_GENERATOR, std::to_string(bank_questions),
                     std::to_string(bank_groups)},
                    side.c_str(), status);
        if (status != 0 || std::rename(side.c_str(), bank.c_str()) != 0)
            return 1;
    }
    const QString bank_path = QFileInfo(QString::fromStdString(bank)).absoluteFilePath();
    Outcome<TestBank> read = read_bank(bank_path, {});
    const std::optional<QByteArray> sha256 = file_sha256(bank_path);
    if (!read || !sha256)
        return 1;
    bench::RecordGenerator generator(as_when_taken(std::move(read.value())), test_length, bank_path, seed);
    generator.set_bank_sha256(*sha256);
    const QString log = QString::fromStdString(log_file());
    const QString records = answer_record_path(log);
    QFile log_out(log + u".part"_qs);
    QFile records_out(records + u".part"_qs);
    if (!log_out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !records_out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    bool written = true;
    for (long k = 0; k < attempt_count && written; ++k) {
        const Attempt attempt = generator.next();
        written = log_out.write((attempt.log_line + u"\r\n"_qs).toUtf8()) >= 0
            && records_out.write(record_line(attempt)) >= 0;
    }
    log_out.close();
    records_out.close();
    if (!written || !QFile::rename(records + u".part"_qs, records) || !QFile::rename(log + u".part"_qs, log))
        return 1;
    return 0;
}

bool ensure_files()
{
    if (QFileInfo::exists(QString::fromStdString(log_file())))
        return true;
    std::fprintf(stderr, "generating %s\n", log_file().c_str());
    int status = 0;
    run_program({"/proc/self/exe", "--kvizard-generate", window_dir, std::to_string(attempt_count)}, nullptr, status);
    return status == 0 && QFileInfo::exists(QString::fromStdString(log_file()));
}

// ---- the window ----

class SilentShell final : public ResultsShell {
public:
    QString open_file_name(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    bool print(QWidget *, const QString &, const std::function<void(QPagedPaintDevice &)> &, QString &) override
    {
        return false;
    }
    void tell(QWidget *, const QString &, bool) override {}
    QString documents_folder() const override { return {}; }
    bool ask_text(QWidget *, const QString &, const QString &, QString &) override { return false; }
    QString data_folder() const override { return {}; }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The longest time between two beats of a 10 ms timer on the window's
// thread, from begin() to end().
class Heartbeat {
public:
    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    }

    void begin()
    {
        longest_ = Clock::duration::zero();
        last_ = Clock::now();
        timer_.start();
    }

    double end_ms()
    {
        beat();
        timer_.stop();
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

private:
    void beat()
    {
        const Clock::time_point now = Clock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    Clock::time_point last_;
    Clock::duration longest_{};
};

struct Bench {
    SilentShell shell;
    ResultsWindow window{QString(), shell};
    Heartbeat heartbeat;
    bool opened = false;

    bool settled() const { return !window.loading() && !window.figures_pending() && !window.sorting(); }

    // Runs the events until done() holds.
    static void run_until(const std::function<bool()> &done)
    {
        // Something to wake the loop while nothing else is due.
        QTimer wake;
        wake.start(5);
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 30 * 60 * 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    static void run_for(int ms)
    {
        QElapsedTimer more;
        more.start();
        run_until([&more, ms] { return more.elapsed() >= ms; });
    }

    void settle()
    {
        run_until([this] { return settled(); });
    }

    void type(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(window.name_filter(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(window.name_filter(), &release);
            // A quick typist: a letter each 60 ms.
            run_for(60);
        }
    }
};

Bench &bench()
{
    static Bench *held = [] {
        auto *made = new Bench;
        made->window.resize(1180, 800);
        made->window.show();
        return made;
    }();
    return *held;
}

void report(benchmark::State &state, double gap_ms, double action_ms)
{
    state.SetIterationTime(gap_ms * 1e-3);
    state.counters["longest_gap_ms"] = gap_ms;
    state.counters["action_ms"] = action_ms;
    state.counters["rss_MB"] = double(status_kb("VmRSS")) / 1024;
    state.counters["peak_MB"] = double(status_kb("VmHWM")) / 1024;
    const QString log = QString::fromStdString(log_file());
    state.counters["file_MB"] = double(QFileInfo(answer_record_path(log)).size()) / (1 << 20);
    state.counters["attempts"] = double(attempt_count);
}

// One action: prepare (not timed) brings the window to where the action
// starts; act does it; the window then settles.
void bm_action(benchmark::State &state, const std::function<void(Bench &)> &prepare,
               const std::function<void(Bench &)> &act)
{
    if (!ensure_files()) {
        state.SkipWithError("the files could not be generated");
        return;
    }
    Bench &b = bench();
    for (auto _ : state) {
        if (!b.opened && prepare) {
            b.window.open_log(QString::fromStdString(log_file()));
            b.settle();
            b.opened = true;
        }
        if (prepare)
            prepare(b);
        b.settle();
        // A teacher's pause between two actions, in which the window gives
        // back the memory of what it replaced.
        Bench::run_for(1500);
        QElapsedTimer took;
        b.heartbeat.begin();
        took.start();
        act(b);
        b.settle();
        const double action_ms = double(took.nsecsElapsed()) * 1e-6;
        b.run_for(100);
        report(state, b.heartbeat.end_ms(), action_ms);
    }
}

void select_tab(Bench &b, int tab)
{
    b.window.tabs()->setCurrentIndex(tab);
}

void register_benchmarks()
{
    const auto add = [](const char *name, std::function<void(Bench &)> prepare, std::function<void(Bench &)> act) {
        benchmark::RegisterBenchmark(name, bm_action, std::move(prepare), std::move(act))
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    const auto nothing = [](Bench &) {};
    // Reading the files is off the thread; the journal and the figures
    // arriving are on it.
    add("window/open", {}, [](Bench &b) {
        b.window.open_log(QString::fromStdString(log_file()));
        b.settle();
        b.opened = true;
    });
    // The floor: the heartbeat of the idle window.
    add("window/idle", nothing, [](Bench &) { Bench::run_for(400); });
    // F5: the files read again while the first reading is freed.
    add("window/reload", nothing, [](Bench &b) { b.window.open_log(QString::fromStdString(log_file())); });
    // A click on an attempt: its student's attempts, spellings and ratings
    // shown below the journal.
    add(
        "window/choose_row", [](Bench &b) { select_tab(b, ResultsWindow::journal_tab); },
        [](Bench &b) {
            QTableView *view = b.window.journal()->view();
            const int row = view->currentIndex().row() == 1 ? view->model()->rowCount() / 2 : 1;
            view->setCurrentIndex(view->model()->index(row, 0));
        });
    add(
        "window/type_name", [](Bench &b) { b.window.name_filter()->clear(); },
        [](Bench &b) { b.type(QStringLiteral("иванов")); });
    add(
        "window/clear_name", [](Bench &b) { b.window.name_filter()->setText(QStringLiteral("иванов")); },
        [](Bench &b) { b.window.name_filter()->clear(); });
    const auto unsorted = [](Bench &b) {
        select_tab(b, ResultsWindow::journal_tab);
        b.window.journal()->view()->sortByColumn(-1, Qt::AscendingOrder);
    };
    add("window/sort_by_name", unsorted,
        [](Bench &b) { b.window.journal()->view()->sortByColumn(journal_column::name, Qt::AscendingOrder); });
    add(
        "window/sort_by_name_reversed",
        [](Bench &b) { b.window.journal()->view()->sortByColumn(journal_column::name, Qt::AscendingOrder); },
        [](Bench &b) { b.window.journal()->view()->sortByColumn(journal_column::name, Qt::DescendingOrder); });
    add("window/sort_by_rating", unsorted,
        [](Bench &b) { b.window.journal()->view()->sortByColumn(journal_column::rating, Qt::DescendingOrder); });
    add(
        "window/type_name_sorted",
        [](Bench &b) {
            b.window.name_filter()->clear();
            b.window.journal()->view()->sortByColumn(journal_column::rating, Qt::DescendingOrder);
        },
        [](Bench &b) { b.type(QStringLiteral("иванов")); });
    for (const auto &[name, tab] : {std::pair{"window/tab_distribution", int(ResultsWindow::distribution_tab)},
                                    std::pair{"window/tab_questions", int(ResultsWindow::questions_tab)},
                                    std::pair{"window/tab_answers", int(ResultsWindow::answers_tab)},
                                    std::pair{"window/tab_attempt", int(ResultsWindow::attempt_tab)},
                                    std::pair{"window/tab_journal", int(ResultsWindow::journal_tab)}})
        add(
            name,
            [tab](Bench &b) {
                b.window.name_filter()->clear();
                select_tab(b,
                           tab == ResultsWindow::journal_tab ? ResultsWindow::answers_tab : ResultsWindow::journal_tab);
            },
            [tab](Bench &b) { select_tab(b, tab); });
    add(
        "window/rescore", [](Bench &b) { b.window.regrade_choice()->setChecked(false); },
        [](Bench &b) { b.window.regrade_choice()->setChecked(true); });
    add(
        "window/rescore_off", [](Bench &b) { b.window.regrade_choice()->setChecked(true); },
        [](Bench &b) { b.window.regrade_choice()->setChecked(false); });
    add(
        "window/all_attempts",
        [](Bench &b) {
            b.window.selection_choice()->setCurrentIndex(b.window.selection_choice()->findData(int(default_selection)));
        },
        [](Bench &b) {
            b.window.selection_choice()->setCurrentIndex(b.window.selection_choice()->findData(int(Selection::all)));
        });
    // The most the window holds: every attempt's figures and matrix, and
    // the rescored attempts beside them.
    add(
        "window/rescore_all_attempts",
        [](Bench &b) {
            b.window.regrade_choice()->setChecked(false);
            b.window.selection_choice()->setCurrentIndex(b.window.selection_choice()->findData(int(Selection::all)));
        },
        [](Bench &b) { b.window.regrade_choice()->setChecked(true); });
}

} // namespace

} // namespace kvizard

int main(int argc, char **argv)
{
    using namespace kvizard;
    if (argc == 4 && std::strcmp(argv[1], "--kvizard-generate") == 0) {
        QCoreApplication app(argc, argv);
        window_dir = argv[2];
        attempt_count = std::atol(argv[3]);
        return generate();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--window=", 9) == 0)
            window_dir = argv[i] + 9;
        else if (std::strncmp(argv[i], "--attempts=", 11) == 0)
            attempt_count = std::atol(argv[i] + 11);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window is left to the process's end, as the results window's
    // memory is at a teacher's closing it.
    std::fflush(stdout);
    _exit(0);
}
