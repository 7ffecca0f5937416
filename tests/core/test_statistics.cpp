// The statistics of saved attempts: which attempts count, who a student
// is, a question's identity, the figures of the test and of each question,
// the flags, and regrading under the current bank.
//
// The figures expected were worked out apart from this code: a short
// Python 3 computation of the textbook definitions over the same fixtures,
// in exact fractions (the fractions module), the hashes with hashlib, the
// groups by sorting on (-rating cut to one decimal, time), the attempts
// tied at a group's border each in it by the room left over the number
// tied. They are pasted here as numbers; the shares of the groups, and
// the edges of the flags, are worked by hand beside their rows.

#include "core/records/identity.h"
#include "core/review/results_data.h"
#include "core/stats/attempt_selection.h"
#include "core/stats/flag_rules.h"
#include "core/stats/regrade.h"
#include "core/stats/statistics.h"
#include "core/text/name_key.h"

#include "core/bank/bank_reader.h"
#include "support/bank_files.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <optional>

using namespace kvizard;
using namespace kvizard::testing;

using Figure = std::optional<double>;
// Lets a test table carry a figure that may be absent. The macro and the columns both use the
// alias.
Q_DECLARE_METATYPE(Figure)

namespace {

// A figure that cannot be computed, which is not the same as 0: class question C has a
// discrimination of 0.0, while a question that everyone got right has none.
constexpr Figure none = std::nullopt;

// A question as the fixtures' rows name it: its identity, the points its
// answers offered, and where it stood in the bank.
struct Key {
    // Either a hash from question_identity or, in the small fixtures, a plain label such as "P".
    // The statistics group by it, so two keys with the same identity are one question.
    QByteArray identity;
    // Answer k is worth offered[k - 1]. This list has no entry for the question itself, unlike
    // Question::score, whose slot 0 is the best score.
    std::vector<qint16> offered;
    qint32 number = 0;
    qint64 line = 0;
};
using Keys = QHash<QString, Key>;

// Only a name that the attempts carry and question_after_bank_edit compares. The tests here create
// no such file.
const QString fixture_bank = QStringLiteral("/srv/школа/7А/физика.txt");

// Saved a minute apart, at a school three hours ahead of UTC.
QDateTime saved_at(int minute)
{
    // The fixed offset has no daylight saving, so a larger minute is a later moment by exactly
    // that much. Minute 1 is 08:01.
    return QDateTime(QDate(2025, 3, 3), QTime(8, 0), QTimeZone(3 * 3600)).addSecs(60 * minute);
}

// The grade of a rating on the fixtures' scale of 50, 70 and 85 per cent.
QString fixture_grade(double rating)
{
    // The tests run from the highest threshold down, so the first one met decides: 83.3 fails 85
    // and passes 70. Thresholds and names must agree with class_bank_fixed, or regrading would
    // change grades for no other reason.
    if (rating >= 85)
        return QStringLiteral("отлично");
    if (rating >= 70)
        return QStringLiteral("хорошо");
    if (rating >= 50)
        return QStringLiteral("удовлетворительно");
    return QStringLiteral("не выявлена.");
}

// An attempt of row k: "name A2 B1 C0" gives the name and, for each
// question label, the answer chosen (0 for none); saved at minute k + 1.
Attempt attempt_of(const Keys &keys, const QString &row, int k)
{
    // The blank separates the fields, so a fixture's student name must not contain one.
    const QStringList fields = row.split(u' ');
    Attempt attempt;
    attempt.name = fields[0];
    attempt.saved = saved_at(k + 1);
    attempt.bank_path = fixture_bank;
    for (qsizetype f = 1; f < fields.size(); ++f) {
        // The last character is the answer and all before it the label: "A21" is answer 1 to "A2",
        // and "gas_old1" is answer 1 to "gas_old". An answer number is thus a single digit.
        const QString label = fields[f].chopped(1);
        // A lookup in a const hash returns a default Key for an unknown label. Its list of points
        // is empty, and the maximum taken below would then read past the end.
        Q_ASSERT(keys.contains(label));
        const Key &key = keys[label];
        AnsweredQuestion position;
        position.number = key.number;
        position.line = key.line;
        position.identity = key.identity;
        position.offered = key.offered;
        position.chosen = fields[f].back().digitValue();
        // Answers count from 1 and the list from 0: "B1" with {1, 0, 0} earns offered[0] = 1. An
        // unanswered question earns 0 and must not index the list.
        position.earned = position.chosen > 0 ? key.offered[size_t(position.chosen - 1)] : 0;
        attempt.points += position.earned;
        // A question adds its best answer to the maximum, or 0 when all its answers are negative.
        // "D" with {0, 2, 1, 1} adds 2.
        attempt.maximum += std::max<qint16>(0, *std::max_element(key.offered.begin(), key.offered.end()));
        attempt.questions.push_back(position);
    }
    // S01 earns 1 + 0 + 2 + 2 = 5 of 6 points, a rating of 83.3. The guard covers an attempt whose
    // questions offer no points, which would divide by zero.
    attempt.rating = attempt.maximum == 0 ? 0 : 100.0 * double(attempt.points) / double(attempt.maximum);
    attempt.grade = fixture_grade(attempt.rating);
    return attempt;
}

// Row k is saved at minute k + 1, so the order of the rows is the order in time. Ties settled by
// time and the rule that the newest attempt decides both rest on it.
std::vector<Attempt> attempts_of(const Keys &keys, const QStringList &rows)
{
    std::vector<Attempt> attempts;
    for (qsizetype k = 0; k < rows.size(); ++k)
        attempts.push_back(attempt_of(keys, rows[k], int(k)));
    return attempts;
}

// The questions of the class fixture, with the texts that give their
// identities; "B" with the key as saved, answer 1, which is wrong.
struct ClassQuestion {
    const char *label;
    QString wording;
    std::vector<QString> answers;
    std::vector<qint16> offered;
    qint64 line;
};

// "A", "B" and "C" have the same answer texts, so their wording alone keeps their identities
// apart. The best scores are 1, 1, 2 and 2, which makes 6 the maximum of a whole attempt.
std::vector<ClassQuestion> class_questions()
{
    return {
        {"A", u"Вопрос А"_qs, {u"один"_qs, u"два"_qs, u"три"_qs}, {0, 1, 0}, 10},
        {"B", u"Вопрос Б"_qs, {u"один"_qs, u"два"_qs, u"три"_qs}, {1, 0, 0}, 14},
        {"C", u"Вопрос В"_qs, {u"один"_qs, u"два"_qs, u"три"_qs}, {0, 0, 2}, 18},
        {"D", u"Вопрос Г"_qs, {u"один"_qs, u"два"_qs, u"три"_qs, u"четыре"_qs}, {0, 2, 1, 1}, 22},
    };
}

Keys class_keys()
{
    Keys keys;
    qint32 number = 0;
    // Numbers follow the order of the list, from 1. class_bank_fixed numbers its questions in the
    // same way, so number 2 is "B" in both.
    for (const ClassQuestion &q : class_questions())
        keys.insert(QString::fromLatin1(q.label),
                    {question_identity(q.wording, q.answers), q.offered, ++number, q.line});
    return keys;
}

// The class's bank after the teacher fixed the key of "B" to answer 2.
TestBank class_bank_fixed()
{
    TestBank bank;
    const auto questions = class_questions();
    bank.total_questions = qint32(questions.size());
    // As in a bank that was read, index 0 is unused and question n sits at index n.
    bank.questions.resize(questions.size() + 1);
    for (size_t n = 1; n <= questions.size(); ++n) {
        const ClassQuestion &q = questions[n - 1];
        Question &question = bank.questions[n];
        // Slot 0 of text is the wording and slot k + 1 the answer k counted from 0; the scores use
        // the same slots, with slot 0 left for the best one.
        question.text[0] = q.wording;
        question.line = q.line;
        for (size_t k = 0; k < q.answers.size(); ++k) {
            question.text[k + 1] = q.answers[k];
            question.score[k + 1] = q.offered[k];
        }
    }
    // Moves the one point of question 2, "B", from answer 1 to answer 2. The texts stay as they
    // are, so its identity still matches the saved attempts; a change of wording would make it
    // another question.
    bank.questions[2].score[1] = 0;
    bank.questions[2].score[2] = 1;
    // The best score is derived from the answers' slots, so it is filled after the key has been
    // changed. The search starts at slot 1 to leave the old value of slot 0 out.
    for (Question &question : bank.questions)
        question.score[0] = *std::max_element(question.score.begin() + 1, question.score.end());
    bank.grade_count = 3;
    // Entry 0 is a placeholder in both lists, so grade g has its threshold and its name at index
    // g, and grade_count does not count the placeholder.
    bank.grade_thresholds = {0, 50, 70, 85};
    bank.grade_names = {QString(), u"удовлетворительно"_qs, u"хорошо"_qs, u"отлично"_qs};
    return bank;
}

// Twelve students, every one with the same four questions. "B" is keyed
// wrong: answer 1, which the weaker students choose. Several ratings tie
// at the edges of the top and the bottom group.
const QStringList class_rows = {
    u"S01 A2 B2 C3 D2"_qs, u"S02 A2 B3 C3 D2"_qs, u"S03 A2 B2 C3 D3"_qs, u"S04 A2 B1 C3 D3"_qs,
    u"S05 A1 B2 C3 D1"_qs, u"S06 A2 B1 C3 D3"_qs, u"S07 A2 B1 C3 D1"_qs, u"S08 A3 B1 C3 D4"_qs,
    u"S09 A1 B1 C3 D1"_qs, u"S10 A1 B1 C2 D4"_qs, u"S11 A3 B1 C3 D0"_qs, u"S12 A1 B1 C3 D3"_qs,
};

// A bank of three questions, tests of two: each attempt drew only some.
Keys drawn_keys()
{
    // The best scores are 1, 2 and 1, so a test of two questions has a maximum of 3 or 2, and
    // ratings must be compared instead of points.
    return {{u"P"_qs, {"P", {1, 0, 0}, 1, 10}}, {u"Q"_qs, {"Q", {0, 2, 0}, 2, 14}}, {u"R"_qs, {"R", {0, 0, 1}, 3, 18}}};
}
// The ratings are 100, 33.3, 100, 66.7, 33.3 and 0, with a mean of 55.6. Each question is drawn by
// four of the six attempts.
const QStringList drawn_rows = {u"T1 P1 Q2"_qs, u"T2 Q1 R3"_qs, u"T3 P1 R3"_qs,
                                u"T4 P2 Q2"_qs, u"T5 Q3 R3"_qs, u"T6 P3 R2"_qs};

// Three attempts before an edit of the bank and three after it: "A1"
// moved from number 1 to 2 and kept its text; "B1" was reworded into
// "B2", number 1; "C" kept its text, and its key went from answer 1 worth
// 1 to answer 2 worth 2 ("K" is "C" after the edit).
Keys edited_keys()
{
    return {{u"A"_qs, {"A1", {1, 0}, 1, 10}}, {u"B"_qs, {"B1", {0, 1}, 2, 13}},  {u"C"_qs, {"C", {1, 0, 0}, 3, 16}},
            {u"N"_qs, {"B2", {1, 0}, 1, 10}}, {u"A2"_qs, {"A1", {1, 0}, 2, 14}}, {u"K"_qs, {"C", {0, 2, 0}, 3, 18}}};
}
const QStringList edited_rows = {u"E1 A1 B2 C1"_qs,  u"E2 A2 B1 C2"_qs,  u"E3 A1 B2 C2"_qs,
                                 u"E4 N1 A21 K2"_qs, u"E5 N2 A21 K1"_qs, u"E6 N1 A22 K2"_qs};

// A single-precision rating, as a rescored attempt has it.
double as_float(double rating)
{
    return double(float(rating));
}

// Twelve attempts at two questions worth 1, each attempt right on one:
// all at 50 %. The first six answer "U" right, the last six "V".
std::vector<Attempt> all_at_fifty()
{
    QStringList rows;
    for (int k = 1; k <= 12; ++k)
        rows << QString(k <= 6 ? u"H%1 U1 V2"_qs : u"H%1 U2 V1"_qs).arg(k, 2, 10, QChar(u'0'));
    return attempts_of({{u"U"_qs, {"U", {1, 0, 0}, 1, 10}}, {u"V"_qs, {"V", {1, 0, 0}, 2, 14}}}, rows);
}

// Twelve attempts right on two questions of three, all at 66,6 % as the
// log has it: the first six rescored, in single precision
// (66.66666412353516), the last six saved in double (66.66666666666667).
// The first six answer "U" right, the last six "V"; all answer "W" right.
std::vector<Attempt> two_precisions()
{
    QStringList rows;
    for (int k = 1; k <= 12; ++k)
        rows << QString(k <= 6 ? u"G%1 U1 V2 W1"_qs : u"G%1 U2 V1 W1"_qs).arg(k, 2, 10, QChar(u'0'));
    std::vector<Attempt> attempts = attempts_of(
        {{u"U"_qs, {"U", {1, 0}, 1, 10}}, {u"V"_qs, {"V", {1, 0}, 2, 13}}, {u"W"_qs, {"W", {1, 0}, 3, 16}}}, rows);
    for (size_t k = 0; k < 6; ++k)
        attempts[k].rating = as_float(attempts[k].rating);
    return attempts;
}

// A question "I" of four answers, answer 2 worth 1, by twenty attempts:
// `right` of them answer 2, the others 1 and 3, no one answer 4.
std::vector<Attempt> easy_question(int right, int first)
{
    QStringList rows;
    for (int k = 0; k < 20; ++k)
        rows << QStringLiteral("E%1 I%2").arg(k + 1).arg(k < right ? 2 : k < right + first ? 1 : 3);
    return attempts_of({{u"I"_qs, {"I", {0, 1, 0, 0}, 1, 10}}}, rows);
}

// Four questions of a bank, three drawn for each attempt: "P", "R" and
// "S" worth 1, "Q" worth 2, answer 2 right and answer 1 wrong.
Keys bank_keys()
{
    return {{u"P"_qs, {"P", {0, 1}, 1, 10}},
            {u"Q"_qs, {"Q", {0, 2}, 2, 13}},
            {u"R"_qs, {"R", {0, 1}, 3, 16}},
            {u"S"_qs, {"S", {0, 1}, 4, 19}}};
}
// Points at positions 1, 2, 3 and the total X, with the sum of best points:
//   W1  P 1  Q 2  R 1   X 4 of 4
//   W2  Q 0  S 0  P 0   X 0 of 4
//   W3  R 1  P 1  S 0   X 2 of 3
//   W4  S 1  R 0  Q 2   X 3 of 4
const QStringList bank_rows = {u"W1 P2 Q2 R2"_qs, u"W2 Q1 S1 P1"_qs, u"W3 R2 P2 S1"_qs, u"W4 S2 R1 Q2"_qs};
// The same but for W2 right on "S" and W4 wrong on it:
//   W1  P 1  Q 2  R 1   X 4
//   W2  Q 0  S 1  P 0   X 1
//   W3  R 1  P 1  S 0   X 2
//   W4  S 0  R 0  Q 2   X 2
const QStringList against_rows = {u"W1 P2 Q2 R2"_qs, u"W2 Q1 S2 P1"_qs, u"W3 R2 P2 S1"_qs, u"W4 S1 R1 Q2"_qs};

std::vector<Attempt> fixture(const QString &name)
{
    if (name == u"drawn from a bank")
        return attempts_of(bank_keys(), bank_rows);
    if (name == u"drawn, one shorter")
        return attempts_of(bank_keys(), QStringList(bank_rows) << u"W5 P2 Q2"_qs);
    if (name == u"drawn, one against the rest")
        return attempts_of(bank_keys(), against_rows);
    // Two attempts of three questions (W1 and W3) and two of two.
    if (name == u"drawn, lengths tied")
        return attempts_of(bank_keys(), {u"W1 P2 Q2 R2"_qs, u"V1 P2 Q2"_qs, u"W3 R2 P2 S1"_qs, u"V2 Q1 S1"_qs});
    if (name == u"class")
        return attempts_of(class_keys(), class_rows);
    if (name == u"class regraded")
        return regrade(attempts_of(class_keys(), class_rows), class_bank_fixed()).attempts;
    if (name == u"some drawn")
        return attempts_of(drawn_keys(), drawn_rows);
    if (name == u"bank edited")
        return attempts_of(edited_keys(), edited_rows);
    if (name == u"zero variance") {
        QStringList rows;
        for (int k = 1; k <= 10; ++k)
            rows << QStringLiteral("Z%1 A2 B1").arg(k, 2, 10, QChar(u'0'));
        return attempts_of(class_keys(), rows);
    }
    if (name == u"one attempt")
        return attempts_of(class_keys(), {u"U1 A2 B2"_qs});
    if (name == u"negative points")
        return attempts_of({{u"M"_qs, {"M", {-1, 1}, 1, 10}}}, {u"N1 M1"_qs, u"N2 M2"_qs, u"N3 M0"_qs, u"N4 M2"_qs});
    if (name == u"penalties chosen")
        return attempts_of({{u"M"_qs, {"M", {-1, 1}, 1, 10}}}, {u"P1 M1"_qs, u"P2 M1"_qs, u"P3 M2"_qs, u"P4 M0"_qs});
    if (name == u"all at 50 %")
        return all_at_fifty();
    if (name == u"66,6 % in two precisions")
        return two_precisions();
    // "X" (answer 2 worth 1) right in the first six attempts; "Y" (answers
    // worth 0, 1 and 50) gives the rest of the test: 50, 50, 50, 0, 0, 0
    // beside a right "X", 50, 50, 50, 1, 0, 0 beside a wrong one.
    if (name == u"almost no discrimination")
        return attempts_of({{u"X"_qs, {"X", {0, 1}, 1, 10}}, {u"Y"_qs, {"Y", {0, 1, 50}, 2, 13}}},
                           {u"L01 X2 Y3"_qs, u"L02 X2 Y3"_qs, u"L03 X2 Y3"_qs, u"L04 X2 Y1"_qs, u"L05 X2 Y1"_qs,
                            u"L06 X2 Y1"_qs, u"L07 X1 Y3"_qs, u"L08 X1 Y3"_qs, u"L09 X1 Y3"_qs, u"L10 X1 Y2"_qs,
                            u"L11 X1 Y1"_qs, u"L12 X1 Y1"_qs});
    if (name == u"easy, 17 of 20")
        return easy_question(17, 2);
    if (name == u"easy, 18 of 20")
        return easy_question(18, 1);
    if (name == u"no attempts")
        return {};
    qFatal("no fixture %s", qPrintable(name));
}

QByteArray identity_in(const QString &fixture_name, const QString &label)
{
    // The fixtures built from class_keys have hashed identities. In the others the identity is the
    // label asked for, so "bank edited" takes "B2" or "C" and not the row labels "N" or "K".
    if (fixture_name.startsWith(u"class") || fixture_name == u"zero variance" || fixture_name == u"one attempt")
        return class_keys()[label].identity;
    return label.toUtf8();
}

// Where a figure differs from the one expected: empty when it does not.
QString mismatch(const char *what, const Figure &actual, const Figure &expected)
{
    // A figure present on one side only is a difference, whatever its value. The text ends in a
    // separator, so that several results can be joined into one message.
    if (actual.has_value() != expected.has_value())
        return QStringLiteral("%1: %2 where %3 was expected; ")
            .arg(QLatin1StringView(what), actual ? QString::number(*actual, 'g', 17) : u"none"_qs,
                 expected ? QString::number(*expected, 'g', 17) : u"none"_qs);
    if (!actual)
        return {};
    // The tolerance is relative, one millionth of the expected value, and absolute for expected
    // values below 1. NaN is tested on its own because any comparison with it is false and it
    // would pass as equal.
    if (std::isnan(*actual) || std::abs(*actual - *expected) > 1e-6 * std::max(1.0, std::abs(*expected)))
        return QStringLiteral("%1: %2 where %3 was expected; ")
            .arg(QLatin1StringView(what), QString::number(*actual, 'g', 17), QString::number(*expected, 'g', 17));
    return {};
}

QString mismatch(const char *what, double actual, double expected)
{
    return mismatch(what, Figure(actual), Figure(expected));
}

// The pointer leads into the vector passed in, so it is valid only while that vector lives and is
// not changed. It is null when no question has the identity.
const QuestionStatistics *find_question(const std::vector<QuestionStatistics> &questions, const QByteArray &identity)
{
    for (const QuestionStatistics &q : questions)
        if (q.identity == identity)
            return &q;
    return nullptr;
}

// The statistics, over every attempt of a fixture, of its question of
// that label.
std::optional<QuestionStatistics> statistics_of(const QString &fixture_name, const QString &label)
{
    // The selected attempts are pointers into this vector, so it must stay alive while the
    // statistics are computed.
    const std::vector<Attempt> all = fixture(fixture_name);
    const QByteArray identity = identity_in(fixture_name, label);
    // Looks the question up by identity, because the list is ordered by how bad the questions are.
    // The match is moved out before the temporary list goes; a question that no attempt drew gives
    // nullopt.
    for (QuestionStatistics &q : question_statistics(select_attempts(all, Selection::all, QString())))
        if (q.identity == identity)
            return std::move(q);
    return std::nullopt;
}

QString flag_name(FlagCode code)
{
    switch (code) {
    case FlagCode::few_attempts:
        return u"few_attempts"_qs;
    case FlagCode::too_hard:
        return u"too_hard"_qs;
    case FlagCode::too_easy:
        return u"too_easy"_qs;
    case FlagCode::negative_discrimination:
        return u"negative_discrimination"_qs;
    case FlagCode::weak_discrimination:
        return u"weak_discrimination"_qs;
    case FlagCode::low_efficiency:
        return u"low_efficiency"_qs;
    case FlagCode::high_guess_score:
        return u"high_guess_score"_qs;
    case FlagCode::key_chosen_by_weak:
        return u"key_chosen_by_weak"_qs;
    case FlagCode::idle_distractor:
        return u"idle_distractor"_qs;
    case FlagCode::points_changed:
        return u"points_changed"_qs;
    }
    return {};
}

// The valid fixture bank as read, with numbering on or off.
TestBank read_valid_bank(const QTemporaryDir &dir, bool numbering)
{
    QString text = read_fixture(fixture_path(u"valid.txt"_qs));
    // Numbering is turned on by changing a line that holds only -1 to 1. identity_of_bank_question
    // checks the flag of the bank it gets, so a fixture without such a line would not pass
    // unnoticed.
    if (numbering)
        text.replace(u"\n-1\n"_qs, u"\n1\n"_qs);
    const QString path = dir.filePath(numbering ? u"numbered.txt"_qs : u"plain.txt"_qs);
    // QVERIFY returns without a value and so cannot be used in a function that returns a bank.
    // Failures here stop the program instead.
    if (!write_file(path, encode_text(text, file_forms[3])))
        qFatal("cannot write %s", qPrintable(path));
    auto read = read_bank(path, {});
    if (!read.ok())
        qFatal("the valid bank is refused");
    return read.value();
}

// SHA-256 of the valid bank's questions, by hashlib.
const QByteArray gas_identity = "8499fc664a72be69709bf24ccf18296603bb21369211db66aff4ef9f172b6d66";
const QByteArray planets_identity = "c4cbc77ca3b429fc17b4ce310c04960693198639cb7d8d575f8b5a04a6655ee8";
const QByteArray comment_identity = "20b4c7c14f39ed3d94b8d96bb6ad3639c3c41d7b6168234f4e1385f0056e25d3";

// Attempts at the valid fixture bank, saved while its gas question was
// keyed to answer 1, "Кислород", worth 5; one of them drew a question that
// the bank no longer has, one was saved under the key as it is now.
std::vector<Attempt> regrade_fixture()
{
    const Keys keys = {
        {u"gas_old"_qs, {gas_identity, {5, 0}, 1, 15}},     {u"gas"_qs, {gas_identity, {0, 5}, 1, 15}},
        {u"planets"_qs, {planets_identity, {0, 3}, 2, 20}}, {u"comment"_qs, {comment_identity, {2, 0, -1}, 3, 23}},
        {u"gone"_qs, {QByteArray(64, '0'), {1, 0}, 4, 27}},
    };
    std::vector<Attempt> attempts = attempts_of(
        keys,
        {u"G1 gas_old1 planets2"_qs, u"G2 gas_old2 comment1"_qs, u"G3 planets2 comment3"_qs, u"G4 gone1 gas2"_qs});
    // The rating's text as the log has it.
    for (Attempt &attempt : attempts)
        attempt.rating_text = QString::number(attempt.rating);
    return attempts;
}

} // namespace

