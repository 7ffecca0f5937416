#include "core/review/bank_file.h"

#include "core/bank/bank_reader.h"
#include "core/records/answer_record.h"
#include "core/records/identity.h"

namespace kvizard {

BankFile read_bank_file(const QString &path)
{
    BankFile file;
    file.path = path;
    Outcome<TestBank> read = read_bank(path, [](const Diagnostic &) {});
    if (!read) {
        file.error = read.failure().message;
        file.error.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        return file;
    }
    file.sha256 = file_sha256(path).value_or(QByteArray());
    const TestBank &bank = read.value();
    for (qint32 number = 1; number <= bank.total_questions; ++number)
        if (size_t(number) < bank.questions.size() && bank.questions[size_t(number)].line > 0)
            file.numbers.insert(question_identity(bank, number), number);
    file.bank = std::move(read.value());
    return file;
}

std::optional<BankQuestion> find_question(const BankFile &file, const QByteArray &identity)
{
    if (!file.bank)
        return std::nullopt;
    const auto found = file.numbers.constFind(identity);
    if (found == file.numbers.constEnd())
        return std::nullopt;
    const TestBank &bank = *file.bank;
    const Question &question = bank.questions[size_t(*found)];
    BankQuestion result;
    result.number = *found;
    result.line = question.line;
    result.wording = wording_as_written(bank, *found);
    const int count = answer_count(question);
    for (int k = 1; k <= count; ++k) {
        result.answers.push_back(question.text[size_t(k)]);
        result.points.push_back(question.score[size_t(k)]);
    }
    return result;
}

std::vector<AttemptLine> attempt_lines(const Attempt &attempt, const BankFile *bank)
{
    std::vector<AttemptLine> lines;
    lines.reserve(attempt.questions.size());
    qint32 position = 0;
    for (const AnsweredQuestion &question : attempt.questions) {
        AttemptLine line;
        line.position = ++position;
        line.number = question.number;
        line.line = question.line;
        if (bank)
            line.now = find_question(*bank, question.identity);
        line.offered = question.offered;
        line.chosen = question.chosen;
        line.earned = question.earned;
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace kvizard
