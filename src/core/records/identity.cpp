/*
 * Hashes a question's content so that it can be recognised without its number: the overload for a
 * bank takes the answers that answer_count() finds and passes them on to the hashing overload.
 */
#include "core/records/identity.h"

#include "core/bank/bank_reader.h"

#include <QCryptographicHash>

namespace kvizard {

int answer_count(const Question &question)
{
    // Gaps count: with only slots 1 and 4 filled, this gives 4.
    for (int slot = 9; slot >= 1; --slot)
        if (!question.text[slot].isEmpty() || question.score[slot] != 0)
            return slot;
    return 0;
}

QByteArray question_identity(QStringView wording, const std::vector<QString> &answers)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(wording.toUtf8());
    for (const QString &answer : answers) {
        // Put before each answer, even an empty one, so "ab", "c" and "a", "bc" hash differently.
        hash.addData(QByteArrayView("\x1F"));
        hash.addData(answer.toUtf8());
    }
    return hash.result().toHex();
}

QByteArray question_identity(const TestBank &bank, qint32 number)
{
    const Question &question = bank.questions[static_cast<size_t>(number)];
    const int answers = answer_count(question);
    return question_identity(wording_as_written(bank, number),
                             std::vector<QString>(question.text.begin() + 1, question.text.begin() + 1 + answers));
}

} // namespace kvizard
