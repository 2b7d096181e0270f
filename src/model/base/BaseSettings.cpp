// Names, captions and settings of a base, its windows, memory report and dimension order.
#include "model/base/Base.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/memory/BitSet.h"
#include "foundation/strings/CString.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/IntegerText.h"
#include "foundation/services/TextMeasure.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "model/dates/DateExpression.h"
#include "model/dimensions/Dimension.h"
#include "model/base/ModelServices.h"
#include "model/named/WebUser.h"
#include "model/base/BaseFileHooks.h"
#include "model/cards/Card.h"
#include "model/cards/RecordPool.h"
#include "model/dates/TimeScale.h"
#include "model/named/Macro.h"
#include "model/selections/SubsetList.h"
#include "model/templates/TemplateTree.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// Stores a caption: null for an empty text or one equal to its default.
bool StoreCaption(OwnedText& field, const char* text, const char* defaultText)
{
    // An empty text, or one equal to the default, is stored as null. A null field always shows the
    // current default text. For example, setting the card text caption to exactly its loaded
    // default stores null rather than a copy.
    if (text != nullptr && (*text == '\0' || (defaultText != nullptr && std::strcmp(text, defaultText) == 0)))
        text = nullptr;
    // Null and empty count as equal here. A call that leaves the field as it was returns false, so
    // the setters neither mark the base modified nor post a change.
    if (CStrEqualNullAsEmpty(field.CStr(), text))
        return false;
    field.Set(text);
    return true;
}

// The loaded text, a space and the 1-based number: index 4 yields the text followed by " 5".
// SetValueFieldName compares against this same text to decide whether a name is the default.
void DefaultValueFieldName(int32_t i, String& out)
{
    out.AssignCStr(LoadText(text::kValueField));
    out.AppendChar(' ');
    out.AppendInt(i + 1);
}

int64_t RoundUpToKilobyte(int64_t bytes)
{
    // Rounds up to a whole multiple of 1024: 0 stays 0, 1 and 1024 give 1024, and 1025 gives 2048.
    return (bytes + 1023) / 1024 * 1024;
}

}  // namespace

// --- Names and captions ----------------------------------------------------------------------------

void Base::DimensionSingularName(int32_t d, String& out) const
{
    // Cleared first, so an index out of range leaves the output empty rather than holding what the
    // caller passed in.
    out.SetLength(0);
    if (d < 0 || d >= int32_t(kDimensionCount))
        return;
    ConstHeapText name = GetDimension(d).SingularNameField();
    // Without a name of its own, a dimension uses the text with the id kDimensionName0 + d. The
    // plural name falls back to this same text.
    out.AssignCStr(name != nullptr ? name : LoadText(text::kDimensionName0 + d));
}

void Base::DimensionPluralName(int32_t d, String& out) const
{
    out.SetLength(0);
    if (d < 0 || d >= int32_t(kDimensionCount))
        return;
    ConstHeapText name = GetDimension(d).PluralNameField();
    out.AssignCStr(name != nullptr ? name : LoadText(text::kDimensionName0 + d));
}

void Base::CardTextCaption(String& out) const
{
    out.AssignCStr(!options.cardTextCaption.IsNull() ? options.cardTextCaption.Get() : LoadText(text::kCardTextCaption));
}

void Base::LineTextCaption(String& out) const
{
    out.AssignCStr(!options.lineTextCaption.IsNull() ? options.lineTextCaption.Get() : LoadText(text::kLineTextCaption));
}

void Base::GetValueFieldName(int32_t i, String& out) const
{
    out.SetLength(0);
    if (i < 0 || i >= kValueFieldCount)
        return;
    if (!options.valueFieldNames[size_t(i)].IsNull())
        out.AssignCStr(options.valueFieldNames[size_t(i)].Get());
    else
        DefaultValueFieldName(i, out);
}

ConstHeapText Base::ValueFieldNameField(int32_t i) const
{
    // Null both for an index out of range and for a name at its default. Callers that need the
    // shown name use GetValueFieldName instead.
    return i < 0 || i >= kValueFieldCount ? nullptr : options.valueFieldNames[size_t(i)].Get();
}

