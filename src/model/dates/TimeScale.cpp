// TimeScale and TimeScaleList: periods, labels, lookups by key, sections and the list of a base.
#include "model/dates/TimeScale.h"

#include <string>

#include "foundation/strings/CString.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/Utf8.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/base/ChangeRecord.h"
#include "model/links/LinkRename.h"
#include "model/named/NamedObjects.h"

namespace vek {

namespace {

// The open-end key: both parts are the open-end number. PeriodBounds, NextPeriodStart and
// ResolvePeriod give it as the end past the last period, or when there are no periods at all.
constexpr CardKey kOpenEndKey{kOpenEndNumber, kOpenEndNumber};

// The label as stored: control characters dropped, cut to 63 bytes before a character, and no
// blanks at its end (the file's reader trims them from a field, so they would not read back).
void CleanLabel(String& text, const char* label)
{
    text.AssignCStr(label);
    RemoveControlChars(text);
    // Control characters go first, so only the kept text counts toward the limit. Utf8SafeCut
    // moves the cut back to a character boundary, so a multibyte character that straddles byte 63
    // is dropped whole.
    if (text.Length() > kMaxPeriodLabelBytes)
        text.Truncate(Utf8SafeCut(text.CStr(), text.Length(), kMaxPeriodLabelBytes));
    // Trimming comes after the cut because a cut can leave a blank at the new end.
    text.TrimTrailing(' ');
}

// Steps a copy back by one key with PreviousCardKey. A period ends at the key just before the next
// period's start.
CardKey KeyBefore(CardKey key)
{
    PreviousCardKey(key);
    return key;
}

// Whether a period start's card number, if it has one, is written plain or padded to the base's
// width, the forms the writers write numbers in: "240401-01" in a base of three digits is neither.
bool StartNumberInWidth(std::string_view start, const Base* base)
{
    // With no dash there is only a date and no number to check.
    const std::size_t dash = start.find('-');
    if (dash == std::string_view::npos)
        return true;
    const std::string_view number = start.substr(dash + 1);
    const CardNumberForm form{int32_t(number.size()), !number.empty() && number.front() == '0'};
    // With no base, three digits is the width checked against.
    return CardNumberFitsWidth(form, base != nullptr ? base->CardNumberDigits() : 3);
}

}  // namespace

// --- TimeScale ---------------------------------------------------------------------------------------

TimeScale::TimeScale(TimeScaleList& owner, const char* text)
    : list(owner), periods(int32_t(sizeof(TimeScalePeriod)))
{
    // The name is cleaned as Rename cleans it. Append comes before Post, so the base handles the
    // added change with the scale already in its list.
    String clean;
    CleanObjectName(clean, text);
    SetHeapTextFromString(name.Field(), clean);
    list.Append(this);
    Post(kChangeTimeScaleAdded);
}

TimeScale::~TimeScale()
{
    // The scale is unlinked before the deleted change goes out. Labels are freed before the period
    // array, which holds only their pointers.
    list.Remove(this);
    Post(kChangeTimeScaleDeleted);
    FreeLabels();
    periods.Free();
}

void TimeScale::Post(int32_t code)
{
    Base* base = list.GetBase();
    // With no base, or while the list's destructor releases every scale, no change is posted.
    if (base == nullptr || list.releasing)
        return;
    base->HandleChange(ChangeRecord(code, base, TimeScalePayload{this}));
}

void TimeScale::Rename(const char* newName)
{
    String clean;
    CleanObjectName(clean, newName);
    // The cleaned names are compared, so a new name that differs only in control characters or
    // trimmed blanks posts nothing.
    if (CStrEqual(name.CStr(), clean.CStr()))
        return;
    SetHeapTextFromString(name.Field(), clean);
    Post(kChangeTimeScaleRenamed);
}

TimeScalePeriod* TimeScale::PeriodAt(int32_t i) const
{
    return static_cast<TimeScalePeriod*>(periods.At(i));
}

CardKey TimeScale::PeriodStart(int32_t i) const
{
    const TimeScalePeriod* period = PeriodAt(i);
    return period != nullptr ? period->start : CardKey{};
}

bool TimeScale::ApplyLinkRename(const LinkRename& rename)
{
    bool changed = false;
    for (int32_t i = 0; i < periods.Count(); ++i) {
        TimeScalePeriod* period = PeriodAt(i);
        if (period == nullptr || period->label == nullptr)
            continue;
        // The rewrite works on a copy. The old label stays until the cleaned new one has been
        // allocated, so a failed allocation leaves it untouched. Starts never change here, so the
        // order of the periods holds.
        std::string work(period->label, size_t(HeapTextLength(period->label)));
        if (!rename.RewriteText(work))
            continue;
        String raw;
        raw.AssignBytes(work);
        String clean;
        CleanLabel(clean, raw.CStr());
        HeapText fresh = NewHeapTextFromBytes(clean.CStr(), clean.Length());
        // An empty cleaned label is stored as null, so a null block is a failure only when there
        // was text to store.
        if (fresh == nullptr && !clean.IsEmpty()) {
            SetOutOfMemoryError();
            continue;
        }
        // Frees the old block and nulls the field before the new block takes its place.
        SetHeapText(period->label, nullptr);
        period->label = fresh;
        changed = true;
    }
    return changed;
}

ConstHeapText TimeScale::PeriodLabel(int32_t i) const
{
    const TimeScalePeriod* period = PeriodAt(i);
    return period != nullptr ? period->label : nullptr;
}

void TimeScale::FreeLabels()
{
    for (int32_t i = 0; i < periods.Count(); ++i) {
        if (TimeScalePeriod* period = PeriodAt(i))
            SetHeapText(period->label, nullptr);
    }
}

void TimeScale::ClearPeriods()
{
    FreeLabels();
    periods.Truncate(0);
}

bool TimeScale::AddPeriod(const CardKey& start, const char* label)
{
    // A zero date is the empty key, which never starts a period.
    if (start.date == 0)
        return false;
    int32_t count = periods.Count();
    // Files written by this program list the periods in order, so the place is nearly always the end.
    int32_t place = count;
    // A start that is not after the last one goes through the binary search. Example with starts
    // 240101, 240401, 240701: a new 240215 gets PeriodIndex 0, so place is 1. A new 240401 gets
    // index 1 and place 2, but PeriodStart(1) equals it, so it returns false.
    if (count > 0 && !CardKeyGreater(start, PeriodStart(count - 1))) {
        place = PeriodIndex(start) + 1;
        if (place > 0 && CardKeyEquals(PeriodStart(place - 1), start))
            return false;
    }
    String text;
    CleanLabel(text, label);
    HeapText copy = nullptr;
    // An empty label is stored as null, not as an empty block.
    if (!text.IsEmpty()) {
        copy = text.NewHeapText();
        if (copy == nullptr)
            return false;
    }
    // The array grows by one slot at the end first. On failure the label copy is freed, so the
    // periods are unchanged and nothing leaks.
    if (periods.AtGrow(count) == nullptr) {
        SetHeapText(copy, nullptr);
        return false;
    }
    // Shifts the periods at place..count-1 up by one. Going from the top down means no element is
    // overwritten before it has been copied.
    for (int32_t i = count; i > place; --i)
        periods.CopyElement(i, i - 1);
    TimeScalePeriod* period = PeriodAt(place);
    period->start = start;
    period->label = copy;
    return true;
}

int32_t TimeScale::PeriodIndex(const CardKey& key) const
{
    int32_t low = 0;
    // Finds the first period whose start is after the key; the period before it holds the key.
    // With starts 240101 and 240401, key 240215 ends with low 1 and gives 0, and a key before
    // 240101 gives -1.
    int32_t high = periods.Count();  // the answer lies in low - 1 .. high - 1
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (CardKeyLessOrEqual(PeriodStart(middle), key))
            low = middle + 1;
        else
            high = middle;
    }
    return low - 1;
}

