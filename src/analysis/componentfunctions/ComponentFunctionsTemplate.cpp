// ComponentFunctionsTemplate: the keyed lines, options and columns of the component-functions template.
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/AnalysisCodeLetters.h"
#include "analysis/EntryNameLine.h"
#include "analysis/TableTemplatePart.h"
#include "analysis/TemplateKeyFields.h"
#include "foundation/memory/BitSet.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

// nOption is read and written as the letter at its index in this string. Index 0 is the default
// and is never written.
constexpr const char* kNOptionLetters = "1A2345BCD";
// wOption's letters. Only an index above 0 is written, so "N" stands for the default, which has no
// "W" line.
constexpr const char* kWOptionLetters = "NLBPR";
constexpr int32_t kDefaultROption = 1;
constexpr int32_t kDefaultLOption = 1;
// Widths up to this, and this one, are the window's defaults and are not written.
constexpr int32_t kLargestDefaultTemplateWidth = 23;
// A width the window sets apart from the default. WriteDefinition never writes it, and a "PW" line
// does not set it.
constexpr int32_t kDefaultTemplateWidth = 136;
// Base files up to this date write the display line in its legacy form.
constexpr int32_t kLegacyColumnDisplayUntil = 19970416;
// titleMode takes one of the two title values and headingMode one of the three heading values.
// Each is written back as its "xt" key, and the two fields are kept apart even where their values
// coincide.
constexpr int32_t kTitleAll = 4103;
constexpr int32_t kTitleHeaders = 4102;
constexpr int32_t kHeadingPlus = 4100;
constexpr int32_t kHeadingMinus = 4101;
constexpr int32_t kHeadingHeaders = 4102;

// The display lines of a file: the legacy form until mid-April 1997, then the items as the writer
// writes them (the older bullet files in any order).
DisplayLineForm ColumnDisplayFormOf(const TemplateReadContext& context)
{
    // Versions up to the limit read the legacy form. Later bullet files read the items in any
    // order, and other files read them as written.
    if (context.version <= kLegacyColumnDisplayUntil)
        return DisplayLineForm::Legacy;
    return context.IsBulletFile() ? DisplayLineForm::Items : DisplayLineForm::AsWritten;
}

std::string_view ColumnReaderToken(const TextReader& reader) { return {reader.Token(), size_t(reader.TokenLength())}; }

}  // namespace

ComponentFunctionsTemplate::ComponentFunctionsTemplate(Base& base)
    : LevelTreeTemplate(TemplateKind::ComponentFunctions, base)
{
    SetDefaults();
}

ComponentFunctionsTemplate::~ComponentFunctionsTemplate() = default;

// Brings every option back to a new template's value. currentSelection, currentFormula and the two
// kind lists point into columns, so they are cleared together with it. zvFlag starts true; a "ZV"
// line clears it, and only then is "ZV" written.
void ComponentFunctionsTemplate::SetDefaults()
{
    currentSelection = nullptr;
    currentFormula = nullptr;
    selectionColumns.clear();
    formulaColumns.clear();
    columns.clear();
    width = 0;
    rOption = kDefaultROption;
    sortValueOrder = 0;
    sortItemDisplay = 0;
    sortColumn.Set(nullptr);
    lOption = kDefaultLOption;
    nOption = 0;
    wOption = 0;
    ziFlag = false;
    zvFlag = true;
    zsFlag = false;
    titleMode = kTitleAll;
    headingMode = kHeadingPlus;
    chart = ChartOptions();
}

void ComponentFunctionsTemplate::Reset()
{
    LevelTreeTemplate::Reset();
    SetDefaults();
    // Drops the legacy state so the next read starts without it; ReadKeyLine creates it again for
    // a bullet file.
    legacy.reset();
}

// --- Columns -----------------------------------------------------------------------------------------

ComponentFunctionSelectionDefinition* ComponentFunctionsTemplate::FindSelectionColumn(std::string_view name) const
{
    // Names compare exactly (FindColumnNoCase ignores case). If names repeat, the first in display
    // order wins.
    for (ComponentFunctionSelectionDefinition* column : selectionColumns) {
        if (column->NameView() == name)
            return column;
    }
    return nullptr;
}