int32_t Base::ValueFormat(int32_t i) const
{
    // An index out of range reads as the default format 2 rather than failing.
    return i < 0 || i >= kValueFieldCount ? kDefaultValueFormat : options.valueFormats[size_t(i)];
}

void Base::GetFieldCaption(int32_t code, String& out) const
{
    out.SetLength(0);
    // Codes 1..32 give a dimension's singular name (code 1 is dimension 0) and 33..64 its plural
    // (code 40 is dimension 7). Code 65 is the card text caption, 66 the line text caption, and
    // 67..90 value fields 0..23. Codes above 99 are loaded as text ids, and any other code leaves
    // the output empty.
    if (code >= 1 && code <= 32)
        DimensionSingularName(code - 1, out);
    else if (code >= 33 && code <= 64)
        DimensionPluralName(code - 33, out);
    else if (code == 65)
        CardTextCaption(out);
    else if (code == 66)
        LineTextCaption(out);
    else if (code >= 67 && code <= 90)
        GetValueFieldName(code - 67, out);
    else if (code > 99)
        out.AssignCStr(LoadText(code));
}

int32_t Base::GetFieldCaptionWidth(int32_t code, int32_t minimum) const
{
    String caption;
    GetFieldCaption(code, caption);
    int32_t width = MeasureTextWidth(std::string_view(caption.CStr(), size_t(caption.Length())));
    // The measured width of the caption, but never below the minimum the caller passes.
    return std::max(width, minimum);
}

