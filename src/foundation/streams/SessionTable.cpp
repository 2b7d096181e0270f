// SessionTable: setting, finding, touching and expiring the entries of a session table.
#include "foundation/streams/SessionTable.h"

#include <cstring>
#include <new>

#include "foundation/services/Clock.h"
#include "foundation/strings/String.h"

namespace vek {

namespace {

// A null text counts as empty.
const char* TextOrEmpty(const char* text) { return text ? text : ""; }

void FreeEntryText(HeapText& text) { SetHeapText(text, nullptr); }

}  // namespace

SessionTable::SessionTable(uint64_t limitMs, SessionChangeCallback callback)
    : entries(int32_t(sizeof(Entry))),
      callback(callback),
      limitMs(limitMs != 0 ? limitMs : kDefaultLimitMs)
{
}

SessionTable::~SessionTable() { Clear(); }

SessionTable::Entry* SessionTable::EntryAt(int32_t index)
{
    return index >= 0 && index < count ? static_cast<Entry*>(entries.At(index)) : nullptr;
}

const SessionTable::Entry* SessionTable::EntryAt(int32_t index) const
{
    return index >= 0 && index < count ? static_cast<const Entry*>(entries.At(index)) : nullptr;
}

int32_t SessionTable::IndexOf(const char* key) const
{
    auto found = keyIndex.find(std::string_view(TextOrEmpty(key)));
    return found != keyIndex.end() ? found->second : -1;
}

int64_t SessionTable::Now() const { return CurrentTimeMs(); }

bool SessionTable::IsExpired(int64_t stampMs, int64_t now) const
{
    int64_t elapsed = now - stampMs;
    return elapsed > 0 && uint64_t(elapsed) > limitMs;
}

void SessionTable::Tell(int32_t event, const Entry& entry) const
{
    if (!callback)
        return;
    SessionChange change;
    change.event = event;
    change.key = entry.key;
    change.value = entry.value;
    change.extra = entry.extra;
    callback(change);
}

void SessionTable::Set(const char* key, const char* value, const char* extra)
{
    int64_t now = Now();
    if (Entry* entry = EntryAt(IndexOf(key))) {
        bool hadExtra = entry->extra != nullptr;
        SetHeapText(entry->value, value);
        SetHeapText(entry->extra, extra);
        entry->stampMs = now;
        entry->sequence = ++lastSequence;
        if (now < oldestStampMs)
            oldestStampMs = now;
        if (!hadExtra && entry->extra)
            Tell(SessionChange::kGainedExtra, *entry);
        return;
    }
    // Every new browser session adds an entry: idle ones go first, and when the table is full the one
    // idle longest makes room, so that no stream of new keys can grow it without bound.
    Expire();
    if (count >= maxEntries)
        RemoveAt(LeastRecentIndex());
    Entry fresh;
    fresh.key = NewHeapText(key);
    fresh.value = NewHeapText(value);
    fresh.extra = NewHeapText(extra);
    fresh.stampMs = now;
    fresh.sequence = ++lastSequence;
    auto lost = [](HeapText copy, const char* text) { return !copy && text && *text; };
    void* slot = nullptr;
    if (!lost(fresh.key, key) && !lost(fresh.value, value) && !lost(fresh.extra, extra))
        slot = entries.AtGrow(count);
    if (slot) {
        try {
            keyIndex.emplace(std::string_view(TextOrEmpty(fresh.key)), count);
        } catch (const std::bad_alloc&) {
            slot = nullptr;
        }
    }
    if (!slot) {
        FreeEntryText(fresh.key);
        FreeEntryText(fresh.value);
        FreeEntryText(fresh.extra);
        return;
    }
    std::memcpy(slot, &fresh, sizeof(Entry));
    ++count;
    if (now < oldestStampMs)
        oldestStampMs = now;
    if (fresh.extra)
        Tell(SessionChange::kGainedExtra, fresh);
}

bool SessionTable::SetWithinExtra(const char* key, const char* value, const char* extra, int32_t mostPerExtra)
{
    if (IndexOf(key) < 0) {
        Expire();
        const std::string_view own = TextOrEmpty(extra);
        int32_t same = 0;
        int32_t oldestSame = -1;
        for (int32_t i = 0; i < count; ++i) {
            const Entry* entry = EntryAt(i);
            if (own != TextOrEmpty(entry->extra))
                continue;
            ++same;
            if (oldestSame < 0 || LessRecent(*entry, *EntryAt(oldestSame)))
                oldestSame = i;
        }
        if (same >= mostPerExtra)
            RemoveAt(oldestSame);
        if (count >= maxEntries)
            return false;
    }
    Set(key, value, extra);
    return IndexOf(key) >= 0;
}

void SessionTable::Get(const char* key, String& value, String& extra)
{
    int64_t now = Now();
    // A sweep only when some entry may have expired (the oldest stamp is a lower bound of every
    // entry's), so that a lookup does not walk every entry.
    if (count > 0 && IsExpired(oldestStampMs, now))
        Expire();
    const Entry* entry = EntryAt(IndexOf(key));
    value.AssignHeapText(entry ? entry->value : nullptr);
    extra.AssignHeapText(entry ? entry->extra : nullptr);
}

void SessionTable::Touch(const char* key)
{
    if (Entry* entry = EntryAt(IndexOf(key))) {
        entry->stampMs = Now();
        entry->sequence = ++lastSequence;
    }
}

void SessionTable::Remove(const char* key) { RemoveAt(IndexOf(key)); }

void SessionTable::RemoveAt(int32_t index)
{
    Entry* slot = EntryAt(index);
    if (!slot)
        return;
    // The entry leaves the table before the callback hears of it, so that a callback that uses the
    // table finds it consistent.
    Entry removed = *slot;
    keyIndex.erase(std::string_view(TextOrEmpty(removed.key)));
    if (index < count - 1) {
        entries.CopyElement(index, count - 1);
        keyIndex.find(std::string_view(TextOrEmpty(EntryAt(index)->key)))->second = index;
    }
    --count;
    if (removed.extra)
        Tell(SessionChange::kRemovedWithExtra, removed);
    FreeEntryText(removed.key);
    FreeEntryText(removed.value);
    FreeEntryText(removed.extra);
}

void SessionTable::Clear()
{
    while (count > 0)
        RemoveAt(count - 1);
}

int32_t SessionTable::LeastRecentIndex() const
{
    int32_t oldest = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (oldest < 0 || LessRecent(*EntryAt(i), *EntryAt(oldest)))
            oldest = i;
    }
    return oldest;
}

bool SessionTable::LessRecent(const Entry& a, const Entry& b)
{
    // Stamps tie within a millisecond, and removal moves entries about: the sequence keeps the order.
    return a.stampMs != b.stampMs ? a.stampMs < b.stampMs : a.sequence < b.sequence;
}

void SessionTable::Expire()
{
    int64_t now = Now();
    int64_t oldest = INT64_MAX;
    int32_t i = 0;
    while (i < count) {
        const Entry& entry = *EntryAt(i);
        if (IsExpired(entry.stampMs, now)) {
            RemoveAt(i);  // the former last entry now stands at i
        } else {
            if (entry.stampMs < oldest)
                oldest = entry.stampMs;
            ++i;
        }
    }
    oldestStampMs = oldest;
}

void SessionTable::GetExtraAt(int32_t index, String& extra) const
{
    const Entry* entry = EntryAt(index);
    extra.AssignHeapText(entry ? entry->extra : nullptr);
}

}  // namespace vek
