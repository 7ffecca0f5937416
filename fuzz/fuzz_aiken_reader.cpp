// Fuzzes the Aiken reader: any bytes, made text by the question files' own
// rule, give questions a bank can hold, warnings that name lines of the
// file, and a bank whose records divide as written. In memory: no file.

#include "fuzz_exchange.h"

#include "core/exchange/aiken_reader.h"
#include "core/exchange/exchange_text.h"

#include <cstddef>
#include <cstdint>

using namespace kvizard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qint64 lines = fuzz::exchange_line_bound(bytes);
    const WarningSink warn = fuzz::checked_warnings(lines);
    const Outcome<QString> text = exchange::decode_question_file(bytes, fuzz::question_file, warn);
    if (!text) {
        KVIZARD_FUZZ_CHECK(text.failure().line == 0);
        return 0;
    }
    const exchange::ImportedQuestions questions = exchange::read_aiken(text.value(), fuzz::question_file, warn);
    fuzz::check_questions(questions, lines);
    // Aiken knows no categories, and every answer weighs 0 or 100 %.
    KVIZARD_FUZZ_CHECK(questions.groups.size() == 1);
    for (const exchange::ImportedQuestion &question : questions.questions) {
        int right = 0;
        for (const exchange::ImportedAnswer &answer : question.answers) {
            KVIZARD_FUZZ_CHECK(answer.percent == 0 || answer.percent == 100);
            right += answer.percent == 100 ? 1 : 0;
        }
        KVIZARD_FUZZ_CHECK(right == 1);
    }
    fuzz::check_bank(questions, size % 2 ? TextEncoding::windows_1251 : TextEncoding::utf8, lines);
    return 0;
}
