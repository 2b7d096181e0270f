// Sha256: the SHA-256 digest and the HMAC built on it, for the proofs and tokens of the web service.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace vek {

using Sha256Digest = std::array<uint8_t, 32>;

// SHA-256 (FIPS 180-4) fed in pieces: Add any number of times, then Finish once. The work is
// libcrypto's; a context it cannot make (no memory) raises std::bad_alloc, so that no caller ever
// takes a digest that was not computed.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Add(std::string_view bytes);
    [[nodiscard]] Sha256Digest Finish();

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> context;
};

// HMAC-SHA-256 (RFC 2104) of the pieces of a message, joined as they stand; std::bad_alloc when
// libcrypto cannot compute it.
[[nodiscard]] Sha256Digest HmacSha256(std::string_view key, std::initializer_list<std::string_view> message);
// Lower-case hexadecimal, two digits a byte.
[[nodiscard]] std::string HexText(std::span<const uint8_t> bytes);
// Compares two texts in a time that depends only on their lengths, so that a guess learns nothing
// from how long the answer took.
[[nodiscard]] bool EqualInConstantTime(std::string_view a, std::string_view b);

}  // namespace vek
