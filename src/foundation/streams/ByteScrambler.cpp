// ByteScrambler: the keyed byte stream, its seeding and mixing, and random printable texts.
#include "foundation/streams/ByteScrambler.h"

#include <array>
#include <bit>
#include <cstring>
#include <mutex>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/memory/ZeroedPages.h"
#include "foundation/streams/ByteSpanReader.h"
#include "foundation/strings/CString.h"
#include "foundation/numbers/RandomNumber.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

constexpr int32_t kPoolSize = 64;
constexpr int32_t kTextMixRounds = 32;
constexpr int32_t kWordMixRounds = 16;
constexpr int32_t kSeedRounds = 16;
constexpr int32_t kLettersPerByte = 2;

// One step of the registers: shifted left by 8 as one 96-bit register (C above B above A), A's low
// byte taking the feedback.
void ShiftRegisters(uint32_t& ra, uint32_t& rb, uint32_t& rc)
{
    const uint32_t feedback = ((rc >> 24) ^ ((rb >> 10) & 255) ^ ((ra >> 3) & 255)) & 255;
    rc = (rc << 8) | (rb >> 24);
    rb = (rb << 8) | (ra >> 24);
    ra = (ra << 8) | feedback;
}

// Reset, MixText (key), FillPool: the set-up of both directions of the letter form.
void KeyForLetters(ByteScrambler& scrambler, std::string_view key)
{
    scrambler.Reset();
    scrambler.MixText(key);
    scrambler.FillPool();
}

}  // namespace

void ByteScrambler::Reset()
{
    a = b = c = 1;
    poolIndex = 0;
    WipeBytes(pool.data(), pool.size());
}

void ByteScrambler::Wipe()
{
    volatile uint32_t* registers[] = {&a, &b, &c};
    for (volatile uint32_t* r : registers)
        *r = 1;
    WipeBytes(pool.data(), pool.size());
}

uint8_t ByteScrambler::NextByte()
{
    uint8_t result = static_cast<uint8_t>(c & 255) ^ pool[poolIndex];
    ShiftRegisters(a, b, c);
    poolIndex = (poolIndex + 1) % kPoolSize;
    return result;
}

