// GatewayFrame: encoding, checking and transferring the gateway's request and reply frames.
#include "platform/web/GatewayFrame.h"

#include <utility>

#include "foundation/streams/ByteSpanReader.h"
#include "platform/web/Sockets.h"

namespace vek {

// Encodes, checks and moves the gateway's frames. A request frame holds a header of three
// big-endian 32-bit words (total, client id length, query length), then the client id, the query
// and the environment, each followed by a NUL. A reply frame holds a header of four words (total,
// body length, status, mark length), then the body and an optional device mark.
// RequestFrameAssembler fills the header bytes and then the body buffer through Room and Received,
// driven from a socket by ReceiveRequest. DecodeRequestHeader and SplitRequestBody bound every
// length before any text is taken. EncodeReplyFrame and SendReply write replies, and ReceiveReply
// reads and checks them.
bool DecodeRequestHeader(std::span<const uint8_t, kRequestHeaderSize> bytes, RequestHeader& header)
{
    ByteSpanReader reader(bytes);
    header.total = reader.U32(ByteOrder::bigEndian);
    header.clientIdLength = reader.U32(ByteOrder::bigEndian);
    header.queryLength = reader.U32(ByteOrder::bigEndian);
    // Bounding total here caps the body size before the assembler writes into the buffer.
    if (reader.Failed() || header.total < uint32_t(kRequestHeaderSize) ||
        header.total > uint32_t(kRequestHeaderSize + kMaxRequestBody))
        return false;
    // In 64 bits: two lengths near 2^32 must not wrap around into a small sum.
    uint64_t needed = uint64_t(header.clientIdLength) + uint64_t(header.queryLength) + 2;
    // Needs room for both texts and their two NULs; the environment's NUL may be absent. Example:
    // an id of 5 and a query of 10 need at least 17 body bytes.
    return needed <= header.BodyLength();
}

// Example: id "ab" and query "q=1" give the body "ab\0q=1\0env\0", with queryStart 3 and
// environmentStart 7. The NULs at 2 and 6 must be present.
bool SplitRequestBody(std::string_view body, const RequestHeader& header, RequestTexts& texts)
{
    size_t clientIdLength = header.clientIdLength;
    size_t queryLength = header.queryLength;
    if (clientIdLength + queryLength + 2 > body.size())
        return false;
    size_t queryStart = clientIdLength + 1;
    size_t environmentStart = queryStart + queryLength + 1;
    if (body[clientIdLength] != '\0' || body[queryStart + queryLength] != '\0')
        return false;
    texts.clientId = body.substr(0, clientIdLength);
    texts.query = body.substr(queryStart, queryLength);
    std::string_view environment = body.substr(environmentStart);
    // The environment ends at its first NUL, or at the body's end when none is found.
    texts.environment = environment.substr(0, environment.find('\0'));
    return true;
}

std::string EncodeRequestFrame(std::string_view clientId, std::string_view query, std::string_view environment)
{
    // The three texts plus their three NULs. A frame that is too big comes back empty, which
    // callers must check.
    size_t body = clientId.size() + query.size() + environment.size() + 3;
    if (body > size_t(kMaxRequestBody))
        return {};
    // The header starts as zeros and is patched in place once the lengths are known.
    std::string frame(kRequestHeaderSize, '\0');
    auto* header = reinterpret_cast<uint8_t*>(frame.data());
    PutU32(header, uint32_t(body + kRequestHeaderSize), ByteOrder::bigEndian);
    PutU32(header + 4, uint32_t(clientId.size()), ByteOrder::bigEndian);
    PutU32(header + 8, uint32_t(query.size()), ByteOrder::bigEndian);
    frame.append(clientId).push_back('\0');
    frame.append(query).push_back('\0');
    frame.append(environment).push_back('\0');
    return frame;
}

bool IsDeviceMarkText(std::string_view text)
{
    if (text.empty() || text.size() > kMaxDeviceMarkBytes)
        return false;
    for (char c : text) {
        // Only lowercase hex digits and dots are accepted.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '.'))
            return false;
    }
    return true;
}

std::array<uint8_t, kReplyHeaderSize> EncodeReplyHeader(uint32_t bodyLength, uint32_t status, uint32_t markLength)
{
    std::array<uint8_t, kReplyHeaderSize> header{};
    PutU32(header.data(), bodyLength + markLength + kReplyHeaderSize, ByteOrder::bigEndian);
    PutU32(header.data() + 4, bodyLength, ByteOrder::bigEndian);
    // An unknown status is sent as kReplyStatusOk.
    PutU32(header.data() + 8, IsReplyStatus(status) ? status : kReplyStatusOk, ByteOrder::bigEndian);
    PutU32(header.data() + 12, markLength, ByteOrder::bigEndian);
    return header;
}

bool DecodeReplyHeader(std::span<const uint8_t, kReplyHeaderSize> bytes, uint32_t& bodyLength, uint32_t* status,
                       uint32_t* markLength)
{
    ByteSpanReader reader(bytes);
    uint32_t total = reader.U32(ByteOrder::bigEndian);
    bodyLength = reader.U32(ByteOrder::bigEndian);
    const uint32_t statusWord = reader.U32(ByteOrder::bigEndian);
    const uint32_t markWord = reader.U32(ByteOrder::bigEndian);
    // The outputs are written even when the header is rejected.
    if (status != nullptr)
        *status = statusWord;
    if (markLength != nullptr)
        *markLength = markWord;
    // The sum is taken in 64 bits so it cannot wrap. A nonzero mark is refused when the caller
    // gives no place for its length.
    return !reader.Failed() && uint64_t(bodyLength) + markWord + kReplyHeaderSize == total &&
           bodyLength <= kMaxReplyBody && IsReplyStatus(statusWord) && markWord <= kMaxDeviceMarkBytes &&
           (markWord == 0 || markLength != nullptr);
}

std::span<char> RequestFrameAssembler::Room()
{
    if (done)
        return {};
    // The header comes first, into its own bytes; after that, body byte got - header size goes
    // into the buffer. Example: with got equal to the header size plus 10, writing starts at
    // buffer position 10.
    if (got < size_t(kRequestHeaderSize))
        return {reinterpret_cast<char*>(headerBytes.data()) + got, size_t(kRequestHeaderSize) - got};
    return {request.buffer.data() + (got - kRequestHeaderSize), size_t(header.total) - got};
}

RequestFrameAssembler::Step RequestFrameAssembler::Received(size_t count)
{
    got += count;
    // Room never offers more than the rest of the header, so got lands exactly on the header size
    // and the header is decoded once.
    if (got == size_t(kRequestHeaderSize)) {
        if (!DecodeRequestHeader(std::span<const uint8_t, kRequestHeaderSize>(headerBytes), header)) {
            done = true;
            return Step::Broken;
        }
    }
    // Short-circuits while the header is incomplete, before header.total has been read.
    if (got < size_t(kRequestHeaderSize) || got < size_t(header.total))
        return Step::NeedMore;
    // Once done, Room offers nothing more.
    done = true;
    const size_t bodyLength = header.BodyLength();
    // The NUL after the body ends the environment even when the gateway left its own NUL out.
    request.buffer[bodyLength] = '\0';
    if (!SplitRequestBody(std::string_view(request.buffer.data(), bodyLength), header, request.texts))
        return Step::Broken;
    return Step::Whole;
}

void RequestFrameAssembler::Reset()
{
    // The request's buffer and texts are left alone; only the progress is cleared.
    got = 0;
    done = false;
    header = RequestHeader();
}

RequestRead ReceiveRequest(int32_t socket, ReceivedRequest& request)
{
    RequestFrameAssembler frame(request);
    while (true) {
        std::span<char> room = frame.Room();
        int64_t received = SocketReceive(socket, room.data(), int64_t(room.size()));
        // A close before any byte ends the connection quietly; a close mid-frame is refused.
        if (received == 0)
            return frame.Started() ? RequestRead::Refused : RequestRead::End;
        if (received < 0)
            return RequestRead::Refused;
        switch (frame.Received(size_t(received))) {
        case RequestFrameAssembler::Step::NeedMore: break;
        case RequestFrameAssembler::Step::Whole: return RequestRead::Request;
        case RequestFrameAssembler::Step::Broken: return RequestRead::Refused;
        }
    }
}

std::string EncodeReplyFrame(std::string_view body, uint32_t status, std::string_view mark)
{
    if (body.size() > size_t(kMaxReplyBody) || (!mark.empty() && !IsDeviceMarkText(mark)))
        return {};
    auto header = EncodeReplyHeader(uint32_t(body.size()), status, uint32_t(mark.size()));
    std::string frame;
    frame.reserve(kReplyHeaderSize + body.size() + mark.size());
    frame.append(reinterpret_cast<const char*>(header.data()), kReplyHeaderSize);
    frame.append(body);
    frame.append(mark);
    return frame;
}

bool SendReply(int32_t socket, std::string_view body, uint32_t status)
{
    // One send of header and body: sent apart, the body waited for the peer's delayed
    // acknowledgement of the header (40 ms on Linux), which bounded the service to some 20 pages a
    // second.
    std::string frame = EncodeReplyFrame(body, status);
    // False when encoding fails (an empty frame) or the send is short.
    return !frame.empty() && SocketSend(socket, frame.data(), int64_t(frame.size())) == int64_t(frame.size());
}

bool ReceiveReply(int32_t socket, std::string& body, uint32_t* status, std::string* mark)
{
    // Cleared first, so every failure leaves the body empty.
    body.clear();
    if (mark != nullptr)
        mark->clear();
    uint8_t headerBytes[kReplyHeaderSize];
    uint32_t bodyLength = 0;
    uint32_t markLength = 0;
    if (SocketReceiveAll(socket, headerBytes, kReplyHeaderSize) != kReplyHeaderSize ||
        !DecodeReplyHeader(std::span<const uint8_t, kReplyHeaderSize>(headerBytes), bodyLength, status, &markLength))
        return false;
    // Grown as the bytes arrive, so that a lying header cannot make the gateway reserve its size.
    constexpr int64_t kChunk = 65536;
    int64_t left = bodyLength;
    while (left > 0) {
        // Example: a 150000-byte body arrives as 65536, 65536 and 18928 bytes.
        int64_t part = left < kChunk ? left : kChunk;
        size_t at = body.size();
        body.resize(at + size_t(part));
        if (SocketReceiveAll(socket, body.data() + at, part) != part) {
            body.clear();
            return false;
        }
        left -= part;
    }
    // The mark is always read when its length is nonzero, even when no mark is wanted, so the
    // stream stays aligned with the next frame.
    std::string markText(markLength, '\0');
    if (markLength > 0 && (SocketReceiveAll(socket, markText.data(), int64_t(markLength)) != int64_t(markLength) ||
                           !IsDeviceMarkText(markText))) {
        body.clear();
        return false;
    }
    if (mark != nullptr)
        *mark = std::move(markText);
    return true;
}

}  // namespace vek
