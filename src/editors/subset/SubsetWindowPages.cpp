// SubsetWindow's outline and pages: the subset page, a page per selection (its dates, texts, stamp
// conditions, subset condition and dimension strip), the options page and the notes page, with the
// formula row and the name field below them.
#include <algorithm>
#include <iterator>
#include <string>

#include "docwindows/HeaderBar.h"
#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/controls/SelectorRow.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "drawing/Geometry.h"
#include "editors/subset/SubsetWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/DrawingRoutines.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/Component.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

constexpr int32_t kSubsetOutlineWidth = 110;
// The formula row and the name field below the pages, and the labels beside them.
constexpr int32_t kSubsetBottomLeft = 130;
constexpr int32_t kSubsetFormulaFromBottom = 69;
constexpr int32_t kSubsetNameFromBottom = 21;
constexpr int32_t kSubsetBottomReserve = 75;
// The selection page, in the content view: rows 17 pixels apart from 15, fields 12 high, a wider
// step after the last text row and small gaps around the stamp rows.
constexpr int32_t kSubsetRowStep = 17;
constexpr int32_t kSubsetRowsTop = 15;
constexpr int32_t kSubsetAfterTextsStep = 21;
constexpr int32_t kSubsetGroupGap = 4;
constexpr int32_t kSubsetColumnLabelsHeight = 14;
constexpr int32_t kSubsetFieldHeight = 12;
constexpr int32_t kSubsetLabelHeight = 14;
constexpr int32_t kSubsetLabelLeft = 4;
constexpr int32_t kSubsetDateWidth = 70;
constexpr int32_t kSubsetStampDateWidth = 100;
constexpr int32_t kSubsetStampUserWidth = 60;
constexpr int32_t kSubsetStampColumnGap = 5;
constexpr int32_t kSubsetFieldWidth = 165;
constexpr int32_t kSubsetLabelMinimum = 50;
// The selection's name row, above the others.
constexpr Rect kSubsetSelectionNameRect{6, 55, 6 + kSubsetFieldHeight, 55 + 130};
constexpr int32_t kSubsetSelectionNameLabelWidth = 50;
constexpr int32_t kSubsetSmallestKeptWidth = 300;
// Field code of the first value field's caption (Base::GetFieldCaption), also its row's item.
constexpr int32_t kSubsetFirstValueCaption = kStripFirstCompactItem;
constexpr int32_t kSubsetSmallestKeptHeight = 200;
// The labels of the stamp rows, in kStampConditionKeys order (created, changed, E, P, notes).
constexpr int32_t kSubsetStampLabels[kStampConditionCount] = {text::kStampCreated, text::kStampChanged,
                                                               text::kStampSignedE, text::kStampSignedP,
                                                               text::kNotesCaption};
// The rows from the first: the two date rows, then the card-title, line-text and notes rows.
constexpr int32_t kSubsetTopRows[] = {kStripFromDateItem, kStripToDateItem, kStripCardTitleItem, kStripLineTextItem,
                                      kStripNotesItem};
// The captions the label column must hold (field codes of Base::GetFieldCaption).
constexpr int32_t kSubsetLabelCodes[] = {text::kCardIdColumn, 65, 66, text::kNotesCaption, text::kSubsetCondition,
                                         text::kStampCreated, text::kStampChanged, text::kStampSignedE,
                                         text::kStampSignedP};

OriginSize SubsetFrame(int32_t top, int32_t left, int32_t height, int32_t width)
{
    return OriginSize{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(height), ClampCoordinate(width)};
}

OriginSize SubsetFrameOfRect(const Rect& rect)
{
    return SubsetFrame(rect.top, rect.left, rect.bottom - rect.top, rect.right - rect.left);
}

// The top of the n-th row (n >= 1) of the selection page; the name row stands above the first.
int32_t SubsetRowTop(int32_t n)
{
    return kSubsetRowsTop + kSubsetRowStep * n;
}

// The bottom rows, kept at their distance from the bottom edge.
enum class SubsetBottom : size_t { FormulaLabel, NameLabel, Formula, Name };