ConstHeapText TimeScale::GetLabel(const CardKey& key) const
{
    int32_t i = PeriodIndex(key);
    return i >= 0 ? PeriodLabel(i) : nullptr;
}

void TimeScale::PeriodBounds(const CardKey& key, int32_t offset, CardKey& start, CardKey& end) const
{
    int32_t count = periods.Count();
    if (count == 0) {
        start = CardKey{};
        end = kOpenEndKey;
        return;
    }
    // In 64 bits: an offset near the integer limits must not wrap around.
    int64_t i = int64_t(PeriodIndex(key)) + offset;
    if (i < 0) {
        start = CardKey{};
        end = KeyBefore(PeriodStart(0));
    } else if (i >= count - 1) {
        start = PeriodStart(count - 1);
        end = kOpenEndKey;
    } else {
        start = PeriodStart(int32_t(i));
        end = KeyBefore(PeriodStart(int32_t(i) + 1));
    }
}

void TimeScale::NextPeriodStart(const CardKey& key, CardKey& out) const
{
    // For a key before the first period PeriodIndex is -1, so next is 0, the first period.
    int32_t next = PeriodIndex(key) + 1;
    out = next < periods.Count() ? PeriodStart(next) : kOpenEndKey;
}

int32_t TimeScale::FindLabel(const char* label, int32_t length) const
{
    String wanted;
    // A negative length means the label ends at its NUL.
    wanted.AssignBytes(label, length < 0 ? CStrLength(label) : length);
    for (int32_t i = 0; i < periods.Count(); ++i) {
        ConstHeapText own = PeriodLabel(i);
        // A period without a label matches only an empty wanted text.
        if (CStrEqualNoCase(own != nullptr ? own : "", wanted.CStr()))
            return i;
    }
    return -1;
}

