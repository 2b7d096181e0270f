// DimImportSetup: reading and writing the "##DimImport" section of a dimension import setup.
//
//   | key          | value                                                      |
//   |--------------|------------------------------------------------------------|
//   | "FX" / "FV"  | fixed positions on / off                                   |
//   | "A" name     | encoding (old files: the letter after "A")                 |
//   | "CB" / "CC"  | count bytes on / off                                       |
//   | "PX" / "PI"  | drop control characters on / off; "PS" the drop characters |
//   | "T", "S"     | terminator, separator (8-bit codes; negative: + 256)       |
//   | "RX" n       | records skipped (0-999)                                    |
//   | "RP" c       | "0"-"8", or "P" for 9                                      |
//   | "RF" n       | zero-pad width 2-8                                         |
//   | "rW" "rX" "rR", "HW" "HX" "HC" "HR" | the "r" and "H" modes               |
//   | "CF" "CT" "CS" | translate from, translate to, skip characters            |
//   | "M"c, "N"c   | structure mode ("CILP"), lookup mode ("CTH")               |
//   | "LC" "LT" "LH" "LP" | code, text, host and structure field definitions    |
//
// The lines "FX" to "S", "RX" and "CF" to "CS" are those of import setups (SetupFields.cpp), but this
// section takes 8-bit codes. A line not taken as written is noted on the reader and kept (keptLines),
// written back at the section's end; a setup that keeps any is not run.
#include "files/setups/DimImportSetup.h"

#include <cstring>
#include <utility>
#include <memory>
#include <string_view>

#include "files/format/BaseFileFormat.h"
#include "files/sections/BaseSectionWriter.h"
#include "files/setups/SetupFields.h"
#include "foundation/streams/KeptLines.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/named/NamedObjects.h"

