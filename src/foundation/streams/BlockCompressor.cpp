// BlockCompressor: the match table, the token writers and the expanders of both block formats.
#include "foundation/streams/BlockCompressor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "foundation/memory/BlockAllocator.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vek {

namespace {

constexpr int32_t kMinimumMatch = 3;
constexpr int32_t kLargest16 = 65535;
// The farthest a match can reach back: its offset (distance - length) and its length fit 16 bits
// each.
constexpr int32_t kWindow = 131072;
// Candidates looked at for one position, newest first. Deeper chains find slightly longer matches on
// highly repetitive text and cost the same again per step on every other text: 24 instead of 12 made
// a base's blocks 0.4 % smaller and their compression 15 % slower.
constexpr int32_t kMaxChain = 12;
// A match this long ends the search: a longer one would hardly shorten the output.
constexpr int32_t kGoodEnough = 128;

// The match search: hash chains. Every position with three bytes after it is linked to the one before
// it with the same hash of those bytes, newest first, so the nearest of equally long matches wins,
// which gives the shortest tokens. The links are made for the whole input in one pass before the
// search: the chain at p is then the link of p itself, which is what a head table filled as the
// search goes would hold when p comes, and the search stores nothing. Storing as it went, the positions
// inside each match cost a loop of their own, whose varying length the processor mispredicted at
// nearly every match.
//
// Positions are kept in 16 bits where the input is short enough (a base's blocks): the tables then
// take half the cache, and the chains are followed and built faster (3 % of a base's compression).
// kNone, the largest value, stands for no position; it lies beyond every position, as -1 does taken
// as unsigned.
template <typename Position>
class MatchTable {
public:
    static constexpr Position kNone = std::numeric_limits<Position>::max();
    // The longest input whose every position differs from kNone.
    static constexpr size_t kLongestInput = size_t(kNone);

    explicit MatchTable(std::span<const uint8_t> input) : input(input) {}
    ~MatchTable() { MemFree(memory); }
    MatchTable(const MatchTable&) = delete;
    MatchTable& operator=(const MatchTable&) = delete;

    [[nodiscard]] bool Allocate()
    {
        const int64_t n = int64_t(input.size());
        // Small inputs get small tables: clearing the head table is the fixed cost of a block.
        headBits = 8;
        while (headBits < 15 && (int64_t(1) << headBits) < n)
            ++headBits;
        const int64_t headSize = int64_t(1) << headBits;
        const int64_t bytes = (headSize + n) * int64_t(sizeof(Position));
        if (bytes > std::numeric_limits<int32_t>::max())
            return false;
        memory = static_cast<Position*>(MemAlloc(static_cast<int32_t>(bytes)));
        if (!memory)
            return false;
        Position* heads = memory;
        links = memory + headSize;
        std::fill(heads, heads + headSize, kNone);
        const int32_t last = static_cast<int32_t>(n) - kMinimumMatch;
        for (int32_t q = 0; q <= last; ++q) {
            const uint32_t hash = HashAt(q);
            links[q] = heads[hash];
            heads[hash] = static_cast<Position>(q);
        }
        return true;
    }

    // The longest earlier match at p (at least 3 bytes left there), or length 0 when there is none of
    // 3 bytes; of equally long ones the nearest.
    void Find(int32_t p, int32_t& bestLength, int32_t& bestCandidate) const
    {
        const int32_t left = std::min(static_cast<int32_t>(input.size()) - p, kLargest16);
        const uint8_t* here = input.data() + p;
        int32_t best = kMinimumMatch - 1;
        int32_t candidate = -1;
        uint32_t earlier = links[p];
        // A candidate can only win when all its bytes up to the one at `best` equal ours: its first
        // two and the two ending at `best` are compared first, as words.
        const uint16_t start = Load16(here);
        uint16_t atBest = Load16(here + best - 1);
        for (int32_t steps = 0; earlier < uint32_t(p) && p - int32_t(earlier) < kWindow && steps < kMaxChain;
             ++steps) {
            // The copy never overlaps its source: a match is no longer than its distance.
            const int32_t distance = p - int32_t(earlier);
            int32_t limit = std::min(distance, left);
            const uint8_t* there = input.data() + earlier;
            // The next link is fetched before the candidate is compared, so the two waits overlap.
            const uint32_t next = links[earlier];
            if (limit > best && Load16(there + best - 1) == atBest && Load16(there) == start) {
                int32_t length = 2 + MatchingBytes(there + 2, here + 2, limit - 2);
                // Beyond 65535 bytes back only a match long enough keeps its offset within 16 bits.
                if (length > best && distance - length <= kLargest16) {
                    best = length;
                    candidate = int32_t(earlier);
                    if (best >= kGoodEnough || best == left)
                        break;
                    atBest = Load16(here + best - 1);
                }
            }
            earlier = next;
        }
        bestLength = best >= kMinimumMatch ? best : 0;
        bestCandidate = candidate;
    }

private:
    static uint16_t Load16(const uint8_t* p)
    {
        uint16_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    }

