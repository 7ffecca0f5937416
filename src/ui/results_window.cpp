/*
 * Runs the results window: it reads result logs or a server's attempts, finds the rows the filters
 * let through, computes the figures and hands them to the tabs, whose tables and reports it then
 * exports or prints. One stage starts the next: reload(), start_reading(), loading_done(),
 * show_data(), apply_filters(), rows_done(), compute_figures(), figures_done() and
 * show_figures_step(). The slow part of each stage runs on a pool thread over copies and shared
 * const data, while the widgets and members stay with the window's thread. A filter or option
 * changed while its job runs marks the result stale, and the end of the job starts it over with
 * the current choices. The exports stay disabled until no rows or figures are awaited, so that
 * what is written matches the filters shown.
 */
#include "ui/results_window.h"

#include "core/export/class_report.h"
#include "core/export/csv_writer.h"
#include "core/export/xlsx_writer.h"
#include "core/review/mistakes.h"
#include "core/review/results_query.h"
#include "core/server/server_reading.h"
#include "core/tables/column_table.h"
#include "core/tables/view_tables.h"
#include "core/text/output_file.h"
#include "report/class_report_pdf.h"
#include "report/mistakes_pdf.h"
#include "ui/artwork.h"
#include "ui/results/answers_tab.h"
#include "ui/results/attempt_tab.h"
#include "ui/results/chart_data.h"
#include "ui/results/controls.h"
#include "ui/results/distribution_tab.h"
#include "ui/results/journal_tab.h"
#include "ui/results/marks.h"
#include "ui/results/questions_tab.h"
#include "ui/results/topics_tab.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>

namespace kvizard {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The filters' area, which asks for their whole height with room for a
// scroll bar across: the tabs, which ask for nothing, take what is left.
class FiltersArea final : public QScrollArea {
public:
    // The preferred height is the maximum the constructor sets, so the layout gives the filters
    // their full height first and shrinks them towards the minimum only in a short window.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), maximumHeight()}; }
};

} // namespace

// Builds the widgets in an order the helpers depend on: create_actions() reads the tab titles and
// the journal's view, so create_tabs() comes before it. The watchers are connected last. Nothing
// is read here; that begins with open_log(), open_logs() or open_server().
ResultsWindow::ResultsWindow(QString default_name, ResultsShell &shell, ResultsLoader loader, QWidget *parent)
    : QMainWindow(parent), default_name_(std::move(default_name)), shell_(shell), loader_(std::move(loader))
{
    // A caller may pass its own loader; without one the files are read by load_results(). The
    // locale and the data folder are taken now, by value, because the loader runs on another
    // thread and should not ask the shell from there.
    if (!loader_)
        loader_ = [locale = QLocale(), folder = shell_.data_folder()](
                      const QStringList &paths, const ReadProgress &progress, const CancelFlag *cancel) {
            // first() needs a path in the list: reload() returns early on an empty log path, so
            // start_reading() passes at least one.
            ResultsSources sources{paths.first(), {}, locale};
            sources.more_logs = paths.mid(1);
            sources.data_folder = folder;
            return load_results(sources, progress, cancel);
        };
    setObjectName(QStringLiteral("results"));
    setWindowTitle(QStringLiteral("Kvizard. Результаты"));
    setWindowIcon(program_icon());
    // Closing only hides the window; the object and its data stay until the owner destroys it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    banner_ = wrapped_label(QStringLiteral("banner"));
    // The text colour is worked out against this same background, so that the message stays
    // readable in a dark palette as well as a light one.
    const QColor banner_colour = shade_on(QColor(0xff, 0xf4, 0xc8), palette());
    banner_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; padding: 6px; }")
                               .arg(banner_colour.name(), readable_text({}, banner_colour, palette()).name(),
                                    shade_on(QColor(0xd8, 0xc0, 0x70), palette()).name()));
    banner_->setAccessibleName(QStringLiteral("Сообщение"));
    banner_->hide();
    layout->addWidget(banner_);
    auto *bar = new QWidget;
    create_filters(bar);
    // With large fonts the filters may be wider than the window: they
    // scroll across, and the tables keep their room.
    auto *filters = new FiltersArea;
    filters->setObjectName(QStringLiteral("filters"));
    filters->setAccessibleName(QStringLiteral("Отбор попыток"));
    filters->setFrameShape(QFrame::NoFrame);
    filters->setWidgetResizable(true);
    // The bar goes in after create_filters() has given it its layout, since a scroll area needs
    // the layout in place and the height below is taken from the bar's size hint.
    filters->setWidget(bar);
    // Whole where the window is tall enough; in a short one (a small
    // screen at a scale factor of 2) they scroll down too, and leave the
    // tabs their room.
    filters->setMaximumHeight(bar->sizeHint().height() + filters->horizontalScrollBar()->sizeHint().height());
    // A third of the full height is the least the filters keep: with a bar and scroll bar of 120
    // pixels together, 40 stay visible and the rest is scrolled to.
    filters->setMinimumHeight(filters->maximumHeight() / 3);
    layout->addWidget(filters);
    create_tabs();
    // The filters whole first; the tabs take the rest, and scroll.
    tabs_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    layout->addWidget(tabs_, 1);
    setCentralWidget(central);
    create_actions();
    create_status();
    // Room for the tables and charts, within the screen.
    resize(QSize(1180, 800).boundedTo(screen()->availableGeometry().size() * 0.96));
    journal_->view()->setFocus();

    // These four signals arrive on the window's thread, so their slots may touch widgets and
    // members without locks.
    QObject::connect(&load_watcher_, &QFutureWatcherBase::finished, this, &ResultsWindow::loading_done);
    QObject::connect(&keeping_watcher_, &QFutureWatcherBase::finished, this, &ResultsWindow::kept_on_server);
    QObject::connect(&figures_watcher_, &QFutureWatcherBase::finished, this, &ResultsWindow::figures_done);
    QObject::connect(&rows_watcher_, &QFutureWatcherBase::finished, this, &ResultsWindow::rows_done);
}

// The jobs must end before the members go: the reading posts its progress to this object. Only the
// reading can be cancelled; the rows, the figures and a change being kept on the server run to
// their end, so destruction can take as long as the longest of them.
ResultsWindow::~ResultsWindow()
{
    if (cancel_flag_)
        cancel_flag_->store(true);
    // A future whose result was taken is no longer finished: only those
    // still running are waited for.
    for (QFutureWatcherBase *watcher : std::initializer_list<QFutureWatcherBase *>{
             &load_watcher_, &rows_watcher_, &figures_watcher_, &keeping_watcher_})
        if (watcher->isRunning())
            watcher->waitForFinished();
}

