// SaveSettings: defaults, copies, settings taken from a base, option words and file extensions.
#include "files/setups/SaveSettings.h"

#include <algorithm>
#include <string>

#include "files/setups/SaveSetup.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextReader.h"
#include "model/base/Base.h"
#include "model/selections/SelectionTexts.h"
#include "model/base/BaseProtection.h"
#include "model/named/Macro.h"
#include "model/dates/TimeScale.h"
#include "model/named/WebUser.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// The dimension count as a signed value, for the range checks below.
constexpr int32_t kDimensions = int32_t(kDimensionCount);

bool ValidDimension(int32_t d)
{
    return d >= 0 && d < kDimensions;
}

// Only the five format constants count; SetFormat ignores any other value and keeps the format it
// had.
bool ValidFormat(int32_t value)
{
    return value == kSaveFormatContainerN || value == kSaveFormatContainerB || value == kSaveFormatContainerU ||
           value == kSaveFormatText || value == kSaveFormatSie;
}

// A text of a setting as the record keeps it: CR LF and LF become CR (the line break of base files)
// and the other control characters but tab go; then it is what the file reader gives back for it.
// Empty gives null.
void SetSettingText(HeapText& field, const char* text)
{
    // Example: "a\r\nb\nc" followed by a control byte becomes "a\rb\rc". The pointer test lets a
    // null text give an empty, and so null, field.
    std::string clean;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        char c = *p;
        if (c == '\r' && p[1] == '\n')
            continue;  // the LF that follows makes the one break
        if (c == '\n')
            c = '\r';
        if (static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\t')
            continue;
        clean.push_back(c);
    }
    // The cleaned text is run through the file reader's line handling, so that what is stored
    // equals what a later read of the written file would give.
    clean = TextAsRead(clean);
    // The length is clamped to INT32_MAX because the heap-text call takes a 32-bit length.
    SetHeapTextFromBytes(field, clean.data(), int32_t(std::min<size_t>(clean.size(), INT32_MAX)));
}

bool IsSign(std::string_view rest)
{
    return rest == "+" || rest == "-";
}

// A dimension number of an option word (one or two digits, 1-32) and the rest after it; -1 when the
// word holds none.
int32_t OptionDimension(std::string_view text, std::string_view& rest)
{
    // Reads at most two digits. Example: "12X" gives number 12, returns 11 and leaves rest "X";
    // "0A" gives -1; "123" reads 12 and leaves "3".
    int32_t digits = 0;
    int32_t number = 0;
    while (digits < int32_t(text.size()) && digits < 2 && text[size_t(digits)] >= '0' && text[size_t(digits)] <= '9') {
        number = number * 10 + (text[size_t(digits)] - '0');
        ++digits;
    }
    if (digits == 0 || number < 1 || number > kDimensions)
        return -1;
    rest = text.substr(size_t(digits));
    return number - 1;
}

}  // namespace

// Pure ASCII comes back unchanged. Otherwise the text is cut at each CR, each piece is read as one
// line by a TextReader and appended as read, and the CR is put back between pieces. Example:
// "x\ry" is read as "x" and "y" and rejoined as "x\ry". A piece the reader gives no line for adds
// nothing, but its CR is still kept.
std::string TextAsRead(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string result;
    while (true) {
        size_t end = text.find('\r');
        std::string_view piece = text.substr(0, end);
        TextReader reader(piece.data(), int64_t(piece.size()));
        if (reader.ReadLine())
            result.append(reader.LineStart(), size_t(reader.LineLength()));
        if (end == std::string_view::npos)
            break;
        result.push_back('\r');
        text.remove_prefix(end + 1);
    }
    return result;
}

SaveSettings::SaveSettings()
{
    Reset();
}

SaveSettings::~SaveSettings()
{
    ReleaseTexts();
}

// Frees the selection, the template filter text and the SIE texts. Both Reset and the destructor
// call it, so the heap texts are not leaked on either path.
void SaveSettings::ReleaseTexts()
{
    selection.reset();
    SetHeapText(templateFilterText, nullptr);
    for (HeapText& text : sieTexts)
        SetHeapText(text, nullptr);
}

