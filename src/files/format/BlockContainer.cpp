// The block container: its byte layout, its key material, its reader and its writer.
//
// Header (40 bytes; numbers big-endian):
//
//   | offset | size | content                                                                     |
//   |--------|------|-----------------------------------------------------------------------------|
//   | 0      | 5    | magic 05 13 "Uxe" (files starting "##Uxe" are read alike)                   |
//   | 5      | 6    | version date YYMMDD, ASCII digits; written "121122"                         |
//   | 11     | 1    | "x": the base has a password (mixed into the keystream); "o": none          |
//   | 12     | 1    | "m"                                                                         |
//   | 13     | 1    | variant: "N" a base, "B", "U" a template file                               |
//   | 14     | 1    | "Z": blocks may be compressed; "-": stored                                  |
//   | 15     | 1    | "6": the keystream's pool is filled before the first block (FillPool)       |
//   | 16     | 4    | zero                                                                        |
//   | 20     | 12   | key field: the scrambler's registers A, B, C (SaveState with kStateMask),   |
//   |        |      | three 32-bit words, from a scrambler freshly seeded from the clock          |
//   | 32     | 4    | reserved header word (BaseFileState::headerWord); written 0                 |
//   | 36     | 4    | zero                                                                        |
//
// Blocks follow, each:
//
//   | offset | size   | content                                                                 |
//   |--------|--------|-------------------------------------------------------------------------|
//   | 0      | 3      | "###", each byte XOR the next keystream byte                            |
//   | 3      | 1      | method XOR the next keystream byte: "b" format T, "Z" format Z          |
//   |        |        | (BlockCompressor.h), "-" stored; any other letter: a damaged block      |
//   | 4      | 2      | payload length, plain, at most 13999                                    |
//   | 6      | 2      | BlockChecksum of the plain payload, plain                               |
//   | 8      | length | payload, each byte XOR the next keystream byte                          |
//
// One keystream runs through the file: Reset, LoadState (key field), MixWord (the seed of the
// variant), MixText (the upper-cased password, in the system code page for versions before
// 20121122) when the header says "x", FillPool for mode "6". Expanded, a block gives at most
// kMaxBlockText bytes of text; the pieces join without separators into: a line of 24 to 55 random
// printable characters, the check line "vekmagic", and the sections up to "##End" (UTF-8; the
// system code page before 20121122).
//
// The seeds and the mask below were chosen once for this format: every container ever written
// depends on them, so they never change. They keep out the curious, not an attacker: the key field
// is in the header, and anyone with this source can read a container without its password.
#include "files/format/BlockContainer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <stdexcept>
#include <utility>

#include "files/format/BaseFileType.h"
#include "files/sections/BaseSectionReader.h"
#include "foundation/memory/ZeroedPages.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/BlockCompressor.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/streams/ByteSpanReader.h"
#include "foundation/strings/CodePages.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// --- The format's fixed values: chosen once, never changed ---------------------------------------
constexpr uint32_t kStateMask = 0x5A3C96E1u;
// The seeds of the variants "N", "B" and "U", mixed into the keystream before the password.
constexpr uint32_t kVariantSeeds[3] = {0x1F6B2D47u, 0x6E0C93A5u, 0x3BD4710Fu};
constexpr char kVariantLetters[3] = {'N', 'B', 'U'};
constexpr uint8_t kMagic[5] = {0x05, 0x13, 'U', 'x', 'e'};
constexpr uint8_t kOldMagic[5] = {'#', '#', 'U', 'x', 'e'};
constexpr char kBlockMarker[3] = {'#', '#', '#'};
constexpr char kVersionDigits[6] = {'1', '2', '1', '1', '2', '2'};
constexpr char kMethodStored = '-';
constexpr char kMethodFormatT = 'b';
constexpr char kMethodFormatZ = 'Z';
constexpr char kPoolMode = '6';
constexpr std::string_view kCheckWord = "vekmagic";
// -----------------------------------------------------------------------------------------------

// The bytes of a block header that the keystream scrambles: the marker and the method.
constexpr int32_t kScrambledHeaderBytes = int32_t(sizeof kBlockMarker) + 1;

// Moves a keystream over a block header, as reading the header moves it.
void SkipScrambledHeader(ByteScrambler& keystream)
{
    for (int32_t i = 0; i < kScrambledHeaderBytes; ++i)
        (void)keystream.NextByte();
}

constexpr int32_t kFirstUnicodeVersion = 20121122;
constexpr int32_t kSystemCodePageId = 3;
constexpr int32_t kRandomLineLength = 24;
constexpr int32_t kRandomLineSpread = 31;

int32_t VariantIndex(uint8_t letter)
{
    for (int32_t i = 0; i < 3; ++i) {
        if (kVariantLetters[i] == char(letter))
            return i;
    }
    return -1;
}

// The keystream of a file from its key field, variant and password.
void KeyStream(ByteScrambler& stream, const ByteScrambler::State& key, int32_t variant, std::string_view password,
               int32_t encoding, bool poolMode)
{
    stream.Reset();
    stream.LoadState(key, kStateMask);
    stream.MixWord(kVariantSeeds[variant]);
    if (!password.empty())
        stream.MixText(password, encoding);
    if (poolMode)
        stream.FillPool();
}

}  // namespace

uint16_t BlockChecksum(std::span<const uint8_t> bytes)
{
    // Byte i ends up rotated right n - 1 - i times, and rotations of 16 bits repeat every 16: the
    // bytes 16 apart are XORed together first, a word at a time, and each of the 16 sums is rotated
    // once. The same sum as the rule's byte-by-byte loop, without its chain of dependent steps.
    const size_t n = bytes.size();
    uint64_t lanes[2] = {0, 0};
    size_t i = 0;
    for (; n - i >= 16; i += 16) {
        uint64_t words[2];
        std::memcpy(words, bytes.data() + i, sizeof words);
        lanes[0] ^= words[0];
        lanes[1] ^= words[1];
    }
    uint8_t sums[16];  // sums[j]: the bytes at i % 16 == j
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(sums, lanes, sizeof sums);
    } else {
        for (size_t j = 0; j < 8; ++j) {
            sums[j] = uint8_t(lanes[0] >> (8 * j));
            sums[8 + j] = uint8_t(lanes[1] >> (8 * j));
        }
    }
    for (; i < n; ++i)
        sums[i % 16] ^= bytes[i];
    uint32_t c = 0;
    for (size_t j = 0; j < 16; ++j) {
        const uint32_t turns = uint32_t(n + 15 - j) % 16;  // (n - 1 - j) mod 16
        const uint32_t b = sums[j];
        c ^= ((b >> turns) | (b << (16 - turns))) & 0xFFFF;
    }
    return uint16_t(c);
}

// ---- BlockContainerReader

namespace {

constexpr int32_t kContainerTextBufferSize = 30000;
// Blocks checked by one task on the worker threads.
constexpr int32_t kBlocksPerTask = 16;
// From this size on a container's blocks are followed on a thread of their own while the text is
// read: walked first, the blocks of a large file kept every thread waiting for as long as a tenth of
// its read.
constexpr int64_t kWalkAsideBytes = int64_t(4) << 20;
std::atomic<int64_t> walkAsidePreference{0};  // SetContainerWalkAsideBytes

}  // namespace

void SetContainerWalkAsideBytes(int64_t bytes)
{
    walkAsidePreference.store(bytes > 0 ? bytes : 0, std::memory_order_relaxed);
}

