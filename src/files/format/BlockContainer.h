// BlockContainerReader and BlockContainerWriter: the scrambled, checksummed block form of base files (".vek").
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/memory/ZeroedPages.h"
#include "foundation/streams/BufferedTextWriter.h"
#include "foundation/streams/ByteScrambler.h"
#include "foundation/streams/TextReader.h"
#include "platform/Threads.h"

namespace vek {

class ByteFile;

// The container's sizes. A block carries at most kMaxBlockText bytes of text before compression and
// at most kMaxBlockPayload bytes on disk, so one block buffer always holds one block.
inline constexpr int32_t kContainerHeaderSize = 40;
inline constexpr int32_t kBlockHeaderSize = 8;
inline constexpr int32_t kMaxBlockPayload = 13999;
inline constexpr int32_t kMaxBlockText = 12000;

// The 16-bit checksum of a block's plain payload: per byte, rotate right by one bit, then XOR the byte.
uint16_t BlockChecksum(std::span<const uint8_t> bytes);

// From what size of file a reader on several threads follows the blocks on a thread of its own
// while the text is read (the program's own is 4 MB). Tests set it (0: the program's own), down to a
// byte, to have small files read so.
void SetContainerWalkAsideBytes(int64_t bytes);

// Reads the sectioned text out of a block container (kinds 1-3): the header gives the scrambler's
// key field and variant. Open follows the blocks in file order (the keystream runs through the file;
// for a large file on several threads, on a thread of its own while the text is read, the readers
// waiting for the blocks they need) and places their text: every writer cuts a block at every
// kMaxBlockText bytes, so block i's text starts at i x kMaxBlockText, and each block is checked as it
// is expanded. A block that is not as placed has them all checked and measured side by side on the
// worker threads, which find where each block's text lies without expanding it, and the reading
// thread reads the rest alone. The text is delivered line by line as by any TextReader (a line longer
// than the buffer grows it), a block expanded at a time, and other threads can read it at any
// position (ReadSourceAt), as a text file's bytes, expanding the blocks they read.
// The text ends before the first block that is not whole, and the unread bytes of its last line are
// never handed out: the block's error is told once the lines before it have been read, as if the
// blocks were read one after another. The byte layout is in BlockContainer.cpp.
//
// Errors: 3811 for a damaged header or block (a bad marker in a file without password, a length
// beyond 13999 or beyond the file, a checksum that does not match, a compressed block that does not
// expand within kMaxBlockText bytes), 3814 for a bad marker in a password file (the password is
// wrong). The first error ends the input; no byte is read outside the buffers.
class BlockContainerReader final : public TextReader {
public:
    // Called once when a block fails after the sections began, with the error and the last whole
    // line read. The input ends there either way; the handler decides what becomes of what was read
    // (to give it up it sets the pending error, which stops the section reader).
    using DamageHandler = std::function<void(int32_t error, int64_t line)>;

    BlockContainerReader();
    ~BlockContainerReader() override;

    // Opens the file, reads the header and the text up to and including the check line ("vekmagic").
    // The password is mixed into the keystream only when the header says the file has one. False
    // when the file cannot be opened (its error pending) or Error() is set.
    [[nodiscard]] bool Open(const char* path, std::string_view password);
    void Close();
    void SetDamageHandler(DamageHandler handler) { onDamage = std::move(handler); }

    // 0, 3811 (damaged) or 3814 (wrong password).
    int32_t Error() const { return error; }
    // The line (counted as LineCount counts) of the first NUL byte in the blocks handed to the line
    // reader so far, 0 for none. No text of a base holds one: the reader of the base refuses the file
    // at that line, as it refuses a text base with one.
    int64_t NulLine() const
    {
        return nulOffset >= 0 && handedBlocks > 0 && nulOffset < BlockEnd(handedBlocks - 1) ? nulLine : 0;
    }
    // The header's version (yyyymmdd) and whether it says the file has a password.
    int32_t Version() const { return version; }
    bool HasPassword() const { return passwordFile; }

    int64_t Refill() override;
    // Any position of the text read whole (the bytes before a damaged block up to their last line end).
    void Seek(int64_t position) override;
    int64_t ReadSourceAt(int64_t position, char* buffer, int64_t n) const override;
    int64_t SourceSize() const override;

private:
    struct Block;
    class BlockTable;
    class RecentBlocks;
    class PayloadRun;