void SaveSettings::Reset()
{
    ReleaseTexts();
    format = kSaveFormatContainerN;
    compress = 1;
    // Every section is on by default; FromBase then switches sections off by what the base holds.
    sections.fill(1);
    cardFlag = 0;
    dimensionSaveMode.fill(kSaveModeAll);
    templateLinesOnly = 0;
    filterLevel = kFilterCards;
    openTemplatesOnly = 0;
    cardsReferenceMode.fill(kCardsReferenceCode);
    dimensionOrder.fill(0);
    sieFlags.fill(1);
    sieDimension.fill(0);
    sieSaveMode.fill(kSaveModeUsedWithAncestors);
    keptLines.clear();
}

// Copying onto itself returns true at once. False means a heap text could not be allocated: the
// source had text but the field stayed null. The selection is rebuilt against the other setting's
// base and assigned from it.
bool SaveSettings::CopyFrom(const SaveSettings& other)
{
    if (&other == this)
        return true;
    format = other.format;
    compress = other.compress;
    sections = other.sections;
    cardFlag = other.cardFlag;
    dimensionSaveMode = other.dimensionSaveMode;
    templateLinesOnly = other.templateLinesOnly;
    filterLevel = other.filterLevel;
    openTemplatesOnly = other.openTemplatesOnly;
    cardsReferenceMode = other.cardsReferenceMode;
    dimensionOrder = other.dimensionOrder;
    sieFlags = other.sieFlags;
    sieDimension = other.sieDimension;
    sieSaveMode = other.sieSaveMode;
    keptLines = other.keptLines;
    bool complete = true;
    auto copyText = [&complete](HeapText& field, ConstHeapText source) {
        SetHeapBlock(field, source);
        if (source != nullptr && field == nullptr)
            complete = false;
    };
    if (other.selection) {
        selection = std::make_unique<SelectionTexts>(other.selection->GetBase());
        selection->Assign(*other.selection);
    } else {
        selection.reset();
    }
    copyText(templateFilterText, other.templateFilterText);
    for (size_t i = 0; i < sieTexts.size(); ++i)
        copyText(sieTexts[i], other.sieTexts[i]);
    return complete;
}

bool SaveSettings::Equals(const SaveSettings& other) const
{
    if (format != other.format || compress != other.compress || sections != other.sections ||
        cardFlag != other.cardFlag || dimensionSaveMode != other.dimensionSaveMode ||
        templateLinesOnly != other.templateLinesOnly || filterLevel != other.filterLevel ||
        openTemplatesOnly != other.openTemplatesOnly || cardsReferenceMode != other.cardsReferenceMode ||
        dimensionOrder != other.dimensionOrder || sieFlags != other.sieFlags || sieDimension != other.sieDimension ||
        sieSaveMode != other.sieSaveMode || keptLines != other.keptLines)
        return false;
    // Selections are compared only when both settings restrict. Two unrestricted selections count
    // as equal whatever they hold.
    if (HasSelection() != other.HasSelection() || (HasSelection() && !selection->Equals(*other.selection)) ||
        CompareHeapText(templateFilterText, other.templateFilterText) != 0)
        return false;
    for (size_t i = 0; i < sieTexts.size(); ++i) {
        if (CompareHeapText(sieTexts[i], other.sieTexts[i]) != 0)
            return false;
    }
    return true;
}

// --- From a base -------------------------------------------------------------------------------------