// Fills the menus. Needs tabs_ and journal_ to exist. The exports and the changes to the
// exclusions start disabled; update_actions() enables them once there is something to act on.
void ResultsWindow::create_actions()
{
    menuBar()->setAccessibleName(QStringLiteral("Меню"));
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    open_ = file->addAction(QStringLiteral("&Открыть журнал…"), QKeySequence::Open, this, &ResultsWindow::choose_log);
    reload_ = file->addAction(QStringLiteral("О&бновить"), QKeySequence(Qt::Key_F5), this, &ResultsWindow::reload);
    file->addSeparator();
    export_ = file->addAction(QStringLiteral("&Экспорт таблицы…"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                              &ResultsWindow::export_view);
    export_->setObjectName(QStringLiteral("export_table"));
    export_->setStatusTip(QStringLiteral("Записать таблицу открытой вкладки в файл CSV или XLSX, как она показана"));
    report_pdf_ = file->addAction(QStringLiteral("Отчёт в &PDF…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                                  &ResultsWindow::save_report);
    report_pdf_->setObjectName(QStringLiteral("save_report"));
    print_ =
        file->addAction(QStringLiteral("&Печать отчёта…"), QKeySequence::Print, this, &ResultsWindow::print_report);
    print_->setObjectName(QStringLiteral("print_report"));
    mistakes_ = file->addAction(QStringLiteral("Работа над &ошибками…"), this, &ResultsWindow::save_mistakes);
    mistakes_->setObjectName(QStringLiteral("save_mistakes"));
    mistakes_->setStatusTip(QStringLiteral("Листы с вопросами, на которые ученики ответили неверно или не ответили, "
                                           "для каждого ученика журнала (PDF)"));
    chosen_mistakes_ = file->addAction(QStringLiteral("Работа над ошибками: выбранные ученики…"), this,
                                       &ResultsWindow::save_chosen_mistakes);
    chosen_mistakes_->setObjectName(QStringLiteral("save_chosen_mistakes"));
    chosen_mistakes_->setStatusTip(QStringLiteral("Те же листы для учеников строк, выбранных в журнале (PDF)"));
    // With no data there is nothing to export, and the slots behind these actions rely on figures
    // being present.
    for (QAction *action : {export_, report_pdf_, print_, mistakes_, chosen_mistakes_})
        action->setEnabled(false);
    file->addSeparator();
    file->addAction(QStringLiteral("&Закрыть"), QKeySequence(Qt::CTRL | Qt::Key_W), this, &QWidget::close);

    // On the journal's rows: in its context menu too, and by key where the
    // focus is in the journal, so that the keys stay the name filter's
    // while it is typed in.
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Правка"));
    exclude_ = edit->addAction(QStringLiteral("&Исключить попытку…"), QKeySequence(Qt::Key_Delete), this,
                               &ResultsWindow::exclude_chosen);
    exclude_->setObjectName(QStringLiteral("exclude_attempt"));
    exclude_->setStatusTip(QStringLiteral("Не учитывать выбранные попытки в показателях, указав причину; журнал и "
                                          "записи ответов не меняются"));
    restore_ = edit->addAction(QStringLiteral("&Вернуть попытку"), QKeySequence(Qt::Key_Insert), this,
                               &ResultsWindow::restore_chosen);
    restore_->setObjectName(QStringLiteral("restore_attempt"));
    restore_->setStatusTip(QStringLiteral("Снова учитывать в показателях выбранные исключённые попытки"));
    for (QAction *action : {exclude_, restore_}) {
        // The shortcut then works only while the focus is in the widget the action is added to,
        // here the journal's view; with the default window-wide context, Delete would also be
        // taken from the name filter.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setEnabled(false);
        journal_->view()->addAction(action);
    }
    journal_->view()->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Each tab from anywhere in the window; Ctrl+Tab moves between them
    // where the focus is inside them.
    QMenu *view = menuBar()->addMenu(QStringLiteral("&Вид"));
    // The key follows from the index: tab 0 gets Ctrl+1 and tab 5 gets Ctrl+6. This holds for up
    // to nine tabs, since the key after 9 is no digit. The index is captured by value, as the loop
    // variable is gone when the action fires.
    for (int tab = 0; tab < tabs_->count(); ++tab)
        view->addAction(tabs_->tabText(tab), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tab)), this,
                        [this, tab] { tabs_->setCurrentIndex(tab); });
    view->addSeparator();
    // The chart that has the focus, or the tab's first one shown.
    QAction *chart_data =
        view->addAction(QStringLiteral("&Данные графика…"), QKeySequence(Qt::CTRL | Qt::Key_G), this, [this] {
            // The cast gives null when the focus is elsewhere or nowhere. The search then goes
            // through the current page, a scroll area with the tab inside it, and skips charts
            // that are hidden. With no chart visible the action does nothing.
            auto *chart = qobject_cast<QChartView *>(focusWidget());
            if (!chart)
                for (QChartView *each : tabs_->currentWidget()->findChildren<QChartView *>())
                    if (each->isVisible()) {
                        chart = each;
                        break;
                    }
            if (chart)
                show_chart_data(chart);
        });
    chart_data->setObjectName(QStringLiteral("chart_data"));
}

// Builds the three rows of filters and options. The signals are connected after the widgets have
// their first values, so setting them up starts no filtering. Item 0 of the bank and class boxes
// carries no data, and current_filter() reads that as no restriction.
void ResultsWindow::create_filters(QWidget *bar)
{
    // Which attempts are shown on the first row, how the statistics take
    // them on the second, the check boxes of which records on the third:
    // the two rows were wider than a screen of 1280 pixels.
    auto *rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *figures_row = new QHBoxLayout;
    auto *records_row = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(figures_row);
    rows->addLayout(records_row);

    name_filter_ = new QLineEdit;
    name_filter_->setObjectName(QStringLiteral("name_filter"));
    name_filter_->setPlaceholderText(QStringLiteral("часть имени"));
    name_filter_->setClearButtonEnabled(true);
    name_filter_->setMinimumWidth(160);
    name_filter_->setAccessibleName(QStringLiteral("Имя"));
    name_filter_->setAccessibleDescription(
        QStringLiteral("Показывать попытки учеников, в имени которых есть этот текст"));
    auto *name_label = new QLabel(QStringLiteral("&Имя:"));
    name_label->setBuddy(name_filter_);
    row->addWidget(name_label);
    row->addWidget(name_filter_);

    date_filter_ = new QCheckBox(QStringLiteral("&Даты с"));
    date_filter_->setObjectName(QStringLiteral("date_filter"));
    date_from_ = new QDateEdit;
    date_from_->setObjectName(QStringLiteral("date_from"));
    date_to_ = new QDateEdit;
    date_to_->setObjectName(QStringLiteral("date_to"));
    date_filter_->setAccessibleName(QStringLiteral("Даты с … по"));
    date_filter_->setAccessibleDescription(QStringLiteral("Показывать только попытки между двумя датами"));
    date_from_->setAccessibleName(QStringLiteral("Даты с"));
    date_from_->setAccessibleDescription(QStringLiteral("Первый день показанных попыток"));
    date_to_->setAccessibleName(QStringLiteral("по"));
    date_to_->setAccessibleDescription(QStringLiteral("Последний день показанных попыток"));
    // Both dates start at today and stay disabled until the check box is ticked. show_data() moves
    // them to the first and last day read as long as the filter is off.
    for (QDateEdit *edit : {date_from_, date_to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setEnabled(false);
        edit->setDate(shell_.now().date());
    }
    row->addSpacing(8);
    row->addWidget(date_filter_);
    row->addWidget(date_from_);
    row->addWidget(new QLabel(QStringLiteral("по")));
    row->addWidget(date_to_);

    bank_filter_ = new QComboBox;
    bank_filter_->setObjectName(QStringLiteral("bank_filter"));
    bank_filter_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bank_filter_->setMinimumContentsLength(16);
    bank_filter_->addItem(QStringLiteral("все банки"));
    bank_filter_->setAccessibleName(QStringLiteral("Банк"));
    bank_filter_->setAccessibleDescription(QStringLiteral("Показывать попытки одного банка вопросов или всех"));
    auto *bank_label = new QLabel(QStringLiteral("&Банк:"));
    bank_label->setBuddy(bank_filter_);
    row->addSpacing(8);
    row->addWidget(bank_label);
    row->addWidget(bank_filter_, 1);

    // Shown where the journal holds several classes.
    class_filter_ = new QComboBox;
    class_filter_->setObjectName(QStringLiteral("class_filter"));
    class_filter_->addItem(QStringLiteral("все классы"));
    class_filter_->setAccessibleName(QStringLiteral("Класс"));
    class_filter_->setAccessibleDescription(QStringLiteral("Показывать попытки одного класса или всех"));
    class_label_ = new QLabel(QStringLiteral("&Класс:"));
    class_label_->setBuddy(class_filter_);
    row->addWidget(class_label_);
    row->addWidget(class_filter_);
    // Hidden until show_data() finds several classes.
    class_label_->hide();
    class_filter_->hide();

    selection_ = new QComboBox;
    selection_->setObjectName(QStringLiteral("selection"));
    // The enum value travels as the item's data, and compute_figures() casts it back, so the order
    // of the items may change without changing what a choice means.
    for (const Selection selection : {Selection::first, Selection::last, Selection::best, Selection::all})
        selection_->addItem(selection_text(selection), int(selection));
    selection_->setToolTip(QStringLiteral("Какие попытки берут распределение, вопросы и ответы. Первая попытка "
                                          "каждого ученика показывает, что он знал; следующие — уже тренировка."));
    selection_->setAccessibleName(QStringLiteral("В статистике"));
    selection_->setAccessibleDescription(selection_->toolTip());
    auto *selection_label = new QLabel(QStringLiteral("В &статистике:"));
    selection_label->setBuddy(selection_);
    figures_row->addWidget(selection_label);
    figures_row->addWidget(selection_);

    regrade_ = new QCheckBox(QStringLiteral("&Пересчитать по текущему банку"));
    regrade_->setObjectName(QStringLiteral("regrade"));
    regrade_->setEnabled(false);
    regrade_->setAccessibleName(QStringLiteral("Пересчитать по текущему банку"));
    regrade_->setAccessibleDescription(QStringLiteral("Показать баллы попыток так, как их дают баллы банка сейчас, "
                                                      "рядом с сохранёнными"));
    figures_row->addSpacing(8);
    figures_row->addWidget(regrade_);

    // A filter of the attempts shown, on this row for the room: the
    // statistics never take the unsaved attempts.
    unsaved_filter_ = new QCheckBox(QStringLiteral("Показывать &несохранённые попытки"));
    unsaved_filter_->setObjectName(QStringLiteral("unsaved_filter"));
    unsaved_filter_->setToolTip(QStringLiteral("Показать в журнале и попытки, тест которых завершён, но результат не "
                                               "сохранён: у них нет имени, и в статистику они не входят."));
    unsaved_filter_->setAccessibleName(QStringLiteral("Показывать несохранённые попытки"));
    unsaved_filter_->setAccessibleDescription(unsaved_filter_->toolTip());
    records_row->addWidget(unsaved_filter_);

    // The journal shows these records marked either way; the figures take
    // them only when asked.
    inconsistent_ = new QCheckBox(QStringLiteral("Учитывать несо&гласованные записи"));
    inconsistent_->setObjectName(QStringLiteral("inconsistent"));
    inconsistent_->setToolTip(QStringLiteral("Брать в статистику и записи ответов, помеченные «запись не "
                                             "согласована»: их баллы не сходятся с баллами вопросов, рейтингом, "
                                             "строкой файла учёта или её временем."));
    unlogged_ = new QCheckBox(QStringLiteral("Учитывать записи без строки в &журнале"));
    unlogged_->setObjectName(QStringLiteral("unlogged"));
    unlogged_->setToolTip(QStringLiteral("Брать в статистику и записи ответов, помеченные «нет строки в файле "
                                         "учёта»: в файле учёта результатов такого сохранения нет."));
    inconsistent_->setAccessibleName(QStringLiteral("Учитывать несогласованные записи"));
    unlogged_->setAccessibleName(QStringLiteral("Учитывать записи без строки в журнале"));
    for (QCheckBox *box : {inconsistent_, unlogged_}) {
        box->setAccessibleDescription(box->toolTip());
        records_row->addSpacing(8);
        records_row->addWidget(box);
    }
    figures_row->addStretch(1);
    records_row->addStretch(1);

    auto *reset = new QPushButton(QStringLiteral("Сбросить"));
    reset->setObjectName(QStringLiteral("reset_filters"));
    reset->setToolTip(QStringLiteral("Показать все попытки"));
    reset->setAccessibleName(QStringLiteral("Сбросить отбор"));
    reset->setAccessibleDescription(reset->toolTip());
    row->addWidget(reset);

    // A name is filtered by when the typing pauses, the rest at once; each
    // off the window's thread.
    filter_timer_ = new QTimer(this);
    filter_timer_->setSingleShot(true);
    QObject::connect(filter_timer_, &QTimer::timeout, this, &ResultsWindow::apply_filters);
    // The memory of what was replaced is given back once the window has
    // been idle a while.
    trim_timer_ = new QTimer(this);
    trim_timer_->setSingleShot(true);
    trim_timer_->setInterval(1000);
    QObject::connect(trim_timer_, &QTimer::timeout, this, [this] {
        // While a reading, a figures job or a sort is going on, memory is still in use and about
        // to change, so the timer starts again: the memory is given back at the first tick that
        // finds the window idle.
        if (loading() || figures_pending() || sorting())
            trim_timer_->start();
        else
            give_back_memory();
    });
    const auto changed_now = [this] { filters_changed(0); };
    // Each keystroke restarts the pause, so a name typed quickly is looked up once, not once a
    // letter.
    QObject::connect(name_filter_, &QLineEdit::textChanged, this, [this] { filters_changed(typing_pause_ms); });
    QObject::connect(date_filter_, &QCheckBox::toggled, this, [this](bool on) {
        date_from_->setEnabled(on);
        date_to_->setEnabled(on);
        filters_changed(0);
    });
    // With the date filter off the dates take no part in current_filter(), so a change of them
    // needs no new rows.
    QObject::connect(date_from_, &QDateEdit::dateChanged, this, [this] {
        if (date_filter_->isChecked())
            filters_changed(0);
    });
    QObject::connect(date_to_, &QDateEdit::dateChanged, this, [this] {
        if (date_filter_->isChecked())
            filters_changed(0);
    });
    QObject::connect(bank_filter_, &QComboBox::currentIndexChanged, this, changed_now);
    QObject::connect(class_filter_, &QComboBox::currentIndexChanged, this, changed_now);
    QObject::connect(unsaved_filter_, &QCheckBox::toggled, this, changed_now);
    // These four change what the figures count, not which rows the journal lists, so they skip the
    // search for rows and go straight to the figures.
    QObject::connect(selection_, &QComboBox::currentIndexChanged, this, &ResultsWindow::compute_figures);
    QObject::connect(regrade_, &QCheckBox::toggled, this, &ResultsWindow::compute_figures);
    QObject::connect(inconsistent_, &QCheckBox::toggled, this, &ResultsWindow::compute_figures);
    QObject::connect(unlogged_, &QCheckBox::toggled, this, &ResultsWindow::compute_figures);
    // Only widgets whose value really changes send a signal. Several may do so in a row; the first
    // starts a search for rows and the later ones mark it stale, so they end in one more search
    // rather than one each. The options of the statistics are left as chosen.
    QObject::connect(reset, &QPushButton::clicked, this, [this] {
        name_filter_->clear();
        date_filter_->setChecked(false);
        bank_filter_->setCurrentIndex(0);
        class_filter_->setCurrentIndex(0);
        unsaved_filter_->setChecked(false);
    });
}

// Creates the tabs and the links between them. The order of the add_tab() calls gives each page
// its index, which current_export(), current_table() and current_title() cast to Tab, so the order
// and that enum must be changed together.
void ResultsWindow::create_tabs()
{
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setAccessibleName(QStringLiteral("Вкладки результатов"));
    journal_ = new JournalTab(default_name_);
    distribution_ = new DistributionTab;
    questions_ = new QuestionsTab;
    answers_ = new AnswersTab;
    attempt_ = new AttemptTab;
    topics_ = new TopicsTab;
    // Each tab scrolls where the window is smaller than its tables and
    // charts need at the desktop's font (150 %, or a scale factor of 2).
    const auto add_tab = [this](QWidget *tab, const QString &name, const QString &title) {
        // The page, not the tab, is what tabs_->currentWidget() returns, so code looking for
        // something inside a tab has to search the page's children.
        auto *page = new QScrollArea;
        page->setObjectName(name + QStringLiteral("_page"));
        page->setAccessibleName(QStringLiteral("Вкладка «%1»").arg(title));
        page->setFrameShape(QFrame::NoFrame);
        page->setWidgetResizable(true);
        // The tab's first control takes the focus, not the page: the keys
        // move in its table as before, and the page follows the focus.
        page->setFocusPolicy(Qt::NoFocus);
        page->setWidget(tab);
        tabs_->addTab(page, title);
    };
    add_tab(journal_, QStringLiteral("journal"), QStringLiteral("Журнал"));
    add_tab(distribution_, QStringLiteral("distribution"), QStringLiteral("Распределение"));
    add_tab(questions_, QStringLiteral("questions"), QStringLiteral("Вопросы"));
    add_tab(answers_, QStringLiteral("answers"), QStringLiteral("Ответы"));
    add_tab(attempt_, QStringLiteral("attempt"), QStringLiteral("Попытка"));
    add_tab(topics_, QStringLiteral("topics"), QStringLiteral("Темы"));

    // Choosing an attempt in the journal or in the answers fills the attempt tab at once, without
    // switching to it; only opening one brings the tab to the front.
    QObject::connect(journal_, &JournalTab::attempt_chosen, attempt_, &AttemptTab::show_attempt);
    QObject::connect(answers_, &AnswersTab::attempt_chosen, attempt_,
                     [tab = attempt_](const Attempt *attempt) { tab->show_attempt_from(attempt); });
    // A double click on an attempt opens it.
    const auto open_attempt = [this] { tabs_->setCurrentIndex(attempt_tab); };
    QObject::connect(journal_, &JournalTab::attempt_opened, this, open_attempt);
    QObject::connect(answers_, &AnswersTab::attempt_opened, this, open_attempt);
}

void ResultsWindow::create_status()
{
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setAccessibleName(QStringLiteral("Состояние"));
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("progress"));
    // The range is in thousandths, the unit start_reading() reports in; the two must agree.
    progress_->setRange(0, 1000);
    progress_->setAccessibleName(QStringLiteral("Чтение журнала"));
    progress_->setMaximumWidth(240);
    progress_->hide();
    cancel_ = new QPushButton(QStringLiteral("Отмена"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAccessibleName(QStringLiteral("Отменить чтение журнала"));
    cancel_->hide();
    statusBar()->setAccessibleName(QStringLiteral("Строка состояния"));
    // An ordinary status bar widget is covered while a menu entry's status tip shows and comes
    // back afterwards; the progress bar and the cancel button are permanent, so they stay visible.
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    QObject::connect(cancel_, &QPushButton::clicked, this, &ResultsWindow::cancel_loading);
}

void ResultsWindow::open_log(const QString &log_path)
{
    open_logs({log_path});
}

// Switches to files: the first path is the main log, the rest are read beside it. Clearing the
// server's reader is what makes reload() take the files. An empty list gives an empty log path,
// and reload() then does nothing.
void ResultsWindow::open_logs(const QStringList &log_paths)
{
    server_reader_ = {};
    server_keeper_ = {};
    new_attempts_ = 0;
    log_path_ = log_paths.value(0);
    more_logs_ = log_paths.mid(1);
    reload();
}

// Switches to a server. label stands in for the log path in the messages and in suggested file
// names. Without a keeper the attempts can be viewed but not excluded or restored, as
// update_actions() checks for one.
void ResultsWindow::open_server(const QString &label, ServerReader reader, ServerExclusionKeeper keeper)
{
    server_reader_ = std::move(reader);
    server_keeper_ = std::move(keeper);
    // With nothing read yet the server is asked with an empty filter. If the widgets turn out to
    // ask for something else on the server, apply_filters() notices once the data is shown and
    // reads again.
    server_filter_ = data_ ? current_filter() : JournalFilter();
    new_attempts_ = 0;
    // Counts and notices left from an earlier source must not be added to this one's new attempts.
    news_rows_ = -1;
    news_waiting_ = false;
    log_path_ = label;
    more_logs_.clear();
    reload();
}

// Called when the server has something new. The number of rows shown is noted before reading
// again, and loading_done() takes the new attempts from the difference. A journal read from files
// ignores the call.
void ResultsWindow::attempts_arrived()
{
    if (!server_reader_)
        return;
    if (loading()) {
        // Any number of arrivals during one reading fold into this one flag; loading_done() then
        // reads once more.
        news_waiting_ = true;
        return;
    }
    news_rows_ = data_ ? qint64(data_->journal.rows.size()) : 0;
    reload();
}

// Only the banner and the status line change; data already shown stays, and the next show_data()
// replaces the banner with its own notes or hides it.
void ResultsWindow::show_problem(const QString &text)
{
    banner_->setText(text);
    banner_->show();
    status_->setText(QStringLiteral("Журнал не открыт. Откройте его через «Файл → Открыть журнал…» (Ctrl+O)."));
}

void ResultsWindow::choose_log()
{
    // The dialog starts beside the log opened last, or in the home folder when none has been.
    const QString folder = log_path_.isEmpty() ? QDir::homePath() : QFileInfo(log_path_).absolutePath();
    const QString path = shell_.open_file_name(this, QStringLiteral("Открыть журнал результатов"), folder,
                                               QStringLiteral("Журналы результатов (*.txt);;Все файлы (*)"));
    if (!path.isEmpty())
        open_log(path);
}

// Reads the current source again. A small journal stays on screen while its replacement is read;
// one with at least kept_while_reading_ attempts is first replaced by an empty placeholder, and
// show_figures_step() starts the reading when the tabs have taken that. From here until
// loading_done(), loading() is true in both cases.
void ResultsWindow::reload()
{
    if (log_path_.isEmpty())
        return;
    if (loading()) {
        // The reading under way is told to stop and waited for before another is set. The watcher
        // follows one future at a time, so a reading simply replaced would no longer be waited for
        // by the destructor while it still posts progress to this window.
        cancel_flag_->store(true);
        load_watcher_.waitForFinished();
    }
    // A new flag for each reading: the job holds its own share of it, so a cancel meant for one
    // reading cannot stop the next.
    cancel_flag_ = std::make_shared<CancelFlag>(false);
    loading_ = true;
    progress_->setValue(0);
    progress_->show();
    cancel_->show();
    cancel_->setEnabled(true);
    status_->setText(server_reader_ ? QStringLiteral("Чтение с сервера: %1…").arg(log_path_)
                                    : QStringLiteral("Чтение журнала %1…").arg(native(log_path_)));
    // The server is asked for the rows of the filters shown.
    if (server_reader_ && !read_when_let_go_)
        server_filter_ = data_ ? current_filter() : server_filter_;
    // A school's files read again beside the attempts shown would hold
    // them twice: a large journal is let go of first, and the reading
    // starts once the tabs show the empty one (show_figures_step()).
    if (read_when_let_go_)
        return;
    if (data_ && !placeholder_shown_ && data_->journal.attempts.size() >= kept_while_reading_) {
        // Set before the data is let go of, because show_data() looks at it to decide whether the
        // old data is freed at once or handed to the coming reading.
        read_when_let_go_ = true;
        let_go_of_data();
        return;
    }
    start_reading({});
}

// Starts the reading on a pool thread. replaced holds what that thread is to free first, as
// untyped shared pointers so that journals and figures fit one list. The source is taken from the
// members now, so opening another log while the old one is being let go of makes this read the new
// one.
void ResultsWindow::start_reading(std::vector<std::shared_ptr<const void>> replaced)
{
    // The server's filter, or the files.
    std::function<ResultsData(const ReadProgress &, const CancelFlag *)> read;
    if (server_reader_) {
        // Copies of the reader and the filter go with the job; later changes to the widgets or to
        // the source do not reach a reading under way.
        read = [reader = server_reader_, filter = server_filter_](
                   const ReadProgress &progress, const CancelFlag *cancel) { return reader(filter, progress, cancel); };
    } else {
        read = [loader = loader_, paths = QStringList{log_path_} + more_logs_](
                   const ReadProgress &progress, const CancelFlag *cancel) { return loader(paths, progress, cancel); };
    }
    // The reading reports its progress through queued calls, and only when
    // the shown permille changes; the window waits for it before it goes.
    auto shown = std::make_shared<std::atomic<int>>(-1);
    // The counter starts at -1, which no permille equals, so the first report is shown even when
    // it is 0.
    load_watcher_.setFuture(QtConcurrent::run([this, read = std::move(read), cancel = cancel_flag_, shown,
                                               default_name = default_name_, replaced = std::move(replaced)]() mutable {
        // The journal let go of is freed, and its memory given back, before
        // the journal is read again.
        if (!replaced.empty()) {
            // This frees the old journal only if these are its last holders, which is why the
            // reading waits until the tabs show the placeholder.
            replaced.clear();
            give_back_memory_now();
        }
        const ReadProgress progress = [this, shown](qint64 done, qint64 total) {
            // For example, 512 of 4096 gives 512 * 1000 / 4096 = 125, shown as an eighth of the
            // bar. An unknown total of 0 gives 0 instead of a division by zero, and a count past
            // the total stays at 1000.
            const int permille = total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0;
            if (shown->exchange(permille) != permille)
                QMetaObject::invokeMethod(
                    this, [this, permille] { show_progress(permille); }, Qt::QueuedConnection);
        };
        Reading reading{std::make_shared<ResultsData>(read(progress, cancel.get())), {}, {}};
        ResultsData &data = *reading.data;
        // A cancelled reading goes back without counts or days; loading_done() checks the flag
        // before it looks at either.
        if (data.cancelled)
            return reading;
        set_default_name(data, default_name);
        // A pass over a school's rows each: here rather than on the
        // window's thread.
        reading.counts = count_rows(data);
        // The data is still this thread's own here, so it may be completed. From show_data() on it
        // is shared as const with the jobs, which read it without locks, and must not be changed
        // again.
        data.students = std::make_shared<const StudentRows>(index_students(data.journal));
        for (const JournalRow &row : data.journal.rows)
            reading.days.take(row.date);
        return reading;
    }));
}

// Puts an empty journal in place of the one shown and leaves the old one in let_go_ for
// start_reading(). The placeholder goes through the same stages as real data, since each tab has
// to drop its hold on the old journal before the memory can be freed.
void ResultsWindow::let_go_of_data()
{
    // What the filters and the title take of the data, without a bank's
    // questions or an attempt: the bank and class chosen stay chosen.
    const ResultsData &shown = *data_;
    auto kept = std::make_shared<ResultsData>();
    kept->log_path = shown.log_path;
    kept->default_name = shown.default_name;
    kept->records_path = shown.records_path;
    kept->server = shown.server;
    // Copying a whole part would take more than its names along; show_data() needs only these two
    // for the title. The errors stay behind as well, so the banner is hidden while the journal is
    // read again.
    for (const LogPart &part : shown.parts) {
        LogPart named;
        named.log_path = part.log_path;
        named.class_name = part.class_name;
        kept->parts.push_back(std::move(named));
    }
    kept->classes = shown.classes;
    // The path alone is enough to fill the bank filter and find the chosen item again.
    for (const BankFile &bank : shown.banks) {
        BankFile named;
        named.path = bank.path;
        kept->banks.push_back(std::move(named));
    }
    // show_data() hands this list to exclusions_, which count_excluded() and update_actions()
    // dereference, so the placeholder needs it too.
    kept->exclusions = shown.exclusions;
    kept->no_student_by = shown.no_student_by;
    // Nothing to count in an empty journal.
    show_data(std::move(kept), {}, {});
    // Set after show_data(), which clears the flag. The actions are then updated a second time,
    // because the first time they took the placeholder for a real journal.
    placeholder_shown_ = true;
    update_actions();
}

// Sets the number of attempts from which a journal is let go of before it is read again. The limit
// itself counts: at 1000, a journal of 1000 attempts is let go of and one of 999 stays on screen.
// At 0 even an empty one is.
void ResultsWindow::set_kept_while_reading(size_t attempts)
{
    kept_while_reading_ = attempts;
}

// A flag of its own rather than the watcher's state: it also covers the time when the old journal
// is being let go of and no reading has started yet.
bool ResultsWindow::loading() const
{
    return loading_;
}

// Only asks for the stop; the reading ends when it looks at the flag, and loading_done() tells the
// user. While a journal is still being let go of, the flag waits for the reading, which then
// starts already cancelled.
void ResultsWindow::cancel_loading()
{
    if (cancel_flag_)
        cancel_flag_->store(true);
    cancel_->setEnabled(false);
    status_->setText(QStringLiteral("Чтение прерывается…"));
}

// Reports are queued, so one can arrive after loading_done() has hidden the bar; it is then
// ignored.
void ResultsWindow::show_progress(int permille)
{
    if (progress_->isVisible())
        progress_->setValue(permille);
}

// Takes the result of a reading. A cancelled one leaves the data shown as it is; otherwise the new
// data is shown, and a reading that arrivals asked for meanwhile is started.
void ResultsWindow::loading_done()
{
    loading_ = false;
    progress_->hide();
    cancel_->hide();
    // Taken out of the future: a future left holding the data would free it
    // on this thread when the next reading is set going.
    Reading reading = load_watcher_.future().takeResult();
    const std::shared_ptr<ResultsData> &data = reading.data;
    // The banner is used only when no real journal is on screen, to say how to get one; with the
    // earlier journal still shown, the status line is enough.
    if (data->cancelled) {
        if (!data_ || placeholder_shown_) {
            banner_->setText(QStringLiteral("Чтение журнала %1 отменено. Чтобы прочитать его, выберите «Файл → "
                                            "Обновить» (F5).")
                                 .arg(native(log_path_)));
            banner_->show();
        }
        status_->setText(QStringLiteral("Чтение отменено."));
        news_rows_ = -1;
        Q_EMIT loaded();
        return;
    }
    // With 120 rows noted by attempts_arrived() and 123 read now, 3 are added to the count. A
    // journal that became shorter adds nothing, and -1 means the reading was not started by an
    // arrival. A log that failed to read is not counted.
    if (news_rows_ >= 0 && data->parts.size() > 0 && data->log_error.isEmpty())
        new_attempts_ += std::max<qint64>(qint64(data->journal.rows.size()) - news_rows_, 0);
    news_rows_ = -1;
    show_data(data, reading.counts, reading.days);
    Q_EMIT loaded();
    // The flag is cleared before the call, since attempts_arrived() starts a new reading, during
    // which further arrivals may set it again.
    if (std::exchange(news_waiting_, false))
        attempts_arrived();
}

// Makes data the journal shown: title, banner, tabs and filter choices change here, at once, while
// rows and figures follow through filters_changed(). counts and days were worked out by the
// reading. Also called with the placeholder, by let_go_of_data().
void ResultsWindow::show_data(std::shared_ptr<const ResultsData> data, const RowCounts &counts, const DayRange &days)
{
    // What was shown is freed off the window's thread, once the tabs show
    // the new data.
    placeholder_shown_ = false;
    // The old data and figures are moved to locals so that they outlive the switch: the tabs may
    // go on using them until they are given the new data below. figures_ is null from here on,
    // which keeps the exports disabled and the next query from building on old figures.
    std::shared_ptr<const ResultsData> replaced_data = std::move(data_);
    std::shared_ptr<const ResultsView> replaced_figures = std::move(figures_);
    // Figures still being shown tab by tab are of the data replaced.
    ++figures_generation_;
    for (std::shared_ptr<const ResultsView> &replaced : replaced_figures_)
        release_elsewhere(std::move(replaced));
    replaced_figures_.clear();
    data_ = std::move(data);
    exclusions_ = data_->exclusions;
    // Needs both data_ and exclusions_ to be the new ones, as it matches the one against the
    // other.
    count_excluded();
    const ResultsData &results = *data_;
    journal_counts_ = counts;
    QStringList log_names{QFileInfo(results.log_path).fileName()};
    // Starts at 1 because the first log's name is in the list already.
    for (size_t k = 1; k < results.parts.size(); ++k)
        log_names << QFileInfo(results.parts[k].log_path).fileName();
    setWindowTitle(QStringLiteral("Kvizard. Результаты — %1")
                       .arg(results.server.isEmpty() ? log_names.join(QStringLiteral(", ")) : results.server));

    QStringList notes;
    const QString log_only = QStringLiteral("Показан журнал: дата, время, имя и рейтинг каждой попытки; вопросы, "
                                            "ответы и попытки видны только по записям ответов.");
    // The first log's, then those of the other classes' logs.
    LogPart first;
    // The first log's state is held in the results themselves, not taken from their parts; copied
    // into a part of its own, it goes through the same loop as the others.
    first.log_path = results.log_path;
    first.records_path = results.records_path;
    first.log_error = results.log_error;
    first.records_off = results.records_off;
    first.records_error = results.records_error;
    first.log_lines = results.log_lines;
    first.record_lines = results.record_lines;
    std::vector<const LogPart *> parts{&first};
    for (size_t k = 1; k < results.parts.size(); ++k)
        parts.push_back(&results.parts[k]);
    for (const LogPart *part : parts) {
        // The number of lines tells a log that gave nothing from one that broke off: an error with
        // 0 lines says it could not be read, an error after 40 lines says it was not read whole.
        // The record file is told apart in the same way below.
        if (!part->log_error.isEmpty())
            notes << (part->log_lines == 0 ? QStringLiteral("Журнал %1 не удалось прочитать: %2.")
                                           : QStringLiteral("Журнал %1 прочитан не весь: %2."))
                         .arg(native(part->log_path), part->log_error);
        if (!part->records_off.isEmpty())
            notes << QStringLiteral("Ответы учеников не записываются: %1. %2").arg(part->records_off, log_only);
        if (!part->records_error.isEmpty())
            notes << (part->record_lines == 0 ? QStringLiteral("Файл ответов %1 не удалось прочитать: %2. %3")
                                                    .arg(native(part->records_path), part->records_error, log_only)
                                              : QStringLiteral("Файл ответов %1 прочитан не весь: %2.")
                                                    .arg(native(part->records_path), part->records_error));
    }
    banner_->setText(notes.join(u'\n'));
    banner_->setVisible(!notes.isEmpty());

    journal_->show_data(data_);
    attempt_->show_data(data_);
    // The figures tabs show the last figures until the new ones come.
    questions_->drop_view();
    answers_->drop_view();

    // The banks, each by its file's name, or by its path where two names
    // are the same.
    const QVariant chosen_bank = bank_filter_->currentData();
    {
        // Clearing and refilling the box changes its index several times, and each change would
        // start a search for rows. The one search needed is asked for at the end, by
        // filters_changed().
        const QSignalBlocker blocker(bank_filter_);
        bank_filter_->clear();
        bank_filter_->addItem(QStringLiteral("все банки"));
        QStringList names;
        for (const BankFile &bank : results.banks)
            names << QFileInfo(bank.path).fileName();
        for (size_t k = 0; k < results.banks.size(); ++k) {
            const QString &path = results.banks[k].path;
            // With 5a/history.txt, 5b/history.txt and algebra.txt, the first two are listed by
            // their paths and the third by its name alone.
            const QString name = names.count(names[qsizetype(k)]) > 1 ? native(path) : names[qsizetype(k)];
            bank_filter_->addItem(name, path);
            // Item 0 stands for all banks, so bank k is item k + 1.
            bank_filter_->setItemData(int(k) + 1, native(path), Qt::ToolTipRole);
        }
        // The choice is found again by its path, not by its position, which may have moved. A bank
        // no longer in the journal gives -1, and max() turns that into item 0, all banks.
        const int again = chosen_bank.isValid() ? bank_filter_->findData(chosen_bank) : -1;
        bank_filter_->setCurrentIndex(std::max(again, 0));
    }

    // The classes, by their names; the filter only where there are several.
    const QVariant chosen_class = class_filter_->currentData();
    {
        const QSignalBlocker blocker(class_filter_);
        class_filter_->clear();
        class_filter_->addItem(QStringLiteral("все классы"));
        for (const QString &name : results.classes)
            class_filter_->addItem(name, name);
        // As for the banks, a class that is gone falls back to all classes.
        const int again = chosen_class.isValid() ? class_filter_->findData(chosen_class) : -1;
        class_filter_->setCurrentIndex(std::max(again, 0));
        class_filter_->setVisible(several_classes(results));
        class_label_->setVisible(several_classes(results));
    }

    // The date filter's range covers the dates read.
    if (days.first.isValid() && !date_filter_->isChecked()) {
        // The dates are moved only while the filter is off, so a range the user has set is kept.
        const QSignalBlocker from(date_from_);
        const QSignalBlocker to(date_to_);
        date_from_->setDate(days.first);
        date_to_->setDate(days.last);
    }

    update_actions();
    // rows_done() chooses the first row once for each new journal; a mere change of filter leaves
    // the choice to the journal.
    choose_first_row_ = true;
    // The rows are found on a timer: their task's end, posted while this
    // ran, was handled in the same pass, and at a million attempts the two
    // held the window's thread past 100 ms.
    filters_changed(1);
    if (read_when_let_go_) {
        // Neither is freed here: the reading frees them on its own thread, before it takes memory
        // for the new journal.
        let_go_.push_back(std::move(replaced_figures));
        let_go_.push_back(std::move(replaced_data));
        return;
    }
    release_elsewhere(std::move(replaced_figures));
    release_elsewhere(std::move(replaced_data));
    trim_timer_->start();
}

// Reads the widgets into a filter. Dates are set only when the check box is on and a bank only
// when one is chosen; item 0 of the class box gives an empty name. Jobs get the copy made here,
// since widgets may not be read from another thread.
JournalFilter ResultsWindow::current_filter() const
{
    JournalFilter filter;
    filter.name_part = name_filter_->text();
    if (date_filter_->isChecked()) {
        filter.from = date_from_->date();
        filter.to = date_to_->date();
    }
    const QVariant bank = bank_filter_->currentData();
    if (bank.isValid())
        filter.bank = bank.toString();
    filter.class_name = class_filter_->currentData().toString();
    filter.unsaved = unsaved_filter_->isChecked();
    return filter;
}

// Filters at once for a pause of 0 or less, otherwise when the pause has passed without another
// change. Before any data is shown it does nothing, and show_data() filters then.
void ResultsWindow::filters_changed(int pause_ms)
{
    if (!data_)
        return;
    if (pause_ms <= 0) {
        apply_filters();
        return;
    }
    // Set at the start of the pause, not at its end: the figures no longer match the filter on
    // screen, so exports are held back from now on.
    rows_waiting_ = true;
    update_actions();
    filter_timer_->start(pause_ms);
}

// Starts the search for the rows of the current filter. Called by the timer, directly for a change
// that needs no pause, and again by rows_done() when its rows are out of date.
void ResultsWindow::apply_filters()
{
    if (!data_)
        return;
    // What the server is asked has changed: it is read again, and the
    // rows are then those of what it gave.
    if (server_reader_ && !same_on_server(current_filter(), server_filter_)) {
        // A pause still running would ask for the same thing again after the reading has begun.
        filter_timer_->stop();
        reload();
        return;
    }
    // Whatever filter changed: its rows, then its figures.
    filter_timer_->stop();
    rows_waiting_ = true;
    update_actions();
    if (rows_watcher_.isRunning()) {
        // A running search cannot be stopped; rows_done() drops what it finds and comes back here,
        // where the filter is read afresh. Ten changes during one search therefore cost one more
        // search.
        rows_stale_ = true;
        return;
    }
    rows_stale_ = false;
    // The filter and the data of the search are remembered, so that rows_done() can tell whether
    // its rows still belong to the journal shown, and can hand the journal the filter they were
    // found with.
    rows_filter_ = current_filter();
    rows_data_ = data_;
    rows_watcher_.setFuture(
        QtConcurrent::run([data = data_, filter = rows_filter_] { return rows_passing(data->journal, filter); }));
}

// Shows the rows found, if they are still wanted, and goes on to the figures. While the typing
// pause runs, the rows are dropped and rows_waiting_ stays set, because the timer will start
// another search.
void ResultsWindow::rows_done()
{
    std::vector<size_t> rows = rows_watcher_.future().takeResult();
    // A name still being typed is filtered by when the pause comes.
    if (filter_timer_->isActive())
        return;
    // Row numbers are positions in one journal; used with another they would point at other
    // attempts or past its end.
    if (rows_stale_ || rows_data_ != data_) {
        apply_filters();
        return;
    }
    journal_->show_rows(rows_filter_, std::move(rows));
    rows_waiting_ = false;
    if (choose_first_row_) {
        choose_first_row_ = false;
        journal_->choose_first_row();
    }
    update_status();
    Q_EMIT rows_shown();
    // The figures come after the rows, so that both are of the same filter: a change since the
    // search began would have led back to apply_filters() above.
    compute_figures();
}

// The bank a regrade or a report is about: the one chosen, or with all banks chosen the only one
// there is. Null when the journal has no bank, or several and none is chosen.
const BankFile *ResultsWindow::chosen_bank() const
{
    if (!data_)
        return nullptr;
    const QVariant chosen = bank_filter_->currentData();
    if (chosen.isValid())
        return data_->bank(chosen.toString());
    return data_->banks.size() == 1 ? &data_->banks.front() : nullptr;
}

// Starts the figures for the current filter and options. figures_waiting_ stays set until the last
// tab has taken them. A call during a running job only marks it stale, as in apply_filters().
void ResultsWindow::compute_figures()
{
    if (!data_)
        return;
    figures_waiting_ = true;
    update_actions();
    if (figures_watcher_.isRunning()) {
        figures_stale_ = true;
        return;
    }
    figures_stale_ = false;
    ResultsQuery query;
    query.filter = current_filter();
    query.selection = Selection(selection_->currentData().toInt());
    query.regrade = regrade_->isChecked();
    query.inconsistent = inconsistent_->isChecked();
    query.unlogged = unlogged_->isChecked();
    // The window's own list rather than the one read with the data: keep_exclusions() replaces it
    // without reading the journal again.
    query.exclusions = exclusions_;

    // A regrade needs one bank whose file can be read now.
    const BankFile *bank = chosen_bank();
    // A bank can be named by the attempts while its file cannot be read; it serves as a filter but
    // has no points to regrade by.
    if (bank && !bank->bank)
        bank = nullptr;
    regrade_->setEnabled(bank != nullptr);
    regrade_->setToolTip(
        bank ? QStringLiteral("Показать попытки, пересчитанные по баллам ответов, которые банк %1 даёт сейчас, рядом "
                              "с баллами при сохранении. Журнал и записи ответов не меняются.")
                   .arg(native(bank->path))
             : QStringLiteral("Пересчёт идёт по одному банку, файл которого можно прочитать: выберите банк."));
    // The last figures, whose changes and regrade run_query takes while they
    // are of this bank.
    ++figures_started_;
    figures_watcher_.setFuture(QtConcurrent::run([data = data_, query, previous = figures_] {
        return std::make_shared<const ResultsView>(run_query(data, query, previous));
    }));
}

// True from a change until its figures are in every tab. The typing pause and the search for rows
// count too, since the figures depend on them.
bool ResultsWindow::figures_pending() const
{
    return figures_waiting_ || rows_waiting_;
}

bool ResultsWindow::sorting() const
{
    return journal_->sorting() || questions_->sorting() || answers_->sorting() || topics_->sorting();
}

// Takes the figures of a finished job and begins to show them. Figures of older choices or of a
// replaced journal are dropped and computed again.
void ResultsWindow::figures_done()
{
    // Taken out of the future, as the data is.
    const std::shared_ptr<const ResultsView> figures = figures_watcher_.future().takeResult();
    if (figures_stale_ || figures->data != data_) {
        compute_figures();
        return;
    }
    // The exports and the report take the figures shown; the tabs that
    // look rows up in them later keep them too. The figures replaced are
    // freed once the tabs have let them go, off the window's thread: a
    // school's matrix or regrade takes a while to free.
    replaced_figures_.push_back(std::move(figures_));
    figures_ = figures;
    // Notes which job these figures come from; the last step compares it with the number of the
    // job started last.
    figures_shown_of_ = figures_started_;
    ++figures_generation_;
    figures_step_ = 0;
    show_figures_step();
}

// Gives the figures to one tab and queues itself for the next, starting from the step
// figures_done() set to 0. The last step frees what was replaced, starts a reading that waited for
// it and lets the actions be used again.
void ResultsWindow::show_figures_step()
{
    // Each tab takes the figures in an event of its own, so that the
    // window answers between them.
    switch (figures_step_++) {
    case 0:
        distribution_->show_view(*figures_);
        break;
    case 1:
        journal_->show_view(*figures_);
        break;
    case 2:
        attempt_->show_view(*figures_);
        break;
    case 3:
        questions_->show_view(figures_);
        break;
    case 4:
        answers_->show_view(figures_);
        break;
    default:
        topics_->show_view(figures_);
        if (read_when_let_go_) {
            // The figures replaced hold the journal let go of: the reading
            // frees them first.
            read_when_let_go_ = false;
            // A view keeps a pointer to the data it was computed from, so one view left over would
            // keep the whole old journal in memory during the reading.
            for (std::shared_ptr<const ResultsView> &replaced : replaced_figures_)
                let_go_.push_back(std::move(replaced));
            replaced_figures_.clear();
            // The exchange empties the member as it hands the list over; a copy left in let_go_
            // would keep the old journal alive.
            start_reading(std::exchange(let_go_, {}));
        }
        for (std::shared_ptr<const ResultsView> &replaced : replaced_figures_)
            release_elsewhere(std::move(replaced));
        replaced_figures_.clear();
        trim_timer_->start();
        // Figures asked for while these were shown tab by tab are still to
        // come, even where their job has ended before its result is taken.
        figures_waiting_ = figures_watcher_.isRunning() || figures_shown_of_ != figures_started_;
        update_actions();
        Q_EMIT figures_shown();
        return;
    }
    // New data or newer figures raise the generation, and a step queued before that then does
    // nothing. Without the check, two chains of steps would share figures_step_ and some tabs
    // would be passed over.
    QTimer::singleShot(0, this, [this, generation = figures_generation_] {
        if (generation == figures_generation_)
            show_figures_step();
    });
}

// Sets the menu entries from the state of the window. It has to be called after each change to the
// data, the waiting flags, the exclusions or the server's job, as nothing else keeps the entries
// up to date.
void ResultsWindow::update_actions()
{
    // Every table exported is of the view of the filters shown.
    const bool shown = data_ && !placeholder_shown_;
    const bool figures = shown && figures_ && !figures_pending();
    export_->setEnabled(figures);
    report_pdf_->setEnabled(figures);
    print_->setEnabled(figures);
    mistakes_->setEnabled(figures);
    chosen_mistakes_->setEnabled(figures);
    // A server's attempts are left out on the server, not in a file
    // beside a log it does not have; one change at a time.
    const bool kept = shown && (data_->server.isEmpty() || (server_keeper_ && !keeping_watcher_.isRunning()));
    exclude_->setEnabled(kept);
    restore_->setEnabled(kept && !exclusions_->empty());
}

// Leaves the chosen attempts out of the figures, for a reason the user types. Unsaved attempts and
// those already excluded are passed over; if none is left, the user is told why. Cancelling the
// question changes nothing.
void ResultsWindow::exclude_chosen()
{
    if (!data_)
        return;
    // Each attempt once, by any of its saves; an attempt never saved is
    // left out of the figures anyway.
    const Journal &journal = data_->journal;
    std::vector<const Attempt *> chosen;
    bool unsaved = false;
    // The same index serves rows and attempts: the two lists of a journal run in parallel.
    for (const size_t k : journal_->chosen_rows()) {
        if (journal.rows[k].kind == RowKind::unsaved)
            unsaved = true;
        else if (!exclusions_->find(journal.attempts[k]))
            chosen.push_back(&journal.attempts[k]);
    }
    if (chosen.empty()) {
        shell_.tell(this,
                    unsaved ? QStringLiteral("Несохранённая попытка и так не входит в показатели.")
                            : QStringLiteral("Выберите в журнале попытку, которую не нужно учитывать в показателях."),
                    false);
        return;
    }
    QString reason;
    const QString label = chosen.size() == 1
        ? QStringLiteral("Попытка «%1» не будет входить в показатели. Почему (например, «писал за соседа», «начат "
                         "по ошибке»)?")
              .arg(chosen.front()->name)
        : QStringLiteral("Выбранные попытки (%1) не будут входить в показатели. Почему?").arg(chosen.size());
    if (!shell_.ask_text(this, QStringLiteral("Исключить попытку"), label, reason))
        return;
    std::vector<Exclusion> added;
    // Taken once, so that the attempts excluded together carry the same time.
    const QDateTime now = shell_.now();
    for (const Attempt *attempt : chosen)
        added.push_back(exclusion_of(*attempt, reason.simplified(), now));
    // A server gets only the entries added; a file is written whole, so there the new entries are
    // joined to those it has.
    if (!data_->server.isEmpty()) {
        keep_on_server(std::move(added), {});
        return;
    }
    std::vector<Exclusion> entries = exclusions_->entries();
    entries.insert(entries.end(), added.begin(), added.end());
    keep_exclusions(entries);
}

// Counts the chosen excluded attempts again, by taking their entries off the list. As with
// excluding, a server is sent only the entries concerned and a file gets the whole list that
// remains.
void ResultsWindow::restore_chosen()
{
    if (!data_)
        return;
    const Journal &journal = data_->journal;
    std::vector<const Exclusion *> back;
    for (const size_t k : journal_->chosen_rows())
        if (const Exclusion *entry = exclusions_->find(journal.attempts[k]);
            entry && journal.rows[k].kind != RowKind::unsaved)
            back.push_back(entry);
    if (back.empty()) {
        shell_.tell(this, QStringLiteral("Среди выбранных попыток нет исключённых: они уже входят в показатели."),
                    false);
        return;
    }
    if (!data_->server.isEmpty()) {
        std::vector<Exclusion> put_back;
        // Two chosen rows can lead to one entry, so an entry with the same attempt and log line as
        // one already taken is not sent twice.
        for (const Exclusion *entry : back)
            if (std::find_if(put_back.begin(), put_back.end(),
                             [entry](const Exclusion &taken) {
                                 return taken.attempt == entry->attempt && taken.log_line == entry->log_line;
                             })
                == put_back.end())
                put_back.push_back(*entry);
        keep_on_server({}, std::move(put_back));
        return;
    }
    std::vector<Exclusion> entries;
    // Entries are compared by address, which works because find() was asked of this same list;
    // pointers into another copy of it would match nothing.
    for (const Exclusion &entry : exclusions_->entries())
        if (std::find(back.begin(), back.end(), &entry) == back.end())
            entries.push_back(entry);
    keep_exclusions(entries);
}

// Sends a change to the server off the window's thread; kept_on_server() takes the answer. It
// returns without a message when there is no keeper or a change is under way, a state in which
// update_actions() has disabled the entries.
void ResultsWindow::keep_on_server(std::vector<Exclusion> left_out, std::vector<Exclusion> put_back)
{
    if (!server_keeper_ || keeping_watcher_.isRunning())
        return;
    status_->setText(QStringLiteral("Список исключённых попыток сохраняется на сервере…"));
    keeping_watcher_.setFuture(
        QtConcurrent::run([keeper = server_keeper_, left_out = std::move(left_out), put_back = std::move(put_back)] {
            return keeper(left_out, put_back);
        }));
    // Called after the job has been set, so that the watcher counts as running and both entries
    // are disabled until it ends.
    update_actions();
}

// The list shown is not changed before the server has answered. On success the journal is read
// again and brings the server's list with it; on an error the old list stays and the status line
// loses its note about saving.
void ResultsWindow::kept_on_server()
{
    const std::optional<QString> error = keeping_watcher_.result();
    update_actions();
    if (error) {
        update_status();
        shell_.tell(this, QStringLiteral("Список исключённых попыток на сервере не изменён: %1.").arg(*error), true);
        return;
    }
    // What the server keeps now, and the figures without the attempts.
    reload();
}

// Writes the whole list for a journal read from files, then uses it. The file comes first: if it
// cannot be written, exclusions_ stays as it was and the window does not show a change that would
// be gone at the next reading. The journal itself is not read again, only the figures are computed
// anew.
bool ResultsWindow::keep_exclusions(const std::vector<Exclusion> &entries)
{
    QString written;
    if (const std::optional<QString> error =
            save_exclusions(data_->log_path, shell_.data_folder(), entries, &written)) {
        shell_.tell(this, QStringLiteral("Список исключённых попыток не сохранён: %1.").arg(*error), true);
        return false;
    }
    // --report finds the file beside the log by itself, and this one only
    // when named.
    if (written != exclusions_path(data_->log_path))
        shell_.tell(this,
                    QStringLiteral("В папку журнала записать нельзя, поэтому список исключённых попыток сохранён в "
                                   "%1. Для kvizard --report укажите этот файл в --exclusions.")
                        .arg(native(written)),
                    false);
    // A new list is put in place instead of changing the old one, which a running figures job may
    // still be reading.
    exclusions_ = std::make_shared<const Exclusions>(entries);
    count_excluded();
    update_actions();
    update_status();
    compute_figures();
    return true;
}

// Counts the excluded attempts for the status line. Only rows of the kind save are counted; an
// unsaved row is not, whatever the list holds.
void ResultsWindow::count_excluded()
{
    excluded_attempts_ = 0;
    if (exclusions_->empty())
        return;
    const Journal &journal = data_->journal;
    for (size_t k = 0; k < journal.rows.size(); ++k)
        if (journal.rows[k].kind == RowKind::save && exclusions_->find(journal.attempts[k]))
            ++excluded_attempts_;
}

bool ResultsWindow::regrade_shown() const
{
    return figures_ && figures_->regrade_on;
}

QString ResultsWindow::filter_note() const
{
    // The namespace is needed: inside the class the plain name means this method, which hides the
    // free function of the same name.
    return kvizard::filter_note(current_filter());
}

// The table of the current tab as an export writes it: from the figures, with the rows in the
// order the tab shows them. Without data or figures it is empty. The attempt tab alone is built
// from its own source and has its notes added here.
Table ResultsWindow::current_export() const
{
    if (!data_ || !figures_)
        return {};
    const ResultsView &view = *figures_;
    switch (Tab(tabs_->currentIndex())) {
    case journal_tab: {
        // The journal tab can show the class by its list instead of the attempts; the export is
        // then the summary, and the order of the journal's rows plays no part.
        if (journal_->class_shown())
            return view_file_table(view, ViewTable::summary);
        const std::vector<size_t> rows = journal_->row_order();
        return view_file_table(view, ViewTable::journal, &rows);
    }
    case distribution_tab:
        return view_file_table(view, ViewTable::figures);
    case questions_tab: {
        const std::vector<size_t> rows = questions_->row_order();
        return view_file_table(view, ViewTable::questions, &rows);
    }
    case answers_tab: {
        const std::vector<size_t> rows = answers_->row_order();
        return view_file_table(view, ViewTable::matrix, &rows);
    }
    case topics_tab: {
        const std::vector<size_t> rows = topics_->row_order();
        return view_file_table(view, ViewTable::topics, &rows);
    }
    case attempt_tab:
        break;
    }
    Table table = file_table(*attempt_->source(), shown::files);
    // A server's journal has no log or record file to name as its source, so its notes are made
    // from the data.
    table.notes = data_->server.isEmpty() ? source_notes(data_->log_path, data_->records_path, data_->records_off)
                                          : data_source_notes(*data_);
    table.notes.push_back(QStringLiteral("Таблица: %1").arg(table.name));
    table.notes.push_back(filter_note());
    // The heading above the table, as plain text.
    table.notes.push_back(QTextDocumentFragment::fromHtml(attempt_->heading()->text())
                              .toPlainText()
                              .replace(u'\n', QStringLiteral("; ")));
    return table;
}

// For the log 5b.autumn.txt, what "журнал" and extension xlsx this gives "5b.autumn — журнал.xlsx"
// in the documents folder: only the last suffix of the log is cut off. The three parts are put in
// by one arg() call, so a % in a log's name is not taken for a place to fill.
QString ResultsWindow::suggested_file(const QString &what, const QString &extension) const
{
    const QFileInfo log(data_ ? data_->log_path : log_path_);
    return QDir(shell_.documents_folder())
        .filePath(QStringLiteral("%1 — %2.%3").arg(log.completeBaseName(), what, extension));
}

// Writes the bytes of a finished export and tells how it went, in the status line on success and
// in a message on failure. The refusal is checked first, so a refused path is not touched.
bool ResultsWindow::write_export(const QString &path, const QByteArray &bytes)
{
    // The dialog has asked before replacing a file, so a link at the name
    // is replaced too; never the files the window reads, a device or a
    // pipe. What is written holds the class's names: the teacher's alone.
    const QStringList inputs = data_ ? QStringList{data_->log_path, data_->records_path} : QStringList{};
    std::optional<QString> error = output_refusal(path, true, inputs);
    if (!error)
        error = write_output(path, bytes, Readers::owner);
    if (error) {
        shell_.tell(this, QStringLiteral("Не удалось записать файл %1: %2").arg(native(path), *error), true);
        return false;
    }
    status_->setText(QStringLiteral("Записан файл %1.").arg(native(path)));
    return true;
}

// Exports the current tab as XLSX or CSV. The suffix typed decides the format; the filter chosen
// in the dialog decides only when the suffix is neither of the two.
void ResultsWindow::export_view()
{
    if (!data_)
        return;
    const QString title = current_title();
    const QString xlsx_filter = QStringLiteral("Книга Excel (*.xlsx)");
    const QString csv_filter = QStringLiteral("CSV для таблиц, «;» между полями (*.csv)");
    // Set beforehand, so that a dialog that reports no filter leads to a workbook.
    QString chosen = xlsx_filter;
    QString path = shell_.save_file_name(this, QStringLiteral("Экспорт таблицы «%1»").arg(title),
                                         suggested_file(title.toLower(), QStringLiteral("xlsx")),
                                         xlsx_filter + QStringLiteral(";;") + csv_filter, &chosen);
    if (path.isEmpty())
        return;
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"csv" && suffix != u"xlsx") {
        // The suffix is added, not exchanged: "marks.txt" with the CSV filter becomes
        // "marks.txt.csv", while "marks.CSV" is kept as it is, since the comparison is made in
        // lower case.
        suffix = chosen == csv_filter ? QStringLiteral("csv") : QStringLiteral("xlsx");
        path += u'.' + suffix;
    }
    const Table table = current_export();
    QByteArray bytes;
    if (suffix == u"csv") {
        bytes = csv_bytes(table);
    } else {
        // Composing a workbook can fail, unlike the CSV above; the user is then told and no file
        // is written.
        const Outcome<QByteArray> workbook = xlsx_bytes(table);
        if (!workbook) {
            shell_.tell(
                this, QStringLiteral("Не удалось составить книгу %1: %2").arg(native(path), workbook.failure().message),
                true);
            return;
        }
        bytes = workbook.value();
    }
    write_export(path, bytes);
}

// The report lists the class in the order of the journal's rows, so sorting the journal sorts the
// report too. Its last note names the filter the figures were taken with.
ClassReport ResultsWindow::current_report() const
{
    if (!figures_)
        return {};
    ClassReport report = class_report(*figures_, journal_->row_order());
    report.notes.append(filter_note() + u'.');
    return report;
}

// The check before a report or the sheets of mistakes. It also ensures that data_ and figures_ are
// set, which its callers rely on. A journal without any bank passes; one with several needs a
// choice, and the user is told so.
bool ResultsWindow::report_can_be_made()
{
    if (!data_ || !figures_)
        return false;
    if (!chosen_bank() && data_->banks.size() > 1) {
        shell_.tell(this,
                    QStringLiteral("В журнале попытки разных банков. Отчёт — по одному тесту: выберите банк в "
                                   "фильтре «Банк»."),
                    false);
        return false;
    }
    return true;
}

void ResultsWindow::save_report()
{
    if (!report_can_be_made())
        return;
    const QString path = shell_.save_file_name(this, QStringLiteral("Сохранить отчёт по тесту"),
                                               suggested_file(QStringLiteral("отчёт"), QStringLiteral("pdf")),
                                               QStringLiteral("Документ PDF (*.pdf)"), nullptr);
    if (path.isEmpty())
        return;
    write_export(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".pdf") : path,
                 class_report_pdf(current_report()));
}

// The report is made once and stays alive through print(), whose callback refers to it while
// painting the pages.
void ResultsWindow::print_report()
{
    if (!report_can_be_made())
        return;
    const ClassReport report = current_report();
    QString error;
    const bool printed = shell_.print(
        this, QStringLiteral("Отчёт по тесту"),
        [&report](QPagedPaintDevice &device) { paint_class_report(report, device); }, error);
    // Cancelling the print dialog leaves error empty, so nothing is said; a message appears only
    // when printing really failed.
    if (printed)
        status_->setText(QStringLiteral("Отчёт отправлен на печать."));
    else if (!error.isEmpty())
        shell_.tell(this, QStringLiteral("Отчёт не напечатан: %1.").arg(error), true);
}

void ResultsWindow::save_mistakes()
{
    write_mistakes(journal_->row_order());
}

void ResultsWindow::save_chosen_mistakes()
{
    write_mistakes(journal_->chosen_rows());
}

// Makes the PDF of mistakes for the students of the given rows, all those shown or only those
// chosen. Both reasons for having no sheets, a journal without answer records and rows without a
// usable attempt, are found before a file name is asked for.
void ResultsWindow::write_mistakes(const std::vector<size_t> &rows)
{
    if (!report_can_be_made())
        return;
    if (figures_->set.log_only) {
        shell_.tell(this, QStringLiteral("Работа над ошибками берётся из записей ответов, а их рядом с журналом нет."),
                    false);
        return;
    }
    const std::vector<MistakeSheet> sheets = mistake_sheets(*figures_, rows);
    if (sheets.empty()) {
        shell_.tell(this,
                    QStringLiteral("Печатать не для кого: среди выбранных нет учеников, чьи попытки входят в "
                                   "статистику, с записью ответов."),
                    false);
        return;
    }
    const QString path =
        shell_.save_file_name(this, QStringLiteral("Сохранить работу над ошибками"),
                              suggested_file(QStringLiteral("работа над ошибками"), QStringLiteral("pdf")),
                              QStringLiteral("Документ PDF (*.pdf)"), nullptr);
    if (path.isEmpty())
        return;
    write_export(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".pdf") : path, mistakes_pdf(sheets));
}

