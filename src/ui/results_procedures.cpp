// The results screen and saving a result to the log.

#include "ui/kvizard_app.h"

#include "core/layout/main_layout.h"
#include "core/results/result_messages.h"
#include "core/results/save_attempt.h"
#include "core/results/scoring.h"
#include "core/review/results_data.h"
#include "core/server/server_queue.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleHints>
#include <QTimer>

#include <optional>

namespace kvizard {

namespace {

// The text box shows the report's CR LF line ends as plain line breaks.
QString shown_text(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool is_user_input(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// While a save waits for the log, the windows go on painting but take no
// input: clicks, keys and shortcuts are dropped, so that no second save
// and no new test start meanwhile, and the main window's close box does
// nothing. A wait cursor says why.
class InputHeldOff final : public QObject {
public:
    explicit InputHeldOff(QWidget &window) : window_(window)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    }
    ~InputHeldOff() override
    {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (is_user_input(event->type()) || (watched == &window_ && event->type() == QEvent::Close)) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget &window_;
};

// The clock a save waits on: from its first pause for a locked file until
// it is destroyed, the input is held off.
class HoldingClock final : public Clock {
public:
    HoldingClock(Clock &clock, QWidget &window) : clock_(clock), window_(window) {}
    QDateTime now() const override { return clock_.now(); }
    qint64 steady_ms() const override { return clock_.steady_ms(); }
    void pause(int ms) override
    {
        if (!held_)
            held_.emplace(window_);
        clock_.pause(ms);
    }

private:
    Clock &clock_;
    QWidget &window_;
    std::optional<InputHeldOff> held_;
};

} // namespace

void KvizardApp::finish_test(const QString &caption_prefix)
{
    MainWindow &f1 = *f1_;
    const float x = twips_per_pixel_x_;
    const float y = twips_per_pixel_y_;
    store_answer();
    f1.mnu_quick_opts()->menuAction()->setVisible(false);
    f1.tmr1()->stop();
    f1.Fr1()->setTitle(caption_prefix + QStringLiteral(" Результаты теста. "));
    for (int i = 1; i <= 9; ++i)
        f1.opt(i)->hide();
    f1.but_prev()->hide();
    f1.but_next()->hide();
    f1.but_finish()->hide();
    QPlainTextEdit *txt_q = f1.txt_q();
    txt_q->setPlainText(QString());
    txt_q->resize(txt_q->width(), whole_pixels(report_box_height(x), y));

    score_ = score_test(bank_, session_);
    session_.rating_text = score_.rating_text;
    txt_q->setPlainText(shown_text(report_text(bank_.test_length, minutes_used(bank_, session_), score_)));

    QLabel *label = f1.lbl_timer();
    label->setText(QStringLiteral("Проходивший тест:"));
    label->adjustSize();
    f1.txt_name()->setText(bank_.default_name);

    QLineEdit *name = f1.txt_name();
    QPushButton *save = f1.but_save();
    const NameRow row = name_row(label->geometry(), f1.Fr1()->geometry(), save->width(), name->height(), x, y);
    name->setGeometry(row.txt_name);
    save->move(row.but_save);

    name->show();
    save->show();
    f1.mnu_graf()->setVisible(true);
    save->setFocus();
    // The attempt as it ended, to the record file without waiting for it;
    // the taker hears nothing of it, whatever becomes of it.
    attempt_records_ = finish_attempt(EndedTest{bank_, session_, score_, bank_sha256_},
                                      new_attempt_id(platform_.random), platform_.files, platform_.clock);
    queue_for_server(attempt_records_.finished);
    results_shown_at_ = platform_.clock.now();
}

void KvizardApp::but_save_pressed()
{
    // Mouse, Space and Enter all press the button before it clicks.
    const qint64 since = results_shown_at_.isValid() ? results_shown_at_.msecsTo(platform_.clock.now()) : -1;
    save_press_too_soon_ = since >= 0 && since < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void KvizardApp::but_save_clicked()
{
    if (!save_press_too_soon_)
        save_result();
}

void KvizardApp::save_result()
{
    const AttemptToSave attempt{bank_, session_, score_, bank_sha256_, f1_->txt_name()->text(), QLocale::system()};
    const SaveOutcome outcome = [&] {
        HoldingClock clock(platform_.clock, *f1_);
        return save_attempt(attempt, platform_.files, clock, attempt_records_);
    }();
    queue_for_server(outcome.record);
    if (const std::optional<QString> message = save_message(outcome))
        platform_.boxes.show(MessageBox{{}, *message, BoxButtons::ok, BoxIcon::none});
}

void KvizardApp::queue_for_server(const QByteArray &record)
{
    if (server_.queue_path.isEmpty())
        return;
    // A save that wrote nothing still sends what waits from before.
    if (record.isEmpty()) {
        send_what_is_queued();
        return;
    }
    // One lab machine serves several classes: without a class of its own,
    // the server's settings leave it to the log, as the teacher's side
    // tells a log's class.
    const QString class_name = server_.class_name.isEmpty() ? class_of_log(bank_.log_path) : server_.class_name;
    // A record that cannot be queued is still in the record file; the
    // sender is started all the same for what waits already.
    append_to_queue(server_.queue_path, class_name, QByteArrayView(record).chopped(record.endsWith('\n') ? 1 : 0));
    if (server_.sender)
        server_.sender->start();
}

void KvizardApp::send_what_is_queued()
{
    if (server_.queue_path.isEmpty() || !server_.sender)
        return;
    if (QFileInfo(server_.queue_path).size() > 0)
        server_.sender->start();
}

} // namespace kvizard