void TimeScale::ResolvePeriod(int64_t index, int32_t side, CardKey& key) const
{
    int32_t count = periods.Count();
    if (count == 0) {
        key = side < 0 ? CardKey{} : kOpenEndKey;
        return;
    }
    if (index < 0) {
        key = side < 0 ? CardKey{} : KeyBefore(PeriodStart(0));
        return;
    }
    // An index past the end is clamped to the last period.
    int32_t i = index >= count ? count - 1 : int32_t(index);
    CardKey start = PeriodStart(i);
    if (side < 0) {
        key = start;
        return;
    }
    Base* base = list.GetBase();
    // Instead of the key just before the next start, this uses the key of the last card before
    // that start. FindCardAtOrAfter finds the first card at or after it and PreviousCard steps
    // back. A null result or ChainEnd leaves the key before the next start.
    if (i + 1 < count) {
        CardKey next = PeriodStart(i + 1);
        key = KeyBefore(next);
        if (base != nullptr) {
            Card* before = base->PreviousCard(base->FindCardAtOrAfter(next));
            if (before != nullptr && before != base->ChainEnd())
                base->GetCardKey(before, key);
        }
        return;
    }
    // The key is reset to empty so that, if the base fills in nothing, its zero date falls to the
    // fallback. Example: start 2024-07-01 and a last card in March 2024 give 31 December 2024.
    key = CardKey{};
    if (base != nullptr)
        base->GetBoundaryCardKey(key, CardEdge::Last);
    if (key.date <= start.date)
        key = CardKey{MakePackedDate(PackedDateYear(start.date), 12, 31), kOpenEndNumber};
}

