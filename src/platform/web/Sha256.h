// Sha256: the SHA-256 digest and the HMAC built on it, for the proofs and tokens of the web service.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vek {

using Sha256Digest = std::array<uint8_t, 32>;

// SHA-256 (FIPS 180-4) fed in pieces: Add any number of times, then Finish once.
class Sha256 {
public:
    Sha256();
    void Add(std::string_view bytes);
    [[nodiscard]] Sha256Digest Finish();

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> state;
    std::array<uint8_t, 64> pending{};
    size_t pendingLength = 0;
    uint64_t totalLength = 0;
};

// HMAC-SHA-256 (RFC 2104) of the pieces of a message, joined as they stand.
[[nodiscard]] Sha256Digest HmacSha256(std::string_view key, std::initializer_list<std::string_view> message);
// Lower-case hexadecimal, two digits a byte.
[[nodiscard]] std::string HexText(std::span<const uint8_t> bytes);
// Compares two texts in a time that depends only on their lengths, so that a guess learns nothing
// from how long the answer took.
[[nodiscard]] bool EqualInConstantTime(std::string_view a, std::string_view b);

}  // namespace vek