ComponentFunctionFormulaDefinition* ComponentFunctionsTemplate::FindFormulaColumn(std::string_view name) const
{
    for (ComponentFunctionFormulaDefinition* column : formulaColumns) {
        if (column->NameView() == name)
            return column;
    }
    return nullptr;
}

// Searches both kinds of column in display order, ignoring case; the "sort" option uses it.
ComponentFunctionColumnDefinition* ComponentFunctionsTemplate::FindColumnNoCase(std::string_view name) const
{
    for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns) {
        if (CStrEqualNoCase(column->NameView(), name))
            return column.get();
    }
    return nullptr;
}

// Takes ownership of the column. columns owns it, and the kind list holds a raw pointer to it in
// the same relative order.
ComponentFunctionColumnDefinition& ComponentFunctionsTemplate::Adopt(
    std::unique_ptr<ComponentFunctionColumnDefinition> column)
{
    // Room in the kind's list first, so that a failure leaves the lists as they were.
    if (column->IsSelection())
        selectionColumns.reserve(selectionColumns.size() + 1);
    else
        formulaColumns.reserve(formulaColumns.size() + 1);
    columns.push_back(std::move(column));
    ComponentFunctionColumnDefinition& added = *columns.back();
    if (added.IsSelection())
        selectionColumns.push_back(static_cast<ComponentFunctionSelectionDefinition*>(&added));
    else
        formulaColumns.push_back(static_cast<ComponentFunctionFormulaDefinition*>(&added));
    return added;
}

ComponentFunctionSelectionDefinition& ComponentFunctionsTemplate::AppendSelectionColumn(const char* name)
{
    auto column = std::make_unique<ComponentFunctionSelectionDefinition>(GetBase());
    column->SetName(name);
    // Every selection column starts with series colour 0, while a formula column takes its index,
    // so the third formula gets DefaultSeriesColor(2).
    column->Display().colour = DefaultSeriesColor(0);
    return static_cast<ComponentFunctionSelectionDefinition&>(Adopt(std::move(column)));
}

ComponentFunctionFormulaDefinition& ComponentFunctionsTemplate::AppendFormulaColumn(const char* name)
{
    auto column = std::make_unique<ComponentFunctionFormulaDefinition>();
    column->SetName(name);
    column->Display().colour = DefaultSeriesColor(int32_t(formulaColumns.size()));
    return static_cast<ComponentFunctionFormulaDefinition&>(Adopt(std::move(column)));
}

// The current pointers are cleared first, so later keys cannot write into a destroyed column. The
// raw lists are erased before columns, whose erase destroys the column.
void ComponentFunctionsTemplate::RemoveColumn(const ComponentFunctionColumnDefinition& column)
{
    if (&column == currentSelection)
        currentSelection = nullptr;
    if (&column == currentFormula)
        currentFormula = nullptr;
    std::erase_if(selectionColumns, [&column](const auto* c) { return c == &column; });
    std::erase_if(formulaColumns, [&column](const auto* c) { return c == &column; });
    std::erase_if(columns, [&column](const auto& c) { return c.get() == &column; });
}

void ComponentFunctionsTemplate::ClearColumnDefinition(ComponentFunctionColumnDefinition& column) const
{
    if (column.IsFormula()) {
        auto& formula = static_cast<ComponentFunctionFormulaDefinition&>(column);
        formula.SetFormulaText(nullptr);
        formula.SetFunction(TreeFunction::None);
        return;
    }
    auto& selection = static_cast<ComponentFunctionSelectionDefinition&>(column);
    selection.Selection().Clear();
    selection.SetValueMode(3);
    selection.SetAccumulation(ColumnAccumulation::Tree);
    const ComponentFunctionSelectionDefinition* first = selectionColumns.empty() ? nullptr : selectionColumns.front();
    // A column that is the first selection, or that has none before it, takes value field 0. Any
    // other column copies the value field and the cFlag, decimals and rMode of the first selection
    // column.
    if (first == nullptr || first == &selection) {
        selection.SetValueField(0);
        return;
    }
    selection.SetValueField(first->ValueField());
    selection.Display().cFlag = first->Display().cFlag;
    selection.Display().decimals = first->Display().decimals;
    selection.Display().rMode = first->Display().rMode;
}

