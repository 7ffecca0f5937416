#include "ui/results/attempt_tab.h"

#include "core/review/labels.h"
#include "core/review/results_query.h"
#include "core/tables/attempt_table.h"
#include "core/tables/words.h"
#include "ui/results/column_model.h"
#include "ui/results/controls.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kvizard {

namespace {

QString capitalized(QStringView text)
{
    return text.left(1).toString().toUpper() + text.mid(1).toString();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

AttemptTab::AttemptTab(QWidget *parent) : QWidget(parent)
{
    attempt_model_ = new ColumnModel(this);
    attempt_model_->set_table(attempt_table({}));
    attempt_view_ = new_table(QStringLiteral("attempt"), attempt_model_, false);
    attempt_view_->horizontalHeader()->setSectionResizeMode(int(attempt_column::text), QHeaderView::Stretch);
    attempt_view_->setAlternatingRowColors(false);
    attempt_view_->setAccessibleName(QStringLiteral("Ответы попытки"));
    attempt_heading_ = wrapped_label(QStringLiteral("attempt_heading"));
    attempt_heading_->setAccessibleName(QStringLiteral("Попытка"));
    attempt_heading_->setText(QStringLiteral("Выберите попытку в журнале или в таблице ответов."));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(attempt_heading_);
    layout->addWidget(attempt_view_, 1);
}

void AttemptTab::show_data(std::shared_ptr<const ResultsData> data)
{
    data_ = std::move(data);
    regrade_.reset();
    show_attempt(-1);
}

void AttemptTab::show_view(const ResultsView &view)
{
    regrade_ = shown_regrade(view);
    if (shown_row_ >= 0)
        show_attempt(shown_row_);
}

void AttemptTab::show_attempt_from(const Attempt *attempt)
{
    if (!data_)
        return;
    const auto row_in = [attempt](const std::vector<Attempt> &attempts) {
        return !attempts.empty() && attempt >= attempts.data() && attempt < attempts.data() + attempts.size()
            ? int(attempt - attempts.data())
            : -1;
    };
    int row = row_in(data_->journal.attempts);
    if (row < 0 && regrade_) {
        // A rescored attempt: the row whose attempt it is.
        const std::vector<qint32> &of_row = regrade_->rescored_of;
        const auto found = std::find(of_row.begin(), of_row.end(), row_in(regrade_->rescored));
        if (found != of_row.end() && *found >= 0)
            row = int(found - of_row.begin());
    }
    if (row >= 0)
        show_attempt(row);
}

void AttemptTab::show_attempt(int journal_row)
{
    shown_row_ = data_ ? journal_row : -1;
    if (!data_ || journal_row < 0) {
        attempt_model_->set_table(attempt_table({}));
        attempt_heading_->setText(QStringLiteral("Выберите попытку в журнале или в таблице ответов."));
        return;
    }
    const JournalRow &row = data_->journal.rows[size_t(journal_row)];
    const Attempt &attempt = data_->journal.attempts[size_t(journal_row)];
    if (!row.has_record) {
        attempt_model_->set_table(attempt_table({}));
        attempt_heading_->setText(QStringLiteral("<b>%1</b> — %2 %3, рейтинг %4 %.<br>Для этой попытки нет записи "
                                                 "ответов: журнал хранит только дату, время, имя и рейтинг.")
                                      .arg(attempt.name.toHtmlEscaped(), row.date_text.toHtmlEscaped(),
                                           row.time_text.toHtmlEscaped(),
                                           rating_shown(attempt.rating_text).toHtmlEscaped()));
        return;
    }
    const QString where = row.log_line > 0 ? QStringLiteral("строка журнала %1").arg(row.log_line)
        : row.kind == RowKind::unsaved ? QStringLiteral("тест завершён, результат не сохранён")
                                       : QStringLiteral("этой попытки нет в журнале");
    const RegradedJournal *regraded = regrade_.get();
    const size_t k = size_t(journal_row);
    if (regraded && regraded->of_bank[k])
        show_attempt_of(&regraded->attempt(data_->journal, k), where, &attempt);
    else
        show_attempt_of(&attempt, where, nullptr);
    // What the figures make of the record, where it is not to be believed.
    QString state;
    if (inconsistent(row))
        state += QStringLiteral("<br><b>%1:</b> %2. В статистику запись не входит, если не отмечено «Учитывать "
                                "несогласованные записи».")
                     .arg(capitalized(words::inconsistent), row.disagreement.toHtmlEscaped());
    if (unlogged(row))
        state += QStringLiteral("<br><b>%1:</b> в файле учёта нет такого сохранения. В статистику запись не входит, "
                                "если не отмечено «Учитывать записи без строки в журнале».")
                     .arg(capitalized(words::unlogged));
    if (!state.isEmpty())
        attempt_heading_->setText(attempt_heading_->text() + state);
}

void AttemptTab::show_attempt_of(const Attempt *attempt, const QString &where, const Attempt *saved)
{
    const BankFile *bank = data_->bank(attempt->bank_path);
    QString bank_note;
    if (!bank || !bank->bank)
        bank_note =
            QStringLiteral(" — сейчас не прочитать%1, тексты вопросов неизвестны")
                .arg(bank && !bank->error.isEmpty() ? QStringLiteral(": ") + bank->error.toHtmlEscaped() : QString());
    else if (!attempt->bank_sha256.isEmpty() && bank->sha256 != attempt->bank_sha256)
        bank_note = saved
            ? QStringLiteral(" — файл с тех пор изменён; тексты и баллы взяты из него")
            : QStringLiteral(" — файл с тех пор изменён; тексты взяты из него, баллы — как при сохранении");
    QString when =
        attempt->saved.isValid() ? attempt->saved.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    if (!where.isEmpty())
        when += QStringLiteral(" (%1)").arg(where);
    attempt_heading_->setText(
        QStringLiteral("<b>%1</b> — %2<br>Банк: %3%4<br>Баллы: %5 из %6, рейтинг %7 %, оценка «%8»; минут: %9 из %10")
            .arg(attempt->name.toHtmlEscaped(), when.toHtmlEscaped(), native(attempt->bank_path).toHtmlEscaped(),
                 bank_note)
            .arg(attempt->points)
            .arg(attempt->maximum)
            .arg(rating_shown(attempt->rating_text).toHtmlEscaped(), attempt->grade.trimmed().toHtmlEscaped())
            .arg(attempt->minutes_used)
            .arg(attempt->time_limit)
        + (saved ? QStringLiteral("<br>Баллы пересчитаны по текущему банку; при сохранении: %1 из %2, рейтинг %3 %, "
                                  "оценка «%4».")
                       .arg(saved->points)
                       .arg(saved->maximum)
                       .arg(rating_shown(saved->rating_text).toHtmlEscaped(), saved->grade.trimmed().toHtmlEscaped())
                 : QStringLiteral("<br>Баллы — как сохранены при прохождении.")));
    attempt_model_->set_table(attempt_table(attempt_lines(*attempt, bank)));
    fit_columns(attempt_view_);
}

const QAbstractItemModel *AttemptTab::table() const
{
    return attempt_model_;
}

const TableSource *AttemptTab::source() const
{
    return attempt_model_->table();
}

} // namespace kvizard
