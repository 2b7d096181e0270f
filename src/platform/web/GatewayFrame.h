// GatewayFrame: the request and reply frames between the web gateway and the program's web service.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vek {

// The gateway (vek-cgi) forwards each browser request over TCP to the program and passes the page it
// gets back to the web server. Both ends read and write the frames here and nowhere else.
//
// Request frame (gateway to program), every number an unsigned 32-bit big-endian word:
//
//   | offset | width | field                                                     |
//   |--------|-------|-----------------------------------------------------------|
//   | 0      | 4     | total length, header included (body length + 20)          |
//   | 4      | 4     | client-id length in bytes, without its NUL                |
//   | 8      | 4     | query length in bytes, without its NUL                    |
//   | 12     | 4     | reserved: written 0, not read                             |
//   | 16     | 4     | reserved: written 0, not read                             |
//   | 20     | body  | client id, NUL, query, NUL, environment line, NUL         |
//
// Reply frame (program to gateway):
//
//   | offset | width | field                                                     |
//   |--------|-------|-----------------------------------------------------------|
//   | 0      | 4     | total length: body length + mark length + 16              |
//   | 4      | 4     | body length                                               |
//   | 8      | 4     | the page's HTTP status: 0 for an ordinary page (200),     |
//   |        |       | else 400-599 (a page that names nothing, say)             |
//   | 12     | 4     | mark length: 0, or 1 .. kMaxDeviceMarkBytes after a login |
//   | 16     | body  | the page, UTF-8, lines ended by LF                        |
//   | 16+body| mark  | the device mark the gateway keeps in the browser's cookie |
//
// A device mark (IsDeviceMarkText) is what the service gives a browser that logged in, for the
// gateway to keep in a cookie of its own and send back with the browser's next login.
//
// A request body holds at most 5999 bytes. A request header whose total is below 20 or above
// 20 + 5999, or whose two lengths with their NULs do not fit in the body, is refused whole: nothing
// after it on that connection can be trusted to start a frame, so the connection is ended.

constexpr int32_t kRequestHeaderSize = 20;
constexpr int32_t kReplyHeaderSize = 16;
constexpr int32_t kMaxRequestBody = 5999;
// Replies are pages of a few hundred kilobytes at most; the gateway refuses more than this.
constexpr int64_t kMaxReplyBody = int64_t(256) << 20;

struct RequestHeader {
    uint32_t total = 0;
    uint32_t clientIdLength = 0;
    uint32_t queryLength = 0;

    uint32_t BodyLength() const { return total - kRequestHeaderSize; }
};

// The texts of a request; views into the buffer they were read from, each ending before a NUL.
struct RequestTexts {
    std::string_view clientId;
    std::string_view query;
    std::string_view environment;
};

// The header of a request: false when its total is outside 20 .. 20 + 5999 or its lengths with their
// two NULs do not fit in the body it announces.
[[nodiscard]] bool DecodeRequestHeader(std::span<const uint8_t, kRequestHeaderSize> bytes, RequestHeader& header);
// The texts of a body whose header passed DecodeRequestHeader. The environment runs to the first NUL
// after the query's or to the end of the body. False when the bytes after the client id and after the
// query are not NULs (the gateway and the lengths disagree).
[[nodiscard]] bool SplitRequestBody(std::string_view body, const RequestHeader& header, RequestTexts& texts);
// A whole request frame; empty when the body would exceed 5999 bytes.
std::string EncodeRequestFrame(std::string_view clientId, std::string_view query, std::string_view environment);

// The status word of a reply: an ordinary page. A status that is not 0 lies within 400-599, so that
// no reply can make the web server tell a redirection or a success of another kind.
constexpr uint32_t kReplyStatusOk = 0;
constexpr uint32_t kReplyStatusNotFound = 404;
constexpr bool IsReplyStatus(uint32_t status) { return status == kReplyStatusOk || (status >= 400 && status <= 599); }

// A device mark: hexadecimal digits in lower case and dots, at most this many, so that it goes into a
// cookie and an attribute of the environment line as it stands.
constexpr size_t kMaxDeviceMarkBytes = 128;
[[nodiscard]] bool IsDeviceMarkText(std::string_view text);

std::array<uint8_t, kReplyHeaderSize> EncodeReplyHeader(uint32_t bodyLength, uint32_t status = kReplyStatusOk,
                                                        uint32_t markLength = 0);
// The body length of a reply header (its status and mark length, when asked); false when the total
// does not match the lengths, the body exceeds kMaxReplyBody, the status is not one IsReplyStatus
// takes, or the mark exceeds kMaxDeviceMarkBytes (or is there for a caller that does not ask for it).
[[nodiscard]] bool DecodeReplyHeader(std::span<const uint8_t, kReplyHeaderSize> bytes, uint32_t& bodyLength,
                                     uint32_t* status = nullptr, uint32_t* markLength = nullptr);

// A request read from a connection: the buffer its texts point into (the body and a NUL after it).
struct ReceivedRequest {
    std::array<char, kMaxRequestBody + 1> buffer{};
    RequestTexts texts;
};

// Assembles one request frame from its bytes in whatever pieces they come: the header first, then the
// body it announces, never a byte past the frame. The texts point into the request it fills.
class RequestFrameAssembler {
public:
    enum class Step {
        NeedMore,  // the frame is not complete yet
        Whole,     // a whole, well-formed request (its texts are set)
        Broken,    // a header or body that DecodeRequestHeader or SplitRequestBody refused
    };
    explicit RequestFrameAssembler(ReceivedRequest& into) : request(into) {}
    // Where the next bytes go: at most what the frame still wants. Empty after Whole or Broken.
    std::span<char> Room();
    // After `count` bytes (at most Room's size) were written into Room.
    [[nodiscard]] Step Received(size_t count);
    // True once a byte of the frame arrived.
    bool Started() const { return got > 0; }
    // Ready for the next frame (into the same request).
    void Reset();

private:
    ReceivedRequest& request;
    std::array<uint8_t, kRequestHeaderSize> headerBytes{};
    RequestHeader header;
    size_t got = 0;
    bool done = false;
};

enum class RequestRead {
    Request,  // a whole, well-formed request
    End,      // the peer closed the connection before a new frame
    Refused,  // a broken frame, a connection cut inside one, a receive error or timeout
};
// Receives one request frame, looping until it is complete; the socket's receive timeout bounds every
// wait. After Refused the connection must be closed.
[[nodiscard]] RequestRead ReceiveRequest(int32_t socket, ReceivedRequest& request);
// A whole reply frame: header, page and device mark in one piece, so that one send takes them. Empty
// for a page beyond kMaxReplyBody or a mark that IsDeviceMarkText refuses.
std::string EncodeReplyFrame(std::string_view body, uint32_t status = kReplyStatusOk, std::string_view mark = {});
// Sends a reply frame (header, then body) in full; false when the connection broke.
[[nodiscard]] bool SendReply(int32_t socket, std::string_view body, uint32_t status = kReplyStatusOk);
// The gateway's side: receives a reply frame into `body` (its status into `status` and its device mark
// into `mark`, when given; a mark not asked for is read and passed over); false for a broken or short
// frame, or a mark that IsDeviceMarkText refuses.
[[nodiscard]] bool ReceiveReply(int32_t socket, std::string& body, uint32_t* status = nullptr,
                                std::string* mark = nullptr);

}  // namespace vek
