#include "core/review/answer_matrix.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace kvizard {

namespace {

qint64 time_key(const Attempt &attempt)
{
    return attempt.saved.isValid() ? attempt.saved.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

qint32 held_in_range(qint64 points)
{
    return qint32(std::clamp<qint64>(points, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

const MatrixCell *MatrixRow::cell(size_t column) const
{
    const auto found = std::lower_bound(cells.begin(), cells.end(), column,
                                        [](const MatrixCell &cell, size_t c) { return cell.column < c; });
    return found != cells.end() && found->column == column ? &*found : nullptr;
}

AnswerMatrix answer_matrix(const AttemptSet &attempts)
{
    AnswerMatrix matrix;
    // Each identity's column, and the time of the attempt its place was
    // taken from.
    QHash<QByteArray, size_t> column_of;
    std::vector<qint64> placed_at;
    std::vector<bool> placed;
    for (const Attempt *attempt : attempts) {
        for (const AnsweredQuestion &question : attempt->questions) {
            const auto found = column_of.find(question.identity);
            size_t c = 0;
            if (found == column_of.end()) {
                c = matrix.columns.size();
                column_of.insert(question.identity, c);
                matrix.columns.push_back({question.identity, {}, 0, 0, 0, 0, 0, 0});
                placed_at.push_back(0);
                placed.push_back(false);
            } else {
                c = *found;
            }
            MatrixColumn &column = matrix.columns[c];
            if (!placed[c] || time_key(*attempt) >= placed_at[c]) {
                column.bank_path = attempt->bank_path;
                column.number = question.number;
                column.line = question.line;
                placed_at[c] = time_key(*attempt);
                placed[c] = true;
            }
        }
    }

    std::vector<size_t> order(matrix.columns.size());
    for (size_t c = 0; c < order.size(); ++c)
        order[c] = c;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const MatrixColumn &x = matrix.columns[a];
        const MatrixColumn &y = matrix.columns[b];
        if (x.bank_path != y.bank_path)
            return x.bank_path < y.bank_path;
        if (x.number != y.number)
            return x.number < y.number;
        if (x.line != y.line)
            return x.line < y.line;
        return x.identity < y.identity;
    });
    std::vector<MatrixColumn> sorted;
    sorted.reserve(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        sorted.push_back(std::move(matrix.columns[order[k]]));
        column_of[sorted.back().identity] = k;
    }
    matrix.columns = std::move(sorted);

    for (const Attempt *attempt : attempts) {
        if (attempt->questions.empty())
            continue;
        MatrixRow row;
        row.attempt = attempt;
        const std::vector<AttemptItem> items = attempt_items(*attempt);
        row.cells.reserve(items.size());
        for (const AttemptItem &item : items) {
            const AnsweredQuestion &question = attempt->questions[item.first];
            const size_t c = column_of.value(question.identity);
            row.cells.push_back(MatrixCell{quint32(c), held_in_range(item.earned), item.positions, item.choices,
                                           qint8(question.chosen >= 0 && question.chosen <= 9 ? question.chosen : 0),
                                           item.kind});
            MatrixColumn &column = matrix.columns[c];
            ++column.drawn;
            switch (item.kind) {
            case AnswerKind::right:
                ++row.right;
                ++column.right;
                break;
            case AnswerKind::wrong:
                ++row.wrong;
                ++column.wrong;
                break;
            case AnswerKind::unanswered:
                ++row.unanswered;
                ++column.unanswered;
                break;
            }
        }
        std::sort(row.cells.begin(), row.cells.end(),
                  [](const MatrixCell &a, const MatrixCell &b) { return a.column < b.column; });
        matrix.rows.push_back(std::move(row));
    }
    return matrix;
}

} // namespace kvizard
