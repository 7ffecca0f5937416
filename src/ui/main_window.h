#pragma once

// The main window f1: where a test is taken and its results shown. It only
// holds its controls, each named as the procedures address it; what the
// controls do is wired by the program's object (KvizardApp).

#include "ui/answer_option.h"

#include <QMainWindow>

#include <array>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace kvizard {

class OuterSize;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // The controls are placed by the layout (KvizardApp::layout_main).
    explicit MainWindow(QWidget *parent = nullptr);

    QLabel *img_zast() const { return img_zast_; }
    QGroupBox *Fr1() const { return fr1_; }
    QPlainTextEdit *txt_q() const { return txt_q_; }
    // 0 is the hidden "no answer" option, 1..9 the answers.
    AnswerOption *opt(int index) const { return opt_[static_cast<size_t>(index)]; }
    QButtonGroup *opt_group() const { return opt_group_; }
    QPushButton *but_prev() const { return but_prev_; }
    QPushButton *but_next() const { return but_next_; }
    QPushButton *but_finish() const { return but_finish_; }
    QLabel *lbl_timer() const { return lbl_timer_; }
    QLineEdit *txt_name() const { return txt_name_; }
    QPushButton *but_save() const { return but_save_; }
    QTimer *tmr1() const { return tmr1_; }

    QMenu *mnu_menu() const { return mnu_menu_; }
    QAction *mnu_new() const { return mnu_new_; }
    QAction *mnu_close() const { return mnu_close_; }
    QAction *mnu_about() const { return mnu_about_; }
    QAction *mnu_exit() const { return mnu_exit_; }
    QAction *mnu_graf() const { return mnu_graf_; }
    QMenu *mnu_quick_opts() const { return mnu_quick_opts_; }
    QAction *mnu_opt(int index) const { return mnu_opt_[static_cast<size_t>(index)]; }
    // Page Up and Page Down, which scroll txt_q: the box itself never keeps
    // the focus that would let it take them.
    QAction *txt_q_page_up() const { return txt_q_page_up_; }
    QAction *txt_q_page_down() const { return txt_q_page_down_; }

    // Fixes the window's size: `outer` with the window manager's frame, the
    // client area at least `least_height` high, made again when the frame
    // changes; see OuterSize.
    void keep_outer_size(QSize outer, int least_height);

    // Moves the keyboard focus off txt_q: on to the control after it (or
    // before it) when it came by Tab (or Shift+Tab), so that the keyboard
    // passes over the box, and to the window itself otherwise.
    void pass_focus_from_txt_q(Qt::FocusReason reason);

Q_SIGNALS:
    void txt_q_got_focus(Qt::FocusReason reason);
    // The close box: the program ends at once.
    void close_box_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void create_controls();
    void create_menus();
    void create_keys();
    void set_tab_order();
    void centre_on_screen();

    QLabel *img_zast_ = nullptr;
    QGroupBox *fr1_ = nullptr;
    QPlainTextEdit *txt_q_ = nullptr;
    std::array<AnswerOption *, 10> opt_{};
    QButtonGroup *opt_group_ = nullptr;
    QPushButton *but_prev_ = nullptr;
    QPushButton *but_next_ = nullptr;
    QPushButton *but_finish_ = nullptr;
    QLabel *lbl_timer_ = nullptr;
    QLineEdit *txt_name_ = nullptr;
    QPushButton *but_save_ = nullptr;
    QTimer *tmr1_ = nullptr;

    QMenu *mnu_menu_ = nullptr;
    QAction *mnu_new_ = nullptr;
    QAction *mnu_close_ = nullptr;
    QAction *mnu_about_ = nullptr;
    QAction *mnu_exit_ = nullptr;
    QAction *mnu_graf_ = nullptr;
    QMenu *mnu_quick_opts_ = nullptr;
    std::array<QAction *, 10> mnu_opt_{};
    QAction *txt_q_page_up_ = nullptr;
    QAction *txt_q_page_down_ = nullptr;
    OuterSize *outer_size_ = nullptr;
    bool centred_ = false;
    bool centred_in_frame_ = false;
};

} // namespace kvizard
