// Writing the sections of a base file.
#include "files/sections/BaseSectionWriter.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/format/AmountText.h"
#include "files/format/BaseFileFormat.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/DimImportSetup.h"
#include "files/setups/SaveFilter.h"
#include "files/setups/SaveSettings.h"
#include "files/setups/SaveSetup.h"
#include "foundation/memory/BitSet.h"
#include "foundation/memory/HandOver.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/DateTime.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/SizeHook.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/templates/TemplateTree.h"
#include "model/base/BaseProtection.h"
#include "model/dates/DateExpression.h"
#include "model/dimensions/Dimension.h"
#include "model/named/Macro.h"
#include "model/named/NamedObjects.h"
#include "model/dates/TimeScale.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "model/named/WebUser.h"
#include "platform/WorkerThreads.h"

namespace vek {

namespace {

// Above this many bytes PutLongText splits a text over lines.
constexpr int32_t kLongTextSplitBytes = 4208;
// The cards written by one task when several threads write the "##Cards" section, and the tasks
// written ahead per thread: a piece is small enough to stay in the caches and the pieces waiting
// for their turn stay a few megabytes.
constexpr int32_t kCardsPerPiece = 1024;
constexpr int32_t kPiecesPerThread = 4;

SizeHook cardsPerPiece(kCardsPerPiece);

int32_t CardsPerSavePiece() { return int32_t(cardsPerPiece.Now()); }

// One piece of the "##Cards" section, written apart and then joined to the file in card order.
class PieceWriter final : public TextWriter {
public:
    void Clear()
    {
        // The calling thread has read the piece's text before.
        SweepForRefill(BufferStart(), BufferedBytes().size());
        SetCursor(BufferStart());
        ForgetReplacedTexts();
    }
};

void WriteMarkerLine(TextWriter& writer, const char* marker)
{
    writer.PutText(marker);
    writer.EndRow();
}

void WriteSectionMarkerLine(TextWriter& writer, BaseFileSection section)
{
    PutSectionMarker(writer, section);
    writer.EndRow();
}

// True when the long-text form (TextWriter::PutLongText) writes the text as it stands: one piece, and
// no line break, tab, zero byte or byte that the form uses as a code.
bool WrittenAsItStands(const char* text, int32_t n)
{
    if (n > kLongTextSplitBytes)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        char c = text[i];
        if (uint8_t(c) <= 4 || BreaksField(c))
            return false;
    }
    return true;
}

// A text field that must not break its line: as it stands when it can, else in the long-text form.
void PutTextField(TextWriter& writer, ConstHeapText text)
{
    if (text == nullptr)
        return;
    int32_t n = HeapTextLength(text);
    if (WrittenAsItStands(text, n))
        writer.PutTextBytes(text, n);
    else
        writer.PutLongText(text);
}

class SectionWriter {
public:
    SectionWriter(Base& base, TextWriter& writer, const SaveSettings& settings)
        : base(base), writer(writer), settings(settings), record(BaseFileRecord::Of(base))
    {
    }

