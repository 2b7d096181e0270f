// SubsetWindow's outline and pages: the subset page, a page per selection (its dates, texts, stamp
// conditions, subset condition and dimension strip), the options page and the notes page, with the
// formula row and the name field below them.
#include <algorithm>
#include <string>

#include "docwindows/HeaderBar.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "drawing/Geometry.h"
#include "editors/SubsetWindow.h"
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

// The outline's width, also counted in SubsetWindowFrame's width.
constexpr int32_t kSubsetOutlineWidth = 110;
// The formula row and the name field below the pages, and the labels beside them.
constexpr int32_t kSubsetBottomLeft = 130;
// Distances from the window's bottom edge to the tops of the formula row and the name field.
// Resized moves these rows by the height change so that they keep these distances.
constexpr int32_t kSubsetFormulaFromBottom = 69;
constexpr int32_t kSubsetNameFromBottom = 21;
// Height left free under the outline for the bottom rows.
constexpr int32_t kSubsetBottomReserve = 75;
// The selection page, in the content view: rows 17 pixels apart, fields 12 high.
constexpr int32_t kSubsetRowStep = 17;
// Each field sits within its 17-pixel row step.
constexpr int32_t kSubsetFieldHeight = 12;
constexpr int32_t kSubsetDatesTop = 25;
constexpr int32_t kSubsetTextsTop = 63;
constexpr int32_t kSubsetStampHeaderTop = 118;
constexpr int32_t kSubsetStampsTop = 132;
// The date and user fields of a stamp row stand side by side, 5 pixels apart.
constexpr int32_t kSubsetStampDateWidth = 100;
constexpr int32_t kSubsetStampUserWidth = 60;
constexpr int32_t kSubsetFieldWidth = 165;
// The label column is never narrower than this, before its 5 pixels of margin.
constexpr int32_t kSubsetLabelMinimum = 50;
// A kept view smaller than this width or smaller than the height below is not used as the window
// size.
constexpr int32_t kSubsetSmallestKeptWidth = 300;
// Field code of the first value field's caption (Base::GetFieldCaption), also its row's id.
constexpr int32_t kSubsetFirstValueCaption = 67;
constexpr int32_t kSubsetSmallestKeptHeight = 200;
// The labels of the stamp rows, in kStampConditionKeys order (created, changed, E, P, notes).
constexpr int32_t kSubsetStampLabels[kStampConditionCount] = {text::kStampCreated, text::kStampChanged,
                                                               text::kStampSignedE, text::kStampSignedP,
                                                               text::kNotesCaption};
// The captions the label column must hold (field codes of Base::GetFieldCaption).
constexpr int32_t kSubsetLabelCodes[] = {text::kCardIdColumn, 65, 66, text::kNotesCaption, text::kSubsetCondition,
                                         text::kStampCreated, text::kStampChanged, text::kStampSignedE,
                                         text::kStampSignedP};

// Each figure is clamped to a coordinate. The order is top, left, height, width.
OriginSize SubsetFrame(int32_t top, int32_t left, int32_t height, int32_t width)
{
    return OriginSize{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(height), ClampCoordinate(width)};
}

// Takes left and top like the other frames but builds a rectangle of the fixed field height.
Rect SubsetStripFrame(int32_t top, int32_t left, int32_t width)
{
    Rect frame;
    InitRect(frame, left, top, left + width, top + kSubsetFieldHeight);
    return frame;
}

