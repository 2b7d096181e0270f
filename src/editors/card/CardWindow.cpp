// CardWindow: the working copy of a card: its columns, loading, cell edits with line formulas, row
// commands and the closing question.
#include "editors/card/CardWindow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "analysis/cardlayout/CardTemplate.h"
#include "drawing/ClipboardText.h"
#include "files/format/AmountText.h"
#include "files/textimport/TextImportReader.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "gui/Application.h"
#include "drawing/TextStyle.h"
#include "gui/DrawingRoutines.h"
#include "gui/FormLayout.h"
#include "gui/MenuItem.h"
#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/ValueColour.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "foundation/memory/BitSet.h"
#include "model/expressions/Formula.h"
#include "model/links/LinkRename.h"
#include "model/templates/TemplateTree.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// OpenCardWindow passes this size to TestHandleAlloc before building a window; when the test
// fails, no window is built and OpenCardWindow returns null.
constexpr int32_t kCardEditorMemoryTest = 16384;
// Height of the grid's column header row; CardWindowFrame adds it to the window height, and the
// constructor passes it to CreateGridViews.
constexpr int32_t kCardHeaderHeight = 16;
// The notes area's left edge (after the show-notes box), and the signature column at the right.
constexpr int32_t kCardNotesLeft = 80;

// Where the notes field starts: after the notes box's caption in the language shown (the caption starts
// 25 pixels in), never before its English place.
int32_t CardNotesLeft()
{
    // Example: a caption 40 pixels wide gives max(80, 25 + 40 + 6) = 80, so the field stays put; a
    // caption 60 pixels wide gives 91.
    return std::max(kCardNotesLeft, 25 + LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), {text::kNotesCaption}) + 6);
}
// Strip kept free right of the notes field; Draw measures the signature labels and stamps from the
// window's right edge into this strip.
constexpr int32_t kCardSignaturesWidth = 180;
// Draw places each of the four signature lines this far below the previous one, and each line is
// this tall.
constexpr int32_t kCardSignatureLineHeight = 14;
// CardWindowFrame never makes a window narrower than this, even when the layout template stores a
// smaller width.
constexpr int32_t kCardMinimumWidth = 400;
// The key's caption stands at 6,6; the key field starts after it, never before its English place; the
// title field follows it after a gap and runs to 10 pixels before the right edge.
constexpr int16_t kCardKeyLabelLeft = 6;
constexpr int16_t kCardKeyLabelTop = 6;
// Between the caption and the key field's frame, which is drawn outside the field.
constexpr int32_t kCardKeyLabelGap = 2 + TextField::kFrameOutset;
// The key field's English place; CardKeyFieldLeft moves it right only when the caption in the
// shown language needs more room.
constexpr int32_t kCardKeyFieldLeft = 60;
constexpr int32_t kCardTitleGap = 10;
// KeyFieldWidth multiplies a sample key's character count by this and adds the extra below.
constexpr int32_t kCardKeyFieldPixelsPerCharacter = 7;
constexpr int32_t kCardKeyFieldExtra = 60;
// Bytes a line text keeps (the base file's line field); cut at a character boundary.
constexpr int32_t kMaxLineTextBytes = 1023;
// Default widths that BuildColumns gives each kind of column; ApplyLayout replaces them only with
// stored widths that reach the header's minimum.
constexpr int32_t kDefaultGroupWidth = 160;
constexpr int32_t kDefaultFirstDimensionWidth = 119;
constexpr int32_t kDefaultTextWidth = 55;
constexpr int32_t kDefaultFirstValueWidth = 83;
constexpr int32_t kDefaultValueWidth = 72;
constexpr int32_t kDefaultDimensionWidth = 80;
// The variables of a line formula before the value fields: "=", "bal", "sum", "\"", "prev".
constexpr int32_t kLineFormulaFixedVariables = 5;

// The caption's width for its text in the language shown (and the pixel the text starts in).
int32_t CardKeyLabelWidth()
{
    return LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), {text::kCardKeyLabel}) + 2;
}

int32_t CardKeyFieldLeft()
{
    // The caption's left edge plus its width plus the gap to the frame. The field never starts
    // left of 60, so a short caption keeps the English layout.
    return std::max(kCardKeyFieldLeft, kCardKeyLabelLeft + CardKeyLabelWidth() + kCardKeyLabelGap);
}

int32_t LayoutWidth(int32_t stored, int32_t fallback)
{
    // A stored width below the header's minimum counts as none stored, and the fallback (the width
    // the header already has) stays.
    return stored >= ColumnHeader::kMinimumColumnWidth ? stored : fallback;
}

// Blanks off both ends, cut at a character boundary to at most `limit` bytes.
std::string TrimCardText(std::string_view text, int32_t limit)
{
    // Only the space character is trimmed; tabs and other blanks stay in the text.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text.substr(0, size_t(Utf8SafeCut(text, limit))));
}

bool IsValueData(int32_t dataIndex)
{
    // Value columns take kMaxValueCount consecutive data indices from kCardDataFirstValue; a value
    // field's number is its data index minus that start.
    return dataIndex >= kCardDataFirstValue && dataIndex < kCardDataFirstValue + kMaxValueCount;
}

bool IsDimensionData(int32_t dataIndex)
{
    // Dimension d shows in data index d + 1, and a line keeps it in component slot d - 1. For
    // example, data index 3 is dimension 2, slot 1.
    return dataIndex >= kCardDataFirstDimension && dataIndex <= kCardDataLastDimension;
}

CardTemplate* LayoutTemplateOf(const Base& base)
{
    // The dynamic_cast gives null when the base's default card template is absent or of another
    // class; every caller then falls back to defaults or does nothing.
    return dynamic_cast<CardTemplate*>(base.Templates().GetDefault(TemplateKind::Card));
}