void SaveSettings::FromBase(const Base& base, const BaseContents& contents)
{
    // Starts from the defaults, so every field not set below keeps its Reset value.
    Reset();
    SetFormat(base.SaveKind());
    compress = contents.compress ? 1 : 0;
    SetSavesSection(SaveSection::Protection, contents.hasPassword);
    SetSavesSection(SaveSection::WebUsers, contents.hasWebUsers);
    SetSavesSection(SaveSection::SaveSetup, contents.hasSaveSetups);
    SetSavesSection(SaveSection::ImportSetup, contents.hasImportSetups);
    SetSavesSection(SaveSection::TimeScale, contents.hasTimeScales);
    SetSavesSection(SaveSection::Macro, contents.hasMacros);
    SetSavesSection(SaveSection::Subset, contents.hasSubsets);
    SetSavesSection(SaveSection::Templates, contents.hasTemplates);
    SetSavesSection(SaveSection::Cards, base.CardCount() > 0);
    // A dimension's import setup goes with the dimensions' sections, whether or not its dimension
    // holds components (it was lost from a base of none).
    bool anyInUse = false;
    // A dimension not in use is set to the no-save mode. The dimension section stays on when any
    // dimension is in use or has an import setup, so an import setup of an empty dimension is
    // still written.
    for (int32_t d = 0; d < kDimensions; ++d) {
        if (base.IsDimensionInUse(d))
            anyInUse = true;
        else
            dimensionSaveMode[size_t(d)] = kSaveModeNone;
        if (base.FindDimensionImportSetup(d) != nullptr)
            anyInUse = true;
    }
    SetSavesSection(SaveSection::Dimension, anyInUse);
    // Dimension 1 becomes the SIE account dimension only when it is in use; otherwise it keeps 0
    // from Reset.
    if (base.IsDimensionInUse(1))
        sieDimension[1] = kSieAccountDimension;
}

void SaveSettings::FromBase(const Base& base)
{
    // Only the password, web users, time scales and macros are taken from the base; the other
    // contents flags stay as BaseContents gives them.
    BaseContents contents;
    contents.hasPassword = base.Protection().HasContent();
    contents.hasWebUsers = base.WebUsers().HasUsers();
    contents.hasTimeScales = base.TimeScales().Count() > 0;
    contents.hasMacros = base.Macros().Count() > 0;
    FromBase(base, contents);
}

// --- Option words ------------------------------------------------------------------------------------

