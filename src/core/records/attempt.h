#pragma once

// One record of an attempt at a test, as the answer record file holds it:
// what the statistics, the results window and the exports read. Plain
// data; the file format is written and read by answer_record.h.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <atomic>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace kvizard {

// The points each answer of a question offered, answers 1..n at indices
// 0..n-1, n at most 9, held in place rather than on the heap: a school's
// record file holds millions of them, and an allocation each took more
// memory than the points and a good part of the reading's time. It reads
// and compares as a std::vector<qint16>.
class OfferedPoints {
public:
    static constexpr size_t capacity = 9;

    OfferedPoints() = default;
    OfferedPoints(std::initializer_list<qint16> points) { assign(points.begin(), points.end()); }
    // The points of a list; those past capacity are left out. Not
    // explicit, as the conversion back is not: what handed or took a list
    // of points still does.
    OfferedPoints(const std::vector<qint16> &points) { assign(points.begin(), points.end()); }

    template <typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        size_ = 0;
        for (; first != last && size_ < capacity; ++first)
            points_[size_++] = qint16(*first);
    }
    // Leaves the points as they are at capacity.
    void push_back(qint16 points)
    {
        if (size_ < capacity)
            points_[size_++] = points;
    }
    void reserve(size_t) {}
    void clear() { size_ = 0; }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const qint16 *begin() const { return points_.data(); }
    const qint16 *end() const { return points_.data() + size_; }
    qint16 *begin() { return points_.data(); }
    qint16 *end() { return points_.data() + size_; }
    qint16 operator[](size_t k) const { return points_[k]; }
    qint16 &operator[](size_t k) { return points_[k]; }

    operator std::vector<qint16>() const { return std::vector<qint16>(begin(), end()); }
    friend bool operator==(const OfferedPoints &a, const OfferedPoints &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<qint16, capacity> points_{};
    quint8 size_ = 0;
};

