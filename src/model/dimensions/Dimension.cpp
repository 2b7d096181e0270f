// Dimension: case modes, display, widths, option lines and the component indexes of a dimension.
#include "model/dimensions/Dimension.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/strings/CString.h"
#include "foundation/memory/HashTable.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/Component.h"
#include "model/links/LinkRename.h"

namespace vek {

namespace {

// A display code is a letter's position in this string, so 'C' is 0 and 'R' is 6.
constexpr const char* kColumnDisplayLetters = "CHTNMPR";
constexpr const char* kOptionILetters = "FSD";

// These are key callbacks for the hash tables: each one reads a component's code or host straight
// from the entry.
const char* ComponentCodeKey(const void* entry)
{
    return static_cast<const Component*>(entry)->code;
}

const char* ComponentHostKey(const void* entry)
{
    return static_cast<const Component*>(entry)->host;
}

// Entries a table is made for at least, whatever the dimension holds: a stated expected count up to
// this is taken as it stands.
constexpr int32_t kTableEntriesTaken = 1024;

// The entries to make a table for: the expected count, but not many more than the `held` entries
// it takes now, so that an expected count stated in a file cannot make the base allocate a table
// for components it does not have; the table grows as they come.
int32_t DimensionTableEntries(int32_t expected, int32_t held)
{
    // With held at most 512, the bound is 1024, so an expected 5000 with 1 held gives 1024. With
    // 800 held, the bound is 1600. Above INT32_MAX / 2 the doubling would overflow, so the bound
    // is clamped.
    int32_t bound = held > kTableEntriesTaken / 2 ? (held > INT32_MAX / 2 ? INT32_MAX : 2 * held) : kTableEntriesTaken;
    return expected < bound ? expected : bound;
}

int32_t LetterIndex(const char* table, char letter)
{
    // strchr also finds the terminating zero, which would give the table's length instead of -1.
    if (letter == '\0')
        return -1;
    const char* found = std::strchr(table, letter);
    return found == nullptr ? -1 : int32_t(found - table);
}

bool DisplayShowsCodes(int32_t display)
{
    // Combinations 3 and 6 show codes together with other columns, and 6 is the only one that
    // shows all three.
    return display == 0 || display == 3 || display == 5 || display == 6;
}

bool DisplayShowsTexts(int32_t display)
{
    return display == 2 || display == 3 || display == 4 || display == 6;
}

bool DisplayShowsHosts(int32_t display)
{
    return display == 1 || display == 4 || display == 5 || display == 6;
}

int32_t WidthOrDefault(int32_t stored, int32_t fallback)
{
    // A stored width outside 24..500, including the 0 that stands for the default, gives the
    // fallback.
    return stored < 24 || stored > 500 ? fallback : stored;
}

}  // namespace

int32_t DisplayCodeFromLetter(char letter)
{
    return LetterIndex(kColumnDisplayLetters, letter);
}

char DisplayLetterFromCode(int32_t code)
{
    // A code outside the letter table gives '-'.
    if (code < 0 || code >= int32_t(std::strlen(kColumnDisplayLetters)))
        return '-';
    return kColumnDisplayLetters[code];
}

int32_t DisplayCodeToItemIndex(int32_t code)
{
    // Item 0 is the default entry (code -1) and codes start at item 2, so code 0 is item 2.
    // DisplayItemIndexToCode also maps item 1 to -1.
    return code < 0 ? 0 : code + 2;
}

int32_t DisplayItemIndexToCode(int32_t item)
{
    return item == 0 ? -1 : item - 2;
}

const char* DisplayCodeItemText(int32_t item)
{
    if (item == 0)
        return LoadText(text::kDisplayDefault);
    // Item 1 and items past the last combination have no text.
    if (item < 2 || item >= 2 + kDisplayCombinationCount)
        return nullptr;
    // The combination texts are consecutive ids starting at kDisplayCode, in code order.
    return LoadText(text::kDisplayCode + item - 2);
}

Dimension::Dimension(Base& base, int32_t number) : base(base), number(number) {}

Dimension::~Dimension() = default;

void Dimension::HandleChange(const ChangeRecord& record)
{
    if (record.code == kChangeComponents && record.dimension == number)
        RefreshUseFlags();
    if (record.code == kChangeLinkRename && record.base == &base && record.GetLinkRename() != nullptr)
        ApplyLinkRename(*record.GetLinkRename());
}

void Dimension::ApplyLinkRename(const LinkRename& rename)
{
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(number);
    if (root == nullptr)
        return;
    bool changed = false;
    // Walks every component below the root, excluding the root itself. Putting `changed` last
    // keeps the || from skipping ApplyToText once a text has changed.
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root))
        changed = rename.ApplyToText(c->text) || changed;
    if (changed) {
        base.SetDimensionChanged(number);
        Notify(kChangeComponents);
    }
}