bool TimeScale::CopyPeriods(const TimeScale& other)
{
    if (&other == this)
        return true;
    // The copy is built in a separate array and swapped in only when complete, so a failure leaves
    // this scale's periods as they were.
    PagedArray copy(int32_t(sizeof(TimeScalePeriod)));
    int32_t kept = 0;
    bool failed = false;
    for (int32_t i = 0; i < other.periods.Count() && !failed; ++i) {
        const TimeScalePeriod* source = other.PeriodAt(i);
        // Only a start equal to the one just kept is dropped. The source is ascending, so equal
        // starts are neighbours.
        if (kept > 0 && CardKeyEquals(static_cast<TimeScalePeriod*>(copy.At(kept - 1))->start, source->start))
            continue;
        auto* target = static_cast<TimeScalePeriod*>(copy.AtGrow(kept));
        if (target == nullptr) {
            failed = true;
            break;
        }
        target->start = source->start;
        target->label = CopyHeapBlock(source->label);
        // kept counts this entry before its label is checked, so the failure cleanup also frees
        // this slot.
        ++kept;
        if (source->label != nullptr && target->label == nullptr)
            failed = true;
    }
    if (failed) {
        for (int32_t i = 0; i < kept; ++i)
            SetHeapText(static_cast<TimeScalePeriod*>(copy.At(i))->label, nullptr);
        return false;
    }
    // The old labels are freed before the move replaces the array that points to them.
    FreeLabels();
    periods = std::move(copy);
    return true;
}

bool TimeScale::EqualPeriods(const TimeScale& other) const
{
    if (periods.Count() != other.periods.Count())
        return false;
    for (int32_t i = 0; i < periods.Count(); ++i) {
        if (CardKeyDiffers(PeriodStart(i), other.PeriodStart(i)))
            return false;
        // The other scale's missing label is compared as the empty text.
        if (CompareHeapText(PeriodLabel(i), other.PeriodLabel(i) != nullptr ? other.PeriodLabel(i) : "") != 0)
            return false;
    }
    return true;
}

int64_t TimeScale::GetMemoryUse() const
{
    // Counts the fixed record sizes, not sizeof, plus each text block with its terminating byte.
    int64_t bytes = kTimeScaleRecordSize;
    if (!name.IsNull())
        bytes += name.Length() + 1;
    for (int32_t i = 0; i < periods.Count(); ++i) {
        bytes += kTimeScalePeriodRecordSize;
        if (ConstHeapText label = PeriodLabel(i))
            bytes += HeapTextLength(label) + 1;
    }
    return bytes;
}

void TimeScale::Read(TextReader& reader, SectionLines* lines)
{
    // Reading again replaces both the periods and the kept lines, so a section read twice does not
    // pile up.
    ClearPeriods();
    keptLines.Clear();
    String label;
    String clean;
    while (!IsErrorPending() && reader.ReadLine()) {
        // A line with no field at all is skipped and is not added to `lines`.
        if (!reader.NextFieldRaw())
            continue;
        if (IsSectionMarker(reader.Token(), reader.TokenLength())) {
            // The marker line is put back so the caller reads the next section from it.
            reader.RestartLine();
            break;
        }
        if (lines != nullptr)
            lines->emplace_back(reader.LineCount(), std::string(reader.LineStart(), size_t(reader.LineLength())));
        // Such a line is kept as written (and no period made of it), to be saved back for mending.
        const int64_t notedBefore = reader.NotAsWrittenCount();
        if (reader.TokenLength() == 0) {
            // An empty line between sections; a period without its start is none.
            if (reader.NextFieldRaw())
                reader.NoteFieldNotAsWritten(NotAsWritten::noRecord);
            keptLines.KeepIfNoted(reader, notedBefore);
            continue;
        }
        // What is not a period as written (a start that is not a card key, or one whose "-" has no
        // number after it or a number padded to another width, a label the period cannot hold, a
        // start given twice) is never another period: the reader of the file tells the line as
        // damage. A shortened start reads as its table completes it ("2404-1" is 240401-1).
        CardKey start;
        const std::string_view field(reader.Token(), size_t(reader.TokenLength()));
        // The field is not empty here, since TokenLength was checked above, so back() has a
        // character to read.
        if (field.back() == '-' || !ReadCardKeyAsWritten(field, -1, start) ||
            !StartNumberInWidth(field, list.GetBase())) {
            reader.NoteFieldNotAsWritten(NotAsWritten::value);
            keptLines.KeepIfNoted(reader, notedBefore);
            continue;
        }
        reader.NextFieldRawToString(label);
        CleanLabel(clean, label.CStr());
        // A label that cleaning would change cannot read back as written. For example, a label
        // ending in a blank cleans shorter and the lengths differ.
        if (clean.Length() != label.Length())
            reader.NoteFieldNotAsWritten(NotAsWritten::value);
        else if (reader.NextFieldRaw())
            reader.NoteFieldNotAsWritten(NotAsWritten::extraField);
        // A start given before makes no second period.
        else if (!AddPeriod(start, clean.CStr()) && !IsErrorPending())
            reader.NoteFieldNotAsWritten(NotAsWritten::givenTwice);
        keptLines.KeepIfNoted(reader, notedBefore);
    }
    Post(kChangeTimeScaleRead);
}

