// CardTemplate: reading and writing the card window's layout lines.
#include "analysis/cardlayout/CardTemplate.h"

#include <algorithm>
#include <string_view>

#include "analysis/TableTemplatePart.h"
#include "analysis/TemplateKeyFields.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"

namespace vek {

namespace {

constexpr int32_t kCardWindowDefaultWidth = 500;
constexpr int32_t kCardWindowMinimumWidth = 350;
constexpr int32_t kCardWindowDefaultHeight = 180;
constexpr int32_t kCardWindowNotesHeight = 93;
constexpr int32_t kCardWindowMinimumHeight = 121;
// The older layout line: dimension 0, dimension 1, text, value 0, dimensions 2-31.
constexpr int32_t kOlderLayoutFieldCount = 34;

// A width field; an empty or missing field is 0.
int32_t ReadCardLayoutWidth(TextReader& reader)
{
    int32_t width = 0;
    ReadWidthField(reader, width);
    return width;
}

// A separator and the width; nothing after the separator for 0.
void PutCardLayoutWidth(TextWriter& writer, int32_t width)
{
    writer.PutSeparator();
    if (width != 0)
        writer.PutInt(width);
}

}  // namespace

CardTemplate::CardTemplate(Base& base) : AnalysisTemplate(TemplateKind::Card, base) {}

CardTemplate::~CardTemplate() = default;

int32_t CardTemplate::WindowWidth() const
{
    // A stored right of 0 means unset. For example, 0 gives 500, and 300 is raised to 350.
    int32_t width = right != 0 ? right : kCardWindowDefaultWidth;
    return std::max(width, kCardWindowMinimumWidth);
}

int32_t CardTemplate::WindowHeight() const
{
    // For example, with bottom 0 and the notes area shown, 180 - 93 = 87 is raised to 121; bottom
    // 400 with notes gives 307.
    int32_t height = bottom != 0 ? bottom : kCardWindowDefaultHeight;
    if (layout.notesShown)
        height -= kCardWindowNotesHeight;
    return std::max(height, kCardWindowMinimumHeight);
}

// The kept lines and sharedKeysRead are cleared as well, so a template read again does not write
// back a former definition's unknown lines or shared keys.
void CardTemplate::Reset()
{
    AnalysisTemplate::Reset();
    layout = CardLayout{};
    otherLines.Clear();
    sharedKeysRead = false;
}

// Own keys are tried first, then the shared keys, and anything else is kept verbatim. Every path
// answers true, so an unknown key never ends the read.
bool CardTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext& context)
{
    // Outside the bullet files, fields left after what ReadOwnKey consumed are reported.
    if (ReadOwnKey(reader, context)) {
        if (!context.IsBulletFile())
            NoteFieldsLeftOver(reader);
        return true;
    }
    if (IsSharedTemplateKey(reader)) {
        // This flag makes WriteDefinition write the shared keys even when they are at their
        // defaults, so the bytes come back as they were read.
        sharedKeysRead = true;
        return AnalysisTemplate::ReadKeyLine(reader, context);
    }
    // Lines kept here are written back last by WriteDefinition, after the own keys.
    otherLines.Keep(reader);
    return true;
}