OriginSize SubsetBottomFrame(SubsetBottom which, int32_t height)
{
    switch (which) {
    case SubsetBottom::FormulaLabel: return SubsetFrame(height - kSubsetFormulaFromBottom, 8, kSubsetLabelHeight, 118);
    case SubsetBottom::NameLabel: return SubsetFrame(height - kSubsetNameFromBottom, 8, kSubsetLabelHeight, 118);
    case SubsetBottom::Formula: return SubsetFrame(height - kSubsetFormulaFromBottom, kSubsetBottomLeft, 36, 310);
    case SubsetBottom::Name: break;
    }
    return SubsetFrame(height - kSubsetNameFromBottom, kSubsetBottomLeft, kSubsetFieldHeight, 120);
}

// The notes field fills the content view less 8 pixels on each side.
OriginSize SubsetNotesFrame(const Rect& area)
{
    return SubsetFrame(8, 8, area.Height() - 16, area.Width() - 16);
}

int32_t SubsetLabelWidth(const Base& base)
{
    int32_t width = kSubsetLabelMinimum;
    for (int32_t code : kSubsetLabelCodes)
        width = std::max(width, base.GetFieldCaptionWidth(code, kSubsetLabelMinimum));
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (base.DimensionHasComponents(d))
            width = std::max(width, base.GetFieldCaptionWidth(d + 1, kSubsetLabelMinimum));
    }
    // The value rows are labelled by the value fields' names.
    for (int32_t i = 0; i < base.ValueCount(); ++i)
        width = std::max(width, base.GetFieldCaptionWidth(kSubsetFirstValueCaption + i, kSubsetLabelMinimum));
    return width + 5;
}

std::string SubsetFieldCaption(const Base& base, int32_t code)
{
    String caption;
    base.GetFieldCaption(code, caption);
    return caption.CStr();
}

}  // namespace

OriginSize SubsetWindowFrame(const Subset& subset)
{
    // A size kept with the subset wins, unless it is too small for the bottom rows and a page (older
    // files keep other figures in that pair); otherwise room for the label column and the fields beside
    // the outline, and for every row of a selection page (or every selection in the outline).
    if (subset.ViewFirst() >= kSubsetSmallestKeptWidth && subset.ViewSecond() >= kSubsetSmallestKeptHeight)
        return SubsetFrame(0, 0, subset.ViewSecond(), subset.ViewFirst());
    const Base& base = subset.GetBase();
    int32_t rows = 14 + base.ValueCount();
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        rows += base.DimensionHasComponents(d) ? 1 : 0;
    const int32_t width = std::max(kSubsetOutlineWidth + 20 + SubsetLabelWidth(base) + kSubsetFieldWidth, 460);
    const int32_t height =
        std::max({kSubsetRowStep * rows + 86, 282, kSubsetRowStep * subset.SelectionCount() + 265}) + 82;
    return SubsetFrame(0, 0, height, width);
}

void SubsetWindow::BuildBottom()
{
    CreatePanel();
    calculateButton = CreateCalculateButton();
    CreateOutlineView(kSubsetOutlineWidth, Bounds().Height() - HeaderBar::kHeight - kSubsetBottomReserve);
    const int32_t height = Bounds().Height();
    auto* formulaLabel = new StaticText(*this, SubsetBottomFrame(SubsetBottom::FormulaLabel, height), true);
    formulaLabel->SetTextById(text::kSubsetFormulaLabel);
    auto* nameLabel = new StaticText(*this, SubsetBottomFrame(SubsetBottom::NameLabel, height), true);
    nameLabel->SetTextById(text::kSubsetNameLabel);
    formulaRow = new SubsetSelectorRow(*this, SubsetBottomFrame(SubsetBottom::Formula, height), subset_item::kFormulaRow);
    formulaRow->SetFormula(&subset.Formula());
    nameField = new TextField(*this, SubsetBottomFrame(SubsetBottom::Name, height), subset_item::kNameField, true, true);
    nameField->SetText(subset.GetName() != nullptr ? subset.GetName() : "");
    // In the order of SubsetBottom.
    bottomControls = {formulaLabel, nameLabel, formulaRow, nameField};
    UpdateCalculateButton();
    RebuildOutline();
}