    // Follows the blocks through the file and places their text by their numbers, on several
    // threads (on a thread of its own for a large file, while the text is read); on one thread each
    // block is checked as it is handed out.
    void ReadBlocks();
    // Follows the blocks and the keystream through the file up to the first block whose marker or
    // length is bad (its error into `damage`), and ends the walk.
    void WalkBlocks();
    // The walk's end where the text is placed by the blocks' numbers: the last block measured, the
    // text's end known; or the layout broken when the last block is not whole or the walk met damage.
    void PlaceLastBlock();
    // Whether block i was found, waiting for the walk as far as it must go.
    bool HaveBlock(size_t i) const;
    void WaitForWalkEnd() const;
    // What the walk threw (memory ran short), thrown again on the reading thread.
    void ThrowWalkFailure() const;
    // Checks and measures every block side by side; keeps the blocks that are whole, with where their
    // text ends, the error of the first that is not, and the first NUL byte.
    void CheckAllBlocks();
    // Block i's text into `out` (room for its text as placed), checked: false when the payload could
    // not be read, its checksum or method is wrong, or it does not expand to its place's length
    // without a NUL byte.
    bool ExpandAsPlaced(size_t i, const uint8_t* payload, char* out) const;
    // ExpandAsPlaced, and a block not as placed marks the layout broken (false).
    bool ExpandChecked(size_t i, const uint8_t* payload, char* out) const;
    // The text length of block i from its payload read and unscrambled (null: it could not be read),
    // checked and measured without expanding it, and where its first NUL byte is (-1 for none); -1
    // when the block is not whole.
    int32_t MeasureBlock(size_t i, const uint8_t* payload, int32_t& nul) const;
    // The payload of block i, read and unscrambled; false when it cannot be read.
    bool ReadPayload(size_t i, uint8_t* payload) const;
    // The payload of block i, read as it lies in the file, unscrambled in place.
    void Unscramble(size_t i, uint8_t* payload) const;
    // The blocks first to end - 1 as they lie in the file from the first's payload on (their headers
    // between), their payloads unscrambled in place.
    void UnscrambleRun(size_t first, size_t end, uint8_t* run) const;
    // The text of block i, whole, into `out` (room for its text).
    void ExpandInto(size_t i, char* out) const;
    // The same from its payload read and unscrambled (null: it could not be read).
    void ExpandPayload(size_t i, const uint8_t* payload, char* out) const;
    // Where the text of block i (one that was found) starts and ends; the end of the last block
    // walked so far waits for the walk to show whether it is the last.
    int64_t BlockStart(size_t i) const;
    int64_t BlockEnd(size_t i) const;
    // Appends the text of the next block to the buffer; false at the end of the whole blocks.
    bool NextBlock(int64_t& added);
    void Fail(int32_t code);
    bool EnsureRoom(int64_t kept);
    char* TextBuffer() const { return reinterpret_cast<char*>(text->Get()); }
    uint8_t* ReadingPayload() const;

