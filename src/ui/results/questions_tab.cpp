/*
 * Shows the statistics of each question in a sortable table, with a scatter chart of them all and
 * the detail of the chosen one. The table's current row drives the rest: a clicked chart point
 * only sets that row, and the change of row calls show_question(), which fills the answers; a
 * chosen answer then calls show_answer(), which lists its students. Rows passed between these
 * methods are indices into view_->figures.questions, so a row of the sorted table is mapped back
 * to its source first. show_view() supplies the data, and without a view both methods show their
 * prompts.
 */
#include "ui/results/questions_tab.h"

#include "core/review/mistakes.h"
#include "core/review/results_query.h"
#include "core/tables/question_table.h"
#include "core/tables/view_tables.h"
#include "ui/results/column_model.h"
#include "ui/results/controls.h"
#include "ui/results/sort_proxy.h"
#include "ui/results_charts.h"

#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kvizard {

namespace {

// Only for the texts shown; the bank itself is looked up by the path as stored.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Builds the widgets first and connects the selections last. The models and the proxy have the tab
// as parent; the widgets made without one get theirs from the layouts and splitters they are added
// to, so Qt deletes them all with the tab.
QuestionsTab::QuestionsTab(QWidget *parent) : QWidget(parent)
{
    questions_model_ = new ColumnModel(this);
    questions_proxy_ = new SortProxy(this);
    questions_proxy_->setSourceModel(questions_model_);
    questions_view_ = new_table(QStringLiteral("questions"), questions_proxy_, true);
    scatter_view_ = new_chart_view(QStringLiteral("scatter"));
    shares_model_ = new ColumnModel(this);
    // An empty table set now gives the model its columns, since the resize mode below is set for a
    // section by its number and the header must already have it.
    shares_model_->set_table(answer_table(QuestionStatistics(), {}));
    shares_view_ = new_table(QStringLiteral("answer_shares"), shares_model_, false);
    shares_view_->horizontalHeader()->setSectionResizeMode(int(answer_column::text), QHeaderView::Stretch);
    questions_view_->setAccessibleName(QStringLiteral("Вопросы"));
    questions_view_->setAccessibleDescription(QStringLiteral("Показатели каждого вопроса; худшие сначала"));
    scatter_view_->setAccessibleName(QStringLiteral("График лёгкости и различающей способности"));
    shares_view_->setAccessibleName(QStringLiteral("Ответы на вопрос"));
    shares_view_->setAccessibleDescription(QStringLiteral("Доли учеников, выбравших каждый ответ выбранного вопроса"));
    question_place_ = wrapped_label(QStringLiteral("question_place"));
    question_place_->setAccessibleName(QStringLiteral("Место вопроса"));
    question_wording_ = wrapped_label(QStringLiteral("question_wording"));
    QFont bold = question_wording_->font();
    bold.setBold(true);
    question_wording_->setFont(bold);
    question_wording_->setAccessibleName(QStringLiteral("Текст вопроса"));
    question_flags_ = wrapped_label(QStringLiteral("question_flags"));
    question_flags_->setAccessibleName(QStringLiteral("Флаги вопроса"));
    // The same prompt as show_question() gives when no question is chosen; the two texts should
    // stay alike.
    question_place_->setText(QStringLiteral("Выберите вопрос в таблице или точку на графике."));
    students_heading_ = wrapped_label(QStringLiteral("answer_students_heading"));
    students_model_ = new QStringListModel(this);
    students_view_ = new QListView;
    students_view_->setObjectName(QStringLiteral("answer_students"));
    students_view_->setAccessibleName(QStringLiteral("Ученики, выбравшие ответ"));
    students_heading_->setAccessibleName(QStringLiteral("Кто выбрал ответ"));
    students_view_->setModel(students_model_);
    students_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    students_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    copy_students_ = new QPushButton(QStringLiteral("Копировать"));
    copy_students_->setObjectName(QStringLiteral("copy_answer_students"));
    copy_students_->setToolTip(QStringLiteral("Скопировать имена в буфер обмена, по одному в строке"));
    copy_students_->setAccessibleName(QStringLiteral("Копировать имена учеников"));
    copy_students_->setAccessibleDescription(copy_students_->toolTip());
    QObject::connect(copy_students_, &QPushButton::clicked, this, &QuestionsTab::copy_students);
    // Puts the student list into its empty state. It must come after the heading, the model and
    // the button are made, as show_answer() writes to all three; view_ is not set yet, so nothing
    // else is read.
    show_answer(-1);

    // Who chose the answer clicked, beside the answers.
    auto *students = new QWidget;
    // Its hint on a few lines, not a word a line.
    students->setMinimumWidth(
        std::max(students_heading_->fontMetrics().horizontalAdvance(QStringLiteral("Щёлкните ответ, чтобы")),
                 copy_students_->sizeHint().width())
        + 8);
    auto *students_layout = new QVBoxLayout(students);
    students_layout->setContentsMargins(0, 0, 0, 0);
    students_layout->addWidget(students_heading_);
    students_layout->addWidget(students_view_, 1);
    students_layout->addWidget(copy_students_, 0, Qt::AlignLeft);
    auto *answers = new QWidget;
    auto *answers_layout = new QHBoxLayout(answers);
    answers_layout->setContentsMargins(0, 0, 0, 0);
    // The stretches 3 and 1 give the answers three quarters of the width to be shared and the
    // students one.
    answers_layout->addWidget(shares_view_, 3);
    answers_layout->addWidget(students, 1);

    auto *detail = new QWidget;
    auto *detail_layout = new QVBoxLayout(detail);
    detail_layout->setContentsMargins(0, 0, 0, 0);
    detail_layout->addWidget(question_place_);
    detail_layout->addWidget(question_wording_);
    detail_layout->addWidget(answers, 1);
    detail_layout->addWidget(question_flags_);

    // The table across the tab; below it the question chosen, and the
    // chart of all of them.
    auto *lower = new QSplitter(Qt::Horizontal);
    lower->setChildrenCollapsible(false);
    lower->addWidget(detail);
    lower->addWidget(scatter_view_);
    // QSplitter takes these as proportions when they do not add up to its size: 700 to 460 gives
    // the detail about 60 % of the width. The 330 to 400 below gives the table about 45 % of the
    // height.
    lower->setSizes({700, 460});
    auto *split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(questions_view_);
    split->addWidget(lower);
    split->setSizes({330, 400});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // Bound to the selection model that the view has now. Setting another model on the view would
    // bring a new selection model, and these connections would have to be made again.
    QObject::connect(questions_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this] { show_question(current_source_row(questions_view_, questions_proxy_)); });
    // The answers have no proxy, so the view's row is already the index into the question's
    // answers that show_answer() takes.
    QObject::connect(shares_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this](const QModelIndex &current) { show_answer(current.isValid() ? current.row() : -1); });
}

