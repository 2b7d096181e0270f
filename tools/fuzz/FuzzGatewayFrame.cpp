// Request frames from outside, as the web service reads them from a connection: a header that passes
// must describe a body its texts lie inside, and every text must end before the body's end; a forged
// proof never holds, and checking it never reads outside the environment. The same bytes are also fed
// to the frame assembler in pieces of the size the first byte says, frame after frame: it never offers
// room past its buffer, and every whole request's texts lie inside it. The first 16 bytes, read as the
// header of a reply as the gateway reads it, pass only with lengths inside their bounds that add up
// to the total.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "platform/web/GatewayFrame.h"
#include "platform/web/GatewayProof.h"

static void FeedAssembler(const uint8_t* data, size_t size)
{
    using namespace vek;
    if (size == 0)
        return;
    const size_t piece = size_t(data[0] % 16) + 1;
    auto request = std::make_unique<ReceivedRequest>();
    RequestFrameAssembler frame(*request);
    const char* begin = request->buffer.data();
    const char* end = begin + request->buffer.size();
    for (size_t at = 1; at < size;) {
        std::span<char> room = frame.Room();
        const size_t count = std::min({piece, room.size(), size - at});
        if (count == 0)
            std::abort();  // a frame not yet decided always wants more
        std::copy_n(data + at, count, room.data());
        at += count;
        const RequestFrameAssembler::Step step = frame.Received(count);
        if (step == RequestFrameAssembler::Step::Broken)
            return;
        if (step == RequestFrameAssembler::Step::Whole) {
            for (std::string_view text : {request->texts.clientId, request->texts.query, request->texts.environment}) {
                if (text.data() < begin || text.data() + text.size() >= end)
                    std::abort();
            }
            frame.Reset();
        }
    }
}

static void DecodeReply(const uint8_t* data, size_t size)
{
    using namespace vek;
    if (size < size_t(kReplyHeaderSize))
        return;
    uint32_t bodyLength = 0;
    uint32_t status = 0;
    uint32_t markLength = 0;
    if (!DecodeReplyHeader(std::span<const uint8_t, kReplyHeaderSize>(data, kReplyHeaderSize), bodyLength, &status,
                           &markLength))
        return;
    if (bodyLength > kMaxReplyBody || markLength > kMaxDeviceMarkBytes || !IsReplyStatus(status))
        std::abort();
    const uint32_t total = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
    if (uint64_t(bodyLength) + markLength + kReplyHeaderSize != total)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vek;
    FeedAssembler(data, size);
    DecodeReply(data, size);
    if (size < size_t(kRequestHeaderSize))
        return 0;
    RequestHeader header;
    if (!DecodeRequestHeader(std::span<const uint8_t, kRequestHeaderSize>(data, kRequestHeaderSize), header))
        return 0;
    if (header.BodyLength() > uint32_t(kMaxRequestBody))
        std::abort();
    std::string_view rest(reinterpret_cast<const char*>(data) + kRequestHeaderSize, size - kRequestHeaderSize);
    std::string_view body = rest.substr(0, header.BodyLength());
    RequestTexts texts;
    if (!SplitRequestBody(body, header, texts))
        return 0;
    const char* end = body.data() + body.size();
    for (std::string_view text : {texts.clientId, texts.query, texts.environment}) {
        if (text.data() < body.data() || text.data() + text.size() > end)
            std::abort();
    }
    if (texts.clientId.size() != header.clientIdLength || texts.query.size() != header.queryLength)
        std::abort();
    if (TakeGatewayProof(texts, "fuzzing-secret-that-no-input-knows-0123"))
        std::abort();
    return 0;
}