namespace {

// The registers after eight bytes, as a table. The shift is linear over bits (only XORs and shifts),
// so the eight feedback bytes it makes are each the XOR of the contributions of the twelve register
// bytes: kEightSteps[j][v] is what register byte j (A's low byte first, then B's, then C's) holding v
// contributes, as B << 32 | A after the eight steps (C is then the A before them).
using EightStepTable = std::array<std::array<uint64_t, 256>, 12>;

// Fills the table, zero before.
void MakeEightStepTable(EightStepTable& table)
{
    for (int32_t j = 0; j < 12; ++j) {
        std::array<uint64_t, 8> ofBit{};
        for (int32_t bit = 0; bit < 8; ++bit) {
            uint32_t regs[3] = {0, 0, 0};  // A, B, C
            regs[j / 4] = uint32_t(1) << (8 * (j % 4) + bit);
            uint32_t ra = regs[0];
            uint32_t rb = regs[1];
            uint32_t rc = regs[2];
            for (int32_t step = 0; step < 8; ++step)
                ShiftRegisters(ra, rb, rc);
            ofBit[size_t(bit)] = uint64_t(rb) << 32 | ra;
        }
        for (uint32_t v = 0; v < 256; ++v) {
            uint64_t sum = 0;
            for (int32_t bit = 0; bit < 8; ++bit) {
                if (v >> bit & 1)
                    sum ^= ofBit[size_t(bit)];
            }
            table[size_t(j)][v] = sum;
        }
    }
}

// The registers (A, B, C), the pool index and the pool with its first eight bytes again after it, so
// that eight pool bytes from any index read in one go.
struct StreamState {
    uint32_t ra;
    uint32_t rb;
    uint32_t rc;
    int32_t index;
    std::array<uint8_t, kPoolSize + 8> wrapped;
};

uint64_t Load64(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

void Store64(uint8_t* p, uint64_t word) { std::memcpy(p, &word, sizeof word); }

// One byte of the stream and the shift after it.
uint8_t StepByte(StreamState& s)
{
    uint8_t out = static_cast<uint8_t>(s.rc & 255) ^ s.wrapped[size_t(s.index)];
    ShiftRegisters(s.ra, s.rb, s.rc);
    s.index = (s.index + 1) % kPoolSize;
    return out;
}

// The registers after eight more bytes.
void StepEight(StreamState& s, const EightStepTable& steps)
{
    uint64_t next = 0;
    for (int32_t j = 0; j < 4; ++j) {
        next ^= steps[size_t(j)][s.ra >> (8 * j) & 255];
        next ^= steps[size_t(4 + j)][s.rb >> (8 * j) & 255];
        next ^= steps[size_t(8 + j)][s.rc >> (8 * j) & 255];
    }
    s.rc = s.ra;
    s.rb = uint32_t(next >> 32);
    s.ra = uint32_t(next);
}

// Eight bytes at a time through the table of eight steps: for short blocks.
void XorByTable(StreamState& s, uint8_t* p, size_t left, const EightStepTable& steps)
{
    for (; left >= 8; left -= 8, p += 8) {
        // The eight stream bytes are register bytes already there: C's low byte, then B's and A's
        // from the top.
        const uint64_t stream =
            (s.rc & 255) | uint64_t(__builtin_bswap32(s.rb)) << 8 | uint64_t(__builtin_bswap32(s.ra)) << 40;
        uint64_t word = Load64(p);
        if constexpr (std::endian::native == std::endian::big)
            word ^= __builtin_bswap64(stream);
        else
            word ^= stream;
        word ^= Load64(s.wrapped.data() + s.index);
        Store64(p, word);
        StepEight(s, steps);
        s.index = (s.index + 8) % kPoolSize;
    }
    for (; left > 0; --left, ++p)
        *p ^= StepByte(s);
}

// The fed-back bytes F: before byte t the register holds F[t - 12] .. F[t - 1] (C's top byte the
// oldest, A's low byte the newest), and the stream byte t is F[t - 9] (C's low byte) XOR the pool.
// The shift is linear over bits: read as one bit sequence, each byte's bits from the top, bit n is
// bit n - 11 ^ bit n - 50 ^ bit n - 96. A recurrence of GF(2) holds again with every lag doubled
// (its polynomial squared); doubled six times the lags are whole words of eight bytes:
// F[t] = F[t - 88] ^ F[t - 400] ^ F[t - 768], from t = 756 on, where that recurrence reaches back
// no further than the register the block began with. The bytes before come from the table of eight
// steps. Three loads and two XORs then make eight bytes where the table takes twelve lookups, no
// byte waits for the ones just made, and every load reads what one earlier store wrote whole.
constexpr size_t kFedLags[3] = {88, 400, 768};
constexpr size_t kTabled = 760;  // F[0] .. F[759], eight at a time from the table
constexpr size_t kKept = 768;    // the bytes the recurrence reaches back
constexpr size_t kFedChunk = 4096;

void XorByRecurrence(StreamState& s, uint8_t* p, size_t n, const EightStepTable& steps)
{
    // fed[i] is F[first + i]; F[-12] .. F[-1] are the registers.
    std::array<uint8_t, kKept + kFedChunk> fed;
    PutU32(fed.data(), s.rc, ByteOrder::bigEndian);
    PutU32(fed.data() + 4, s.rb, ByteOrder::bigEndian);
    PutU32(fed.data() + 8, s.ra, ByteOrder::bigEndian);
    StreamState stepper = s;
    for (size_t t = 0; t < kTabled; t += 8) {
        StepEight(stepper, steps);
        PutU32(fed.data() + 12 + t, stepper.rb, ByteOrder::bigEndian);
        PutU32(fed.data() + 16 + t, stepper.ra, ByteOrder::bigEndian);
    }
    int64_t first = -12;
    size_t filled = 12 + kTabled;
    const int64_t total = int64_t(n);
    int64_t done = 0;  // stream bytes XORed
    while (true) {
        // The stream bytes whose F is here: up to F[first + filled - 1].
        const int64_t end = std::min(total, first + int64_t(filled) + 9);
        int64_t t = done;
        for (; end - t >= 8; t += 8) {
            const uint8_t* f = fed.data() + (t - 9 - first);
            Store64(p + t, Load64(p + t) ^ Load64(f) ^ Load64(s.wrapped.data() + (s.index + t) % kPoolSize));
        }
        for (; t < end; ++t)
            p[t] ^= fed[size_t(t - 9 - first)] ^ s.wrapped[size_t((s.index + t) % kPoolSize)];
        done = end;
        if (first + int64_t(filled) >= total)
            break;
        std::memmove(fed.data(), fed.data() + filled - kKept, kKept);
        first += int64_t(filled - kKept);
        filled = kKept;
        const size_t wanted = size_t(std::min<int64_t>(int64_t(kFedChunk), total - (first + int64_t(filled))));
        for (; filled < kKept + wanted; filled += 8) {
            uint8_t* f = fed.data() + filled;
            Store64(f, Load64(f - kFedLags[0]) ^ Load64(f - kFedLags[1]) ^ Load64(f - kFedLags[2]));
        }
    }
    // The registers after the block: F[n - 12] .. F[n - 1].
    ByteSpanReader last({fed.data() + (total - 12 - first), 12});
    s.rc = last.U32(ByteOrder::bigEndian);
    s.rb = last.U32(ByteOrder::bigEndian);
    s.ra = last.U32(ByteOrder::bigEndian);
    s.index = int32_t((s.index + total) % kPoolSize);
    WipeBytes(fed.data(), fed.size());
}

// The registers after 2^k bytes, for k below kSkipPowers: the shift is linear over bits, so the
// registers after 2^k steps are the XOR of what each of their 24 nibbles (A's low nibble first, then
// B's, then C's) contributes. A skip of n bytes takes the tables of the bits of n, lowest first.
constexpr int32_t kSkipPowers = 16;
constexpr int32_t kNibbles = 24;

}  // namespace

// Outside the unnamed namespace: the shared tables, a type of ByteScrambler's, hold them.
struct ScramblerRegisters {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;