void Dimension::Notify(int32_t code)
{
    // Broadcasts through the base, then rechecks the use flags, since the change may have altered
    // them.
    ChangeRecord record(code, &base);
    record.dimension = number;
    base.HandleChange(record);
    RefreshUseFlags();
}

void Dimension::RefreshUseFlags()
{
    bool nowInUse = base.IsDimensionInUse(number);
    bool nowHasComponents = base.DimensionHasComponents(number);
    // A flag record goes out only when the flag flips, so repeated calls with no transition stay
    // silent.
    if (nowInUse != inUse) {
        inUse = nowInUse;
        ChangeRecord record(kChangeDimensionInUse, &base, FlagPayload{inUse});
        record.dimension = number;
        base.HandleChange(record);
    }
    if (nowHasComponents != hasComponents) {
        hasComponents = nowHasComponents;
        ChangeRecord record(kChangeDimensionHasComponents, &base, FlagPayload{hasComponents});
        record.dimension = number;
        base.HandleChange(record);
    }
}

int64_t Dimension::GetMemoryUse() const
{
    int64_t bytes = kDimensionRecordSize;
    if (codeIndex)
        bytes += codeIndex->MemorySize();
    if (hostIndex)
        bytes += hostIndex->MemorySize();
    return bytes;
}

bool Dimension::IsDefault() const
{
    // The defaults are: no names, upper-case codes, texts and hosts kept as written, display 3,
    // option I 1, and stored widths 0 (the built-in widths).
    return options.singularName.IsNull() && options.pluralName.IsNull() && options.codeMode == kCaseUpper && options.textMode == kCaseKeep &&
           options.hostMode == kCaseKeep && options.display == 3 && options.optionI == 1 && options.codeWidth == 0 && options.textWidth == 0 &&
           options.hostWidth == 0;
}

void Dimension::ConvertComponentTexts(ComponentTextField which, int32_t mode)
{
    // A checkpoint keeps the texts as they are, to put them back when the change is rolled back.
    base.KeepComponentTexts(number, which);
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(number);
    // Unlike ApplyLinkRename, this code uses the root without a null test.
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
        HeapText& field = ComponentText(*c, which);
        if (field != nullptr)
            CStrChangeCase(field, mode);  // keeps the byte length, so the block still fits
    }
}

void Dimension::SetCodeMode(int32_t mode)
{
    // Codes reject the capitalize and word case modes, which texts and hosts accept.
    if (mode == options.codeMode || mode < 0 || mode > kCaseKeep || mode == kCaseCapitalize || mode == kCaseWords)
        return;
    options.codeMode = mode;
    // Modes up to kCaseWords rewrite the stored texts. Higher modes only record the new mode.
    if (mode <= kCaseWords)
        ConvertComponentTexts(ComponentTextField::Code, mode);
    // The code table takes the code mode as its key mode, so it is remade. With check false, only
    // an existing table is rebuilt.
    RebuildCodeIndex(false);
    Notify(kChangeCodeMode);
    // The display is notified only when the texts really changed and the current display shows
    // codes.
    if (mode <= kCaseWords && DisplayShowsCodes(options.display))
        Notify(kChangeComponentDisplay);
}

void Dimension::SetTextMode(int32_t mode)
{
    if (mode == options.textMode || mode < 0 || mode > kCaseKeep)
        return;
    options.textMode = mode;
    if (mode <= kCaseWords)
        ConvertComponentTexts(ComponentTextField::Text, mode);
    Notify(kChangeTextMode);
    if (mode <= kCaseWords && DisplayShowsTexts(options.display))
        Notify(kChangeComponentDisplay);
}

void Dimension::SetHostMode(int32_t mode)
{
    if (mode == options.hostMode || mode < 0 || mode > kCaseKeep)
        return;
    options.hostMode = mode;
    if (mode <= kCaseWords)
        ConvertComponentTexts(ComponentTextField::Host, mode);
    // Hosts have their own index keyed by the host mode; texts have no index, so SetTextMode
    // rebuilds nothing.
    RebuildHostIndex(false);
    Notify(kChangeHostMode);
    if (mode <= kCaseWords && DisplayShowsHosts(options.display))
        Notify(kChangeComponentDisplay);
}

void Dimension::SetCodeModeLetter(char letter)
{
    // A letter missing from kCaseModeLetters is ignored.
    int32_t mode = LetterIndex(kCaseModeLetters, letter);
    if (mode >= 0)
        SetCodeMode(mode);
}