// A question's identity as a position holds it: the bytes, shared by
// every copy, behind one pointer, where a QByteArray takes three (the
// position is 48 bytes rather than 64; a school's record file holds
// millions). It reads as the QByteArray it was made from, whose data all
// its copies share, so that a data's address names it as before; empty
// when made from an empty one.
class IdentityBytes {
public:
    IdentityBytes() = default;
    // Not explicit, like the conversion back: a QByteArray is what makes
    // and reads identities everywhere else.
    IdentityBytes(const QByteArray &bytes) : node_(bytes.isEmpty() ? nullptr : new Node{{1}, bytes}) {}
    IdentityBytes(const IdentityBytes &other) : node_(other.node_) { hold(); }
    IdentityBytes(IdentityBytes &&other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    IdentityBytes &operator=(const IdentityBytes &other)
    {
        IdentityBytes copy(other);
        std::swap(node_, copy.node_);
        return *this;
    }
    IdentityBytes &operator=(IdentityBytes &&other) noexcept
    {
        std::swap(node_, other.node_);
        return *this;
    }
    ~IdentityBytes() { release(); }

    const QByteArray &bytes() const { return node_ ? node_->bytes : none(); }
    operator const QByteArray &() const { return bytes(); }
    const char *constData() const { return bytes().constData(); }
    qsizetype size() const { return bytes().size(); }
    bool isEmpty() const { return node_ == nullptr; }

    friend bool operator==(const IdentityBytes &a, const IdentityBytes &b)
    {
        return a.node_ == b.node_ || a.bytes() == b.bytes();
    }
    friend bool operator!=(const IdentityBytes &a, const IdentityBytes &b) { return !(a == b); }
    friend bool operator==(const IdentityBytes &a, const QByteArray &b) { return a.bytes() == b; }
    friend bool operator!=(const IdentityBytes &a, const QByteArray &b) { return a.bytes() != b; }
    friend bool operator==(const QByteArray &a, const IdentityBytes &b) { return a == b.bytes(); }
    friend bool operator!=(const QByteArray &a, const IdentityBytes &b) { return a != b.bytes(); }
    friend bool operator<(const IdentityBytes &a, const IdentityBytes &b) { return a.bytes() < b.bytes(); }
    friend size_t qHash(const IdentityBytes &identity, size_t seed = 0) { return qHash(identity.bytes(), seed); }

private:
    struct Node {
        std::atomic<qint32> holders;
        QByteArray bytes;
    };
    static const QByteArray &none()
    {
        static const QByteArray empty;
        return empty;
    }
    void hold()
    {
        if (node_)
            node_->holders.fetch_add(1, std::memory_order_relaxed);
    }
    void release()
    {
        if (node_ && node_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete node_;
    }

    Node *node_ = nullptr;
};

// One position of the attempt's test. Its fields are in the order that
// leaves no padding between them (48 bytes): a school's record file holds
// millions of them, which are most of what --report keeps in memory.
struct AnsweredQuestion {
    // The question's number in the bank.
    qint32 number = 0;
    // The answer chosen, 1..n, or 0 for none.
    qint32 chosen = 0;
    // The line of the question's record in the bank.
    qint64 line = 0;
    // The question's identity across edits of the bank: SHA-256, as 64
    // lowercase hex digits, of its wording as written (without the number
    // that numbering puts before it) and its answers' texts in slot order,
    // as UTF-8 joined by U+001F.
    IdentityBytes identity;
    // The points each answer offered when the attempt was saved, answers
    // 1..n at indices 0..n-1.
    OfferedPoints offered;
    // The points the answer chosen earned.
    qint32 earned = 0;
};
static_assert(sizeof(AnsweredQuestion) <= 48);

// What a record is of: a save of the attempt, or the test as it ended,
// before any save.
enum class AttemptState { saved, finished };

struct Attempt {
    // The record format's version and the program's that wrote it.
    qint32 format = 1;
    QString program_version;
    // The attempt's identity, 32 lowercase hex digits, which every record
    // of one attempt repeats; empty in a record of format 1, which is an
    // attempt of its own.
    QByteArray id;
    AttemptState state = AttemptState::saved;
    // Which record of the attempt: 0 for the finished one, 1, 2, ... for
    // its saves in turn. Format 1 knows only saves, and reads as 1.
    qint32 save = 1;
    // When it was saved, or for a finished record when the test ended,
    // with the machine's UTC offset.
    QDateTime saved;
    // The log line exactly as written, without its CR LF, which joins the
    // record to the log; empty in a finished record.
    QString log_line;
    // The name as logged; empty in a finished record.
    QString name;
    // The settings' default name when the record was written, which
    // belongs to no student; empty in format 1.
    QString default_name;
    // The bank file's path and the SHA-256 of its bytes (64 hex digits).
    QString bank_path;
    QByteArray bank_sha256;
    qint32 time_limit = 0;
    qint32 minutes_used = 0;
    qint64 points = 0;
    qint64 maximum = 0;
    // The rating in per cent, as scored, and its text as logged.
    double rating = 0;
    QString rating_text;
    QString grade;
    std::vector<AnsweredQuestion> questions;
};

// The most points an answer offered, 0 when none offers any.
inline qint16 best_points(const OfferedPoints &offered)
{
    qint16 best = 0;
    for (const qint16 points : offered)
        best = std::max(best, points);
    return best;
}

// How an answer went. Right is an answer that earned the best points the
// question offered in that attempt; wrong is any other answer given.
enum class AnswerKind { right, wrong, unanswered };

// The kind of one answered position.
AnswerKind answer_kind(const AnsweredQuestion &question);

// One question of an attempt. A bank can hold the same question (the same
// identity) twice, and an attempt can then draw it at two positions: it is
// one item of the attempt all the same, in every figure of the teacher's.
// Its points are the sum of its positions' points, and its maximum the sum
// of their best points, so that the items' points add up to the attempt's
// total. It is right where it earned that maximum (and the maximum is
// above 0), unanswered where no position has an answer, else wrong. Each
// position's choice counts among the answers chosen.
struct AttemptItem {
    // Its first position in the attempt, from 0, and its positions.
    size_t first = 0;
    qint32 positions = 0;
    qint64 earned = 0;
    qint64 best = 0;
    // The answers chosen at its positions, bit k for answer k (1..9); bit 0
    // where no position has an answer.
    quint16 choices = 0;
    AnswerKind kind = AnswerKind::unanswered;
};

// The attempt's items, in the order of their first positions.
std::vector<AttemptItem> attempt_items(const Attempt &attempt);

// The kind of an item from its points and choices.
AnswerKind item_kind(qint64 earned, qint64 best, quint16 choices);

// The bit of an answer chosen (1..9) in AttemptItem::choices, bit 0 for
// none or for a number outside 1..9.
inline quint16 choice_bit(qint32 chosen)
{
    return quint16(1u << (chosen > 0 && chosen <= 9 ? chosen : 0));
}

// When an attempt was saved, as a key that orders attempts; a time that is
// not valid counts as saved after all others.
inline qint64 saved_order(const QDateTime &saved)
{
    return saved.isValid() ? saved.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

} // namespace kvizard