    void WriteAll();
    void WriteCards();

private:
    bool Saves(SaveSection section) const { return settings.SavesSection(section) && !IsErrorPending(); }
    void WriteCharacters();
    void WriteBaseOptions();
    // Key, separator and text as a field; nothing for an empty text.
    void WriteKeyFieldLine(const char* key, ConstHeapText text)
    {
        if (HeapTextLength(text) == 0)
            return;
        writer.PutText(key);
        writer.PutSeparator();
        writer.PutFieldHeapText(text);
        writer.EndRow();
    }
    void WriteDimensions();
    void WriteDimension(int32_t position, int32_t d);
    void WriteKept(BaseFileSection section) { record.Kept().Write(writer, section); }
    // "##Templates" with the templates that pass the settings' filter (no section when none does).
    void WriteTemplates();
    // "##Defaults" with the six defaults templates and an empty line.
    void WriteDefaults();
    void WriteCard(TextWriter& out, std::vector<char>& row, const Card* card);
    // The cards in pieces on the worker threads, joined in card order into the bytes the plain
    // path writes; false, with nothing written, when the components' texts cannot be looked up
    // beforehand.
    [[nodiscard]] bool WriteCardsInPieces();
    // Looks up, before the pieces are written, the text of every component the lines can name;
    // false, with none looked up, when one of them needs blanks for what a field cannot hold (the
    // plain path counts those in the order the lines name them).
    [[nodiscard]] bool LookUpEveryReference();
    // The component as the "##Cards" section names it in dimension d (nothing for a root).
    void PutReference(TextWriter& out, int32_t d, uint32_t number);
    // The same text, copied once per component for the lines of a save into `arena`, where every
    // text is followed by kArenaPadding bytes: short texts are then copied in one fixed-size move.
    struct ReferenceText {
        uint32_t offset = 0;
        int32_t length = -1;  // -1: not looked up yet
    };
    static constexpr int32_t kArenaPadding = 16;
    const ReferenceText& Reference(int32_t d, uint32_t number);
    // The text of the component that names it in dimension d (null for none).
    ConstHeapText ReferenceSource(int32_t d, const Component* component) const
    {
        if (component == nullptr)
            return nullptr;
        return referenceMode[d] == kCardsReferenceHost   ? component->host
               : referenceMode[d] == kCardsReferenceText ? component->text
                                                         : component->code;
    }
    void WriteLine(TextWriter& out, std::vector<char>& row, const CardLine* line, int32_t columns,
                   const int32_t* formats);
    // True when the reader, in d's reference mode, takes the component's reference as written for
    // that component (not for none, another one, or a new one).
    bool NamedAlone(int32_t d, const Component* component) const;
    // A reference by host code or text that the reader would take for no component or another one
    // (none given, one shared, one that begins a smaller text) would lose or move the line: then the
    // whole dimension is named by code, which names each component alone, and the record counts it.
    void NameByCodeUnlessNamedAlone(int32_t d);