// A block whose marker and length were good: where its payload lies in the file, and how it is
// checked and expanded. Its keystream is placed by the table (BlockTable::PlaceKeystream).
struct BlockContainerReader::Block {
    int64_t offset;
    int32_t length;
    uint16_t checksum;
    char method;
};

// The blocks found, in order: added by the walk alone, read by any thread up to the count the walk
// has published. They lie in chunks that never move, so a block stays where it is while more are
// added; the chunks' index is made for the most blocks the file can hold before the walk starts (its
// pages are present only where a chunk is noted).
// A block takes 4 bytes, and where it lies and the keystream's mark are kept for every kMarkEvery-th
// block alone (the table was the most a container's reader held beyond a text file's): the blocks
// lie one after another, so a block's place and keystream follow from the mark before it, over the
// payloads and headers between, which costs far less than unscrambling its payload.
class BlockContainerReader::BlockTable {
public:
    explicit BlockTable(int64_t fileSize)
        : chunks((size_t(std::max<int64_t>(fileSize, 0) / kBlockHeaderSize / kChunkBlocks) + 1) * sizeof(ZeroedPages*))
    {
    }
    ~BlockTable()
    {
        for (size_t c = 0; c < ChunkCount() && Chunks()[c] != nullptr; ++c)
            delete Chunks()[c];
    }
    BlockTable(const BlockTable&) = delete;
    BlockTable& operator=(const BlockTable&) = delete;

    // Adds a block after the others (the walk), with the keystream at its payload; throws
    // std::bad_alloc when there is no memory.
    void Add(const Block& block, const ByteScrambler::Mark& keystream)
    {
        const size_t n = published.load(std::memory_order_relaxed);
        if (n / kChunkBlocks >= ChunkCount())
            throw std::out_of_range("more blocks than the file holds");
        ZeroedPages*& pages = Chunks()[n / kChunkBlocks];
        if (pages == nullptr)
            pages = new ZeroedPages(sizeof(Chunk));
        Chunk& chunk = *reinterpret_cast<Chunk*>(pages->Get());
        const size_t k = n % kChunkBlocks;
        chunk.entries[k] = Entry{uint16_t(uint32_t(block.length) | uint32_t(MethodCode(block.method)) << 14),
                                 block.checksum};
        if (k % kMarkEvery == 0)
            chunk.marks[k / kMarkEvery] = Mark{block.offset, keystream};
        published.store(n + 1, std::memory_order_release);
    }
    Block operator[](size_t i) const
    {
        const Chunk& chunk = ChunkOf(i);
        const size_t k = i % kChunkBlocks;
        const size_t marked = k - k % kMarkEvery;
        int64_t offset = chunk.marks[marked / kMarkEvery].offset;
        for (size_t j = marked; j < k; ++j)
            offset += LengthOf(chunk.entries[j]) + kBlockHeaderSize;
        const Entry& entry = chunk.entries[k];
        return Block{offset, LengthOf(entry), entry.checksum, kMethods[entry.lengthAndMethod >> 14]};
    }
    // Puts the keystream (a copy of the one at the first block) at block i's payload.
    void PlaceKeystream(size_t i, ByteScrambler& keystream) const
    {
        const Chunk& chunk = ChunkOf(i);
        const size_t k = i % kChunkBlocks;
        const size_t marked = k - k % kMarkEvery;
        keystream.SetPosition(chunk.marks[marked / kMarkEvery].keystream);
        for (size_t j = marked; j < k; ++j) {
            keystream.Skip(LengthOf(chunk.entries[j]));
            SkipScrambledHeader(keystream);
        }
    }
    size_t Count() const { return published.load(std::memory_order_acquire); }
    // Keeps the first n (the reading thread, once the walk has ended).
    void Truncate(size_t n) { published.store(std::min(n, Count()), std::memory_order_release); }

private:
    static constexpr size_t kChunkBlocks = 4096;
    static constexpr size_t kMarkEvery = 16;
    static constexpr uint16_t kLengthMask = 0x3FFF;  // kMaxBlockPayload fits
    static_assert(kMaxBlockPayload <= kLengthMask);
    // The methods by their 2-bit codes; the last stands for any other (a damaged block).
    static constexpr char kMethods[4] = {kMethodStored, kMethodFormatT, kMethodFormatZ, '\0'};
    static constexpr uint32_t MethodCode(char method)
    {
        return method == kMethodStored ? 0 : method == kMethodFormatT ? 1 : method == kMethodFormatZ ? 2 : 3;
    }
    struct Entry {
        uint16_t lengthAndMethod;
        uint16_t checksum;
    };
    struct Mark {
        int64_t offset;  // of the block's payload
        ByteScrambler::Mark keystream;
    };
    struct Chunk {
        std::array<Entry, kChunkBlocks> entries;
        std::array<Mark, kChunkBlocks / kMarkEvery> marks;
    };
    static int32_t LengthOf(const Entry& entry) { return int32_t(entry.lengthAndMethod & kLengthMask); }
    const Chunk& ChunkOf(size_t i) const { return *reinterpret_cast<const Chunk*>(Chunks()[i / kChunkBlocks]->Get()); }
    ZeroedPages** Chunks() const { return reinterpret_cast<ZeroedPages**>(chunks.Get()); }
    size_t ChunkCount() const { return chunks.Size() / sizeof(ZeroedPages*); }

    ZeroedPages chunks;  // of ZeroedPages*: the chunks in order, null from the first not made
    std::atomic<size_t> published{0};
};

// The blocks at the ends of the reads of ReadSourceAt, expanded last. The pieces of text that the
// worker threads read overlap a little (a piece reads on past its end to find its last line end,
// where the next one starts), so a block at the edge of a piece is wanted by two threads at nearly
// the same time: expanded once, it is copied out the second time. Without this every piece of
// 64 kB expanded a block more than its share, a third more work than the text holds. A block
// wanted in part is expanded into a slot of its own, which another read may take over only once
// it is filled; the slot held longest goes first.
class BlockContainerReader::RecentBlocks {
public:
    // Two for each thread (the ends of its read) and one more: there is always a slot to fill.
    explicit RecentBlocks(int32_t threads)
        : slotCount(2 * size_t(std::max(threads, 1)) + 1),
          slots(new Slot[slotCount]),
          texts(slotCount * size_t(kMaxBlockText))
    {
    }

    // Copies n bytes of the block's text from `from` on when it is held; false when it is not.
    bool CopyOut(size_t block, int64_t from, int64_t n, char* out)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t s = 0; s < slotCount; ++s) {
            if (slots[s].block == block && !slots[s].filling) {
                std::memcpy(out, Text(s) + from, size_t(n));
                return true;
            }
        }
        return false;
    }

    // Room for a block's text that no other read uses until Hold or Drop; null when every slot is
    // being filled (more threads read than it was made for).
    char* Fill()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t tried = 0; tried < slotCount; ++tried) {
            const size_t s = next;
            next = (next + 1) % slotCount;
            if (!slots[s].filling) {
                slots[s] = Slot{SIZE_MAX, true};
                return Text(s);
            }
        }
        return nullptr;
    }
    // The room from Fill holds the block's text now.
    void Hold(char* room, size_t block)
    {
        std::lock_guard<std::mutex> lock(mutex);
        slots[SlotOf(room)] = Slot{block, false};
    }
    // The room from Fill holds nothing.
    void Drop(char* room)
    {
        std::lock_guard<std::mutex> lock(mutex);
        slots[SlotOf(room)] = Slot{};
    }
    // Holds a copy of the block's text, of n bytes, when there is a slot for it.
    void Keep(size_t block, const char* blockText, int64_t n)
    {
        if (char* room = Fill()) {
            std::memcpy(room, blockText, size_t(n));
            Hold(room, block);
        }
    }

