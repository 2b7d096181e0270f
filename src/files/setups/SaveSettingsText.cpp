// The keyed lines of a "##SaveSetup" section: reading and writing SaveSettings.
//
// Key (first field)        Fields            Setting
// "F" + N B U T S          -                 format 1, 2, 3, 5, 12
// "FZ" + sign              -                 compress
// "S" + H P W B S I T X D C U M G + sign     the section flags in SaveSection order
// "DF" / "RF"              letters "ACUN"    dimensionSaveMode / sieSaveMode, the first for dimension 1
// "DL"                     letters "CHT"     cardsReferenceMode
// "B" + selection key      as the selection  one keyed line of the card selection (SelectionTexts)
// "CT" + sign              -                 templateLinesOnly
// "G" + C G L              -                 filterLevel ("GC" states level 0)
// "TF"                     long text         templateFilterText
// "TO" + sign              -                 openTemplatesOnly
// "M" + n (2-32)           m or "-"          dimensionOrder: position n shows dimension m (2-32); "-",
//                                            m equal to n and a number out of range: none (-1)
// "RC" "RO" "RN" "RV"      long text         the SIE texts
// "R" + k d v r u + sign   -                 the SIE flags
// "RD" + n (2-32)          number, "K", "-"  sieDimension: 1-50 as is, other numbers 1, "K" -1, "-" 0
// A sign is "+" or "-" directly after the key; n is written without leading zeros. Keys are compared
// with case ("Rd" and "RD" differ).
//
// Written in this order, every line whatever its value unless said: "F", "FZ", the thirteen "S"
// keys, "DF", "DL", the selection's "B" lines, "CT", "G", "TF" (when set), "TO", "M" n (where not
// 0), then for format 12 "RC" "RO" "RV" "RN" (when set), "Rr" "Ru" "Rk" "Rd" "Rv", "RF", "RD" n
// (where not 0). Another format writes the SIE lines only where they differ from the defaults: its
// save does not use them, but they are kept for a setup switched back to SIE. Last come the lines
// the reader could not take as written, as they were read.

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/setups/SaveSettings.h"
#include "foundation/streams/KeptLines.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/named/NamedObjects.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

constexpr std::string_view kFormatLetters = "NBUTS";
constexpr int32_t kLetterFormats[] = {kSaveFormatContainerN, kSaveFormatContainerB, kSaveFormatContainerU,
                                      kSaveFormatText, kSaveFormatSie};
constexpr std::string_view kSectionLetters = "HPWBSITXDCUMG";
constexpr std::string_view kSaveModeLetters = "ACUN";
constexpr std::string_view kReferenceLetters = "CHT";
constexpr std::string_view kFilterLetters = "CGL";
constexpr std::string_view kSieTextKeys[kSieTextCount] = {"RC", "RO", "RN", "RV"};
constexpr std::string_view kSieFlagLetters = "kdvru";

std::string_view CurrentField(const TextReader& reader)
{
    return {reader.Token() != nullptr ? reader.Token() : "", size_t(reader.TokenLength())};
}

// A whole number as the writer writes one: an optional "-", then digits without a leading zero (or
// "0"). Its value, clamped to a few digits beyond any range a key takes, so that a number far out
// of range stays out of range.
bool ParseWrittenNumber(std::string_view text, int64_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || (text[0] == '0' && (text.size() > 1 || negative)))
        return false;
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number < 1000000 ? number * 10 + (c - '0') : number;
    }
    value = negative ? -number : number;
    return true;
}

// The dimension index of a key's 1-based number n (2-32) after its key letters, written without a
// leading zero; -1 for none.
int32_t SaveKeyDimension(std::string_view digits)
{
    int64_t number = 0;
    if (digits.size() > 2 || !ParseWrittenNumber(digits, number) || number < 2 || number > int64_t(kDimensionCount))
        return -1;
    return int32_t(number - 1);
}

// The letters of a "DF", "DL" or "RF" line as positions in `letters`, the first for dimension 0 (none
// for a base that uses no dimension). Nothing for a field with a character that is no letter of
// `letters` among its first 32; `cut` tells that letters beyond the 32nd were left out.
std::optional<std::vector<int32_t>> LetterPositions(std::string_view field, std::string_view letters, bool& cut)
{
    cut = field.size() > size_t(kDimensionCount);
    if (cut)
        field = field.substr(0, size_t(kDimensionCount));
    if (field.find_first_not_of(letters) != std::string_view::npos)
        return std::nullopt;
    std::vector<int32_t> positions;
    for (char c : field)
        positions.push_back(int32_t(letters.find(c)));
    return positions;
}