    std::unique_ptr<ByteFile> file;
    ByteScrambler stream;      // at the first block: every block's keystream is marked from it
    ByteScrambler walkStream;  // the walk's, run on through the file
    DamageHandler onDamage;
    std::unique_ptr<BlockTable> blocks;  // the blocks that are whole, in order
    std::vector<int64_t> blockEnds; // where the text of each ends, once they were checked all
    // The text buffer: unread text at the front, room behind.
    std::unique_ptr<ZeroedPages> text;
    // Room for a payload on the reading thread, made on its first block.
    mutable std::unique_ptr<ZeroedPages> readingPayload;
    // ReadSourceAt's working buffers, made by the first of the reads going on at a time and
    // released by the last once a read reached the text's end: the base grows on after the pieces
    // were read, and held to the close they came on top of its largest size.
    mutable std::mutex runsMutex;
    mutable std::unique_ptr<RecentBlocks> recent;  // what ReadSourceAt expanded last
    mutable std::vector<std::unique_ptr<PayloadRun>> idleRuns;  // kept between the reads
    mutable int32_t activeReads = 0;
    mutable bool readsReachedEnd = false;
    size_t handedBlocks = 0;        // the blocks handed to the line reader so far
    // The text other threads may read: the last line end before a damaged block (set by the walk's
    // end while the layout is assumed).
    int64_t sourceEnd = 0;
    int32_t damage = 0;             // the error of the block after the whole ones, told when they are read
    int64_t nulOffset = -1;         // the first NUL byte of the text, and its line
    // The blocks' text placed by their numbers, not yet checked (each is as it is expanded).
    bool assumedLayout = false;
    // A block was found not as placed (by any thread); the places are then checked anew.
    mutable std::atomic<bool> layoutBroken{false};
    // Held by other threads while they read the text; the reading thread takes it alone to place the
    // blocks anew.
    mutable std::shared_mutex layoutMutex;
    // The walk: on a thread of its own for a large file on several threads.
    mutable std::mutex walkMutex;
    mutable std::condition_variable walkProgress;  // more blocks were found, or the walk ended
    std::atomic<bool> walkEnded{false};
    std::atomic<bool> walkStopping{false};
    std::exception_ptr walkFailure;
    JoinedThread walkThread;
    int32_t error = 0;
    int64_t nulLine = 0;
    int32_t version = 0;
    bool passwordFile = false;
    bool open = false;
    bool sectionsBegan = false;
    bool ended = false;
};

// Writes a base's sectioned text as a block container: the header, the line of random characters,
// the check line, and then every kMaxBlockText bytes of text as one block (compressed when asked for
// and smaller so, else stored). The file goes through the program's one saving path (ByteFile): the
// old file is replaced only by a Close after which everything was written. With more than one
// worker thread the blocks are compressed side by side on threads beside the worker pool while the
// text comes in; the file gets the same bytes as on one thread.
class BlockContainerWriter final : public BufferedTextWriter {
public:
    BlockContainerWriter();
    // Closes (a writer left by an exception drops its file).
    ~BlockContainerWriter() override;

    // The variant letter ("N", "B" or "U"), compression of the blocks, the base's password (empty:
    // none, the header says "o") and the reserved header word. False when the file cannot be opened
    // (its error pending).
    [[nodiscard]] bool Open(const char* path, char variant, bool compress, std::string_view password,
                            uint32_t headerWord);
    // Writes the last block and puts the file in place; false when anything failed (the old file stays).
    [[nodiscard]] bool Close();

private:
    class CompressionRing;

    // The text of up to kBlocksPerBatch blocks and, once compressed, their compressed forms.
    struct Batch {
        std::vector<uint8_t> text;
        std::vector<uint8_t> compressed;  // room for CompressBlock, a block's worth per block
        std::vector<int32_t> compressedLengths;
    };

    [[nodiscard]] bool WriteOut(const char* bytes, int64_t n) override;
    // Compresses the pending text's blocks and writes them in order.
    [[nodiscard]] bool EmitBlocks();
    static int32_t BlockCount(const Batch& batch);
    // Sizes the batch's room for its compressed blocks; the number of blocks.
    static int32_t PrepareBatch(Batch& batch);
    static void CompressBatchBlock(Batch& batch, int32_t block);
    [[nodiscard]] bool WriteBatch(const Batch& batch);
    static std::span<const uint8_t> BlockText(const Batch& batch, int32_t block);
    // Appends one block, header and payload scrambled, to `output`; the checksum is of `data`.
    void AppendBlock(char method, std::span<const uint8_t> data, uint16_t checksum);
    // Writes `output` and empties it; false when the write failed.
    [[nodiscard]] bool WriteOutput();

    // Blocks compressed in one go on one thread: the file is written a batch at a time.
    static constexpr int32_t kBlocksPerBatch = 64;

    std::unique_ptr<ByteFile> file;
    ByteScrambler stream;
    Batch pending;                    // the next blocks, being filled (one thread, or stored blocks)
    std::unique_ptr<CompressionRing> ring;  // the blocks being compressed, with more than one thread
    int32_t ringHelpers = 0;          // the ring's helpers, once the text outgrows a batch
    std::vector<uint8_t> output;      // scrambled blocks on their way to the file
    bool compress = true;
    bool writeFailed = false;
};

}  // namespace vek
