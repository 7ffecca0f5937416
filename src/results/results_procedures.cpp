// The results screen and saving a result to the log.

#include "app/kvizard_app.h"

#include "results/result_log.h"
#include "results/scoring.h"
#include "ui/main_window.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kvizard {

namespace {

// The text box shows the report's CR LF line ends as plain line breaks.
QString shown_text(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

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
    txt_q->resize(txt_q->width(), qRound(200 * x / y));

    const TestScore score = score_test(bank_, session_);
    session_.rating_text = score.rating_text;
    const qint32 minutes_used = qint32(bank_.time_limit) - qint32(session_.minutes_left);
    txt_q->setPlainText(shown_text(report_text({bank_.test_length, score.answered_count, minutes_used,
                                                score.max_points, score.scored_points, score.rating_text,
                                                score.grade_name})));

    QLabel *label = f1.lbl_timer();
    label->setText(QStringLiteral("Проходивший тест:"));
    label->adjustSize();
    f1.txt_name()->setText(bank_.default_name);

    // The name row under the frame, from the controls' places in twips.
    QLineEdit *name = f1.txt_name();
    QPushButton *save = f1.but_save();
    const QRect frame = f1.Fr1()->geometry();
    const float name_left = label->x() * x + label->width() * x + 10 * x;
    const float name_top = frame.y() * y + frame.height() * y + 3 * x;
    const float name_width = frame.width() * x - label->width() * x - save->width() * x - 20 * x;
    name->setGeometry(qRound(name_left / x), qRound(name_top / y), qRound(name_width / x), name->height());
    const float save_left = name->x() * x + name->width() * x + 10 * x;
    save->move(qRound(save_left / x), name->y());

    name->show();
    save->show();
    f1.mnu_graf()->setVisible(true);
    save->setFocus();
}

void KvizardApp::save_result()
{
    const QString &path = bank_.log_path;
    if (!platform_.files.file_exists(path) || is_hidden_file_name(path)) {
        platform_.boxes.show(MessageBox{{},
                                        QStringLiteral("Файл учета пройденных тестов не обнаружен! Укажите полный "
                                                       "путь к этому файлу в Kvizard.ini!"),
                                        BoxButtons::ok, BoxIcon::none});
        return;
    }
    const QLocale locale = QLocale::system();
    const QString date = log_date_text(platform_.clock.now().date(), locale);
    const QString time = log_time_text(platform_.clock.now().time(), locale);
    const QString line = log_line(date, time, log_name(f1_->txt_name()->text()), session_.rating_text);
    if (const auto failure = append_log_line(path, line))
        platform_.boxes.show(MessageBox{
            {}, QStringLiteral("Не удалось записать результат в файл учета пройденных тестов!\r\n") + *failure,
            BoxButtons::ok, BoxIcon::none});
}

} // namespace kvizard