class TestStatisticsSuite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identity_data();
    void identity();
    void identity_of_bank_question_data();
    void identity_of_bank_question();
    void student_key_data();
    void student_key();
    void one_student_data();
    void one_student();
    void selection_data();
    void selection();
    void compared_rating_data();
    void compared_rating();
    void best_of_equal_ratings_data();
    void best_of_equal_ratings();
    void test_figures_data();
    void test_figures();
    void grade_distribution_data();
    void grade_distribution();
    void question_figures_data();
    void question_figures();
    void answer_shares_data();
    void answer_shares();
    void flags_data();
    void flags();
    void flag_reasons_data();
    void flag_reasons();
    void worst_first_data();
    void worst_first();
    void question_after_bank_edit_data();
    void question_after_bank_edit();
    void regrade_attempts_data();
    void regrade_attempts();
    void regrade_changes();
    void position_reliability_data();
    void position_reliability();
    void question_weights_data();
    void question_weights();
    void selection_means_data();
    void selection_means();
};

void TestStatisticsSuite::identity_data()
{
    QTest::addColumn<QString>("wording");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QByteArray>("expected");
    // The hash is the one also expected for question 1 of the bank read from a file, so the texts
    // given here and the question in a TestBank must lead to the same identity.
    QTest::addRow("two answers") << u" Какой газ преобладает в атмосфере Земли?"_qs
                                 << QStringList{u"Кислород"_qs, u"Азот"_qs} << gas_identity;
    // The empty answer keeps its place between the other two. It stands for question 3 of the
    // valid bank, which has no answer 2, and the same hash is expected there.
    QTest::addRow("empty slot between") << u"Что такое // комментарий?"_qs
                                        << QStringList{u"Да"_qs, QString(), u"Нет"_qs} << comment_identity;
    // A question without any answers still gets an identity, from its wording alone.
    QTest::addRow("no answers") << u"Вопрос без ответов"_qs << QStringList()
                                << QByteArray("acede13e67309e8658ba933baa0a4645fe6b6613b2a1b58f1fe18e8dc460624d");
    QTest::addRow("empty texts") << QString() << QStringList{QString()}
                                 << QByteArray("ffe679bb831c95b67dc17819c63c5090d221aac6f4c7bf530f594ab43d21fa1e");
    QTest::addRow("ё and е") << u"Ёж"_qs << QStringList{u"ё"_qs, u"е"_qs}
                             << QByteArray("d3d5cb12f8a52f863b701707672fd64a0909f8dcb3fb64cf3b646aa2fac1de3e");
}