// The window's size from the base's layout template: the grid's part of it, the header panel above.
OriginSize CardWindowFrame(const Base& base)
{
    const CardTemplate* layout = LayoutTemplateOf(base);
    // Without a layout template, the grid part is 500 by 180 pixels.
    const int32_t width = layout != nullptr ? std::max(layout->WindowWidth(), kCardMinimumWidth) : 500;
    // The height adds the closed panel and the column header row to the grid's height.
    const int32_t height = (layout != nullptr ? layout->WindowHeight() : 180) + CardWindow::kPanelClosedHeight + kCardHeaderHeight;
    return OriginSize{0, 0, int16_t(height), int16_t(width)};
}

}  // namespace

CardWindow::CardWindow(Base& forBase, Card* shown, WindowOpen flags)
    : TableWindow(DocumentKind::Card, CardWindowFrame(forBase), nullptr, &forBase, flags), base(forBase)
{
    // The shown object is set first, because GetShownCard then decides whether the fields are
    // loaded from a card or a free key is chosen.
    SetShownObject(shown, nullptr);
    const CardTemplate* layoutTemplate = LayoutTemplateOf(base);
    // A default-constructed CardLayout is used when the base has no card template; its notesShown
    // then decides whether the notes area shows.
    CardLayout layout;
    if (layoutTemplate != nullptr)
        layout = layoutTemplate->Layout();
    notesShown = layout.notesShown;
    const int32_t width = bounds.Width();
    keyLabel = new StaticText(*this, OriginSize{kCardKeyLabelTop, kCardKeyLabelLeft, 16, int16_t(CardKeyLabelWidth())}, true);
    keyLabel->SetTextById(text::kCardKeyLabel);
    // The width of 110 holds only until LayoutKeyField, run once the key text is known, moves and
    // sizes this field and the title field.
    keyField = new TextField(*this, OriginSize{6, ClampCoordinate(CardKeyFieldLeft()), 16, 110}, 0, true, true);
    // The title starts at 180 and ends 10 pixels before the right edge; LayoutKeyField later moves
    // its left edge to follow the key field.
    titleField = new TextField(*this, OriginSize{6, 180, 16, ClampCoordinate(width - 190)}, 1, true, true);
    const int32_t notesLeft = CardNotesLeft();
    // The box ends 10 pixels before the notes field starts.
    showNotesBox = new CheckBox(*this, OriginSize{kNotesTop, 6, 16, ClampCoordinate(notesLeft - 10)}, 400, true);
    showNotesBox->SetLabel(text::kNotesCaption);
    showNotesBox->SetValue(notesShown);
    // The notes area leaves room on its right for the four signatures.
    notesField = new TextField(*this,
                               OriginSize{kNotesTop, ClampCoordinate(notesLeft), 16,
                                          ClampCoordinate(std::max(width - notesLeft - kCardSignaturesWidth - 10, 40))},
                               401, true, true);
    notesField->SetReturnMode(ReturnMode::Type);
    if (const Card* shown = GetShownCard(); shown != nullptr) {
        base.GetCardKey(shown, key);
        for (int32_t i = 0; i < kCardStampCount; ++i)
            stamps[size_t(i)] = shown->Stamp(i);
        if (shown->title != nullptr)
            titleField->SetText(shown->title);
        if (shown->Notes() != nullptr)
            notesField->SetText(shown->Notes());
    } else {
        // A new card takes the first free number of the last card's date (today without cards).
        base.GetBoundaryCardKey(key, CardEdge::Last);
        // Example: if cards 1 and 2 exist on that date, the loop meets 1, then 2, and the key ends
        // at 3. With only cards 1 and 3, the gap at 2 is taken, since the loop stops at the first
        // card that does not match.
        key.number = 1;
        for (Card* taken = base.FindCardAtOrAfter(key); taken != base.ChainEnd() && base.CardDate(taken) == key.date &&
                                                        taken->number == key.number;
             taken = base.NextCard(taken))
            ++key.number;
    }
    // KeyText is empty for a key without a date, which leaves both the field and the title blank.
    keyField->SetText(KeyText().c_str());
    LayoutKeyField();
    SetTitle(KeyText().c_str());
    // The order matters. The columns must exist before ApplyLayout sets their widths, the grid
    // views before LoadCard sets the row count, and the rows before WidenUnstoredColumns fits the
    // columns to their texts.
    BuildColumns();
    ApplyLayout(layout);
    SetKeyMode(GridKeyMode::Rows);
    CreateGridViews(kPanelClosedHeight, kCardHeaderHeight, 0);
    LoadCard();
    WidenUnstoredColumns();
    LayoutNotes();
    FinishConstruction();
    // Editing starts in the first row: a group row's only selectable cell is column 0, and any
    // other row starts at column 1.
    if (!rows.empty())
        BeginCellEdit(0, rows[0].kind == CardRowKind::Group ? 0 : 1);
}

CardWindow::~CardWindow()
{
    PrepareDestruction();
    // Columns leave the window's list last to first, so that no column is moved after it went.
    while (!columns.empty())
        columns.pop_back();
}

void CardWindow::BuildColumns()
{
    // Clearing drops every header, so a rebuild starts from the default widths until ApplyLayout
    // sets stored ones.
    columns.clear();
    // Each header is created at 0 with its default width. The column records which data it shows,
    // and every other method maps positions back to data through DataIndexOf.
    auto add = [this](int32_t dataIndex, int32_t width, const std::string& title, bool right) {
        CardColumn column;
        column.header = std::make_unique<ColumnHeader>(*this, 0, width);
        column.header->SetTitle(title);
        if (right)
            column.header->SetAlignment(ColumnAlignment::Right);
        column.dataIndex = dataIndex;
        columns.push_back(std::move(column));
    };
    String caption;
    base.DimensionSingularName(0, caption);
    // The first column shows dimension 0's components in group rows; the second shows dimension 1
    // in line rows.
    add(kCardDataGroup, kDefaultGroupWidth, std::string(caption.View()), false);
    base.DimensionSingularName(1, caption);
    add(2, kDefaultFirstDimensionWidth, std::string(caption.View()), false);
    base.LineTextCaption(caption);
    add(kCardDataText, kDefaultTextWidth, std::string(caption.View()), false);
    // There is one right-aligned column per value field of the base; the first is wider than the
    // rest.
    for (int32_t i = 0; i < base.ValueCount(); ++i) {
        base.GetValueFieldName(i, caption);
        add(kCardDataFirstValue + i, i == 0 ? kDefaultFirstValueWidth : kDefaultValueWidth, std::string(caption.View()), true);
    }
    // Dimensions from 2 on get a column only when they have components, so the columns' positions
    // depend on the base.
    for (int32_t d = 2; d < int32_t(kDimensionCount); ++d) {
        if (!base.DimensionHasComponents(d))
            continue;
        base.DimensionSingularName(d, caption);
        add(d + 1, kDefaultDimensionWidth, std::string(caption.View()), false);
    }
}

