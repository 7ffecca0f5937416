#pragma once

// SHA-256 for the import's answer order, which hashes every answer of a
// bank with its question's wording: a state that can be copied, so that
// the wording is hashed once for all its answers, and the processor's SHA
// instructions where it has them (bench/README.md).

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>

namespace kvizard {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    // instructions: whether the processor's SHA instructions are used
    // where it has them; the tests check the portable code with false.
    explicit Sha256(bool instructions = true) : instructions_(instructions) {}

    void add(QByteArrayView bytes);
    // Adds the text as UTF-8, as QString::toUtf8() gives it.
    void add_utf8(QStringView text);
    // The digest of everything added; the state is left as it was, so
    // more may be added after.
    Digest result() const;

private:
    std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> block_{};
    std::uint64_t length_ = 0;
    bool instructions_ = true;
};

} // namespace kvizard