private:
    struct Slot {
        size_t block = SIZE_MAX;  // none
        bool filling = false;
    };

    char* Text(size_t s) const { return reinterpret_cast<char*>(texts.Get()) + s * size_t(kMaxBlockText); }
    size_t SlotOf(const char* room) const { return size_t(room - Text(0)) / size_t(kMaxBlockText); }

    std::mutex mutex;
    size_t slotCount;
    std::unique_ptr<Slot[]> slots;
    size_t next = 0;  // the slot filled longest ago
    ZeroedPages texts;
};

// The payloads of several blocks that lie one after another in the file, read in one go and
// unscrambled, for a reader that goes through the blocks in order: a read of each block alone cost
// a system call per block.
class BlockContainerReader::PayloadRun {
public:
    PayloadRun() : bytes(kRunBlocks * size_t(kMaxBlockPayload + kBlockHeaderSize)) {}

    // The payload of block i, read and unscrambled; the run is read anew from block i on when it
    // does not hold it, with the blocks after it up to `end` (kRunBlocks at most). Null when the
    // block cannot be read.
    const uint8_t* Payload(const BlockContainerReader& reader, size_t i, size_t end)
    {
        if (i < first || i >= last) {
            first = last = i;
            const BlockTable& blocks = *reader.blocks;
            end = std::min(end, i + kRunBlocks);
            const int64_t from = blocks[i].offset;
            // The blocks lie one after another: at most kRunBlocks headers and payloads.
            const int64_t n = blocks[end - 1].offset + blocks[end - 1].length - from;
            if (reader.file->ReadAt(from, bytes.Get(), n) == n) {
                reader.UnscrambleRun(i, end, bytes.Get());
                last = end;
            } else if (reader.ReadPayload(i, bytes.Get())) {
                // Short of the run, each block on its own, so that the blocks are whole up to the
                // one that cannot be read.
                last = i + 1;
            } else {
                return nullptr;
            }
        }
        return bytes.Get() + ((*reader.blocks)[i].offset - (*reader.blocks)[first].offset);
    }

private:
    static constexpr size_t kRunBlocks = 3;

    ZeroedPages bytes;
    size_t first = 0;  // the blocks held
    size_t last = 0;
};

BlockContainerReader::BlockContainerReader() : file(NewByteFile())
{
    text = std::make_unique<ZeroedPages>(size_t(kContainerTextBufferSize));
    inputStart = readPosition = inputEnd = TextBuffer();
}

BlockContainerReader::~BlockContainerReader()
{
    Close();
}

void BlockContainerReader::Fail(int32_t code)
{
    if (error == 0)
        error = code;
    ended = true;
}

bool BlockContainerReader::Open(const char* path, std::string_view password)
{
    Close();
    error = 0;
    damage = 0;
    ended = false;
    sectionsBegan = false;
    if (file == nullptr || !file->OpenForRead(path))
        return false;
    uint8_t header[kContainerHeaderSize];
    int64_t got = file->Read(header, kContainerHeaderSize);
    open = true;
    if (got != kContainerHeaderSize) {
        Fail(message::kDamagedBase);
        return false;
    }
    ByteSpanReader fields({header, sizeof header});
    std::span<const uint8_t> magic = fields.Bytes(5);
    if (std::memcmp(magic.data(), kMagic, 5) != 0 && std::memcmp(magic.data(), kOldMagic, 5) != 0) {
        Fail(message::kDamagedBase);
        return false;
    }
    std::span<const uint8_t> date = fields.Bytes(6);
    version = ParseVersionDate(reinterpret_cast<const char*>(date.data()), int32_t(date.size()));
    passwordFile = fields.U8() == 'x';
    fields.Skip(1);
    int32_t variant = VariantIndex(fields.U8());
    fields.Skip(1);
    bool poolMode = fields.U8() == kPoolMode;
    fields.Skip(4);
    ByteScrambler::State key{};
    for (uint32_t& word : key)
        word = fields.U32(ByteOrder::bigEndian);
    if (fields.Failed() || variant < 0) {
        Fail(message::kDamagedBase);
        return false;
    }
    bool older = version < kFirstUnicodeVersion;
    // A password given for a file that has none is not mixed in: it would make a readable file unreadable.
    KeyStream(stream, key, variant, passwordFile ? password : std::string_view(), older ? kSystemCodePageId : 0,
              poolMode);
    if (older)
        SetEncoding(kSystemCodePageId);
    ReadBlocks();
    // The random line comes first: its characters make the keystream of the sections unforeseeable.
    while (ReadLine()) {
        if (LineLength() >= int32_t(kCheckWord.size()) &&
            std::memcmp(LineStart(), kCheckWord.data(), kCheckWord.size()) == 0) {
            sectionsBegan = true;
            return true;
        }
    }
    Fail(message::kDamagedBase);
    return false;
}

void BlockContainerReader::Close()
{
    walkStopping.store(true, std::memory_order_relaxed);
    walkThread.Join();
    walkStopping.store(false, std::memory_order_relaxed);
    walkFailure = nullptr;
    if (file != nullptr)
        file->Close();
    open = false;
    ForgetLine();
    inputStart = readPosition = inputEnd = TextBuffer();
    blocks.reset();
    blockEnds.clear();
    recent.reset();
    idleRuns.clear();
    activeReads = 0;
    readsReachedEnd = false;
    handedBlocks = 0;
    sourceEnd = 0;
    stream.Wipe();
    walkStream.Wipe();
}

void BlockContainerReader::WalkBlocks()
{
    try {
        // Only the block headers are wanted here: the keystream skips over each payload to the next
        // header without making the payload's bytes, which are read and unscrambled where they are
        // used. The file is still read in large pieces, in order: a read of each header alone cost
        // more in system calls than the copies of the payloads read with them.
        constexpr int64_t kChunk = int64_t(1) << 18;
        constexpr size_t kBlocksTold = 64;  // the waiting threads are woken every so many blocks
        // Its pages go back to the system with it: from the heap they stayed with the process for as
        // long as the base, and on the stack of the walking thread, which is kept for the next, too.
        ZeroedPages chunk{size_t(kChunk)};
        const int64_t size = file->GetSize();
        int64_t chunkStart = 0;  // the file's bytes from chunkStart to chunkEnd are in the chunk
        int64_t chunkEnd = 0;
        int64_t offset = kContainerHeaderSize;
        while (offset < size && !walkStopping.load(std::memory_order_relaxed)) {
            if (chunkEnd - offset < kBlockHeaderSize && chunkEnd < size) {
                const int64_t got = file->ReadAt(offset, chunk.Get(), std::min(kChunk, size - offset));
                chunkStart = offset;
                chunkEnd = offset + std::max<int64_t>(got, 0);
            }
            // A read error (pending) ends the blocks as the end of the file does.
            if (chunkEnd <= offset)
                break;
            if (chunkEnd - offset < kBlockHeaderSize) {
                damage = message::kDamagedBase;
                break;
            }
            uint8_t head[kBlockHeaderSize];
            std::memcpy(head, chunk.Get() + (offset - chunkStart), sizeof head);
            for (int32_t i = 0; i < kScrambledHeaderBytes; ++i)
                head[i] ^= walkStream.NextByte();
            if (std::memcmp(head, kBlockMarker, sizeof kBlockMarker) != 0) {
                // A wrong password gives garbage from the first block on.
                damage = passwordFile ? message::kWrongPassword : message::kDamagedBase;
                break;
            }
            ByteSpanReader fields({head + 3, size_t(kBlockHeaderSize - 3)});
            char method = char(fields.U8());
            int32_t length = fields.U16(ByteOrder::bigEndian);
            uint16_t checksum = fields.U16(ByteOrder::bigEndian);
            offset += kBlockHeaderSize;
            if (length > kMaxBlockPayload || length > size - offset) {
                damage = message::kDamagedBase;
                break;
            }
            blocks->Add(Block{offset, length, checksum, method}, walkStream.MarkPosition());
            walkStream.Skip(length);
            offset += length;
            if (blocks->Count() % kBlocksTold == 0) {
                std::lock_guard<std::mutex> lock(walkMutex);
                walkProgress.notify_all();
            }
        }
        if (assumedLayout && !walkStopping.load(std::memory_order_relaxed))
            PlaceLastBlock();
    } catch (...) {
        // Memory ran short: the reading thread throws it again, and nothing reads the text aside.
        walkFailure = std::current_exception();
        layoutBroken.store(true, std::memory_order_relaxed);
    }
    {
        std::lock_guard<std::mutex> lock(walkMutex);
        walkEnded.store(true, std::memory_order_release);
    }
    walkProgress.notify_all();
}