void CardWindow::RebuildColumns()
{
    // Any cell edit ends first, since the edited column may vanish or move when the columns are
    // built again.
    BeginCellEdit(-1, -1);
    BuildColumns();
    // The widths the window had are in the template (every resize stores them there).
    if (const CardTemplate* layoutTemplate = LayoutTemplateOf(base))
        ApplyLayout(layoutTemplate->Layout());
    SetRowCountFromRows();
    WidenUnstoredColumns();
}

void CardWindow::ApplyLinkRename(const LinkRename& rename)
{
    bool changed = false;
    // The title and notes fields are rewritten in place; RewriteText answers whether it changed
    // the text.
    for (TextField* field : {titleField, notesField}) {
        std::string text(field->Text());
        if (rename.RewriteText(text)) {
            field->SetText(text.c_str());
            changed = true;
        }
    }
    for (CardRow& row : rows) {
        // Group and empty rows hold no text and are passed over.
        if (row.kind != CardRowKind::Line || !rename.RewriteText(row.text))
            continue;
        // A longer name must not make the text longer than a line keeps.
        if (row.text.size() > size_t(kMaxLineTextBytes))
            row.text.resize(size_t(Utf8SafeCut(row.text, kMaxLineTextBytes)));
        changed = true;
    }
    if (changed)
        InvalidateGrid();
}

void CardWindow::StoreInTemplate()
{
    // Without a card template nothing is stored, so resized widths last only while the window is
    // open.
    CardTemplate* layoutTemplate = LayoutTemplateOf(base);
    if (layoutTemplate == nullptr)
        return;
    CardLayout& layout = layoutTemplate->Layout();
    // The mapping mirrors ApplyLayout: the group column goes to dimensionWidths[0], dimension d
    // (data d + 1) to dimensionWidths[d], the text to textWidth, and value field i to
    // valueWidths[i].
    for (const CardColumn& column : columns) {
        const int32_t width = column.header->Width();
        if (column.dataIndex == kCardDataGroup)
            layout.dimensionWidths[0] = width;
        else if (IsDimensionData(column.dataIndex))
            layout.dimensionWidths[size_t(column.dataIndex - 1)] = width;
        else if (column.dataIndex == kCardDataText)
            layout.textWidth = width;
        else if (IsValueData(column.dataIndex))
            layout.valueWidths[size_t(column.dataIndex - kCardDataFirstValue)] = width;
    }
    layout.notesShown = notesShown;
}

void CardWindow::ColumnResized(ColumnHeader&, int32_t)
{
    StoreInTemplate();
}

void CardWindow::ApplyLayout(const CardLayout& layout)
{
    for (CardColumn& column : columns) {
        // For a column of any other data, stored stays 0, which LayoutWidth treats as no stored
        // width.
        int32_t stored = 0;
        if (column.dataIndex == kCardDataGroup)
            stored = layout.dimensionWidths[0];
        else if (IsDimensionData(column.dataIndex))
            stored = layout.dimensionWidths[size_t(column.dataIndex - 1)];
        else if (column.dataIndex == kCardDataText)
            stored = layout.textWidth;
        else if (IsValueData(column.dataIndex))
            stored = layout.valueWidths[size_t(column.dataIndex - kCardDataFirstValue)];
        column.header->SetWidth(LayoutWidth(stored, column.header->Width()));
        // Columns whose width came from the template are marked here, and WidenUnstoredColumns
        // leaves them alone.
        column.widthStored = stored >= ColumnHeader::kMinimumColumnWidth;
    }
}

void CardWindow::WidenUnstoredColumns()
{
    // A column the user never sized shows its texts whole: the default width is the least it has.
    FitColumnsByWindow(
        [this](const ColumnHeader& header) {
            // The predicate finds, by pointer, the CardColumn that owns the header; a header not
            // found among the columns is not widened.
            const auto column = std::find_if(columns.begin(), columns.end(),
                                             [&header](const CardColumn& c) { return c.header.get() == &header; });
            return column != columns.end() && !column->widthStored;
        },
        ColumnFit::Widen);
}

ColumnHeader* CardWindow::ColumnForData(int32_t dataIndex) const
{
    for (const CardColumn& column : columns) {
        if (column.dataIndex == dataIndex)
            return column.header.get();
    }
    return nullptr;
}

int32_t CardWindow::DataIndexOf(int32_t column) const
{
    // A position outside the columns maps to data index 0.
    return column >= 0 && column < int32_t(columns.size()) ? columns[size_t(column)].dataIndex : 0;
}

std::string CardWindow::KeyText() const
{
    if (key.date == 0)
        return {};
    String text;
    FormatCardKey(text, key, base.CardNumberDigits());
    return std::string(text.View());
}