    void operator^=(const ScramblerRegisters& other)
    {
        a ^= other.a;
        b ^= other.b;
        c ^= other.c;
    }
};

namespace {

using Registers = ScramblerRegisters;

using PowerStepTable = std::array<std::array<Registers, 16>, kNibbles>;
using SkipTables = std::array<PowerStepTable, kSkipPowers>;

Registers ApplySteps(const PowerStepTable& table, const Registers& r)
{
    Registers out;
    for (int32_t j = 0; j < 8; ++j) {
        out ^= table[size_t(j)][r.a >> (4 * j) & 15];
        out ^= table[size_t(8 + j)][r.b >> (4 * j) & 15];
        out ^= table[size_t(16 + j)][r.c >> (4 * j) & 15];
    }
    return out;
}

// The table from the images of the 96 register bits.
PowerStepTable TableOfImages(const std::array<Registers, 96>& images)
{
    PowerStepTable table{};
    for (int32_t j = 0; j < kNibbles; ++j) {
        for (uint32_t v = 0; v < 16; ++v) {
            Registers sum;
            for (int32_t bit = 0; bit < 4; ++bit) {
                if (v >> bit & 1)
                    sum ^= images[size_t(4 * j + bit)];
            }
            table[size_t(j)][v] = sum;
        }
    }
    return table;
}

Registers BitRegisters(int32_t bit)
{
    Registers r;
    uint32_t word = uint32_t(1) << (bit % 32);
    (bit < 32 ? r.a : bit < 64 ? r.b : r.c) = word;
    return r;
}

// Fills the tables, zero before.
void MakeSkipTables(SkipTables& tables)
{
    std::array<Registers, 96> images;
    for (int32_t bit = 0; bit < 96; ++bit) {
        Registers r = BitRegisters(bit);
        ShiftRegisters(r.a, r.b, r.c);
        images[size_t(bit)] = r;
    }
    tables[0] = TableOfImages(images);
    for (int32_t k = 1; k < kSkipPowers; ++k) {
        // 2^k steps are 2^(k-1) steps twice.
        for (int32_t bit = 0; bit < 96; ++bit)
            images[size_t(bit)] = ApplySteps(tables[size_t(k - 1)], ApplySteps(tables[size_t(k - 1)], BitRegisters(bit)));
        tables[size_t(k)] = TableOfImages(images);
    }
}

// From this many bytes on a block goes by the recurrence: its first 760 bytes by the table cost what
// they cost either way, and the rest comes about four times as fast.
constexpr size_t kRecurrenceFrom = 1536;

}  // namespace

struct ByteScrambler::Tables {
    EightStepTable eightSteps;
    SkipTables powerSteps;
};

void ByteScrambler::XorStream(std::span<uint8_t> bytes)
{
    StreamState s{a, b, c, poolIndex, {}};
    std::memcpy(s.wrapped.data(), pool.data(), kPoolSize);
    std::memcpy(s.wrapped.data() + kPoolSize, pool.data(), 8);
    if (bytes.size() >= kRecurrenceFrom)
        XorByRecurrence(s, bytes.data(), bytes.size(), SharedTables().eightSteps);
    else
        XorByTable(s, bytes.data(), bytes.size(), SharedTables().eightSteps);
    a = s.ra;
    b = s.rb;
    c = s.rc;
    poolIndex = s.index;
    WipeBytes(s.wrapped.data(), s.wrapped.size());
}

void ByteScrambler::Skip(int64_t n)
{
    if (n <= 0)
        return;
    const SkipTables& tables = SharedTables().powerSteps;
    Registers r{a, b, c};
    const int64_t most = int64_t(1) << (kSkipPowers - 1);
    for (int64_t left = n; left > 0;) {
        // Beyond the largest table, its power again and again.
        const int64_t part = left >= 2 * most ? most : left;
        for (int32_t k = 0; k < kSkipPowers; ++k) {
            if (part >> k & 1)
                r = ApplySteps(tables[size_t(k)], r);
        }
        left -= part;
    }
    a = r.a;
    b = r.b;
    c = r.c;
    poolIndex = int32_t((poolIndex + n) % kPoolSize);
}

char ByteScrambler::NextPrintable() { return static_cast<char>(NextByte() % 94 + 33); }

void ByteScrambler::MixText(std::string_view key)
{
    String upper;
    upper.AssignBytes(key.data(), static_cast<int32_t>(key.size()));
    CStrToUpper(upper.Data());
    MixKeyBytes(upper);
    upper.WipeAndClear();
}

void ByteScrambler::MixKeyBytes(const String& key)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(key.CStr());
    for (int32_t i = key.Length() - 1; i >= 0; --i) {
        a ^= bytes[i];
        NextByte();
    }
    for (int32_t i = 0; i < kTextMixRounds; ++i)
        NextByte();
}