    // How many of the first n bytes at a and b are equal, eight at a time.
    static int32_t MatchingBytes(const uint8_t* a, const uint8_t* b, int32_t n)
    {
        int32_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; n - i >= 8; i += 8) {
                uint64_t x;
                uint64_t y;
                std::memcpy(&x, a + i, sizeof x);
                std::memcpy(&y, b + i, sizeof y);
                if (x != y)
                    return i + (std::countr_zero(x ^ y) >> 3);
            }
        }
        while (i < n && a[i] == b[i])
            ++i;
        return i;
    }

    uint32_t HashAt(int32_t p) const
    {
        uint32_t key = (uint32_t(input[size_t(p)]) << 16) | (uint32_t(input[size_t(p) + 1]) << 8) |
                       uint32_t(input[size_t(p) + 2]);
        return (key * 2654435761u) >> (32 - headBits);
    }

    std::span<const uint8_t> input;
    Position* memory = nullptr;
    Position* links = nullptr;  // by position: the position before it with the same hash, or kNone
    int32_t headBits = 8;
};

// Token output that refuses to write past its buffer.
class TokenWriter {
public:
    explicit TokenWriter(std::span<uint8_t> output) : output(output) {}

    bool Put(std::initializer_list<uint8_t> bytes)
    {
        if (full || output.size() - used < bytes.size()) {
            full = true;
            return false;
        }
        for (uint8_t byte : bytes)
            output[used++] = byte;
        return true;
    }
    bool Full() const { return full; }
    size_t Used() const { return used; }

private:
    std::span<uint8_t> output;
    size_t used = 0;
    bool full = false;
};

constexpr bool IsPlainInFormatT(uint8_t byte) { return (byte >= 9 && byte <= 15) || (byte >= 32 && byte <= 191); }

void PutLiteralT(TokenWriter& writer, uint8_t byte)
{
    if (IsPlainInFormatT(byte))
        writer.Put({byte});
    else
        writer.Put({24, byte});
}

// The first form of format T that holds the match; false when none does.
bool PutMatchT(TokenWriter& writer, int32_t length, int32_t offset)
{
    auto byte = [](int32_t value) { return static_cast<uint8_t>(value & 255); };
    if (length <= 10 && offset <= 2047)
        return writer.Put({byte(192 + ((length - 3) << 3) + (offset >> 8)), byte(offset)});
    if (length == 3 && offset >= 2048 && offset <= 3071)
        return writer.Put({byte((offset - 2048) >> 8), byte(offset - 2048)});
    if (length == 4 && offset >= 2048 && offset <= 3327)
        return writer.Put({byte(4 + ((offset - 2048) >> 8)), byte(offset - 2048)});
    if (length >= 11 && length <= 18 && offset <= 255)
        return writer.Put({byte(length + 5), byte(offset)});
    if (length >= 4 && length <= 43 && offset <= 8191) {
        int32_t v = length - 4;
        return writer.Put({byte(27 + (v >> 3)), byte(((v & 7) << 5) | (offset >> 8)), byte(offset)});
    }
    if (length >= 5 && length <= 260 && offset <= kLargest16)
        return writer.Put({26, byte(length - 5), byte(offset >> 8), byte(offset)});
    if (length > 260 && length <= kLargest16 && offset <= kLargest16)
        return writer.Put({25, byte(length >> 8), byte(length), byte(offset >> 8), byte(offset)});
    return false;
}

// The tokens' input, read with every read checked against its end: shared by the expansion and by
// its measure, which read tokens alike.
class TokenInput {
public:
    explicit TokenInput(std::span<const uint8_t> input) : input(input) {}

