#pragma once

// From the questions a reader took to the bank the import writes: the
// points on one scale, the groups from the categories, the head's values,
// and the questions that a bank cannot hold left out with a warning.

#include "core/base/outcome.h"
#include "core/exchange/bank_writer.h"
#include "core/exchange/imported_questions.h"
#include "core/text/text_file.h"

#include <QString>

#include <optional>

namespace kvizard::exchange {

struct ImportOptions {
    // Questions in a test; every question of the bank when none.
    std::optional<qint32> test_length;
    // Minutes for the whole test; one a question of the test, at least 5,
    // when none.
    std::optional<qint16> time_limit;
    // The written bank's: a question with a character that Windows-1251
    // lacks is left out of a Windows-1251 bank.
    TextEncoding encoding = TextEncoding::utf8;
    // For the head's comments: the imported file's name and format.
    QString source_name;
    ExchangeFormat format = ExchangeFormat::gift;
};

// The name of a format as the messages and the head give it.
QString format_name(ExchangeFormat format);

// The bank of the questions, file naming the imported file in the
// warnings (a rounded weight, a question left out), each question's answers
// in the file's order (order_answers() in answer_order.h gives the order
// --import writes). Refused when no question is left, or when the test
// would be longer than the bank.
Outcome<NewBank> make_bank(ImportedQuestions questions, const ImportOptions &options, const QString &file,
                           const WarningSink &warn);

} // namespace kvizard::exchange
