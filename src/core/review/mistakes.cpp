#include "core/review/mistakes.h"

#include "core/export/report_tables.h"
#include "core/review/bank_file.h"
#include "core/review/labels.h"
#include "core/review/results_query.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <map>

namespace kvizard {

namespace {

// The journal's row of each attempt the figures take, by its place in
// memory: the view's attempts point into the journal or into its regrade.
QHash<const Attempt *, size_t> rows_of_attempts(const ResultsView &view)
{
    QHash<const Attempt *, size_t> rows;
    rows.reserve(qsizetype(view.shown.size()));
    for (const size_t k : view.shown)
        rows.insert(&view.attempt(k), k);
    return rows;
}

// Its text in the bank now, where there is one.
SheetAnswer sheet_answer(const AttemptLine &line, qint32 answer)
{
    SheetAnswer named;
    named.answer = answer;
    const size_t k = size_t(answer - 1);
    if (answer > 0 && k < line.offered.size())
        named.points = line.offered[k];
    if (line.now && answer > 0 && k < line.now->answers.size())
        named.text = line.now->answers[k].trimmed();
    return named;
}

} // namespace

std::vector<AnswerStudents> answer_students(const ResultsView &view, const QByteArray &identity)
{
    // Answer 0 sorts after the others.
    std::map<qint32, QSet<QString>> chose;
    qint32 last = 0;
    for (const Attempt *attempt : view.set.attempts)
        for (const AnsweredQuestion &question : attempt->questions) {
            if (question.identity != identity)
                continue;
            last = std::max(last, qint32(question.offered.size()));
            const qint32 answer = question.chosen > 0 ? question.chosen : 0;
            last = std::max(last, answer);
            chose[answer].insert(attempt->name);
        }
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<AnswerStudents> students;
    const auto add = [&](qint32 answer) {
        AnswerStudents of{answer, {}};
        const auto found = chose.find(answer);
        if (found != chose.end())
            of.names.assign(found->second.cbegin(), found->second.cend());
        // Equal for the collator (case aside) are then in a fixed order.
        std::sort(of.names.begin(), of.names.end(), [&collator](const QString &a, const QString &b) {
            const int order = collator.compare(a, b);
            return order != 0 ? order < 0 : a < b;
        });
        students.push_back(std::move(of));
    };
    for (qint32 answer = 1; answer <= last; ++answer)
        add(answer);
    if (chose.count(0) > 0)
        add(0);
    return students;
}

std::vector<MistakeSheet> mistake_sheets(const ResultsView &view, const std::vector<size_t> &rows)
{
    const Journal &journal = view.data->journal;
    const QHash<const Attempt *, size_t> row_of = rows_of_attempts(view);

    // The order of the students as rows first name them; an attempt of no
    // student goes by its own row.
    QHash<QString, size_t> student_place;
    QHash<size_t, size_t> row_place;
    for (const size_t k : rows) {
        if (k >= journal.rows.size())
            continue;
        const QString &student = journal.rows[k].student;
        if (student.isEmpty())
            row_place.insert(k, row_place.size() + student_place.size());
        else if (!student_place.contains(student))
            student_place.insert(student, row_place.size() + student_place.size());
    }

    struct Chosen {
        size_t place;
        size_t row;
        const Attempt *attempt;
    };
    std::vector<Chosen> chosen;
    for (const Attempt *attempt : view.set.attempts) {
        const auto found = row_of.find(attempt);
        if (found == row_of.end())
            continue;
        const size_t row = *found;
        const QString &student = journal.rows[row].student;
        if (!student.isEmpty() && student_place.contains(student))
            chosen.push_back({student_place.value(student), row, attempt});
        else if (student.isEmpty() && row_place.contains(row))
            chosen.push_back({row_place.value(row), row, attempt});
    }
    std::sort(chosen.begin(), chosen.end(),
              [](const Chosen &a, const Chosen &b) { return a.place != b.place ? a.place < b.place : a.row < b.row; });

    std::vector<MistakeSheet> sheets;
    sheets.reserve(chosen.size());
    for (const Chosen &c : chosen) {
        const Attempt &attempt = *c.attempt;
        const JournalRow &journal_row = journal.rows[c.row];
        MistakeSheet sheet;
        sheet.row = c.row;
        sheet.name = attempt.name.trimmed();
        sheet.test = file_name_of(attempt.bank_path);
        sheet.date = journal_row.date;
        sheet.time = journal_row.time;
        sheet.points = attempt.points;
        sheet.maximum = attempt.maximum;
        sheet.rating = rating_shown(attempt.rating_text);
        sheet.grade = attempt.grade.trimmed();
        sheet.questions = qint32(attempt.questions.size());
        for (const AttemptLine &line : attempt_lines(attempt, view.data->bank(attempt.bank_path))) {
            const qint16 best = best_points(line.offered);
            const bool answered = line.chosen > 0;
            if (best <= 0 || (answered && line.earned >= best))
                continue;
            SheetQuestion question;
            question.position = line.position;
            question.number = line.number;
            question.known = line.now.has_value();
            if (line.now)
                question.wording = line.now->wording.trimmed();
            question.kind = answered ? AnswerKind::wrong : AnswerKind::unanswered;
            question.chosen = sheet_answer(line, answered ? line.chosen : 0);
            for (size_t k = 0; k < line.offered.size(); ++k)
                if (line.offered[k] == best)
                    question.best.push_back(sheet_answer(line, qint32(k + 1)));
            sheet.mistakes.push_back(std::move(question));
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace kvizard