void ByteScrambler::MixWord(uint32_t word)
{
    a ^= word;
    for (int32_t i = 0; i < kWordMixRounds; ++i)
        NextByte();
}

void ByteScrambler::FillPool()
{
    std::array<uint8_t, kPoolSize> fresh;
    for (uint8_t& byte : fresh)
        byte = NextByte();
    pool = fresh;
    WipeBytes(fresh.data(), fresh.size());
}

void ByteScrambler::SeedFromClock()
{
    a = static_cast<uint32_t>(RandomNumber());
    b = static_cast<uint32_t>(RandomNumber());
    c = static_cast<uint32_t>(RandomNumber());
    for (int32_t i = 0; i < kSeedRounds; ++i)
        NextByte();
    poolIndex = 0;
}

void ByteScrambler::SetPosition(const Mark& mark)
{
    a = mark.a;
    b = mark.b;
    c = mark.c;
    poolIndex = mark.poolIndex;
}

void ByteScrambler::TakeStateOf(const ByteScrambler& other)
{
    SetPosition(other.MarkPosition());
    pool = other.pool;
    if (other.tables)
        tables = other.tables;
}

const ByteScrambler::Tables& ByteScrambler::SharedTables()
{
    if (tables)
        return *tables;
    // The scramblers that use the tables share them while any of them is there: made again later (a
    // fraction of a millisecond), rather than kept by the process for good once a container was read,
    // in pages of their own that go back to the system with them.
    static std::mutex& mutex = *new std::mutex;
    static std::weak_ptr<const Tables>& shared = *new std::weak_ptr<const Tables>;
    std::lock_guard<std::mutex> lock(mutex);
    tables = shared.lock();
    if (!tables) {
        auto pages = std::make_shared<ZeroedPages>(sizeof(Tables));
        auto* made = reinterpret_cast<Tables*>(pages->Get());
        MakeEightStepTable(made->eightSteps);
        MakeSkipTables(made->powerSteps);
        tables = std::shared_ptr<const Tables>(std::move(pages), made);
        shared = tables;
    }
    return *tables;
}