void TestStatisticsSuite::identity()
{
    QFETCH(QString, wording);
    QFETCH(QStringList, answers);
    QFETCH(QByteArray, expected);
    QCOMPARE(question_identity(wording, std::vector<QString>(answers.begin(), answers.end())), expected);
}

void TestStatisticsSuite::identity_of_bank_question_data()
{
    QTest::addColumn<bool>("numbering");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("expected");
    // Both forms of the bank expect the same three hashes. Were the shown number part of the
    // hashed text, attempts saved before numbering was switched on would no longer match their
    // questions.
    for (const bool numbering : {false, true}) {
        const char *form = numbering ? "numbered" : "plain";
        QTest::addRow("%s, question 1", form) << numbering << 1 << gas_identity;
        QTest::addRow("%s, question 2", form) << numbering << 2 << planets_identity;
        QTest::addRow("%s, question 3 without answer 2", form) << numbering << 3 << comment_identity;
    }
}

// Numbering changes what is shown, not the question.
void TestStatisticsSuite::identity_of_bank_question()
{
    QFETCH(bool, numbering);
    QFETCH(int, number);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const TestBank bank = read_valid_bank(dir, numbering);
    QCOMPARE(bank.numbering, numbering);
    QCOMPARE(question_identity(bank, number), expected);
}

// The key is ICU's skeleton, not a text to read: a name is compared with
// the plain form it should be one student with, or with no student.
void TestStatisticsSuite::student_key_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // a name of the same key, or empty for no student
    QTest::addRow("as typed") << u"Иванов Пётр"_qs << u"иванов пётр"_qs;
    QTest::addRow("blanks around and between") << u"  Иванов   Пётр "_qs << u"иванов пётр"_qs;
    QTest::addRow("capitals") << u"ИВАНОВ ПЁТР"_qs << u"иванов пётр"_qs;
    QTest::addRow("е and ё") << u"Иванов Петр"_qs << u"иванов пётр"_qs;
    QTest::addRow("Ё and ё") << u"Ёлкин"_qs << u"ёлкин"_qs;
    QTest::addRow("tab between") << u"Сидорова\tАнна"_qs << u"сидорова анна"_qs;
    QTest::addRow("no-break space between") << u"Сидорова\u00a0Анна"_qs << u"сидорова анна"_qs;
    QTest::addRow("default name") << u"Студент"_qs << QString();
    QTest::addRow("default name, other case and blanks") << u"  студент "_qs << QString();
    QTest::addRow("default name with ё, a Latin letter and a zero-width space")
        << u"Студ\u0451\u200bнт"_qs << QString();
    QTest::addRow("default name with a Latin «у» look-alike") << u"Стyдент"_qs << QString();
    QTest::addRow("longer than the default name") << u"Студентов"_qs << u"студентов"_qs;
    QTest::addRow("blank") << u"   "_qs << QString();
    QTest::addRow("invisible characters only") << u" \u200b\u00ad \ufeff"_qs << QString();
    QTest::addRow("empty") << QString() << QString();
}

void TestStatisticsSuite::student_key()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString key = kvizard::student_key(name, u"Студент"_qs);
    if (expected.isEmpty()) {
        QCOMPARE(key, QString());
        return;
    }
    QVERIFY(!key.isEmpty());
    QCOMPARE(key, kvizard::student_key(expected, {}));
}

// Pairs of names that are one student and pairs that are two, each given
// in both orders, alone and in one pass over a log's names.
void TestStatisticsSuite::one_student_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");

    QTest::addRow("ё and е") << u"Фёдоров Илья"_qs << u"Федоров Илья"_qs << true;
    QTest::addRow("Ё and Е") << u"Ёлкина Ольга"_qs << u"Елкина Ольга"_qs << true;
    QTest::addRow("ё as е with a diaeresis") << u"Фе\u0308доров"_qs << u"Федоров"_qs << true;
    QTest::addRow("й as и with a breve") << u"Андреи\u0306"_qs << u"Андрей"_qs << true;
    QTest::addRow("Latin a") << u"Петрова Aнна"_qs << u"Петрова Анна"_qs << true;
    QTest::addRow("Latin c") << u"Cмирнов Олег"_qs << u"Смирнов Олег"_qs << true;
    QTest::addRow("Latin e") << u"Сeмёнов"_qs << u"Семенов"_qs << true;
    QTest::addRow("Latin o") << u"Иванoв Пётр"_qs << u"Иванов Пётр"_qs << true;
    QTest::addRow("Latin p") << u"Пeтpов"_qs << u"Петров"_qs << true;
    QTest::addRow("Latin x") << u"Тиxонов"_qs << u"Тихонов"_qs << true;
    QTest::addRow("Latin capitals A, C, E, O, P, X") << u"ACEOPX"_qs << u"асеорх"_qs << true;
    QTest::addRow("zero-width space in a word") << u"Ива\u200bнов"_qs << u"Иванов"_qs << true;
    QTest::addRow("zero-width space beside a blank") << u"Иванов\u200b Пётр"_qs << u"Иванов Пётр"_qs << true;
    QTest::addRow("zero-width joiner and non-joiner") << u"Ив\u200dан\u200cов"_qs << u"Иванов"_qs << true;
    QTest::addRow("word joiner and byte order mark") << u"\ufeffИван\u2060ов"_qs << u"Иванов"_qs << true;
    QTest::addRow("soft hyphen") << u"Ива\u00adнов"_qs << u"Иванов"_qs << true;
    QTest::addRow("combining acute") << u"Андре\u0301й"_qs << u"Андрей"_qs << true;
    QTest::addRow("combining acute on a vowel") << u"Ива\u0301нов"_qs << u"Иванов"_qs << true;
    QTest::addRow("case") << u"ИВАНОВ ПЁТР"_qs << u"иванов пётр"_qs << true;
    QTest::addRow("blanks") << u"  Иванов \t  Пётр "_qs << u"Иванов Пётр"_qs << true;
    QTest::addRow("all at once") << u" ФЁДОРОВ\u00a0 И\u200bль\u0301я"_qs << u"федоров илья"_qs << true;

    QTest::addRow("Андрей and Андреи") << u"Андрей"_qs << u"Андреи"_qs << false;
    QTest::addRow("й with a breve and и") << u"Андреи\u0306"_qs << u"Андреи"_qs << false;
    QTest::addRow("Иванов and Иванова") << u"Иванов"_qs << u"Иванова"_qs << false;
    QTest::addRow("Ильин and Ильина, ё against е") << u"Ильин Пётр"_qs << u"Ильина Петра"_qs << false;
    QTest::addRow("another first name") << u"Иванов Пётр"_qs << u"Иванов Павел"_qs << false;
    QTest::addRow("names the other way round") << u"Иванов Пётр"_qs << u"Пётр Иванов"_qs << false;
    QTest::addRow("a blank inside a word") << u"Иван ов"_qs << u"Иванов"_qs << false;
    QTest::addRow("ш and щ") << u"Шукин"_qs << u"Щукин"_qs << false;
    QTest::addRow("ь and ъ") << u"Подъячев"_qs << u"Подьячев"_qs << false;
    QTest::addRow("a lone surrogate is a character of its own")
        << u"Иванов"_qs + QChar(0xd800) << u"Иванов"_qs << false;
    QTest::addRow("case folding that lengthens the name") << u"Ива\u0301нов "_qs.repeated(50) + u"ß"_qs.repeated(20)
                                                          << u"иванов "_qs.repeated(50) + u"SS"_qs.repeated(20) << true;
}