int32_t BlockContainerReader::MeasureBlock(size_t i, const uint8_t* payload, int32_t& nul) const
{
    nul = -1;
    if (payload == nullptr)
        return -1;  // the file cannot be read so
    const Block& block = (*blocks)[i];
    std::span<const uint8_t> plain(payload, size_t(block.length));
    if (BlockChecksum(plain) != block.checksum)
        return -1;
    if (block.method == kMethodStored) {
        if (const void* at = std::memchr(plain.data(), 0, plain.size()))
            nul = int32_t(static_cast<const uint8_t*>(at) - plain.data());
        return block.length;
    }
    // The method is outside the checksum: a block of an unknown one is a damaged block, never text
    // to pass over.
    if (block.method != kMethodFormatT && block.method != kMethodFormatZ)
        return -1;
    ExpandResult result = MeasureExpansion(size_t(kMaxBlockText), plain,
                                           block.method == kMethodFormatT ? ExpandFormat::T : ExpandFormat::Z, nul);
    return result.status == ExpandStatus::Complete ? result.length : -1;
}

void BlockContainerReader::PlaceLastBlock()
{
    const size_t count = blocks->Count();
    int32_t lastLength = -1;
    int32_t nul = -1;
    if (damage == 0 && count > 0) {
        ZeroedPages payload{size_t(kMaxBlockPayload)};
        lastLength = MeasureBlock(count - 1, ReadPayload(count - 1, payload.Get()) ? payload.Get() : nullptr, nul);
    }
    if (lastLength < 0 || nul >= 0) {
        // Damage, a last block that is not whole, or no block: the blocks are checked all.
        layoutBroken.store(true, std::memory_order_relaxed);
        return;
    }
    sourceEnd = int64_t(count - 1) * kMaxBlockText + lastLength;
}

bool BlockContainerReader::HaveBlock(size_t i) const
{
    if (i < blocks->Count())
        return true;
    if (walkEnded.load(std::memory_order_acquire))
        return i < blocks->Count();
    std::unique_lock<std::mutex> lock(walkMutex);
    walkProgress.wait(lock, [&] { return i < blocks->Count() || walkEnded.load(std::memory_order_acquire); });
    return i < blocks->Count();
}