// The widest caption among the fixed label codes and the dimensions that have components, plus 5.
// For example captions of 40, 72 and 61 give 77, and 55 is the least it can give.
int32_t SubsetLabelWidth(const Base& base)
{
    int32_t width = kSubsetLabelMinimum;
    for (int32_t code : kSubsetLabelCodes)
        width = std::max(width, base.GetFieldCaptionWidth(code, kSubsetLabelMinimum));
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (base.DimensionHasComponents(d))
            width = std::max(width, base.GetFieldCaptionWidth(d + 1, kSubsetLabelMinimum));
    }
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
    // Rows: 14 fixed, one per value field and one per dimension with components. With 2 value
    // fields and 3 such dimensions that is 19 rows.
    const Base& base = subset.GetBase();
    int32_t rows = 14 + base.ValueCount();
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        rows += base.DimensionHasComponents(d) ? 1 : 0;
    // With a label column of 80 the sum is 110+20+80+165 = 375, below the floor, so the width is
    // 460.
    const int32_t width = std::max(kSubsetOutlineWidth + 20 + SubsetLabelWidth(base) + kSubsetFieldWidth, 460);
    // For 19 rows and 4 selections this is max(17×19+86 = 409, 282, 17×4+265 = 333) + 82 = 491.
    const int32_t height =
        std::max({kSubsetRowStep * rows + 86, 282, kSubsetRowStep * subset.SelectionCount() + 265}) + 82;
    return SubsetFrame(0, 0, height, width);
}

void SubsetWindow::BuildBottom()
{
    CreatePanel();
    calculateButton = CreateCalculateButton();
    // The outline's height is what the header bar and the bottom reserve leave of the window.
    CreateOutlineView(kSubsetOutlineWidth, Bounds().Height() - HeaderBar::kHeight - kSubsetBottomReserve);
    const int32_t height = Bounds().Height();
    auto* formulaLabel = new StaticText(*this, SubsetFrame(height - kSubsetFormulaFromBottom, 8, 14, 118), true);
    formulaLabel->SetTextById(text::kSubsetFormulaLabel);
    auto* nameLabel = new StaticText(*this, SubsetFrame(height - kSubsetNameFromBottom, 8, 14, 118), true);
    nameLabel->SetTextById(text::kSubsetNameLabel);
    // The formula row is 36 high, two rows, and its top is kept 69 pixels above the window's
    // bottom edge.
    formulaRow = new SubsetSelectorRow(*this, SubsetFrame(height - kSubsetFormulaFromBottom, kSubsetBottomLeft, 36, 310),
                                       subset_item::kFormulaRow);
    formulaRow->SetFormula(&subset.Formula());
    nameField = new TextField(*this, SubsetFrame(height - kSubsetNameFromBottom, kSubsetBottomLeft, kSubsetFieldHeight, 120),
                              subset_item::kNameField, true, true);
    nameField->SetText(subset.GetName() != nullptr ? subset.GetName() : "");
    // The controls Resized moves. The page controls are not in it: they live in the content view.
    bottomControls = {formulaLabel, nameLabel, formulaRow, nameField};
    UpdateCalculateButton();
    // The button is enabled after the formula is set on the row. The outline is built last so that
    // it selects the page now shown.
    RebuildOutline();
}