void TestStatisticsSuite::one_student()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);

    const QString key = kvizard::student_key(first, u"Студент"_qs);
    QVERIFY(!key.isEmpty());
    QCOMPARE(key == kvizard::student_key(second, u"Студент"_qs), same);
    NameKeys keys;
    QCOMPARE(keys.key(second) == keys.key(first), same);
    QCOMPARE(keys.key(first), key);
    QCOMPARE(keys.key(second) == key, same);

    // The selection of one attempt per student takes one or two.
    std::vector<Attempt> attempts(2);
    attempts[0].name = first;
    attempts[0].saved = saved_at(1);
    attempts[1].name = second;
    attempts[1].saved = saved_at(2);
    QCOMPARE(select_attempts(attempts, Selection::first, u"Студент"_qs).size(), size_t(same ? 1 : 2));
}

void TestStatisticsSuite::selection_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QList<int>>("expected");
    // The numbers are indexes into the rows of the test below. With all attempts selected, the
    // nameless ones in rows 4, 5 and 6 are kept; the other three selections drop them.
    QTest::addRow("all") << int(Selection::all) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::addRow("first") << int(Selection::first) << QList<int>{1, 3, 8};
    // The result keeps the order of the list and not that of time: row 9, saved at minute 11,
    // comes before row 10, saved at minute 10.
    QTest::addRow("last") << int(Selection::last) << QList<int>{2, 9, 10};
    // Пётр's best is 80 in row 0 and Петр's 90 in row 3. Анна has 60 in rows 7 and 8, and row 8
    // wins since it was saved at minute 7, before row 7 at minute 8.
    QTest::addRow("best, the earlier of equal ratings") << int(Selection::best) << QList<int>{0, 3, 8};
}

// Пётр types his name three ways; Павел is another student; the default
// name, in two forms, and a blank name belong to no one; Анна's best
// ratings tie.
void TestStatisticsSuite::selection()
{
    QFETCH(int, selection);
    QFETCH(QList<int>, expected);
    struct Row {
        QString name;
        int minute;
        double rating;
    };
    const Row rows[] = {
        {u"Иванов Пётр"_qs, 5, 80},   {u"  иванов   пётр "_qs, 3, 70}, {u"ИВАНОВ ПЁТР"_qs, 9, 70},
        {u"Иванов Павел"_qs, 4, 90},  {u"Студент"_qs, 1, 100},         {u" студент"_qs, 2, 10},
        {QString(), 6, 50},           {u"Сидорова\tАнна"_qs, 8, 60},   {u"сидорова анна"_qs, 7, 60},
        {u"Иванов Павел"_qs, 11, 20}, {u"СИДОРОВА  АННА"_qs, 10, 55},
    };
    // Row 9 is listed before row 10 and saved after it.
    std::vector<Attempt> attempts;
    for (const Row &row : rows) {
        Attempt attempt;
        attempt.name = row.name;
        attempt.saved = saved_at(row.minute);
        attempt.rating = row.rating;
        attempts.push_back(attempt);
    }
    QList<int> chosen;
    for (const Attempt *attempt : select_attempts(attempts, Selection(selection), u"Студент"_qs))
        chosen << int(attempt - attempts.data());
    QCOMPARE(chosen, expected);
}

void TestStatisticsSuite::compared_rating_data()
{
    QTest::addColumn<double>("rating");
    QTest::addColumn<double>("expected");
    // format_fixed() writes a float to 7 significant digits and cuts it
    // after one decimal: 66.66667 -> 66.6, 99.99 -> 99.9, -12.35 -> -12.3.
    QTest::addRow("two thirds in double") << 200.0 / 3 << 66.6;
    QTest::addRow("two thirds in single precision") << as_float(200.0 / 3) << 66.6;
    QTest::addRow("as the log has it") << 66.6 << 66.6;
    QTest::addRow("whole") << 100.0 << 100.0;
    QTest::addRow("cut, not rounded") << 99.99 << 99.9;
    QTest::addRow("below 0, cut toward 0") << -12.35 << -12.3;
    QTest::addRow("tiny") << 0.00001 << 0.0;
    QTest::addRow("not a number: below every rating")
        << std::numeric_limits<double>::quiet_NaN() << -std::numeric_limits<double>::infinity();
}

void TestStatisticsSuite::compared_rating()
{
    QFETCH(double, rating);
    QFETCH(double, expected);
    QCOMPARE(kvizard::compared_rating(rating), expected);
}

void TestStatisticsSuite::best_of_equal_ratings_data()
{
    QTest::addColumn<double>("earlier");
    QTest::addColumn<double>("later");
    // 0 for the earlier attempt, 1 for the later.
    QTest::addColumn<int>("expected");
    QTest::addRow("rescored, then saved: both 66,6") << as_float(200.0 / 3) << 200.0 / 3 << 0;
    QTest::addRow("saved, then rescored: both 66,6") << 200.0 / 3 << as_float(200.0 / 3) << 0;
    QTest::addRow("from the log's text, then rescored: both 66,6") << 66.6 << as_float(200.0 / 3) << 0;
    QTest::addRow("66,6 and 66,69, which the log cuts to 66,6") << 66.6 << 66.69 << 0;
    QTest::addRow("a tenth higher later") << 66.6 << 66.7 << 1;
    QTest::addRow("higher earlier") << 70.0 << 66.7 << 0;
    QTest::addRow("not a number, then 0") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 1;
}

// Two attempts of one student with --best: ratings at one precision, and
// of equal ones the earlier.
void TestStatisticsSuite::best_of_equal_ratings()
{
    QFETCH(double, earlier);
    QFETCH(double, later);
    QFETCH(int, expected);
    std::vector<Attempt> attempts(2);
    attempts[0].name = u"Иванов Пётр"_qs;
    attempts[0].saved = saved_at(1);
    attempts[0].rating = earlier;
    attempts[1].name = u"Иванов Пётр"_qs;
    attempts[1].saved = saved_at(2);
    attempts[1].rating = later;
    const AttemptSet chosen = select_attempts(attempts, Selection::best, u"Студент"_qs);
    QCOMPARE(chosen.size(), size_t(1));
    QCOMPARE(int(chosen.front() - attempts.data()), expected);
}

void TestStatisticsSuite::test_figures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<Figure>("mean");
    QTest::addColumn<Figure>("median");
    QTest::addColumn<Figure>("sd");
    QTest::addColumn<Figure>("skewness");
    QTest::addColumn<Figure>("kurtosis");
    QTest::addColumn<QList<qint64>>("bins");
    QTest::addColumn<qint64>("below_zero");
    QTest::addColumn<Figure>("alpha");
    QTest::addColumn<Figure>("error_ratio");
    QTest::addColumn<Figure>("standard_error");
    QTest::addColumn<QString>("note");

    // Negative discrimination: "B" and an alpha below 0, given with why
    // and without the error ratio sqrt(1 + 0.13) = 1.06, which would say
    // that chance makes more than the whole spread, and the standard error
    // 18.58 * 1.06 = 19.75, above the SD.
    QTest::addRow("class") << u"class"_qs << qint64(12) << Figure(63.888888888888886) << Figure(66.66666666666667)
                           << Figure(18.577347634090426) << Figure(-0.5601716816637571) << Figure(-0.8716240333135039)
                           << QList<qint64>{0, 0, 0, 2, 0, 2, 4, 0, 4, 0} << qint64(0) << Figure(-0.13008130081300814)
                           << none << none << flag_rules::alpha_negative.toString();
    QTest::addRow("class regraded") << u"class regraded"_qs << qint64(12) << Figure(56.94444444444444) << Figure(50.0)
                                    << Figure(24.056261216234407) << Figure(0.19902838370609643)
                                    << Figure(-0.4164654545454545) << QList<qint64>{0, 1, 0, 2, 0, 4, 2, 0, 2, 1}
                                    << qint64(0) << Figure(0.48484848484848486) << Figure(0.7177405625652734)
                                    << Figure(17.266154458557253) << QString();
    QTest::addRow("some drawn") << u"some drawn"_qs << qint64(6) << Figure(55.55555555555556) << Figure(50.0)
                                << Figure(40.36867138796656) << Figure(-0.0750657112586155)
                                << Figure(-1.5495867768595042) << QList<qint64>{1, 0, 0, 2, 0, 0, 1, 0, 0, 2}
                                << qint64(0) << none << none << none << flag_rules::alpha_other_questions.toString();
    QTest::addRow("bank edited") << u"bank edited"_qs << qint64(6) << Figure(61.111111111111114)
                                 << Figure(70.83333333333333) << Figure(40.71126880124724)
                                 << Figure(-0.6884106437538079) << Figure(-1.0872787990387316)
                                 << QList<qint64>{1, 0, 1, 0, 0, 0, 1, 1, 0, 2} << qint64(0) << none << none << none
                                 << flag_rules::alpha_other_questions.toString();
    QTest::addRow("zero variance") << u"zero variance"_qs << qint64(10) << Figure(100.0) << Figure(100.0) << Figure(0.0)
                                   << none << none << QList<qint64>{0, 0, 0, 0, 0, 0, 0, 0, 0, 10} << qint64(0) << none
                                   << none << none << flag_rules::alpha_same_totals.toString();
    // Ratings -100, 100, 0 and 100: the one below 0 in a bar of its own,
    // 0 in "0–9".
    QTest::addRow("negative points, one question")
        << u"negative points"_qs << qint64(4) << Figure(25.0) << Figure(50.0) << Figure(95.74271077563381)
        << Figure(-0.8545630383279713) << Figure(-1.2892561983471074) << QList<qint64>{1, 0, 0, 0, 0, 0, 0, 0, 0, 2}
        << qint64(1) << none << none << none << flag_rules::alpha_few_questions.toString();
    QTest::addRow("one attempt") << u"one attempt"_qs << qint64(1) << Figure(50.0) << Figure(50.0) << none << none
                                 << none << QList<qint64>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0} << qint64(0) << none << none
                                 << none << flag_rules::alpha_few_attempts.toString();
    QTest::addRow("no attempts") << u"no attempts"_qs << qint64(0) << none << none << none << none << none
                                 << QList<qint64>(10, 0) << qint64(0) << none << none << none
                                 << flag_rules::alpha_few_attempts.toString();
}

