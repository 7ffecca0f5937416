#include "ui/main_window.h"

#include "ui/artwork.h"
#include "ui/look.h"
#include "ui/outer_size.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace kvizard {

namespace {

const QColor lavender = colour_of(palette::lavender);
const QColor name_grey = colour_of(palette::name_grey);

// Paints a control in its own colour with black text, and the program's grey
// for disabled text.
void paint_background(QWidget *widget, const QColor &background, QPalette::ColorRole role = QPalette::Window)
{
    QPalette colours = widget->palette();
    colours.setColor(role, background);
    if (role == QPalette::Window)
        colours.setColor(QPalette::Button, background); // what buttons fill themselves with
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            colours.setColor(group, text, Qt::black);
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, text, colour_of(palette::disabled_text));
    widget->setPalette(colours);
    if (role == QPalette::Window)
        widget->setAutoFillBackground(true);
}

QPushButton *command_button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter on the focused button presses it, as Space does.
    button->setAutoDefault(true);
    paint_background(button, lavender, QPalette::Button);
    return button;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("f1"));
    setWindowTitle(QStringLiteral("Kvizard"));
    setWindowIcon(program_icon());
    // A fixed border with a close box alone.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(program_font(9.75));
    create_controls();
    create_menus();
    create_keys();
    set_tab_order();
    outer_size_ = new OuterSize(this);
    QObject::connect(outer_size_, &OuterSize::refitted, this, [this] {
        // Centred once more when the frame first shows its true size.
        if (centred_ && !centred_in_frame_) {
            centred_in_frame_ = true;
            centre_on_screen();
        }
    });
}

void MainWindow::create_controls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // Created from the bottom of the stack to the top: the picture lies under
    // everything, the frame under the text box and the options it frames.
    img_zast_ = new QLabel(client);
    img_zast_->setObjectName(QStringLiteral("img_zast"));
    img_zast_->setAccessibleName(QStringLiteral("Заставка"));
    img_zast_->setScaledContents(true);
    img_zast_->setPixmap(paint_splash(QSize(800, 600)));

    fr1_ = new QGroupBox(QStringLiteral("Вопрос № "), client);
    fr1_->setObjectName(QStringLiteral("Fr1"));
    fr1_->setFont(program_font(12));
    paint_background(fr1_, lavender);
    fr1_->hide();

    lbl_timer_ = new QLabel(QStringLiteral("lbl_timer"), client);
    lbl_timer_->setObjectName(QStringLiteral("lbl_timer"));
    paint_background(lbl_timer_, lavender, QPalette::Base);
    lbl_timer_->setAutoFillBackground(false);

    txt_q_ = new QPlainTextEdit(client);
    txt_q_->setObjectName(QStringLiteral("txt_q"));
    txt_q_->setAccessibleName(QStringLiteral("Текст вопроса"));
    txt_q_->setReadOnly(true);
    txt_q_->setFrameShape(QFrame::NoFrame);
    // A wording too long for the box gets a scroll bar, and only then.
    txt_q_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txt_q_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt_q_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txt_q_->setPlainText(QStringLiteral("txt_q\n"));
    paint_background(txt_q_, lavender, QPalette::Base);
    // Tab stops every eight average characters, as text boxes of old had.
    txt_q_->setTabStopDistance(8 * QFontMetricsF(font()).averageCharWidth());
    txt_q_->installEventFilter(this);

    opt_group_ = new QButtonGroup(this);
    opt_group_->setObjectName(QStringLiteral("opt"));
    opt_group_->setExclusive(true);
    for (int i = 0; i < 10; ++i) {
        auto *option = new AnswerOption(i == 0 ? QStringLiteral("opt(0)") : QStringLiteral("Option1"), client);
        option->setObjectName(QStringLiteral("opt(%1)").arg(i));
        paint_background(option, lavender);
        option->hide();
        opt_group_->addButton(option, i);
        opt_[static_cast<size_t>(i)] = option;
    }

    but_finish_ = command_button(QStringLiteral("but_finish"), QStringLiteral("Готово"), client);
    but_next_ = command_button(QStringLiteral("but_next"), QStringLiteral("Дальше>>"), client);
    but_prev_ = command_button(QStringLiteral("but_prev"), QStringLiteral("<<Назад"), client);
    for (QPushButton *button : {but_finish_, but_next_, but_prev_})
        button->hide();

    txt_name_ = new QLineEdit(QStringLiteral("Студент"), client);
    txt_name_->setObjectName(QStringLiteral("txt_name"));
    txt_name_->setAccessibleName(QStringLiteral("Имя тестируемого"));
    paint_background(txt_name_, name_grey, QPalette::Base);

    but_save_ = command_button(QStringLiteral("but_save"), QStringLiteral("Сохранить"), client);

    tmr1_ = new QTimer(this);
    tmr1_->setObjectName(QStringLiteral("tmr1"));
    tmr1_->setInterval(60000);
}