// Moves the column at display position `from` to position `to`: from 0 to 2 turns [A,B,C] into
// [B,C,A]. A position out of range returns false and changes nothing.
bool ComponentFunctionsTemplate::MoveColumn(size_t from, size_t to)
{
    if (from >= columns.size() || to >= columns.size())
        return false;
    auto moved = std::move(columns[from]);
    columns.erase(columns.begin() + std::ptrdiff_t(from));
    columns.insert(columns.begin() + std::ptrdiff_t(to), std::move(moved));
    // The kinds' lists keep the display order: rebuilt in place, so they need no room.
    size_t selection = 0;
    size_t formula = 0;
    for (const auto& column : columns) {
        if (column->IsSelection())
            selectionColumns[selection++] = static_cast<ComponentFunctionSelectionDefinition*>(column.get());
        else
            formulaColumns[formula++] = static_cast<ComponentFunctionFormulaDefinition*>(column.get());
    }
    return true;
}

// --- Reading ------------------------------------------------------------------------------------------

bool ComponentFunctionsTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext& context)
{
    // The key is only peeked. Each reader below skips the key field itself, and RestartLine
    // rewinds the line for the base class.
    std::string_view key = PeekKey(reader);
    // Bullet files get legacy state at their first key line. Legacy keys are tried first, so a key
    // that both sets know is read the old way.
    if (context.IsBulletFile() && !legacy)
        legacy.emplace();
    if (!key.empty() && legacy && ReadLegacyKey(key, reader))
        return true;
    if (!key.empty() && ReadOwnKey(key, reader, context)) {
        // Leftover fields are noted only for today's files.
        if (!context.IsBulletFile())
            NoteFieldsLeftOver(reader);
        return true;
    }
    reader.RestartLine();  // an own key's reader may have passed fields before it gave the line up
    return LevelTreeTemplate::ReadKeyLine(reader, context);
}

bool ComponentFunctionsTemplate::ReadOwnKey(std::string_view key, TextReader& reader, const TemplateReadContext& context)
{
    char first = key[0];
    auto skipKey = [&reader] { (void)reader.NextFieldRaw(); };
    // The first letter picks the reader. Single-letter keys accept exactly one character, and a
    // false return sends the line to the base class.
    switch (first) {
    case 'V':
        return ReadSelectionKey(key, reader, context);
    case 'F':
        return ReadFormulaKey(key, reader, context);
    case 'G':
        skipKey();
        chart.ReadKeyLine(key, reader);
        return true;
    case 'K':
        if (key.size() != 1)
            return false;
        skipKey();
        ReadLevelOptionsLine(reader);
        return true;
    case 'L':
        if (key.size() != 1)
            return false;
        skipKey();
        (void)ReadLetterFieldOf(reader, kLKeyLetters, lOption);
        return true;
    case 'N':
        if (key.size() != 1)
            return false;
        skipKey();
        (void)ReadLetterFieldOf(reader, kNOptionLetters, nOption);
        return true;
    case 'P':
        if (key == "PD") {
            skipKey();
            ReadLevelDimensionsLine(reader);
        } else if (key == "PW") {
            skipKey();
            // Only a width the writer writes, or 0 for the default; the title's own width (136),
            // which a window sets apart from the default, is left out by the writer and not taken.
            int32_t read = width;
            // For example, "PW 80" sets width 80, while "PW 136" leaves the width as it was and
            // notes the field as not written.
            if (ReadWrittenWidthField(reader, kLargestDefaultTemplateWidth + 1, read) && read != kDefaultTemplateWidth)
                width = read;
            else if (read == kDefaultTemplateWidth)
                reader.NoteFieldNotAsWritten();
        } else {
            return false;  // other "P" lines are none of this kind's, and are passed over
        }
        return true;
    case 'R':
        if (key.size() != 1)
            return false;
        skipKey();
        (void)ReadLetterFieldOf(reader, kFsdLetters, rOption);
        return true;
    case 'S':
        if (key.size() != 1)
            return false;
        skipKey();
        ReadSortLine(reader);
        return true;
    case 'W':
        skipKey();  // a key of no field: what follows it is left over
        // Every letter the writer writes is read back, so that a saved bar style stays (older files
        // only ever hold "WR"), and "N" for the default (no "W" line).
        if (const int32_t view = key.size() == 2 ? ViewLetterIndex(key[1]) : -1; view >= 0) {
            wOption = view;
            return true;
        }
        return false;  // other "W" lines are passed over
    case 'Z':
        skipKey();
        if (key == "ZD" || key == "ZS") {
            // The flag only means something to the older files' columns (FinishRead); today's
            // writer never writes it, so set it would be lost.
            zsFlag = key == "ZS";
            if (zsFlag && !context.IsBulletFile())
                reader.NoteFieldNotAsWritten();
        } else if (key == "ZI") {
            // "ZI" and "ZV" read no field. WriteDefinition writes them back only when they differ
            // from the defaults.
            ziFlag = true;
        } else if (key == "ZV") {
            zvFlag = false;
        } else if (key == "ZX") {
            ReadExpansionField(reader);
        } else {
            return false;  // other "Z" lines are passed over
        }
        return true;
    case 'x':
        if (key.size() < 2 || key[1] != 't')
            return false;
        skipKey();
        // WriteDefinition always writes one title key and one heading key, so a read followed by a
        // write keeps both modes.
        if (key == "xtna")
            titleMode = kTitleAll;
        else if (key == "xtnh")
            titleMode = kTitleHeaders;
        else if (key == "xtg-")
            headingMode = kHeadingMinus;
        else if (key == "xtg+")
            headingMode = kHeadingPlus;
        else if (key == "xtgh")
            headingMode = kHeadingHeaders;
        else
            return false;  // other "xt" lines are none of this kind's
        return true;
    default:
        return false;
    }
}

