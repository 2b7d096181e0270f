// GatewayProof: the secret the gateway and the program share, and the proof of it in each request.
#pragma once

#include <string>
#include <string_view>

namespace vek {

struct RequestTexts;

// Any process that can reach the web service's port could send it frames, naming any client id and
// any single-sign-on name. So the gateway proves in each request that it knows a secret the program
// keeps in a file only its owner may read: the environment line of the request ends with the
// attribute proof="..." (64 hexadecimal digits), the HMAC-SHA-256 under the secret of the client id,
// a NUL, the query, a NUL and the environment line before that attribute. The frame is otherwise as
// GatewayFrame.h lays it out, and a program without the check reads the attribute as one it ignores.
//
// The gateway finds the file through this variable of its environment (the web server sets it); the
// program uses the same variable when it is set, else the file kDefaultGatewaySecretName in its
// preferences folder, which it makes on first use.
constexpr char kGatewaySecretVariable[] = "VEK_SECRET_FILE";
constexpr char kDefaultGatewaySecretName[] = "web-gateway-secret";
// Secrets shorter than this are refused: the program makes 64 hexadecimal digits.
constexpr size_t kMinGatewaySecretLength = 32;
constexpr size_t kMaxGatewaySecretLength = 1024;

enum class SecretRead {
    Read,
    Missing,    // no such file
    Exposed,    // not a plain file of this user that only its owner may read and write
    Unusable,   // unreadable, or its text too short or too long
};
// Reads the secret: the file's text without the line end and blanks around it.
[[nodiscard]] SecretRead ReadGatewaySecret(const std::string& path, std::string& secret);
// Makes the file with a new secret of 64 hexadecimal digits (mode 0600, missing folders on its path
// made 0700), never over an existing file; false when that fails.
[[nodiscard]] bool CreateGatewaySecret(const std::string& path);

// The gateway's side: appends the proof attribute to the environment line.
void AppendGatewayProof(std::string& environment, std::string_view secret, std::string_view clientId,
                        std::string_view query);
// A whole request frame (EncodeRequestFrame) whose environment ends with the proof; empty when the
// body would exceed the frame's limit.
std::string EncodeProvenRequestFrame(std::string_view secret, std::string_view clientId, std::string_view query,
                                     std::string environment);
// The program's side: true when the environment line ends with a proof that holds for the secret;
// the attribute is then taken off the environment. False, with the texts unchanged, otherwise.
[[nodiscard]] bool TakeGatewayProof(RequestTexts& texts, std::string_view secret);
// The page a request gets whose proof does not hold; its connection ends after it.
constexpr char kUnprovenRequestPage[] = "<br/>Web-VEK error: the request did not come from the gateway\n";

}  // namespace vek