void SubsetWindow::Resized(int32_t dw, int32_t dh)
{
    DocumentWindow::Resized(dw, dh);
    if (dw != 0 || dh != 0)
        LayoutControls();
}

void SubsetWindow::PanelResized(int32_t dw, int32_t dh)
{
    DocumentWindow::PanelResized(dw, dh);
    // The status text stands at a fixed distance from the right edge: it moved with it.
    if (dw != 0 && Panel() != nullptr)
        Panel()->Invalidate();
}

void SubsetWindow::MeasureLabelWidth()
{
    labelWidth = SubsetLabelWidth(subset.GetBase());
}

bool SubsetWindow::ShowsSubsetCondition() const
{
    const Base& base = subset.GetBase();
    const int32_t others = subset.List().Kind() == SubsetListKind::Local
                               ? base.Subsets().Count() + subset.List().Count() - 1
                               : base.Subsets().Count() - 1;
    if (others > 0)
        return true;
    // A condition already set keeps its row, so that it can be seen and cleared.
    return page == SubsetPage::Selection && pageSelection != nullptr && pageSelection->Formula().HasCode();
}

bool SubsetWindow::IsItemEnabled(int32_t item)
{
    if (item == kStripSubsetItem)
        return ShowsSubsetCondition();
    // The value rows are the page's own, one per value field of the base (no compact strip here).
    if (item >= kStripFirstCompactItem && item <= kStripLastCompactItem)
        return item - kStripFirstCompactItem < subset.GetBase().ValueCount();
    return DocumentWindow::IsItemEnabled(item);
}

Rect SubsetWindow::GetItemRect(int32_t item) const
{
    const Base& base = subset.GetBase();
    const int32_t fieldLeft = labelWidth + kSubsetLabelLeft;
    auto row = [fieldLeft](int32_t top, int32_t width) {
        return MakeRect(fieldLeft, top, fieldLeft + width, top + kSubsetFieldHeight);
    };
    if (item == subset_item::kSelectionName)
        return kSubsetSelectionNameRect;
    // The date rows and the text rows, one row each from the first.
    for (int32_t n = 0; n < int32_t(std::size(kSubsetTopRows)); ++n) {
        if (kSubsetTopRows[n] == item)
            return row(SubsetRowTop(n + 1), n < 2 ? kSubsetDateWidth : kSubsetFieldWidth);
    }
    int32_t top = SubsetRowTop(int32_t(std::size(kSubsetTopRows))) + kSubsetAfterTextsStep;
    const bool subsetRow = ShowsSubsetCondition();
    if (item == kStripSubsetItem)
        return subsetRow ? row(top, kSubsetFieldWidth) : Rect{};
    if (subsetRow)
        top += kSubsetRowStep;
    const int32_t values = base.ValueCount();
    if (item >= kStripFirstCompactItem && item <= kStripLastCompactItem) {
        const int32_t field = item - kStripFirstCompactItem;
        return field < values ? row(top + kSubsetRowStep * field, kSubsetFieldWidth) : Rect{};
    }
    top += kSubsetRowStep * values + kSubsetGroupGap;
    const int32_t stampWidth = kSubsetStampDateWidth + kSubsetStampColumnGap + kSubsetStampUserWidth;
    if (item == subset_item::kStampColumnLabels)
        return MakeRect(fieldLeft, top, fieldLeft + stampWidth, top + kSubsetLabelHeight);
    top += kSubsetColumnLabelsHeight;
    if (item >= subset_item::kFirstStampRow && item < subset_item::kFirstStampRow + kStampConditionCount)
        return row(top + kSubsetRowStep * (item - subset_item::kFirstStampRow), stampWidth);
    top += kSubsetRowStep * kStampConditionCount + kSubsetGroupGap;
    // The full strip keeps a row's place for every dimension, with or without components.
    if (item >= 1 && item <= int32_t(kDimensionCount))
        return base.DimensionHasComponents(item - 1) ? row(top + kSubsetRowStep * (item - 1), kSubsetFieldWidth) : Rect{};
    return Rect{};
}