// Defined here, where QuestionScatter is a complete type, as deleting the one that scatter_ holds
// requires.
QuestionsTab::~QuestionsTab() = default;

// Takes over a new set of figures; view must not be null. view_ is replaced before anything else
// because show_question() and show_answer() read it when a selection changes.
void QuestionsTab::show_view(std::shared_ptr<const ResultsView> view)
{
    view_ = std::move(view);
    // The rows must stay in the order of figures.questions: show_question() uses a source row as
    // an index there, and a chart click uses an index from there as a source row.
    questions_model_->set_table(view_table(*view_, ViewTable::questions));
    fit_columns(questions_view_);
    // scatter_ is kept beside the chart because the click handlers need its lists, which pair each
    // point of a series with its question.
    scatter_ = std::make_unique<QuestionScatter>(question_scatter(view_->figures.questions));
    replace_chart(scatter_view_, scatter_->chart);
    for (QScatterSeries *series : {scatter_->plain, scatter_->flagged}) {
        QObject::connect(series, &QScatterSeries::clicked, this, [this, series](const QPointF &point) {
            // The signal brings the point's coordinates and not its index, so the index is
            // searched for. Of several equal points the first is found. A point at index 2 of the
            // plain series stands for the question in plain_questions[2].
            const qsizetype at = series->points().indexOf(point);
            const std::vector<size_t> &questions =
                series == scatter_->plain ? scatter_->plain_questions : scatter_->flagged_questions;
            if (at < 0 || size_t(at) >= questions.size())
                return;
            const QModelIndex source = questions_model_->index(int(questions[size_t(at)]), 0);
            // Only the table's current row is set; the detail follows through currentRowChanged,
            // just as when the row is chosen by hand.
            questions_view_->setCurrentIndex(questions_proxy_->mapFromSource(source));
        });
    }
    // The worst question is the one shown first.
    show_question(-1);
    // Row 0 of the proxy is the first in the order shown, which need not be the first of
    // figures.questions.
    if (questions_proxy_->rowCount() > 0)
        questions_view_->setCurrentIndex(questions_proxy_->index(0, 0));
}

// Gives up the tab's share of the view but leaves the widgets as they are. A question chosen after
// this gets the empty detail, since show_question() then finds no questions.
void QuestionsTab::drop_view()
{
    view_.reset();
}