void TestStatisticsSuite::test_figures()
{
    QFETCH(QString, fixture);
    QFETCH(qint64, attempts);
    QFETCH(Figure, mean);
    QFETCH(Figure, median);
    QFETCH(Figure, sd);
    QFETCH(Figure, skewness);
    QFETCH(Figure, kurtosis);
    QFETCH(QList<qint64>, bins);
    QFETCH(qint64, below_zero);
    QFETCH(Figure, alpha);
    QFETCH(Figure, error_ratio);
    QFETCH(Figure, standard_error);
    QFETCH(QString, note);

    const std::vector<Attempt> all = ::fixture(fixture);
    const TestStatistics test = test_statistics(select_attempts(all, Selection::all, u"Студент"_qs));
    QCOMPARE(test.attempts, attempts);
    const QString wrong = mismatch("mean", test.mean, mean) + mismatch("median", test.median, median)
        + mismatch("sd", test.sd, sd) + mismatch("skewness", test.skewness, skewness)
        + mismatch("kurtosis", test.kurtosis, kurtosis) + mismatch("alpha", test.alpha, alpha)
        + mismatch("error ratio", test.error_ratio, error_ratio)
        + mismatch("standard error", test.standard_error, standard_error);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(QList<qint64>(test.bins.begin(), test.bins.end()), bins);
    QCOMPARE(test.below_zero, below_zero);
    QCOMPARE(test.reliability_note, note);
}

void TestStatisticsSuite::grade_distribution_data()
{
    QTest::addColumn<QStringList>("grade_order");
    QTest::addColumn<QStringList>("expected");
    // The class's ratings: 83.3 four times, 66.7 four times, 50 twice and
    // 33.3 twice.
    QTest::addRow("the bank's scale first")
        << QStringList{u"удовлетворительно"_qs, u"хорошо"_qs, u"отлично"_qs}
        << QStringList{u"удовлетворительно 6"_qs, u"хорошо 4"_qs, u"отлично 0"_qs, u"не выявлена. 2"_qs};
    // Without a scale only grades that some attempt received can be listed, so "отлично" with its
    // 0 is missing. They are ordered by the ratings behind them: 33.3, then 50 and 66.7, then
    // 83.3.
    QTest::addRow("no scale: from the lowest rating up")
        << QStringList() << QStringList{u"не выявлена. 2"_qs, u"удовлетворительно 6"_qs, u"хорошо 4"_qs};
}

void TestStatisticsSuite::grade_distribution()
{
    QFETCH(QStringList, grade_order);
    QFETCH(QStringList, expected);
    const std::vector<Attempt> all = fixture(u"class"_qs);
    // The scale's names are passed without the placeholder at index 0 that a bank's own list of
    // names has. A grade outside the scale, such as that of the two lowest attempts, follows after
    // it.
    const TestStatistics test = test_statistics(select_attempts(all, Selection::all, QString()),
                                                std::vector<QString>(grade_order.begin(), grade_order.end()));
    QStringList grades;
    for (const GradeCount &grade : test.grades)
        grades << grade.grade + u' ' + QString::number(grade.attempts);
    QCOMPARE(grades, expected);
}

void TestStatisticsSuite::question_figures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("question");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<Figure>("facility");
    QTest::addColumn<Figure>("sd");
    QTest::addColumn<Figure>("guess_score");
    QTest::addColumn<Figure>("discrimination");
    QTest::addColumn<Figure>("efficiency");
    QTest::addColumn<qint64>("group_size");
    QTest::addColumn<double>("unanswered");

    QTest::addRow("class A") << u"class"_qs << u"A"_qs << qint64(12) << Figure(0.5) << Figure(0.5222329678670935)
                             << Figure(1.0 / 3) << Figure(0.4472135954999579) << Figure(0.5) << qint64(3) << 0.0;
    QTest::addRow("class B, negative discrimination")
        << u"class"_qs << u"B"_qs << qint64(12) << Figure(2.0 / 3) << Figure(0.49236596391733095) << Figure(1.0 / 3)
        << Figure(-0.4856429311786321) << Figure(-0.5882352941176471) << qint64(3) << 0.0;
    QTest::addRow("class C, no covariance")
        << u"class"_qs << u"C"_qs << qint64(12) << Figure(11.0 / 12) << Figure(0.28867513459481287) << Figure(1.0 / 3)
        << Figure(0.0) << Figure(0.0) << qint64(3) << 0.0;
    QTest::addRow("class D, one unanswered")
        << u"class"_qs << u"D"_qs << qint64(12) << Figure(5.0 / 12) << Figure(0.3588702812826367) << Figure(0.5)
        << Figure(0.0) << Figure(0.0) << qint64(3) << 1.0 / 12;
    QTest::addRow("class regraded B") << u"class regraded"_qs << u"B"_qs << qint64(12) << Figure(0.25)
                                      << Figure(0.45226701686664544) << Figure(1.0 / 3) << Figure(0.23791547571544325)
                                      << Figure(1.0 / 3) << qint64(3) << 0.0;
    QTest::addRow("class regraded A") << u"class regraded"_qs << u"A"_qs << qint64(12) << Figure(0.5)
                                      << Figure(0.5222329678670935) << Figure(1.0 / 3) << Figure(0.5622535302317492)
                                      << Figure(0.7777777777777778) << qint64(3) << 0.0;
    QTest::addRow("class regraded D") << u"class regraded"_qs << u"D"_qs << qint64(12) << Figure(5.0 / 12)
                                      << Figure(0.3588702812826367) << Figure(0.5) << Figure(0.2532520925696209)
                                      << Figure(0.3023255813953488) << qint64(3) << 1.0 / 12;
    QTest::addRow("some drawn P") << u"some drawn"_qs << u"P"_qs << qint64(4) << Figure(0.5)
                                  << Figure(0.5773502691896257) << Figure(1.0 / 3) << Figure(0.30151134457776363)
                                  << Figure(1.0 / 3) << qint64(1) << 0.0;
    QTest::addRow("some drawn Q") << u"some drawn"_qs << u"Q"_qs << qint64(4) << Figure(0.5)
                                  << Figure(0.5773502691896257) << Figure(1.0 / 3) << Figure(-0.5773502691896258)
                                  << Figure(-1.0) << qint64(1) << 0.0;
    QTest::addRow("some drawn R") << u"some drawn"_qs << u"R"_qs << qint64(4) << Figure(0.75) << Figure(0.5)
                                  << Figure(1.0 / 3) << Figure(1.0 / 3) << Figure(1.0) << qint64(1) << 0.0;
    QTest::addRow("bank edited A1, moved")
        << u"bank edited"_qs << u"A1"_qs << qint64(6) << Figure(2.0 / 3) << Figure(0.5163977794943222) << Figure(0.5)
        << Figure(0.0) << Figure(0.0) << qint64(2) << 0.0;
    QTest::addRow("bank edited B1, before rewording")
        << u"bank edited"_qs << u"B1"_qs << qint64(3) << Figure(2.0 / 3) << Figure(0.5773502691896257) << Figure(0.5)
        << Figure(0.8660254037844387) << Figure(1.0) << qint64(1) << 0.0;
    QTest::addRow("bank edited B2, after rewording")
        << u"bank edited"_qs << u"B2"_qs << qint64(3) << Figure(2.0 / 3) << Figure(0.5773502691896257) << Figure(0.5)
        << Figure(0.8660254037844387) << Figure(1.0) << qint64(1) << 0.0;
    QTest::addRow("bank edited C, key changed")
        << u"bank edited"_qs << u"C"_qs << qint64(6) << Figure(0.5) << Figure(0.5477225575051661) << Figure(1.0 / 3)
        << Figure(0.3321819194149599) << Figure(0.4) << qint64(2) << 0.0;
    QTest::addRow("zero variance A") << u"zero variance"_qs << u"A"_qs << qint64(10) << Figure(1.0) << Figure(0.0)
                                     << Figure(1.0 / 3) << none << none << qint64(3) << 0.0;
    QTest::addRow("negative points, rest constant")
        << u"negative points"_qs << u"M"_qs << qint64(4) << Figure(0.25) << Figure(0.9574271077563381) << Figure(0.0)
        << none << none << qint64(1) << 0.25;
    QTest::addRow("one attempt A") << u"one attempt"_qs << u"A"_qs << qint64(1) << Figure(1.0) << none
                                   << Figure(1.0 / 3) << none << none << qint64(1) << 0.0;
    // x is 1 in six attempts, so sum (x - 1/2)^2 = 3 and the SD is
    // sqrt(3 / 11); the rest R sums to 150 beside x = 1 and to 151 beside
    // x = 0, so sum (x - 1/2)(R - mean R) = (150 - 151) / 2 = -1/2. R is
    // 50 six times, 1 once and 0 five times: sum (R - mean R)^2 = 15001 -
    // 301^2 / 12 = 7450.9167, and the discrimination is -0.5 / sqrt(3 *
    // 7450.9167) = -0.00334. Sorted, the six x = 1 meet the six R = 50:
    // (300 - 1) / 2, and the efficiency is -0.5 / 149.5 = -1/299.
    QTest::addRow("almost no discrimination X")
        << u"almost no discrimination"_qs << u"X"_qs << qint64(12) << Figure(0.5) << Figure(std::sqrt(3.0 / 11))
        << Figure(0.5) << Figure(-0.0033442945715899527) << Figure(-1.0 / 299) << qint64(3) << 0.0;
    // Penalties: fractions -1, -1, 1 and 0 of the best point, a facility of
    // -1/4; deviations -3/4, -3/4, 5/4 and 1/4, squares 11/4, SD sqrt(11 /
    // 12). The answers' points -1 and 1 average 0.
    QTest::addRow("penalties chosen: facility below 0")
        << u"penalties chosen"_qs << u"M"_qs << qint64(4) << Figure(-0.25) << Figure(std::sqrt(11.0 / 12))
        << Figure(0.0) << none << none << qint64(1) << 0.25;
}

void TestStatisticsSuite::question_figures()
{
    QFETCH(QString, fixture);
    QFETCH(QString, question);
    QFETCH(qint64, attempts);
    QFETCH(Figure, facility);
    QFETCH(Figure, sd);
    QFETCH(Figure, guess_score);
    QFETCH(Figure, discrimination);
    QFETCH(Figure, efficiency);
    QFETCH(qint64, group_size);
    QFETCH(double, unanswered);

    const std::optional<QuestionStatistics> q = statistics_of(fixture, question);
    QVERIFY(q);
    QCOMPARE(q->attempts, attempts);
    const QString wrong = mismatch("facility", q->facility, facility) + mismatch("sd", q->sd, sd)
        + mismatch("guess score", q->guess_score, guess_score)
        + mismatch("discrimination", q->discrimination, discrimination)
        + mismatch("efficiency", q->efficiency, efficiency) + mismatch("unanswered", q->unanswered, unanswered);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(q->group_size, group_size);
}

