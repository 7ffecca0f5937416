#pragma once

// Writing a bank in Kvizard's own format, as the import makes one: a head
// that explains itself in comments, then the records. The records use ")"
// as their only separator (and the blank, which always is one); a record
// divides at its first separator, which stands right after its number, so
// a ")", a blank or a "//" inside a text reads back as written.

#include "core/bank/records.h"
#include "core/text/text_file.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kvizard::exchange {

struct NewAnswer {
    // One line, not empty.
    QString text;
    qint16 points = 0;
};

struct NewQuestion {
    // One line, not empty.
    QString text;
    // 1..9 answers, one at least with points above 0.
    std::vector<NewAnswer> answers;
    // The question's line in the imported file.
    qint64 source_line = 0;
};

struct NewGroup {
    // The category it came from; empty for none.
    QString name;
    std::vector<NewQuestion> questions;
};

struct NewBank {
    // What the head's comments say it came from: the file's name and format.
    QString source_name;
    QString format_name;
    // In the bank's order; none is empty.
    std::vector<NewGroup> groups;
    qint32 test_length = 0;
    qint16 time_limit = 0;
    // The points of a mark of 1 (PointsScale::scale).
    qint32 scale = 1;
    // Whether the file gave each question a mark of its own.
    bool marks = false;
    // The questions of the file that the import left out.
    qint32 skipped = 0;

    qint32 total_questions() const;
};

// The grade scale of an imported bank: the Russian school grades, from
// «неудовлетворительно» at 1 % to «отлично» at 85 %. (A first threshold of
// 0 would be skipped by the head's rule.)
inline constexpr std::array<qint16, 4> school_thresholds{1, 50, 70, 85};
QStringList school_grade_names();

// A question's wording as the bank writes it: a number and a blank that
// begin it ("2 + 2 = ?") would make the line read as an answer's points,
// so that blank becomes U+00A0, which looks the same and both encodings
// hold.
QString written_wording(const QString &text);

// The bank file's text, each line ended with CR LF.
QString bank_text(const NewBank &bank);

// The text in the encoding; a character that Windows-1251 lacks becomes
// "?" (the import leaves out a question that has one).
QByteArray bank_bytes(const NewBank &bank, TextEncoding encoding);

// The bytes of the bank that each_question makes of the bank's questions,
// as bank_bytes() gives them after it: each_question is called once for
// every question, just before it is written, while its texts are in the
// cache (bench/README.md). It may put the question's answers in another
// order, nothing more (the room of each question is laid out before), and
// is called for many questions at once on several threads.
QByteArray prepared_bank_bytes(NewBank &bank, TextEncoding encoding,
                               const std::function<void(NewQuestion &)> &each_question);

// Where a bank as read differs from the bank that was written: the
// imported file's line of the first question that reads back otherwise, or
// 0 when the head does; nothing when it all reads back as written.
std::optional<qint64> first_difference(const NewBank &written, const TestBank &read);

} // namespace kvizard::exchange