void SubsetWindow::PlaceControl(Control& control, int32_t item, SubsetColumn column) const
{
    const Rect rect = GetItemRect(item);
    switch (column) {
    case SubsetColumn::Label: {
        const int32_t width = item == subset_item::kSelectionName ? kSubsetSelectionNameLabelWidth : labelWidth;
        control.SetFrame(SubsetFrame(rect.top, kSubsetLabelLeft, kSubsetLabelHeight, width));
        break;
    }
    case SubsetColumn::Field: control.SetFrame(SubsetFrameOfRect(rect)); break;
    case SubsetColumn::StampDate:
        control.SetFrame(SubsetFrame(rect.top, rect.left, rect.bottom - rect.top, kSubsetStampDateWidth));
        break;
    case SubsetColumn::StampUser:
        control.SetFrame(SubsetFrame(rect.top, rect.left + kSubsetStampDateWidth + kSubsetStampColumnGap,
                                     rect.bottom - rect.top, kSubsetStampUserWidth));
        break;
    }
}

void SubsetWindow::PlaceInRow(Control& control, int32_t item, SubsetColumn column)
{
    PlaceControl(control, item, column);
    rowControls.push_back(RowControl{&control, item, column});
}

void SubsetWindow::LayoutControls()
{
    const int32_t height = Bounds().Height();
    for (size_t i = 0; i < bottomControls.size(); ++i)
        bottomControls[i]->SetFrame(SubsetBottomFrame(SubsetBottom(i), height));
    if (page == SubsetPage::Selection) {
        for (const RowControl& placed : rowControls)
            PlaceControl(*placed.control, placed.item, placed.column);
    } else if (page == SubsetPage::Notes && ContentView() != nullptr) {
        if (Control* notes = PageControl(subset_item::kNotes))
            notes->SetFrame(SubsetNotesFrame(ContentView()->Bounds()));
    }
}

void SubsetWindow::UpdateCalculateButton()
{
    // Nothing to count without a compiled formula.
    if (calculateButton != nullptr)
        calculateButton->SetEnabled(subset.Formula().HasCode());
}

bool SubsetWindow::HasOptions() const
{
    // Opening with the base and a kept window size belong to the base's own subsets.
    return subset.List().Kind() == SubsetListKind::Global;
}

void SubsetWindow::RebuildOutline()
{
    OutlineView* outline = Outline();
    if (outline == nullptr)
        return;
    // Removing the chosen node, and choosing the shown page's, must not switch pages.
    selectingNode = true;
    OutlineNode& root = outline->Root();
    while (root.firstChild != nullptr)
        outline->RemoveNode(root.firstChild);
    if (HasOptions())
        outline->AddNode(nullptr, nullptr, kSubsetOptionsNode)->SetIcon(kSubsetOptionsNode);
    outline->AddNode(nullptr, nullptr, kSubsetNotesNode)->SetIcon(kSubsetNotesNode);
    for (int32_t i = 0; i < subset.SelectionCount(); ++i)
        outline->AddNode(nullptr, nullptr, kSubsetFirstSelectionNode + i);
    switch (page) {
    case SubsetPage::Options: outline->SelectNodeById(kSubsetOptionsNode); break;
    case SubsetPage::Notes: outline->SelectNodeById(kSubsetNotesNode); break;
    case SubsetPage::Selection: outline->SelectNodeById(kSubsetFirstSelectionNode + currentSelection); break;
    case SubsetPage::Subset: outline->DeselectAll(); break;
    }
    selectingNode = false;
    outline->Invalidate();
}