void TestStatisticsSuite::answer_shares_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QList<qint16>>("points");
    // Per answer: the share overall, in the top group, in the bottom group.
    QTest::addColumn<QList<double>>("shares");

    // Groups of 3. Top: S01, S02, S04 and S06 tie at 83.3 for three places,
    // each 3/4 of an attempt. Bottom: S05 and S10 (33.3) whole, S09 and
    // S11 tie at 50 for the last place, each 1/2. "B": S04 and S06 chose
    // answer 1, S01 answer 2, S02 answer 3: top 1.5 / 3, 0.75 / 3, 0.75 /
    // 3; at the bottom S10, S09 and S11 chose answer 1, S05 answer 2:
    // (1 + 0.5 + 0.5) / 3 and 1 / 3.
    QTest::addRow("class B") << u"class"_qs << u"B"_qs << QList<qint16>{1, 0, 0}
                             << QList<double>{2.0 / 3, 0.5, 2.0 / 3, 0.25, 0.25, 1.0 / 3, 1.0 / 12, 0.25, 0};
    // "D": at the top S01 and S02 chose 2, S04 and S06 chose 3; at the
    // bottom S05 (1) and S10 (4) whole, S09 (1) and S11 (none) by half.
    QTest::addRow("class D") << u"class"_qs << u"D"_qs << QList<qint16>{0, 2, 1, 1}
                             << QList<double>{0.25, 0, 0.5, 1.0 / 6, 0.5, 0, 1.0 / 3, 0.5, 0, 1.0 / 6, 0, 1.0 / 3};
    // Top: S01, S02, S03; bottom: S09, S11, S10.
    QTest::addRow("class regraded B") << u"class regraded"_qs << u"B"_qs << QList<qint16>{0, 1, 0}
                                      << QList<double>{2.0 / 3, 0, 1, 0.25, 2.0 / 3, 0, 1.0 / 12, 1.0 / 3, 0};
    // Ranked by rating across different maxima: T1 on top; T2 and T5 tie
    // at 33.3 for the one place at the bottom, each 1/2 of it.
    QTest::addRow("some drawn Q") << u"some drawn"_qs << u"Q"_qs << QList<qint16>{0, 2, 0}
                                  << QList<double>{0.25, 0, 0.5, 0.5, 1, 0, 0.25, 0, 0.5};
    // The newest attempt's points.
    QTest::addRow("bank edited C") << u"bank edited"_qs << u"C"_qs << QList<qint16>{0, 2, 0}
                                   << QList<double>{1.0 / 3, 0.5, 0.5, 2.0 / 3, 0.5, 0.5, 0, 0, 0};
    QTest::addRow("one attempt, in both groups")
        << u"one attempt"_qs << u"A"_qs << QList<qint16>{0, 1, 0} << QList<double>{0, 0, 0, 1, 1, 1, 0, 0, 0};
    // Twelve tied for three places in each group: each attempt is 3/12 of
    // one in both. Answer 1, chosen by six: 6 * 1/4 / 3 = 1/2 in each, as
    // of all; the order of saving decides nothing.
    QTest::addRow("all at 50 %%: the groups as all") << u"all at 50 %"_qs << u"V"_qs << QList<qint16>{1, 0, 0}
                                                     << QList<double>{0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0, 0, 0};
    // Equal as the log shows them, and so tied, whatever the precision.
    QTest::addRow("66,6 %% in two precisions: the groups as all")
        << u"66,6 % in two precisions"_qs << u"U"_qs << QList<qint16>{1, 0}
        << QList<double>{0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
}

void TestStatisticsSuite::answer_shares()
{
    QFETCH(QString, fixture);
    QFETCH(QString, question);
    QFETCH(QList<qint16>, points);
    QFETCH(QList<double>, shares);

    const std::optional<QuestionStatistics> q = statistics_of(fixture, question);
    QVERIFY(q);
    QCOMPARE(qsizetype(q->answers.size()), points.size());
    QString wrong;
    for (qsizetype k = 0; k < points.size(); ++k) {
        const AnswerStatistics &answer = q->answers[size_t(k)];
        QCOMPARE(answer.answer, qint32(k + 1));
        QCOMPARE(answer.points, points[k]);
        wrong += mismatch("share", answer.share, shares[3 * k]) + mismatch("top", answer.top_share, shares[3 * k + 1])
            + mismatch("bottom", answer.bottom_share, shares[3 * k + 2]);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestStatisticsSuite::flags_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("class A: none") << u"class"_qs << u"A"_qs << QStringList();
    // Discrimination -0.49, below -0.05; answer 1, worth the best point,
    // chosen by 2/3 of the bottom group and 1/2 of the top.
    QTest::addRow("class B: the key") << u"class"_qs << u"B"_qs
                                      << QStringList{u"negative_discrimination"_qs, u"low_efficiency"_qs,
                                                     u"key_chosen_by_weak 1"_qs};
    // Answer 1 is chosen by no one, at a facility of 11/12 = 0.92, above
    // 0.85: the few wrong answers say nothing of one distractor.
    QTest::addRow("class C: easy, its unused answer no flag")
        << u"class"_qs << u"C"_qs << QStringList{u"too_easy"_qs, u"weak_discrimination"_qs, u"low_efficiency"_qs};
    // Answer 4 is worth 1 of the best 2 and chosen by 1/3 of the bottom
    // group, none of the top: partial credit that draws the weak is no
    // wrong key. Answer 2, worth 2, is chosen by 1/2 of the top and none of
    // the bottom.
    QTest::addRow("class D: guessed, its partial credit no flag")
        << u"class"_qs << u"D"_qs
        << QStringList{u"weak_discrimination"_qs, u"low_efficiency"_qs, u"high_guess_score"_qs};
    QTest::addRow("class regraded B: none") << u"class regraded"_qs << u"B"_qs << QStringList();
    // Facility 1, above 0.85: answers 1 and 3, chosen by no one, no flag.
    QTest::addRow("zero variance: no discrimination flags")
        << u"zero variance"_qs << u"A"_qs << QStringList{u"too_easy"_qs};
    // Every rating 50: the groups choose as all do, and answer 1 is not
    // chosen more by the weak, whoever saved first. A total that never
    // varies makes the rest R = 1 - x, a discrimination of -1. Answer 3,
    // chosen by no one at a facility of 0.5, is flagged.
    QTest::addRow("all at 50 %%: no key chosen by the weak")
        << u"all at 50 %"_qs << u"V"_qs
        << QStringList{u"negative_discrimination"_qs, u"low_efficiency"_qs, u"idle_distractor 3"_qs};
    // The six saved in double rank above the six rescored if compared in
    // full: then the top group would be G07 to G09, who answered "U"
    // wrong, and the bottom G04 to G06, who answered it right.
    QTest::addRow("66,6 %% in two precisions: no key chosen by the weak")
        << u"66,6 % in two precisions"_qs << u"U"_qs
        << QStringList{u"negative_discrimination"_qs, u"low_efficiency"_qs, u"high_guess_score"_qs};
    // Discrimination -0.0033, above -0.05: weak, not negative.
    QTest::addRow("almost no discrimination: weak")
        << u"almost no discrimination"_qs << u"X"_qs
        << QStringList{u"weak_discrimination"_qs, u"low_efficiency"_qs, u"high_guess_score"_qs};
    // Facility 17/20 = 0.85, at most 0.85: answer 4, chosen by no one, is
    // flagged; answer 3, chosen by 1/20 = 5 %, not less, is not.
    QTest::addRow("easy, 17 of 20: an unused answer flagged")
        << u"easy, 17 of 20"_qs << u"I"_qs << QStringList{u"idle_distractor 4"_qs};
    // Facility 18/20 = 0.9, not above 0.9 and so not too easy, but above
    // 0.85.
    QTest::addRow("easy, 18 of 20: an unused answer no flag") << u"easy, 18 of 20"_qs << u"I"_qs << QStringList();
    QTest::addRow("some drawn: few attempts") << u"some drawn"_qs << u"Q"_qs << QStringList{u"few_attempts"_qs};
    QTest::addRow("bank edited C: few attempts, points changed")
        << u"bank edited"_qs << u"C"_qs << QStringList{u"few_attempts"_qs, u"points_changed"_qs};
    QTest::addRow("bank edited A1: same points") << u"bank edited"_qs << u"A1"_qs << QStringList{u"few_attempts"_qs};
}

void TestStatisticsSuite::flags()
{
    QFETCH(QString, fixture);
    QFETCH(QString, question);
    QFETCH(QStringList, expected);
    const std::optional<QuestionStatistics> q = statistics_of(fixture, question);
    QVERIFY(q);
    QStringList raised;
    for (const Flag &flag : q->flags) {
        // An answer number of 0 marks a flag that concerns the question as a whole.
        raised << (flag.answer ? flag_name(flag.code) + u' ' + QString::number(flag.answer) : flag_name(flag.code));
        QVERIFY(!flag.reason.isEmpty());
    }
    QCOMPARE(raised, expected);
    // The same fact is kept both as a field and as a flag, and the two must agree.
    QCOMPARE(q->points_changed, expected.contains(u"points_changed"_qs));
}

void TestStatisticsSuite::flag_reasons_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("class B")
        << u"class"_qs << u"B"_qs
        << QStringList{u"Отрицательная различающая способность (-0,49): сильные ученики отвечают на вопрос хуже "
                       u"слабых. Проверьте баллы ответов — возможно, ключ неверен."_qs,
                       u"Низкая различающая эффективность (-0,59, нужно не меньше 0,15): при тех же баллах вопрос "
                       u"мог бы отделять сильных учеников от слабых намного лучше."_qs,
                       u"Ответ 1 приносит баллы, но слабые ученики выбирают его чаще сильных (66,7 % против 50 %). "
                       u"Проверьте баллы этого ответа."_qs};
    QTest::addRow("class C")
        << u"class"_qs << u"C"_qs
        << QStringList{u"Слишком лёгкий: индекс лёгкости 0,92 выше 0,9. На него отвечают почти все, он мало что "
                       u"говорит о знаниях."_qs,
                       u"Слабая различающая способность (0,00, нужно не меньше 0,2): вопрос плохо отделяет сильных "
                       u"учеников от слабых."_qs,
                       u"Низкая различающая эффективность (0,00, нужно не меньше 0,15): при тех же баллах вопрос мог "
                       u"бы отделять сильных учеников от слабых намного лучше."_qs};
    QTest::addRow("class D, guess score")
        << u"class"_qs << u"D"_qs
        << QStringList{u"Слабая различающая способность (0,00, нужно не меньше 0,2): вопрос плохо отделяет сильных "
                       u"учеников от слабых."_qs,
                       u"Низкая различающая эффективность (0,00, нужно не меньше 0,15): при тех же баллах вопрос мог "
                       u"бы отделять сильных учеников от слабых намного лучше."_qs,
                       u"Высокий балл угадывания (0,50 выше 0,4): ответ, выбранный наугад, в среднем приносит много "
                       u"баллов."_qs};
    // -0.0033 and -1/299 to two decimals, without a minus before 0,00.
    QTest::addRow("almost no discrimination X")
        << u"almost no discrimination"_qs << u"X"_qs
        << QStringList{u"Слабая различающая способность (0,00, нужно не меньше 0,2): вопрос плохо отделяет сильных "
                       u"учеников от слабых."_qs,
                       u"Низкая различающая эффективность (0,00, нужно не меньше 0,15): при тех же баллах вопрос мог "
                       u"бы отделять сильных учеников от слабых намного лучше."_qs,
                       u"Высокий балл угадывания (0,50 выше 0,4): ответ, выбранный наугад, в среднем приносит много "
                       u"баллов."_qs};
    QTest::addRow("easy, 17 of 20")
        << u"easy, 17 of 20"_qs << u"I"_qs
        << QStringList{u"Ответ 4 без баллов выбирают 0 % попыток, меньше 5 %: он никого не отвлекает, его стоит "
                       u"заменить."_qs};
    QTest::addRow("some drawn P") << u"some drawn"_qs << u"P"_qs
                                  << QStringList{u"мало данных: попыток с этим вопросом 4, нужно не меньше 10."_qs};
}

