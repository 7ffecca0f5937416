#include "core/exchange/answer_order.h"

#include "core/base/parallel.h"
#include "core/records/identity.h"
#include "core/text/sha256.h"

#include <algorithm>
#include <array>

namespace kvizard::exchange {

namespace {

bool is_true_false(const NewQuestion &question)
{
    if (question.answers.size() != 2)
        return false;
    const QString &first = question.answers[0].text;
    const QString &second = question.answers[1].text;
    const QString yes = QStringLiteral("Верно");
    const QString no = QStringLiteral("Неверно");
    return (first == yes && second == no) || (first == no && second == yes);
}

void order_by_hash(NewQuestion &question)
{
    if (is_true_false(question)) {
        if (question.answers[0].text != u"Верно")
            std::swap(question.answers[0], question.answers[1]);
        return;
    }
    struct Keyed {
        Sha256::Digest hash;
        NewAnswer answer;
    };
    // The wording is hashed once; each answer goes on from there.
    Sha256 wording;
    wording.add_utf8(question.text);
    wording.add(QByteArrayView("\x1F"));
    // On the stack for the nine answers a bank allows, without an
    // allocation for each question.
    std::array<Keyed, 9> few;
    std::vector<Keyed> many;
    const size_t count = question.answers.size();
    if (count > few.size())
        many.resize(count);
    Keyed *const keyed = count > few.size() ? many.data() : few.data();
    for (size_t a = 0; a < count; ++a) {
        Sha256 hash = wording;
        hash.add_utf8(question.answers[a].text);
        keyed[a] = {hash.result(), std::move(question.answers[a])};
    }
    const auto before = [](const Keyed &a, const Keyed &b) {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        return a.answer.points > b.answer.points;
    };
    // A stable insertion sort: nine answers at most, and std::stable_sort
    // asks for a buffer of its own each time.
    for (size_t k = 1; k < count; ++k)
        for (size_t j = k; j > 0 && before(keyed[j], keyed[j - 1]); --j)
            std::swap(keyed[j], keyed[j - 1]);
    for (size_t a = 0; a < count; ++a)
        question.answers[a] = std::move(keyed[a].answer);
}

// The question's SHA-256 as bytes, over its answers in their order.
QByteArray question_hash(const NewQuestion &question)
{
    std::vector<QString> texts;
    for (const NewAnswer &answer : question.answers)
        texts.push_back(answer.text);
    return QByteArray::fromHex(question_identity(question.text, texts));
}

SlotPoints points_of(const NewQuestion &question)
{
    SlotPoints points;
    for (const NewAnswer &answer : question.answers)
        points.push_back(answer.points);
    return points;
}

} // namespace

std::vector<SlotPoints> slot_points(const NewBank &bank)
{
    std::vector<const NewQuestion *> questions;
    for (const NewGroup &group : bank.groups)
        for (const NewQuestion &question : group.questions)
            questions.push_back(&question);
    // A list for each question, made over the cores for a large bank.
    std::vector<SlotPoints> all(questions.size());
    for_each_piece(questions.size(), 4096, [&](size_t begin, size_t end) {
        for (size_t q = begin; q < end; ++q)
            all[q] = points_of(*questions[q]);
    });
    return all;
}

namespace {

std::vector<NewQuestion *> questions_of(NewBank &bank)
{
    std::vector<NewQuestion *> questions;
    for (NewGroup &group : bank.groups)
        for (NewQuestion &question : group.questions)
            questions.push_back(&question);
    return questions;
}

// The rotations of order_answers(), of a bank whose answers are ordered by
// their hashes; how many questions were rotated.
qint32 rotate_for_slots(NewBank &bank)
{
    const std::vector<NewQuestion *> questions = questions_of(bank);
    qint32 rotated = 0;
    std::vector<SlotPoints> points = slot_points(bank);
    // Each question moved takes its best answer to another slot, so the
    // slot's count falls by one each time, and no other slot can rise above
    // the share meanwhile (with ten questions or more, the others hold less
    // than 40 % of them while this one holds more than 60 %).
    while (const std::optional<SlotBias> bias = slot_bias(points)) {
        struct Candidate {
            QByteArray hash;
            size_t index;
        };
        std::vector<Candidate> candidates;
        for (size_t q = 0; q < points.size(); ++q)
            if (points[q].size() >= 3 && single_best_slot(points[q]) == bias->slot)
                candidates.push_back({question_hash(*questions[q]), q});
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.hash < b.hash; });
        // The fewest moves that bring the slot down to the share.
        const qint64 allowed = qint64(bias->questions) * largest_slot_percent / 100;
        const auto moves = size_t(std::max<qint64>(qint64(bias->best_here) - allowed, 0));
        for (size_t k = 0; k < moves && k < candidates.size(); ++k) {
            NewQuestion &question = *questions[candidates[k].index];
            const auto count = question.answers.size();
            // A step of 1..count - 1: the best answer leaves its slot.
            quint64 from_hash = 0;
            for (int b = 0; b < 8; ++b)
                from_hash = from_hash << 8 | quint8(candidates[k].hash[b]);
            const auto step = static_cast<std::ptrdiff_t>(1 + from_hash % (count - 1));
            std::rotate(question.answers.begin(), question.answers.begin() + step, question.answers.end());
            points[candidates[k].index] = points_of(question);
            ++rotated;
        }
    }
    return rotated;
}

} // namespace

qint32 order_answers(NewBank &bank)
{
    const std::vector<NewQuestion *> questions = questions_of(bank);
    // Each question's order is its own: the hashing, most of the time an
    // import of a large file takes here, is spread over the cores.
    for_each_piece(questions.size(), 512, [&](size_t begin, size_t end) {
        for (size_t q = begin; q < end; ++q)
            order_by_hash(*questions[q]);
    });
    return rotate_for_slots(bank);
}

OrderedBank ordered_bank_bytes(NewBank &bank, TextEncoding encoding)
{
    OrderedBank ordered;
    ordered.bytes = prepared_bank_bytes(bank, encoding, order_by_hash);
    ordered.rotated = rotate_for_slots(bank);
    // Seldom: the questions rotated are written again with the rest.
    if (ordered.rotated > 0)
        ordered.bytes = bank_bytes(bank, encoding);
    return ordered;
}

} // namespace kvizard::exchange