// For example, "S DN Total" sets the order from D, the item display from N and the column "Total";
// "S D Total" keeps the current item display; "S -" clears both the column and the item display.
void ComponentFunctionsTemplate::ReadSortLine(TextReader& reader)
{
    if (!reader.NextFieldRaw())
        return;
    std::string_view letters = ColumnReaderToken(reader);
    // "-": no sort column, the item display 0.
    if (letters == "-") {
        sortItemDisplay = 0;
        sortColumn.Set(nullptr);
        return;
    }
    // The order's letter and the item display's (which may be left out, keeping its setting), each of
    // its set: any other field is not as written, and the sort stays.
    int32_t order = -1;
    // order starts at -1, so a letter ParseValueSortCode does not set leaves it negative and the
    // line is rejected with the sort unchanged.
    int32_t item = letters.size() > 1 ? -1 : sortItemDisplay;
    if (!letters.empty())
        ParseValueSortCode(order, letters[0]);
    if (letters.size() > 1)
        ParseItemDisplayCode(item, letters[1]);
    if (order < 0 || item < 0 || letters.size() > 2) {
        reader.NoteFieldNotAsWritten();
        return;
    }
    sortValueOrder = order;
    sortItemDisplay = item;
    // A column field that is missing or empty leaves no sort column.
    if (!reader.NextFieldRawToHeapText(sortColumn.Field()) || sortColumn.Length() == 0)
        sortColumn.Set(nullptr);
    // An order without a column and an item display is none the writer writes: it would be lost.
    if (sortValueOrder != 0 && sortColumn.IsNull() && sortItemDisplay == 0)
        reader.NoteFieldNotAsWritten();
}

bool ComponentFunctionsTemplate::ReadSelectionKey(std::string_view key, TextReader& reader,
                                                  const TemplateReadContext& context)
{
    (void)reader.NextFieldRaw();
    // "VN" finds or appends the named column and makes it current. Later "V" keys apply to it
    // until the next "VN".
    if (key == "VN") {
        currentSelection = &ReadEntryNameLine(reader, *this, &ComponentFunctionsTemplate::FindSelectionColumn,
                                              &ComponentFunctionsTemplate::AppendSelectionColumn);
        selectionKeys.Start();
        return true;
    }
    ComponentFunctionSelectionDefinition* column = currentSelection;
    if (!column)
        return false;  // a column's key before any column: nothing it could set
    // Key tracking is skipped while reading a bullet file.
    if (!legacy)
        selectionKeys.Take(key, reader);
    // Removing the column also clears currentSelection, so further "V" keys return false until the
    // next "VN".
    if (key == "V-") {
        RemoveColumn(*column);
    } else if (key == "VZ") {
        ReadComponentFunctionDisplayLine(reader, column->Display(),
                                         ColumnDisplayFormOf(context));
    } else {
        return column->ReadSelectionColumnKey(key, reader);
    }
    return true;
}

