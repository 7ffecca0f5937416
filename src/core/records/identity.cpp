#include "core/records/identity.h"

#include "core/text/text_conventions.h"

#include <QCryptographicHash>

namespace kvizard {

int answer_count(const Question &question)
{
    for (int slot = 9; slot >= 1; --slot)
        if (!question.text[slot].isEmpty() || question.score[slot] != 0)
            return slot;
    return 0;
}

QStringView wording_as_written(const TestBank &bank, qint32 number)
{
    const QString &shown = bank.questions[static_cast<size_t>(number)].text[0];
    if (!bank.numbering)
        return shown;
    // The reader put number_text(number) and ". " before it.
    const qsizetype prefix = number_text(number).size() + 2;
    return QStringView(shown).sliced(std::min(prefix, shown.size()));
}

QByteArray question_identity(QStringView wording, const Question &question)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(wording.toUtf8());
    const int answers = answer_count(question);
    for (int slot = 1; slot <= answers; ++slot) {
        hash.addData(QByteArrayView("\x1F"));
        hash.addData(question.text[slot].toUtf8());
    }
    return hash.result().toHex();
}

QByteArray question_identity(const TestBank &bank, qint32 number)
{
    return question_identity(wording_as_written(bank, number), bank.questions[static_cast<size_t>(number)]);
}

} // namespace kvizard
