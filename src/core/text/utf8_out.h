#pragma once

// Writing UTF-16 text as UTF-8 into a buffer of the caller's, for the
// import's answer hashes and the bank it writes: a Russian text is mostly
// two-byte letters with a blank every few of them, and a branch on each
// character's length mispredicts at every blank (bench/README.md).

#include <QStringView>

namespace kvizard {

// Writes the text in UTF-8 at out and returns where it ends: the bytes
// QString::toUtf8() gives for a text without surrogates. A surrogate sets
// surrogates, and its bytes are then not Qt's: the caller goes Qt's way.
// Writes up to one byte past the end returned; room for three bytes a
// character and one more is always enough.
inline char *put_utf8_bmp(QStringView text, char *out, bool &surrogates)
{
    bool seen = false;
    for (const QChar qc : text) {
        const char16_t u = qc.unicode();
        if (u < 0x800) [[likely]] {
            // One byte or two, written without a branch: the second is
            // written over by the next character where there is one byte.
            const bool two = u >= 0x80;
            out[0] = char(two ? 0xC0 | (u >> 6) : u);
            out[1] = char(0x80 | (u & 0x3F));
            out += 1 + int(two);
        } else {
            seen = seen || (u >= 0xD800 && u < 0xE000);
            out[0] = char(0xE0 | (u >> 12));
            out[1] = char(0x80 | ((u >> 6) & 0x3F));
            out[2] = char(0x80 | (u & 0x3F));
            out += 3;
        }
    }
    surrogates = surrogates || seen;
    return out;
}

} // namespace kvizard