void Base::FillFieldCaption(int32_t code, char* buffer, int32_t capacity) const
{
    if (buffer == nullptr || capacity <= 0)
        return;
    String caption;
    GetFieldCaption(code, caption);
    // Keeps at most capacity - 1 bytes, so the terminator always fits. The loop then steps back
    // over UTF-8 continuation bytes so that no code point is cut. With capacity 5 and the caption
    // "abcéd" (é is 0xC3 0xA9), n starts at 4, and byte 4 is 0xA9, so n drops to 3 and "abc" is
    // copied.
    int32_t n = std::min(caption.Length(), capacity - 1);
    while (n > 0 && n < caption.Length() && (static_cast<unsigned char>(caption.CStr()[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, caption.CStr(), size_t(n));
    buffer[n] = '\0';
}

// --- Setters ---------------------------------------------------------------------------------------

void Base::SetCardTextCaption(const char* text)
{
    // Only an actual change marks the base modified and posts the change.
    if (!StoreCaption(options.cardTextCaption, text, LoadText(text::kCardTextCaption)))
        return;
    SetModified(true);
    Notify(kChangeCardTextCaption);
}

void Base::SetLineTextCaption(const char* text)
{
    if (!StoreCaption(options.lineTextCaption, text, LoadText(text::kLineTextCaption)))
        return;
    SetModified(true);
    Notify(kChangeLineTextCaption);
}

void Base::SetValueFieldName(int32_t i, const char* text)
{
    if (i < 0 || i >= kValueFieldCount)
        return;
    String defaultName;
    DefaultValueFieldName(i, defaultName);
    // The default is worked out per index, so giving value field 3 the text of its default name "…
    // 4" stores null.
    if (!StoreCaption(options.valueFieldNames[size_t(i)], text, defaultName.CStr()))
        return;
    SetModified(true);
    HandleChange(ChangeRecord(kChangeValueFieldName, this, ValueFieldPayload{i}));
}

void Base::SetDimensionCaptionWidth(int32_t width)
{
    // Clamped to 47..150, so 200 becomes 150. The record is built before the field is overwritten
    // so that it carries new minus old: going from 47 to 60 records 13.
    width = std::clamp(width, kMinDimensionCaptionWidth, kMaxDimensionCaptionWidth);
    if (width == options.dimensionCaptionWidth)
        return;
    ChangeRecord record(kChangeDimensionCaptionWidth, this, DifferencePayload{width - options.dimensionCaptionWidth});
    options.dimensionCaptionWidth = width;
    HandleChange(record);
}

void Base::SetFieldCaptionWidth(int32_t width)
{
    width = std::clamp(width, kMinFieldCaptionWidth, kMaxFieldCaptionWidth);
    if (width == options.fieldCaptionWidth)
        return;
    ChangeRecord record(kChangeFieldCaptionWidth, this, DifferencePayload{width - options.fieldCaptionWidth});
    options.fieldCaptionWidth = width;
    HandleChange(record);
}

void Base::SetCardNumberDigits(int32_t digits)
{
    // Clamped to 1..9, so 0 becomes 1 and 12 becomes 9.
    digits = std::clamp(digits, 1, 9);
    if (digits == options.cardNumberDigits)
        return;
    options.cardNumberDigits = digits;
    Notify(kChangeCardNumberDigits);
}

void Base::SetValueFormat(int32_t i, int32_t format)
{
    if (i < 0 || i >= kValueFieldCount)
        return;
    // Formats 8 and 9 are stored as 0, so setting either on a field already at 0 posts nothing.
    if (format == 8 || format == 9)
        format = 0;
    if (format == options.valueFormats[size_t(i)])
        return;
    options.valueFormats[size_t(i)] = format;
    HandleChange(ChangeRecord(kChangeValueFormat, this, ValueFieldPayload{i}));
}

void Base::SetReferenceDate(const DateExpression& expression)
{
    // The old key is copied before Assign because now refers into the expression itself. A change
    // is posted only when the date or the number of the resulting key differs. Assigning an
    // expression that evaluates to the same key posts nothing.
    CardKey old = options.referenceDate->Value();
    options.referenceDate->Assign(expression);
    const CardKey& now = options.referenceDate->Value();
    if (now.date != old.date || now.number != old.number)
        Notify(kChangeReferenceDate);
}

void Base::SetOption4202(bool keep)
{
    if (keep == options.lineHistory)
        return;
    options.lineHistory = keep;
    Notify(kChangeBaseSetting);
}

void Base::SetLineIndexMap(bool on)
{
    // Nothing happens when the map is already in the requested state.
    if (on == (lineIndexMap != nullptr))
        return;
    if (on) {
        lineIndexMap = std::make_unique<BitSet>();
        // The bit set gets one bit per element of the line pool, all cleared. If sizing fails, the
        // map is dropped and an out-of-memory error is set, with no change posted, so the option
        // stays off.
        if (!lineIndexMap->Resize(cards.linePool.ElementCount())) {
            lineIndexMap.reset();
            SetOutOfMemoryError();
            return;
        }
        lineIndexMap->SetAll(0);
    } else {
        lineIndexMap.reset();
    }
    HandleChange(ChangeRecord(kChangeLineIndexMap, this, FlagPayload{on}));
}

namespace {

// The pages of the card pool one task of CardNumberDigitsNeeded reads at least.
constexpr int32_t kPagesPerNumberTask = 64;

// Counts the decimal digits, then clamps to 1..9. Any value up to 9 (the loop gives 0 for 0)
// yields 1, 12345 yields 5, and anything above 999999999 yields 9.
int32_t DigitsOfCardNumber(int32_t highest)
{
    int32_t digits = 0;
    for (int32_t rest = highest; rest > 0; rest /= 10)
        ++digits;
    return std::clamp(digits, 1, 9);
}

}  // namespace

int32_t Base::CardNumberDigitsNeeded() const
{
    // The starting value of 9 makes a base without cards need one digit.
    int32_t highest = 9;
    const RecordPool& pool = cards.cardPool;
    // When the pool has free records, not every record in it is a live card, so the cards are read
    // by walking the chain instead.
    if (pool.FreeCount() != 0) {
        Card* end = ChainEnd();
        for (Card* card = FirstCard(); card != end; card = NextCard(card))
            highest = std::max(highest, card->number);
        return DigitsOfCardNumber(highest);
    }
    // Every record is live, and a card is in the chain exactly when it has a date bucket: the pool in
    // index order reads the records where they lie, a page at a time, where the chain in date order
    // jumps through memory (a cache miss a card on a large import). Every change of the cards asks,
    // the read of a large base too: its pages are shared out over the workers.
    const int32_t pages = pool.PageCount();
    auto highestOf = [&](int32_t firstPage, int32_t endPage) {
        int32_t most = 0;
        pool.ForEachRecordOfPages<const Card>(firstPage, endPage, [&](const Card* card) {
            // The record at the chain end and records without a date bucket are not cards of the
            // chain, so their numbers are ignored.
            if (card->index != cards.chainEnd && card->bucket != kNoRecord)
                most = std::max(most, card->number);
        });
        return most;
    };
    // Twice the worker count, but no more than one task per 64 pages. With 4 workers and 1000
    // pages this is min(8, 15) = 8 tasks. With 100 pages it is 1, and the pages are read on this
    // thread.
    const int32_t tasks = std::min(WorkerThreadCount() * 2, pages / kPagesPerNumberTask);
    if (tasks <= 1)
        return DigitsOfCardNumber(std::max(highest, highestOf(0, pages)));
    std::vector<int32_t> most(size_t(tasks), 0);
    RunTasks(tasks, [&](int32_t task) {
        // Each task reads pages from pages * task / tasks up to pages * (task + 1) / tasks,
        // computed in 64 bits. With 1000 pages and 8 tasks, task 0 reads 0..125 and task 7 reads
        // 875..1000. Adjacent ranges meet, so each page is read once. Each task writes only its
        // own slot.
        most[size_t(task)] = highestOf(int32_t(int64_t(pages) * task / tasks), int32_t(int64_t(pages) * (task + 1) / tasks));
    });
    return DigitsOfCardNumber(std::max(highest, *std::max_element(most.begin(), most.end())));
}

// --- Windows, memory, dimension order, menus -------------------------------------------------------

void Base::OpenInfoWindow(int32_t flags)
{
    // Flag 8 asks for a new window even when one is open. Otherwise an open info window is
    // activated with the flags.
    if ((flags & 8) == 0 && infoWindow != nullptr) {
        infoWindow->Activate(flags);
        return;
    }
    BaseWindowLink* window = Service<ModelServices>::Get().OpenBaseInfoWindow(*this, flags);
    // The window is remembered only when neither flag 1 nor flag 8 was given. Windows opened with
    // those flags are never reused by a later call.
    if (window != nullptr && (flags & (1 | 8)) == 0)
        infoWindow = window;
}

void Base::ForgetInfoWindow(BaseWindowLink* window)
{
    // Only the remembered window clears the link, so closing any other info window leaves it in
    // place.
    if (infoWindow == window)
        infoWindow = nullptr;
}

BaseMemoryUse Base::GetMemoryUse()
{
    int64_t used = kBaseRecordSize;
    for (const auto& dimension : dimensions)
        used += dimension->GetMemoryUse();
    used += componentPool.DocumentedBytes();
    used += cards.RecordBytes();
    used += ComponentTextMemory();
    used += CardTextMemory();
    if (lineIndexMap)
        used += lineIndexMap->MemorySize();
    used += webUsers->StoredSize();
    used += timeScales->GetMemoryUse();
    used += macros->GetMemoryUse();  // with the name index
    used += templates->EstimateMemory();
    used += subsets->StoredSize();
    BaseMemoryUse use;
    // Used and free bytes are each rounded up to whole kilobytes.
    use.used = RoundUpToKilobyte(used);
    use.free = RoundUpToKilobyte(cards.FreeRecordBytes());
    return use;
}

void Base::SetSaveSettings(std::unique_ptr<BaseSaveSettings> settings)
{
    saveSettings = std::move(settings);
}

DimensionImportSetupBase* Base::GetDimensionImportSetup(int32_t d)
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return nullptr;
    auto& setup = dimensionImportSetups[size_t(d)];
    // Created through ModelServices on first request. If the service returns null, null is
    // returned and the next call tries again. FindDimensionImportSetup never creates one.
    if (!setup)
        setup = Service<ModelServices>::Get().NewDimensionImportSetup(*this, d);
    return setup.get();
}

DimensionImportSetupBase* Base::FindDimensionImportSetup(int32_t d) const
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return nullptr;
    return dimensionImportSetups[size_t(d)].get();
}

void Base::SetDimensionImportSetup(int32_t d, std::unique_ptr<DimensionImportSetupBase> setup)
{
    if (d >= 0 && d < int32_t(kDimensionCount))
        dimensionImportSetups[size_t(d)] = std::move(setup);
}

void Base::DropDimensionImportSetup(int32_t d)
{
    if (d >= 0 && d < int32_t(kDimensionCount))
        dimensionImportSetups[size_t(d)].reset();
}

int32_t Base::DimensionOrderIndex(int32_t d) const
{
    // Only positions below dimensionOrderCount are searched. A dimension not found there keeps its
    // own index as its position.
    for (int32_t i = 0; i < dimensionOrderCount; ++i) {
        if (dimensionOrder[size_t(i)] == d)
            return i;
    }
    return d;
}

int32_t Base::DimensionAtOrderIndex(int32_t i) const
{
    if (i < 0 || i >= int32_t(kDimensionCount))
        return -1;
    if (i < dimensionOrderCount && dimensionOrder[size_t(i)] >= 0)
        return dimensionOrder[size_t(i)];
    // A position past the count, or one holding no dimension, falls back to dimension i itself. It
    // gives -1 when dimension i is placed at some other position.
    return DimensionOrderIndex(i) == i ? i : -1;
}

void Base::SetupDimensionOrder()
{
    // Position 0 is always dimension 0. Saved entries come first, and an entry out of range,
    // unused or repeated becomes -1. Positions still 0 then take their own dimension if it is in
    // use and not yet placed; they become kFree if it was placed elsewhere, and -1 if it is
    // unused. Each kFree position takes the lowest in-use dimension not yet placed. Example with
    // dimensions 1..3 in use and a saved entry 3 at position 1: the order becomes 0, 3, 2, 1.
    constexpr int32_t kFree = -2;
    std::array<bool, kDimensionCount> shown{};
    dimensionOrder[0] = 0;
    shown[0] = true;
    // Named dimensions first: one in use, and not named by an earlier position.
    for (int32_t i = 1; i < int32_t(kDimensionCount); ++i) {
        int32_t entry = saveSettings ? saveSettings->DimensionOrderEntry(i) : 0;
        if (entry > 0 && (entry >= int32_t(kDimensionCount) || !IsDimensionInUse(entry) || shown[size_t(entry)]))
            entry = -1;
        if (entry > 0)
            shown[size_t(entry)] = true;
        dimensionOrder[size_t(i)] = entry;
    }
    for (int32_t i = 1; i < int32_t(kDimensionCount); ++i) {
        int32_t& entry = dimensionOrder[size_t(i)];
        if (entry != 0)
            continue;
        if (!IsDimensionInUse(i)) {
            entry = -1;
        } else if (shown[size_t(i)]) {
            entry = kFree;
        } else {
            entry = i;
            shown[size_t(i)] = true;
        }
    }
    int32_t next = 1;
    for (int32_t i = 1; i < int32_t(kDimensionCount); ++i) {
        int32_t& entry = dimensionOrder[size_t(i)];
        if (entry != kFree)
            continue;
        while (next < int32_t(kDimensionCount) && (shown[size_t(next)] || !IsDimensionInUse(next)))
            ++next;
        entry = next < int32_t(kDimensionCount) ? next : -1;
        if (entry > 0)
            shown[size_t(entry)] = true;
    }
    // The count is one past the last position that does not hold -1.
    dimensionOrderCount = 0;
    for (int32_t i = int32_t(kDimensionCount) - 1; i >= 0; --i) {
        if (dimensionOrder[size_t(i)] != -1) {
            dimensionOrderCount = i + 1;
            break;
        }
    }
}

void Base::EnableBaseMenus()
{
    // The menus are enabled according to the modified flag of the base.
    Service<ModelServices>::Get().EnableBaseMenus(*this, modified);
}

// --- Dimensions ------------------------------------------------------------------------------------

bool Base::DimensionHasComponents(int32_t d) const
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return false;
    const Component* root = Root(d);
    // A missing root counts as having no components.
    return root != nullptr && root->firstChild != kNoRecord;
}