void CardWindow::LoadCard()
{
    rows.clear();
    if (GetShownCard() != nullptr) {
        uint32_t numbers[kLineSlotCount];
        // The card is flattened into rows: each group row is followed by its line rows, in the
        // base's order, and source keeps each row's index in the base.
        for (CardGroup* group = base.FirstGroup(GetShownCard()); group != nullptr; group = base.NextGroup(group)) {
            CardRow groupRow;
            groupRow.kind = CardRowKind::Group;
            groupRow.groupKey = group->key;
            groupRow.source = group->index;
            rows.push_back(groupRow);
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                CardRow lineRow;
                lineRow.kind = CardRowKind::Line;
                // Each slot starts at its dimension's root (slot s holds s + 1), so dimensions the
                // base does not use read as empty.
                for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
                    lineRow.components[size_t(slot)] = uint32_t(slot + 1);
                base.GetLineComponents(line, numbers);
                // Only the first DimsInUse slots are copied from the base; the rest keep their
                // roots.
                for (int32_t slot = 0; slot < base.DimsInUse() && slot < kLineSlotCount; ++slot)
                    lineRow.components[size_t(slot)] = numbers[slot];
                base.GetLineValues(line, lineRow.values.data());
                HeapText text = base.LineText(line);
                if (text != nullptr)
                    lineRow.text = text;
                lineRow.source = line->index;
                rows.push_back(lineRow);
            }
        }
    }
    // A card with no lines, or no shown card, gets one empty row, so there is always a cell to
    // type into.
    if (rows.empty())
        rows.push_back(CardRow{});
    SetRowCountFromRows();
}

void CardWindow::SetRowCountFromRows()
{
    SetRowCount(int32_t(rows.size()));
    InvalidateGrid();
}

std::string CardWindow::FormatValue(int32_t field, double value) const
{
    String text;
    FormatScaledNumber(text, value, base.ValueFormat(field));
    return std::string(text.View());
}

std::string CardWindow::FormatComponentText(int32_t d, uint32_t number) const
{
    // The root stands for "no component": an empty cell.
    if (number == uint32_t(d))
        return {};
    // A number the base does not know shows as an empty cell.
    const Component* component = base.ComponentAt(number);
    if (component == nullptr)
        return {};
    String text;
    base.FormatComponent(text, component, d);
    return std::string(text.View());
}

void CardWindow::FormatRow(int32_t row, RowRecord& record)
{
    if (row < 0 || row >= int32_t(rows.size()))
        return;
    const CardRow& shown = rows[size_t(row)];
    // A separator is drawn above each group row except a group in the first row.
    record.separator = shown.kind == CardRowKind::Group && row > 0;
    for (CardColumn& column : columns) {
        // Each column header holds one CellRecord, which this call fills for the row being drawn.
        CellRecord& cell = column.header->cell;
        if (shown.kind == CardRowKind::Group) {
            if (column.dataIndex == kCardDataGroup)
                cell.text = FormatComponentText(0, uint32_t(shown.groupKey));
        } else if (shown.kind == CardRowKind::Line) {
            if (IsDimensionData(column.dataIndex)) {
                const int32_t d = column.dataIndex - 1;
                // Dimension d's component is read from slot d - 1, matching LoadCard and
                // CommitCellEdit.
                cell.text = FormatComponentText(d, shown.components[size_t(d - 1)]);
            } else if (column.dataIndex == kCardDataText) {
                cell.text = shown.text;
            } else if (IsValueData(column.dataIndex)) {
                const int32_t field = column.dataIndex - kCardDataFirstValue;
                const double value = shown.values[size_t(field)];
                cell.text = FormatValue(field, value);
                cell.colour = ValueColour(value, SignColouring::NegativeRedPositiveGreen);
            }
        }
    }
}

bool CardWindow::IsCellSelectable(int32_t row, int32_t column)
{
    if (row < 0 || row >= int32_t(rows.size()))
        return false;
    // Only the group cell of a group row and only the other cells of a line row.
    const bool groupCell = DataIndexOf(column) == kCardDataGroup;
    // An empty row accepts any cell, since what is typed decides whether it becomes a group row or
    // a line.
    switch (rows[size_t(row)].kind) {
    case CardRowKind::Group: return groupCell;
    case CardRowKind::Line: return !groupCell;
    case CardRowKind::Empty: return true;
    }
    return true;
}

void CardWindow::ResetIfEmpty(CardRow& row) const
{
    if (row.kind != CardRowKind::Line)
        return;
    // A line whose slots all hold their roots, whose text is empty and whose used values are all 0
    // goes back to an empty row.
    for (int32_t slot = 0; slot < kLineSlotCount; ++slot) {
        if (row.components[size_t(slot)] != uint32_t(slot + 1))
            return;
    }
    if (!row.text.empty())
        return;
    // Only the base's ValueCount fields are compared; any value past them is ignored.
    for (int32_t i = 0; i < base.ValueCount(); ++i) {
        if (row.values[size_t(i)] != 0.0)
            return;
    }
    row = CardRow{};
}

int32_t CardWindow::GroupStart(int32_t row) const
{
    // Searches backwards from the row; the result is -1 when no group row comes before it, so
    // GroupSum then starts at row 0.
    int32_t r = row - 1;
    while (r >= 0 && rows[size_t(r)].kind != CardRowKind::Group)
        --r;
    return r;
}

double CardWindow::GroupSum(int32_t row, int32_t field) const
{
    // Sums are taken in row order, so that the same rows always give the same bits.
    double sum = 0.0;
    const int32_t start = GroupStart(row);
    for (int32_t r = start + 1; r < int32_t(rows.size()); ++r) {
        const CardRow& other = rows[size_t(r)];
        if (r > row && other.kind == CardRowKind::Group)
            break;
        if (r != row && other.kind == CardRowKind::Line)
            sum += other.values[size_t(field)];
    }
    return sum;
}

double CardWindow::PreviousValue(int32_t row, int32_t field) const
{
    // Walks back to the nearest line of the same group, passing empty rows. The result is 0 when a
    // group row or the top comes first.
    for (int32_t r = row - 1; r >= 0; --r) {
        const CardRow& other = rows[size_t(r)];
        if (other.kind == CardRowKind::Group)
            break;
        if (other.kind == CardRowKind::Line)
            return other.values[size_t(field)];
    }
    return 0.0;
}