namespace vek {

namespace {

constexpr const char* kStructureLetters = "CILP";
constexpr const char* kRModeKeys[] = {"rW", "rX", "rR"};
constexpr const char* kHModeKeys[] = {"HW", "HX", "HC", "HR"};

// One line of the setup's own keys; NotMine for a key that is none of them.
SetupKeyRead ReadDimKey(TextReader& reader, std::string_view key, DimImportSettings& settings, bool oldForm)
{
    for (int32_t i = 0; i < 4; ++i) {
        if (key == kHModeKeys[i]) {
            settings.hMode = i;
            return SetupKeyTaken("H");
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (key == kRModeKeys[i]) {
            settings.rMode = i;
            return SetupKeyTaken("r");
        }
    }
    if (key == "LC" || key == "LT" || key == "LH" || key == "LP") {
        FieldDefinition& definition = key[1] == 'C'   ? settings.codeField
                                      : key[1] == 'T' ? settings.textField
                                      : key[1] == 'H' ? settings.hostField
                                                      : settings.structureField;
        // The code, text and host fields are written as their key alone when empty: their missing
        // line means fields 1, 2 and 3.
        const FieldDefinition::WhenEmpty whenEmpty =
            key == "LP" ? FieldDefinition::WhenEmpty::leftOut : FieldDefinition::WhenEmpty::keyAlone;
        return SetupKeyValue(definition.Read(reader, oldForm, whenEmpty), std::string(key));
    }
    if (key.size() == 2 && (key[0] == 'M' || key[0] == 'N')) {
        // The mode's letter directly after its key.
        const char* letters = key[0] == 'M' ? kStructureLetters : kLookupLetters;
        const char* found = key[1] != '\0' ? std::strchr(letters, key[1]) : nullptr;
        if (found != nullptr)
            (key[0] == 'M' ? settings.structureMode : settings.lookupMode) = int32_t(found - letters);
        return SetupKeyValue(found != nullptr, std::string(key.substr(0, 1)));
    }
    if (key == "RP") {
        // One character: "0"-"8", or "P" for 9.
        const bool one = reader.NextFieldRaw() && reader.TokenLength() == 1;
        const char letter = one ? reader.Token()[0] : '\0';
        const bool taken = letter == 'P' || (letter >= '0' && letter <= '8');
        if (taken)
            settings.rpValue = letter == 'P' ? 9 : letter - '0';
        return SetupKeyValue(taken, "RP");
    }
    if (key == "RF") {
        int32_t value = 0;
        const bool taken = NextSetupFieldNumber(reader, value) && value >= 2 && value <= 8;
        if (taken)
            settings.zeroPad = value;
        return SetupKeyValue(taken, "RF");
    }
    return SetupKeyRefused(NotAsWritten::unknownKey);
}

// The setup's keyed lines, without those kept as they were read.
void WriteDimImportSetupLines(TextWriter& writer, const DimImportSettings& settings)
{
    // "T" and "S" are 8-bit codes in this section.
    WriteImportReaderHead(writer, settings, kDimImportSetupKeyForm);
    if (settings.skipRecords != 0)
        WriteSetupKeyNumber(writer, "RX", settings.skipRecords);
    if (settings.rpValue == 9) {
        writer.PutText("RP");
        writer.PutSeparator();
        writer.PutText("P");
        writer.EndRow();
    } else if (settings.rpValue >= 1 && settings.rpValue <= 8) {
        WriteSetupKeyNumber(writer, "RP", settings.rpValue);
    }
    if (settings.zeroPad != 0)
        WriteSetupKeyNumber(writer, "RF", settings.zeroPad);
    WriteSetupKey(writer, kRModeKeys[settings.rMode]);
    WriteSetupKey(writer, kHModeKeys[settings.hMode]);
    WriteImportReaderTranslation(writer, settings);
    char modeKey[3] = {'M', kStructureLetters[settings.structureMode], '\0'};
    WriteSetupKey(writer, modeKey);
    modeKey[0] = 'N';
    modeKey[1] = kLookupLetters[settings.lookupMode];
    WriteSetupKey(writer, modeKey);
    // The code, text and host fields have defaults (fields 1, 2 and 3) that a missing key gives: an
    // empty one is written as its key alone, which reads back empty.
    for (auto [definition, key] : {std::pair{&settings.codeField, "LC"}, std::pair{&settings.textField, "LT"},
                                   std::pair{&settings.hostField, "LH"}})
        definition->Write(writer, key, FieldDefinition::WhenEmpty::keyAlone);
    settings.structureField.Write(writer, "LP");
}

}  // namespace

DimImportSetup::DimImportSetup(Base& owner, int32_t d) : base(owner), dimension(d) {}

DimImportSetup::~DimImportSetup() = default;

DimImportSetup* DimImportSetup::Of(Base& base, int32_t d)
{
    if (d < 0 || d >= int32_t(kDimensionCount))
        return nullptr;
    if (auto* setup = dynamic_cast<DimImportSetup*>(base.FindDimensionImportSetup(d)))
        return setup;
    auto made = std::make_unique<DimImportSetup>(base, d);
    DimImportSetup* result = made.get();
    base.SetDimensionImportSetup(d, std::move(made));
    return result;
}

const DimImportSetup* DimImportSetup::Find(const Base& base, int32_t d)
{
    return dynamic_cast<const DimImportSetup*>(base.FindDimensionImportSetup(d));
}

void DimImportSetup::Read(TextReader& reader, const SetupReadContext& context)
{
    settings.Reset();
    if (context.oldDropControl)
        settings.dropControlChars = false;
    // The structure line, for the end: a mode that takes no structure from a field drops it.
    int64_t structureLine = 0;
    std::string structureText;
    DimImportSettings before;
    SetupSectionReading reading;
    reading.remember = [&] { before = settings; };
    reading.restore = [&] { settings = std::move(before); };
    reading.keep = [&](std::string line, bool, bool beforeLast) {
        KeepSetupLine(settings.keptLines, std::move(line), beforeLast);
    };
    reading.written = [&] {
        TextWriter writer;
        WriteDimImportSetupLines(writer, settings);
        return std::string(writer.BufferedBytes());
    };
    reading.readKey = [&](std::string_view key) {
        SetupKeyRead read = ReadImportReaderKey(reader, key, settings, kDimImportSetupKeyForm);
        if (read.NotMine())
            read = ReadDimKey(reader, key, settings, context.oldFieldForm);
        if (key == "LP" && !read.refused) {
            structureLine = reader.LineCount();
            structureText.assign(reader.LineStart(), size_t(reader.LineLength()));
        }
        return read;
    };
    ReadSetupSectionLines(reader, reading);
    settings.codeField.Normalise();
    settings.textField.Normalise();
    settings.hostField.Normalise();
    // Only the structure modes "L" and "P" take the structure from a field; under another the line
    // would be lost at the next save, so it is noted and kept.
    if (settings.structureMode == 2 || settings.structureMode == 3) {
        settings.structureField.Normalise();
    } else if (!settings.structureField.IsEmpty()) {
        settings.structureField.Clear();
        reader.NoteLineNotAsWritten(structureLine, NotAsWritten::value, structureText);
        settings.keptLines.push_back(structureText);
    }
    base.HandleChange(ChangeRecord(kChangeDimImportRead, &base, DimImportPayload{this}));
}

void DimImportSetup::Write(TextWriter& writer) const
{
    PutSectionMarker(writer, BaseFileSection::DimImport);
    writer.PutSeparator();
    // Numbered as the dimension's own section is (Base::DimensionOrderIndex).
    writer.PutInt(base.DimensionOrderIndex(dimension) + 1);
    writer.EndRow();
    WriteDimImportSetupLines(writer, settings);
    KeptLines::WriteKeptLines(writer, settings.keptLines);
    writer.EndRow();
}

}  // namespace vek