CommandTarget* SubsetWindow::OutlineNotify(OutlineRequest& record)
{
    if (record.view != Outline() || record.node == nullptr)
        return DocumentWindow::OutlineNotify(record);
    const int32_t id = record.node->id;
    if (record.kind == OutlineRequestKind::Text) {
        if (id == kSubsetOptionsNode) {
            record.text = LoadText(text::kOptionsPage);
        } else if (id == kSubsetNotesNode) {
            record.text = LoadText(text::kNotesCaption);
        } else if (const SubsetSelection* selection = subset.SelectionAt(id - kSubsetFirstSelectionNode)) {
            record.text = selection->GetName() != nullptr && selection->GetName()[0] != '\0'
                              ? selection->GetName()
                              : LoadText(text::kSelectionsItem);
        }
        return this;
    }
    if (selectingNode)
        return this;
    if (id == kSubsetOptionsNode)
        ShowPage(SubsetPage::Options);
    else if (id == kSubsetNotesNode)
        ShowPage(SubsetPage::Notes);
    else
        ShowPage(SubsetPage::Selection, id - kSubsetFirstSelectionNode);
    return this;
}

void SubsetWindow::ShowPage(SubsetPage shown, int32_t selection)
{
    if (shown == SubsetPage::Selection && subset.SelectionAt(selection) == nullptr)
        shown = SubsetPage::Subset;
    if (shown == SubsetPage::Options && !HasOptions())
        shown = SubsetPage::Subset;
    ClearPage();
    page = shown;
    currentSelection = shown == SubsetPage::Selection ? selection : -1;
    BuildPage();
    RebuildOutline();
    Invalidate();
}

void SubsetWindow::ShowSelection(int32_t index)
{
    ShowPage(SubsetPage::Selection, index);
}

void SubsetWindow::ClearPage()
{
    // A field being edited commits into the page it belongs to before that goes.
    if (Control* focused = FocusedControl(); focused != nullptr && ContentView() != nullptr &&
                                             focused->EnclosingPane() != this)
        ClearFocusedControl();
    strip.reset();
    stampFields.clear();
    valueFields.clear();
    for (Control* control : pageControls) {
        if (control == servingControl) {
            // Its own command is still running: it goes at the next idle pass.
            control->SetVisible(false);
            (void)CommandTarget::DeferClose(*control, CloseMode::WindowsOnly);
        } else {
            delete control;
        }
    }
    pageControls.clear();
    rowControls.clear();
    pageSelection.reset();
}

StaticText* SubsetWindow::AddRowLabel(int32_t item, const char* text)
{
    auto* label = new StaticText(*ContentView(), OriginSize{}, true);
    label->SetTextString(text);
    pageControls.push_back(label);
    PlaceInRow(*label, item, SubsetColumn::Label);
    return label;
}

void SubsetWindow::BuildPage()
{
    if (ContentView() == nullptr)
        return;
    switch (page) {
    case SubsetPage::Subset: {
        auto* add = new PushButton(*ContentView(), SubsetFrame(10, 20, 20, 130), subset_item::kAddSelectionButton);
        add->SetLabel(text::kNewSelection);
        pageControls.push_back(add);
        break;
    }
    case SubsetPage::Selection: BuildSelectionPage(*subset.SelectionAt(currentSelection)); break;
    case SubsetPage::Options: BuildOptionsPage(); break;
    case SubsetPage::Notes: BuildNotesPage(); break;
    }
}