void SubsetWindow::Resized(int32_t dw, int32_t dh)
{
    DocumentWindow::Resized(dw, dh);
    // Only a height change moves the bottom rows; a width change leaves them where they are.
    if (dh == 0)
        return;
    // The bottom rows keep their distance from the bottom edge.
    for (Control* control : bottomControls)
        control->MoveBy(0, dh);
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
    // Every node is removed and rebuilt, so node ids always follow the current selection count.
    OutlineNode& root = outline->Root();
    while (root.firstChild != nullptr)
        outline->RemoveNode(root.firstChild);
    // Node order: options, only for a subset of the base's own list, then notes, then one node per
    // selection with id kSubsetFirstSelectionNode plus its index.
    if (HasOptions())
        outline->AddNode(nullptr, nullptr, kSubsetOptionsNode)->SetIcon(kSubsetOptionsNode);
    outline->AddNode(nullptr, nullptr, kSubsetNotesNode)->SetIcon(kSubsetNotesNode);
    for (int32_t i = 0; i < subset.SelectionCount(); ++i)
        outline->AddNode(nullptr, nullptr, kSubsetFirstSelectionNode + i);
    // Selecting the page's node runs while selectingNode is set, so OutlineNotify does not call
    // ShowPage back.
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
    // Text requests are answered whatever selectingNode says; only a choice of node is held back.
    if (record.kind == OutlineRequestKind::Text) {
        if (id == kSubsetOptionsNode) {
            record.text = LoadText(text::kOptionsPage);
        } else if (id == kSubsetNotesNode) {
            record.text = LoadText(text::kNotesCaption);
        } else if (const SubsetSelection* selection = subset.SelectionAt(id - kSubsetFirstSelectionNode)) {
            // A selection without a name, or with an empty one, is shown by the generic selections
            // text.
            record.text = selection->GetName() != nullptr && selection->GetName()[0] != '\0'
                              ? selection->GetName()
                              : LoadText(text::kSelectionsItem);
        }
        return this;
    }
    // A node chosen by RebuildOutline itself must not rebuild the page, which would loop back
    // through ShowPage.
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
    // A selection index with no selection, and the options page for a subset that has none, both
    // fall back to the subset page.
    if (shown == SubsetPage::Selection && subset.SelectionAt(selection) == nullptr)
        shown = SubsetPage::Subset;
    if (shown == SubsetPage::Options && !HasOptions())
        shown = SubsetPage::Subset;
    ClearPage();
    page = shown;
    // The subset page and the other pages set the current selection to -1.
    currentSelection = shown == SubsetPage::Selection ? selection : -1;
    BuildPage();
    RebuildOutline();
    Invalidate();
}

void SubsetWindow::ShowSelection(int32_t index)
{
    ShowPage(SubsetPage::Selection, index);
}

// The old page goes before the new page is set and built, and the outline is rebuilt last so that
// its choice matches.
void SubsetWindow::ClearPage()
{
    // A field being edited commits into the page it belongs to before that goes.
    if (Control* focused = FocusedControl(); focused != nullptr && ContentView() != nullptr &&
                                             focused->EnclosingPane() != this)
        ClearFocusedControl();
    // The stamp and value lists point into pageControls, so they are emptied before those controls
    // are deleted below.
    strip.reset();
    stampFields.clear();
    valueFields.clear();
    for (Control* control : pageControls) {
        // The add-selection button runs NewSelection from its own command, and that changes the
        // page. Deleting it there would destroy it during its own call.
        if (control == servingControl) {
            // Its own command is still running: it goes at the next idle pass.
            control->SetVisible(false);
            (void)CommandTarget::DeferClose(*control, CloseMode::WindowsOnly);
        } else {
            delete control;
        }
    }
    pageControls.clear();
    // The working copy goes last, after the strip that was loaded from it.
    pageSelection.reset();
}

// Labels sit in the content view, 14 high, and go into pageControls so that ClearPage deletes them
// with the page.
StaticText* SubsetWindow::AddLabel(int32_t top, int32_t left, int32_t width, const char* text)
{
    auto* label = new StaticText(*ContentView(), SubsetFrame(top, left, 14, width), true);
    label->SetTextString(text);
    pageControls.push_back(label);
    return label;
}

// With no content view nothing is built and pageControls stays empty.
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
    // ShowPage only keeps the selection page for an index with a selection, so the dereference has
    // one.
    case SubsetPage::Selection: BuildSelectionPage(*subset.SelectionAt(currentSelection)); break;
    case SubsetPage::Options: BuildOptionsPage(); break;
    case SubsetPage::Notes: BuildNotesPage(); break;
    }
}