void TestStatisticsSuite::flag_reasons()
{
    QFETCH(QString, fixture);
    QFETCH(QString, question);
    QFETCH(QStringList, expected);
    const std::optional<QuestionStatistics> q = statistics_of(fixture, question);
    QVERIFY(q);
    QStringList reasons;
    for (const Flag &flag : q->flags)
        reasons << flag.reason;
    QCOMPARE(reasons, expected);
}

void TestStatisticsSuite::worst_first_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("expected");
    // B, C and D have three flags each: B's discrimination, -0.49, is the
    // lowest; C and D tie at 0 and go by number. A has none.
    QTest::addRow("class: by discrimination, then by number")
        << u"class"_qs << QStringList{u"B"_qs, u"C"_qs, u"D"_qs, u"A"_qs};
    // C has two flags, D one (discrimination 0.25), B and A none: more
    // flags first, though B's discrimination, 0.24, is below D's; then B
    // before A (0.56).
    QTest::addRow("class regraded: more flags first")
        << u"class regraded"_qs << QStringList{u"C"_qs, u"D"_qs, u"B"_qs, u"A"_qs};
}

void TestStatisticsSuite::worst_first()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, expected);
    const std::vector<Attempt> all = ::fixture(fixture);
    const auto questions = question_statistics(select_attempts(all, Selection::all, QString()));
    const Keys keys = class_keys();
    QStringList order;
    for (const QuestionStatistics &q : questions)
        for (auto key = keys.begin(); key != keys.end(); ++key)
            if (key->identity == q.identity)
                order << key.key();
    QCOMPARE(order, expected);
}

void TestStatisticsSuite::question_after_bank_edit_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<qint32>("number");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<qint16>("best_points");
    QTest::addRow("A1 where it stands now") << u"A1"_qs << qint32(2) << qint64(14) << qint16(1);
    QTest::addRow("B1 where it last stood") << u"B1"_qs << qint32(2) << qint64(13) << qint16(1);
    QTest::addRow("B2 takes number 1") << u"B2"_qs << qint32(1) << qint64(10) << qint16(1);
    // E6 is the newest attempt with this question and was offered {0, 2, 0}, so the best is 2 and
    // not the 1 of the first three attempts.
    QTest::addRow("C with its new points") << u"C"_qs << qint32(3) << qint64(18) << qint16(2);
}

// The newest attempt says where a question is and what its answers are
// worth.
void TestStatisticsSuite::question_after_bank_edit()
{
    QFETCH(QString, question);
    QFETCH(qint32, number);
    QFETCH(qint64, line);
    QFETCH(qint16, best_points);
    const std::vector<Attempt> all = fixture(u"bank edited"_qs);
    const auto questions = question_statistics(select_attempts(all, Selection::all, QString()));
    // The fixture's six labels stand for four identities: A1, B1, B2 and C.
    QCOMPARE(questions.size(), size_t(4));
    const QuestionStatistics *q = find_question(questions, question.toUtf8());
    QVERIFY(q);
    QCOMPARE(q->number, number);
    QCOMPARE(q->line, line);
    QCOMPARE(q->best_points, best_points);
    QCOMPARE(q->bank_path, fixture_bank);
}

void TestStatisticsSuite::regrade_attempts_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<qint64>("points");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<double>("rating");
    QTest::addColumn<QString>("rating_text");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QList<qint32>>("earned");
    // Saved with the gas question keyed to answer 1, "Кислород", worth 5;
    // the bank now gives answer 2, "Азот", the 5 points.
    QTest::addRow("right under the old key")
        << 0 << qint64(3) << qint64(8) << 37.5 << u"37.5"_qs << u"не выявлена."_qs << QList<qint32>{0, 3};
    QTest::addRow("right under the new key")
        << 1 << qint64(7) << qint64(7) << 100.0 << u"100"_qs << u"отлично"_qs << QList<qint32>{5, 2};
    QTest::addRow("without the question: as saved")
        << 2 << qint64(2) << qint64(5) << 40.0 << u"40"_qs << u"не выявлена."_qs << QList<qint32>{3, -1};
    QTest::addRow("saved under the new key: as saved")
        << 3 << qint64(6) << qint64(6) << 100.0 << u"100"_qs << u"отлично"_qs << QList<qint32>{1, 5};
}

// The valid fixture bank, numbered, as the current bank.
void TestStatisticsSuite::regrade_attempts()
{
    QFETCH(int, attempt);
    QFETCH(qint64, points);
    QFETCH(qint64, maximum);
    QFETCH(double, rating);
    QFETCH(QString, rating_text);
    QFETCH(QString, grade);
    QFETCH(QList<qint32>, earned);

    QTemporaryDir dir;
    // The saved attempts are kept beside the regraded ones, so that name and time can be compared
    // afterwards.
    const std::vector<Attempt> saved = regrade_fixture();
    // The bank is read with numbering on, which must not keep its questions from matching the
    // saved identities.
    const Regrade rescored = regrade(saved, read_valid_bank(dir, true));
    QCOMPARE(rescored.attempts.size(), saved.size());
    const Attempt &a = rescored.attempts[size_t(attempt)];
    QCOMPARE(a.points, points);
    QCOMPARE(a.maximum, maximum);
    QCOMPARE(a.rating, rating);
    QCOMPARE(a.rating_text, rating_text);
    QCOMPARE(a.grade, grade);
    QList<qint32> earned_now;
    for (const AnsweredQuestion &position : a.questions)
        earned_now << position.earned;
    // The points are compared position by position, since two errors could cancel out in the
    // total.
    QCOMPARE(earned_now, earned);
    QCOMPARE(a.name, saved[size_t(attempt)].name);
    QCOMPARE(a.saved, saved[size_t(attempt)].saved);
}

void TestStatisticsSuite::regrade_changes()
{
    QTemporaryDir dir;
    const Regrade rescored = regrade(regrade_fixture(), read_valid_bank(dir, true));
    // Of the four questions that the attempts drew, only the gas question is found in the bank
    // with other points. One that the bank no longer has is not a change.
    QCOMPARE(rescored.changes.size(), size_t(1));
    const QuestionChange &change = rescored.changes[0];
    QCOMPARE(change.identity, gas_identity);
    QCOMPARE(change.number, 1);
    QCOMPARE(change.line, qint64(15));
    // The change lists the points of nine answer slots, with 0 for those the question does not
    // use, whereas a saved attempt has just the two it was offered.
    QCOMPARE(change.points, (std::vector<qint16>{0, 5, 0, 0, 0, 0, 0, 0, 0}));
    // G1 and G2 were saved under the old key. G4 drew the question too, but under the present key,
    // so it is not counted.
    QCOMPARE(change.attempts, qint64(2));
    // The regraded attempt takes over the new points but keeps the length of its saved list, two
    // entries and not nine.
    QCOMPARE(rescored.attempts[0].questions[0].offered, (std::vector<qint16>{0, 5}));

    // The class's "B", fixed in every one of its twelve attempts.
    const Regrade fixed = regrade(fixture(u"class"_qs), class_bank_fixed());
    // "A", "C" and "D" have the same points in the bank as in the attempts and must not be listed.
    QCOMPARE(fixed.changes.size(), size_t(1));
    QCOMPARE(fixed.changes[0].identity, class_keys()[u"B"_qs].identity);
    QCOMPARE(fixed.changes[0].number, 2);
    QCOMPARE(fixed.changes[0].line, qint64(14));
    QCOMPARE(fixed.changes[0].attempts, qint64(12));
}

void TestStatisticsSuite::position_reliability_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<qint64>("left_out");
    QTest::addColumn<Figure>("alpha");
    QTest::addColumn<Figure>("error_ratio");
    QTest::addColumn<Figure>("standard_error");
    QTest::addColumn<QString>("note");

    // Each position's sum of squared deviations (the variances' common
    // factor 1 / (s - 1) cancels):
    //   position 1: 1, 0, 1, 1, mean 3/4: 3 (1/4)^2 + (3/4)^2 = 3/4
    //   position 2: 2, 0, 1, 0, mean 3/4: (5/4)^2 + 2 (3/4)^2 + (1/4)^2 = 11/4
    //   position 3: 1, 0, 0, 2, mean 3/4: (1/4)^2 + 2 (3/4)^2 + (5/4)^2 = 11/4
    //   totals 4, 0, 2, 3, mean 9/4: (49 + 81 + 1 + 9) / 16 = 35/4
    // alpha = 3/2 (1 - (25/4) / (35/4)) = 3/2 * 2/7 = 3/7; the error ratio
    // sqrt(4/7) = 0.7559. The ratings 100, 0, 66.67 and 75 have a mean of
    // 60.42 and squared deviations summing to 21875/4, so SD = sqrt(21875 /
    // 12) = 42.6956, and the standard error 42.6956 * 0.7559 = 32.2749.
    QTest::addRow("drawn from a bank") << u"drawn from a bank"_qs << qint64(3) << qint64(4) << qint64(0)
                                       << Figure(3.0 / 7) << Figure(0.7559289460184544) << Figure(32.27486121839514)
                                       << QString();
    // W5 has two questions: counted, left out, the figures as above.
    QTest::addRow("one attempt shorter, left out")
        << u"drawn, one shorter"_qs << qint64(3) << qint64(4) << qint64(1) << Figure(3.0 / 7)
        << Figure(0.7559289460184544) << Figure(32.27486121839514) << QString();
    //   position 1: 1, 0, 1, 0, mean 1/2: 4 (1/2)^2 = 1
    //   position 2: 2, 1, 1, 0, mean 1: 1 + 0 + 0 + 1 = 2
    //   position 3: 1, 0, 0, 2, mean 3/4: 11/4
    //   totals 4, 1, 2, 2, mean 9/4: (49 + 25 + 1 + 1) / 16 = 19/4
    // alpha = 3/2 (1 - (23/4) / (19/4)) = -6/19, without error figures.
    QTest::addRow("below zero") << u"drawn, one against the rest"_qs << qint64(3) << qint64(4) << qint64(0)
                                << Figure(-6.0 / 19) << none << none << flag_rules::alpha_negative.toString();
    // Two attempts of three positions and two of two: the longer length.
    // W1 1, 2, 1 and W3 1, 1, 0: squares 0, 1/2 and 1/2, totals 4 and 2
    // squares 2: alpha = 3/2 (1 - 1/2) = 3/4, error ratio 1/2; ratings 100
    // and 66.67, SD = 33.33 / sqrt(2) = 23.5702, standard error 11.7851.
    QTest::addRow("lengths tied, the longer taken")
        << u"drawn, lengths tied"_qs << qint64(3) << qint64(2) << qint64(2) << Figure(0.75) << Figure(0.5)
        << Figure(11.78511301977579) << QString();
    // Points at positions 1 and 2: 1 2, 0 1, 1 1, 0 2, 0 1, 0 0.
    //   position 1, mean 1/3: 2 (2/3)^2 + 4 (1/3)^2 = 4/3
    //   position 2, mean 7/6: 2 (5/6)^2 + 3 (1/6)^2 + (7/6)^2 = 17/6
    //   totals 3, 1, 2, 2, 1, 0, mean 3/2: 2 (9/4) + 4 (1/4) = 11/2
    // alpha = 2 (1 - (25/6) / (11/2)) = 16/33, error ratio sqrt(17/33) =
    // 0.7177, standard error 40.3687 * 0.7177 = 28.9742 (the test's SD).
    QTest::addRow("some drawn, no alpha over questions")
        << u"some drawn"_qs << qint64(2) << qint64(6) << qint64(0) << Figure(16.0 / 33) << Figure(0.7177405625652734)
        << Figure(28.974232912011775) << QString();
    // The same questions in the same order: the alpha over questions.
    QTest::addRow("the same questions") << u"class"_qs << qint64(4) << qint64(12) << qint64(0)
                                        << Figure(-0.13008130081300814) << none << none
                                        << flag_rules::alpha_negative.toString();
    QTest::addRow("the same totals") << u"zero variance"_qs << qint64(2) << qint64(10) << qint64(0) << none << none
                                     << none << flag_rules::alpha_same_totals.toString();
    QTest::addRow("one position") << u"negative points"_qs << qint64(1) << qint64(4) << qint64(0) << none << none
                                  << none << flag_rules::alpha_few_questions.toString();
    QTest::addRow("one attempt") << u"one attempt"_qs << qint64(2) << qint64(1) << qint64(0) << none << none << none
                                 << flag_rules::alpha_few_attempts.toString();
    QTest::addRow("no attempts") << u"no attempts"_qs << qint64(0) << qint64(0) << qint64(0) << none << none << none
                                 << flag_rules::alpha_few_attempts.toString();
}

