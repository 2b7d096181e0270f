// HandOver: emptying a buffer that one thread fills and another reads, before it is filled again.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace vek {

// A worker fills a buffer, the calling thread reads it, and the worker fills it again: those cache
// lines then lie in the reader's cache, and writing them a field at a time waited for the reader's
// copy at every line (the workers of the open took twice the processor time of one thread). Writing
// over what the buffer held in one sweep first takes each line whole, without waiting. These empty
// the buffer that way; its storage is kept.
template <typename T>
void EmptyForRefill(std::vector<T>& items)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (items.empty())
        return;
    std::memset(static_cast<void*>(items.data()), 0, items.size() * sizeof(T));
    items.clear();
}

inline void EmptyForRefill(std::string& text)
{
    if (text.empty())
        return;
    std::memset(text.data(), 0, text.size());
    text.clear();
}

// The first `used` bytes of a buffer of one's own.
inline void SweepForRefill(void* bytes, size_t used)
{
    if (used > 0)
        std::memset(bytes, 0, used);
}

}  // namespace vek
