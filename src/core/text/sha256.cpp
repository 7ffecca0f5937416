#include "core/text/sha256.h"

#include "core/text/utf8_out.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define KVIZARD_SHA_X86 1
#endif

namespace kvizard {

namespace {

constexpr std::uint32_t round_constants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t rotate_right(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

void compress_portable(std::uint32_t *state, const std::uint8_t *blocks, size_t count)
{
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[64];
        for (int t = 0; t < 16; ++t)
            w[t] = std::uint32_t(blocks[4 * t]) << 24 | std::uint32_t(blocks[4 * t + 1]) << 16
                | std::uint32_t(blocks[4 * t + 2]) << 8 | blocks[4 * t + 3];
        for (int t = 16; t < 64; ++t) {
            const std::uint32_t s0 = rotate_right(w[t - 15], 7) ^ rotate_right(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const std::uint32_t s1 = rotate_right(w[t - 2], 17) ^ rotate_right(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            const std::uint32_t s1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
            const std::uint32_t choice = (e & f) ^ (~e & g);
            const std::uint32_t t1 = h + s1 + choice + round_constants[t] + w[t];
            const std::uint32_t s0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
            const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + s0 + majority;
        }
        state[0] += a, state[1] += b, state[2] += c, state[3] += d;
        state[4] += e, state[5] += f, state[6] += g, state[7] += h;
    }
}

#ifdef KVIZARD_SHA_X86
// Intel's SHA extensions: two rounds an instruction, the message schedule
// four words at a time.
__attribute__((target("sha,sse4.1"))) void compress_sha_ni(std::uint32_t *state, const std::uint8_t *blocks,
                                                           size_t count)
{
    const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(state + 4));
    tmp = _mm_shuffle_epi32(tmp, 0xB1); // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B); // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8); // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0); // CDGH
    for (; count > 0; --count, blocks += 64) {
        const __m128i abef = state0;
        const __m128i cdgh = state1;
        __m128i m[4];
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            if (g < 4)
                m[g] =
                    _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(blocks + 16 * g)), byte_order);
            __m128i message =
                _mm_add_epi32(m[g % 4], _mm_loadu_si128(reinterpret_cast<const __m128i *>(round_constants + 4 * g)));
            state1 = _mm_sha256rnds2_epu32(state1, state0, message);
            if (g >= 3 && g < 15) {
                const __m128i joined = _mm_alignr_epi8(m[g % 4], m[(g + 3) % 4], 4);
                m[(g + 1) % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(m[(g + 1) % 4], joined), m[g % 4]);
            }
            message = _mm_shuffle_epi32(message, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, message);
            if (g >= 1 && g < 13)
                m[(g + 3) % 4] = _mm_sha256msg1_epu32(m[(g + 3) % 4], m[g % 4]);
        }
        state0 = _mm_add_epi32(state0, abef);
        state1 = _mm_add_epi32(state1, cdgh);
    }
    tmp = _mm_shuffle_epi32(state0, 0x1B); // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1); // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8); // ABEF
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), state1);
}

bool has_sha_ni()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    const bool sha = (b >> 29) & 1;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = (c >> 9) & 1;
    const bool sse41 = (c >> 19) & 1;
    return sha && ssse3 && sse41;
}
#endif

void compress(std::uint32_t *state, const std::uint8_t *blocks, size_t count, bool instructions)
{
    if (count == 0)
        return;
#ifdef KVIZARD_SHA_X86
    static const bool sha_ni = has_sha_ni();
    if (sha_ni && instructions)
        return compress_sha_ni(state, blocks, count);
#else
    (void)instructions;
#endif
    compress_portable(state, blocks, count);
}

} // namespace

void Sha256::add(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    size_t size = size_t(bytes.size());
    size_t held = size_t(length_ % 64);
    length_ += size;
    if (held > 0) {
        const size_t taken = std::min(size, 64 - held);
        std::memcpy(block_.data() + held, data, taken);
        data += taken;
        size -= taken;
        held += taken;
        if (held < 64)
            return;
        compress(state_.data(), block_.data(), 1, instructions_);
    }
    compress(state_.data(), data, size / 64, instructions_);
    std::memcpy(block_.data(), data + size / 64 * 64, size % 64);
}

void Sha256::add_utf8(QStringView text)
{
    // In pieces through a buffer of its own, without an allocation; a
    // text with a surrogate goes through Qt's encoder, which decides what
    // an unpaired one becomes.
    const Sha256 before = *this;
    char buffer[768];
    constexpr qsizetype piece = (sizeof buffer - 1) / 3;
    bool surrogates = false;
    for (qsizetype from = 0; from < text.size(); from += piece) {
        const char *const end =
            put_utf8_bmp(text.sliced(from, std::min(piece, text.size() - from)), buffer, surrogates);
        if (surrogates)
            break;
        add(QByteArrayView(buffer, end - buffer));
    }
    if (surrogates) {
        *this = before;
        add(text.toUtf8());
    }
}

Sha256::Digest Sha256::result() const
{
    Sha256 last = *this;
    const std::uint64_t bits = length_ * 8;
    const size_t held = size_t(length_ % 64);
    std::uint8_t tail[72] = {0x80};
    const size_t padding = held < 56 ? 56 - held : 120 - held;
    for (int k = 0; k < 8; ++k)
        tail[padding + size_t(k)] = std::uint8_t(bits >> (56 - 8 * k));
    last.add(QByteArrayView(reinterpret_cast<const char *>(tail), qsizetype(padding + 8)));
    Digest digest;
    for (int k = 0; k < 8; ++k)
        for (int b = 0; b < 4; ++b)
            digest[size_t(4 * k + b)] = std::uint8_t(last.state_[size_t(k)] >> (24 - 8 * b));
    return digest;
}

} // namespace kvizard
