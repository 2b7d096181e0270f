// ImportReaderPages: the page's controls, and the reader controls of both import setup editors.
#include "editors/importpreview/ImportReaderPages.h"

#include <algorithm>
#include <initializer_list>

#include "files/setups/ImportSetupSettings.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/String.h"
#include "editors/importpreview/ImportFileDropBox.h"
#include "drawing/TextStyle.h"
#include "gui/FormLayout.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/SeparatorPopup.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/PopupButton.h"

namespace vek {

namespace {

// The most records a file may have skipped at its head.
constexpr int32_t kMostSkippedRecords = 999;

// The box of the skipped and dropped characters: where it stands on the page, the room its fields
// take after their left edge, and what the page keeps right of it.
constexpr int32_t kLeaveOutLeft = 188;
constexpr int32_t kLeaveOutFieldRoom = 90;
constexpr int32_t kLeaveOutRightMargin = 6;

int32_t LeaveOutFieldLeft()
{
    // Where the fields of the leave-out box stand: after labels as long as the language's.
    static const int32_t finnish = LanguageFromCode("FIN");
    static const int32_t swedish = LanguageFromCode("SWE");
    const int32_t language = UiLanguage();
    const int32_t usual = language == finnish ? 117 : language == swedish ? 167 : 147;
    // Never so close that a caption is cut: the labels start 6 pixels in and end 8 short of the fields.
    const int32_t captions = LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10),
                                               {text::kImportSkipCharsLabel, text::kImportDropCharsLabel});
    return std::max(usual, captions + 6 + 8 + 2);
}

// The width of a caption before its field: what the texts need, at least `usual`.
int32_t ImportCaptionWidth(int32_t usual, std::initializer_list<int32_t> textIds)
{
    return std::max(usual, LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), textIds) + 2);
}

}  // namespace

ImportReaderPages::ImportReaderPages(DocumentKind kind, const OriginSize& frame, Base* base, ImportReaderSettings& setup,
                                     WindowOpen flags, const ReaderControlIds& controlIds)
    : ImportPreviewWindow(kind, frame, base, setup, flags), reader(setup), ids(controlIds)
{
}

ImportReaderPages::~ImportReaderPages()
{
    // The page's controls and the field columns are the window's panes; they go while the window
    // still stands.
    for (Control* control : pageControls)
        delete control;
    RemoveFieldColumns();
}

void ImportReaderPages::AddFieldColumn(ColumnHeader* column, int32_t node)
{
    fieldColumns.push_back(column);
    fieldColumnNodes.push_back(node);
}

void ImportReaderPages::RemoveFieldColumns()
{
    for (size_t i = 0; i < fieldColumns.size(); ++i) {
        const int32_t slot = FieldWidthSlot(fieldColumnNodes[i]);
        if (slot >= 0 && size_t(slot) < fieldWidths.size())
            fieldWidths[size_t(slot)] = fieldColumns[i]->Width();
        delete fieldColumns[i];
    }
    fieldColumns.clear();
    fieldColumnNodes.clear();
}

int32_t ImportReaderPages::FieldWidthSlot(int32_t) const
{
    return -1;
}

void ImportReaderPages::ResetFieldWidths(std::span<const int32_t> defaults)
{
    fieldWidths.assign(defaults.begin(), defaults.end());
}

int32_t ImportReaderPages::FieldColumnWidth(int32_t node, int32_t made) const
{
    const int32_t slot = FieldWidthSlot(node);
    return slot >= 0 && size_t(slot) < fieldWidths.size() ? fieldWidths[size_t(slot)] : made;
}

int32_t ImportReaderPages::ClickColumnTitle(InputEvent& event, ColumnHeader& column)
{
    const int32_t node = FieldColumnNode(column);
    if (node < 0)
        return ImportPreviewWindow::ClickColumnTitle(event, column);
    ShowNode(node);
    return 1;
}

int32_t ImportReaderPages::FieldColumnNode(const ColumnHeader& column) const
{
    for (size_t i = 0; i < fieldColumns.size(); ++i)
        if (fieldColumns[i] == &column)
            return fieldColumnNodes[i];
    return -1;
}