bool SaveSettings::ApplyOption(std::string_view word, const SaveSetupList* setups)
{
    if (word.empty())
        return false;
    char first = word[0];
    std::string_view rest = word.substr(1);
    // A sign word turns a section on only for "+"; "-" and every other rest give off, but only
    // sign words reach SetSavesSection.
    bool on = rest == "+";
    // The words that switch one section.
    SaveSection section = SaveSection::Characters;
    bool sectionWord = true;
    switch (first) {
    case 'B': section = SaveSection::BaseOptions; break;
    case 'C': section = SaveSection::Cards; break;
    case 'D': section = SaveSection::Dimension; break;
    case 'F': section = SaveSection::Defaults; break;
    case 'I': section = SaveSection::ImportSetup; break;
    case 'M': section = SaveSection::Macro; break;
    case 'P': section = SaveSection::Protection; break;
    case 'S': section = SaveSection::TimeScale; break;
    case 'T': section = SaveSection::Templates; break;
    case 'U': section = SaveSection::Subset; break;
    case 'W': section = SaveSection::WebUsers; break;
    case 'c': section = SaveSection::Characters; break;
    case 's': section = SaveSection::SaveSetup; break;
    default: sectionWord = false; break;
    }
    // A sign word switches one section, and "X+" or "X-" switches all of them. Any other letter
    // with a sign is refused.
    if (IsSign(rest)) {
        if (sectionWord) {
            SetSavesSection(section, on);
            return true;
        }
        if (first == 'X') {
            SetAllSections(on);
            return true;
        }
        return false;
    }
    switch (first) {
    case 'C': {
        // "CT" turns on template-lines-only. Otherwise a dimension number and one mode letter
        // follow. Example: "C3H" gives dimension index 2 and mode 1, the position of H in "CHT".
        if (rest == "T") {
            templateLinesOnly = 1;
            return true;
        }
        int32_t d = OptionDimension(rest, rest);
        if (d < 0 || rest.size() != 1)
            return false;
        size_t mode = std::string_view("CHT").find(rest[0]);
        if (mode == std::string_view::npos)
            return false;
        cardsReferenceMode[size_t(d)] = int32_t(mode);
        return true;
    }
    case 'D': {
        // Example: "D2-" gives dimension index 1 and mode 3, the position of "-" in "+AU-". The
        // sign test above does not catch it, because its rest is "2-", not "-".
        int32_t d = OptionDimension(rest, rest);
        if (d < 0 || rest.size() != 1)
            return false;
        size_t mode = std::string_view("+AU-").find(rest[0]);
        if (mode == std::string_view::npos)
            return false;
        dimensionSaveMode[size_t(d)] = int32_t(mode);
        return true;
    }
    case 'F':
        // "F+" and "F-" were taken above as the defaults section. Here F is followed by a format
        // letter, a compression switch or "s" for the card flag.
        if (rest == "N" || rest == "B" || rest == "S" || rest == "T") {
            format = rest == "N" ? kSaveFormatContainerN
                   : rest == "B" ? kSaveFormatContainerB
                   : rest == "S" ? kSaveFormatSie
                                 : kSaveFormatText;
            return true;
        }
        if (rest == "Z+" || rest == "Z-") {
            compress = rest[1] == '+' ? 1 : 0;
            return true;
        }
        if (rest == "s") {
            cardFlag = 1;
            return true;
        }
        return false;
    case 'T':
        if (rest == "O") {
            openTemplatesOnly = 1;
            return true;
        }
        // "T=" followed by text sets the template filter text through the same cleaning as every
        // setting text; "T=" alone passes an empty text, which stores null.
        if (!rest.empty() && rest[0] == '=') {
            std::string text(rest.substr(1));
            SetTemplateFilterText(text.c_str());
            return true;
        }
        return false;
    case 's':
        if (!rest.empty() && rest[0] == '=') {
            std::string_view name = rest.substr(1);
            // With no setup list, or no setup of that name, the word is refused.
            const SaveSetup* setup =
                setups != nullptr ? setups->Find(name.data(), int32_t(std::min<size_t>(name.size(), INT32_MAX))) : nullptr;
            // A setup that keeps lines it could not read is not run: the save would go by settings the
            // file did not say.
            if (setup == nullptr || setup->Settings().HoldsKeptLines())
                return false;
            // A text memory could not hold stays empty; the save goes on with the rest.
            (void)CopyFrom(setup->Settings());
            return true;
        }
        return false;
    default:
        return false;
    }
}

void SaveSettings::ApplyFileExtension(const FilePath& path)
{
    String extension;
    path.GetExtension(extension);
    // The extension is compared without regard to case. A "vek" file is always compressed and
    // keeps the B container if it was chosen, else it takes N; "vkx" takes the text format; any
    // other extension changes nothing.
    if (CStrEqualNoCase(extension.CStr(), "vek")) {
        compress = 1;
        if (format != kSaveFormatContainerB)
            format = kSaveFormatContainerN;
    } else if (CStrEqualNoCase(extension.CStr(), "vkx")) {
        format = kSaveFormatText;
    }
}

int32_t SaveSettings::SaveModeOf(int32_t d) const
{
    // The SIE format keeps its own per-dimension save modes, so which array answers depends on the
    // current format.
    return format == kSaveFormatSie ? SieSaveMode(d) : DimensionSaveMode(d);
}

// --- Fields ------------------------------------------------------------------------------------------

void SaveSettings::SetFormat(int32_t value)
{
    if (ValidFormat(value))
        format = value;
}

void SaveSettings::SetAllSections(bool on)
{
    sections.fill(on ? 1 : 0);
}

int32_t SaveSettings::DimensionSaveMode(int32_t d) const
{
    // An index out of range reads as the default mode rather than touching the array.
    return ValidDimension(d) ? dimensionSaveMode[size_t(d)] : kSaveModeAll;
}

void SaveSettings::SetDimensionSaveMode(int32_t d, int32_t mode)
{
    if (ValidDimension(d) && mode >= kSaveModeAll && mode <= kSaveModeNone)
        dimensionSaveMode[size_t(d)] = mode;
}