// Puts the counts of the journal in the status line, each special kind only when there is any. It
// reads the number of rows from the journal's table, so rows_done() calls it after the rows are
// shown.
void ResultsWindow::update_status()
{
    // While a large journal is read again, the status line says so.
    if (!data_ || placeholder_shown_)
        return;
    const Journal &journal = data_->journal;
    QString text = QStringLiteral("Попыток: %1, показано %2; с записью ответов: %3. Строк в журнале: %4.")
                       .arg(qint64(journal.rows.size()))
                       .arg(journal_->table()->rowCount())
                       .arg(journal.joined + journal.records_without_line)
                       .arg(data_->log_lines);
    if (journal.records_without_line > 0)
        text += QStringLiteral(" Записей без строки в журнале: %1.").arg(journal.records_without_line);
    const RowCounts &counts = journal_counts_;
    if (counts.repeated_saves > 0)
        text += QStringLiteral(" Повторных сохранений: %1.").arg(counts.repeated_saves);
    if (counts.no_student > 0)
        text += QStringLiteral(" Без имени или под именем по умолчанию: %1.").arg(counts.no_student);
    if (counts.unsaved > 0)
        text += QStringLiteral(" Несохранённых попыток: %1%2.")
                    .arg(counts.unsaved)
                    .arg(unsaved_filter_->isChecked() ? QString() : QStringLiteral(" (не показаны)"));
    if (excluded_attempts_ > 0)
        text += QStringLiteral(" Исключено из показателей: %1.").arg(excluded_attempts_);
    if (server_reader_ && new_attempts_ > 0)
        text += QStringLiteral(" С сервера — новых попыток: %1.").arg(new_attempts_);
    status_->setText(text);
}

// The table behind the current tab, in the order it is shown where the tab sorts it. Null only
// when the index is none of the tabs.
const QAbstractItemModel *ResultsWindow::current_table() const
{
    switch (Tab(tabs_->currentIndex())) {
    case journal_tab:
        return journal_->table();
    case distribution_tab:
        return distribution_->table();
    case questions_tab:
        return questions_->table();
    case answers_tab:
        return answers_->table();
    case attempt_tab:
        return attempt_->table();
    case topics_tab:
        return topics_->table();
    }
    return nullptr;
}

// The title used in the export dialog and the suggested file name; it has to make the same
// distinction for the journal tab as current_export(), or the name would not fit the table.
QString ResultsWindow::current_title() const
{
    // The class by its list is exported as the «Сводка».
    if (Tab(tabs_->currentIndex()) == journal_tab && journal_->class_shown())
        return QStringLiteral("Сводка");
    return tabs_->tabText(tabs_->currentIndex());
}

// Asks a reading under way to stop but does not wait for it: the object lives on, and
// loading_done() still receives the cancelled result.
void ResultsWindow::closeEvent(QCloseEvent *event)
{
    if (cancel_flag_)
        cancel_flag_->store(true);
    event->accept();
}

} // namespace kvizard