void SubsetWindow::BuildSelectionPage(SubsetSelection& selection)
{
    Base& base = subset.GetBase();
    Pane& content = *ContentView();
    MeasureLabelWidth();
    AddRowLabel(subset_item::kSelectionName, LoadText(text::kSelectionNameLabel));
    auto* name = new TextField(content, OriginSize{}, subset_item::kSelectionName, true, true);
    name->SetText(selection.GetName() != nullptr ? selection.GetName() : "");
    pageControls.push_back(name);
    PlaceInRow(*name, subset_item::kSelectionName, SubsetColumn::Field);

    // The strip edits a working copy compiled from the selection's texts; each committed row is
    // written back (WriteBackSelection), so that the texts the subset writes stay the master. It is
    // made before the rows are placed: whether the subset condition shows depends on it.
    pageSelection = std::make_unique<Selection>(
        base, subset.List().Kind() == SubsetListKind::Local ? static_cast<SubsetOperandList*>(&subset.List()) : nullptr);
    pageSelection->ApplyTexts(selection.Texts());
    strip = std::make_unique<DimensionStripRows>(content, base);
    AddRowLabel(kStripFromDateItem, LoadText(text::kCardIdColumn));
    strip->CreateDateRows(GetItemRect(kStripFromDateItem), text::kFromDate);
    for (int32_t item : {kStripCardTitleItem, kStripLineTextItem, kStripNotesItem})
        AddRowLabel(item, SubsetFieldCaption(base, item).c_str());
    strip->CreateTextRows(GetItemRect(kStripCardTitleItem));
    // The strip lays its rows out itself, from the frames given; LayoutControls moves them as well.
    for (int32_t i = 0; i < 2; ++i)
        rowControls.push_back(RowControl{strip->DateRow(i), kSubsetTopRows[i], SubsetColumn::Field});
    for (int32_t i = 0; i < 3; ++i)
        rowControls.push_back(RowControl{strip->TextRow(StripTextRow(i)), kSubsetTopRows[i + 2], SubsetColumn::Field});

    // The subset condition, when there is a subset it could name.
    if (IsItemEnabled(kStripSubsetItem)) {
        AddRowLabel(kStripSubsetItem, LoadText(text::kSubsetCondition));
        auto* condition = new SubsetSelectorRow(content, OriginSize{}, text::kSubsetCondition);
        condition->SetFormula(&pageSelection->Formula());
        pageControls.push_back(condition);
        PlaceInRow(*condition, kStripSubsetItem, SubsetColumn::Field);
    }
    // A value condition per value field, labelled by the field's name.
    for (int32_t i = 0; i < base.ValueCount(); ++i) {
        const int32_t item = kSubsetFirstValueCaption + i;
        AddRowLabel(item, SubsetFieldCaption(base, item).c_str());
        auto* condition = new TextField(content, OriginSize{}, item, true, true);
        ConstHeapText kept = selection.Texts().ValueText(i);
        condition->SetText(kept != nullptr ? kept : "");
        pageControls.push_back(condition);
        valueFields.push_back(condition);
        PlaceInRow(*condition, item, SubsetColumn::Field);
    }

    auto* datesLabel = new StaticText(content, OriginSize{}, true);
    datesLabel->SetTextById(text::kStampDatesColumn);
    auto* usersLabel = new StaticText(content, OriginSize{}, true);
    usersLabel->SetTextById(text::kStampUsersColumn);
    for (auto* label : {datesLabel, usersLabel})
        pageControls.push_back(label);
    PlaceInRow(*datesLabel, subset_item::kStampColumnLabels, SubsetColumn::StampDate);
    PlaceInRow(*usersLabel, subset_item::kStampColumnLabels, SubsetColumn::StampUser);
    for (int32_t i = 0; i < kStampConditionCount; ++i) {
        const int32_t item = subset_item::kFirstStampRow + i;
        AddRowLabel(item, LoadText(kSubsetStampLabels[i]));
        const StampCondition& condition = selection.Stamp(i);
        auto* date = new TextField(content, OriginSize{}, subset_item::kFirstStampField + 2 * i, true, true);
        date->SetText(condition.DateText() != nullptr ? condition.DateText() : "");
        auto* user = new TextField(content, OriginSize{}, subset_item::kFirstStampField + 2 * i + 1, true, true);
        user->SetText(condition.UserText() != nullptr ? condition.UserText() : "");
        pageControls.push_back(date);
        pageControls.push_back(user);
        stampFields.push_back(date);
        stampFields.push_back(user);
        PlaceInRow(*date, item, SubsetColumn::StampDate);
        PlaceInRow(*user, item, SubsetColumn::StampUser);
    }

    // The full strip: a row for every dimension with components, 17 pixels apart by dimension.
    int32_t firstShown = -1;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!base.DimensionHasComponents(d))
            continue;
        AddRowLabel(d + 1, SubsetFieldCaption(base, d + 1).c_str());
        if (firstShown < 0)
            firstShown = d;
    }
    if (firstShown >= 0) {
        // The strip's frame is where dimension 0's row would stand.
        Rect frame = GetItemRect(firstShown + 1);
        const int32_t shift = kSubsetRowStep * firstShown;
        frame.top = ClampCoordinate(frame.top - shift);
        frame.bottom = ClampCoordinate(frame.bottom - shift);
        strip->ResetFullStrip(frame);
        for (int32_t d = firstShown; d < int32_t(kDimensionCount); ++d) {
            if (ComponentSelectorRow* row = strip->FullRow(d))
                rowControls.push_back(RowControl{row, d + 1, SubsetColumn::Field});
        }
    }
    strip->Load(pageSelection.get());
}

