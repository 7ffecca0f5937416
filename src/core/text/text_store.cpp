#include "core/text/text_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kvizard {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t(1) << 21;
// A large file's block: 16 MiB, eight huge pages.
constexpr qsizetype large_block_chars = qsizetype(8) << 20;
constexpr qsizetype smallest_block_chars = 256;

} // namespace

void prefer_huge_pages(const void *start, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    if (bytes < 4 * huge_page)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (address + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (address + bytes) & ~(huge_page - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

TextStore::TextStore(qint64 expected_chars) : expected_(std::max<qint64>(expected_chars, 0)) {}

QString TextStore::keep(std::initializer_list<QStringView> pieces)
{
    qsizetype length = 0;
    for (const QStringView piece : pieces)
        length += piece.size();
    char16_t *start = room(length);
    char16_t *at = start;
    for (const QStringView piece : pieces) {
        if (!piece.isEmpty())
            std::memcpy(at, piece.utf16(), static_cast<size_t>(piece.size()) * sizeof(char16_t));
        at += piece.size();
    }
    return hand_out(start, length);
}

char16_t *TextStore::new_block(qsizetype length)
{
    // What the file has left, and more as the guess falls short.
    const qint64 left = expected_ - allocated_;
    const qint64 least = std::max<qint64>(smallest_block_chars, allocated_ / 8);
    const qsizetype chars = std::max(static_cast<qsizetype>(std::clamp<qint64>(left + 64, least, large_block_chars)),
                                     length + 1);
    if (chars < large_block_chars) {
        block_ = QString(chars, Qt::Uninitialized);
        next_ = reinterpret_cast<char16_t *>(block_.data());
    } else {
        // Whole huge pages: one page more than the block, so that its use
        // starts at a 2 MiB boundary.
        block_ = QString(chars + qsizetype(huge_page / sizeof(char16_t)), Qt::Uninitialized);
        const auto base = reinterpret_cast<std::uintptr_t>(block_.data());
        next_ = reinterpret_cast<char16_t *>((base + huge_page - 1) & ~(huge_page - 1));
        prefer_huge_pages(next_, static_cast<size_t>(chars) * sizeof(char16_t));
    }
    end_ = next_ + chars;
    allocated_ += chars;
    return next_;
}

} // namespace kvizard