void Dimension::SetTextModeLetter(char letter)
{
    int32_t mode = LetterIndex(kCaseModeLetters, letter);
    if (mode >= 0)
        SetTextMode(mode);
}

void Dimension::SetHostModeLetter(char letter)
{
    int32_t mode = LetterIndex(kCaseModeLetters, letter);
    if (mode >= 0)
        SetHostMode(mode);
}

void Dimension::SetDisplay(int32_t combination)
{
    if (combination == options.display || combination < 0 || combination >= kDisplayCombinationCount)
        return;
    options.display = combination;
    Notify(kChangeDisplayCombination);
    Notify(kChangeComponentDisplay);
}

bool Dimension::SetDisplayText(const char* text)
{
    if (text == nullptr)
        return false;
    // The search runs from the last combination down, so the first match found is taken.
    for (int32_t combination = kDisplayCombinationCount - 1; combination >= 0; --combination) {
        if (std::strcmp(kDisplayCombinations[combination], text) == 0) {
            SetDisplay(combination);
            return true;
        }
    }
    return false;
}

void Dimension::SetOptionX(bool flag)
{
    if (flag == options.optionX)
        return;
    options.optionX = flag;
    Notify(kChangeOptionX);
}

void Dimension::SetOptionI(int32_t value)
{
    // Only 0..2 is accepted, the same range that kOptionILetters spells.
    if (value == options.optionI || value < 0 || value > 2)
        return;
    options.optionI = value;
    Notify(kChangeOptionI);
}

void Dimension::SetOptionILetter(char letter)
{
    int32_t value = LetterIndex(kOptionILetters, letter);
    if (value >= 0)
        SetOptionI(value);
}

void Dimension::SetName(OwnedText& field, const char* text, int32_t code)
{
    // An empty name, or one equal to the built-in name for this dimension number, is stored as
    // null, so IsDefault still holds.
    if (text != nullptr && (*text == '\0' || std::strcmp(text, LoadText(text::kDimensionName0 + number)) == 0))
        text = nullptr;
    // Null and empty compare equal here, so re-setting the same name marks nothing modified and
    // sends no notice.
    if (CStrEqualNullAsEmpty(field.CStr(), text))
        return;
    field.Set(text);
    base.SetModified(true);
    Notify(code);
}

void Dimension::SetSingularName(const char* text)
{
    SetName(options.singularName, text, kChangeSingularName);
}

void Dimension::SetPluralName(const char* text)
{
    SetName(options.pluralName, text, kChangePluralName);
}

void Dimension::SetCodeWidth(int32_t width)
{
    // The default width is stored as 0, which keeps IsDefault true; GetCodeWidth maps 0 back to
    // the default through WidthOrDefault.
    if (width == kDefaultCodeWidth)
        width = 0;
    if (width == options.codeWidth)
        return;
    options.codeWidth = width;
    Notify(kChangeColumnWidths);
}

void Dimension::SetTextWidth(int32_t width)
{
    if (width == kDefaultTextWidth)
        width = 0;
    if (width == options.textWidth)
        return;
    options.textWidth = width;
    Notify(kChangeColumnWidths);
}

void Dimension::SetHostWidth(int32_t width)
{
    if (width == kDefaultHostWidth)
        width = 0;
    if (width == options.hostWidth)
        return;
    options.hostWidth = width;
    Notify(kChangeColumnWidths);
}

int32_t Dimension::GetCodeWidth() const
{
    return WidthOrDefault(options.codeWidth, kDefaultCodeWidth);
}

int32_t Dimension::GetTextWidth() const
{
    return WidthOrDefault(options.textWidth, kDefaultTextWidth);
}

int32_t Dimension::GetHostWidth() const
{
    return WidthOrDefault(options.hostWidth, kDefaultHostWidth);
}

void Dimension::NormalizeTexts(String& code, std::string& text, String& host) const
{
    // A component's texts are fields of one line of a base file: a tab or a line break in them
    // becomes a blank (and so leaves a code).
    auto blankStructure = [](char& c) {
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    };
    for (String* field : {&code, &host}) {
        char* bytes = field->Data();
        for (int32_t i = 0; i < field->Length(); ++i)
            blankStructure(bytes[i]);
    }
    for (char& c : text)
        blankStructure(c);
    // A field's trailing blanks are no part of it; its leading ones are, and a text or host code
    // written with them is kept as written (trimmed, it came back from a save changed in silence).
    code.RemoveAll(' ');
    // For an empty or all-blank text, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    host.TrimTrailing(' ');
    // The case modes apply last, to the final trimmed texts, the same way SetCodeMode and its
    // siblings convert stored ones.
    CStrChangeCase(code.Data(), options.codeMode);
    CStrChangeCase(text.data(), options.textMode);
    CStrChangeCase(host.Data(), options.hostMode);
}