// A long-text field (TextWriter::PutLongText), which may go on over the next lines: those lines are
// added to `lines` as they stood. False, nothing read, at the line end.
bool ReadLongText(TextReader& reader, std::string& text, std::vector<std::string>& lines)
{
    if (!reader.NextFieldRaw())
        return false;
    std::string_view piece = CurrentField(reader);
    while (TextReader::LongTextGoesOn(piece)) {
        TextReader::AppendLongTextPiece(piece.substr(0, piece.size() - 3), text);
        piece = {};
        if (!reader.ReadLine())
            break;
        lines.emplace_back(reader.LineStart(), size_t(reader.LineLength()));
        if (reader.NextFieldRaw())
            piece = CurrentField(reader);
    }
    TextReader::AppendLongTextPiece(piece, text);
    return true;
}

// The number of letters "DF", "DL" and "RF" write: one for each dimension up to the highest one the
// base uses, and further up to the last value that is not the default, so that none is lost. A setup
// without a base, or of a base that uses no dimension, writes up to that last value: no letter at
// all when every value is the default, as for a base that uses none.
template <typename Get>
int32_t LetterCount(const Base* base, int32_t defaultValue, Get&& get)
{
    int32_t count = 0;
    for (int32_t n = 0; n < int32_t(kDimensionCount); ++n) {
        if (get(n) != defaultValue || (base != nullptr && base->IsDimensionInUse(base->DimensionAtOrderIndex(n))))
            count = n + 1;
    }
    return count;
}

// The dimension a file written now numbers n (Base::DimensionAtOrderIndex); without a base, n.
int32_t DimensionOfFileNumber(const Base* base, int32_t n)
{
    return base != nullptr ? base->DimensionAtOrderIndex(n) : n;
}

// A setting per dimension as the file numbers the dimensions: the value of the dimension numbered n,
// the default for a number no dimension has.
template <typename Value>
auto ByFileNumber(const Base* base, const std::array<Value, kDimensionCount>& values, Value defaultValue)
{
    return [base, &values, defaultValue](int32_t n) {
        const int32_t d = DimensionOfFileNumber(base, n);
        return d >= 0 ? values[size_t(d)] : defaultValue;
    };
}

template <typename Get>
void WriteLettersLine(TextWriter& writer, const char* key, std::string_view letters, int32_t count, Get&& get)
{
    std::string text;
    for (int32_t d = 0; d < count; ++d)
        text.push_back(letters[size_t(get(d))]);
    // Without letters the key stands alone (EndRow drops the empty field).
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutTextBytes(text.data(), int32_t(text.size()));
    writer.EndRow();
}

void WriteKeyOnly(TextWriter& writer, const char* key)
{
    writer.PutText(key);
    writer.EndRow();
}

void WriteLongTextLine(TextWriter& writer, std::string_view key, ConstHeapText text)
{
    if (text == nullptr)
        return;
    writer.PutTextBytes(key.data(), int32_t(key.size()));
    writer.PutSeparator();
    writer.PutLongText(text);
    writer.EndRow();
}

}  // namespace

std::string SaveSettings::SettingOfKey(std::string_view key)
{
    if (key.empty())
        return {};
    const char second = key.size() > 1 ? key[1] : '\0';
    auto signed3 = [&key] { return key.size() == 3 ? std::string(key.substr(0, 2)) : std::string(); };
    switch (key[0]) {
    case 'F':
        if (second == 'Z')
            return signed3();
        return key.size() == 2 && kFormatLetters.find(second) != std::string_view::npos ? "F" : "";
    case 'S':
        return kSectionLetters.find(second) != std::string_view::npos && second != '\0' ? signed3() : "";
    case 'D':
        return key == "DF" || key == "DL" ? std::string(key) : "";
    case 'B':
        return key.size() > 1 ? std::string(key) : "";
    case 'C':
        return second == 'T' ? signed3() : "";
    case 'G':
        return key.size() == 2 && kFilterLetters.find(second) != std::string_view::npos ? "G" : "";
    case 'T':
        if (key == "TF")
            return "TF";
        return second == 'O' ? signed3() : "";
    case 'M':
        return SaveKeyDimension(key.substr(1)) >= 0 ? std::string(key) : "";
    case 'R':
        if (key == "RF")
            return "RF";
        for (std::string_view text : kSieTextKeys) {
            if (key == text)
                return std::string(key);
        }
        if (second == 'D')
            return SaveKeyDimension(key.substr(2)) >= 0 ? std::string(key) : "";
        return second != '\0' && kSieFlagLetters.find(second) != std::string_view::npos ? signed3() : "";
    default:
        return {};
    }
}