int32_t SaveSettings::CardsReferenceMode(int32_t d) const
{
    return ValidDimension(d) ? cardsReferenceMode[size_t(d)] : kCardsReferenceCode;
}

void SaveSettings::SetCardsReferenceMode(int32_t d, int32_t mode)
{
    if (ValidDimension(d) && mode >= kCardsReferenceCode && mode <= kCardsReferenceText)
        cardsReferenceMode[size_t(d)] = mode;
}

int32_t SaveSettings::DimensionOrderEntry(int32_t i) const
{
    return ValidDimension(i) ? dimensionOrder[size_t(i)] : 0;
}

void SaveSettings::SetDimensionOrderEntry(int32_t i, int32_t entry)
{
    // Position 0 is never set and keeps 0. Example: i 3 with entry 3 stores 0, and entry -1 is
    // stored as -1.
    if (i < 1 || i >= kDimensions || entry < -1 || entry >= kDimensions)
        return;
    // Naming the position's own dimension means what 0 means; storing 0 keeps one spelling of it.
    dimensionOrder[size_t(i)] = entry == i ? 0 : entry;
}

SelectionTexts& SaveSettings::EditCardSelection(Base& base)
{
    // A selection bound to another base is replaced by an empty one for this base, and its texts
    // are lost.
    if (!selection || &selection->GetBase() != &base)
        selection = std::make_unique<SelectionTexts>(base);
    return *selection;
}

bool SaveSettings::HasSelection() const
{
    // A selection that restricts nothing counts as none, so FromSettings and Equals treat it like
    // a missing one.
    return selection && selection->IsRestricted();
}

bool SaveSettings::AddSelectionLine(Base& base, std::string_view line)
{
    // A line break would hide a second key line inside the text, so such a text is refused before
    // reading.
    if (line.find_first_of("\r\n") != std::string_view::npos)
        return false;
    TextReader reader(line.data(), int64_t(line.size()));
    if (!reader.ReadLine() || !reader.NextField())
        return false;
    // The first field is the key, and the reader, left after it, gives the selection the rest of
    // the line.
    std::string key(reader.Token(), size_t(reader.TokenLength()));
    return EditCardSelection(base).ReadKeyLine(key, reader);
}

void SaveSettings::SetFilterLevel(int32_t level)
{
    // Levels outside cards to lines are ignored, and the level stays as it was.
    if (level >= kFilterCards && level <= kFilterLines)
        filterLevel = level;
}

void SaveSettings::SetTemplateFilterText(const char* text)
{
    SetSettingText(templateFilterText, text);
}

void SaveSettings::SetSieText(SieText which, const char* text)
{
    SetSettingText(sieTexts[size_t(which)], text);
}

int32_t SaveSettings::SieDimension(int32_t d) const
{
    return ValidDimension(d) ? sieDimension[size_t(d)] : 0;
}

void SaveSettings::SetSieDimension(int32_t d, int32_t number)
{
    // Dimension 0 holds the group keys and is never an SIE dimension.
    if (d >= 1 && d < kDimensions && number >= kSieAccountDimension && number <= kSieMaxDimension)
        sieDimension[size_t(d)] = number;
}

int32_t SaveSettings::SieSaveMode(int32_t d) const
{
    return ValidDimension(d) ? sieSaveMode[size_t(d)] : kSaveModeUsedWithAncestors;
}

void SaveSettings::SetSieSaveMode(int32_t d, int32_t mode)
{
    if (ValidDimension(d) && mode >= kSaveModeAll && mode <= kSaveModeNone)
        sieSaveMode[size_t(d)] = mode;
}

int32_t SaveSetupWindowHeight(int32_t dimensions, int32_t rows, int32_t screenHeight)
{
    // Example: 10 dimensions and 5 rows give the largest of 225, 222, 233 and 238, which is 238;
    // plus 77 makes 315. On a screen 1000 high the cap is 979, so the result is 315.
    int32_t tallest = std::max({18 * dimensions + 45, 222, 17 * dimensions + 63, 17 * rows + 153});
    return std::min(tallest + 77, screenHeight - 21);
}

}  // namespace vek
