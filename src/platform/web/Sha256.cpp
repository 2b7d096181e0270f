// Sha256: the digest and the HMAC over libcrypto, so that no cryptography of our own stands between a
// visitor and the service.
#include "platform/web/Sha256.h"

#include <limits>
#include <new>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace vek {

void Sha256::ContextFree::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256::Sha256() : context(EVP_MD_CTX_new())
{
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::~Sha256() = default;

void Sha256::Add(std::string_view bytes)
{
    if (EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1)
        throw std::bad_alloc();
}

Sha256Digest Sha256::Finish()
{
    Sha256Digest digest;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
        throw std::bad_alloc();
    return digest;
}

Sha256Digest HmacSha256(std::string_view key, std::initializer_list<std::string_view> message)
{
    // The pieces are a request's texts at most (a few kilobytes): joined, they go in one call.
    std::string joined;
    for (std::string_view piece : message)
        joined.append(piece);
    // An empty key is a key of no bytes; to libcrypto a null pointer would be no key given at all.
    static constexpr char kNoBytes[1] = {};
    const char* keyBytes = key.empty() ? kNoBytes : key.data();
    Sha256Digest digest;
    unsigned int length = 0;
    if (key.size() > size_t(std::numeric_limits<int>::max()) ||
        HMAC(EVP_sha256(), keyBytes, int(key.size()), reinterpret_cast<const unsigned char*>(joined.data()),
             joined.size(), digest.data(), &length) == nullptr ||
        length != digest.size())
        throw std::bad_alloc();
    return digest;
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
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vek