bool SaveSettings::ReadKeyLine(TextReader& reader, Base* base, std::set<std::string>& given)
{
    const int64_t notedBefore = reader.NotAsWrittenCount();
    // The lines this key line takes, as they stood: one, or more for a long text.
    std::vector<std::string> lines{std::string(reader.LineStart(), size_t(reader.LineLength()))};
    if (!reader.NextFieldRaw())
        return true;  // an empty line
    const std::string key(CurrentField(reader));
    if (IsSectionMarker(key.data(), int32_t(key.size())))
        return false;
    if (lines.front().find_first_not_of('\t') == std::string::npos)
        return true;  // nothing but empty fields

    // Each key below either gives `apply`, which sets what the line says, or refuses the line with
    // why. Nothing is set before the whole line is known to be taken.
    std::optional<NotAsWritten> refusal;
    auto refuse = [&refusal](NotAsWritten why) {
        if (!refusal)
            refusal = why;
    };
    std::function<void()> apply;
    bool cut = false;  // letters beyond the 32nd were left out: the rest is taken, and the line told
    const std::string setting = SettingOfKey(key);
    const char second = key.size() > 1 ? key[1] : '\0';
    auto takeSign = [&](int32_t& flag) {
        const char sign = key.size() == 3 ? key[2] : '\0';
        if (sign != '+' && sign != '-')
            return refuse(NotAsWritten::value);
        apply = [&flag, sign] { TextReader::SetFlagFromSign(flag, sign); };
    };
    auto takeLetters = [&](std::string_view letters, std::array<int32_t, kDimensionCount>& target) {
        std::optional<std::vector<int32_t>> positions =
            LetterPositions(reader.NextFieldRaw() ? CurrentField(reader) : std::string_view(), letters, cut);
        if (!positions)
            return refuse(NotAsWritten::value);
        apply = [&target, values = *positions] {
            for (size_t d = 0; d < values.size(); ++d)
                target[d] = values[d];
        };
    };
    auto takeText = [&](std::function<void(const char*)> set) {
        std::string text;
        if (!ReadLongText(reader, text, lines) || text.empty())
            return refuse(NotAsWritten::value);
        // The text as the record keeps it must be the text read: one the setter would change (a
        // zero byte, a control character) is not taken.
        SaveSettings probe;
        probe.SetTemplateFilterText(text.c_str());
        if (probe.TemplateFilterText() == nullptr || std::string_view(probe.TemplateFilterText()) != text)
            return refuse(NotAsWritten::value);
        apply = [set = std::move(set), text] { set(text.c_str()); };
    };
    // The value field of "M" n and "RD" n: "-", a letter the key names, or a number as written.
    auto valueField = [&](std::string_view& value, int64_t& number) {
        if (!reader.NextFieldRaw()) {
            refuse(NotAsWritten::value);
            return false;
        }
        value = CurrentField(reader);
        number = 0;
        if (value != "-" && value != "K" && !ParseWrittenNumber(value, number)) {
            refuse(NotAsWritten::number);
            return false;
        }
        return true;
    };

    if (setting.empty()) {
        // A key of the table's letters with a letter, sign or number it does not take, or another key.
        refuse(std::string_view("FSDBCGTMR").find(key[0]) != std::string_view::npos ? NotAsWritten::value
                                                                                   : NotAsWritten::unknownKey);
    } else {
        switch (key[0]) {
        case 'F':
            if (second == 'Z') {
                takeSign(compress);
            } else {
                const int32_t value = kLetterFormats[kFormatLetters.find(second)];
                apply = [this, value] { format = value; };
            }
            break;
        case 'S':
            takeSign(sections[kSectionLetters.find(second)]);
            break;
        case 'D':
            takeLetters(key == "DF" ? kSaveModeLetters : kReferenceLetters,
                        key == "DF" ? dimensionSaveMode : cardsReferenceMode);
            break;
        case 'B': {
            // Read into a copy, so that a line the selection does not take as written changes nothing.
            if (base == nullptr) {
                refuse(NotAsWritten::value);
                break;
            }
            auto trial = std::make_shared<SelectionTexts>(*base);
            if (selection && &selection->GetBase() == base)
                trial->Assign(*selection);
            const int64_t noted = reader.NotAsWrittenCount();
            if (!trial->ReadKeyLine(std::string_view(key).substr(1), reader))
                refuse(NotAsWritten::unknownKey);
            else if (reader.NotAsWrittenCount() != noted)
                refuse(NotAsWritten::value);
            else
                apply = [this, base, trial] { EditCardSelection(*base).Assign(*trial); };
            break;
        }
        case 'C':
            takeSign(templateLinesOnly);
            break;
        case 'G': {
            const int32_t level = int32_t(kFilterLetters.find(second));
            apply = [this, level] { filterLevel = level; };
            break;
        }
        case 'T':
            if (key == "TF")
                takeText([this](const char* text) { SetTemplateFilterText(text); });
            else
                takeSign(openTemplatesOnly);
            break;
        case 'M': {
            const int32_t position = SaveKeyDimension(std::string_view(key).substr(1));
            std::string_view value;
            int64_t number = 0;
            if (!valueField(value, number))
                break;
            if (value == "K") {
                refuse(NotAsWritten::number);
                break;
            }
            // "-", the position's own dimension and a dimension out of range show none.
            const bool shown = value != "-" && number >= 2 && number <= int64_t(kDimensionCount) &&
                               number - 1 != position;
            const int32_t entry = shown ? int32_t(number - 1) : -1;
            apply = [this, position, entry] { dimensionOrder[size_t(position)] = entry; };
            break;
        }
        case 'R':
            if (key == "RF") {
                takeLetters(kSaveModeLetters, sieSaveMode);
            } else if (second == 'D') {
                const int32_t d = SaveKeyDimension(std::string_view(key).substr(2));
                std::string_view value;
                int64_t number = 0;
                if (!valueField(value, number))
                    break;
                // Any number outside 1-50 stands for SIE dimension 1.
                const int32_t stored = value == "-"   ? 0
                                       : value == "K" ? kSieAccountDimension
                                       : number >= 1 && number <= kSieMaxDimension ? int32_t(number)
                                                                                   : 1;
                apply = [this, d, stored] { sieDimension[size_t(d)] = stored; };
            } else if (key.size() == 2) {
                size_t which = 0;
                while (kSieTextKeys[which] != key)
                    ++which;
                takeText([this, which](const char* text) { SetSieText(SieText(which), text); });
            } else {
                takeSign(sieFlags[kSieFlagLetters.find(second)]);
            }
            break;
        default:
            break;
        }
    }
    // A field after the key's own says something no setting holds.
    while (reader.NextFieldRaw()) {
        if (reader.TokenLength() > 0)
            refuse(NotAsWritten::extraField);
    }
    if (!refusal && given.count(setting) != 0)
        refuse(NotAsWritten::givenTwice);
    if (!refusal && apply) {
        apply();
        given.insert(setting);
        if (cut)
            reader.NoteFieldNotAsWritten(NotAsWritten::value);
    } else if (refusal) {
        reader.NoteFieldNotAsWritten(*refusal);
    }
    if (reader.NotAsWrittenCount() != notedBefore)
        keptLines.insert(keptLines.end(), lines.begin(), lines.end());
    return true;
}