    bool AtEnd() const { return position >= input.size(); }
    // The token byte and the k bytes after it, or false when the input ends before them.
    bool Take(size_t k, uint32_t* bytes)
    {
        if (input.size() - position < k + 1)
            return false;
        for (size_t i = 0; i <= k; ++i)
            bytes[i] = input[position + i];
        position += k + 1;
        return true;
    }
    uint32_t Peek() const { return input[position]; }

protected:
    // How many of format T's plain literals follow at the input's position, at most `room`.
    size_t PlainRunLength(size_t room) const
    {
        const size_t most = position + std::min(input.size() - position, room);
        size_t end = position;
        while (end < most && IsPlainInFormatT(input[end]))
            ++end;
        return end - position;
    }

    std::span<const uint8_t> input;
    size_t position = 0;
};

// Where format T's tokens of one kind may start among 64 input bytes: bit i for the byte at p + i.
// The loops find each next token's start from these in registers: read from the input and looked
// up byte by byte, the start of every token waited on two loads of the one before it.
struct TokenMasks {
    uint64_t plain;  // 9-15 and 32-191: plain literals
    uint64_t three;  // 27-31: tokens of three bytes
    uint64_t rare;   // 25 and 26: left to the checked token
};

#if defined(__SSE2__)
// The bytes of v in lo..lo+width-1, as 16 bits: x - lo < width, unsigned, so min(x - lo, width - 1)
// equals x - lo.
inline uint32_t InRange16(__m128i v, uint8_t lo, uint8_t width)
{
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(char(lo)));
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(char(width - 1))), shifted)));
}
#endif

// The masks of the 64 bytes at p (all readable).
inline TokenMasks TokenMasksAt(const uint8_t* p)
{
    TokenMasks masks{0, 0, 0};
#if defined(__SSE2__)
    for (int32_t k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        masks.plain |= uint64_t(InRange16(v, 9, 7) | InRange16(v, 32, 160)) << (16 * k);
        masks.three |= uint64_t(InRange16(v, 27, 5)) << (16 * k);
        masks.rare |= uint64_t(InRange16(v, 25, 2)) << (16 * k);
    }
#else
    for (uint32_t i = 0; i < 64; ++i) {
        masks.plain |= uint64_t(IsPlainInFormatT(p[i])) << i;
        masks.three |= uint64_t(p[i] >= 27 && p[i] <= 31) << i;
        masks.rare |= uint64_t(p[i] == 25 || p[i] == 26) << i;
    }
#endif
    return masks;
}

// Format T's tokens, each taken apart in the same steps whichever it is, so that the loops over
// them wait on no branch between a literal and a match: by token byte, its size, and the length
// and the distance back (offset plus length) before the bytes after it add theirs. A plain or an
// escaped literal is a token of length 1 that copies from the input (distance 0). The tokens of 4
// and 5 bytes are rare and left to the checked loop.
struct TokenShape {
    uint32_t length = 1;
    uint32_t distance = 0;
    uint32_t threeBytes = 0;   // all ones for 27-31: b1 and b2 give length and offset
    uint32_t b1Offset = 0;     // all ones for the other matches of two bytes: b1 adds to the offset
    uint8_t size = 1;
    uint8_t fromInput = 0;     // where a literal's byte lies after the token byte: 0 plain, 1 escaped
    bool rare = false;         // 25 and 26
    bool escaped = false;      // 24
};

constexpr std::array<TokenShape, 256> MakeTokenShapes()
{
    std::array<TokenShape, 256> shapes{};
    for (uint32_t t = 0; t < 256; ++t) {
        TokenShape& shape = shapes[t];
        if (IsPlainInFormatT(uint8_t(t)))
            continue;
        shape.size = 2;
        uint32_t length = 0;
        uint32_t offset = 0;
        shape.b1Offset = ~0u;
        if (t >= 192) {
            length = ((t - 192) >> 3) + 3;
            offset = (t & 7) << 8;
        } else if (t <= 3) {
            length = 3;
            offset = 2048 + (t << 8);
        } else if (t <= 8) {
            length = 4;
            offset = 2048 + ((t - 4) << 8);
        } else if (t <= 23) {
            length = t - 5;
        } else if (t == 24) {
            shape.b1Offset = 0;
            shape.fromInput = 1;
            shape.escaped = true;
            continue;
        } else if (t >= 27) {
            shape.b1Offset = 0;
            shape.threeBytes = ~0u;
            shape.size = 3;
            length = ((t - 27) << 3) + 4;
        } else {
            shape.b1Offset = 0;
            shape.rare = true;
            continue;
        }
        shape.length = length;
        shape.distance = offset + length;
    }
    return shapes;
}

constexpr std::array<TokenShape, 256> kTokenShapes = MakeTokenShapes();

// One token of format T taken apart by its shape, from at least 3 readable bytes.
struct FastToken {
    uint32_t length;
    uint64_t distance;
};