bool ComponentFunctionsTemplate::ReadFormulaKey(std::string_view key, TextReader& reader,
                                                const TemplateReadContext& context)
{
    (void)reader.NextFieldRaw();
    // Works like the selection keys: "FN" makes a column current, and the other keys are exactly
    // two characters long.
    if (key == "FN") {
        currentFormula = &ReadEntryNameLine(reader, *this, &ComponentFunctionsTemplate::FindFormulaColumn,
                                            &ComponentFunctionsTemplate::AppendFormulaColumn);
        formulaKeys.Start();
        return true;
    }
    ComponentFunctionFormulaDefinition* column = currentFormula;
    if (!column || key.size() != 2)
        return false;  // before any column, or no key of a column's: passed over
    // Key tracking is skipped while reading a bullet file.
    if (!legacy)
        formulaKeys.Take(key, reader);
    switch (key[1]) {
    case '-': RemoveColumn(*column); break;
    case 'F': {
        HeapText formula = nullptr;
        (void)reader.NextLongTextField(formula);
        column->SetFormulaText(formula);
        SetHeapText(formula, nullptr);
        break;
    }
    case 'S': {
        int32_t function = 0;
        if (ReadLetterFieldOf(reader, kTreeFunctionLetters, function))
            column->SetFunction(TreeFunction(function));
        break;
    }
    case 'Z':
        ReadComponentFunctionDisplayLine(reader, column->Display(),
                                         ColumnDisplayFormOf(context));
        break;
    default: return false;
    }
    return true;
}

// The selection keys of a selection column narrow what is admitted, as do the base class's keys.
bool ComponentFunctionsTemplate::NarrowsAdmission(std::string_view key) const
{
    return IsSelectionColumnSelectionKey(key) || LevelTreeTemplate::NarrowsAdmission(key);
}

void ComponentFunctionsTemplate::AdmitNothing()
{
    for (ComponentFunctionSelectionDefinition* column : selectionColumns)
        column->Selection().SetAdmitsNothing(true);
}

// The current pointers are cleared so that nothing after the read reaches a column. A bullet file
// is always converted, even if it had no key line, and the legacy state is then dropped.
void ComponentFunctionsTemplate::FinishRead(const TemplateReadContext& context)
{
    LevelTreeTemplate::FinishRead(context);
    currentSelection = nullptr;
    currentFormula = nullptr;
    if (context.IsBulletFile()) {
        if (!legacy)
            legacy.emplace();
        FinishLegacyRead();
    }
    legacy.reset();
}

// --- Writing ------------------------------------------------------------------------------------------

bool ComponentFunctionsTemplate::KeepInRecord(std::string_view line)
{
    ComponentFunctionColumnDefinition* column = nullptr;
    if (line.starts_with('V'))
        column = currentSelection;
    else if (line.starts_with('F'))
        column = currentFormula;
    if (column == nullptr)
        return false;
    column->KeptLines().Keep(line);
    return true;
}

