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

// How an answer went. Right is an answer that earned the best points the
// question offered in that attempt; wrong is any other answer given.
enum class AnswerKind { right, wrong, unanswered };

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

struct MatrixCell {
    qint32 earned = 0;
    // The answer chosen, 1..9, or 0 for none.
    qint32 chosen = 0;
    AnswerKind kind = AnswerKind::unanswered;
};

struct MatrixRow {
    const Attempt *attempt = nullptr;
    // One per column; none where the attempt did not draw the question.
    std::vector<std::optional<MatrixCell>> cells;
    qint64 right = 0;
    qint64 wrong = 0;
    qint64 unanswered = 0;
};

struct AnswerMatrix {
    // By bank path, then by number, then by identity.
    std::vector<MatrixColumn> columns;
    // The attempts in the order given; attempts without questions (a log
    // line without a record) have no row.
    std::vector<MatrixRow> rows;
};

// The kind of one answered position.
AnswerKind answer_kind(const AnsweredQuestion &question);

AnswerMatrix answer_matrix(const AttemptSet &attempts);

} // namespace kvizard