[[gnu::always_inline]] inline FastToken TakeApart(const TokenShape& shape, const uint8_t* p)
{
    const uint32_t b1 = p[1];
    const uint32_t b2 = p[2];
    const uint32_t threeLength = (b1 >> 5) & shape.threeBytes;
    const uint32_t threeOffset = (((b1 & 31) << 8) + b2) & shape.threeBytes;
    return {shape.length + threeLength, uint64_t(shape.distance) + threeLength + threeOffset + (b1 & shape.b1Offset)};
}

// The token at p taken apart where the fast loops carry it out themselves: a common one, whose copy
// reaches only bytes already made (`made` of them) and fits the room left. Null for any other, which
// the checked token then takes.
[[gnu::always_inline]] inline const TokenShape* FastTokenAt(const uint8_t* p, size_t made, size_t room, FastToken& token)
{
    const TokenShape& shape = kTokenShapes[*p];
    if (shape.rare)
        return nullptr;
    token = TakeApart(shape, p);
    if (token.distance > made || token.length > room - made)
        return nullptr;
    return &shape;
}

// Expansion with every read and write checked against the buffers.
class Expander : public TokenInput {
public:
    Expander(std::span<uint8_t> output, std::span<const uint8_t> input)
        : TokenInput(input), output(output.first(std::min<size_t>(output.size(), std::numeric_limits<int32_t>::max())))
    {
    }

    bool Literal(uint32_t byte)
    {
        if (written >= output.size())
            return false;
        output[written++] = static_cast<uint8_t>(byte);
        return true;
    }
    bool Copy(uint32_t length, uint32_t offset)
    {
        uint64_t distance = uint64_t(offset) + length;
        if (distance > written || length > output.size() - written)
            return false;
        uint8_t* to = output.data() + written;
        const uint8_t* from = to - distance;
        if (length <= kShortCopy && output.size() - written >= kShortCopy) {
            // Nearly every copy is short: 16 bytes at once, loaded before they are stored. The bytes
            // after the copy's end are written over by the tokens that follow (or lie beyond the
            // expanded length), and all of them lie inside the output.
            uint8_t bytes[kShortCopy];
            std::memcpy(bytes, from, kShortCopy);
            std::memcpy(to, bytes, kShortCopy);
        } else if (length > 0) {
            // distance >= length: the source ends where the copy begins, so the ranges never overlap.
            std::memcpy(to, from, length);
        }
        written += length;
        return true;
    }
    // The run of format T's plain literals at the input's position, as far as the output has room;
    // false when it has none for the first.
    bool PlainRun()
    {
        const size_t n = PlainRunLength(output.size() - written);
        if (n == 0)
            return false;
        std::memcpy(output.data() + written, input.data() + position, n);
        written += n;
        position += n;
        return true;
    }

    ExpandResult Result(ExpandStatus status) const { return {static_cast<int32_t>(written), status}; }

    // Format T's tokens as far as their reads and writes lie inside the buffers with room to spare
    // for 16 bytes at once: the same bytes as the checked tokens give. Stops before a rare token, a
    // token that fails, and the buffers' last bytes, which are the checked loop's.
    void FastTokensT()
    {
        const uint8_t* in = input.data();
        const size_t n = input.size();
        uint8_t* out = output.data();
        const size_t room = output.size();
        size_t at = position;
        size_t w = written;
        // A window is 64 input bytes and their masks; its tokens are taken while they start in its
        // first kWindowTokens bytes, where all of a token's bytes and a run's 16 lie inside the input.
        while (n - at >= kWindowBytes + kShortCopy && room - w >= 2 * kShortCopy) {
            const uint8_t* window = in + at;
            const TokenMasks masks = TokenMasksAt(window);
            uint32_t p = 0;
            bool stopped = false;
            while (p < kWindowTokens) {
                // A run of plain literals, perhaps none, copied 16 bytes at once (the bytes after the
                // run are written over by what follows): one store for a run rather than one for each
                // of its bytes. A run stops at the window's end, the rest is the next window's.
                const uint32_t run = uint32_t(std::countr_zero(~(masks.plain >> p)));
                if (run + kShortCopy > room - w) {
                    stopped = true;
                    break;
                }
                uint32_t k = 0;
                do {
                    std::memcpy(out + w + k, window + p + k, kShortCopy);
                    k += kShortCopy;
                } while (k < run);
                p += run;
                w += run;
                if (p >= kWindowTokens)
                    break;
                FastToken token;
                const TokenShape* shape = (masks.rare >> p & 1) != 0 ? nullptr : FastTokenAt(window + p, w, room, token);
                if (shape == nullptr) {
                    stopped = true;
                    break;
                }
                uint8_t* to = out + w;
                // A literal copies from the input, a match from the output behind; 16 bytes at once
                // where the source lies 16 back or more (or is the input), and the bytes after the
                // token's are written over by the tokens that follow. distance >= length: a match's
                // source ends where it begins, and only bytes written before are read.
                const uint8_t* from = token.distance == 0 ? window + p + shape->fromInput : to - token.distance;
                if ((token.distance == 0 || token.distance >= kShortCopy) && token.length < room - w - kShortCopy) {
                    // Each 16 bytes read lie before those being written.
                    uint32_t c = 0;
                    do {
                        std::memcpy(to + c, from + c, kShortCopy);
                        c += kShortCopy;
                    } while (c < token.length);
                } else {
                    std::memcpy(to, from, token.length);
                }
                w += token.length;
                // Every token that is no plain literal and no rare one is of two bytes or, 27-31, three.
                p += 2 + uint32_t(masks.three >> p & 1);
            }
            at += p;
            if (stopped)
                break;
        }
        position = at;
        written = w;
    }

private:
    static constexpr uint32_t kShortCopy = 16;
    static constexpr uint32_t kWindowBytes = 64;
    static constexpr uint32_t kWindowTokens = 48;

