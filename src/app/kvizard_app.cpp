/*
 * Reads the test bank at start-up and turns the outcome into message boxes. A failure shows its
 * message, asks for exit with status 1 and makes start_up() return false, so that the caller does
 * not show the window.
 */
#include "app/kvizard_app.h"

#include "bank/bank_reader.h"
#include "ui/main_window.h"

namespace kvizard {

KvizardApp::KvizardApp(Platform platform, QString program_folder)
    : platform_(platform), program_folder_(std::move(program_folder)), f1_(std::make_unique<MainWindow>())
{
}

KvizardApp::~KvizardApp() = default;

bool KvizardApp::start_up()
{
    // Seeded from the clock in milliseconds before the bank is read, so starts at different times
    // get different seeds.
    platform_.random.seed(static_cast<quint64>(platform_.clock.now().toMSecsSinceEpoch()));
    return load_test_bank();
}

bool KvizardApp::load_test_bank()
{
    const auto warn = [this](const Diagnostic &warning) {
        platform_.boxes.show(MessageBox{{}, warning.message, BoxButtons::ok, BoxIcon::none});
    };
    const auto exists = [this](const QString &path) { return platform_.files.file_exists(path); };
    auto bank = read_test_bank(settings_path_in(program_folder_), exists, warn);
    if (!bank) {
        fatal_stop(bank.failure().message);
        return false;
    }
    bank_ = std::move(bank.value());
    return true;
}

void KvizardApp::fatal_stop(const QString &message)
{
    platform_.boxes.show(MessageBox{{}, message, BoxButtons::ok, BoxIcon::none});
    platform_.exit.exit(1);
}

} // namespace kvizard