void SubsetWindow::BuildOptionsPage()
{
    auto* openWithBase = new CheckBox(*ContentView(), SubsetFrame(8, 9, 14, 350), subset_item::kOpenWithBase, true);
    openWithBase->SetLabel(text::kSubsetOpenWithBase);
    openWithBase->SetValue(subset.AutoOpen());
    auto* keepPlacement = new CheckBox(*ContentView(), SubsetFrame(8 + 18, 9, 14, 350), subset_item::kKeepPlacement, true);
    keepPlacement->SetLabel(text::kKeepWindowPlacement);
    keepPlacement->SetValue(subset.ViewFirst() != 0 || subset.ViewSecond() != 0);
    pageControls.push_back(openWithBase);
    pageControls.push_back(keepPlacement);
}

void SubsetWindow::BuildNotesPage()
{
    auto* notes = new TextField(*ContentView(), SubsetNotesFrame(ContentView()->Bounds()), subset_item::kNotes, true, true);
    notes->SetReturnMode(ReturnMode::Type);
    notes->SetText(subset.Notes() != nullptr ? subset.Notes() : "");
    pageControls.push_back(notes);
}

Control* SubsetWindow::PageControl(int32_t id) const
{
    if (id == subset_item::kFormulaRow)
        return formulaRow;
    if (id == subset_item::kNameField)
        return nameField;
    for (Control* control : pageControls) {
        if (control->ControlId() == id && dynamic_cast<StaticText*>(control) == nullptr)
            return control;
    }
    return nullptr;
}

TextField* SubsetWindow::StampField(int32_t condition, int32_t part) const
{
    const size_t at = size_t(2 * condition + part);
    return condition >= 0 && condition < kStampConditionCount && (part == 0 || part == 1) && at < stampFields.size()
               ? stampFields[at]
               : nullptr;
}

void SubsetWindow::WriteBackSelection()
{
    SubsetSelection* selection = subset.SelectionAt(currentSelection);
    if (page != SubsetPage::Selection || selection == nullptr || pageSelection == nullptr)
        return;
    selection->Texts().Capture(*pageSelection);
    // Compiles the selection from its texts and tells the subset its result went stale.
    selection->Apply();
    NoteChange(SubsetRefresh::Now);
}