void TestStatisticsSuite::position_reliability()
{
    QFETCH(QString, fixture);
    QFETCH(qint64, length);
    QFETCH(qint64, attempts);
    QFETCH(qint64, left_out);
    QFETCH(Figure, alpha);
    QFETCH(Figure, error_ratio);
    QFETCH(Figure, standard_error);
    QFETCH(QString, note);

    const std::vector<Attempt> all = ::fixture(fixture);
    const TestStatistics test = test_statistics(select_attempts(all, Selection::all, u"Студент"_qs));
    QCOMPARE(test.position_length, length);
    QCOMPARE(test.position_attempts, attempts);
    QCOMPARE(test.position_left_out, left_out);
    const QString wrong = mismatch("alpha", test.position_alpha, alpha)
        + mismatch("error ratio", test.position_error_ratio, error_ratio)
        + mismatch("standard error", test.position_standard_error, standard_error);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(test.position_note, note);
}

void TestStatisticsSuite::question_weights_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Figure>("intended");
    QTest::addColumn<Figure>("covariance");
    QTest::addColumn<Figure>("effective");
    QTest::addColumn<bool>("negative");

    // "drawn from a bank", each question over the three attempts that drew
    // it, as (x, X, the attempt's best points):
    //   P: (1, 4, 4) (0, 0, 4) (1, 2, 3): intended (1/4 + 1/4 + 1/3) / 3 =
    //      5/18; x mean 2/3, X mean 2: (1/3 * 2 + 2/3 * 2 + 0) / 2 = 1
    //   Q: (2, 4, 4) (0, 0, 4) (2, 3, 4): intended 1/2; x mean 4/3, X mean
    //      7/3: (2/3 * 5/3 + 4/3 * 7/3 + 2/3 * 2/3) / 2 = 7/3
    //   R: (1, 4, 4) (1, 2, 3) (0, 3, 4): intended 5/18; x mean 2/3, X mean
    //      3: (1/3 * 1 - 1/3 * 1 + 0) / 2 = 0
    //   S: (0, 0, 4) (0, 2, 3) (1, 3, 4): intended 5/18; x mean 1/3, X mean
    //      5/3: (1/3 * 5/3 - 1/3 * 1/3 + 2/3 * 4/3) / 2 = 2/3
    // The sum of the roots: 1 + 1.5275 + 0 + 0.8165 = 3.3440, and the
    // effective weights 1 / 3.3440 = 0.2990, 0.4568, 0 and 0.2442.
    QTest::addRow("P") << u"drawn from a bank"_qs << u"P"_qs << Figure(5.0 / 18) << Figure(1.0)
                       << Figure(0.29904111158550484) << false;
    QTest::addRow("Q") << u"drawn from a bank"_qs << u"Q"_qs << Figure(0.5) << Figure(7.0 / 3)
                       << Figure(0.45679284324810393) << false;
    QTest::addRow("R, covariance 0") << u"drawn from a bank"_qs << u"R"_qs << Figure(5.0 / 18) << Figure(0.0)
                                     << Figure(0.0) << false;
    QTest::addRow("S") << u"drawn from a bank"_qs << u"S"_qs << Figure(5.0 / 18) << Figure(2.0 / 3)
                       << Figure(0.2441660451663913) << false;
    // "drawn, one against the rest":
    //   S: (1, 1) (0, 2) (0, 2) as (x, X) in W2, W3, W4; x mean 1/3, X mean
    //      5/3: (2/3 * -2/3 - 1/3 * 1/3 - 1/3 * 1/3) / 2 = -1/3: no weight,
    //      and left out of the sum
    //   P: (1, 4) (0, 1) (1, 2): x 2/3, X 7/3: (5/9 + 8/9 - 1/9) / 2 = 2/3
    //   Q: (2, 4) (0, 1) (2, 2): x 4/3, X 7/3: (10/9 + 16/9 - 2/9) / 2 = 4/3
    //   R: (1, 4) (1, 2) (0, 2): x 2/3, X 8/3: (4/9 - 2/9 + 4/9) / 2 = 1/3
    // The sum 0.8165 + 1.1547 + 0.5774 = 2.5485; P 0.3204, Q 0.4531, R
    // 0.2265.
    QTest::addRow("negative covariance") << u"drawn, one against the rest"_qs << u"S"_qs << Figure(5.0 / 18)
                                         << Figure(-1.0 / 3) << none << true;
    QTest::addRow("P beside a negative one") << u"drawn, one against the rest"_qs << u"P"_qs << Figure(5.0 / 18)
                                             << Figure(2.0 / 3) << Figure(0.3203772410170408) << false;
    QTest::addRow("Q beside a negative one") << u"drawn, one against the rest"_qs << u"Q"_qs << Figure(0.5)
                                             << Figure(4.0 / 3) << Figure(0.4530818393219729) << false;
    QTest::addRow("R beside a negative one") << u"drawn, one against the rest"_qs << u"R"_qs << Figure(5.0 / 18)
                                             << Figure(1.0 / 3) << Figure(0.22654091966098644) << false;
    // W5 (P and Q, 3 points at most) takes part in the weights:
    //   P: (1, 4, 4) (0, 0, 4) (1, 2, 3) (1, 3, 3): intended (1/4 + 1/4 +
    //      1/3 + 1/3) / 4 = 7/24; x mean 3/4, X mean 9/4: (1/4 * 7/4 + 3/4
    //      * 9/4 + 1/4 * 1/4 + 1/4 * 3/4) / 3 = (7 + 27 - 1 + 3) / 48 = 3/4
    QTest::addRow("P with a shorter attempt") << u"drawn, one shorter"_qs << u"P"_qs << Figure(7.0 / 24) << Figure(0.75)
                                              << Figure(0.29124621409279733) << false;
    // One attempt: no covariance, so no weight; the intended one is there:
    // 1 of the 2 points of "A" and "B".
    QTest::addRow("one attempt") << u"one attempt"_qs << u"A"_qs << Figure(0.5) << none << none << false;
}

void TestStatisticsSuite::question_weights()
{
    QFETCH(QString, fixture);
    QFETCH(QString, label);
    QFETCH(Figure, intended);
    QFETCH(Figure, covariance);
    QFETCH(Figure, effective);
    QFETCH(bool, negative);

    const std::optional<QuestionStatistics> question = statistics_of(fixture, label);
    QVERIFY(question);
    const QString wrong = mismatch("intended weight", question->intended_weight, intended)
        + mismatch("covariance", question->total_covariance, covariance)
        + mismatch("effective weight", question->effective_weight, effective);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(question->negative_covariance, negative);
}

void TestStatisticsSuite::selection_means_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<Figure>("mean");
    // Анна 40 then 80, Борис 60, Вера 90 then 30, and one attempt under
    // the default name at 100, which only "all" takes.
    QTest::addRow("first") << int(Selection::first) << qint64(3) << Figure((40.0 + 60 + 90) / 3);
    QTest::addRow("last") << int(Selection::last) << qint64(3) << Figure((80.0 + 60 + 30) / 3);
    QTest::addRow("best") << int(Selection::best) << qint64(3) << Figure((80.0 + 60 + 90) / 3);
    QTest::addRow("all") << int(Selection::all) << qint64(6) << Figure(400.0 / 6);
}

void TestStatisticsSuite::selection_means()
{
    QFETCH(int, selection);
    QFETCH(qint64, attempts);
    QFETCH(Figure, mean);
    const struct {
        QString name;
        double rating;
    } rows[] = {{u"Анна"_qs, 40},     {u"Вера"_qs, 90}, {u"Борис"_qs, 60},
                {u"Студент"_qs, 100}, {u"Анна"_qs, 80}, {u"Вера"_qs, 30}};
    std::vector<Attempt> saved;
    for (int k = 0; k < int(std::size(rows)); ++k) {
        Attempt attempt;
        attempt.name = rows[k].name;
        attempt.saved = saved_at(k);
        attempt.rating = rows[k].rating;
        saved.push_back(attempt);
    }
    AttemptSet shown;
    for (const Attempt &attempt : saved)
        shown.push_back(&attempt);
    const std::vector<SelectionMean> means = ::selection_means(shown, u"Студент"_qs);
    QCOMPARE(means.size(), size_t(4));
    const auto found =
        std::find_if(means.begin(), means.end(), [&](const SelectionMean &m) { return int(m.selection) == selection; });
    QVERIFY(found != means.end());
    QCOMPARE(int(found - means.begin()),
             selection == int(Selection::first)      ? 0
                 : selection == int(Selection::last) ? 1
                 : selection == int(Selection::best) ? 2
                                                     : 3);
    QCOMPARE(found->figures.attempts, attempts);
    const QString wrong = mismatch("mean", found->figures.mean, mean);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// Like the other tests this one needs no display, and its moc output is included because the class
// lives in this source file.
QTEST_GUILESS_MAIN(TestStatisticsSuite)
#include "test_statistics.moc"
