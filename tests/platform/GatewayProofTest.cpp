// GatewayProofTest: the digest and HMAC against published vectors, the proof of a request holding only
// for the frame it was made for, and the secret's file refused wherever others could read it.
#include "platform/web/GatewayProof.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/web/GatewayFrame.h"
#include "platform/web/Sha256.h"

namespace vek {
namespace {

// Renders a digest as hex text so that failures print readable values that can be compared against
// the expected strings.
std::string HexOf(const Sha256Digest& digest) { return HexText(digest); }

std::string DigestOf(std::string_view text)
{
    // Hashes the whole text in a single Add, the reference against which the piecewise feed below
    // is checked.
    Sha256 sha;
    sha.Add(text);
    return HexOf(sha.Finish());
}

TEST(Sha256Test, DigestsAndHmacsMatchThePublishedVectors)
{
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the block, so padding takes a second one.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const Case& c : cases) {
        // Traces the message length rather than the message itself, since one message is a
        // thousand bytes long.
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(DigestOf(c.message), c.digest);
        // Fed in pieces of every size, the digest is the same.
        Sha256 pieces;
        // The step runs 1, 2, …, 70 and back to 1, so piece sizes cycle through every length up to
        // 70. For the 56-byte message, steps 1 to 10 cover 55 bytes and the step of 11 is clipped
        // by substr to the last byte.
        for (size_t at = 0, step = 1; at < c.message.size(); at += step, step = step % 70 + 1)
            pieces.Add(std::string_view(c.message).substr(at, step));
        EXPECT_EQ(HexOf(pieces.Finish()), c.digest);
    }
    // RFC 4231, cases 1, 2 and 6 (a key longer than a block is hashed first).
    EXPECT_EQ(HexOf(HmacSha256(std::string(20, '\x0b'), {"Hi There"})),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // The message is passed as two parts, so the expected value holds only if HmacSha256 hashes
    // its parts as one run of bytes.
    EXPECT_EQ(HexOf(HmacSha256("Jefe", {"what do ya want ", "for nothing?"})),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(HexOf(HmacSha256(std::string(131, '\xaa'), {"Test Using Larger Than Block-Size Key - Hash Key First"})),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    // An empty key is a key of no bytes, not a key left unset.
    EXPECT_EQ(HexOf(HmacSha256("", {""})), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    // Tests two inequality cases: one where only the last byte differs, and one where one text is
    // a prefix of the other.
    EXPECT_TRUE(EqualInConstantTime("abc", "abc"));
    EXPECT_FALSE(EqualInConstantTime("abc", "abd"));
    EXPECT_FALSE(EqualInConstantTime("abc", "abcd"));
}

// 32 characters, one more than the 31-character secret that ReadGatewaySecret refuses as unusable
// below.
constexpr char kSecret[] = "0123456789abcdef0123456789abcdef";

// Splits a frame the way the listener does.
RequestTexts Received(const std::string& frame, std::string& body)
{
    // Decodes the fixed-size header from the first kRequestHeaderSize bytes. The rest is the body,
    // which is returned through the caller's string so it outlives this call along with the texts
    // split from it.
    RequestHeader header;
    EXPECT_TRUE(DecodeRequestHeader(
        std::span<const uint8_t, kRequestHeaderSize>(reinterpret_cast<const uint8_t*>(frame.data()), kRequestHeaderSize),
        header));
    body = frame.substr(kRequestHeaderSize);
    RequestTexts texts;
    // A frame made by EncodeProvenRequestFrame must always split cleanly. A false here marks the
    // encoder and the decoder as disagreeing.
    EXPECT_TRUE(SplitRequestBody(body, header, texts));
    return texts;
}

TEST(GatewayProofTest, AProofHoldsOnlyForItsOwnFrameAndSecret)
{
    std::string body;
    RequestTexts texts = Received(EncodeProvenRequestFrame(kSecret, "client-1", "cards=abcd", "gateway=\"/v.cgi\""), body);
    // Works on a copy so that texts keeps its proof for the forged cases built from it below.
    RequestTexts taken = texts;
    ASSERT_TRUE(TakeGatewayProof(taken, kSecret));
    EXPECT_EQ(taken.environment, "gateway=\"/v.cgi\"") << "the proof is taken off the environment";
    EXPECT_EQ(taken.query, "cards=abcd");

    // Takes everything from "proof=" to the end. The proven environment above ends with its proof,
    // since removing it leaves exactly the gateway attribute.
    const std::string proof(texts.environment.substr(texts.environment.find("proof=")));
    struct Case {
        const char* what;
        std::string clientId;
        std::string query;
        std::string environment;
        const char* secret;
    } cases[] = {
        {"another client id", "client-2", "cards=abcd", std::string(texts.environment), kSecret},
        {"another query", "client-1", "cards=abce", std::string(texts.environment), kSecret},
        // A process that saw one frame cannot add a single-sign-on name to it.
        {"a name added before the proof", "client-1", "cards=abcd", "gateway=\"/v.cgi\" shib-name=\"anna\" " + proof,
         kSecret},
        {"an attribute after the proof", "client-1", "cards=abcd", std::string(texts.environment) + " shib-name=\"anna\"",
         kSecret},
        {"no proof at all", "client-1", "cards=abcd", "gateway=\"/v.cgi\"", kSecret},
        {"another secret", "client-1", "cards=abcd", std::string(texts.environment), "fedcba9876543210fedcba9876543210"},
        {"no secret", "client-1", "cards=abcd", std::string(texts.environment), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each forgery must be refused and left unchanged, so a caller can still pass the
        // environment on or log it exactly as it arrived.
        RequestTexts forged{c.clientId, c.query, c.environment};
        EXPECT_FALSE(TakeGatewayProof(forged, c.secret));
        EXPECT_EQ(forged.environment, c.environment) << "a refused request is left as it came";
    }
    // An environment of the proof alone.
    RequestTexts bare = Received(EncodeProvenRequestFrame(kSecret, "c", "", ""), body);
    EXPECT_TRUE(TakeGatewayProof(bare, kSecret));
    EXPECT_EQ(bare.environment, "");
}

// Uses a per-process folder under the test temp dir, with the secret two levels down in a
// subfolder that does not exist yet. TearDown removes the file and link before the folders,
// because rmdir only removes empty ones.
class GatewaySecretTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = testing::TempDir() + "vek-secret-" + std::to_string(getpid());
        path = folder + "/sub/secret";
    }
    void TearDown() override
    {
        (void)unlink(path.c_str());
        (void)unlink((folder + "/link").c_str());
        (void)rmdir((folder + "/sub").c_str());
        (void)rmdir(folder.c_str());
    }
    // Unlinks first so open creates a fresh file; otherwise an earlier 0400 case could not be
    // reopened for writing. The chmod afterwards sets the exact mode, which open alone may narrow
    // through the umask.
    void Write(const std::string& text, mode_t mode)
    {
        (void)unlink(path.c_str());
        int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(file, 0);
        ASSERT_EQ(write(file, text.data(), text.size()), ssize_t(text.size()));
        close(file);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    std::string folder;
    std::string path;
};

TEST_F(GatewaySecretTest, OnlyAFileNoOneElseCanReadHoldsTheSecret)
{
    std::string secret;
    // Reading before anything exists must report Missing, which is distinct from a file that is
    // present but refused.
    EXPECT_EQ(ReadGatewaySecret(path, secret), SecretRead::Missing);
    ASSERT_TRUE(CreateGatewaySecret(path)) << "the folders on the way are made";
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // Only owner read and write bits, so the created file passes ReadGatewaySecret's exposure
    // check just below.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(ReadGatewaySecret(path, secret), SecretRead::Read);
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_FALSE(CreateGatewaySecret(path)) << "an existing secret is never replaced";

    struct Case {
        const char* what;
        std::string text;
        mode_t mode;
        SecretRead expected;
    } cases[] = {
        {"blanks and a line end around it", "  " + std::string(kSecret) + "\r\n", 0600, SecretRead::Read},
        {"readable by the group", kSecret, 0640, SecretRead::Exposed},
        {"writable by others", kSecret, 0602, SecretRead::Exposed},
        {"31 characters", std::string(kSecret).substr(1), 0600, SecretRead::Unusable},
        {"longer than the largest", std::string(kMaxGatewaySecretLength + 1, 'x'), 0600, SecretRead::Unusable},
        {"the largest", std::string(kMaxGatewaySecretLength, 'x'), 0400, SecretRead::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text, c.mode);
        EXPECT_EQ(ReadGatewaySecret(path, secret), c.expected);
        // The secret must be emptied on every outcome other than Read, including right after an
        // earlier case filled it.
        EXPECT_EQ(secret.empty(), c.expected != SecretRead::Read);
    }
    // A link is not followed: it could lead to a file others may change.
    Write(kSecret, 0600);
    ASSERT_EQ(symlink(path.c_str(), (folder + "/link").c_str()), 0);
    // The link points to a 0600 file that would be read directly, yet reading through the link
    // yields Exposed.
    EXPECT_EQ(ReadGatewaySecret(folder + "/link", secret), SecretRead::Exposed);
}

}  // namespace
}  // namespace vek