void SaveSettings::WriteKeyLines(TextWriter& writer, const Base* base) const
{
    // A kept line that would be taken on its own was kept as the second line of its setting: that
    // setting is written even at its default, so that the kept line reads back as the second again,
    // rather than as the first taking its value.
    std::set<std::string> stated;
    for (const std::string& line : keptLines) {
        SaveSettings alone;
        std::set<std::string> given;
        TextReader reader(line.data(), int64_t(line.size()));
        if (reader.ReadLine() && alone.ReadKeyLine(reader, nullptr, given) && reader.NotAsWrittenCount() == 0)
            stated.insert(given.begin(), given.end());
    }
    auto isStated = [&stated](const std::string& setting) { return stated.count(setting) != 0; };

    size_t formatAt = 0;
    while (formatAt + 1 < std::size(kLetterFormats) && kLetterFormats[formatAt] != format)
        ++formatAt;
    const char formatKey[3] = {'F', kFormatLetters[formatAt], '\0'};
    WriteKeyOnly(writer, formatKey);
    writer.WriteKeyFlagLine("FZ", compress != 0);
    for (size_t i = 0; i < sections.size(); ++i) {
        const char key[3] = {'S', kSectionLetters[i], '\0'};
        writer.WriteKeyFlagLine(key, sections[i] != 0);
    }
    // Every setting of a dimension goes with the dimension when a save setup renumbers the dimensions
    // of the file written (Base::DimensionOrderIndex).
    auto saveMode = ByFileNumber(base, dimensionSaveMode, kSaveModeAll);
    WriteLettersLine(writer, "DF", kSaveModeLetters, LetterCount(base, kSaveModeAll, saveMode), saveMode);
    auto reference = ByFileNumber(base, cardsReferenceMode, kCardsReferenceCode);
    WriteLettersLine(writer, "DL", kReferenceLetters, LetterCount(base, kCardsReferenceCode, reference), reference);
    if (HasSelection())
        selection->Write(writer, 'B');
    writer.WriteKeyFlagLine("CT", templateLinesOnly != 0);
    const char filterKey[3] = {'G', kFilterLetters[size_t(filterLevel)], '\0'};
    WriteKeyOnly(writer, filterKey);
    WriteLongTextLine(writer, "TF", templateFilterText);
    writer.WriteKeyFlagLine("TO", openTemplatesOnly != 0);
    // Position i keeps showing the dimension it showed: its entry (or i itself for 0) is renumbered.
    auto renumbered = [base](int32_t d) { return base != nullptr ? base->DimensionOrderIndex(d) : d; };
    for (int32_t i = 1; i < int32_t(kDimensionCount); ++i) {
        const int32_t given = dimensionOrder[size_t(i)];
        const int32_t shown = given < 0 ? given : renumbered(given == 0 ? i : given);
        const int32_t entry = shown == i ? 0 : shown;
        if (entry == 0)
            continue;
        const std::string key = "M" + std::to_string(i + 1);
        const std::string value = entry < 0 ? "-" : std::to_string(entry + 1);
        writer.WriteKeyTextLine(key.c_str(), value.c_str());
    }

    const bool sie = format == kSaveFormatSie;
    for (SieText which : {SieText::RC, SieText::RO, SieText::RV, SieText::RN})
        WriteLongTextLine(writer, kSieTextKeys[size_t(which)], sieTexts[size_t(which)]);
    for (SieFlag which : {SieFlag::Rr, SieFlag::Ru, SieFlag::Rk, SieFlag::Rd, SieFlag::Rv}) {
        const char key[3] = {'R', kSieFlagLetters[size_t(which)], '\0'};
        if (sie || sieFlags[size_t(which)] == 0 || isStated(key))
            writer.WriteKeyFlagLine(key, sieFlags[size_t(which)] != 0);
    }
    auto sieMode = ByFileNumber(base, sieSaveMode, kSaveModeUsedWithAncestors);
    const bool sieModesSet = std::any_of(sieSaveMode.begin(), sieSaveMode.end(),
                                         [](int32_t mode) { return mode != kSaveModeUsedWithAncestors; });
    if (sie || sieModesSet || isStated("RF"))
        WriteLettersLine(writer, "RF", kSaveModeLetters, LetterCount(base, kSaveModeUsedWithAncestors, sieMode), sieMode);
    auto sieNumber = ByFileNumber(base, sieDimension, 0);
    for (int32_t n = 1; n < int32_t(kDimensionCount); ++n) {
        const int32_t number = sieNumber(n);
        const std::string key = "RD" + std::to_string(n + 1);
        if (number == 0 && !isStated(key))
            continue;
        const std::string value = number == kSieAccountDimension ? "K" : number == 0 ? "-" : std::to_string(number);
        writer.WriteKeyTextLine(key.c_str(), value.c_str());
    }

    vek::KeptLines::WriteKeptLines(writer, keptLines);
}

}  // namespace vek
