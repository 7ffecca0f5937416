#include "core/stats/question_identity.h"

#include "core/bank/bank_reader.h"
#include "core/bank/records.h"

#include <QCryptographicHash>

namespace kvizard {

QByteArray question_identity(QStringView wording, const std::vector<QString> &answers)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(wording.toUtf8());
    for (const QString &answer : answers) {
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(answer.toUtf8());
    }
    return hash.result().toHex();
}

QByteArray question_identity(const TestBank &bank, qint32 number)
{
    const Question &question = bank.questions[static_cast<size_t>(number)];
    size_t last = Question::slots - 2;
    while (last > 0 && question.text[last].isEmpty())
        --last;
    std::vector<QString> answers(question.text.begin() + 1, question.text.begin() + 1 + static_cast<qsizetype>(last));
    return question_identity(wording_as_written(bank, number), answers);
}

} // namespace kvizard