// Layout: labels at 4 across the label column, fields from 4 pixels past it, then from the top the
// name, the dates, the three texts, the stamp rows, the subset condition, the value conditions and
// the dimension strip.
void SubsetWindow::BuildSelectionPage(SubsetSelection& selection)
{
    Base& base = subset.GetBase();
    Pane& content = *ContentView();
    const int32_t labelWidth = SubsetLabelWidth(base);
    const int32_t fieldLeft = labelWidth + 4;
    AddLabel(6, 4, 50, LoadText(text::kSelectionNameLabel));
    auto* name = new TextField(content, SubsetFrame(6, 55, kSubsetFieldHeight, 130), subset_item::kSelectionName, true, true);
    name->SetText(selection.GetName() != nullptr ? selection.GetName() : "");
    pageControls.push_back(name);

    // The strip edits a working copy compiled from the selection's texts; each committed row is
    // written back (WriteBackSelection), so that the texts the subset writes stay the master.
    pageSelection = std::make_unique<Selection>(
        base, subset.List().Kind() == SubsetListKind::Local ? static_cast<SubsetOperandList*>(&subset.List()) : nullptr);
    // A subset of a local list gives the working copy its operand list; a global one gives none.
    // The copy starts from the selection's kept texts.
    pageSelection->ApplyTexts(selection.Texts());
    strip = std::make_unique<DimensionStripRows>(content, base);
    AddLabel(kSubsetDatesTop, 4, labelWidth, LoadText(text::kCardIdColumn));
    strip->CreateDateRows(SubsetStripFrame(kSubsetDatesTop, fieldLeft, 70), text::kFromDate);
    // The caption codes of the three text rows, one label every 17 pixels from kSubsetTextsTop.
    const int32_t textLabels[3] = {65, 66, text::kNotesCaption};
    for (int32_t i = 0; i < 3; ++i)
        AddLabel(kSubsetTextsTop + kSubsetRowStep * i, 4, labelWidth, SubsetFieldCaption(base, textLabels[i]).c_str());
    strip->CreateTextRows(SubsetStripFrame(kSubsetTextsTop, fieldLeft, kSubsetFieldWidth));

    AddLabel(kSubsetStampHeaderTop, fieldLeft, kSubsetStampDateWidth, LoadText(text::kStampDatesColumn));
    AddLabel(kSubsetStampHeaderTop, fieldLeft + kSubsetStampDateWidth + 5, kSubsetStampUserWidth,
             LoadText(text::kStampUsersColumn));
    // Field ids are kFirstStampField + 2i for the date and + 2i + 1 for the user. stampFields
    // keeps the same pairs, date at the even index, which StampField and FormatControlText rely
    // on.
    for (int32_t i = 0; i < kStampConditionCount; ++i) {
        const int32_t top = kSubsetStampsTop + kSubsetRowStep * i;
        AddLabel(top, 4, labelWidth, LoadText(kSubsetStampLabels[i]));
        const StampCondition& condition = selection.Stamp(i);
        auto* date = new TextField(content, SubsetFrame(top, fieldLeft, kSubsetFieldHeight, kSubsetStampDateWidth),
                                   subset_item::kFirstStampField + 2 * i, true, true);
        date->SetText(condition.DateText() != nullptr ? condition.DateText() : "");
        auto* user = new TextField(content,
                                   SubsetFrame(top, fieldLeft + kSubsetStampDateWidth + 5, kSubsetFieldHeight, kSubsetStampUserWidth),
                                   subset_item::kFirstStampField + 2 * i + 1, true, true);
        user->SetText(condition.UserText() != nullptr ? condition.UserText() : "");
        pageControls.push_back(date);
        pageControls.push_back(user);
        stampFields.push_back(date);
        stampFields.push_back(user);
    }

    // The subset condition, when there is a subset it could name.
    int32_t top = kSubsetStampsTop + kSubsetRowStep * kStampConditionCount + 4;
    // The row appears when the base has more than one subset or this subset is local; otherwise
    // the top goes straight on to the value rows.
    if (base.Subsets().Count() > 1 || subset.List().Kind() == SubsetListKind::Local) {
        AddLabel(top, 4, labelWidth, LoadText(text::kSubsetCondition));
        auto* condition = new SubsetSelectorRow(content, SubsetFrame(top, fieldLeft, kSubsetFieldHeight, kSubsetFieldWidth),
                                                text::kSubsetCondition);
        condition->SetFormula(&pageSelection->Formula());
        pageControls.push_back(condition);
        top += kSubsetRowStep;
    }
    // A value condition per value field, labelled by the field's name.
    for (int32_t i = 0; i < base.ValueCount(); ++i) {
        // Each value field's id is its caption code, 67 + i. FormatControlText finds the field by
        // pointer in valueFields rather than by that id.
        AddLabel(top, 4, labelWidth, SubsetFieldCaption(base, kSubsetFirstValueCaption + i).c_str());
        auto* condition = new TextField(content, SubsetFrame(top, fieldLeft, kSubsetFieldHeight, kSubsetFieldWidth),
                                        kSubsetFirstValueCaption + i, true, true);
        // The field shows the kept text, or an empty field when there is none.
        ConstHeapText kept = selection.Texts().ValueText(i);
        condition->SetText(kept != nullptr ? kept : "");
        pageControls.push_back(condition);
        valueFields.push_back(condition);
        top += kSubsetRowStep;
    }
    // Four more pixels between the value rows and the strip.
    top += 4;
    // The full strip: a row for every dimension with components, at 17 × the dimension's index.
    int32_t shown = 0;
    // Labels stand at the dimension's own index. If only dimensions 0 and 2 have components, their
    // labels are at top and top + 34, with a gap between.
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (base.DimensionHasComponents(d))
            AddLabel(top + kSubsetRowStep * d, 4, labelWidth, SubsetFieldCaption(base, d + 1).c_str());
        shown += base.DimensionHasComponents(d) ? 1 : 0;
    }
    // The full strip is laid out only when some dimension has components. Load runs either way, so
    // the date and text rows show the working copy.
    if (shown > 0)
        strip->ResetFullStrip(SubsetStripFrame(top, fieldLeft, kSubsetFieldWidth));
    strip->Load(pageSelection.get());
}

