/*
 * Computes SHA-256 over data that may arrive in pieces of any size. Add gathers bytes into 64-byte
 * blocks and passes them to the processor's SHA instructions or to the portable Block; both
 * advance the same eight state words, so the two can be mixed within one message. HexDigest pads
 * through Add and so alters the state: it is called once, last, and another message needs a new
 * object.
 */
#include "Sha256.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since a shift by 32 would be undefined; the callers use 2 to 25.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

#if defined(__x86_64__)
// The same rounds by the processor's SHA extensions, where it has them: several times faster, which
// counts for the hash of a large file's new contents.
bool HasShaExtensions() {
    // The processor is asked once, on the first call, and the answer is kept.
    static const bool has = __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
    return has;
}

// The attribute allows these instructions in this function alone, so it may only be called after
// HasShaExtensions has returned true.
__attribute__((target("sha,sse4.1"))) void
BlocksByShaExtensions(std::uint32_t* state, const unsigned char* data, std::size_t blocks) {
    // The words of each 32-bit lane are big-endian in the message.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The instructions keep the state as ABEF and CDGH.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    // The names list the lanes from highest to lowest. Loading puts a in the lowest lane, giving
    // dcba; swapping neighbours gives cdab, and reversing the other half gives efgh. Joining their
    // halves then yields abef and cdgh.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i words[4];
        // Sixteen passes of four rounds each. The four vectors form a ring of the last 16 message
        // words, where slot quad % 4 holds the oldest four and is overwritten with the new ones.
        for (int quad = 0; quad < 16; ++quad) {
            __m128i& w = words[quad % 4];
            if (quad < 4) {
                w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * quad)),
                                     byteOrder);
            } else {
                // W[t] = W[t-16] + s0(W[t-15]) + W[t-7] + s1(W[t-2]), four words at a time.
                const __m128i& older = words[(quad + 1) % 4];
                const __m128i& previous = words[(quad + 3) % 4];
                const __m128i& beforePrevious = words[(quad + 2) % 4];
                // With quad 4, w holds W0 to W3, older W4 to W7, beforePrevious W8 to W11 and
                // previous W12 to W15. The 4-byte alignment picks W9 to W12, which are W[t-7] for
                // t from 16 to 19.
                __m128i next = _mm_sha256msg1_epu32(w, older);
                next = _mm_add_epi32(next, _mm_alignr_epi8(previous, beforePrevious, 4));
                w = _mm_sha256msg2_epu32(next, previous);
            }
            __m128i message =
                _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound.data() + 4 * quad)));
            // Each instruction does two rounds with the two low lanes of message and returns the
            // new ABEF, while the old ABEF becomes CDGH. The variables thus swap roles here, and
            // the second call swaps them back.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            // Brings the two upper lanes down for the next two rounds.
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the lane order of the start, so that the state is again a to h in memory, as Block
    // expects it.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

} // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
}

void Sha256::Block(const unsigned char* block) {
    std::uint32_t w[64];
    // Assembling by shifts reads big-endian words whatever the byte order of the host; the casts
    // keep the top byte from being shifted into a sign bit.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 =
            h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 =
            (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

void Sha256::Add(std::string_view data) {
    totalBytes_ += data.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t size = data.size();
    if (pendingBytes_ > 0) {
        // With 40 bytes pending and 100 added, 24 complete the block; of the other 76, 64 are
        // hashed directly and 12 stay pending.
        const std::size_t take = std::min(size, 64 - pendingBytes_);
        std::memcpy(pending_.data() + pendingBytes_, bytes, take);
        pendingBytes_ += take;
        bytes += take;
        size -= take;
        // Returning here matters: the copy at the end would otherwise reset the pending count to
        // zero and lose these bytes.
        if (pendingBytes_ < 64)
            return;
        Block(pending_.data());
        pendingBytes_ = 0;
    }
#if defined(__x86_64__)
    if (size >= 64 && HasShaExtensions()) {
        BlocksByShaExtensions(state_.data(), bytes, size / 64);
        bytes += size / 64 * 64;
        size %= 64;
    }
#endif
    for (; size >= 64; bytes += 64, size -= 64)
        Block(bytes);
    // Fewer than 64 bytes are left and nothing is pending, so the tail goes to the start of the
    // buffer.
    std::memcpy(pending_.data(), bytes, size);
    pendingBytes_ = size;
}

std::string Sha256::HexDigest() {
    // Taken before the padding, because Add counts padding bytes too.
    const std::uint64_t bits = totalBytes_ * 8;
    const unsigned char one = 0x80;
    Add(std::string_view(reinterpret_cast<const char*>(&one), 1));
    const unsigned char zero[64] = {};
    // Zeros run up to 8 bytes short of a block's end, leaving room for the length. A 55-byte
    // message has 56 pending after the marker and needs none; a 56-byte one has 57 and needs 63,
    // spilling into a second block. More than 63 are never needed, so the array suffices.
    Add(std::string_view(reinterpret_cast<const char*>(zero),
                         (pendingBytes_ <= 56 ? 56 : 120) - pendingBytes_));
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    // These 8 bytes fill the block exactly, so Add hashes it and nothing stays pending.
    Add(std::string_view(reinterpret_cast<const char*>(length), 8));
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The highest four bits come first and leading zeros are kept, giving 8 digits a word and 64
    // in all.
    for (const std::uint32_t word : state_)
        for (int shift = 28; shift >= 0; shift -= 4)
            hex += digits[(word >> shift) & 15];
    return hex;
}

std::string Sha256Hex(std::string_view data) {
    Sha256 hash;
    hash.Add(data);
    return hash.HexDigest();
}
