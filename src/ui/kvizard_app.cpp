#include "ui/kvizard_app.h"

#include "core/records/answer_record.h"

#include "core/bank/settings_reader.h"
#include "ui/chart_window.h"
#include "ui/main_window.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

namespace kvizard {

KvizardApp::KvizardApp(Platform platform, QString settings_path, ServerSubmission server)
    : platform_(platform), settings_path_(std::move(settings_path)), server_(std::move(server)),
      f1_(std::make_unique<MainWindow>())
{
    wire_events();
}

KvizardApp::~KvizardApp() = default;

// Each handler does nothing but call its procedure.
void KvizardApp::wire_events()
{
    MainWindow *f1 = f1_.get();
    QObject::connect(f1->mnu_new(), &QAction::triggered, f1, [this] { new_test(); });
    QObject::connect(f1->but_prev(), &QPushButton::clicked, f1, [this] { prev_question(); });
    QObject::connect(f1->but_next(), &QPushButton::clicked, f1, [this] { next_question(); });
    for (qint16 i = 0; i < 10; ++i)
        QObject::connect(f1->mnu_opt(i), &QAction::triggered, f1, [this, i] { quick_answer(i); });
    QObject::connect(f1->txt_q_page_up(), &QAction::triggered, f1, [this] { scroll_question(-1); });
    QObject::connect(f1->txt_q_page_down(), &QAction::triggered, f1, [this] { scroll_question(1); });
    QObject::connect(f1->tmr1(), &QTimer::timeout, f1, [this] { minute_tick(); });
    QObject::connect(f1->mnu_close(), &QAction::triggered, f1, [this] { close_test(); });
    QObject::connect(f1->mnu_exit(), &QAction::triggered, f1, [this] { exit_program(); });
    QObject::connect(f1->but_finish(), &QPushButton::clicked, f1, [this] { finish_test(QString()); });
    QObject::connect(f1->but_save(), &QPushButton::pressed, f1, [this] { but_save_pressed(); });
    QObject::connect(f1->but_save(), &QPushButton::clicked, f1, [this] { but_save_clicked(); });
    QObject::connect(f1->mnu_graf(), &QAction::triggered, f1, [this] { open_chart(); });
    QObject::connect(f1->mnu_about(), &QAction::triggered, f1, [this] { show_about(); });
    QObject::connect(f1, &MainWindow::txt_q_got_focus, f1, [this](Qt::FocusReason reason) { txt_q_GotFocus(reason); });
    // The close box ends the program at once, without a question.
    QObject::connect(f1, &MainWindow::close_box_clicked, f1, [this] { platform_.exit.exit(0); });
}

bool KvizardApp::start_up()
{
    platform_.random.seed(static_cast<quint64>(platform_.clock.now().toMSecsSinceEpoch()));
    layout_main();
    show_test_controls(false);
    if (!load_test_bank())
        return false;
    send_what_is_queued();
    return true;
}

bool KvizardApp::load_test_bank()
{
    const auto warn = [this](const Diagnostic &warning) {
        platform_.boxes.show(MessageBox{{}, warning.message, BoxButtons::ok, BoxIcon::none});
    };
    const auto exists = [this](const QString &path) { return platform_.files.file_exists(path); };
    auto bank = read_test_bank(settings_path_, exists, warn);
    if (!bank) {
        fatal_stop(bank.failure().message);
        return false;
    }
    bank_ = std::move(bank.value());
    // The bytes the tests of this run are drawn from, for the answer
    // records: a teacher's edit during the lesson does not change it.
    bank_sha256_ = file_sha256(bank_.database_path).value_or(QByteArray());
    return true;
}

void KvizardApp::fatal_stop(const QString &message)
{
    platform_.boxes.show(MessageBox{{}, message, BoxButtons::ok, BoxIcon::none});
    platform_.exit.exit(1);
}

void KvizardApp::txt_q_GotFocus(Qt::FocusReason reason)
{
    f1_->pass_focus_from_txt_q(reason);
}

} // namespace kvizard