CommandTarget* SubsetWindow::FormatControlText(String& text, Control& control)
{
    if (closing)
        return this;
    if (&control == nameField) {
        subset.Rename(text.CStr());
        text.AssignCStr(subset.GetName() != nullptr ? subset.GetName() : "");
        SetTitle(text.CStr());
        return this;
    }
    if (strip != nullptr && strip->FormatControlText(text, control))
        return this;
    SubsetSelection* selection = subset.SelectionAt(currentSelection);
    switch (control.ControlId()) {
    case subset_item::kSelectionName:
        if (selection != nullptr) {
            (void)RenameSelection(currentSelection, text.View());
            text.AssignCStr(selection->GetName() != nullptr ? selection->GetName() : "");
        }
        return this;
    case subset_item::kNotes:
        if (page == SubsetPage::Notes)
            subset.SetNotes(text.IsEmpty() ? nullptr : text.CStr());
        return this;
    default: break;
    }
    for (size_t i = 0; selection != nullptr && pageSelection != nullptr && i < valueFields.size(); ++i) {
        if (&control != valueFields[i])
            continue;
        // Into the working copy, which is written back whole: the strip's rows write it too.
        SelectionTexts texts(subset.GetBase());
        texts.Capture(*pageSelection);
        texts.SetValueText(int32_t(i), text.IsEmpty() ? nullptr : text.CStr());
        pageSelection->ApplyTexts(texts);
        texts.Capture(*pageSelection);
        ConstHeapText kept = texts.ValueText(int32_t(i));
        text.AssignCStr(kept != nullptr ? kept : "");
        return this;
    }
    for (size_t i = 0; selection != nullptr && i < stampFields.size(); ++i) {
        if (&control != stampFields[i])
            continue;
        const int32_t condition = int32_t(i / 2);
        const bool datePart = i % 2 == 0;
        std::string date = datePart ? std::string(text.View()) : std::string(stampFields[i - 1]->Text());
        std::string user = datePart ? std::string(stampFields[i + 1]->Text()) : std::string(text.View());
        StampCondition& stamp = selection->Stamp(condition);
        if (const int32_t refused = stamp.SetTexts(&subset.GetBase(), date.c_str(), user.c_str()); refused != 0) {
            Message message;
            message.code = refused;
            message.owner = this;
            (void)ReportMessage(message);
        }
        ConstHeapText kept = datePart ? stamp.DateText() : stamp.UserText();
        text.AssignCStr(kept != nullptr ? kept : "");
        selection->Apply();
        NoteChange(SubsetRefresh::Now);
        return this;
    }
    return DocumentWindow::FormatControlText(text, control);
}

CommandTarget* SubsetWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    if (code == kTextReformatted && target != nullptr && !closing) {
        if (target == formulaRow) {
            // A new formula: the count is stale and the calculate button follows its code.
            NoteChange(SubsetRefresh::Now);
        } else if (target != nameField && page == SubsetPage::Selection && pageSelection != nullptr) {
            auto* control = dynamic_cast<Control*>(target);
            // Everything on the page but the name and the stamp fields is the selection's own.
            const bool stripRow = control != nullptr && control->ControlId() != subset_item::kSelectionName &&
                                  std::find(stampFields.begin(), stampFields.end(), control) == stampFields.end() &&
                                  control->EnclosingPane() == ContentView();
            if (auto* condition = dynamic_cast<SubsetSelectorRow*>(control); condition != nullptr && stripRow) {
                // The row compiled its text into the page's formula alone: the selection keeps the
                // text too, or writing the page back would bring the old condition back.
                String formula;
                formula.AssignBytes(condition->Text());
                pageSelection->SetSubsetText(formula, OperandReport::Quiet);
            }
            if (stripRow)
                WriteBackSelection();
        }
    }
    return DocumentWindow::TargetChanged(target, code);
}

CommandTarget* SubsetWindow::ControlCommand(Control& control)
{
    if (control.ControlId() == subset_item::kAddSelectionButton) {
        servingControl = &control;
        (void)NewSelection();
        servingControl = nullptr;
        return this;
    }
    return DocumentWindow::ControlCommand(control);
}

CommandTarget* SubsetWindow::ControlChanged(Control& control)
{
    auto* box = dynamic_cast<CheckBox*>(&control);
    if (box != nullptr && control.ControlId() == subset_item::kOpenWithBase) {
        subset.SetAutoOpen(box->Value());
        return this;
    }
    if (box != nullptr && control.ControlId() == subset_item::kKeepPlacement) {
        // The size kept is the window's now; a saving close keeps it up to date.
        if (box->Value())
            subset.SetView(Bounds().Width(), Bounds().Height());
        else
            subset.SetView(0, 0);
        return this;
    }
    return DocumentWindow::ControlChanged(control);
}

}  // namespace vek