void Dimension::IndexComponent(Component* component)
{
    // The component is already in the tree, so a rebuild enters it too.
    // A table made for fewer entries than expected (DimensionTableEntries) is rebuilt when full,
    // keeping the expected count.
    if (component->code != nullptr) {
        // The table is made on the first coded component. It is sized from the stated count but
        // capped at 1024, since held is given as 1.
        if (!codeIndex)
            codeIndex = std::make_unique<HashTable>(DimensionTableEntries(options.codeIndexSize, 1), 0,
                                                    ComponentCodeKey, options.codeMode);
        bool added = codeIndex->Add(component);
        // If Add fails or the count passes the expected size, the expected size is doubled from
        // the count, plus one for a component that was not added, and then rebuilt. For example,
        // 100 expected with a count of 101 becomes 202.
        if (!added || codeIndex->Count() > options.codeIndexSize) {
            options.codeIndexSize = 2 * (codeIndex->Count() + (added ? 0 : 1));
            RebuildCodeIndex(false);
        } else if (codeIndex->NeedsRebuild()) {
            RebuildCodeIndex(false);
        }
    }
    if (component->host != nullptr) {
        if (!hostIndex)
            hostIndex = std::make_unique<HashTable>(DimensionTableEntries(options.hostIndexSize, 1), 0,
                                                    ComponentHostKey, options.hostMode);
        bool added = hostIndex->Add(component);
        if (!added || hostIndex->Count() > options.hostIndexSize) {
            options.hostIndexSize = 2 * (hostIndex->Count() + (added ? 0 : 1));
            RebuildHostIndex(false);
        } else if (hostIndex->NeedsRebuild()) {
            RebuildHostIndex(false);
        }
    }
}

bool Dimension::UnindexComponent(const Component* component)
{
    bool exact = true;
    // Remove takes out the first entry of the key's probe sequence, which is the one Find gives;
    // when that is another component with an equal key, only a rebuild can take this one out.
    if (codeIndex && component->code != nullptr) {
        // Only an entry that Find gives as this very component is removed.
        if (codeIndex->Find(component->code) == component)
            codeIndex->Remove(component);
        else
            exact = false;
    }
    if (hostIndex && component->host != nullptr) {
        if (hostIndex->Find(component->host) == component)
            hostIndex->Remove(component);
        else
            exact = false;
    }
    // False tells the caller that some entry for this component is still indexed and only a
    // rebuild will drop it.
    return exact;
}

Component* Dimension::FindByCode(const char* text) const
{
    // With no table, nothing is found, and FindByHost behaves the same way.
    return codeIndex ? static_cast<Component*>(codeIndex->Find(text)) : nullptr;
}

int32_t Dimension::CodeIndexKeyKind() const
{
    // -1 means no table exists; HostIndexKeyKind behaves the same way.
    return codeIndex ? codeIndex->KeyKind() : -1;
}

int32_t Dimension::HostIndexKeyKind() const
{
    return hostIndex ? hostIndex->KeyKind() : -1;
}

Component* Dimension::FindByHost(const char* text) const
{
    return hostIndex ? static_cast<Component*>(hostIndex->Find(text)) : nullptr;
}

void Dimension::RebuildCodeIndex(bool check)
{
    RebuildIndex(codeIndex, options.codeIndexSize, check, false);
}

void Dimension::RebuildHostIndex(bool check)
{
    RebuildIndex(hostIndex, options.hostIndexSize, check, true);
}

void Dimension::RebuildIndex(std::unique_ptr<HashTable>& index, int32_t& expected, bool check, bool host)
{
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(number);
    ComponentTextField which = host ? ComponentTextField::Host : ComponentTextField::Code;
    int32_t found = 0;
    // A first pass counts the components whose field is set, to size the table.
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
        if (ComponentText(*c, which) != nullptr)
            ++found;
    }
    // A checked rebuild with no keyed components drops the table altogether.
    if (check && found == 0) {
        index.reset();
        return;
    }
    // An unchecked rebuild only remakes a table that already exists; creating one is left to
    // IndexComponent.
    if (!index && !check)
        return;
    // The expected size never stays below the components actually found.
    if (expected < found)
        expected = found;
    // A new table also takes the current key mode.
    index = std::make_unique<HashTable>(DimensionTableEntries(expected, found), 0,
                                        host ? ComponentHostKey : ComponentCodeKey,
                                        host ? options.hostMode : options.codeMode);
    // A second pass enters every component whose field is set into the new table.
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
        if (ComponentText(*c, which) != nullptr && !index->Add(c))
            break;  // no memory for the slots: the index finds less until the next rebuild
    }
}

}  // namespace vek