bool CardWindow::EvaluateLineFormula(int32_t row, int32_t field, std::string_view text, double& result)
{
    // Five fixed variables come first, then one per value field, named after the field and holding
    // the edited row's current value.
    const int32_t count = base.ValueCount() + kLineFormulaFixedVariables;
    std::vector<FormulaVariable> variables(static_cast<size_t>(count));
    const double sum = GroupSum(row, field);
    const double previous = PreviousValue(row, field);
    // "=" and "bal" both hold the amount that brings the group's sum to zero.
    CopyFormulaName(variables[0], "=");
    variables[0].value = -sum;
    CopyFormulaName(variables[1], "bal");
    variables[1].value = -sum;
    CopyFormulaName(variables[2], "sum");
    variables[2].value = sum;
    // '"' and "prev" both hold the same field of the previous line in the group.
    CopyFormulaName(variables[3], "\"");
    variables[3].value = previous;
    CopyFormulaName(variables[4], "prev");
    variables[4].value = previous;
    String name;
    for (int32_t i = 0; i < base.ValueCount(); ++i) {
        base.GetValueFieldName(i, name);
        FormulaVariable& variable = variables[size_t(kLineFormulaFixedVariables + i)];
        CopyFormulaName(variable, name.View());
        variable.value = rows[size_t(row)].values[size_t(i)];
    }
    String entry;
    entry.AssignBytes(text.data(), int32_t(text.size()));
    Formula formula;
    Message message;
    message.owner = this;
    // A nonzero result from Compile is the refusal code. It is reported with the typed text, and
    // the value stays as it was.
    if (const int32_t refusal = formula.Compile(entry, count, variables.data()); refusal != 0) {
        message.code = refusal;
        SetFormulaMessage(message, refusal, text);
        (void)ReportMessage(message);
        return false;
    }
    // An empty entry clears the value.
    const double value = formula.IsEmpty() ? 0.0 : formula.Evaluate();
    // What the base file would refuse (not a number, beyond 1E300) is refused here, as a
    // transformation refuses it, never saved as 0 or as an amount the base could not be opened with.
    if (BaseAmountOf(value) != FileAmount::held) {
        message.code = message::kLineFormulaAmountNotHeld;
        message.AddTextBytes(text.data(), int32_t(text.size()));
        // The shortest text that reads back as the value ("-inf", "nan", "1.5e+301").
        char amount[32];
        *std::to_chars(amount, amount + sizeof amount - 1, value).ptr = 0;
        message.AddText(amount);
        (void)ReportMessage(message);
        return false;
    }
    result = value;
    return true;
}

void CardWindow::CommitCellEdit(int32_t row, int32_t column, std::string_view text)
{
    if (row < 0 || row >= int32_t(rows.size()))
        return;
    // The column's data decides what is edited, not its position, since the columns vary with the
    // base.
    const int32_t dataIndex = DataIndexOf(column);
    CardRow& edited = rows[size_t(row)];
    if (dataIndex == kCardDataGroup) {
        // Typing into the group cell makes the row a group row whatever it was; only kind and
        // groupKey change.
        edited.kind = CardRowKind::Group;
        edited.groupKey = int32_t(base.ResolveComponent(0, text.data(), int32_t(text.size())));
    } else if (IsDimensionData(dataIndex)) {
        // A group or empty row becomes a fresh line with root components before the typed
        // component is stored.
        if (edited.kind != CardRowKind::Line) {
            edited = CardRow{};
            edited.kind = CardRowKind::Line;
            for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
                edited.components[size_t(slot)] = uint32_t(slot + 1);
        }
        const int32_t d = dataIndex - 1;
        edited.components[size_t(d - 1)] = base.ResolveComponent(d, text.data(), int32_t(text.size()));
    } else if (dataIndex == kCardDataText || IsValueData(dataIndex)) {
        if (edited.kind != CardRowKind::Line) {
            edited = CardRow{};
            edited.kind = CardRowKind::Line;
            for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
                edited.components[size_t(slot)] = uint32_t(slot + 1);
        }
        if (dataIndex == kCardDataText) {
            // Trimming to the text's own length removes only blanks; the byte limit is left to
            // AskTruncateText.
            std::string trimmed = TrimCardText(text, int32_t(text.size()));
            // A refused cut leaves the line's text as it was.
            if (!AskTruncateText(trimmed, kMaxLineTextBytes, this))
                trimmed = edited.text;
            edited.text = std::move(trimmed);
        } else {
            const int32_t field = dataIndex - kCardDataFirstValue;
            double result = 0.0;
            // A result that shows as the value already does keeps the value's hidden digits; a
            // formula refused keeps the value.
            if (EvaluateLineFormula(row, field, text, result) &&
                FormatValue(field, result) != FormatValue(field, edited.values[size_t(field)]))
                edited.values[size_t(field)] = result;
        }
    }
    // Clearing the last filled cell of a line turns the row back into an empty row.
    ResetIfEmpty(edited);
    InvalidateRowRange(row, row);
}

void CardWindow::AddLineAfterCurrent()
{
    const int32_t current = EditPosition().row;
    BeginCellEdit(-1, -1);
    // With no cell being edited, the new row is appended at the end.
    const int32_t at = current >= 0 ? current + 1 : int32_t(rows.size());
    // An empty row, which the first thing typed into it makes a line (or a group): left empty, it is
    // no change of the card and is not saved.
    rows.insert(rows.begin() + at, CardRow{});
    SetRowCountFromRows();
    BeginCellEdit(at, 1);
    ScrollCellIntoView(at, 1);
}

void CardWindow::MoveCurrentRow(int32_t step)
{
    const GridCell at = EditPosition();
    const int32_t target = at.row + step;
    // Moving the first row up or the last row down does nothing.
    if (at.row < 0 || target < 0 || target >= int32_t(rows.size()))
        return;
    BeginCellEdit(-1, -1);
    // Rows swap whole, so a line can pass a group row and then count with the other group in
    // GroupSum and PreviousValue.
    std::swap(rows[size_t(at.row)], rows[size_t(target)]);
    InvalidateRowRange(std::min(at.row, target), std::max(at.row, target));
    BeginCellEdit(target, at.column);
    ScrollCellIntoView(target, at.column);
}