void SubsetWindow::BuildOptionsPage()
{
    // The options page shows two check boxes 18 pixels apart, and each writes the subset at once
    // in ControlChanged.
    auto* openWithBase = new CheckBox(*ContentView(), SubsetFrame(8, 9, 14, 350), subset_item::kOpenWithBase, true);
    openWithBase->SetLabel(text::kSubsetOpenWithBase);
    openWithBase->SetValue(subset.AutoOpen());
    auto* keepPlacement = new CheckBox(*ContentView(), SubsetFrame(8 + 18, 9, 14, 350), subset_item::kKeepPlacement, true);
    keepPlacement->SetLabel(text::kKeepWindowPlacement);
    // Checked whenever either kept view figure is non-zero, including figures too small for
    // SubsetWindowFrame to use.
    keepPlacement->SetValue(subset.ViewFirst() != 0 || subset.ViewSecond() != 0);
    pageControls.push_back(openWithBase);
    pageControls.push_back(keepPlacement);
}

void SubsetWindow::BuildNotesPage()
{
    const Rect area = ContentView()->Bounds();
    // The notes field fills the content view less an 8-pixel margin on each side, and Return types
    // into it rather than committing.
    auto* notes = new TextField(*ContentView(), SubsetFrame(8, 8, area.Height() - 16, area.Width() - 16), subset_item::kNotes,
                                true, true);
    notes->SetReturnMode(ReturnMode::Type);
    notes->SetText(subset.Notes() != nullptr ? subset.Notes() : "");
    pageControls.push_back(notes);
}

// The bottom rows are found first. On the page, labels are skipped, so an id only ever answers
// with an editable control.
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
    // For example condition 2, part 1 gives index 5. Off the selection page the list is empty and
    // every call answers null.
    const size_t at = size_t(2 * condition + part);
    return condition >= 0 && condition < kStampConditionCount && (part == 0 || part == 1) && at < stampFields.size()
               ? stampFields[at]
               : nullptr;
}

void SubsetWindow::WriteBackSelection()
{
    SubsetSelection* selection = subset.SelectionAt(currentSelection);
    // Only the selection page with a current selection and its working copy has anything to write
    // back.
    if (page != SubsetPage::Selection || selection == nullptr || pageSelection == nullptr)
        return;
    // The whole working copy replaces the selection's texts, so every strip and value row is
    // written at once.
    selection->Texts().Capture(*pageSelection);
    // Compiles the selection from its texts and tells the subset its result went stale.
    selection->Apply();
    NoteChange(SubsetRefresh::Now);
}