void MainWindow::create_menus()
{
    QMenuBar *bar = menuBar();
    mnu_menu_ = bar->addMenu(QStringLiteral("Меню"));
    mnu_menu_->setObjectName(QStringLiteral("mnu_menu"));
    mnu_menu_->menuAction()->setObjectName(QStringLiteral("mnu_menu"));
    mnu_new_ = mnu_menu_->addAction(QStringLiteral("Новый тест"));
    mnu_new_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnu_close_ = mnu_menu_->addAction(QStringLiteral("Завершить тест"));
    mnu_about_ = mnu_menu_->addAction(QStringLiteral("О программе"));
    mnu_exit_ = mnu_menu_->addAction(QStringLiteral("Выход"));
    mnu_new_->setObjectName(QStringLiteral("mnu_new"));
    mnu_close_->setObjectName(QStringLiteral("mnu_close"));
    mnu_about_->setObjectName(QStringLiteral("mnu_about"));
    mnu_exit_->setObjectName(QStringLiteral("mnu_exit"));

    mnu_graf_ = bar->addAction(QStringLiteral("График Ответов"));
    mnu_graf_->setObjectName(QStringLiteral("mnu_graf"));

    mnu_quick_opts_ = bar->addMenu(QStringLiteral("Ответить"));
    mnu_quick_opts_->setObjectName(QStringLiteral("mnu_quick_opts"));
    mnu_quick_opts_->menuAction()->setObjectName(QStringLiteral("mnu_quick_opts"));
    for (int i = 0; i < 10; ++i) {
        QAction *item = mnu_quick_opts_->addAction(i == 0 ? QStringLiteral("0") : QStringLiteral("Ответ %1").arg(i));
        item->setObjectName(QStringLiteral("mnu_opt(%1)").arg(i));
        if (i == 0)
            item->setVisible(false);
        else
            item->setShortcut(QKeySequence(Qt::Key_F1 + (i - 1)));
        mnu_opt_[static_cast<size_t>(i)] = item;
    }
}

void MainWindow::create_keys()
{
    txt_q_page_up_ = new QAction(this);
    txt_q_page_up_->setObjectName(QStringLiteral("txt_q_page_up"));
    txt_q_page_up_->setShortcut(QKeySequence(Qt::Key_PageUp));
    txt_q_page_down_ = new QAction(this);
    txt_q_page_down_->setObjectName(QStringLiteral("txt_q_page_down"));
    txt_q_page_down_->setShortcut(QKeySequence(Qt::Key_PageDown));
    addAction(txt_q_page_up_);
    addAction(txt_q_page_down_);
}

void MainWindow::keep_outer_size(QSize outer, int least_height)
{
    outer_size_->keep(outer, least_height);
}

void MainWindow::set_tab_order()
{
    QList<QWidget *> chain{but_prev_, but_next_, but_finish_, txt_q_};
    for (AnswerOption *option : opt_)
        chain << option;
    chain << txt_name_ << but_save_;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

void MainWindow::pass_focus_from_txt_q(Qt::FocusReason reason)
{
    if (reason == Qt::TabFocusReason)
        focusNextPrevChild(true);
    else if (reason == Qt::BacktabFocusReason)
        focusNextPrevChild(false);
    else
        setFocus(Qt::OtherFocusReason);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txt_q_ && event->type() == QEvent::FocusIn)
        Q_EMIT txt_q_got_focus(static_cast<QFocusEvent *>(event)->reason());
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    Q_EMIT close_box_clicked();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    centre_on_screen();
}

void MainWindow::centre_on_screen()
{
    if (const QScreen *shown_on = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown_on->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace kvizard