bool Base::IsDimensionInUse(int32_t d) const
{
    if (d < 0 || d >= int32_t(kDimensionCount) || !dimensions[size_t(d)])
        return false;
    // A dimension is in use when it exists and either has components or differs from its default
    // settings.
    return DimensionHasComponents(d) || !GetDimension(d).IsDefault();
}

int32_t Base::FindDimensionByName(const char* text) const
{
    String name;
    name.AssignCStr(text);
    String cleaned;
    // Bytes below 32 are dropped and spaces trimmed, so "\t Sales \n" is looked up as "Sales".
    for (int32_t i = 0; i < name.Length(); ++i) {
        if (static_cast<unsigned char>(name.CStr()[i]) >= 32)
            cleaned.AppendChar(name.CStr()[i]);
    }
    cleaned.Trim(' ');
    if (cleaned.IsEmpty())
        return -1;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        const Dimension& dimension = GetDimension(d);
        // Each dimension's plural name is tried before its singular one, ignoring case. The lowest
        // dimension that matches wins.
        if ((dimension.PluralNameField() != nullptr && CStrEqualNoCase(dimension.PluralNameField(), cleaned.CStr())) ||
            (dimension.SingularNameField() != nullptr &&
             CStrEqualNoCase(dimension.SingularNameField(), cleaned.CStr())))
            return d;
    }
    // A dimension without names of its own is shown and written under its default name ("Dimension
    // 6"), which names it too.
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (CStrEqualNoCase(LoadText(text::kDimensionName0 + d), cleaned.CStr()))
            return d;
    }
    // Else the dimension's number 1..32 as written, digits alone: the digits inside a word that names
    // nothing ("Acc2", "2x") are no number of a dimension, and taking them would name another one.
    int32_t number = 0;
    // The text must start with a digit and be read as a whole number from 1 to the dimension
    // count. "3" names dimension 2, while "0" and any number above the count name nothing.
    if (cleaned.CStr()[0] >= '0' && cleaned.CStr()[0] <= '9' && ReadWholeNumber(cleaned.View(), number) &&
        number >= 1 && number <= int32_t(kDimensionCount))
        return number - 1;
    return -1;
}

