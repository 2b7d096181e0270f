// MemoryByteFile: byte files held in the in-memory file system of headless runs and tests.
#include "foundation/streams/MemoryByteFile.h"

#include <cstring>
#include <exception>
#include <new>

#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"

namespace vek {

// ---- MemoryFileSystem

std::unique_ptr<ByteFile> MakeMemoryByteFile()
{
    // With nothrow new, a shortage of memory gives an empty pointer rather than an exception.
    return std::unique_ptr<ByteFile>(new (std::nothrow) MemoryByteFile());
}

MemoryFileSystem& MemoryFiles()
{
    // A function-local static: built on the first call, with thread-safe initialization by the
    // language, and shared by every caller in the process.
    static MemoryFileSystem system;
    return system;
}

MemoryFileSystem::Node MemoryFileSystem::Find(std::string_view path) const
{
    std::lock_guard lock(mutex);
    // The transparent std::less<> comparator lets the string_view be looked up without building a
    // std::string.
    auto found = files.find(path);
    return found == files.end() ? nullptr : found->second;
}

MemoryFileSystem::Node MemoryFileSystem::FindOrCreate(std::string_view path)
{
    std::lock_guard lock(mutex);
    auto found = files.find(path);
    if (found != files.end())
        return found->second;
    // Created under the same lock as the lookup, so two callers asking for one new path get the
    // same node.
    Node node = std::make_shared<std::string>();
    files.emplace(std::string(path), node);
    return node;
}

void MemoryFileSystem::Replace(std::string_view path, std::string bytes)
{
    // A new node, so that a file open for reading keeps the old bytes, as on a disk.
    Node node = std::make_shared<std::string>(std::move(bytes));
    std::lock_guard lock(mutex);
    files.insert_or_assign(std::string(path), std::move(node));
}

std::optional<std::string> MemoryFileSystem::Get(std::string_view path) const
{
    Node node = Find(path);
    if (!node)
        return std::nullopt;
    // Returns a copy of the bytes; the held node keeps them alive even if the path is replaced
    // meanwhile.
    return *node;
}

void MemoryFileSystem::Put(std::string_view path, std::string_view bytes)
{
    Replace(path, std::string(bytes));
}

bool MemoryFileSystem::Remove(std::string_view path)
{
    std::lock_guard lock(mutex);
    auto found = files.find(path);
    if (found == files.end())
        return false;
    files.erase(found);
    return true;
}

bool MemoryFileSystem::Rename(std::string_view from, std::string_view to)
{
    std::lock_guard lock(mutex);
    auto found = files.find(from);
    if (found == files.end())
        return false;
    Node node = found->second;
    // The node itself moves, so a file open on it keeps working on the same bytes; with from equal
    // to to the file is erased and put back, and the result is true.
    files.erase(found);
    files.insert_or_assign(std::string(to), std::move(node));
    return true;
}

int32_t MemoryFileSystem::FileCount() const
{
    std::lock_guard lock(mutex);
    return int32_t(files.size());
}

void MemoryFileSystem::Clear()
{
    std::lock_guard lock(mutex);
    files.clear();
    // Clearing also lifts any size limit.
    capacity = -1;
}

void MemoryFileSystem::SetCapacity(int64_t bytes)
{
    std::lock_guard lock(mutex);
    capacity = bytes;
}

int64_t MemoryFileSystem::Capacity() const
{
    std::lock_guard lock(mutex);
    return capacity;
}

// ---- MemoryByteFile

MemoryByteFile::~MemoryByteFile()
{
    // Left by an exception (memory ran short midway), the new contents are incomplete.
    if (std::uncaught_exceptions() > 0)
        Discard();
    else
        Close();
}

void MemoryByteFile::Fail(int32_t code)
{
    failed = true;
    // Only the first error is recorded; a later failure marks this file as failed but leaves the
    // pending message as it is.
    if (IsErrorPending())
        return;
    SetErrorCode(code);
    Message& message = GetPendingError().message;
    message.AddFileName(path.c_str());
    message.AddNumber(text::kCancel);
}

bool MemoryByteFile::Start(const char* name)
{
    // Reopening closes first, so a rewrite in progress is committed or dropped before the new path
    // is taken.
    Close();
    failed = false;
    path = name == nullptr ? "" : name;
    position = 0;
    // An empty path or one ending in "/" cannot hold a file here.
    if (path.empty() || path.back() == '/') {
        Fail(message::kCannotOpen);
        return false;
    }
    return true;
}

bool MemoryByteFile::OpenForRead(const char* name)
{
    if (!Start(name))
        return false;
    node = MemoryFiles().Find(path);
    if (!node) {
        Fail(message::kCannotOpen);
        return false;
    }
    mode = Mode::reading;
    return true;
}

bool MemoryByteFile::OpenForWrite(const char* name)
{
    if (!Start(name))
        return false;
    // Close compares against this, so an error raised while the rewrite was open cancels it, while
    // one already pending at open does not.
    errorPendingAtOpen = IsErrorPending();
    fresh.clear();
    mode = Mode::replacing;
    return true;
}

bool MemoryByteFile::OpenForAppend(const char* name)
{
    if (!Start(name))
        return false;
    // Appending creates a missing file and starts at its end; because the node is shared, each
    // write is visible at once.
    node = MemoryFiles().FindOrCreate(path);
    position = int64_t(node->size());
    mode = Mode::appending;
    return true;
}

void MemoryByteFile::Close()
{
    if (mode == Mode::replacing) {
        bool cancelled = !errorPendingAtOpen && IsErrorPending();
        if (cancelled)
            failed = true;
        // The old contents stay in place when the rewrite failed or was cancelled.
        if (!failed)
            MemoryFiles().Replace(path, std::move(fresh));
    }
    Discard();
}

void MemoryByteFile::Discard()
{
    fresh.clear();
    // Clearing alone would keep the capacity; shrinking frees the memory.
    fresh.shrink_to_fit();
    node.reset();
    mode = Mode::closed;
}

int64_t MemoryByteFile::ReadAt(int64_t offset, void* buffer, int64_t n) const
{
    if (mode != Mode::reading || buffer == nullptr || offset < 0)
        return -1;
    int64_t size = int64_t(node->size());
    // Clamped to what remains, without moving the position: offset 8, n 10, size 12 gives 4 bytes;
    // an offset at or past the end gives 0.
    int64_t count = n <= 0 || offset >= size ? 0 : (n < size - offset ? n : size - offset);
    if (count > 0)
        std::memcpy(buffer, node->data() + offset, size_t(count));
    return count;
}

int64_t MemoryByteFile::Read(void* buffer, int64_t n)
{
    if (n <= 0 || buffer == nullptr)
        return 0;
    if (mode != Mode::reading) {
        Fail(message::kReadFailed);
        return 0;
    }
    int64_t size = int64_t(node->size());
    int64_t count = position >= size ? 0 : (n < size - position ? n : size - position);
    if (count > 0)
        std::memcpy(buffer, node->data() + position, size_t(count));
    position += count;
    return count;
}

int64_t MemoryByteFile::Write(const void* bytes, int64_t n)
{
    if (n <= 0)
        return 0;
    // Once a write has failed, every later one fails too, so a partial rewrite is never committed.
    if ((mode != Mode::replacing && mode != Mode::appending) || bytes == nullptr || failed) {
        Fail(message::kWriteFailed);
        return 0;
    }
    std::string& target = Bytes();
    int64_t capacity = MemoryFiles().Capacity();
    // The limit applies to the file's end after the write: with a capacity of 100, position 90 and
    // n 20, the end would be 110 and nothing is written.
    if (capacity >= 0 && position + n > capacity) {
        Fail(message::kWriteFailed);
        return 0;
    }
    // The file only grows here; bytes before the end are overwritten in place.
    if (position + n > int64_t(target.size()))
        target.resize(size_t(position + n));
    std::memcpy(target.data() + position, bytes, size_t(n));
    position += n;
    return n;
}

int64_t MemoryByteFile::GetSize() const
{
    // While rewriting, this is the size of the new contents, not of the file on record.
    return mode == Mode::closed ? 0 : int64_t(Bytes().size());
}

void MemoryByteFile::SetPosition(int64_t offset)
{
    // Only readers can seek; a negative offset becomes 0.
    if (mode == Mode::reading)
        position = offset < 0 ? 0 : offset;
}

void MemoryByteFile::SetSize()
{
    // Cuts the contents at the current position.
    if (mode == Mode::replacing || mode == Mode::appending)
        Bytes().resize(size_t(position));
}

ByteFileStatus MemoryByteFile::StatusOf(const char* name) const
{
    // Works whether or not this file is open; a missing file gives the default status.
    MemoryFileSystem::Node found = name == nullptr ? nullptr : MemoryFiles().Find(name);
    if (!found)
        return {};
    return {ByteFileKind::regular, int64_t(found->size())};
}

}  // namespace vek