// Writes the base definition, then each column in display order, then "PD" and the options line.
// "PW" is written only for a width above 23 other than 136, and "R" always. Then come the chart,
// "S" only with a sort column or item display, the options that differ from their defaults,
// "ZI"/"ZV", the expansion line, both "xt" lines, and the end row.
void ComponentFunctionsTemplate::WriteDefinition(TextWriter& writer) const
{
    LevelTreeTemplate::WriteDefinition(writer);
    for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns)
        column->Write(writer);

    const LevelDefinition& levels = Levels();
    levels.WriteDimensionsLine(writer, "PD", GetBase());
    levels.WriteOptionsLine(writer);
    if (width > kLargestDefaultTemplateWidth && width != kDefaultTemplateWidth)
        writer.WriteKeyIntLine("PW", width);

    char rLetter = FsdCodeLetter(rOption);
    // An rOption with no letter is written as "S".
    writer.WriteKeyCharLine("R", uint8_t(rLetter != 0 ? rLetter : 'S'));
    chart.Write(writer);

    // The order and item letters share one field, followed by the column name: the two-letter form
    // that ReadSortLine parses back. A code with no letter falls back to D or N.
    if (sortColumn.Length() > 0 || sortItemDisplay != 0) {
        char order = ValueSortCode(sortValueOrder);
        char item = ItemDisplayCode(sortItemDisplay);
        writer.PutChar('S');
        writer.PutSeparator();
        writer.PutChar(uint8_t(order != 0 ? order : 'D'));
        writer.PutChar(uint8_t(item != 0 ? item : 'N'));
        writer.PutSeparator();
        writer.PutFieldHeapText(sortColumn.Get());
        writer.EndRow();
    }
    if (lOption != kDefaultLOption && LKeyLetter(lOption) != 0)
        writer.WriteKeyCharLine("L", uint8_t(LKeyLetter(lOption)));
    if (nOption != 0 && LetterAt(kNOptionLetters, nOption) != 0)
        writer.WriteKeyCharLine("N", uint8_t(LetterAt(kNOptionLetters, nOption)));
    if (wOption != 0 && LetterAt(kWOptionLetters, wOption) != 0)
        WriteViewLetter(writer, wOption);
    if (ziFlag)
        writer.WriteLine("ZI");
    if (!zvFlag)
        writer.WriteLine("ZV");
    WriteExpansionLine(writer);
    writer.WriteLine(titleMode == kTitleHeaders ? "xtnh" : "xtna");
    writer.WriteLine(headingMode == kHeadingMinus     ? "xtg-"
                     : headingMode == kHeadingHeaders ? "xtgh"
                                                      : "xtg+");
    writer.EndRow();
}

// --- Options ------------------------------------------------------------------------------------------

void ComponentFunctionsTemplate::SetOption(const char* optionName, const char* value)
{
    // A null name or value is treated as empty.
    std::string_view name = optionName ? optionName : "";
    const char* text = value ? value : "";
    // "sort" takes "column:letter". A column of "-" clears the sort column and the letter sets the
    // item display. A column matched without case takes its stored name and the letter sets the
    // order, so "total:A" sorts on "Total". A value with no colon, or an unknown column, leaves
    // the sort unchanged.
    if (name == "sort") {
        const char* colon = std::strchr(text, ':');
        if (!colon)
            return;
        std::string_view columnPart(text, size_t(colon - text));
        char letter = colon[1];
        if (columnPart == "-") {
            sortColumn.Set(nullptr);
            ParseItemDisplayCode(sortItemDisplay, letter);
            return;
        }
        if (const ComponentFunctionColumnDefinition* column = FindColumnNoCase(columnPart)) {
            sortColumn.Set(column->NameCStr());
            ParseValueSortCode(sortValueOrder, letter);
        }
        return;
    }
    // Other options go to every selection column's selection when both name and value are given,
    // and always to the base class.
    if (optionName && value) {
        for (ComponentFunctionSelectionDefinition* column : selectionColumns)
            (void)column->Selection().SetOption(name, value);
    }
    LevelTreeTemplate::SetOption(optionName, value);
}

// Gathers the named components of every selection column into one set.
void ComponentFunctionsTemplate::CollectSelectionComponents(BitSet& components)
{
    for (ComponentFunctionSelectionDefinition* column : selectionColumns)
        column->Selection().CollectNamedComponents(components);
}

// Marks the lines that any selection column selects.
void ComponentFunctionsTemplate::CollectSelectedLines(BitSet& lines)
{
    for (ComponentFunctionSelectionDefinition* column : selectionColumns)
        column->Selection().MarkSelectedLines(lines);
}

void ComponentFunctionsTemplate::OnBaseChange(const ChangeRecord& record)
{
    // The base class goes first, then every column, then the renamed codes are followed in each
    // selection.
    LevelTreeTemplate::OnBaseChange(record);
    for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns)
        column->OnBaseChange(record);
    for (ComponentFunctionSelectionDefinition* column : selectionColumns)
        (void)column->Selection().FollowRenamedCodes(record);
}

int64_t ComponentFunctionsTemplate::StoredSize() const
{
    int64_t size = LevelTreeTemplate::StoredSize();
    for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns)
        size += column->StoredSize();
    return size;
}

// Only the first selection column takes the selection. With no selection column it is dropped.
void ComponentFunctionsTemplate::TakeSelection(const SelectionTexts& taken)
{
    if (!selectionColumns.empty())
        selectionColumns.front()->Selection().Assign(taken);
}

}  // namespace vek
