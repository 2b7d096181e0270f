// TextStreams: the file text writer and reader, and the writer into chunks of memory.
#include "foundation/streams/TextStreams.h"

#include <climits>
#include <exception>
#include <cstring>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/strings/CodePages.h"
#include "foundation/messages/PendingError.h"

namespace vek {

namespace {

// Only this many leading bytes are read for DetectCharSet, into a buffer on the stack in
// FileTextReader::Open.
constexpr int32_t kSampleBytes = 4000;
// The chunk list of ChunkedTextWriter grows by this many entries at a time: 0, then 16, then 32.
constexpr int32_t kChunkListStep = 16;
// Upper bound for one block request here. Larger sizes are refused before the cast to int32_t that
// MemAlloc takes.
constexpr int64_t kLargestBlock = INT32_MAX - 64;

}  // namespace

// ---- FileTextWriter

FileTextWriter::FileTextWriter() : file(NewByteFile())
{
}

// With no exception in flight, the writer closes normally and the result of Close is dropped.
FileTextWriter::~FileTextWriter()
{
    // Left by an exception (memory ran short midway), the text is incomplete: it is dropped, never
    // flushed out and put in place of the old file.
    if (std::uncaught_exceptions() > 0) {
        if (file != nullptr)
            file->Discard();
        return;
    }
    (void)Close();
}

bool FileTextWriter::Open(const char* path, int32_t flags)
{
    (void)Close();
    // Any file already open is closed first. A writer whose buffer capacity is 0 is never opened.
    if (file == nullptr || BufferCapacity() == 0)
        return false;
    bool append = (flags & kTextFileAppend) != 0;
    if (!(append ? file->OpenForAppend(path) : file->OpenForWrite(path)))
        return false;
    // Appending to a file that holds text adds no second mark.
    bool mark = (flags & kTextFileNoByteOrderMark) == 0 && !(append && file->GetSize() != 0);
    StartOutput(mark ? ByteOrderMarkChoice::write : ByteOrderMarkChoice::omit);
    return true;
}

bool FileTextWriter::WriteOut(const char* bytes, int64_t n)
{
    // Succeeds only when the file took all n bytes. A short write counts as a failure.
    return file != nullptr && file->Write(bytes, n) == n;
}

bool FileTextWriter::Close()
{
    // A closed writer only reports whether an earlier step failed, so Close called again after a
    // failure still returns false.
    if (!IsOpen())
        return !HasFailed();
    bool written = FinishOutput();
    // When the buffered output could not be written out, the file is discarded rather than closed,
    // so the failed output is never put in place.
    if (!written) {
        file->Discard();
        return false;
    }
    // A shorter rewrite leaves no tail of the old text.
    file->SetSize();
    file->Close();
    return !file->HasFailed();
}

// ---- FileTextReader

FileTextReader::FileTextReader() : file(NewByteFile())
{
    // The buffer starts at kBufferSize bytes and is freed in the destructor. Refill may swap it
    // for a larger one.
    buffer = static_cast<char*>(MemAlloc(kBufferSize));
    if (file == nullptr || buffer == nullptr) {
        SetOutOfMemoryError();
        return;
    }
    capacity = kBufferSize;
    // All three input pointers at the buffer's start mean no input yet.
    inputStart = readPosition = inputEnd = buffer;
}

FileTextReader::~FileTextReader()
{
    Close();
    MemFree(buffer);
}

bool FileTextReader::Open(const char* path)
{
    Close();
    if (file == nullptr || buffer == nullptr || !file->OpenForRead(path))
        return false;
    char sample[kSampleBytes];
    // got may be smaller than the sample when the file is short, and DetectCharSet sees only those
    // bytes.
    int64_t got = file->Read(sample, kSampleBytes);
    int32_t markLength = 0;
    int32_t detected = DetectCharSet(sample, int32_t(got), markLength);
    // Reading restarts just after any byte-order mark, whose length DetectCharSet returns, so the
    // sampled bytes are read again by Refill.
    file->SetPosition(markLength);
    // An id up to kEncodingUtf16Be is always taken. A higher id replaces the encoding only when
    // the caller's encoding is at most kEncodingUtf16Be. A negative id leaves it unchanged.
    if (detected >= 0 && detected <= kEncodingUtf16Be)
        SetEncoding(detected);
    else if (detected > kEncodingUtf16Be && Encoding() >= 0 && Encoding() <= kEncodingUtf16Be)
        SetEncoding(detected);
    ForgetLine();
    inputStart = readPosition = inputEnd = buffer;
    // sourcePosition is the file offset of inputStart, so it starts past the mark.
    sourcePosition = markLength;
    open = true;
    return true;
}

void FileTextReader::Close()
{
    if (file != nullptr)
        file->Close();
    open = false;
    ForgetLine();
    inputStart = readPosition = inputEnd = buffer;
}

int64_t FileTextReader::Refill()
{
    if (!open)
        return 0;
    ForgetLine();
    // Unread bytes (readPosition to inputEnd) move to the front. sourcePosition advances by the
    // consumed bytes, so it stays the offset of inputStart.
    int64_t kept = inputEnd - readPosition;
    sourcePosition += readPosition - inputStart;
    if (kept > 0 && readPosition != buffer)
        std::memmove(buffer, readPosition, size_t(kept));
    inputStart = readPosition = buffer;
    inputEnd = buffer + kept;
    if (kept == capacity) {
        // One line fills the buffer: it grows, so that the line comes whole.
        int64_t wanted = capacity * 2;
        // Example: a full 10240-byte buffer becomes 20480 bytes, with the 10240 kept bytes copied
        // and 10240 left free for the read. A size above kLargestBlock is handled like a failed
        // allocation.
        char* larger = wanted <= kLargestBlock ? static_cast<char*>(MemAlloc(int32_t(wanted))) : nullptr;
        if (larger == nullptr) {
            // The line cannot be held: reading ends here, with the error.
            SetOutOfMemoryError();
            // All input is marked consumed and the reader closed, so later Refill calls return 0
            // and deliver nothing.
            readPosition = inputEnd;
            open = false;
            file->Close();
            return 0;
        }
        std::memcpy(larger, buffer, size_t(kept));
        MemFree(buffer);
        buffer = larger;
        capacity = wanted;
        inputStart = readPosition = buffer;
        inputEnd = buffer + kept;
    }
    // The read fills the free tail after the kept bytes, and its count extends inputEnd.
    int64_t got = file->Read(buffer + kept, capacity - kept);
    inputEnd = buffer + kept + got;
    return got;
}

void FileTextReader::Seek(int64_t position)
{
    // All buffered input is dropped. The next Refill reads from position, which becomes the offset
    // of inputStart.
    ForgetLine();
    if (file != nullptr)
        file->SetPosition(position);
    inputStart = readPosition = inputEnd = buffer;
    sourcePosition = position;
}

int64_t FileTextReader::ReadSourceAt(int64_t position, char* bytes, int64_t n) const
{
    // Returns -1 while the reader is not open, and likewise in SourceSize.
    return open ? file->ReadAt(position, bytes, n) : -1;
}

int64_t FileTextReader::SourceSize() const
{
    return open ? file->GetSize() : -1;
}

// ---- ChunkedTextWriter

ChunkedTextWriter::ChunkedTextWriter()
{
    (void)NewCurrent(kChunkSize, 0, nullptr);
}

ChunkedTextWriter::~ChunkedTextWriter()
{
    // Frees every filed chunk, then the list, then the current chunk, which Flush never files and
    // keeps at the same time.
    for (int32_t i = 0; i < chunkCount; ++i)
        MemFree(chunks[i].bytes);
    MemFree(chunks);
    MemFree(current);
}

bool ChunkedTextWriter::NewCurrent(int64_t size, int64_t kept, const char* keptBytes)
{
    // A chunk is never smaller than kChunkSize, so a request for 21 bytes still gets 16352.
    if (size < kChunkSize)
        size = kChunkSize;
    char* block = size <= kLargestBlock ? static_cast<char*>(MemAlloc(int32_t(size))) : nullptr;
    if (block == nullptr)
        return false;
    // Kept bytes go to the front and the cursor is placed after them. The previous block is not
    // freed here: the caller files it or frees it.
    if (kept > 0)
        std::memcpy(block, keptBytes, size_t(kept));
    current = block;
    SetBuffer(block, size, block + kept);
    return true;
}

bool ChunkedTextWriter::EnsureChunkSlot()
{
    if (chunkCount < chunkSlots)
        return true;
    // The list holds Chunk values. Existing entries are copied into the larger list before the old
    // one is freed.
    auto* larger = static_cast<Chunk*>(MemAlloc(int32_t(sizeof(Chunk)) * (chunkSlots + kChunkListStep)));
    if (larger == nullptr)
        return false;
    if (chunkCount > 0)
        std::memcpy(larger, chunks, sizeof(Chunk) * size_t(chunkCount));
    MemFree(chunks);
    chunks = larger;
    chunkSlots += kChunkListStep;
    return true;
}

void ChunkedTextWriter::Flush(int64_t room)
{
    // There is no current chunk only when no chunk could be allocated before. A new one is tried,
    // and if that fails too the writer is left with no buffer and marked failed.
    if (current == nullptr) {
        if (!NewCurrent(room, 0, nullptr)) {
            SetBuffer(nullptr, 0, nullptr);
            failed = true;
        }
        return;
    }
    char* old = current;
    int64_t used = Cursor() - BufferStart();
    // Only measures the trailing separators; the cursor is left where it was.
    int64_t kept = TrailingSeparatorBytes();
    if (used - kept > 0) {
        // The list slot and the new chunk are had before the old chunk is filed, so a failure loses
        // nothing (the write that asked for room is then dropped).
        if (!EnsureChunkSlot() || !NewCurrent(kept + room, kept, old + used - kept)) {
            failed = true;
            return;
        }
        // Example: 16352 bytes used, ending in one separator byte, with room 20 asked. The new
        // chunk of 16352 bytes starts with that separator, and the old chunk is filed with 16351
        // bytes.
        chunks[chunkCount++] = {old, used - kept};
        filedBytes += used - kept;
        return;
    }
    // Nothing to file: the chunk stays, replaced by a larger one when one write needs more room.
    if (BufferCapacity() - used < room) {
        // The used bytes move to a block of used + room bytes, at least kChunkSize. The old block
        // is freed only after that succeeded.
        if (NewCurrent(used + room, used, old))
            MemFree(old);
        else
            failed = true;
    }
}

int64_t ChunkedTextWriter::TotalSize() const
{
    return filedBytes + (current == nullptr ? 0 : BufferedBytes().size());
}

char* ChunkedTextWriter::JoinChunks()
{
    int64_t total = TotalSize();
    // More than kLargestBlock bytes cannot be joined into one block.
    if (total > kLargestBlock)
        return nullptr;
    char* block = static_cast<char*>(MemAlloc(int32_t(total)));
    if (block == nullptr)
        return nullptr;
    char* write = block;
    for (int32_t i = 0; i < chunkCount; ++i) {
        std::memcpy(write, chunks[i].bytes, size_t(chunks[i].size));
        write += chunks[i].size;
    }
    // The unfiled bytes of the current chunk come last.
    if (current != nullptr && !BufferedBytes().empty())
        std::memcpy(write, BufferedBytes().data(), BufferedBytes().size());
    return block;
}

}  // namespace vek
