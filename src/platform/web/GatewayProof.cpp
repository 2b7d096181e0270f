// GatewayProof: reading and making the shared secret, and writing and checking the proof attribute.
#include "platform/web/GatewayProof.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/web/FileDescriptor.h"
#include "platform/web/GatewayFrame.h"
#include "platform/web/SecureRandom.h"
#include "platform/web/Sha256.h"

namespace vek {

namespace {

// The attribute's opening as it stands at the end of the environment line; the proof's digits and
// one closing quote follow it.
constexpr std::string_view kProofStart = "proof=\"";
// An HMAC-SHA-256 digest is 32 bytes, and HexText writes two digits a byte: 32 × 2 = 64.
constexpr size_t kProofDigits = 64;

std::string ProofOf(std::string_view secret, std::string_view clientId, std::string_view query,
                    std::string_view environment)
{
    // A plain "\0" literal would make a view of length 0; the explicit length keeps one NUL byte
    // between the pieces, so that client "ab" with query "c" is not hashed like client "a" with
    // query "bc".
    const std::string_view nul("\0", 1);
    return HexText(HmacSha256(secret, {clientId, nul, query, nul, environment}));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

SecretRead ReadGatewaySecret(const std::string& path, std::string& secret)
{
    // Cleared first, so that every return other than Read leaves the secret empty.
    secret.clear();
    // With O_NOFOLLOW a symbolic link at the path fails with ELOOP, which counts as Exposed rather
    // than being followed.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
        return errno == ENOENT ? SecretRead::Missing : errno == ELOOP ? SecretRead::Exposed : SecretRead::Unusable;
    struct stat status {};
    if (fstat(file.Get(), &status) != 0)
        return SecretRead::Unusable;
    // Group and other bits (077) must all be clear, and the file must belong to the effective
    // user.
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid() || (status.st_mode & 077) != 0)
        return SecretRead::Exposed;
    // Two bytes beyond the longest secret leave room for a line end: 1024 digits and "\r\n" fill
    // 1026 bytes exactly, while a longer text still trims to more than 1024 and is refused.
    std::array<char, kMaxGatewaySecretLength + 2> buffer;
    size_t length = 0;
    // A read may return fewer bytes than asked, so reading goes on until end of file or a full
    // buffer.
    while (length < buffer.size()) {
        ssize_t n = read(file.Get(), buffer.data() + length, buffer.size() - length);
        if (n < 0)
            return SecretRead::Unusable;
        if (n == 0)
            break;
        length += size_t(n);
    }
    std::string_view text(buffer.data(), length);
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.size() < kMinGatewaySecretLength || text.size() > kMaxGatewaySecretLength)
        return SecretRead::Unusable;
    secret.assign(text);
    return SecretRead::Read;
}

bool CreateGatewaySecret(const std::string& path)
{
    // The folders on the way, as a preferences folder that was never written may lack them.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        (void)mkdir(path.substr(0, slash).c_str(), 0700);
    std::array<uint8_t, 32> bytes;
    if (!FillSecureRandom(bytes))
        return false;
    std::string text = HexText(bytes) + "\n";
    // O_EXCL makes creation fail when the file exists, so a secret already handed to the gateway
    // is never replaced.
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0)
        return false;
    bool written = write(file.Get(), text.data(), text.size()) == ssize_t(text.size());
    // A failed close counts as a failed write, and the file is then removed so that a partial
    // secret is never read later.
    written = file.Close() && written;
    if (!written)
        (void)unlink(path.c_str());
    return written;
}

void AppendGatewayProof(std::string& environment, std::string_view secret, std::string_view clientId,
                        std::string_view query)
{
    // The proof covers the environment before the attribute is added, which is exactly the part
    // TakeGatewayProof recomputes over.
    std::string proof = ProofOf(secret, clientId, query, environment);
    if (!environment.empty())
        environment += ' ';
    environment.append(kProofStart);
    environment += proof;
    environment += '"';
}

std::string EncodeProvenRequestFrame(std::string_view secret, std::string_view clientId, std::string_view query,
                                     std::string environment)
{
    AppendGatewayProof(environment, secret, clientId, query);
    return EncodeRequestFrame(clientId, query, environment);
}

bool TakeGatewayProof(RequestTexts& texts, std::string_view secret)
{
    std::string_view environment = texts.environment;
    // The attribute's length is 7 + 64 + 1 = 72 bytes, and it must be the tail of the line.
    const size_t attributeLength = kProofStart.size() + kProofDigits + 1;
    if (secret.empty() || environment.size() < attributeLength || environment.back() != '"')
        return false;
    std::string_view attribute = environment.substr(environment.size() - attributeLength);
    if (!attribute.starts_with(kProofStart))
        return false;
    std::string_view before = environment.substr(0, environment.size() - attributeLength);
    // Anything before the attribute must end with the single blank AppendGatewayProof puts there;
    // that blank is not part of the hashed text.
    if (!before.empty()) {
        if (before.back() != ' ')
            return false;
        before.remove_suffix(1);
    }
    std::string_view given = attribute.substr(kProofStart.size(), kProofDigits);
    // The given digits are compared as text with the lower-case HexText, so upper-case digits
    // never match.
    if (!EqualInConstantTime(given, ProofOf(secret, texts.clientId, texts.query, before)))
        return false;
    // The texts change only here, after the proof held.
    texts.environment = before;
    return true;
}

}  // namespace vek