// Takes a source row, or -1 for none; a row out of range counts as none too.
void QuestionsTab::show_question(int question_row)
{
    // Static, so that the reference below binds to an existing vector in either case and the
    // questions are not copied.
    static const std::vector<QuestionStatistics> none;
    const std::vector<QuestionStatistics> &questions = view_ ? view_->figures.questions : none;
    question_row_ = question_row;
    // The answers are about to be replaced, so the students listed for the previous question's
    // answer are cleared first. question_row_ is already the new one by now.
    show_answer(-1);
    if (question_row < 0 || size_t(question_row) >= questions.size()) {
        question_place_->setText(QStringLiteral("Выберите вопрос в таблице или точку на графике."));
        question_wording_->clear();
        question_flags_->clear();
        shares_model_->set_table(answer_table(QuestionStatistics(), {}));
        return;
    }
    const QuestionStatistics &question = questions[size_t(question_row)];
    // view_ cannot be null from here on, as a row in range means that it supplied the questions.
    // The bank may be null, or present without having been read.
    const BankFile *bank = view_->data->bank(question.bank_path);
    // Searched by identity rather than by number, so a question that has moved within its bank is
    // still found and shown with its present number and line.
    const std::optional<BankQuestion> now = bank ? find_question(*bank, question.identity) : std::nullopt;
    const QString was =
        QStringLiteral("В последней попытке это был вопрос %1, строка %2.").arg(question.number).arg(question.line);
    // Three cases follow: the question is in the bank now; the bank was read but no longer has it;
    // or the bank could not be read. The last two show the place from the last attempt instead.
    if (now) {
        QString place =
            QStringLiteral("Вопрос %1 в банке: %2:%3").arg(now->number).arg(native(question.bank_path)).arg(now->line);
        // A key fixed since: the points below are those of the attempts.
        QStringList points_now;
        bool changed = false;
        for (const AnswerStatistics &answer : question.answers) {
            // Answers are numbered from 1 and the bank's points are indexed from 0. Answer 3 reads
            // points[2]; if the bank now lists only two points, it counts as 0. Attempts with
            // points 1, 0, 0 against a bank with 0, 1, 0 set changed, and the note lists "0, 1,
            // 0".
            const size_t k = size_t(answer.answer - 1);
            const qint16 points = k < now->points.size() ? now->points[k] : 0;
            changed = changed || points != answer.points;
            points_now << QString::number(points);
        }
        if (changed)
            place += QStringLiteral(". Баллы ответов в банке теперь другие: %1; в таблице — баллы последней попытки.")
                         .arg(points_now.join(QStringLiteral(", ")));
        question_place_->setText(place);
    } else if (bank && bank->bank)
        question_place_->setText(QStringLiteral("Этого вопроса больше нет в банке %1: его формулировку или ответы "
                                                "изменили, или вопрос удалили. %2")
                                     .arg(native(question.bank_path), was));
    else
        question_place_->setText(QStringLiteral("Банк %1 сейчас не прочитать: %2 %3")
                                     .arg(native(question.bank_path), bank ? bank->error : QString(), was));
    question_wording_->setText(now ? now->wording
                                   : QStringLiteral("Формулировка неизвестна: записи ответов хранят только номер "
                                                    "вопроса и баллы ответов."));
    // The figures come from the attempts in either case; without the question in the bank only the
    // answers' texts are left out, as an empty list.
    shares_model_->set_table(answer_table(question, now ? now->answers : std::vector<QString>()));
    fit_columns(shares_view_);
    keep_columns_in_view(shares_view_);
    QStringList reasons;
    for (const Flag &flag : question.flags)
        reasons << QStringLiteral("• ") + flag.reason;
    question_flags_->setText(reasons.isEmpty() ? QStringLiteral("Флагов нет: по этим попыткам вопрос работает.")
                                               : reasons.join(u'\n'));
}

// Takes an index into the chosen question's answers, or -1 for none. The order of the checks
// matters: each index is tested before it is used to reach the next list.
void QuestionsTab::show_answer(int answer_row)
{
    const std::vector<QuestionStatistics> *questions = view_ ? &view_->figures.questions : nullptr;
    if (!questions || question_row_ < 0 || size_t(question_row_) >= questions->size() || answer_row < 0
        || size_t(answer_row) >= (*questions)[size_t(question_row_)].answers.size()) {
        students_heading_->setText(QStringLiteral("Щёлкните ответ, чтобы увидеть, кто его выбрал."));
        students_model_->setStringList({});
        copy_students_->setEnabled(false);
        return;
    }
    const QuestionStatistics &question = (*questions)[size_t(question_row_)];
    // Students are matched by the answer's own number, not by its row in the table.
    const qint32 answer = question.answers[size_t(answer_row)].answer;
    QStringList names;
    // An answer without an entry here leaves names empty, which is shown as chosen by nobody and
    // disables copying.
    for (const AnswerStudents &of : answer_students(*view_, question.identity))
        if (of.answer == answer)
            names = QStringList(of.names.begin(), of.names.end());
    students_heading_->setText(names.isEmpty()
                                   ? QStringLiteral("Ответ %1 не выбрал никто.").arg(answer)
                                   : QStringLiteral("Ответ %1 выбрали (%2):").arg(answer).arg(names.size()));
    students_model_->setStringList(names);
    copy_students_->setEnabled(!names.isEmpty());
}

void QuestionsTab::copy_students()
{
    // Copies the whole list as shown, whatever is selected in it; an empty list leaves the
    // clipboard as it was.
    const QStringList names = students_model_->stringList();
    if (!names.isEmpty())
        QGuiApplication::clipboard()->setText(names.join(u'\n'));
}

// The proxy and not the model behind it, so a reader gets the rows in the order shown.
const QAbstractItemModel *QuestionsTab::table() const
{
    return questions_proxy_;
}

// Source rows, and so indices into figures.questions, in the order of the proxy.
std::vector<size_t> QuestionsTab::row_order() const
{
    return questions_proxy_->source_rows();
}

bool QuestionsTab::sorting() const
{
    return questions_proxy_->sorting();
}

} // namespace kvizard