    std::span<uint8_t> output;
    size_t written = 0;
};

// The same checks as the Expander's, with nothing written: the length and status the expansion
// would have, and where its first NUL byte would be (a copy only repeats bytes made before it, so the
// first NUL comes from a literal).
class Measurer : public TokenInput {
public:
    Measurer(size_t room, std::span<const uint8_t> input)
        : TokenInput(input), room(std::min<size_t>(room, std::numeric_limits<int32_t>::max()))
    {
    }

    bool Literal(uint32_t byte)
    {
        if (written >= room)
            return false;
        if (byte == 0 && firstNul < 0)
            firstNul = int32_t(written);
        ++written;
        return true;
    }
    bool Copy(uint32_t length, uint32_t offset)
    {
        uint64_t distance = uint64_t(offset) + length;
        if (distance > written || length > room - written)
            return false;
        written += length;
        return true;
    }
    bool PlainRun()
    {
        const size_t n = PlainRunLength(room - written);
        if (n == 0)
            return false;
        written += n;  // no plain literal is a NUL byte
        position += n;
        return true;
    }

    ExpandResult Result(ExpandStatus status) const { return {static_cast<int32_t>(written), status}; }
    int32_t FirstNul() const { return firstNul; }

    // Format T's tokens measured as the Expander's fast loop expands them.
    void FastTokensT()
    {
        const uint8_t* in = input.data();
        const size_t n = input.size();
        size_t at = position;
        size_t w = written;
        while (n - at >= 3) {
            FastToken token;
            const TokenShape* shape = FastTokenAt(in + at, w, room, token);
            if (shape == nullptr)
                break;
            if (shape->escaped && in[at + 1] == 0 && firstNul < 0)
                firstNul = int32_t(w);
            w += token.length;
            at += shape->size;
        }
        position = at;
        written = w;
    }

private:
    size_t room;
    size_t written = 0;
    int32_t firstNul = -1;
};

// One token of format T; false when it is cut short or cannot be carried out.
template <typename Output>
bool ExpandTokenT(Output& expander)
{
    uint32_t b[5];
    uint32_t t = expander.Peek();
    if (IsPlainInFormatT(static_cast<uint8_t>(t)))
        return expander.PlainRun();  // the literals up to the next other token at once
    if (t == 24)
        return expander.Take(1, b) && expander.Literal(b[1]);
    if (t >= 192)
        return expander.Take(1, b) && expander.Copy(((t - 192) >> 3) + 3, ((t & 7) << 8) + b[1]);
    if (t <= 3)
        return expander.Take(1, b) && expander.Copy(3, 2048 + (t << 8) + b[1]);
    if (t <= 8)
        return expander.Take(1, b) && expander.Copy(4, 2048 + ((t - 4) << 8) + b[1]);
    if (t >= 16 && t <= 23)
        return expander.Take(1, b) && expander.Copy(t - 5, b[1]);
    if (t >= 27)
        return expander.Take(2, b) &&
               expander.Copy(((t - 27) << 3) + (b[1] >> 5) + 4, ((b[1] & 31) << 8) + b[2]);
    if (t == 26)
        return expander.Take(3, b) && expander.Copy(b[1] + 5, (b[2] << 8) + b[3]);
    // t == 25
    return expander.Take(4, b) && expander.Copy((b[1] << 8) + b[2], (b[3] << 8) + b[4]);
}