ByteScrambler::State ByteScrambler::SaveState(uint32_t mask) const { return {a, b ^ mask, c}; }

void ByteScrambler::LoadState(const State& state, uint32_t mask)
{
    a = state[0];
    b = state[1] ^ mask;
    c = state[2];
}

void RandomPrintableText(String& text, int32_t n)
{
    ByteScrambler scrambler;
    scrambler.SeedFromClock();
    text.AssignCStr("");
    for (int32_t i = 0; i < n; ++i)
        text.AppendChar(scrambler.NextPrintable());
}

bool ScrambleToLetters(String& text, std::string_view key, const ScrambleMarker& marker)
{
    int64_t plainLength = int64_t(marker.size()) + text.Length();
    if (plainLength * kLettersPerByte > String::kGrowthLimit)
        return false;
    String letters;
    if (letters.Reserve(static_cast<int32_t>(plainLength * kLettersPerByte)) < plainLength * kLettersPerByte)
        return false;
    ByteScrambler scrambler;
    KeyForLetters(scrambler, key);
    auto put = [&](uint8_t plain) {
        uint8_t x = plain ^ scrambler.NextByte();
        letters.AppendChar(static_cast<char>('a' + (x >> 4)));
        letters.AppendChar(static_cast<char>('a' + (x & 15)));
    };
    for (uint8_t byte : marker)
        put(byte);
    const uint8_t* plain = reinterpret_cast<const uint8_t*>(text.CStr());
    for (int32_t i = 0; i < text.Length(); ++i)
        put(plain[i]);
    scrambler.Wipe();
    // The plain text was a secret: leave none of it in the old buffers.
    text.WipeAndClear();
    text.Assign(letters);
    return true;
}

bool UnscrambleFromLetters(String& text, std::string_view key, const ScrambleMarker& marker)
{
    ByteScrambler scrambler;
    KeyForLetters(scrambler, key);
    String plain;
    const uint8_t* letters = reinterpret_cast<const uint8_t*>(text.CStr());
    int32_t pairs = text.Length() / kLettersPerByte;
    for (int32_t i = 0; i < pairs; ++i) {
        uint8_t high = letters[2 * i];
        uint8_t low = letters[2 * i + 1];
        uint8_t x = static_cast<uint8_t>(((high - 'a') * 16 + ((low - 'a') & 15)) & 255);
        plain.AppendChar(static_cast<char>(x ^ scrambler.NextByte()));
    }
    scrambler.Wipe();
    bool marked = plain.Length() >= int32_t(marker.size()) &&
                  std::memcmp(plain.CStr(), marker.data(), marker.size()) == 0;
    text.WipeAndClear();
    if (marked)
        text.AssignBytes(plain.CStr() + marker.size(), plain.Length() - int32_t(marker.size()));
    plain.WipeAndClear();
    return marked;
}

}  // namespace vek