void TimeScale::Write(TextWriter& writer) const
{
    writer.PutText("##TimeScale");
    writer.PutSeparator();
    writer.PutFieldHeapText(name.Get());
    writer.EndRow();
    char key[kCardKeyTextCapacity];
    for (int32_t i = 0; i < periods.Count(); ++i) {
        // The plain form is one that StartNumberInWidth accepts whatever the base's width.
        FormatCardKeyPlain(key, PeriodStart(i));
        writer.PutText(key);
        writer.PutSeparator();
        writer.PutFieldHeapText(PeriodLabel(i));
        writer.EndRow();
    }
    // Kept lines are written after all the periods, so a line that was not read as written returns
    // to the file there, not where it stood.
    keptLines.Write(writer);
    writer.EndRow();
}

// --- TimeScaleList -----------------------------------------------------------------------------------

TimeScaleList::TimeScaleList(Base* owner) : NamedList(owner) {}

TimeScaleList::~TimeScaleList()
{
    // Release deletes the scales. Post checks list.releasing, so none of them posts a change.
    Release();
}

TimeScale* TimeScaleList::Last() const
{
    // There is no tail pointer, so Last and Append walk the whole chain.
    TimeScale* last = first;
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    return last;
}

int32_t TimeScaleList::IndexOf(const TimeScale* timeScale) const
{
    int32_t i = 0;
    for (TimeScale* item = first; item != nullptr; item = item->next, ++i) {
        if (item == timeScale)
            return i;
    }
    return -1;
}

TimeScale* TimeScaleList::At(int32_t index) const
{
    if (index < 0)
        return nullptr;
    TimeScale* item = first;
    while (item != nullptr && index-- > 0)
        item = item->next;
    return item;
}

void TimeScaleList::Append(TimeScale* timeScale)
{
    // Only an unlinked scale of this very list is accepted. The linked flag stops a second
    // insertion, which would make a cycle.
    if (timeScale == nullptr || timeScale->linked || &timeScale->list != this)
        return;
    TimeScale** link = &first;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = timeScale;
    // next is cleared, so a scale that was taken from the middle does not bring its old followers
    // along.
    timeScale->next = nullptr;
    timeScale->linked = true;
    ++count;
}

void TimeScaleList::Remove(TimeScale* timeScale)
{
    if (timeScale == nullptr || !timeScale->linked)
        return;
    for (TimeScale** link = &first; *link != nullptr; link = &(*link)->next) {
        if (*link == timeScale) {
            *link = timeScale->next;
            timeScale->next = nullptr;
            timeScale->linked = false;
            --count;
            return;
        }
    }
}

void TimeScaleList::DeleteAfter(TimeScale* last)
{
    // A `last` that is not in this list deletes nothing.
    if (last != nullptr && IndexOf(last) < 0)
        return;
    while (true) {
        // Each delete unlinks its victim through the destructor, so last->next (or first) moves on
        // to the following scale. The loop ends when that is null.
        TimeScale* victim = last != nullptr ? last->next : first;
        if (victim == nullptr)
            return;
        delete victim;
    }
}

