#include "ui/results_window.h"

#include "core/export/class_report.h"
#include "core/export/csv_writer.h"
#include "core/export/xlsx_writer.h"
#include "core/review/mistakes.h"
#include "core/review/results_query.h"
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
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace kvizard {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ResultsWindow::ResultsWindow(QString default_name, ResultsShell &shell, ResultsLoader loader, QWidget *parent)
    : QMainWindow(parent), default_name_(std::move(default_name)), shell_(shell), loader_(std::move(loader))
{
    if (!loader_)
        loader_ = [locale = QLocale()](const QString &path, const ReadProgress &progress, const CancelFlag *cancel) {
            return load_results({path, {}, locale}, progress, cancel);
        };
    setObjectName(QStringLiteral("results"));
    setWindowTitle(QStringLiteral("Kvizard. Результаты"));
    setWindowIcon(program_icon());
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    banner_ = wrapped_label(QStringLiteral("banner"));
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
    auto *filters = new QScrollArea;
    filters->setObjectName(QStringLiteral("filters"));
    filters->setAccessibleName(QStringLiteral("Отбор попыток"));
    filters->setFrameShape(QFrame::NoFrame);
    filters->setWidgetResizable(true);
    filters->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filters->setWidget(bar);
    filters->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    filters->setFixedHeight(bar->sizeHint().height() + filters->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(filters);
    create_tabs();
    layout->addWidget(tabs_, 1);
    setCentralWidget(central);
    create_actions();
    create_status();
    // Room for the tables and charts, within the screen.
    resize(QSize(1180, 800).boundedTo(screen()->availableGeometry().size() * 0.96));
    journal_->view()->setFocus();

    QObject::connect(&load_watcher_, &QFutureWatcherBase::finished, this, &ResultsWindow::loading_done);
    QObject::connect(&figures_watcher_, &QFutureWatcherBase::finished, this, &ResultsWindow::figures_done);
}

ResultsWindow::~ResultsWindow()
{
    if (cancel_flag_)
        cancel_flag_->store(true);
    load_watcher_.waitForFinished();
    figures_watcher_.waitForFinished();
}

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
    for (QAction *action : {export_, report_pdf_, print_, mistakes_, chosen_mistakes_})
        action->setEnabled(false);
    file->addSeparator();
    file->addAction(QStringLiteral("&Закрыть"), QKeySequence(Qt::CTRL | Qt::Key_W), this, &QWidget::close);

    // Each tab from anywhere in the window; Ctrl+Tab moves between them
    // where the focus is inside them.
    QMenu *view = menuBar()->addMenu(QStringLiteral("&Вид"));
    for (int tab = 0; tab < tabs_->count(); ++tab)
        view->addAction(tabs_->tabText(tab), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tab)), this,
                        [this, tab] { tabs_->setCurrentIndex(tab); });
    view->addSeparator();
    // The chart that has the focus, or the tab's first one shown.
    QAction *chart_data =
        view->addAction(QStringLiteral("&Данные графика…"), QKeySequence(Qt::CTRL | Qt::Key_G), this, [this] {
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
    for (QDateEdit *edit : {date_from_, date_to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setEnabled(false);
        edit->setDate(QDate::currentDate());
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

    selection_ = new QComboBox;
    selection_->setObjectName(QStringLiteral("selection"));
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

    QObject::connect(name_filter_, &QLineEdit::textChanged, this, &ResultsWindow::apply_filters);
    QObject::connect(date_filter_, &QCheckBox::toggled, this, [this](bool on) {
        date_from_->setEnabled(on);
        date_to_->setEnabled(on);
        apply_filters();
    });
    QObject::connect(date_from_, &QDateEdit::dateChanged, this, [this] {
        if (date_filter_->isChecked())
            apply_filters();
    });
    QObject::connect(date_to_, &QDateEdit::dateChanged, this, [this] {
        if (date_filter_->isChecked())
            apply_filters();
    });
    QObject::connect(bank_filter_, &QComboBox::currentIndexChanged, this, &ResultsWindow::apply_filters);
    QObject::connect(unsaved_filter_, &QCheckBox::toggled, this, &ResultsWindow::apply_filters);
    QObject::connect(selection_, &QComboBox::currentIndexChanged, this, &ResultsWindow::compute_figures);
    QObject::connect(regrade_, &QCheckBox::toggled, this, &ResultsWindow::compute_figures);
    QObject::connect(inconsistent_, &QCheckBox::toggled, this, &ResultsWindow::compute_figures);
    QObject::connect(unlogged_, &QCheckBox::toggled, this, &ResultsWindow::compute_figures);
    QObject::connect(reset, &QPushButton::clicked, this, [this] {
        name_filter_->clear();
        date_filter_->setChecked(false);
        bank_filter_->setCurrentIndex(0);
        unsaved_filter_->setChecked(false);
    });
}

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
    tabs_->addTab(journal_, QStringLiteral("Журнал"));
    tabs_->addTab(distribution_, QStringLiteral("Распределение"));
    tabs_->addTab(questions_, QStringLiteral("Вопросы"));
    tabs_->addTab(answers_, QStringLiteral("Ответы"));
    tabs_->addTab(attempt_, QStringLiteral("Попытка"));
    tabs_->addTab(topics_, QStringLiteral("Темы"));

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
    progress_->setRange(0, 1000);
    progress_->setAccessibleName(QStringLiteral("Чтение журнала"));
    progress_->setMaximumWidth(240);
    progress_->hide();
    cancel_ = new QPushButton(QStringLiteral("Отмена"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAccessibleName(QStringLiteral("Отменить чтение журнала"));
    cancel_->hide();
    statusBar()->setAccessibleName(QStringLiteral("Строка состояния"));
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancel_);
    QObject::connect(cancel_, &QPushButton::clicked, this, &ResultsWindow::cancel_loading);
}

void ResultsWindow::open_log(const QString &log_path)
{
    log_path_ = log_path;
    reload();
}

void ResultsWindow::show_problem(const QString &text)
{
    banner_->setText(text);
    banner_->show();
    status_->setText(QStringLiteral("Журнал не открыт. Откройте его через «Файл → Открыть журнал…» (Ctrl+O)."));
}

void ResultsWindow::choose_log()
{
    const QString folder = log_path_.isEmpty() ? QDir::homePath() : QFileInfo(log_path_).absolutePath();
    const QString path = shell_.open_file_name(this, QStringLiteral("Открыть журнал результатов"), folder,
                                               QStringLiteral("Журналы результатов (*.txt);;Все файлы (*)"));
    if (!path.isEmpty())
        open_log(path);
}

void ResultsWindow::reload()
{
    if (log_path_.isEmpty())
        return;
    if (loading()) {
        cancel_flag_->store(true);
        load_watcher_.waitForFinished();
    }
    cancel_flag_ = std::make_shared<CancelFlag>(false);
    loading_ = true;
    progress_->setValue(0);
    progress_->show();
    cancel_->show();
    cancel_->setEnabled(true);
    status_->setText(QStringLiteral("Чтение журнала %1…").arg(native(log_path_)));

    // The reading reports its progress through queued calls, and only when
    // the shown permille changes; the window waits for it before it goes.
    auto shown = std::make_shared<std::atomic<int>>(-1);
    load_watcher_.setFuture(QtConcurrent::run(
        [this, loader = loader_, path = log_path_, cancel = cancel_flag_, shown, default_name = default_name_] {
            const ReadProgress progress = [this, shown](qint64 done, qint64 total) {
                const int permille = total > 0 ? int(std::clamp<qint64>(done * 1000 / total, 0, 1000)) : 0;
                if (shown->exchange(permille) != permille)
                    QMetaObject::invokeMethod(
                        this, [this, permille] { show_progress(permille); }, Qt::QueuedConnection);
            };
            auto data = std::make_shared<ResultsData>(loader(path, progress, cancel.get()));
            data->default_name = default_name;
            return data;
        }));
}

bool ResultsWindow::loading() const
{
    return loading_;
}

void ResultsWindow::cancel_loading()
{
    if (cancel_flag_)
        cancel_flag_->store(true);
    cancel_->setEnabled(false);
    status_->setText(QStringLiteral("Чтение прерывается…"));
}

void ResultsWindow::show_progress(int permille)
{
    if (progress_->isVisible())
        progress_->setValue(permille);
}

void ResultsWindow::loading_done()
{
    loading_ = false;
    progress_->hide();
    cancel_->hide();
    const std::shared_ptr<ResultsData> data = load_watcher_.result();
    if (data->cancelled) {
        if (!data_) {
            banner_->setText(QStringLiteral("Чтение журнала %1 отменено. Чтобы прочитать его, выберите «Файл → "
                                            "Обновить» (F5).")
                                 .arg(native(log_path_)));
            banner_->show();
        }
        status_->setText(QStringLiteral("Чтение отменено."));
        Q_EMIT loaded();
        return;
    }
    show_data(data);
    Q_EMIT loaded();
}

void ResultsWindow::show_data(std::shared_ptr<const ResultsData> data)
{
    data_ = std::move(data);
    figures_.reset();
    const ResultsData &results = *data_;
    journal_counts_ = count_rows(results);
    setWindowTitle(QStringLiteral("Kvizard. Результаты — %1").arg(QFileInfo(results.log_path).fileName()));

    QStringList notes;
    const QString log_only = QStringLiteral("Показан журнал: дата, время, имя и рейтинг каждой попытки; вопросы, "
                                            "ответы и попытки видны только по записям ответов.");
    if (!results.log_error.isEmpty())
        notes << (results.log_lines == 0 ? QStringLiteral("Журнал %1 не удалось прочитать: %2.")
                                         : QStringLiteral("Журнал %1 прочитан не весь: %2."))
                     .arg(native(results.log_path), results.log_error);
    if (!results.records_off.isEmpty())
        notes << QStringLiteral("Ответы учеников не записываются: %1. %2").arg(results.records_off, log_only);
    if (!results.records_error.isEmpty())
        notes << (results.record_lines == 0 ? QStringLiteral("Файл ответов %1 не удалось прочитать: %2. %3")
                                                  .arg(native(results.records_path), results.records_error, log_only)
                                            : QStringLiteral("Файл ответов %1 прочитан не весь: %2.")
                                                  .arg(native(results.records_path), results.records_error));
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
        const QSignalBlocker blocker(bank_filter_);
        bank_filter_->clear();
        bank_filter_->addItem(QStringLiteral("все банки"));
        QStringList names;
        for (const BankFile &bank : results.banks)
            names << QFileInfo(bank.path).fileName();
        for (size_t k = 0; k < results.banks.size(); ++k) {
            const QString &path = results.banks[k].path;
            const QString name = names.count(names[qsizetype(k)]) > 1 ? native(path) : names[qsizetype(k)];
            bank_filter_->addItem(name, path);
            bank_filter_->setItemData(int(k) + 1, native(path), Qt::ToolTipRole);
        }
        const int again = chosen_bank.isValid() ? bank_filter_->findData(chosen_bank) : -1;
        bank_filter_->setCurrentIndex(std::max(again, 0));
    }

    // The date filter's range covers the dates read.
    DayRange days;
    for (const JournalRow &row : results.journal.rows)
        days.take(row.date);
    if (days.first.isValid() && !date_filter_->isChecked()) {
        const QSignalBlocker from(date_from_);
        const QSignalBlocker to(date_to_);
        date_from_->setDate(days.first);
        date_to_->setDate(days.last);
    }

    update_actions();
    apply_filters();
    journal_->choose_first_row();
}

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
    filter.unsaved = unsaved_filter_->isChecked();
    return filter;
}

void ResultsWindow::apply_filters()
{
    journal_->set_filter(current_filter());
    update_status();
    compute_figures();
}

const BankFile *ResultsWindow::chosen_bank() const
{
    if (!data_)
        return nullptr;
    const QVariant chosen = bank_filter_->currentData();
    if (chosen.isValid())
        return data_->bank(chosen.toString());
    return data_->banks.size() == 1 ? &data_->banks.front() : nullptr;
}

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

    // A regrade needs one bank whose file can be read now.
    const BankFile *bank = chosen_bank();
    if (bank && !bank->bank)
        bank = nullptr;
    regrade_->setEnabled(bank != nullptr);
    regrade_->setToolTip(
        bank ? QStringLiteral("Показать попытки, пересчитанные по баллам ответов, которые банк %1 даёт сейчас, рядом "
                              "с баллами при сохранении. Журнал и записи ответов не меняются.")
                   .arg(native(bank->path))
             : QStringLiteral("Пересчёт идёт по одному банку, файл которого можно прочитать: выберите банк."));
    // The last figures' regrade, which run_query takes while it is of this
    // bank.
    std::shared_ptr<const RegradedJournal> cached = figures_ ? figures_->regraded : nullptr;
    figures_watcher_.setFuture(QtConcurrent::run([data = data_, query, cached = std::move(cached)] {
        return std::make_shared<const ResultsView>(run_query(data, query, cached));
    }));
}