void CardWindow::DeleteCurrentRow()
{
    const int32_t current = EditPosition().row;
    if (current < 0)
        return;
    BeginCellEdit(-1, -1);
    // The last remaining row is emptied rather than removed, so at least one row always remains.
    if (rows.size() > 1)
        rows.erase(rows.begin() + current);
    else
        rows[0] = CardRow{};
    SetRowCountFromRows();
    // The edit moves to the row now at the same place, or to the last row when the deleted row was
    // last.
    BeginCellEdit(std::min(current, int32_t(rows.size()) - 1), 1);
}

int32_t CardWindow::PasteLines(std::string_view text)
{
    BeginCellEdit(-1, -1);
    std::vector<std::string_view> lines;
    // Lines end at CR, LF or a CR LF pair. Example: "a\r\nb" gives "a" and "b", while "a\n\nb"
    // keeps its empty middle line. A final line break adds no empty line.
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
        if (!text.empty() && text.front() == '\n' && lines.back().data()[lines.back().size()] == '\r')
            text.remove_prefix(1);
    }
    // When the first line starts with two tabs, the first two fields of every line are dropped, so
    // field 0 is then the third pasted column.
    const bool skipTwo = !lines.empty() && lines.front().starts_with("\t\t");
    // The lines are read whole before any row is added: an amount no base holds refuses the paste,
    // which leaves the rows as they were rather than taking 0 or a part of the lines.
    std::vector<std::pair<int32_t, CardRow>> pasted;
    const uint16_t decimalChar = uint16_t(GetSeparators().decimalSeparator);
    int32_t lineNumber = 0;
    for (std::string_view line : lines) {
        ++lineNumber;
        std::vector<std::string_view> fields;
        for (;;) {
            const size_t tab = line.find('\t');
            fields.push_back(line.substr(0, tab));
            if (tab == std::string_view::npos)
                break;
            line.remove_prefix(tab + 1);
        }
        if (skipTwo)
            fields.erase(fields.begin(), fields.begin() + std::min<size_t>(2, fields.size()));
        // A field beyond the line's last tab reads as empty.
        auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
        // Field order after any skip: 0 is the group, 1 the first dimension, 2 the text, then one
        // per value field, then one per dimension from 2 on.
        CardRow row;
        row.kind = CardRowKind::Line;
        for (int32_t slot = 0; slot < kLineSlotCount; ++slot)
            row.components[size_t(slot)] = uint32_t(slot + 1);
        const std::string_view groupText = field(0);
        // The group is kept beside the row, not in it; below, consecutive lines of one group share
        // a single group row.
        const int32_t group = int32_t(base.LookupComponent(0, groupText.data(), int32_t(groupText.size())));
        const std::string_view first = field(1);
        row.components[0] = base.LookupComponent(1, first.data(), int32_t(first.size()));
        row.text = TrimCardText(field(2), kMaxLineTextBytes);
        bool worth = false;
        for (int32_t i = 0; i < base.ValueCount(); ++i) {
            const std::string_view value = field(size_t(3 + i));
            // An empty field is 0, as a missing one is; any other is read as people write amounts
            // (grouping marks, the decimal separator, a sign or brackets) and must be one a base holds.
            double number = 0.0;
            if (value.find_first_not_of(' ') != std::string_view::npos &&
                ReadImportAmount(value, decimalChar, number) != FileAmount::held) {
                Message message;
                message.owner = this;
                message.code = message::kPastedAmountNotHeld;
                message.AddText(std::to_string(lineNumber).c_str());
                message.AddTextBytes(value.data(), int32_t(value.size()));
                (void)ReportMessage(message);
                return 0;
            }
            row.values[size_t(i)] = number;
            worth = worth || number != 0.0;
        }
        size_t next = size_t(3 + base.ValueCount());
        // Dimensions beyond DimsInUse are not read, and their slots keep their roots.
        for (int32_t d = 2; d < int32_t(kDimensionCount) && d <= base.DimsInUse(); ++d, ++next) {
            const std::string_view named = field(next);
            row.components[size_t(d - 1)] = base.LookupComponent(d, named.data(), int32_t(named.size()));
            worth = worth || row.components[size_t(d - 1)] != uint32_t(d);
        }
        // A line is dropped when it has no nonzero value and no component from dimension 2 on, and
        // either its first dimension is the root or its group text gave the group root 0.
        if (!worth && (row.components[0] == 1u || (group == 0 && !groupText.empty())))
            continue;
        pasted.emplace_back(group, std::move(row));
    }
    // A group row is added whenever the group differs from the previous pasted line's, and always
    // for the first line, since -1 is no group. A trailing empty row becomes that group row
    // instead of staying.
    int32_t previousGroup = -1;
    for (auto& [group, row] : pasted) {
        if (group != previousGroup) {
            CardRow groupRow;
            groupRow.kind = CardRowKind::Group;
            groupRow.groupKey = group;
            if (!rows.empty() && rows.back().kind == CardRowKind::Empty)
                rows.back() = groupRow;
            else
                rows.push_back(groupRow);
            previousGroup = group;
        }
        rows.push_back(std::move(row));
    }
    const int32_t taken = int32_t(pasted.size());
    if (taken > 0)
        SetRowCountFromRows();
    // The result is 0 both when nothing was worth pasting and when an amount refused the paste.
    return taken;
}

int32_t CardWindow::GridKeyDown(InputEvent& event)
{
    // Either key adds an empty row below the edited row; returning 1 marks the event handled.
    if (event.key == 13 || event.key == 3) {
        AddLineAfterCurrent();
        return 1;
    }
    // Keys 30 and 31 with command or control move the edited row up or down one place.
    if ((event.key == 30 || event.key == 31) && (event.command != 0 || event.control != 0)) {
        MoveCurrentRow(event.key == 30 ? -1 : 1);
        return 1;
    }
    // The right arrow with a modifier opens the cascade of the edited cell's dimension at the cell.
    if (event.key == 29 && (event.command != 0 || event.control != 0 || event.option != 0)) {
        const GridCell at = EditPosition();
        // Returns 0, leaving the key unhandled, when the cell has no component to pick.
        if (!CanPickComponent(at.row, at.column))
            return 0;
        ScrollCellIntoView(at.row, at.column);
        const Rect cell = GetCellRect(at.row, at.column);
        (void)PickComponent(event, at.row, at.column, Point{cell.top, cell.left});
        return 1;
    }
    return TableWindow::GridKeyDown(event);
}