// --- BaseOptions -----------------------------------------------------------------------------------

BaseOptions::BaseOptions(Base* base) : referenceDate(std::make_unique<DateExpression>(base, 1))
{
    // Every value field starts at format 2. The reference date is created with side 1.
    valueFormats.fill(kDefaultValueFormat);
}

BaseOptions::~BaseOptions() = default;

bool BaseOptions::CopyFrom(const BaseOptions& other)
{
    // The numbers, formats and date are copied first, so they are taken even if a text copy fails.
    cardNumberDigits = other.cardNumberDigits;
    dimensionCaptionWidth = other.dimensionCaptionWidth;
    fieldCaptionWidth = other.fieldCaptionWidth;
    valueFormats = other.valueFormats;
    referenceDate->Assign(*other.referenceDate);
    lineHistory = other.lineHistory;
    // The && and the loop condition stop at the first failed copy, leaving the later texts as they
    // were.
    bool copied = cardTextCaption.CopyFrom(other.cardTextCaption.Get()) &&
                  lineTextCaption.CopyFrom(other.lineTextCaption.Get());
    for (size_t i = 0; i < valueFieldNames.size() && copied; ++i)
        copied = valueFieldNames[i].CopyFrom(other.valueFieldNames[i].Get());
    return copied;
}

}  // namespace vek
