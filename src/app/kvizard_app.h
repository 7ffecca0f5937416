#pragma once

// The program's one object: it owns the bank read at start-up, the current
// test session and the windows, and runs the procedures that the windows'
// events call. What flows: the settings file names the bank; the bank's
// head and records fill TestBank once; each new test draws a TestSession
// from it; the session's answers become the report, the log line and the
// chart.

#include "app/platform.h"
#include "bank/diagnostic.h"
#include "bank/records.h"

#include <QString>

#include <memory>

namespace kvizard {

class MainWindow;

class KvizardApp {
public:
    // program_folder is where the settings file is looked for.
    KvizardApp(Platform platform, QString program_folder);
    ~KvizardApp();
    KvizardApp(const KvizardApp &) = delete;
    KvizardApp &operator=(const KvizardApp &) = delete;

    // The main window's load: false when the program has ended on a fatal
    // message and the window must not be shown.
    bool start_up();
    // Reads the settings file and the bank; false after a fatal stop.
    bool load_test_bank();
    // Shows the message with OK alone, then ends the program with status 1.
    void fatal_stop(const QString &message);

    const TestBank &bank() const { return bank_; }
    const TestSession &session() const { return session_; }
    MainWindow &f1() { return *f1_; }

private:
    Platform platform_;
    QString program_folder_;
    TestBank bank_;
    TestSession session_;
    std::unique_ptr<MainWindow> f1_;
};

} // namespace kvizard