void CardWindow::Resized(int32_t dw, int32_t dh)
{
    TableWindow::Resized(dw, dh);
    // The title and notes fields grow with the width only; their left edges stay.
    if (titleField != nullptr)
        titleField->ResizeBy(dw, 0);
    if (notesField != nullptr)
        notesField->ResizeBy(dw, 0);
    // The signatures move with the right edge.
    if (notesShown && dw != 0)
        Invalidate();
}

void CardWindow::Draw()
{
    TableWindow::Draw();
    if (!notesShown)
        return;
    // The four signatures beside the notes: the label, then the stamp's date, time and user code.
    constexpr int32_t kLabels[] = {text::kStampCreated, text::kStampChanged, text::kStampSignedE, text::kStampSignedP};
    constexpr int32_t kSlots[] = {kStampCreated, kStampModified, kStampSignatureE, kStampSignatureP};
    // The signatures start kCardSignaturesWidth left of the right edge: 70 pixels for the label,
    // then the stamp's text from 72 pixels in to 4 before the edge.
    const int32_t left = bounds.Width() - kCardSignaturesWidth;
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        const int32_t top = kNotesTop + int32_t(i) * kCardSignatureLineHeight;
        const int32_t bottom = top + kCardSignatureLineHeight;
        DrawTextById(Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(left + 70)}, kLabels[i]);
        char shown[kStampedTextCapacity];
        // Each stamp is picked by its slot constant, not by the loop position.
        stamps[size_t(kSlots[i])].Format(shown);
        DrawTextInBox(Rect{int16_t(top), int16_t(left + 72), int16_t(bottom), int16_t(bounds.Width() - 4)}, shown);
    }
}

int32_t CardWindow::KeyFieldWidth() const
{
    // A key of the shown date, or of a date that the key writes with six digits when there is none.
    const PackedDate date = key.date != 0 ? key.date : MakePackedDate(2000, 1, 1);
    char shown[kCardKeyTextCapacity];
    FormatCardKey(shown, CardKey{date, 1}, base.CardNumberDigits());
    // Example: a 10-character key gives 7 × 10 + 60 = 130 pixels.
    return kCardKeyFieldPixelsPerCharacter * int32_t(std::strlen(shown)) + kCardKeyFieldExtra;
}

void CardWindow::LayoutKeyField()
{
    const int32_t labelWidth = CardKeyLabelWidth();
    const int32_t left = CardKeyFieldLeft();
    const int32_t width = KeyFieldWidth();
    // grow and move are the differences from the key field's present width and left edge.
    const int32_t grow = width - keyField->Size().h;
    const int32_t move = left - keyField->Position().h;
    // Nothing moves or redraws when the caption, key field and title already fit.
    if (grow == 0 && move == 0 && labelWidth == keyLabel->Size().h)
        return;
    keyLabel->ResizeBy(labelWidth - keyLabel->Size().h, 0);
    keyField->MoveBy(move, 0);
    keyField->ResizeBy(grow, 0);
    // The title keeps its right edge: it gives up what the key field takes, but never its last 40 pixels.
    const int32_t titleLeft = left + width + kCardTitleGap;
    // Example: in a 500-pixel window with the key field at 60 and 130 wide, the title starts at
    // 200 and is 290 wide.
    const int32_t titleWidth = std::max(bounds.Width() - titleLeft - kCardTitleGap, 40);
    titleField->MoveBy(titleLeft - titleField->Position().h, 0);
    titleField->ResizeBy(titleWidth - titleField->Size().h, 0);
    Invalidate();
}

void CardWindow::ParseKeyField()
{
    // A key that cannot be read leaves the old key, and the field is then rewritten with the key
    // the window holds.
    TakeKeyText(keyField->Text());
    keyField->SetText(KeyText().c_str());
    LayoutKeyField();
}

void CardWindow::TakeKeyText(std::string_view typed)
{
    CardKey wanted{};
    ParseCardKey(wanted, typed.data(), int32_t(typed.size()), -1);
    if (wanted.date == 0)
        return;
    // A key another card holds moves to the next free number of its date.
    for (Card* taken = base.FindCardAtOrAfter(wanted);
         taken != base.ChainEnd() && taken != GetShownCard() && base.CardDate(taken) == wanted.date && taken->number == wanted.number;
         taken = base.NextCard(taken))
        ++wanted.number;
    // The loop also stops at the shown card, so a card keeps its own key; stopping at the first
    // card that does not match takes the first free number.
    key = wanted;
}

int32_t CardWindow::GetPageRowCount()
{
    // For paging, every row is a page row in its own order, and IsPageBreakRow allows a break only
    // at a line row.
    return int32_t(rows.size());
}

int32_t CardWindow::GetPageRow(int32_t index)
{
    return index;
}

bool CardWindow::IsPageBreakRow(int32_t row)
{
    return row >= 0 && row < int32_t(rows.size()) && rows[size_t(row)].kind == CardRowKind::Line;
}

CommandTarget* CardWindow::Notify(int32_t code)
{
    CommandTarget* answer = TableWindow::Notify(code);
    // The key field is laid out again on opening and on a global setting change, since the
    // caption's width in the shown language may then differ.
    if ((code == kNotifyOpened || code == kNotifyGlobalSetting) && keyField != nullptr && titleField != nullptr)
        LayoutKeyField();
    if (code == kNotifyGlobalSetting)
        Invalidate();
    return answer;
}