template <typename Output>
bool ExpandTokenZ(Output& expander)
{
    uint32_t b[5];
    uint32_t t = expander.Peek();
    if (t <= 244)
        return expander.Take(0, b) && expander.Literal(t);
    switch (t) {
    case 255:
        return expander.Take(1, b) && expander.Literal(b[1]);
    case 254:
    case 253:
    case 252:
    case 251:
        return expander.Take(1, b) && expander.Copy(3, ((254 - t) << 8) + b[1]);
    case 250:
    case 249:
        return expander.Take(1, b) && expander.Copy(4, ((250 - t) << 8) + b[1]);
    case 248:
        return expander.Take(2, b) && expander.Copy((b[1] >> 5) + 4, ((b[1] & 31) << 8) + b[2]);
    case 247:
        return expander.Take(2, b) && expander.Copy((b[1] >> 5) + 12, ((b[1] & 31) << 8) + b[2]);
    case 246:
        return expander.Take(3, b) && expander.Copy(b[1] + 5, (b[2] << 8) + b[3]);
    default:  // 245
        return expander.Take(4, b) && expander.Copy((b[1] << 8) + b[2], (b[3] << 8) + b[4]);
    }
}

template <typename Output, typename TokenFunction>
ExpandResult RunTokens(Output& expander, TokenFunction token)
{
    while (!expander.AtEnd()) {
        if (!token(expander))
            return expander.Result(ExpandStatus::Damaged);
    }
    return expander.Result(ExpandStatus::Complete);
}

// Format T: the fast loop as far as it goes, then one checked token, which tells a damaged one or
// takes a rare one, and again.
template <typename Output>
ExpandResult RunTokensT(Output& expander)
{
    while (true) {
        expander.FastTokensT();
        if (expander.AtEnd())
            return expander.Result(ExpandStatus::Complete);
        if (!ExpandTokenT(expander))
            return expander.Result(ExpandStatus::Damaged);
    }
}

template <typename TokenFunction>
ExpandResult ExpandTokens(std::span<uint8_t> output, std::span<const uint8_t> input, TokenFunction token)
{
    Expander expander(output, input);
    return RunTokens(expander, token);
}

template <typename Position>
int32_t CompressWith(std::span<uint8_t> output, std::span<const uint8_t> input)
{
    MatchTable<Position> table(input);
    if (!table.Allocate())
        return 0;
    TokenWriter writer(output);
    int32_t n = static_cast<int32_t>(input.size());
    int32_t p = 0;
    while (p < n && !writer.Full()) {
        int32_t length = 0;
        int32_t candidate = -1;
        if (n - p >= kMinimumMatch)
            table.Find(p, length, candidate);
        if (length >= kMinimumMatch) {
            int32_t offset = (p - candidate) - length;
            if (PutMatchT(writer, length, offset)) {
                p += length;
                continue;
            }
        }
        PutLiteralT(writer, input[p]);
        ++p;
    }
    if (writer.Full())
        return 0;
    return static_cast<int32_t>(writer.Used());
}

}  // namespace

int32_t CompressBlock(std::span<uint8_t> output, std::span<const uint8_t> input)
{
    if (input.empty() || input.size() > size_t(std::numeric_limits<int32_t>::max()))
        return 0;
    if (input.size() <= MatchTable<uint16_t>::kLongestInput)
        return CompressWith<uint16_t>(output, input);
    return CompressWith<uint32_t>(output, input);
}

ExpandResult ExpandBlock(std::span<uint8_t> output, std::span<const uint8_t> input)
{
    Expander expander(output, input);
    return RunTokensT(expander);
}

ExpandResult ExpandBlockZ(std::span<uint8_t> output, std::span<const uint8_t> input)
{
    return ExpandTokens(output, input, ExpandTokenZ<Expander>);
}

ExpandResult MeasureExpansion(size_t room, std::span<const uint8_t> input, ExpandFormat format, int32_t& firstNul)
{
    Measurer measurer(room, input);
    ExpandResult result = format == ExpandFormat::T ? RunTokensT(measurer) : RunTokens(measurer, ExpandTokenZ<Measurer>);
    firstNul = measurer.FirstNul();
    return result;
}

}  // namespace vek