bool ResultsWindow::figures_pending() const
{
    return figures_waiting_;
}

void ResultsWindow::figures_done()
{
    const std::shared_ptr<const ResultsView> figures = figures_watcher_.result();
    if (figures_stale_ || figures->data != data_) {
        compute_figures();
        return;
    }
    // The exports and the report take the figures shown; the tabs that
    // look rows up in them later keep them too.
    figures_ = figures;
    distribution_->show_view(*figures);
    journal_->show_view(*figures);
    attempt_->show_view(*figures);
    questions_->show_view(figures);
    answers_->show_view(figures);
    topics_->show_view(figures);
    figures_waiting_ = false;
    update_actions();
    Q_EMIT figures_shown();
}

void ResultsWindow::update_actions()
{
    // Every table exported is of the view of the filters shown.
    const bool figures = data_ && figures_ && !figures_waiting_;
    export_->setEnabled(figures);
    report_pdf_->setEnabled(figures);
    print_->setEnabled(figures);
    mistakes_->setEnabled(figures);
    chosen_mistakes_->setEnabled(figures);
}

bool ResultsWindow::regrade_shown() const
{
    return figures_ && figures_->regrade_on;
}

QString ResultsWindow::filter_note() const
{
    return kvizard::filter_note(current_filter());
}