void CardWindow::BaseChanged(const ChangeNotification& notification)
{
    TableWindow::BaseChanged(notification);
    // Changes of other bases go to TableWindow only.
    if (notification.record.base != &base)
        return;
    switch (notification.record.code) {
    // A new digit count changes the key text's length, and with it the key field's width and the
    // title's place.
    case kChangeCardNumberDigits:
        keyField->SetText(KeyText().c_str());
        LayoutKeyField();
        break;
    case kChangeValueCount:
    case kChangeDimensionHasComponents:
        // The columns depend on the value count and on which dimensions have components, so both
        // changes rebuild them.
        RebuildColumns();
        break;
    case kChangeLinkRename:
        if (const LinkRename* rename = notification.record.GetLinkRename(); rename != nullptr)
            ApplyLinkRename(*rename);
        break;
    case kChangeCards:
        // The shown card deleted elsewhere: the window goes on as a new card.
        if (GetShownCard() != nullptr && GetShownCard()->bucket == kNoRecord)
            SetShownObject(nullptr, nullptr);
        break;
    case kChangeComponentsDeleted: {
        // Rows must never name a freed component: a removed one becomes "none" (the root), as the
        // base does with the lines it holds, and rows left empty are reset.
        const DeletedComponentsPayload* payload = notification.record.Get<DeletedComponentsPayload>();
        const int32_t d = notification.record.dimension;
        // A change without a component set, or with a dimension outside the base's dimensions, is
        // ignored.
        if (payload == nullptr || payload->components == nullptr || d < 0 || d >= int32_t(kDimensionCount))
            break;
        BeginCellEdit(-1, -1);
        for (CardRow& row : rows) {
            // Dimension 0 belongs to the group rows, and its root is 0.
            if (d == 0 && row.kind == CardRowKind::Group && payload->components->GetBit(row.groupKey))
                row.groupKey = 0;
            if (d > 0 && row.kind == CardRowKind::Line &&
                payload->components->GetBit(int32_t(row.components[size_t(d - 1)])))
                row.components[size_t(d - 1)] = uint32_t(d);
            ResetIfEmpty(row);
        }
        InvalidateGrid();
        break;
    }
    default: InvalidateGrid(); break;
    }
}

int32_t CardWindow::CanClose(CloseMode mode)
{
    // Any cell edit ends before the rows are checked or compared.
    BeginCellEdit(-1, -1);
    // Closing only the windows, or closing a filtered window, skips the key, the component check
    // and the save question.
    if (mode == CloseMode::WindowsOnly || filtered)
        return TableWindow::CanClose(mode);
    ParseKeyField();
    bool closeWithoutSaving = false;
    // CheckComponents can refuse the close (0 keeps the window) or choose closing without saving.
    if (!CheckComponents(closeWithoutSaving))
        return 0;
    if (closeWithoutSaving || !HasChanges())
        return TableWindow::CanClose(mode);
    bool asNew = false;
    if (mode != CloseMode::PressDefault) {
        // Answer 1 keeps the window open, 2 closes without saving, and 3 with a shown card saves
        // it as a new card; any other answer saves. PressDefault saves without asking.
        const int32_t answer =
            AskSaveChanges(this, GetShownCard() != nullptr ? message::kSaveCardChanges : message::kSaveNewCard, Title().c_str(),
                           GetShownCard() != nullptr ? SaveChangesButtons::Stored : SaveChangesButtons::New);
        if (answer == 1)
            return 0;
        if (answer == 2)
            return TableWindow::CanClose(mode);
        asNew = answer == 3 && GetShownCard() != nullptr;
    }
    const CardSaveResult result = Save(asNew);
    if (result == CardSaveResult::NoStamp || result == CardSaveResult::Failed)
        return 0;
    // When the save produced no card, a message offers Close and Cancel; answer 1 keeps the window
    // open.
    if (result == CardSaveResult::NoCard && mode != CloseMode::PressDefault) {
        Message message;
        message.code = message::kNoCardSaved;
        message.AddText(Title().c_str());
        message.AddNumber(text::kClose);
        message.AddNumber(text::kCancel);
        message.owner = this;
        message.answer = 0;
        if (ReportMessage(message) == 1)
            return 0;
    }
    return TableWindow::CanClose(mode);
}

CardWindow* OpenCardWindow(Base& base, Card* card, CardFocus focus, int32_t line, WindowOpen flags)
{
    // A window already showing the card is brought forward instead, unless a new window is asked
    // for; a null card always opens a new window.
    if (card != nullptr && !Has(flags, WindowOpen::NewWindow)) {
        for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow()) {
            if (w->GetShownCard() == card) {
                w->BringToFront();
                return static_cast<CardWindow*>(w);
            }
        }
    }
    if (!TestHandleAlloc(kCardEditorMemoryTest))
        return nullptr;
    auto* window = new CardWindow(base, card, flags);
    // line counts from 1 over line rows only; a number beyond the last line leaves the edit where
    // the constructor put it.
    if (focus == CardFocus::Line && line > 0) {
        // Lines are counted through the groups in order.
        int32_t counted = 0;
        for (int32_t r = 0; r < int32_t(window->Rows().size()); ++r) {
            if (window->Rows()[size_t(r)].kind == CardRowKind::Line && ++counted == line) {
                window->BeginCellEdit(r, 1);
                window->ScrollCellIntoView(r, 1);
                break;
            }
        }
    }
    return window;
}

CardWindow* FindCardById(Base& base, std::string_view text, int32_t line)
{
    CardKey wanted{};
    // The card found must have exactly the parsed key. Otherwise kCardNotFound is left pending
    // with the text, cut to at most 64 bytes on a character boundary.
    ParseCardKey(wanted, text.data(), int32_t(text.size()), 0);
    Card* found = wanted.date != 0 ? base.FindCardAtOrAfter(wanted) : nullptr;
    if (found != nullptr && found != base.ChainEnd()) {
        CardKey at;
        base.GetCardKey(found, at);
        if (CardKeyEquals(at, wanted))
            return OpenCardWindow(base, found, line > 0 ? CardFocus::Line : CardFocus::None, line, WindowOpen::Shown);
    }
    SetErrorCode(message::kCardNotFound);
    String shown;
    shown.AssignBytes(text.data(), int32_t(std::min<size_t>(text.size(), size_t(Utf8SafeCut(text, 64)))));
    GetPendingError().message.AddText(shown.CStr());
    return nullptr;
}

}  // namespace vek