int64_t TimeScaleList::GetMemoryUse() const
{
    int64_t bytes = 0;
    for (TimeScale* item = first; item != nullptr; item = item->next)
        bytes += item->GetMemoryUse();
    return bytes;
}

void TimeScaleList::BuildMenu(ObjectMenu& menu)
{
    for (TimeScale* item = first; item != nullptr; item = item->next)
        menu.AddTimeScaleItem(*item);
}

TimeScale* TimeScaleList::ReadSection(TextReader& reader, TimeScale::SectionLines* lines)
{
    TimeScale* timeScale = SectionObject(reader, text::kTimeScaleName);
    // Read clears the found scale's periods first, so an existing scale is replaced in place
    // rather than extended.
    timeScale->Read(reader, lines);
    return timeScale;
}

void TimeScaleList::WriteSections(TextWriter& writer) const
{
    WriteEachSection(writer, EmptyListSections::EmptyLine);
}

// --- TimeScaleListLookup -----------------------------------------------------------------------------

namespace {

// Adapts a string_view to NameLookupKey. A false result makes FindPeriod report no match.
bool TrimmedKey(std::string_view text, String& key)
{
    return NameLookupKey(text.data(), int32_t(text.size()), key);
}

}  // namespace

TimeScaleListLookup::~TimeScaleListLookup() = default;

TimeScale* TimeScaleListLookup::FindPeriod(const Base* base, std::string_view label, int32_t& index) const
{
    TimeScaleList* timeScales = ListOf(base);
    String key;
    // With no list for the base, or no key, nothing is found and index stays as the caller set it.
    if (timeScales == nullptr || !TrimmedKey(label, key))
        return nullptr;
    for (TimeScale* item = timeScales->First(); item != nullptr; item = item->Next()) {
        // index is overwritten for each scale tried, so it holds the match only when a scale is
        // returned.
        index = item->FindLabel(key.CStr(), key.Length());
        if (index >= 0)
            return item;
    }
    return nullptr;
}

bool TimeScaleListLookup::FindPeriodLabel(const Base* base, std::string_view text, String& label) const
{
    int32_t index = -1;
    TimeScale* timeScale = FindPeriod(base, text, index);
    if (timeScale == nullptr)
        return false;
    // The stored label is returned, in its own case, not the typed text.
    label.AssignHeapText(timeScale->PeriodLabel(index));
    return true;
}

bool TimeScaleListLookup::FindTimeScaleName(const Base* base, std::string_view text, String& name) const
{
    TimeScaleList* timeScales = ListOf(base);
    TimeScale* timeScale = timeScales != nullptr ? timeScales->Find(text.data(), int32_t(text.size())) : nullptr;
    if (timeScale == nullptr)
        return false;
    // The stored name is returned, in its own case.
    name.AssignHeapText(timeScale->GetName());
    return true;
}

bool TimeScaleListLookup::PeriodKey(const Base* base, std::string_view label, int32_t offset, int32_t side,
                                    CardKey& key) const
{
    int32_t index = -1;
    TimeScale* timeScale = FindPeriod(base, label, index);
    if (timeScale == nullptr)
        return false;
    // The sum is taken in 64 bits so a large offset cannot wrap. ResolvePeriod clamps it below 0
    // and past the last period.
    timeScale->ResolvePeriod(int64_t(index) + offset, side, key);
    return true;
}

bool TimeScaleListLookup::TimeScaleKey(const Base* base, std::string_view name, const CardKey& day,
                                       int32_t offset, int32_t side, CardKey& key) const
{
    TimeScaleList* timeScales = ListOf(base);
    TimeScale* timeScale = timeScales != nullptr ? timeScales->Find(name.data(), int32_t(name.size())) : nullptr;
    if (timeScale == nullptr)
        return false;
    // A day before the first period gives PeriodIndex -1. With offset 0 that reaches
    // ResolvePeriod's below-zero case.
    timeScale->ResolvePeriod(int64_t(timeScale->PeriodIndex(day)) + offset, side, key);
    return true;
}

}  // namespace vek