Table ResultsWindow::current_export() const
{
    if (!data_ || !figures_)
        return {};
    const ResultsView &view = *figures_;
    switch (Tab(tabs_->currentIndex())) {
    case journal_tab: {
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
    table.notes = source_notes(data_->log_path, data_->records_path, data_->records_off);
    table.notes.push_back(QStringLiteral("Таблица: %1").arg(table.name));
    table.notes.push_back(filter_note());
    // The heading above the table, as plain text.
    table.notes.push_back(QTextDocumentFragment::fromHtml(attempt_->heading()->text())
                              .toPlainText()
                              .replace(u'\n', QStringLiteral("; ")));
    return table;
}

QString ResultsWindow::suggested_file(const QString &what, const QString &extension) const
{
    const QFileInfo log(data_ ? data_->log_path : log_path_);
    return QDir(shell_.documents_folder())
        .filePath(QStringLiteral("%1 — %2.%3").arg(log.completeBaseName(), what, extension));
}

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

void ResultsWindow::export_view()
{
    if (!data_)
        return;
    const QString title = current_title();
    const QString xlsx_filter = QStringLiteral("Книга Excel (*.xlsx)");
    const QString csv_filter = QStringLiteral("CSV для таблиц, «;» между полями (*.csv)");
    QString chosen = xlsx_filter;
    QString path = shell_.save_file_name(this, QStringLiteral("Экспорт таблицы «%1»").arg(title),
                                         suggested_file(title.toLower(), QStringLiteral("xlsx")),
                                         xlsx_filter + QStringLiteral(";;") + csv_filter, &chosen);
    if (path.isEmpty())
        return;
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"csv" && suffix != u"xlsx") {
        suffix = chosen == csv_filter ? QStringLiteral("csv") : QStringLiteral("xlsx");
        path += u'.' + suffix;
    }
    const Table table = current_export();
    QByteArray bytes;
    if (suffix == u"csv") {
        bytes = csv_bytes(table);
    } else {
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

ClassReport ResultsWindow::current_report() const
{
    if (!figures_)
        return {};
    ClassReport report = class_report(*figures_, journal_->row_order());
    report.notes.append(filter_note() + u'.');
    return report;
}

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

void ResultsWindow::print_report()
{
    if (!report_can_be_made())
        return;
    const ClassReport report = current_report();
    QString error;
    const bool printed = shell_.print(
        this, QStringLiteral("Отчёт по тесту"),
        [&report](QPagedPaintDevice &device) { paint_class_report(report, device); }, error);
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

void ResultsWindow::update_status()
{
    if (!data_)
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
    status_->setText(text);
}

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

QString ResultsWindow::current_title() const
{
    // The class by its list is exported as the «Сводка».
    if (Tab(tabs_->currentIndex()) == journal_tab && journal_->class_shown())
        return QStringLiteral("Сводка");
    return tabs_->tabText(tabs_->currentIndex());
}

void ResultsWindow::closeEvent(QCloseEvent *event)
{
    if (cancel_flag_)
        cancel_flag_->store(true);
    event->accept();
}

} // namespace kvizard
