// Sha256: the compression function of FIPS 180-4, padding, and HMAC over it.
#include "platform/web/Sha256.h"

#include <algorithm>

namespace vek {

namespace {

constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t RotateRight(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

constexpr size_t kBlockSize = 64;

}  // namespace

Sha256::Sha256()
    : state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
}

void Sha256::Compress(const uint8_t* block)
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = h + (RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25)) + ((e & f) ^ (~e & g)) +
                      kRoundConstants[i] + w[i];
        uint32_t t2 = (RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a, state[1] += b, state[2] += c, state[3] += d;
    state[4] += e, state[5] += f, state[6] += g, state[7] += h;
}

void Sha256::Add(std::string_view bytes)
{
    totalLength += bytes.size();
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t left = bytes.size();
    while (left > 0) {
        size_t take = std::min(left, kBlockSize - pendingLength);
        std::copy(in, in + take, pending.begin() + ptrdiff_t(pendingLength));
        pendingLength += take;
        in += take;
        left -= take;
        if (pendingLength == kBlockSize) {
            Compress(pending.data());
            pendingLength = 0;
        }
    }
}

Sha256Digest Sha256::Finish()
{
    // A 1 bit, zeros to 56 bytes into a block, then the message length in bits, big-endian.
    const uint64_t bits = totalLength * 8;
    const char one = char(0x80);
    Add(std::string_view(&one, 1));
    const char zeros[kBlockSize] = {};
    Add(std::string_view(zeros, (kBlockSize + 56 - pendingLength) % kBlockSize));
    char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = char(bits >> (56 - 8 * i));
    Add(std::string_view(length, 8));
    Sha256Digest digest;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j)
            digest[size_t(4 * i + j)] = uint8_t(state[size_t(i)] >> (24 - 8 * j));
    }
    return digest;
}

Sha256Digest HmacSha256(std::string_view key, std::initializer_list<std::string_view> message)
{
    std::array<char, kBlockSize> block{};
    if (key.size() > kBlockSize) {
        Sha256 shortened;
        shortened.Add(key);
        Sha256Digest digest = shortened.Finish();
        std::copy(digest.begin(), digest.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::array<char, kBlockSize> innerPad;
    std::array<char, kBlockSize> outerPad;
    for (size_t i = 0; i < kBlockSize; ++i) {
        innerPad[i] = char(block[i] ^ 0x36);
        outerPad[i] = char(block[i] ^ 0x5c);
    }
    Sha256 inner;
    inner.Add(std::string_view(innerPad.data(), kBlockSize));
    for (std::string_view piece : message)
        inner.Add(piece);
    Sha256Digest innerDigest = inner.Finish();
    Sha256 outer;
    outer.Add(std::string_view(outerPad.data(), kBlockSize));
    outer.Add(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
    return outer.Finish();
}

std::string HexText(std::span<const uint8_t> bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (uint8_t byte : bytes) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

bool EqualInConstantTime(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= unsigned(uint8_t(a[i]) ^ uint8_t(b[i]));
    return difference == 0;
}

}  // namespace vek
