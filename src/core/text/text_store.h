#pragma once

// Keeps the many short strings of a bank (wordings and answers) in a few
// large blocks instead of one allocation each. Every string handed out is an
// ordinary QString that shares its block: copying it costs nothing, changing
// it gives it memory of its own, and a block is freed with the last string
// that uses it. A block's strings are written once, one after another, each
// with the terminating null that Qt expects; the rest of the block belongs
// to the store alone, which writes there while the strings before are in use.
// bench/README.md says what this saves.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace kvizard {

// Asks Linux to back a large stretch of memory with 2 MiB pages, which take
// far fewer page faults to fill and address translations to read; only the
// whole 2 MiB pages within the stretch, and nothing below 8 MiB. Only a
// hint: without transparent huge pages nothing changes.
void prefer_huge_pages(const void *start, size_t bytes);

class TextStore {
public:
    // About how many characters will be kept, which sizes the blocks: the
    // strings of a small file take one block of about its size; a large
    // file's take blocks of 16 MiB, in 2 MiB pages.
    explicit TextStore(qint64 expected_chars);

    // A copy of the text.
    QString keep(QStringView text);
    // The pieces one after another, as one string.
    QString keep(std::initializer_list<QStringView> pieces);

private:
    // Room for length characters and a null in the current block, or in a
    // new one.
    char16_t *room(qsizetype length) { return end_ - next_ > length ? next_ : new_block(length); }
    char16_t *new_block(qsizetype length);
    // The length characters at start, with the null after them written.
    QString hand_out(char16_t *start, qsizetype length);

    qint64 expected_ = 0;
    qint64 allocated_ = 0; // characters in the blocks so far
    QString block_;        // holds the block that strings are written to
    char16_t *next_ = nullptr;
    char16_t *end_ = nullptr;
};

// Inline: the reader keeps most of a bank's lines.
inline QString TextStore::keep(QStringView text)
{
    char16_t *start = room(text.size());
    if (!text.isEmpty())
        std::memcpy(start, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    return hand_out(start, text.size());
}

inline QString TextStore::hand_out(char16_t *start, qsizetype length)
{
    start[length] = u'\0';
    next_ = start + length + 1;
    // A copy of the block's pointer is one more reference to the block.
    QString::DataPointer piece = block_.data_ptr();
    piece.setBegin(start);
    piece.size = length;
    return QString(std::move(piece));
}

} // namespace kvizard