    Base& base;
    TextWriter& writer;
    const SaveSettings& settings;
    BaseFileRecord& record;
    // Per position of the dimension order (position 0 is the group dimension): its dimension or -1.
    int32_t positions = 0;
    int32_t dimensionAt[kDimensionCount] = {};
    int32_t referenceMode[kDimensionCount] = {};
    std::vector<ReferenceText> references;  // by component number
    std::vector<char> arena;
    std::vector<char> row;                  // the line being put together
    const SaveFilter* filter = nullptr;     // while the cards are written: what the settings select
    // While pieces are written: the references are only read, and one that was not looked up
    // beforehand is noted here instead.
    bool sharedReferences = false;
    std::atomic<bool> missedReference{false};
};

void SectionWriter::WriteAll()
{
    if (Saves(SaveSection::Characters))
        WriteCharacters();
    if (Saves(SaveSection::Protection) && base.Protection().HasContent())
        base.Protection().Write(writer);
    if (Saves(SaveSection::WebUsers))
        base.WebUsers().WriteSection(writer);
    if (Saves(SaveSection::BaseOptions))
        WriteBaseOptions();
    if (Saves(SaveSection::TimeScale) && base.TimeScales().Count() > 0)
        base.TimeScales().WriteSections(writer);
    if (Saves(SaveSection::SaveSetup))
        record.SaveSetups().WriteSections(writer);
    if (Saves(SaveSection::ImportSetup))
        record.ImportSetups().WriteSections(writer);
    if (Saves(SaveSection::Macro) && base.Macros().Count() > 0) {
        // The list keeps the newest macro first; written in name order, a file reads back into
        // the same list and writes again the same bytes.
        base.Macros().Sort();
        base.Macros().WriteSections(writer);
    }
    if (Saves(SaveSection::Dimension))
        WriteDimensions();
    if (Saves(SaveSection::Cards))
        WriteCards();
    if (Saves(SaveSection::Subset))
        base.Subsets().WriteSections(writer);
    if (Saves(SaveSection::Templates))
        WriteTemplates();
    if (Saves(SaveSection::Defaults) && base.Templates().HasChangedDefaults())
        WriteDefaults();
    // Commands act on the whole base: they go with its options.
    if (Saves(SaveSection::BaseOptions))
        WriteKept(BaseFileSection::Commands);
    if (!IsErrorPending())
        WriteSectionMarkerLine(writer, BaseFileSection::End);
}

void SectionWriter::WriteTemplates()
{
    TemplateNameFilter filter;
    filter.SetPattern(settings.TemplateFilterText());
    bool any = filter.IsEmpty() && !base.Templates().UnknownDefinitions().IsEmpty();
    for (Template* node = base.Templates().Root().NextInTree(); node->Parent() != nullptr && !any;
         node = node->NextInTree())
        any = !node->IsGroup() && filter.Matches(*node);
    if (!any)
        return;
    WriteSectionMarkerLine(writer, BaseFileSection::Templates);
    (void)base.Templates().WriteDefinitions(writer, filter);
}

void SectionWriter::WriteDefaults()
{
    WriteSectionMarkerLine(writer, BaseFileSection::Defaults);
    base.Templates().WriteDefaultDefinitions(writer);
    writer.EndRow();
}

void SectionWriter::WriteCharacters()
{
    WriteSectionMarkerLine(writer, BaseFileSection::Characters);
    for (const CharacterRow& row : kCharacterRows) {
        const char key[] = {row.key, '\0'};
        writer.WriteKeyTextLine(key, row.reference);
    }
    if (settings.Format() != kSaveFormatText) {
        BaseFileInfo now;
        now.FillForThisProgram();
        static_assert(kSaverKeys.size() == size_t(BaseFileInfo::kTextCount));
        for (int32_t i = 0; i < BaseFileInfo::kTextCount; ++i) {
            const char key[] = {kSaverKeys[size_t(i)], '\0'};
            writer.WriteKeyHeapTextLine(key, now.Text(BaseFileInfo::Item(i)));
        }
        DateTime time;
        time.SetFromSeconds(now.saveTime);
        String text;
        time.FormatString(text);
        const char key[] = {kSaveTimeKey, '\0'};
        writer.WriteKeyTextLine(key, text.CStr());
    }
    writer.EndRow();
}

void SectionWriter::WriteBaseOptions()
{
    WriteSectionMarkerLine(writer, BaseFileSection::BaseOptions);
    writer.WriteKeyIntLine("CN", base.CardNumberDigits());
    int32_t columns = base.ValueCount();
    writer.PutText("CD");
    for (int32_t i = 0; i < columns; ++i) {
        int32_t format = base.ValueFormat(i);
        writer.PutSeparator();
        writer.PutChar(uint32_t(kDecimalsLetters[size_t(format >= 0 && format <= 9 ? format : 0)]));
    }
    writer.EndRow();
    WriteKeyFieldLine("CT", base.CardTextCaptionField());
    WriteKeyFieldLine("LT", base.LineTextCaptionField());
    bool anyName = false;
    for (int32_t i = 0; i < columns; ++i)
        anyName = anyName || base.ValueFieldNameField(i) != nullptr;
    if (anyName) {
        writer.PutText("LV");
        for (int32_t i = 0; i < columns; ++i) {
            writer.PutSeparator();
            writer.PutFieldHeapText(base.ValueFieldNameField(i));
        }
        writer.EndRow();
    }
    if (columns > 1)
        writer.WriteKeyIntLine("LN", columns);
    if (base.LineHistory())
        WriteMarkerLine(writer, "LH");
    const DateExpression& reference = base.ReferenceDate();
    if (reference.Unit() != DateUnit::Absolute || reference.Value().date != 0) {
        writer.PutText("R");
        reference.Write(writer);
        writer.EndRow();
    }
    writer.EndRow();
}

void SectionWriter::WriteDimensions()
{
    // Each dimension's import setup follows its section; those of dimensions not written follow the
    // last one, so that none is lost.
    bool written[kDimensionCount] = {};
    for (int32_t position = 0; position < base.DimensionOrderCount() && !IsErrorPending(); ++position) {
        int32_t d = base.DimensionOrderAt(position);
        if (d < 0 || d >= int32_t(kDimensionCount) || !base.IsDimensionInUse(d))
            continue;
        if (settings.SaveModeOf(d) == kSaveModeNone)
            continue;
        WriteDimension(position, d);
        if (const DimImportSetup* setup = DimImportSetup::Find(base, d))
            setup->Write(writer);
        written[d] = true;
    }
    for (int32_t d = 0; d < int32_t(kDimensionCount) && !IsErrorPending(); ++d) {
        const DimImportSetup* setup = DimImportSetup::Find(base, d);
        if (setup != nullptr && !written[d])
            setup->Write(writer);
    }
}

void SectionWriter::WriteDimension(int32_t position, int32_t d)
{
    PutSectionMarker(writer, BaseFileSection::Dimension);
    writer.PutSeparator();
    writer.PutInt(position + 1);
    writer.EndRow();
    base.GetDimension(d).WriteOptions(writer);
    int32_t mode = settings.SaveModeOf(d);
    BitSet used;
    if (mode == kSaveModeUsed || mode == kSaveModeUsedWithAncestors) {
        base.MarkUsedComponents(used, d);
        // A component a subset names is used as well: without it the subset would read back as
        // refused, or select something else.
        const SubsetList& subsets = base.Subsets();
        for (int32_t i = 0; i < subsets.Count(); ++i)
            subsets.GetAt(i)->CollectComponents(used);
        if (mode == kSaveModeUsedWithAncestors)
            base.MarkAncestors(used, d);
    }
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(d);
    bool first = true;
    for (Component* c = root->NextInSubtree(pool, root); c != root && !IsErrorPending(); c = c->NextInSubtree(pool, root)) {
        if (mode != kSaveModeAll && !used.GetBit(int32_t(c->number)))
            continue;
        // Option lines start with "-" up to "--": a first code that does too needs the "--".
        if (first && c->code != nullptr && c->code[0] == '-')
            WriteMarkerLine(writer, "--");
        first = false;
        // A line that starts with "##" (or the bullet marker) starts a section; the blank in front,
        // which the base takes out of every code it reads, keeps such a code a code.
        if (IsSectionMarker(c->code, HeapTextLength(c->code)))
            writer.PutTextBytes(" ", 1);
        writer.PutFieldHeapText(c->code);
        writer.PutSeparator();
        writer.PutFieldHeapText(c->text);
        writer.PutSeparator();
        writer.PutFieldHeapText(c->host);
        writer.EndRow();
    }
    writer.EndRow();
}

void SectionWriter::PutReference(TextWriter& out, int32_t d, uint32_t number)
{
    if (number < kDimensionCount)
        return;  // a root: no component
    const Component* component = base.ComponentAt(number);
    if (component == nullptr)
        return;
    switch (referenceMode[d]) {
    case kCardsReferenceHost:
        out.PutFieldHeapText(component->host);
        break;
    case kCardsReferenceText:
        out.PutFieldHeapText(component->text);
        break;
    default:
        out.PutFieldHeapText(component->code);
        break;
    }
}

const SectionWriter::ReferenceText& SectionWriter::Reference(int32_t d, uint32_t number)
{
    static const ReferenceText kNone{0, 0};
    if (number < kDimensionCount || number >= references.size())
        return kNone;
    ReferenceText& reference = references[number];
    if (reference.length < 0 && sharedReferences) {
        missedReference.store(true, std::memory_order_relaxed);
        return kNone;
    }
    if (reference.length < 0) {
        ConstHeapText text = ReferenceSource(d, base.ComponentAt(number));
        int32_t length = HeapTextLength(text);
        reference.offset = uint32_t(arena.size());
        reference.length = length;
        arena.insert(arena.end(), text, text + length);
        arena.insert(arena.end(), size_t(kArenaPadding), '\0');
        // As PutFieldText writes it: blanks for what a field cannot hold.
        char* copy = arena.data() + reference.offset;
        if (std::any_of(copy, copy + length, BreaksField)) {
            writer.NoteReplacedText({text, size_t(length)});
            reference.length = int32_t(FieldTextLength({copy, size_t(length)}));
            std::replace_if(copy, copy + reference.length, BreaksField, ' ');
        }
    }
    return reference;
}

void SectionWriter::WriteCards()
{
    positions = base.DimensionOrderCount();
    if (positions < 1)
        positions = 1;
    for (int32_t p = 0; p < int32_t(kDimensionCount); ++p) {
        dimensionAt[p] = p < base.DimensionOrderCount() ? base.DimensionOrderAt(p) : -1;
        referenceMode[p] = settings.CardsReferenceMode(p);
    }
    dimensionAt[0] = 0;

    for (int32_t p = 0; p < positions; ++p) {
        if (dimensionAt[p] >= 0)
            NameByCodeUnlessNamedAlone(dimensionAt[p]);
    }

    WriteSectionMarkerLine(writer, BaseFileSection::Cards);
    bool options = false;
    for (int32_t p = 0; p < positions; ++p) {
        int32_t d = dimensionAt[p];
        if (d < 0 || referenceMode[d] == kCardsReferenceCode)
            continue;
        writer.PutText("-D");
        writer.PutChar(uint32_t(kReferenceModeLetters[size_t(referenceMode[d])]));
        writer.PutSeparator();
        writer.PutInt(p + 1);
        writer.EndRow();
        options = true;
    }
    if (base.ValueCount() > 1) {
        writer.WriteKeyIntLine("-LN", base.ValueCount());
        options = true;
    }
    if (options)
        writer.EndRow();
    references.assign(size_t(base.ComponentPool().ElementCount()), ReferenceText());
    arena.clear();
    std::unique_ptr<SaveFilter> ownFilter = SaveFilter::FromSettings(base, settings);
    filter = ownFilter.get();
    // A filter's selection is not shared out: with one, as on one thread, the cards go in turn.
    if (filter == nullptr && WorkerThreadCount() > 1 && base.CardCount() > CardsPerSavePiece() &&
        WriteCardsInPieces()) {
        return;
    }
    for (Card* card = base.FirstCard(); card != base.ChainEnd() && !IsErrorPending(); card = base.NextCard(card)) {
        if (filter == nullptr || filter->CardPasses(card))
            WriteCard(writer, row, card);
    }
    filter = nullptr;
}

bool SectionWriter::NamedAlone(int32_t d, const Component* component) const
{
    ConstHeapText text = ReferenceSource(d, component);
    std::string_view source(text != nullptr ? text : "", size_t(HeapTextLength(text)));
    // As PutFieldText writes it and the reader takes it: blanks for what a field cannot hold, then
    // trimmed.
    std::string written(source.substr(0, FieldTextLength(source)));
    std::replace_if(written.begin(), written.end(), BreaksField, ' ');
    String typed;
    typed.AssignBytes(written);
    typed.Trim(' ');
    return !typed.IsEmpty() && base.FindByReference(d, referenceMode[d], typed.CStr()) == component;
}

void SectionWriter::NameByCodeUnlessNamedAlone(int32_t d)
{
    if (referenceMode[d] == kCardsReferenceCode)
        return;
    BitSet used;
    base.MarkUsedComponents(used, d);
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(d);
    int32_t unnamed = 0;
    for (Component* c = root->NextInSubtree(pool, root); c != nullptr && c != root; c = c->NextInSubtree(pool, root)) {
        if (used.GetBit(int32_t(c->number)) && !NamedAlone(d, c))
            ++unnamed;
    }
    if (unnamed == 0)
        return;
    referenceMode[d] = kCardsReferenceCode;
    record.componentsNamedByCode += unnamed;
    String name;
    base.DimensionPluralName(d, name);
    if (!record.dimensionsNamedByCode.empty())
        record.dimensionsNamedByCode += ", ";
    record.dimensionsNamedByCode += name.CStr();
}

bool SectionWriter::LookUpEveryReference()
{
    const RecordPool& pool = base.ComponentPool();
    int32_t slots = base.DimsInUse();
    for (int32_t p = 1; p < positions; ++p) {
        int32_t d = dimensionAt[p];
        if (d < 1 || d - 1 >= slots)
            continue;
        Component* root = base.Root(d);
        for (Component* c = root->NextInSubtree(pool, root); c != nullptr && c != root; c = c->NextInSubtree(pool, root)) {
            ConstHeapText text = ReferenceSource(d, c);
            if (std::any_of(text, text + HeapTextLength(text), BreaksField))
                return false;
        }
        for (Component* c = root->NextInSubtree(pool, root); c != nullptr && c != root; c = c->NextInSubtree(pool, root))
            (void)Reference(d, c->number);
    }
    return true;
}

bool SectionWriter::WriteCardsInPieces()
{
    if (!LookUpEveryReference())
        return false;
    // The first card of each piece, in card order.
    const int32_t perPiece = CardsPerSavePiece();
    std::vector<Card*> firsts;
    base.MarkEveryNthCard(base.FirstCard(), base.ChainEnd(), size_t(perPiece), firsts);
    const int32_t pieces = int32_t(firsts.size());
    const size_t window = size_t(std::min(std::max(WorkerThreadCount(), 1) * kPiecesPerThread, pieces));
    std::vector<PieceWriter> outs(window);
    std::vector<std::vector<char>> rows(window);
    for (PieceWriter& out : outs)
        out.CopySettingsFrom(writer);
    sharedReferences = true;
    missedReference.store(false, std::memory_order_relaxed);
    int32_t resumeAt = -1;
    {
        // Piece i is written into slot i modulo the window, which the pipeline frees (piece
        // i - window joined the file) before it starts piece i.
        TaskPipeline pipeline(pieces, int32_t(window), [&](int32_t piece) {
            PieceWriter& out = outs[size_t(piece) % window];
            out.Clear();
            Card* card = firsts[size_t(piece)];
            for (int32_t n = 0; n < perPiece && card != base.ChainEnd(); ++n, card = base.NextCard(card))
                WriteCard(out, rows[size_t(piece) % window], card);
        });
        for (int32_t piece = 0; piece < pieces && !IsErrorPending(); ++piece) {
            pipeline.WaitFor(piece);
            if (missedReference.load(std::memory_order_relaxed)) {
                resumeAt = piece;
                break;
            }
            const PieceWriter& out = outs[size_t(piece) % window];
            writer.PutWrittenBytes(out.BufferedBytes());
            writer.NoteReplacedTexts(out);
        }
    }
    sharedReferences = false;
    if (resumeAt >= 0) {
        // A line named a component outside its dimension's tree: from the piece that met it on,
        // the cards go in turn, looking each text up as the plain path does.
        for (Card* card = firsts[size_t(resumeAt)]; card != base.ChainEnd() && !IsErrorPending();
             card = base.NextCard(card)) {
            WriteCard(writer, row, card);
        }
    }
    return true;
}

// One "L" line, put together in `row` and handed to the writer at once: amounts, text, then the
// component of each further position of the dimension order.
void SectionWriter::WriteLine(TextWriter& out, std::vector<char>& row, const CardLine* line, int32_t columns,
                              const int32_t* formats)
{
    HeapText text = base.LineText(line);
    int32_t textLength = HeapTextLength(text);
    bool plainText = textLength == 0 || WrittenAsItStands(text, textLength);
    // Room for the amounts, the text and the separators; references are added as they come.
    size_t bound = 2 + size_t(columns) * (kMaxAmountTextBytes + 1) + (plainText ? size_t(textLength) : 0) +
                   size_t(positions);
    if (row.size() < bound + 256)
        row.resize(bound + 256);
    char* cursor = row.data();
    *cursor++ = 'L';
    double values[kValueFieldCount];
    base.GetLineValues(line, values);
    for (int32_t i = 0; i < columns; ++i) {
        if (i > 0)
            *cursor++ = '\t';
        CursorPutAmount(cursor, values[i], formats[i]);
    }
    *cursor++ = '\t';
    if (plainText) {
        if (textLength > 0)
            std::memcpy(cursor, text, size_t(textLength));
        cursor += textLength;
    } else {
        out.PutTextBytes(row.data(), int32_t(cursor - row.data()));
        out.PutLongText(text);
        cursor = row.data();
    }
    int32_t slots = base.DimsInUse();
    for (int32_t p = 1; p < positions; ++p) {
        int32_t d = dimensionAt[p];
        const ReferenceText* reference = d >= 1 && d - 1 < slots ? &Reference(d, base.GetLineComponent(line, d - 1)) : nullptr;
        size_t used = size_t(cursor - row.data());
        size_t needed = used + 1 + size_t(reference != nullptr ? reference->length : 0) + kArenaPadding + size_t(positions);
        if (needed > row.size()) {
            row.resize(needed * 2);
            cursor = row.data() + used;
        }
        *cursor++ = '\t';
        if (reference != nullptr && reference->length > 0) {
            const char* text = arena.data() + reference->offset;
            if (reference->length <= kArenaPadding)
                std::memcpy(cursor, text, size_t(kArenaPadding));
            else
                std::memcpy(cursor, text, size_t(reference->length));
            cursor += reference->length;
        }
    }
    while (cursor > row.data() && cursor[-1] == '\t')
        --cursor;
    out.PutTextBytes(row.data(), int32_t(cursor - row.data()));
    out.EndRow();
}

void SectionWriter::WriteCard(TextWriter& out, std::vector<char>& row, const Card* card)
{
    CardKey key;
    base.GetCardKey(card, key);
    int32_t digits = base.CardNumberDigits();
    while (digits < 9 && key.number > MaxForDigits(digits))
        ++digits;
    char text[kCardKeyTextCapacity + 1];
    text[0] = 'C';
    char* cursor = text + 1;
    CursorPutCardKey(cursor, key, digits);
    out.PutTextBytes(text, int32_t(cursor - text));
    if (card->title != nullptr) {
        out.PutSeparator();
        PutTextField(out, card->title);
    }
    out.EndRow();

    if (card->Notes() != nullptr) {
        char stamp[kStampedTextCapacity + 1];
        stamp[0] = 'N';
        cursor = stamp + 1;
        card->Stamp(kStampNotes).CursorPutCompact(cursor);
        out.PutTextBytes(stamp, int32_t(cursor - stamp));
        out.PutSeparator();
        out.PutLongText(card->Notes());
        out.EndRow();
    }
    static constexpr int32_t kChangeSlots[] = {kStampCreated, kStampModified, kStampSignatureE, kStampSignatureP};
    bool anyStamp = false;
    for (int32_t slot : kChangeSlots)
        anyStamp = anyStamp || !card->Stamp(slot).IsEmpty();
    if (anyStamp) {
        out.PutText("S");
        for (int32_t i = 0; i < 4; ++i) {
            if (i > 0)
                out.PutSeparator();
            char stamp[kStampedTextCapacity];
            cursor = stamp;
            card->Stamp(kChangeSlots[i]).CursorPutCompact(cursor);
            out.PutTextBytes(stamp, int32_t(cursor - stamp));
        }
        out.EndRow();
    }

    int32_t columns = base.ValueCount();
    int32_t formats[kValueFieldCount];
    for (int32_t i = 0; i < columns; ++i)
        formats[i] = base.ValueFormat(i);
    for (const CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
        if (group->firstLine == kNoRecord || (filter != nullptr && !filter->GroupPasses(group)))
            continue;
        out.PutText("G");
        PutReference(out, 0, uint32_t(group->key));
        out.EndRow();
        for (const CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
            if (filter == nullptr || filter->LinePasses(line))
                WriteLine(out, row, line, columns, formats);
        }
    }
    if (base.LineHistory())
        base.CardSources().WriteLine(out, card->index);
    out.EndRow();
}

}  // namespace

void PutSectionMarker(TextWriter& writer, BaseFileSection section)
{
    std::string_view marker = SectionMarker(section);
    writer.PutTextBytes(marker.data(), int32_t(marker.size()));
}

void WriteBaseSections(Base& base, TextWriter& writer, const SaveSettings& settings)
{
    SectionWriter(base, writer, settings).WriteAll();
}

void WriteCardsSection(Base& base, TextWriter& writer, const SaveSettings& settings)
{
    SectionWriter(base, writer, settings).WriteCards();
}

void SetSaveCardsPerPiece(int32_t cards) { cardsPerPiece.Set(cards); }

}  // namespace vek
