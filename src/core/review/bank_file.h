#pragma once

// The banks that saved attempts were taken from, as their files are now:
// where a question of an attempt stands in its bank today, and its texts,
// which the answer records do not hold.

#include "core/bank/records.h"
#include "core/records/attempt.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace kvizard {

struct BankFile {
    QString path;
    // The bank as its file is now; none when it cannot be read, and error
    // then says why, in Russian.
    std::optional<TestBank> bank;
    QString error;
    // file_sha256() of the file now; empty when it cannot be read.
    QByteArray sha256;
    // The number of each question now, by its identity; of two equal
    // questions the later one.
    QHash<QByteArray, qint32> numbers;
    // The versions of the file the saved attempts were taken from: the
    // SHA-256s their records hold, each once. A teacher who fixes a key
    // makes a new one; the attempts at the path are one bank all the same.
    qint32 versions = 0;
};

// Reads the bank at path as start-up does, its warnings left aside.
BankFile read_bank_file(const QString &path);

// A question of a bank as it is now.
struct BankQuestion {
    qint32 number = 0;
    qint64 line = 0;
    // The wording as written in the bank, without the number that
    // numbering puts before it.
    QString wording;
    // Answers 1..n: their texts and points.
    std::vector<QString> answers;
    std::vector<qint16> points;
};

// The question of the bank that has this identity; none when the bank
// was not read or holds no such question (it was reworded or removed).
std::optional<BankQuestion> find_question(const BankFile &bank, const QByteArray &identity);

// One position of an attempt, with what the bank says of it now.
struct AttemptLine {
    // The position in the test, from 1, and the question's number and
    // line when the attempt was saved.
    qint32 position = 0;
    qint32 number = 0;
    qint64 line = 0;
    // The question as the bank has it now; none when it is no longer
    // there.
    std::optional<BankQuestion> now;
    // The points each answer offered in the attempt, the answer chosen (0
    // for none) and the points it earned.
    std::vector<qint16> offered;
    qint32 chosen = 0;
    qint32 earned = 0;
};

// The attempt's positions in order; bank is the attempt's bank as it is
// now, or null when it is not known.
std::vector<AttemptLine> attempt_lines(const Attempt &attempt, const BankFile *bank);

} // namespace kvizard