CommandTarget* SubsetWindow::FormatControlText(String& text, Control& control)
{
    // Once closing has begun, text commits change nothing.
    if (closing)
        return this;
    if (&control == nameField) {
        // The field then shows the name the subset actually took, and the title follows it.
        subset.Rename(text.CStr());
        text.AssignCStr(subset.GetName() != nullptr ? subset.GetName() : "");
        SetTitle(text.CStr());
        return this;
    }
    // The strip takes its own rows first; only the rows it does not claim reach the switch below.
    if (strip != nullptr && strip->FormatControlText(text, control))
        return this;
    SubsetSelection* selection = subset.SelectionAt(currentSelection);
    switch (control.ControlId()) {
    case subset_item::kSelectionName:
        // The field shows the name kept afterwards, which is the old one when RenameSelection
        // refused the text.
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
    // A round trip through the working copy: capture it, set the one value, apply, and capture
    // again, so that the field shows what the copy kept of the typed text.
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
        // The other half of the pair comes from its sibling field. For example index 3 is
        // condition 1's user part, and the date is read from index 2.
        const int32_t condition = int32_t(i / 2);
        const bool datePart = i % 2 == 0;
        std::string date = datePart ? std::string(text.View()) : std::string(stampFields[i - 1]->Text());
        std::string user = datePart ? std::string(stampFields[i + 1]->Text()) : std::string(text.View());
        StampCondition& stamp = selection->Stamp(condition);
        // A non-zero result is the code of the message reported. The field still shows what the
        // stamp kept, so a refused text reverts.
        if (const int32_t refused = stamp.SetTexts(&subset.GetBase(), date.c_str(), user.c_str()); refused != 0) {
            Message message;
            message.code = refused;
            message.owner = this;
            (void)ReportMessage(message);
        }
        ConstHeapText kept = datePart ? stamp.DateText() : stamp.UserText();
        text.AssignCStr(kept != nullptr ? kept : "");
        // Stamp fields write the selection itself, not the working copy, and so compile it here.
        selection->Apply();
        NoteChange(SubsetRefresh::Now);
        return this;
    }
    return DocumentWindow::FormatControlText(text, control);
}

CommandTarget* SubsetWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    // Only reformat notifications count, and none while the window closes.
    if (code == kTextReformatted && target != nullptr && !closing) {
        if (target == formulaRow) {
            // A new formula: the count is stale and the calculate button follows its code.
            NoteChange(SubsetRefresh::Now);
        } else if (target != nameField && page == SubsetPage::Selection && pageSelection != nullptr) {
            // The test leaves out the selection name and the stamp fields, which FormatControlText
            // stores itself. Value fields pass it, so their commit also writes the working copy
            // back.
            auto* control = dynamic_cast<Control*>(target);
            // Everything on the page but the name and the stamp fields is the selection's own.
            const bool stripRow = control != nullptr && control->ControlId() != subset_item::kSelectionName &&
                                  std::find(stampFields.begin(), stampFields.end(), control) == stampFields.end() &&
                                  control->EnclosingPane() == ContentView();
            if (stripRow)
                WriteBackSelection();
        }
    }
    return DocumentWindow::TargetChanged(target, code);
}

CommandTarget* SubsetWindow::ControlCommand(Control& control)
{
    // While servingControl is set, the page change NewSelection makes hides the button and defers
    // its close instead of deleting it during this call.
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
    // Both boxes write the subset at once, without waiting for a save.
    if (box != nullptr && control.ControlId() == subset_item::kOpenWithBase) {
        subset.SetAutoOpen(box->Value());
        return this;
    }
    // Checked stores the window's width and height as the view pair. Unchecked stores 0 and 0,
    // which SubsetWindowFrame treats as too small and so computes the size itself.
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