void BlockContainerReader::WaitForWalkEnd() const
{
    if (walkEnded.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(walkMutex);
    walkProgress.wait(lock, [&] { return walkEnded.load(std::memory_order_acquire); });
}

void BlockContainerReader::ThrowWalkFailure() const
{
    if (walkFailure != nullptr && walkEnded.load(std::memory_order_acquire))
        std::rethrow_exception(walkFailure);
}

int64_t BlockContainerReader::BlockStart(size_t i) const
{
    if (assumedLayout)
        return int64_t(i) * kMaxBlockText;
    return i == 0 ? 0 : blockEnds[i - 1];
}

int64_t BlockContainerReader::BlockEnd(size_t i) const
{
    if (!assumedLayout)
        return blockEnds[i];
    // Every block but the last holds kMaxBlockText bytes of text; the last, what was measured.
    if (HaveBlock(i + 1))
        return int64_t(i + 1) * kMaxBlockText;
    return sourceEnd;
}

bool BlockContainerReader::ReadPayload(size_t i, uint8_t* payload) const
{
    const Block& block = (*blocks)[i];
    if (file->ReadAt(block.offset, payload, block.length) != block.length)
        return false;
    Unscramble(i, payload);
    return true;
}

void BlockContainerReader::Unscramble(size_t i, uint8_t* payload) const
{
    UnscrambleRun(i, i + 1, payload);
}

void BlockContainerReader::UnscrambleRun(size_t first, size_t end, uint8_t* run) const
{
    ByteScrambler keystream;
    keystream.TakeStateOf(stream);
    blocks->PlaceKeystream(first, keystream);
    const int64_t from = (*blocks)[first].offset;
    for (size_t i = first; i < end; ++i) {
        const Block block = (*blocks)[i];
        if (i > first)
            SkipScrambledHeader(keystream);
        keystream.XorStream({run + (block.offset - from), size_t(block.length)});
    }
}

void BlockContainerReader::ReadBlocks()
{
    handedBlocks = 0;
    nulOffset = -1;
    nulLine = 0;
    ForgetLine();
    inputStart = readPosition = inputEnd = TextBuffer();
    sourcePosition = 0;
    // Every writer cuts a block at every kMaxBlockText bytes of text, so the text of each block but
    // the last is placed by its number, and the blocks are checked where they are expanded: checked
    // and measured all first, the text was expanded nearly twice. A block that is not as placed
    // (damaged, another length, a NUL byte) has them all checked (CheckAllBlocks).
    assumedLayout = true;
    sourceEnd = -1;  // placed by the walk's end
    layoutBroken.store(false, std::memory_order_relaxed);
    walkEnded.store(false, std::memory_order_relaxed);
    walkFailure = nullptr;
    blockEnds.clear();
    const int64_t size = file->GetSize();
    blocks = std::make_unique<BlockTable>(size);
    // The walk runs on through the file with a keystream of its own; `stream` stays at the first
    // block, where every block's keystream is marked from.
    walkStream.TakeStateOf(stream);
    // On one thread nothing goes aside.
    const int64_t preference = walkAsidePreference.load(std::memory_order_relaxed);
    if (WorkerThreadCount() <= 1 || size < (preference > 0 ? preference : kWalkAsideBytes) ||
        !walkThread.Start([this] { WalkBlocks(); })) {
        WalkBlocks();
        ThrowWalkFailure();
    }
}

void BlockContainerReader::CheckAllBlocks()
{
    WaitForWalkEnd();
    ThrowWalkFailure();
    // Only the reading thread comes here; other threads reading the text wait for the blocks'
    // places, and find the layout no longer assumed.
    std::unique_lock<std::shared_mutex> lock(layoutMutex);
    layoutBroken.store(true, std::memory_order_relaxed);
    assumedLayout = false;
    nulOffset = -1;
    nulLine = 0;
    const size_t count = blocks->Count();
    std::vector<int32_t> lengths(count, -1);  // of the text; -1: the block is not whole
    std::vector<int32_t> nuls(count, -1);     // the first NUL byte of a block's text
    const int32_t tasks = int32_t((count + kBlocksPerTask - 1) / kBlocksPerTask);
    RunTasks(tasks, [&](int32_t task) {
        const size_t last = std::min(count, size_t(task + 1) * kBlocksPerTask);
        PayloadRun run;
        for (size_t i = size_t(task) * kBlocksPerTask; i < last; ++i) {
            // The blocks after one that is not whole are never read.
            lengths[i] = MeasureBlock(i, run.Payload(*this, i, last), nuls[i]);
            if (lengths[i] < 0)
                return;
        }
    });

    size_t good = 0;
    while (good < count && lengths[good] >= 0)
        ++good;
    if (good < count)
        damage = message::kDamagedBase;
    blocks->Truncate(good);
    blockEnds.resize(good);
    int64_t end = 0;
    for (size_t i = 0; i < good; ++i) {
        if (nuls[i] >= 0 && nulOffset < 0)
            nulOffset = end + nuls[i];
        end += lengths[i];
        blockEnds[i] = end;
    }
    sourceEnd = end;
    std::vector<char> blockText(size_t(std::max(kMaxBlockText, kMaxBlockPayload)));
    if (damage != 0) {
        // The last line before a damaged block is cut short: it is never handed out.
        for (size_t i = good; i-- > 0;) {
            ExpandInto(i, blockText.data());
            const int64_t start = BlockStart(i);
            int64_t at = blockEnds[i] - start;
            while (at > 0 && blockText[size_t(at - 1)] != '\r' && blockText[size_t(at - 1)] != '\n')
                --at;
            sourceEnd = start + at;
            if (at > 0)
                break;
        }
    }
    if (nulOffset >= 0) {
        LineCounter lines;
        for (size_t i = 0; i < good && BlockStart(i) < nulOffset; ++i) {
            ExpandInto(i, blockText.data());
            lines.Feed(blockText.data(), std::min(blockEnds[i], nulOffset) - BlockStart(i));
        }
        nulLine = lines.Line();
    }
    // Other threads read no more: what they read of the places before may differ from what they are.
}

bool BlockContainerReader::ExpandAsPlaced(size_t i, const uint8_t* payload, char* out) const
{
    if (payload == nullptr)
        return false;
    const Block& block = (*blocks)[i];
    std::span<const uint8_t> plain(payload, size_t(block.length));
    if (BlockChecksum(plain) != block.checksum)
        return false;
    const int64_t n = BlockEnd(i) - BlockStart(i);
    // The last block's end is unknown when the walk met damage (-1): not as placed either.
    if (n <= 0 || n > kMaxBlockText)
        return false;
    std::span<uint8_t> room(reinterpret_cast<uint8_t*>(out), size_t(n));
    if (block.method == kMethodStored) {
        if (block.length != n)
            return false;
        std::memcpy(out, plain.data(), plain.size());
    } else if (block.method == kMethodFormatT || block.method == kMethodFormatZ) {
        ExpandResult result = block.method == kMethodFormatT ? ExpandBlock(room, plain) : ExpandBlockZ(room, plain);
        if (result.status != ExpandStatus::Complete || result.length != n)
            return false;
    } else {
        return false;
    }
    return std::memchr(out, 0, size_t(n)) == nullptr;
}

bool BlockContainerReader::ExpandChecked(size_t i, const uint8_t* payload, char* out) const
{
    if (ExpandAsPlaced(i, payload, out))
        return true;
    layoutBroken.store(true, std::memory_order_relaxed);
    return false;
}

void BlockContainerReader::ExpandInto(size_t i, char* out) const
{
    uint8_t* payload = ReadingPayload();
    ExpandPayload(i, ReadPayload(i, payload) ? payload : nullptr, out);
}

uint8_t* BlockContainerReader::ReadingPayload() const
{
    if (!readingPayload)
        readingPayload = std::make_unique<ZeroedPages>(size_t(kMaxBlockPayload));
    return readingPayload->Get();
}

void BlockContainerReader::ExpandPayload(size_t i, const uint8_t* payload, char* out) const
{
    const Block& block = (*blocks)[i];
    const int64_t n = BlockEnd(i) - BlockStart(i);
    if (payload == nullptr) {
        // Read whole when the blocks were checked: the file changed since. Its text reads as NUL
        // bytes, which no base holds, rather than as bytes of another block.
        std::memset(out, 0, size_t(n));
        return;
    }
    std::span<const uint8_t> plain(payload, size_t(block.length));
    std::span<uint8_t> room(reinterpret_cast<uint8_t*>(out), size_t(n));
    if (block.method == kMethodStored)
        std::memcpy(out, plain.data(), plain.size());
    else if (block.method == kMethodFormatT)
        (void)ExpandBlock(room, plain);  // checked when the blocks were read
    else
        (void)ExpandBlockZ(room, plain);
}

bool BlockContainerReader::EnsureRoom(int64_t kept)
{
    int64_t needed = kept + (kMaxBlockPayload > kMaxBlockText ? kMaxBlockPayload : kMaxBlockText);
    if (needed <= int64_t(text->Size()))
        return true;
    if (needed > kLargestBuffer) {
        SetOutOfMemoryError();
        return false;
    }
    // A line longer than the buffer: it grows, so that the line comes whole.
    int64_t size = int64_t(text->Size());
    while (size < needed)
        size *= 2;
    size = std::min(size, kLargestBuffer);
    auto larger = std::make_unique<ZeroedPages>(size_t(size));
    std::memcpy(larger->Get(), text->Get(), size_t(kept));
    text = std::move(larger);
    return true;
}

int64_t BlockContainerReader::Refill()
{
    if (!open)
        return 0;
    int64_t offset = readPosition != nullptr ? readPosition - TextBuffer() : 0;
    int64_t kept = inputEnd != nullptr && readPosition != nullptr ? inputEnd - readPosition : 0;
    ForgetLine();
    sourcePosition += readPosition != nullptr && inputStart != nullptr ? readPosition - inputStart : 0;
    if (kept > 0 && offset > 0)
        std::memmove(TextBuffer(), TextBuffer() + offset, size_t(kept));
    bool room = !ended && EnsureRoom(kept);
    inputStart = readPosition = TextBuffer();
    inputEnd = TextBuffer() + kept;
    if (!room)
        return 0;
    int64_t added = 0;
    while (added == 0 && NextBlock(added)) {
    }
    if (added == 0 && damage != 0)
        Fail(std::exchange(damage, 0));
    // The unread bytes are the start of a line that the failed block would have ended: handed out,
    // they would read as a whole line that the file never held (a cut card key or amount).
    if (error != 0)
        inputEnd = inputStart;
    if (error != 0 && sectionsBegan && onDamage) {
        sectionsBegan = false;  // asked once
        onDamage(error, LineCount());
    }
    return added;
}

bool BlockContainerReader::NextBlock(int64_t& added)
{
    // A block found not as placed, or the walk's end with damage: the blocks are checked all first.
    if (assumedLayout && layoutBroken.load(std::memory_order_relaxed))
        CheckAllBlocks();
    const size_t i = handedBlocks;
    if (!HaveBlock(i)) {
        ThrowWalkFailure();
        return false;
    }
    char* out = const_cast<char*>(inputEnd);
    if (assumedLayout) {
        uint8_t* payload = ReadingPayload();
        // Not as placed: the blocks are checked and placed anew, and this one is taken as they say.
        if (!ExpandChecked(i, ReadPayload(i, payload) ? payload : nullptr, out))
            return NextBlock(added);
    } else {
        ExpandInto(i, out);
    }
    const int64_t n = BlockEnd(i) - BlockStart(i);
    ++handedBlocks;
    inputEnd += n;
    added += n;
    return true;
}

void BlockContainerReader::Seek(int64_t position)
{
    ForgetLine();
    if (!open || error != 0)
        return;
    WaitForWalkEnd();
    ThrowWalkFailure();
    // Another thread found a block that is not as placed: the places are found before the position
    // is looked up (those before that block stay as they were).
    if (assumedLayout && layoutBroken.load(std::memory_order_relaxed))
        CheckAllBlocks();
    // The block that holds the position, or the end of the whole blocks.
    const size_t whole = blocks->Count();
    const int64_t textEnd = whole == 0 ? 0 : BlockEnd(whole - 1);
    position = std::clamp<int64_t>(position, 0, textEnd);
    size_t i = whole;
    if (position < textEnd) {
        i = assumedLayout ? size_t(position / kMaxBlockText)
                          : size_t(std::upper_bound(blockEnds.begin(), blockEnds.end(), position) - blockEnds.begin());
    }
    inputStart = readPosition = inputEnd = TextBuffer();
    handedBlocks = i;
    if (i < whole) {
        sourcePosition = BlockStart(i);
        int64_t added = 0;
        (void)NextBlock(added);
        readPosition = inputStart + (position - sourcePosition);
    } else {
        sourcePosition = position;
    }
}

int64_t BlockContainerReader::ReadSourceAt(int64_t position, char* buffer, int64_t n) const
{
    if (!open || position < 0 || n < 0)
        return -1;
    // Once a block was found not as placed, no other thread reads the text: what it read of the
    // places before may differ from what they are. The reading thread takes the rest line by line.
    std::shared_lock<std::shared_mutex> lock(layoutMutex);
    if (layoutBroken.load(std::memory_order_relaxed))
        return -1;
    if (n == 0)
        return 0;
    // The layout is assumed (checking them all breaks it). The walk has found the blocks up to the one
    // after the last wanted, or has ended; a walk that met damage or ran short of memory broke it.
    int64_t end = position + n;
    (void)HaveBlock(size_t((end - 1) / kMaxBlockText) + 1);
    if (layoutBroken.load(std::memory_order_relaxed))
        return -1;
    if (walkEnded.load(std::memory_order_acquire))
        end = std::min(end, sourceEnd);
    if (position >= end)
        return 0;
    size_t i = size_t(position / kMaxBlockText);
    // The blocks up to the one that holds the last byte wanted.
    const size_t endBlock = size_t((end - 1) / kMaxBlockText) + 1;
    char* out = buffer;
    // A run of this reader's, held while the text is read here: made anew for each read, the runs'
    // buffers were as many as the reads. The payloads it still holds are this file's as well.
    std::unique_ptr<PayloadRun> run;
    struct Giveback {
        const BlockContainerReader& reader;
        std::unique_ptr<PayloadRun>& run;
        bool reachedEnd = false;
        ~Giveback()
        {
            std::lock_guard<std::mutex> runsLock(reader.runsMutex);
            reader.readsReachedEnd = reader.readsReachedEnd || reachedEnd;
            if (--reader.activeReads == 0 && reader.readsReachedEnd) {
                reader.recent.reset();
                reader.idleRuns.clear();
                return;
            }
            try {
                if (run)
                    reader.idleRuns.push_back(std::move(run));
            } catch (const std::bad_alloc&) {
                // Not kept: the next read makes another.
            }
        }
    } giveback{*this, run};
    {
        std::lock_guard<std::mutex> runsLock(runsMutex);
        ++activeReads;
        if (!idleRuns.empty()) {
            run = std::move(idleRuns.back());
            idleRuns.pop_back();
        }
        // Made while no other read goes on: none uses it but under this count.
        if (!recent)
            recent = std::make_unique<RecentBlocks>(WorkerThreadCount());
    }
    if (!run)
        run = std::make_unique<PayloadRun>();
    giveback.reachedEnd = walkEnded.load(std::memory_order_acquire) && end == sourceEnd;
    PayloadRun& payloads = *run;
    const size_t firstBlock = i;
    for (int64_t at = position; at < end; ++i) {
        const int64_t start = BlockStart(i);
        const int64_t blockEnd = BlockEnd(i);
        const int64_t next = std::min(blockEnd, end);
        // Only the blocks at the ends of a read are wanted by another.
        const bool edge = i < firstBlock + 2 || i + 2 >= endBlock;
        if (edge && recent->CopyOut(i, at - start, next - at, out)) {
            // Expanded for another piece a moment ago.
        } else if (start == at && blockEnd <= end) {
            // Wholly wanted: straight into the buffer.
            if (!ExpandChecked(i, payloads.Payload(*this, i, endBlock), out))
                return -1;
            if (edge)
                recent->Keep(i, out, blockEnd - start);
        } else {
            // Wanted in part: expanded into a slot of the recent blocks, for the other part's read.
            std::unique_ptr<char[]> spare;
            char* room = recent->Fill();
            if (room == nullptr) {
                spare = std::make_unique<char[]>(size_t(kMaxBlockText));
                room = spare.get();
            }
            if (!ExpandChecked(i, payloads.Payload(*this, i, endBlock), room)) {
                if (!spare)
                    recent->Drop(room);
                return -1;
            }
            std::memcpy(out, room + (at - start), size_t(next - at));
            if (!spare)
                recent->Hold(room, i);
        }
        out += next - at;
        at = next;
    }
    return end - position;
}

int64_t BlockContainerReader::SourceSize() const
{
    if (!open)
        return -1;
    // While the blocks are still being followed, as much text as the file's blocks could hold: the
    // pieces beyond the text's end find nothing there.
    if (assumedLayout && !walkEnded.load(std::memory_order_acquire))
        return (file->GetSize() / kBlockHeaderSize + 1) * kMaxBlockText;
    return sourceEnd;
}

// ---- BlockContainerWriter

// With more than one thread the blocks are compressed side by side while the text of the next ones
// comes in. A block's text goes into the next free slot of a ring; helper threads take the filled
// slots in order, compress them and checksum their payloads; the writing thread scrambles and
// writes the finished slots at the front of the ring as they come, so the file gets the blocks in
// order, scrambled by the one keystream that runs through it: the bytes of one thread. Only the
// writing thread touches the file, the keystream and the pending error. It waits only when the ring
// is full, and then compresses the next block no helper has taken, so every block goes out even
// when no helper thread could be started. A block is compressed into its thread's room and, when
// that gains, copied back over its text: the ring holds each block once.
class BlockContainerWriter::CompressionRing {
public:
    CompressionRing(BlockContainerWriter& owner, int32_t helpers)
        : writer(owner),
          // Not cleared: a slot is written before it is read, and clearing 3 MB made every save of a
          // small base cost milliseconds more (and made the system back every page of it).
          texts(std::make_unique_for_overwrite<uint8_t[]>(size_t(kSlots) * kMaxBlockText)),
          rooms(std::make_unique_for_overwrite<uint8_t[]>(size_t(helpers + 1) * kRoom)),
          writerRoom(size_t(helpers))
    {
        // Beside the worker pool: the pool's workers make the text of the cards meanwhile.
        helperTasks.Start(helpers, [this](int32_t helper) { HelperLoop(size_t(helper)); },
                          BackgroundTasks::Threads::besidePool);
    }

    ~CompressionRing()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        work.notify_all();
        try {
            helperTasks.Wait();
        } catch (...) {
            // The helpers keep what a compression throws for the writing thread; nothing else is expected.
        }
    }

    CompressionRing(const CompressionRing&) = delete;
    CompressionRing& operator=(const CompressionRing&) = delete;

    // Takes the text of the blocks, in order; false when a write failed.
    [[nodiscard]] bool Append(const uint8_t* bytes, int64_t n)
    {
        while (n > 0) {
            // The slot of the block being begun must have been written.
            if (filling == 0 && published - written >= kSlots && !WaitWritten(published - kSlots + 1))
                return false;
            int64_t take = std::min<int64_t>(n, kMaxBlockText - filling);
            std::memcpy(Text(published) + filling, bytes, size_t(take));
            filling += int32_t(take);
            bytes += take;
            n -= take;
            if (filling == kMaxBlockText && !Publish())
                return false;
        }
        return true;
    }

    // Hands on the last block, which may be short, and writes every block; false when a write failed.
    [[nodiscard]] bool Finish()
    {
        if (filling > 0 && !Publish())
            return false;
        work.notify_all();
        return WaitWritten(published);
    }

private:
    struct Slot {
        int32_t textLength = 0;
        int32_t payloadLength = 0;  // of the compressed form, or of the text when stored
        uint16_t checksum = 0;
        char method = kMethodStored;
    };

    // 6 MB of text in flight: several pieces of the cards' text, so that the helpers go on while
    // the writing thread waits for the next piece or writes, and while the block at the front waits
    // for a helper that the system has put aside for the threads making the text. With 1.5 MB the
    // ring was full a thousand times in a 10M-line save and the helpers waited a fifth of their time.
    static constexpr int32_t kSlots = 512;
    // A compressed block is kept only when it is shorter than its text: room for one byte less
    // than the longest text is enough, and a block that does not fit is stored.
    static constexpr size_t kRoom = size_t(kMaxBlockText) - 1;
    // The writing thread writes the finished blocks at most this many bytes at a time.
    static constexpr size_t kWriteBytes = 512 * 1024;
    // Sleeping helpers are woken once this many blocks wait: each wake-up is a system call of the
    // writing thread, and a helper woken goes on while blocks wait.
    static constexpr int64_t kWakeAfter = 8;

    uint8_t* Text(int64_t block) { return texts.get() + size_t(block % kSlots) * kMaxBlockText; }
    std::span<uint8_t> Room(size_t thread) { return std::span<uint8_t>(rooms.get() + thread * kRoom, kRoom); }

    [[nodiscard]] bool Publish()
    {
        std::unique_lock<std::mutex> lock(mutex);
        slots[size_t(published % kSlots)].textLength = filling;
        ++published;
        filling = 0;
        if (idle > 0 && published - taken >= kWakeAfter)
            work.notify_one();
        return WriteFinished(lock);
    }

    // Compresses a block in the thread's room and checksums its payload, without the lock; what it
    // throws (memory ran short) is returned.
    std::exception_ptr Compress(int64_t block, size_t thread) noexcept
    {
        try {
            Slot& slot = slots[size_t(block % kSlots)];
            std::span<uint8_t> text(Text(block), size_t(slot.textLength));
            const std::span<uint8_t> room = Room(thread);
            int32_t length = CompressBlock(room, text);
            // Stored when compression fails or gains nothing.
            slot.method = kMethodStored;
            if (length > 0 && length < slot.textLength) {
                slot.method = kMethodFormatT;
                std::memcpy(text.data(), room.data(), size_t(length));
                text = text.first(size_t(length));
            }
            slot.payloadLength = int32_t(text.size());
            slot.checksum = BlockChecksum(text);
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }

    // With the lock held: the block compressed and its thrown exception.
    void MarkFinished(int64_t block, std::exception_ptr thrown)
    {
        if (thrown && !failure)
            failure = thrown;
        finished[size_t(block % kSlots)] = 1;
        if (writerWaits && block == written)
            progress.notify_one();
    }

    void HelperLoop(size_t helper)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (true) {
            while (!stopping && taken >= published) {
                ++idle;
                work.wait(lock);
                --idle;
            }
            if (stopping)
                return;
            int64_t block = taken++;
            lock.unlock();
            std::exception_ptr thrown = Compress(block, helper);
            lock.lock();
            MarkFinished(block, thrown);
        }
    }

    // With the lock held, released while writing: writes the finished blocks at the front of the
    // ring. Throws again what a compression threw.
    [[nodiscard]] bool WriteFinished(std::unique_lock<std::mutex>& lock)
    {
        if (failure)
            std::rethrow_exception(failure);
        int64_t end = written;
        while (end < published && finished[size_t(end % kSlots)] != 0)
            ++end;
        if (end == written)
            return true;
        lock.unlock();
        bool ok = true;
        for (int64_t b = written; b < end; ++b) {
            const Slot& slot = slots[size_t(b % kSlots)];
            writer.AppendBlock(slot.method, std::span<const uint8_t>(Text(b), size_t(slot.payloadLength)), slot.checksum);
            if (writer.output.size() >= kWriteBytes)
                ok = writer.WriteOutput() && ok;
        }
        ok = writer.WriteOutput() && ok;
        lock.lock();
        for (int64_t b = written; b < end; ++b)
            finished[size_t(b % kSlots)] = 0;
        written = end;
        return ok;
    }

    // Until the blocks below `target` are written (the writing thread): writes what is finished,
    // compresses a block no helper has taken, or waits for a helper to finish the front one.
    [[nodiscard]] bool WaitWritten(int64_t target)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (written < target) {
            if (!WriteFinished(lock))
                return false;
            if (written >= target || finished[size_t(written % kSlots)] != 0)
                continue;
            if (taken < published) {
                int64_t block = taken++;
                lock.unlock();
                std::exception_ptr thrown = Compress(block, writerRoom);
                lock.lock();
                MarkFinished(block, thrown);
                continue;
            }
            writerWaits = true;
            progress.wait(lock);
            writerWaits = false;
        }
        return true;
    }

    BlockContainerWriter& writer;
    std::unique_ptr<uint8_t[]> texts;       // kSlots blocks of text
    std::unique_ptr<uint8_t[]> rooms;       // room for CompressBlock, one for each thread
    const size_t writerRoom;                // the writing thread's room (the helpers' are 0 ... helpers - 1)
    std::array<Slot, kSlots> slots;
    int32_t filling = 0;  // text bytes in the block `published` (the writing thread's)
    std::mutex mutex;     // guards what follows
    std::condition_variable work;      // helpers wait for a block
    std::condition_variable progress;  // the writing thread waits for the front block
    std::array<uint8_t, kSlots> finished{};  // by slot: compressed, not yet written
    int64_t published = 0;  // blocks below it have all their text
    int64_t taken = 0;      // blocks below it are compressed or being compressed
    int64_t written = 0;    // blocks below it are in the file, their slots free
    int32_t idle = 0;       // helpers waiting for a block
    bool writerWaits = false;
    bool stopping = false;
    std::exception_ptr failure;  // the first a compression threw
    BackgroundTasks helperTasks;  // last: ended before the rest goes
};

