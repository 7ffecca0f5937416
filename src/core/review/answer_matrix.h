#pragma once

// The matrix of the answers tab: one row per attempt, one column per
// question drawn by any of them, and in each cell the points the attempt
// earned on the question, or nothing where it was not drawn.

#include "core/stats/attempt_selection.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kvizard {

struct MatrixColumn {
    // The question's identity, and where the newest attempt that drew it
    // found it: the bank, the question's number and its record's line.
    QByteArray identity;
    QString bank_path;
    qint32 number = 0;
    qint64 line = 0;
    // The attempts that drew it, and how each went.
    qint64 drawn = 0;
    qint64 right = 0;
    qint64 wrong = 0;
    qint64 unanswered = 0;
};

// An item of an attempt (attempt_items()): a question drawn at two
// positions is one cell, its points summed. A school's matrix of every
// attempt has tens of millions of cells: one takes 16 bytes.
struct MatrixCell {
    // Its column, in AnswerMatrix::columns.
    quint32 column = 0;
    // The points, within the range of a record's (a spoiled record's sum
    // of positions is held at the range's end).
    qint32 earned = 0;
    // Its positions, and the answers chosen at them (AttemptItem::choices).
    qint32 positions = 1;
    quint16 choices = 0;
    // The answer chosen at its first position, 1..9, or 0 for none.
    qint8 chosen = 0;
    AnswerKind kind : 8 = AnswerKind::unanswered;
};
static_assert(sizeof(MatrixCell) == 16);

struct MatrixRow {
    const Attempt *attempt = nullptr;
    // The cells of the questions the attempt drew, by column: an attempt
    // draws a few of a bank's questions, and the matrix holds no room for
    // the others.
    std::vector<MatrixCell> cells;
    qint32 right = 0;
    qint32 wrong = 0;
    qint32 unanswered = 0;

    // The cell of a column; null where the attempt did not draw its
    // question.
    const MatrixCell *cell(size_t column) const;
};

struct AnswerMatrix {
    // By bank path, then by number, by line and by identity.
    std::vector<MatrixColumn> columns;
    // The attempts in the order given; attempts without questions (a log
    // line without a record) have no row.
    std::vector<MatrixRow> rows;
};

AnswerMatrix answer_matrix(const AttemptSet &attempts);

} // namespace kvizard
