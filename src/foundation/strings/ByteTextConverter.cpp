// ByteTextConverter: the byte table of an encoding and the character mappings of import setups.
#include "foundation/strings/ByteTextConverter.h"

#include <cstring>
#include <memory>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/Utf8.h"
#include "foundation/strings/Utf8Sequence.h"

namespace vek {

namespace {

constexpr int32_t kMapEntries = 65536;
// Three UTF-8 bytes hold any character below U+10000; Convert stops once less room than that is
// left, so it never writes past the capacity.
constexpr int32_t kMaxCharBytes = 3;

}  // namespace

const char16_t* CharIdentityMap()
{
    // Filled once, on the first call; a function-local static is initialised only once even when
    // several threads call, and the table lives until exit.
    static const std::unique_ptr<char16_t[]> identity = [] {
        auto table = std::make_unique<char16_t[]>(kMapEntries);
        for (int32_t c = 0; c < kMapEntries; ++c)
            table[c] = static_cast<char16_t>(c);
        return table;
    }();
    return identity.get();
}

// The table is built at once, so Convert never reads it unfilled.
ByteTextConverter::ByteTextConverter() { BuildByteTable(); }

ByteTextConverter::~ByteTextConverter() { MemFree(map); }

void ByteTextConverter::SetEncoding(int32_t id)
{
    encoding = id;
    // The byte table holds the code page and the map together, so it is rebuilt whenever either
    // changes.
    BuildByteTable();
}

void ByteTextConverter::BuildByteTable()
{
    for (int32_t b = 0; b < 256; ++b)
        byteTable[b] = static_cast<char16_t>(Mapped(CodePageCharToUnicode(static_cast<uint8_t>(b), encoding)));
}

void ByteTextConverter::SetCharMappings(const char* from, const char* to)
{
    // With no differing pair the map stays null and Mapped passes characters unchanged, sparing
    // the 128 KiB block.
    MemFree(map);
    map = nullptr;
    if (from != nullptr && to != nullptr) {
        const char* f = from;
        const char* t = to;
        for (;;) {
            uint32_t a = Utf8NextChar(f);
            uint32_t b = Utf8NextChar(t);
            if (a == 0 || b == 0)
                break;
            // Equal pairs add nothing and allocate nothing: from "aäb" and to "aoc" allocate at
            // the second pair and map ä to o and b to c.
            if (a == b)
                continue;
            if (map == nullptr) {
                map = static_cast<char16_t*>(MemAlloc(kMapEntries * static_cast<int32_t>(sizeof(char16_t))));
                if (map == nullptr)
                    break;
                // Characters that no pair names keep themselves.
                std::memcpy(map, CharIdentityMap(), kMapEntries * sizeof(char16_t));
            }
            map[a] = static_cast<char16_t>(b);
        }
    }
    BuildByteTable();
}

int32_t ByteTextConverter::Convert(char* output, int32_t capacity, const char* input, int32_t length,
                                   int32_t* consumed) const
{
    int32_t out = 0;
    const char* p = input;
    // A negative length counts as empty.
    const char* end = input + (length > 0 ? length : 0);
    while (p < end && capacity - out >= kMaxCharBytes) {
        uint32_t c;
        if (encoding == kEncodingUtf8) {
            c = Utf8NextCharIn(p, end);
        } else if (IsUtf16Encoding(encoding)) {
            if (end - p < 2) {
                c = kReplacementChar;  // an odd byte at the end
                ++p;
            } else {
                const uint8_t* q = reinterpret_cast<const uint8_t*>(p);
                c = encoding == kEncodingUtf16Le ? NextUtf16LeUnit(q) : NextUtf16BeUnit(q);
                // A high surrogate followed by a low one consumes both units and yields one
                // U+FFFD; after a lone high surrogate the next unit is read again on its own.
                if (utf8::IsHighSurrogate(c) && end - reinterpret_cast<const char*>(q) >= 2) {
                    const uint8_t* r = q;
                    uint32_t next = encoding == kEncodingUtf16Le ? NextUtf16LeUnit(r) : NextUtf16BeUnit(r);
                    if (utf8::IsLowSurrogate(next))
                        q = r;
                }
                if (utf8::IsHighSurrogate(c) || utf8::IsLowSurrogate(c))
                    c = kReplacementChar;
                p = reinterpret_cast<const char*>(q);
            }
        } else {
            // 8-bit bytes skip Mapped: the byte table already holds the mapped characters.
            out += Utf8EncodeChar(output + out, byteTable[static_cast<uint8_t>(*p++)]);
            continue;
        }
        out += Utf8EncodeChar(output + out, Mapped(c));
    }
    // Less than length when the output filled first.
    if (consumed != nullptr)
        *consumed = static_cast<int32_t>(p - input);
    return out;
}

}  // namespace vek