bool CardTemplate::ReadOwnKey(TextReader& reader, const TemplateReadContext& context)
{
    std::string_view key = PeekKey(reader);
    // Today's widths as the writer writes them: any but 0, and none (an empty field) for a value
    // field beyond the base's or a dimension not in use.
    const Base& base = GetBase();
    // A line that takes no width is written by nobody.
    bool taken = false;
    // NextFieldRaw consumes the key itself before its width fields are read.
    if (key == "wL") {
        (void)reader.NextFieldRaw();
        taken = ReadWrittenWidthField(reader, 1, layout.textWidth);
    } else if (key == "wV") {
        (void)reader.NextFieldRaw();
        for (size_t v = 0; v < layout.valueWidths.size(); ++v) {
            // The read is called before || taken so that it is never skipped once taken is true.
            // Positions past the base's value count are still consumed, as empty fields.
            if (int32_t(v) < base.ValueCount())
                taken = ReadWrittenWidthField(reader, 1, layout.valueWidths[v]) || taken;
            else
                ReadEmptyField(reader);
        }
    } else if (key == "wD") {
        (void)reader.NextFieldRaw();
        for (size_t d = 0; d < layout.dimensionWidths.size(); ++d) {
            // A dimension not in use keeps its stored width; its field is only consumed.
            if (base.IsDimensionInUse(int32_t(d)))
                taken = ReadWrittenWidthField(reader, 1, layout.dimensionWidths[d]) || taken;
            else
                ReadEmptyField(reader);
        }
    } else if (key == "Nx") {
        (void)reader.NextFieldRaw();  // a key of no field: what follows it is left over
        layout.notesShown = true;
    } else if (key == "xW" && context.IsBulletFile()) {
        (void)reader.NextFieldRaw();
        // For example, fields[4] goes to dimension 2 and fields[33] to dimension 31. Value widths
        // 1-23 are zeroed because this layout carries only value 0.
        int32_t fields[kOlderLayoutFieldCount] = {};
        for (int32_t& field : fields)
            field = ReadCardLayoutWidth(reader);
        layout.dimensionWidths[0] = fields[0];
        layout.dimensionWidths[1] = fields[1];
        layout.textWidth = fields[2];
        layout.valueWidths.fill(0);
        layout.valueWidths[0] = fields[3];
        for (int32_t d = 2; d < 32; ++d)
            layout.dimensionWidths[size_t(d)] = fields[d + 2];
    } else {
        return false;
    }
    // This covers only the w keys, since Nx and xW take no width. A w line that yields no width is
    // flagged outside the bullet files.
    if (!taken && key[0] == 'w' && !context.IsBulletFile())
        reader.NoteFieldNotAsWritten();
    return true;
}

bool CardTemplate::SharedKeysAtDefaults() const
{
    // The shared keys are written for this template and for a freshly built one on the same base,
    // and the bytes are compared.
    TextWriter now;
    WriteSharedKeys(now);
    CardTemplate fresh(GetBase());
    TextWriter defaults;
    fresh.WriteSharedKeys(defaults);
    return now.BufferedBytes() == defaults.BufferedBytes();
}

void CardTemplate::WriteDefinition(TextWriter& writer) const
{
    WriteHeaderLine(writer);
    if (sharedKeysRead || !SharedKeysAtDefaults())
        WriteSharedKeys(writer);
    const Base& base = GetBase();
    if (layout.textWidth != 0)
        writer.WriteKeyIntLine("wL", layout.textWidth);
    // For example, a base with 30 value fields writes 24 widths and a negative count writes none.
    // Widths stored beyond the count are never written.
    const int32_t valueCount = std::clamp(base.ValueCount(), 0, int32_t(layout.valueWidths.size()));
    if (std::any_of(layout.valueWidths.begin(), layout.valueWidths.begin() + valueCount,
                    [](int32_t width) { return width != 0; })) {
        writer.PutText("wV");
        for (int32_t v = 0; v < valueCount; ++v)
            PutCardLayoutWidth(writer, layout.valueWidths[size_t(v)]);
        writer.EndRow();
    }
    // By the number the file gives each dimension (Base::DimensionOrderIndex).
    auto dimensionWidth = [&](int32_t number) {
        // The file's order number is mapped to a dimension. An unknown or unused dimension gives
        // 0, which is written as an empty field.
        const int32_t d = base.DimensionAtOrderIndex(number);
        return d >= 0 && base.IsDimensionInUse(d) ? layout.dimensionWidths[size_t(d)] : 0;
    };
    bool dimensionWidthSet = false;
    for (int32_t n = 0; n < int32_t(layout.dimensionWidths.size()); ++n)
        dimensionWidthSet = dimensionWidthSet || dimensionWidth(n) != 0;
    if (dimensionWidthSet) {
        writer.PutText("wD");
        for (int32_t n = 0; n < int32_t(layout.dimensionWidths.size()); ++n)
            PutCardLayoutWidth(writer, dimensionWidth(n));
        writer.EndRow();
    }
    // Nx carries no fields; its presence alone restores notesShown on reading.
    if (layout.notesShown) {
        writer.PutText("Nx");
        writer.EndRow();
    }
    otherLines.Write(writer);
}

int64_t CardTemplate::StoredSize() const
{
    return AnalysisTemplate::StoredSize() + 232;
}

}  // namespace vek