BlockContainerWriter::BlockContainerWriter() : file(NewByteFile())
{
}

BlockContainerWriter::~BlockContainerWriter()
{
    // Left by an exception (memory ran short midway), the text is incomplete: it is dropped. So is
    // a file whose last blocks could not be compressed for want of memory.
    if (std::uncaught_exceptions() == 0) {
        try {
            (void)Close();
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    ring.reset();
    if (file != nullptr)
        file->Discard();
}

bool BlockContainerWriter::Open(const char* path, char variant, bool compressBlocks, std::string_view password,
                                uint32_t headerWord)
{
    (void)Close();
    int32_t variantIndex = VariantIndex(uint8_t(variant));
    if (file == nullptr || BufferCapacity() == 0 || variantIndex < 0 || !file->OpenForWrite(path))
        return false;
    compress = compressBlocks;
    writeFailed = false;
    pending.text.clear();
    output.clear();
    ringHelpers = compress && WorkerThreadCount() > 1 ? WorkerThreadCount() - 1 : 0;

    uint8_t header[kContainerHeaderSize] = {};
    std::memcpy(header, kMagic, sizeof kMagic);
    std::memcpy(header + 5, kVersionDigits, sizeof kVersionDigits);
    header[11] = password.empty() ? 'o' : 'x';
    header[12] = 'm';
    header[13] = uint8_t(variant);
    header[14] = compress ? uint8_t(kMethodFormatZ) : uint8_t(kMethodStored);
    header[15] = uint8_t(kPoolMode);
    stream.Reset();
    stream.SeedFromClock();
    ByteScrambler::State key = stream.SaveState(kStateMask);
    for (int32_t i = 0; i < 3; ++i)
        PutU32(header + 20 + 4 * i, key[size_t(i)], ByteOrder::bigEndian);
    PutU32(header + 32, headerWord, ByteOrder::bigEndian);
    KeyStream(stream, key, variantIndex, password, 0, true);
    if (file->Write(header, kContainerHeaderSize) != kContainerHeaderSize)
        writeFailed = true;

    StartOutput(ByteOrderMarkChoice::omit);
    ByteScrambler random;
    random.SeedFromClock();
    int32_t length = kRandomLineLength + (random.NextByte() & kRandomLineSpread);
    char line[kRandomLineLength + kRandomLineSpread];
    for (int32_t i = 0; i < length; ++i)
        line[i] = random.NextPrintable();
    PutTextBytes(line, length);
    EndRow();
    PutTextBytes(kCheckWord.data(), int32_t(kCheckWord.size()));
    EndRow();
    return true;
}

bool BlockContainerWriter::WriteOut(const char* bytes, int64_t n)
{
    if (ring != nullptr) {
        if (!writeFailed && !ring->Append(reinterpret_cast<const uint8_t*>(bytes), n))
            writeFailed = true;
        return !writeFailed;
    }
    const int64_t batch = int64_t(kBlocksPerBatch) * kMaxBlockText;
    if (ringHelpers > 0 && int64_t(pending.text.size()) + n >= batch) {
        // A text of more than a batch has its blocks compressed side by side from here on, the
        // batch's text first. A smaller one is compressed at its end on the worker pool: the ring's
        // megabytes and its helpers cost a small base more than its compression.
        ring = std::make_unique<CompressionRing>(*this, std::exchange(ringHelpers, 0));
        if (!ring->Append(pending.text.data(), int64_t(pending.text.size())))
            writeFailed = true;
        // The ring holds the text from here on: the batch's room goes.
        pending.text = {};
        return WriteOut(bytes, n);
    }
    while (n > 0 && !writeFailed) {
        int64_t take = batch - int64_t(pending.text.size());
        if (take > n)
            take = n;
        // Room as the text comes, up to a batch: a small base never takes the whole batch's.
        if (pending.text.capacity() < pending.text.size() + size_t(take))
            pending.text.reserve(std::min(size_t(batch), std::max(2 * pending.text.capacity(), pending.text.size() + size_t(take))));
        pending.text.insert(pending.text.end(), reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + take);
        bytes += take;
        n -= take;
        if (int64_t(pending.text.size()) == batch && !EmitBlocks())
            writeFailed = true;
    }
    return !writeFailed;
}

int32_t BlockContainerWriter::BlockCount(const Batch& batch)
{
    return int32_t((int64_t(batch.text.size()) + kMaxBlockText - 1) / kMaxBlockText);
}

int32_t BlockContainerWriter::PrepareBatch(Batch& batch)
{
    const int32_t blocks = BlockCount(batch);
    batch.compressedLengths.assign(size_t(blocks), 0);
    batch.compressed.resize(size_t(CompressBlockBound(kMaxBlockText)) * size_t(blocks));
    return blocks;
}

void BlockContainerWriter::CompressBatchBlock(Batch& batch, int32_t b)
{
    // Blocks are cut at every kMaxBlockText bytes of text whatever the batch, and each is compressed
    // on its own, so the blocks are the same on any number of threads and whichever thread asks for
    // them; only the scrambling, which runs through the file, goes block by block in order.
    const size_t room = size_t(CompressBlockBound(kMaxBlockText));
    batch.compressedLengths[size_t(b)] =
        CompressBlock(std::span<uint8_t>(batch.compressed.data() + room * size_t(b), room), BlockText(batch, b));
}

bool BlockContainerWriter::WriteBatch(const Batch& batch)
{
    const int32_t blocks = BlockCount(batch);
    const size_t room = size_t(CompressBlockBound(kMaxBlockText));
    for (int32_t b = 0; b < blocks; ++b) {
        char method = kMethodStored;
        std::span<const uint8_t> data = BlockText(batch, b);
        int32_t length = compress ? batch.compressedLengths[size_t(b)] : 0;
        // Stored when compression fails or gains nothing.
        if (length > 0 && length < int32_t(data.size())) {
            method = kMethodFormatT;
            data = std::span<const uint8_t>(batch.compressed.data() + room * size_t(b), size_t(length));
        }
        AppendBlock(method, data, BlockChecksum(data));
    }
    return WriteOutput();
}

bool BlockContainerWriter::EmitBlocks()
{
    if (pending.text.empty())
        return true;
    if (compress)
        RunTasks(PrepareBatch(pending), [this](int32_t b) { CompressBatchBlock(pending, b); });
    bool written = WriteBatch(pending);
    pending.text.clear();
    return written;
}

std::span<const uint8_t> BlockContainerWriter::BlockText(const Batch& batch, int32_t b)
{
    size_t start = size_t(b) * size_t(kMaxBlockText);
    return std::span<const uint8_t>(batch.text).subspan(start, std::min(batch.text.size() - start, size_t(kMaxBlockText)));
}

void BlockContainerWriter::AppendBlock(char method, std::span<const uint8_t> data, uint16_t checksum)
{
    const size_t at = output.size();
    output.resize(at + kBlockHeaderSize + data.size());
    uint8_t* block = output.data() + at;
    for (int32_t i = 0; i < 3; ++i)
        block[i] = uint8_t(kBlockMarker[i]) ^ stream.NextByte();
    block[3] = uint8_t(method) ^ stream.NextByte();
    PutU16(block + 4, uint16_t(data.size()), ByteOrder::bigEndian);
    PutU16(block + 6, checksum, ByteOrder::bigEndian);
    std::memcpy(block + kBlockHeaderSize, data.data(), data.size());
    stream.XorStream(std::span<uint8_t>(block + kBlockHeaderSize, data.size()));
}

bool BlockContainerWriter::WriteOutput()
{
    const int64_t n = int64_t(output.size());
    bool written = n == 0 || file->Write(output.data(), n) == n;
    output.clear();
    return written;
}

bool BlockContainerWriter::Close()
{
    if (!IsOpen())
        return !HasFailed() && !writeFailed;
    bool written = FinishOutput() && !writeFailed && (ring != nullptr ? ring->Finish() : EmitBlocks());
    ring.reset();
    ringHelpers = 0;
    stream.Wipe();
    if (!written) {
        writeFailed = true;
        file->Discard();
        return false;
    }
    file->SetSize();
    file->Close();
    return !file->HasFailed();
}

}  // namespace vek
