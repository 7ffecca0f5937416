#pragma once

// The program's one object: it owns the bank read at start-up, the current
// test session and the windows, and runs the procedures that the windows'
// events call. What flows: the settings file names the bank; the bank's
// head and records fill TestBank once; each new test draws a TestSession
// from it; the session's answers become the report, the log line and the
// chart. Every procedure runs on the UI thread, in one event handler, and
// reaches the controls by their names.

#include "core/bank/records.h"
#include "core/base/diagnostic.h"
#include "core/results/save_attempt.h"
#include "core/results/scoring.h"
#include "ui/platform.h"
#include "ui/server_submission.h"

#include <QString>

#include <memory>

namespace kvizard {

class ChartWindow;
class MainWindow;

class KvizardApp {
public:
    // settings_path is the settings file that start-up reads; server says
    // where the records go besides the record file, nowhere by default.
    KvizardApp(Platform platform, QString settings_path, ServerSubmission server = {});
    ~KvizardApp();
    KvizardApp(const KvizardApp &) = delete;
    KvizardApp &operator=(const KvizardApp &) = delete;

    // The main window's load, before it is first shown: false when the
    // program has ended on a fatal message and the window must not be shown.
    bool start_up();
    // Reads the settings file and the bank; false after a fatal stop.
    bool load_test_bank();
    // Shows the message with OK alone, then ends the program with status 1.
    void fatal_stop(const QString &message);

    // The main window.
    void layout_main();
    void show_test_controls(bool visible);
    void show_about();

    // Taking a test.
    void new_test();
    void show_question();
    void store_answer();
    void next_question();
    void prev_question();
    void quick_answer(qint16 index);
    // Scrolls the question's wording by `pages` pages, down for positive
    // counts, while a test runs (Page Up and Page Down).
    void scroll_question(qint32 pages);
    void minute_tick();
    void close_test();
    void exit_program();

    // The results.
    void finish_test(const QString &caption_prefix);
    void save_result();
    // A press of "Сохранить" that comes within the platform's double-click
    // interval of the results appearing is the second click of a double
    // click on "Готово", which stood in its place: the click it makes saves
    // nothing. A later press saves as usual.
    void but_save_pressed();
    void but_save_clicked();

    // The answer chart.
    void open_chart();
    void chart_next();
    void chart_prev();
    void draw_chart();
    void print_at(float x, float y, const QString &text);

    const TestBank &bank() const { return bank_; }
    const TestSession &session() const { return session_; }
    MainWindow &f1() { return *f1_; }
    // The chart window while it is open, else null.
    ChartWindow *f2() { return f2_.get(); }
    float twips_per_pixel_x() const { return twips_per_pixel_x_; }
    float twips_per_pixel_y() const { return twips_per_pixel_y_; }

private:
    void wire_events();
    // True when no test is running, or the user answers Yes to the box
    // that asks whether to leave it.
    bool may_leave_test(const QString &title, const QString &question);
    void txt_q_GotFocus(Qt::FocusReason reason);
    void f2_Form_Unload();
    // A record line (with its LF) to the server's queue, and the sender
    // started; with no record, the sender started for what waits; nothing
    // without a server. Whatever fails, the taker hears
    // nothing of it: the record file and the log are as without a server.
    void queue_for_server(const QByteArray &record);
    // The sender started for what an earlier run left queued.
    void send_what_is_queued();

    Platform platform_;
    QString settings_path_;
    ServerSubmission server_;
    TestBank bank_;
    TestSession session_;
    // The score finish_test gave the session, which the report shows and a
    // save records.
    TestScore score_;
    // The records of the attempt whose results are shown: its identity,
    // its saves, the finished record not yet written.
    AttemptRecords attempt_records_;
    // When finish_test last showed the results, by the clock.
    QDateTime results_shown_at_;
    // SHA-256 of the bank file's bytes as read at start-up.
    QByteArray bank_sha256_;
    bool save_press_too_soon_ = false;
    float twips_per_pixel_x_ = 0;
    float twips_per_pixel_y_ = 0;
    std::unique_ptr<MainWindow> f1_;
    std::unique_ptr<ChartWindow> f2_;
};

} // namespace kvizard