bool ImportReaderPages::ReadBoundedNumber(std::string_view text, int32_t low, int32_t high, int32_t& out)
{
    if (text.empty() || text.size() > 6)
        return false;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

OriginSize ImportReaderPages::PageFrame(int32_t top, int32_t left, int32_t height, int32_t width)
{
    return OriginSize{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(height), ClampCoordinate(width)};
}

// --- the page and the outline ---------------------------------------------------------------------

void ImportReaderPages::ClearPage()
{
    RemovePartRows();
    if (Control* focused = FocusedControl(); focused != nullptr && focused->EnclosingPane() != this)
        ClearFocusedControl();
    SetDropBox(nullptr);
    for (Control* control : pageControls)
        delete control;
    pageControls.clear();
}

void ImportReaderPages::ClearPageFor(int32_t node)
{
    ClearPage();
    shownNode = node;
}

Control* ImportReaderPages::PageControl(int32_t id) const
{
    for (Control* control : pageControls)
        if (control->ControlId() == id && dynamic_cast<StaticText*>(control) == nullptr)
            return control;
    return nullptr;
}

void ImportReaderPages::ShowNode(int32_t node)
{
    ClearPage();
    shownNode = node;
    if (ContentView() != nullptr && shownNode >= 0)
        BuildPage();
    if (Outline() != nullptr && node >= 0 && Outline()->FindNodeById(node) != nullptr) {
        buildingOutline = true;
        Outline()->RevealAndSelectId(node);
        buildingOutline = false;
    }
    Invalidate();
}

void ImportReaderPages::ShowFirstPage()
{
    OutlineView* outline = Outline();
    if (outline == nullptr || outline->Root().firstChild == nullptr)
        return;
    ShowNode(outline->Root().firstChild->id);
}

void ImportReaderPages::RefillOutline(const std::function<void(OutlineView&)>& addNodes)
{
    OutlineView* outline = Outline();
    if (outline == nullptr)
        return;
    buildingOutline = true;
    OutlineNode& root = outline->Root();
    while (root.firstChild != nullptr)
        outline->RemoveNode(root.firstChild);
    addNodes(*outline);
    if (shownNode >= 0 && outline->FindNodeById(shownNode) != nullptr)
        outline->RevealAndSelectId(shownNode);
    buildingOutline = false;
    outline->Invalidate();
}

CommandTarget* ImportReaderPages::OutlineNotify(OutlineRequest& record)
{
    if (record.view != Outline() || record.node == nullptr)
        return ImportPreviewWindow::OutlineNotify(record);
    if (record.kind == OutlineRequestKind::Text)
        record.text = OutlineNodeText(record.node->id);
    else if (record.kind == OutlineRequestKind::Selected && !buildingOutline)
        ShowNode(record.node->id);
    return this;
}

// --- the reader controls --------------------------------------------------------------------------

void ImportReaderPages::AddLabel(Pane& page, int32_t top, int32_t left, int32_t width, int32_t textId)
{
    AddControl(new StaticText(page, PageFrame(top, left, 14, width), true))->SetTextById(textId);
}

void ImportReaderPages::AddTextField(Pane& page, int32_t top, int32_t left, int32_t width, int32_t id,
                                     const std::string& value, int32_t height)
{
    AddControl(new TextField(page, PageFrame(top, left, height, width), id, true, true))->SetText(value.c_str());
}

int32_t ImportReaderPages::CharacterPageWidth()
{
    return kLeaveOutLeft + LeaveOutFieldLeft() + kLeaveOutFieldRoom + kLeaveOutRightMargin;
}

void ImportReaderPages::AddCharacterControls(Pane& page, int32_t top)
{
    auto* encoding = AddControl(new PopupButton(page, PageFrame(6, 5, 19, 260), ids.encodingPopup, kEncodingCount,
                                                std::clamp(reader.encoding, 0, kEncodingCount - 1), true));
    encoding->SetTitle(text::kImportEncodingLabel);
    encoding->SetLabelWidth(95);
    // The boxes' fields go into the page's list before their box, so that each is deleted while its
    // box still stands.
    // The character fields are 12 high: framed, two of them 21 apart stand clear of each other, and
    // the legend's position markers stand between its two (at 16 high the frames overlapped and the
    // markers sat on the first field's frame as stray dots).
    constexpr int32_t kCharacterFieldHeight = 12;
    auto* legend = new ImportLegendBox(page, PageFrame(top, 6, 56, 147), ids.legendBox);
    AddTextField(*legend, 6, 57, 81, ids.translateFrom, reader.translateFrom, kCharacterFieldHeight);
    AddTextField(*legend, 33, 57, 81, ids.translateTo, reader.translateTo, kCharacterFieldHeight);
    AddControl(legend);
    const int32_t fieldLeft = LeaveOutFieldLeft();
    auto* leaveOut =
        new GroupBox(page, PageFrame(top, kLeaveOutLeft, 68, fieldLeft + kLeaveOutFieldRoom), ids.leaveOutGroup, true);
    leaveOut->SetTitle(text::kImportSkipCharactersGroup);
    AddLabel(*leaveOut, 7, 6, fieldLeft - 8, text::kImportSkipCharsLabel);
    AddTextField(*leaveOut, 6, fieldLeft, 81, ids.skipChars, reader.skipChars, kCharacterFieldHeight);
    AddLabel(*leaveOut, 28, 6, fieldLeft - 8, text::kImportDropCharsLabel);
    AddTextField(*leaveOut, 27, fieldLeft, 81, ids.dropChars, reader.dropChars, kCharacterFieldHeight);
    auto* box = AddControl(new CheckBox(*leaveOut, PageFrame(47, 6, 14, 190), ids.dropControl, true));
    box->SetLabel(text::kImportDropControlChars);
    box->SetChecked(reader.dropControlChars);
    AddControl(leaveOut);
}

int32_t ImportReaderPages::AddPartLabels(Pane& page, bool showTextT, bool showTextS, bool constant)
{
    constexpr int32_t kLeft = 5;
    constexpr int32_t kWidth = 68;
    constexpr int32_t kStep = 17;
    int32_t top = 7;
    auto* field = AddControl(new StaticText(page, PageFrame(top, kLeft, 14, kWidth), true));
    field->SetTextById(text::kImportPartFieldLabel);
    // Fixed positions have no field numbers: the label stays, dimmed.
    field->SetEnabled(!reader.fixedPositions);
    AddLabel(page, top + kStep, kLeft, kWidth, text::kImportPartBeginLabel);
    AddLabel(page, top + 2 * kStep, kLeft, kWidth, text::kImportPartEndLabel);
    top += 2 * kStep;
    if (showTextT || showTextS) {
        top += 20;
        AddLabel(page, top, kLeft, kWidth, showTextT ? text::kImportPartTextLabel : text::kImportPartSuffixLabel);
    }
    if (!constant)
        return top + kStep;
    top += 25;
    AddControl(new ImportPageRule(page, PageFrame(top - 5, 0, 1, page.Bounds().Width())));
    AddLabel(page, top, kLeft, kWidth, text::kImportConstantLabel);
    return top + kStep;
}

void ImportReaderPages::AddRecordControls(Pane& page)
{
    auto* layout = AddControl(
        new PopupButton(page, PageFrame(6, 5, 19, 200), ids.layoutPopup, 2, reader.fixedPositions ? 1 : 0, true));
    layout->SetTitle(text::kImportLayoutLabel);
    layout->SetLabelWidth(90);
    AddControl(new SeparatorPopup(page, PageFrame(28, 5, 19, 200), ids.terminatorPopup, reader.terminator,
                                  int32_t(SeparatorKind::LineEndShort), text::kImportTerminatorLabel));
    AddControl(new SeparatorPopup(page, PageFrame(50, 5, 19, 200), ids.separatorPopup, reader.separator,
                                  int32_t(SeparatorKind::Field), text::kImportSeparatorLabel))
        ->SetEnabled(!reader.fixedPositions);
    // A longer caption (the French and Spanish ones) widens the popup rather than crowding its list
    // into the caption, as far as the column beside it lets it.
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    const int32_t countWidth = std::clamp(LabelWidthOfTexts(style, {text::kImportPositionsLabel}) + PopupButton::kTitleChrome +
                                              LabelWidthOfTexts(style, {text::kImportCountCharacters, text::kImportCountCharacters + 1}) +
                                              PopupButton::kArrowWidth + 2,
                                          200, 215);
    auto* count = AddControl(
        new PopupButton(page, PageFrame(72, 5, 19, countWidth), ids.countPopup, 2, reader.countBytes ? 1 : 0, true));
    count->SetTitle(text::kImportPositionsLabel);
    count->SetLabelWidth(90);
    count->SetEnabled(reader.encoding == 0);
    // The field stands clear of its caption, however long the language makes it.
    constexpr int32_t kFieldGap = 6;
    const int32_t skipWidth = ImportCaptionWidth(100 - kFieldGap, {text::kImportSkipRecordsLabel});
    AddLabel(page, 7, 225, skipWidth, text::kImportSkipRecordsLabel);
    AddTextField(page, 5, 225 + skipWidth + kFieldGap, 55, ids.skipField, std::to_string(reader.skipRecords));
}

bool ImportReaderPages::IsPageControl(const Control& control) const
{
    return std::find(pageControls.begin(), pageControls.end(), &control) != pageControls.end();
}

CommandTarget* ImportReaderPages::FormatControlText(String& text, Control& control)
{
    // The part rows number their fields from 1 too: only the page's own controls are answered here.
    if (!IsPageControl(control))
        return ImportPreviewWindow::FormatControlText(text, control);
    const int32_t id = control.ControlId();
    const std::string_view value = text.View();
    if (id == ids.skipField) {
        // Anything but a number of records within the limits keeps the last one.
        int32_t skip = 0;
        if (ReadBoundedNumber(value, 0, kMostSkippedRecords, skip))
            SetSkipRecords(skip);
        text.AssignCStr(std::to_string(reader.skipRecords).c_str());
        return this;
    }
    std::string* target = id == ids.translateFrom ? &reader.translateFrom
                          : id == ids.translateTo ? &reader.translateTo
                          : id == ids.skipChars   ? &reader.skipChars
                          : id == ids.dropChars   ? &reader.dropChars
                                                  : nullptr;
    if (target == nullptr)
        return ImportPreviewWindow::FormatControlText(text, control);
    *target = std::string(value);
    MarkAllModes();
    return this;
}

CommandTarget* ImportReaderPages::ControlChanged(Control& control)
{
    if (!IsPageControl(control))
        return ImportPreviewWindow::ControlChanged(control);
    const int32_t id = control.ControlId();
    if (id == ids.terminatorPopup || id == ids.separatorPopup) {
        MarkRecordsChanged();
        MarkFieldsChanged();
        return this;
    }
    if (id == ids.dropControl) {
        reader.dropControlChars = static_cast<CheckBox&>(control).Value();
        MarkAllModes();
        return this;
    }
    return ImportPreviewWindow::ControlChanged(control);
}

CommandTarget* ImportReaderPages::PopupNotify(PopupItemRecord& record)
{
    if (record.popup == nullptr)
        return ImportPreviewWindow::PopupNotify(record);
    const int32_t id = record.popup->ControlId();
    if (id != ids.encodingPopup && id != ids.layoutPopup && id != ids.countPopup)
        return ImportPreviewWindow::PopupNotify(record);
    if (record.kind == PopupItemKind::Describe) {
        const int32_t i = record.index;
        record.text = id == ids.encodingPopup ? EncodingDisplayName(i)
                      : id == ids.layoutPopup ? LoadText(text::kImportSeparatedLayout + i)
                                              : LoadText(text::kImportCountCharacters + i);
        return this;
    }
    const int32_t chosen = record.popup->CurrentItem();
    if (id == ids.encodingPopup) {
        reader.encoding = chosen;
        MarkAllModes();
        // Byte positions are offered only for the first encoding: the page shows that anew.
        ShowNode(shownNode);
        return this;
    }
    if (id == ids.layoutPopup) {
        reader.fixedPositions = chosen == 1;
        if (Control* separator = PageControl(ids.separatorPopup))
            separator->SetEnabled(!reader.fixedPositions);
    } else {
        reader.countBytes = chosen == 1;
    }
    MarkRecordsChanged();
    MarkFieldsChanged();
    return this;
}

}  // namespace vek
