// ImportSetupWindow: the pages of an import setup, its line-field groups and its saving.
#include "editors/importsetup/ImportSetupWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "docwindows/ChangeNotification.h"
#include "docwindows/HeaderBar.h"
#include "docwindows/controls/ComponentChooser.h"
#include "drawing/ClipboardText.h"
#include "editors/importpreview/ImportFileDropBox.h"
#include "editors/importsetup/ImportSetupOutline.h"
#include "files/format/BaseFileFormat.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/ImportSetup.h"
#include "files/textimport/TextImport.h"
#include "files/textimport/TextImportReader.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "drawing/TextStyle.h"
#include "gui/DrawingRoutines.h"
#include "gui/FormLayout.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/SeparatorPopup.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/Dimension.h"
#include "platform/FileKindSniffer.h"

namespace vek {

namespace {

using namespace import_setup_node;

constexpr int32_t kWindowWidth = 600;
constexpr int32_t kWindowHeight = 360;
constexpr int32_t kPanelHeight = 162;
constexpr int32_t kOutlineWidth = 136;
// The window is as wide as its character page needs beside the outline (the page starts 8 pixels
// right of it), never narrower than usual.
int16_t WindowWidth()
{
    // For example, a character page 470 pixels wide gives 136 + 8 + 470 = 614, so the window opens
    // at 614; a narrower page keeps it at 600.
    return ClampCoordinate(std::max(kWindowWidth, kOutlineWidth + 8 + ImportReaderPages::CharacterPageWidth()));
}
// Bytes a setup's name keeps (it must fit its marker line and the menus).
constexpr int32_t kMaxNameBytes = 63;
constexpr int32_t kCommandDeleteImportSetup = 2512;
// Bytes a field's constant keeps: it stands on one keyed line of the setup.
constexpr int32_t kMaxConstantBytes = 255;

// Control ids of the pages.
enum : int32_t {
    // The reader ids among these are passed to the base through kReaderControls. The part editor's
    // rows reuse page ids, which is why each handler asks IsPageControl before it switches on an
    // id.
    kNameField = 1,
    kDropBox = 2,
    kEncodingPopup = 4,
    kDecimalPopup = 5,
    kLegendBox = 6,
    kTranslateFrom = 7,
    kTranslateTo = 8,
    kLeaveOutGroup = 9,
    kSkipChars = 10,
    kDropChars = 11,
    kDropControl = 12,
    kLayoutPopup = 13,
    kTerminatorPopup = 15,
    kSeparatorPopup = 16,
    kCountPopup = 17,
    kSkipField = 18,
    kPerCardField = 20,
    kPerLineField = 21,
    kPartRows = 22,
    kConstantField = 25,
    kNewGroupButton = 26,
    kDeleteGroupButton = 27,
    kAllDimensionsBox = 28,
    kDatePopup = 29,
    kCasePopup = 30,
    kFactorField = 31,
    kKeepZeroBox = 32,
    kLookupPopup = 33,
    kFillPopup = 34,
    kNotFoundPopup = 35,
};

// Items of the case popup: 0 unchanged, a divider, then upper, lower, first letter, each word.
constexpr int32_t kCaseItems = 6;
// Items of the fill popup: 0 "-", a divider, then 2-8.
constexpr int32_t kFillItems = 9;
// The lookup popup's three items take their texts from this table by item index, clamped to 0-2 in
// PopupNotify.
constexpr int32_t kLookupTexts[] = {3419, 3421, 3420};
// AddGroup, PasteGroups and DuplicateChosenGroup add no group once the list holds this many.
constexpr int32_t kGroupLimit = 1000;

// The initialiser is positional, so these ids must follow the order of the ReaderControlIds
// fields.
constexpr ImportReaderPages::ReaderControlIds kReaderControls{
    kEncodingPopup, kLegendBox, kLeaveOutGroup, kTranslateFrom,   kTranslateTo,    kSkipChars,  kDropChars, kDropControl,
    kLayoutPopup,   kTerminatorPopup, kSeparatorPopup, kCountPopup, kSkipField,
};

std::string NumberText(int32_t value) { return std::to_string(value); }

// A factor or a constant amount as the field shows it and the setup keeps it.
std::string FactorText(double value)
{
    char number[40];
    // This gives up to 15 significant digits with no trailing zeros; for example, 2.5 gives "2.5"
    // and 1000000 gives "1000000".
    std::snprintf(number, sizeof number, "%.15g", value);
    return number;
}

// A factor as its field shows it: with the decimal separator of the display.
std::string FactorFieldText(double value) { return WithDisplayDecimal(FactorText(value)); }

// A typed number: false for anything that is not a finite number within what a double holds. A
// decimal comma counts as the point, whatever the display writes.
bool ReadTypedNumber(std::string_view typed, double& out)
{
    std::string copy(typed);
    // The comma becomes a point only when it is the sole comma and no point appears. For example,
    // "3,5" becomes "3.5", while "1,234.5" and "1,2,3" stay as they are and fail, because strtod
    // stops at the comma.
    const size_t comma = copy.find(',');
    if (comma != std::string::npos && copy.find_first_of(".,", comma + 1) == std::string::npos &&
        copy.find('.') == std::string::npos)
        copy[comma] = '.';
    char* end = nullptr;
    const double read = std::strtod(copy.c_str(), &end);
    // Trailing spaces are allowed; strtod itself skips any leading white space.
    while (end != nullptr && *end == ' ')
        ++end;
    // An empty or non-numeric text leaves end at the start. An overflow such as "1e309" reads as
    // infinity and fails isfinite.
    if (end == copy.c_str() || *end != '\0' || !std::isfinite(read) || std::fabs(read) > 1e308)
        return false;
    // On failure out is never written, so a caller keeps its old value unless it resets the value
    // itself.
    out = read;
    return true;
}

}  // namespace

ImportSetupWindow::ImportSetupWindow(Base& forBase, ImportSetup* shown, WindowOpen flags)
    : ImportReaderPages(DocumentKind::ImportSetup, OriginSize{0, 0, kWindowHeight, WindowWidth()}, &forBase, settings,
                        flags, kReaderControls),
      NamedObjectEditor(*this, Naming{text::kImportSetupTitle, kMaxNameBytes}), base(forBase), setup(shown)
{
    // With a stored setup, the working copy and the typed name start from it; with none (a new
    // setup), the default settings and an empty name are used.
    if (setup != nullptr) {
        settings = setup->Settings();
        typedName = setup->GetName() != nullptr ? setup->GetName() : "";
    }
    // The outline and grid views must exist before RebuildOutline fills them. The width slots are
    // reset before ShowFirstPage, so the first page and any fields columns use the defaults.
    SetShownObject(setup, nullptr);
    Retitle();
    CreateGridViews(kPanelHeight, kHeaderHeight, 0);
    CreateOutlineView(kOutlineWidth, kPanelHeight);
    RebuildOutline();
    // The pages' names show whole in every language ("Records and fields" was cut in English too).
    WidenToShowOutline();
    ResetFieldWidths(kCardFieldColumnWidths);
    ShowFirstPage();
    FinishConstruction();
}

ImportSetupWindow::~ImportSetupWindow()
{
    // Counting stops first; only then are the page controls and the field columns removed.
    StopCounting();
    PrepareDestruction();
    ClearPage();
    RemoveFieldColumns();
}

void ImportSetupWindow::Retitle()
{
    // The rule is evaluated again on each use and reads typedName, so a name "Bank" gives the
    // title followed by ": Bank", and an empty name gives the bare title.
    SetTitleRule([this] {
        std::string title = LoadText(text::kImportSetupTitle);
        if (!typedName.empty())
            title += ": " + typedName;
        return title;
    });
}

// --- the outline ------------------------------------------------------------------------------------

void ImportSetupWindow::RebuildOutline()
{
    // The expanded nodes are collected before the refill empties the outline, because the refill
    // loses that state.
    std::vector<int32_t> expanded;
    if (OutlineView* outline = Outline())
        for (OutlineNode* node = outline->Root().Next(); node != &outline->Root(); node = node->Next())
            if (node->expanded)
                expanded.push_back(node->id);
    RefillOutline([&](OutlineView& outline) {
        for (const ImportSetupOutlineNode& entry : BuildImportSetupOutline(settings, base, allDimensions)) {
            // The builder lists each parent before its children, so FindNodeById finds the parent
            // already added.
            OutlineNode* parent = entry.parent >= 0 ? outline.FindNodeById(entry.parent) : nullptr;
            outline.AddNode(parent, nullptr, entry.id);
        }
        // Expansion is restored only for ids that still exist and still have children; a deleted
        // group's id is simply not found.
        for (int32_t id : expanded)
            if (OutlineNode* node = outline.FindNodeById(id); node != nullptr && node->HasChildren())
                node->SetExpanded(true);
    });
}

const char* ImportSetupWindow::OutlineNodeText(int32_t node)
{
    // The outline is built with all dimensions, so any node the outline may hold finds its entry;
    // an unknown id gives null.
    for (const ImportSetupOutlineNode& entry : BuildImportSetupOutline(settings, base, true)) {
        if (entry.id != node)
            continue;
        String caption;
        if (entry.caption) {
            base.GetFieldCaption(entry.text, caption);
        } else if (entry.argument != 0) {
            std::string numbered = LoadText(entry.text);
            // Only the first "@0" is replaced, by the group's number from 1; group 0's node shows
            // 1.
            if (const size_t at = numbered.find("@0"); at != std::string::npos)
                numbered.replace(at, 2, NumberText(entry.argument));
            caption.AssignCStr(numbered.c_str());
        } else {
            caption.AssignCStr(LoadText(entry.text));
        }
        // The text is kept in the member, so the returned pointer stays valid until the next call.
        outlineText.assign(caption.View());
        return outlineText.c_str();
    }
    return nullptr;
}

// --- the pages ----------------------------------------------------------------------------------------

void ImportSetupWindow::BuildPage()
{
    Pane& page = *ContentView();
    auto check = [&](int32_t top, int32_t left, int32_t width, int32_t id, int32_t textId, bool on) {
        auto* box = AddControl(new CheckBox(page, PageFrame(top, left, 14, width), id, true));
        box->SetLabel(textId);
        box->SetChecked(on);
    };
    auto button = [&](int32_t top, int32_t left, int32_t width, int32_t id, int32_t textId) {
        auto* push = AddControl(new PushButton(page, PageFrame(top, left, 20, width), id));
        push->SetLabel(textId);
    };

    // Only the page part of the id is used, so every group's button page (for example, 2 × 1024 +
    // 14) reaches case kGroup.
    switch (PageOfNode(ShownNode())) {
    case kFile:
        AddLabel(page, 7, 5, 115, text::kImportSetupNameLabel);
        AddTextField(page, 5, 125, 150, kNameField, typedName);
        SetDropBox(AddControl(new ImportFileDropBox(*this, page, PageFrame(43, 8, 80, 270), kDropBox)));
        return;
    case kCharacters:
        // The character controls start at 60, leaving room for the decimal popup placed above them
        // at 28.
        AddCharacterControls(page, 60);
        AddControl(new SeparatorPopup(page, PageFrame(28, 5, 19, 220), kDecimalPopup, settings.decimalChar,
                                      int32_t(SeparatorKind::Decimal), text::kImportDecimalLabel));
        return;
    case kRecords: {
        AddRecordControls(page);
        AddLabel(page, 45, 226, 150, text::kImportJoinRecordsGroup);
        // The fields stand after the longer caption of the language shown.
        const int32_t captions = std::max(70, LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10),
                                                                {text::kImportRecordsPerCard, text::kImportRecordsPerLine}) + 2);
        // For example, if the wider caption measures 90, captions becomes 92 and both fields stand
        // at 234 + 92 = 326.
        AddLabel(page, 65, 230, captions, text::kImportRecordsPerCard);
        AddTextField(page, 63, 234 + captions, 40, kPerCardField, NumberText(settings.recordsPerCard));
        // A row apart from the first by the height of a field and its frame, drawn outside it.
        AddLabel(page, 87, 230, captions, text::kImportRecordsPerLine);
        AddTextField(page, 85, 234 + captions, 40, kPerLineField, NumberText(settings.recordsPerLine));
        return;
    }
    case kCardFields: return;
    case kNewGroup: button(10, 10, 150, kNewGroupButton, text::kImportNewLineFieldsNode); return;
    case kGroup:
        button(10, 10, 150, kNewGroupButton, text::kImportNewLineFieldsNode);
        button(38, 10, 150, kDeleteGroupButton, text::kDeleteTemplateButton);
        check(70, 10, 240, kAllDimensionsBox, text::kImportShowAllDimensions, allDimensions);
        return;
    // The conditions, the card fields and a group's value, line-text and dimension pages fall
    // through here, and only those with a definition get a page.
    default: break;
    }
    if (FieldDefinition* definition = DefinitionOfNode(settings, ShownNode()))
        BuildDefinitionPage(*definition);
}

void ImportSetupWindow::BuildDefinitionPage(FieldDefinition& definition)
{
    Pane& page = *ContentView();
    // The record conditions show the text each part must hold; the other fields what follows each
    // part, and a constant of their own (the first part's text) below.
    const bool condition = PartTextOfNode(ShownNode()) == PartText::Constant;
    BuildPartRows(page, kPartRows, definition, condition, !condition);
    // The labels return the top of the row under them; the constant and the popups below are
    // placed from that top.
    int32_t top = AddPartLabels(page, condition, !condition, !condition);
    const int32_t page_ = PageOfNode(ShownNode());
    const int32_t group = GroupOfNode(ShownNode());
    // A dimension page counts only for a group that still exists; for other pages the plain
    // constant field is used.
    const bool dimensionPage = IsGroupPage(ShownNode()) && group < int32_t(settings.lineFields.size()) &&
                               page_ >= kFirstDimension && page_ < kFirstDimension + int32_t(kDimensionCount);
    if (!condition) {
        // The constant is the first part's text, and an empty definition shows an empty constant.
        const std::string& constant = definition.IsEmpty() ? std::string() : definition.parts.front().text;
        if (dimensionPage) {
            // A dimension's constant is one of its components, picked from the cascade; it is
            // offered only while the components are not looked up by their codes.
            const int32_t d = page_ - kFirstDimension;
            auto* chooser = AddControl(new ComponentChooser(page, PageFrame(top - 18, 78, 19, 130), kConstantField, base, d, constant));
            chooser->SetVisible(settings.lineFields[size_t(group)].lookup[size_t(d)] != ComponentLookup::ByCode);
        } else {
            AddTextField(page, top - 17, 78, 130, kConstantField, constant);
        }
        // This leaves three more pixels below the constant row before the popups start.
        top += 3;
    }
    // The popup rows stand 19 pixels apart from top.
    auto popup = [&](int32_t row, int32_t id, int32_t count, int32_t current) {
        AddControl(new PopupButton(page, PageFrame(top + 19 * row, 5, 19, 260), id, count, current, true));
    };
    if (ShownNode() == kCardDate)
        popup(0, kDatePopup, int32_t(kImportDateFormats.size()), std::clamp(settings.dateFormat, 0, 7));
    if (int32_t* caseCode = CaseCodeOfNode(settings, ShownNode()))
        popup(0, kCasePopup, kCaseItems, std::clamp(*caseCode, 0, kCaseItems - 1));
    // The factor and dimension controls belong only to the pages of an existing group.
    if (!IsGroupPage(ShownNode()) || group >= int32_t(settings.lineFields.size()))
        return;
    LineFields& fields = settings.lineFields[size_t(group)];
    if (page_ >= kFirstValue && page_ < kFirstValue + kAmountColumnCount) {
        AddLabel(page, top + 2, 5, 70, text::kImportFactorLabel);
        AddTextField(page, top, 78, 130, kFactorField, FactorFieldText(fields.factors[size_t(page_ - kFirstValue)]));
        auto* keep = AddControl(new CheckBox(page, PageFrame(top + 21, 5, 14, 300), kKeepZeroBox, true));
        keep->SetLabel(text::kImportKeepZeroLines);
        keep->SetChecked(fields.keepZeroLines);
    } else if (page_ >= kFirstDimension && page_ < kFirstDimension + int32_t(kDimensionCount)) {
        const size_t d = size_t(page_ - kFirstDimension);
        popup(0, kLookupPopup, 3, int32_t(fields.lookup[d]));
        // A padding below 2 shows as item 0 ("-"), because item 1 is the divider.
        popup(1, kFillPopup, kFillItems, fields.zeroPad[d] >= 2 ? fields.zeroPad[d] : 0);
        popup(2, kNotFoundPopup, 4, int32_t(fields.notFound[d]));
    }
}

void ImportSetupWindow::Draw()
{
    ImportPreviewWindow::Draw();
}

void ImportSetupWindow::FieldPartsChanged()
{
    // The shown page is rebuilt, so the part rows and the constant show the edited definition.
    MarkFieldsChanged();
    ShowNode(ShownNode());
}

bool ImportSetupWindow::AcceptConstant(std::string_view typed, std::string& constant) const
{
    // The constant is trimmed and cut to 255 bytes; an empty result is accepted and clears the
    // constant.
    constant = TrimAndCut(typed, kMaxConstantBytes);
    if (constant.empty())
        return true;
    const int32_t page = PageOfNode(ShownNode());
    // Only a group's value pages check the constant as a number; card fields, line text and
    // dimensions take any text.
    if (!IsGroupPage(ShownNode()))
        return true;
    // An amount is kept in the one number form the import reads whatever its decimal character.
    if (page >= kFirstValue && page < kFirstValue + kAmountColumnCount) {
        double number = 0;
        // A rejected amount leaves the definition unchanged, and the field then shows the stored
        // constant again.
        if (!ReadTypedNumber(constant, number))
            return false;
        // For example, a typed "3,5" is kept as "3.5".
        constant = FactorText(number);
        return true;
    }
    return true;
}

void ImportSetupWindow::SetConstant(FieldDefinition& definition, const std::string& constant)
{
    // An empty definition given an empty constant stays empty; otherwise a first part is made to
    // hold the text.
    if (definition.IsEmpty()) {
        if (constant.empty())
            return;
        definition.parts.emplace_back();
    }
    definition.parts.front().text = constant;
    // A part left with nothing in it goes, as a read definition has none.
    if (definition.parts.size() == 1 && definition.parts.front().IsEmpty())
        definition.Clear();
}

// --- control changes ----------------------------------------------------------------------------------

CommandTarget* ImportSetupWindow::FormatControlText(String& text, Control& control)
{
    // A part row's field may share an id with a page control, so controls that are not the page's
    // own go to the base.
    if (!IsPageControl(control))
        return ImportReaderPages::FormatControlText(text, control);
    const std::string_view value = text.View();
    switch (control.ControlId()) {
    case kNameField:
        typedName = TrimAndCut(value, kMaxNameBytes);
        Retitle();
        return this;
    case kPerCardField:
    case kPerLineField: {
        int32_t& target = control.ControlId() == kPerCardField ? settings.recordsPerCard : settings.recordsPerLine;
        int32_t number = 0;
        // A value outside 1-99 or one that is not a number keeps the old count. The field is
        // rewritten with the stored value, so typing "150" shows the previous count again.
        if (ReadBoundedNumber(value, 1, 99, number)) {
            target = number;
            MarkFieldsChanged();
        }
        text.AssignCStr(NumberText(target).c_str());
        return this;
    }
    case kFactorField: {
        // The factor field exists only on the value pages of an existing group, so the page number
        // minus kFirstValue indexes a factor.
        const int32_t group = GroupOfNode(ShownNode());
        if (group < 0 || group >= int32_t(settings.lineFields.size()))
            return this;
        double& factor = settings.lineFields[size_t(group)].factors[size_t(PageOfNode(ShownNode()) - kFirstValue)];
        // Not a number, or beyond what a factor may be: the default factor.
        if (!ReadTypedNumber(value, factor))
            factor = 1.0;
        // The field is rewritten in display form; for example, a typed "2,5" is stored as 2.5 and
        // shown with the display's decimal separator.
        text.AssignCStr(FactorFieldText(factor).c_str());
        MarkFieldsChanged();
        return this;
    }
    case kConstantField:
        if (FieldDefinition* definition = DefinitionOfNode(settings, ShownNode())) {
            std::string constant;
            if (AcceptConstant(value, constant))
                SetConstant(*definition, constant);
            // The field shows what was stored: the normalised constant if it was accepted, the old
            // one if it was rejected.
            text.AssignCStr(definition->IsEmpty() ? "" : definition->parts.front().text.c_str());
            MarkFieldsChanged();
        }
        return this;
    default: return ImportReaderPages::FormatControlText(text, control);
    }
}

CommandTarget* ImportSetupWindow::ControlChanged(Control& control)
{
    if (!IsPageControl(control))
        return ImportReaderPages::ControlChanged(control);
    switch (control.ControlId()) {
    case kDecimalPopup: MarkFieldsChanged(); return this;
    case kKeepZeroBox: {
        const int32_t group = GroupOfNode(ShownNode());
        if (group >= 0 && group < int32_t(settings.lineFields.size()))
            settings.lineFields[size_t(group)].keepZeroLines = static_cast<CheckBox&>(control).Value();
        return this;
    }
    case kAllDimensionsBox:
        allDimensions = static_cast<CheckBox&>(control).Value();
        // The outline is rebuilt, so unused dimensions appear or disappear at once.
        RebuildOutline();
        return this;
    case kConstantField:
        // On other pages kConstantField is a text field, handled in FormatControlText; here only
        // the dimension page's component chooser counts.
        if (auto* chooser = dynamic_cast<ComponentChooser*>(&control)) {
            if (FieldDefinition* definition = DefinitionOfNode(settings, ShownNode())) {
                SetConstant(*definition, chooser->Code());
                MarkFieldsChanged();
            }
        }
        return this;
    default: return ImportReaderPages::ControlChanged(control);
    }
}

CommandTarget* ImportSetupWindow::ControlCommand(Control& control)
{
    switch (control.ControlId()) {
    // The buttons ignore the result: at the group limit a new group is simply not made.
    case kNewGroupButton: (void)AddGroup(); return this;
    case kDeleteGroupButton: (void)DeleteChosenGroup(); return this;
    default: return ImportPreviewWindow::ControlCommand(control);
    }
}

CommandTarget* ImportSetupWindow::PopupNotify(PopupItemRecord& record)
{
    if (record.popup == nullptr)
        return ImportReaderPages::PopupNotify(record);
    const int32_t id = record.popup->ControlId();
    const int32_t group = GroupOfNode(ShownNode());
    // fields is null unless the shown node is a page of an existing group; the group popups change
    // nothing without it.
    LineFields* fields =
        IsGroupPage(ShownNode()) && group < int32_t(settings.lineFields.size()) ? &settings.lineFields[size_t(group)] : nullptr;
    // The clamp keeps d a valid index even on pages that are not dimensions; only the dimension
    // popups use it.
    const size_t d = size_t(std::clamp(PageOfNode(ShownNode()) - kFirstDimension, 0, int32_t(kDimensionCount) - 1));
    // Each popup is first asked for its item texts (Describe) and then told of a choice, which the
    // code below stores.
    if (record.kind == PopupItemKind::Describe) {
        const int32_t i = record.index;
        const char* text = nullptr;
        switch (id) {
        case kDatePopup: text = LoadText(text::kImportDateYYMMDD + i); break;
        // Item 1 is the divider and gets no text; items from 2 on take consecutive text ids by
        // their index.
        case kCasePopup: text = i == 0 ? LoadText(text::kImportCaseUnchanged) : i == 1 ? nullptr : LoadText(3406 + i); break;
        case kLookupPopup: text = LoadText(kLookupTexts[std::clamp(i, 0, 2)]); break;
        case kFillPopup:
            if (i != 1) {
                // The fill items 0 and 2-8 are written into the record's own buffer: "-" and then
                // the digits; item 1, the divider, gets no text.
                std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", i == 0 ? "-" : NumberText(i).c_str());
                text = record.textBuffer;
            }
            break;
        case kNotFoundPopup: text = LoadText(text::kImportNotFoundMake + i); break;
        default: return ImportReaderPages::PopupNotify(record);
        }
        record.text = text;
        return this;
    }
    const int32_t chosen = record.popup->CurrentItem();
    switch (id) {
    case kDatePopup: settings.dateFormat = chosen; break;
    case kCasePopup:
        if (int32_t* caseCode = CaseCodeOfNode(settings, ShownNode()))
            *caseCode = chosen;
        MarkFieldsChanged();
        break;
    case kLookupPopup:
        if (fields)
            fields->lookup[d] = ComponentLookup(chosen);
        // The chooser is hidden as soon as the lookup is by code, matching the rule that
        // BuildDefinitionPage applies.
        if (Control* chooser = PageControl(kConstantField))
            chooser->SetVisible(ComponentLookup(chosen) != ComponentLookup::ByCode);
        break;
    case kFillPopup:
        if (fields)
            fields->zeroPad[d] = uint8_t(chosen >= 2 ? chosen : 0);
        MarkFieldsChanged();
        break;
    case kNotFoundPopup:
        if (fields)
            fields->notFound[d] = NotFoundAction(chosen);
        break;
    default: return ImportReaderPages::PopupNotify(record);
    }
    return this;
}

// --- line-field groups ----------------------------------------------------------------------------------

int32_t ImportSetupWindow::ChosenGroup() const
{
    // Any page of a group counts, such as its line text or a dimension; -1 is returned for card
    // pages and for a group that no longer exists.
    if (!IsGroupPage(ShownNode()))
        return -1;
    const int32_t group = GroupOfNode(ShownNode());
    return group < int32_t(settings.lineFields.size()) ? group : -1;
}

void ImportSetupWindow::GroupsChanged(int32_t chosen)
{
    // The shown node is set before RebuildOutline, so the refill chooses it again; ShowNode then
    // builds its page. With no group left, the new-group page is shown.
    ClearPageFor(chosen >= 0 ? GroupNodeId(chosen) : kNewGroup);
    MarkFieldsChanged();
    RebuildOutline();
    ShowNode(ShownNode());
}

bool ImportSetupWindow::AddGroup()
{
    // At the limit nothing is added, and DoCommand's New returns 0.
    if (int32_t(settings.lineFields.size()) >= kGroupLimit)
        return false;
    settings.lineFields.emplace_back();
    GroupsChanged(int32_t(settings.lineFields.size()) - 1);
    return true;
}

bool ImportSetupWindow::DeleteChosenGroup()
{
    const int32_t group = ChosenGroup();
    if (group < 0)
        return false;
    settings.lineFields.erase(settings.lineFields.begin() + group);
    // The group that took the deleted one's place is shown, or else the last. For example,
    // deleting group 1 of 0-2 shows the former group 2, now 1, and deleting the only group shows
    // the new-group page.
    GroupsChanged(settings.lineFields.empty() ? -1 : std::min(group, int32_t(settings.lineFields.size()) - 1));
    return true;
}

bool ImportSetupWindow::CopyChosenGroup()
{
    const int32_t group = ChosenGroup();
    if (group < 0)
        return false;
    TextWriter writer;
    // The group goes to the clipboard in its written block form, the form PasteGroups reads back.
    WriteLineFieldsBlock(writer, settings.lineFields[size_t(group)], &base);
    PutClipboardText(writer.BufferedBytes());
    return true;
}

bool ImportSetupWindow::PasteGroups()
{
    const std::optional<std::string> text = GetClipboardText();
    // Only clipboard text that starts with the line-fields marker is taken; anything else falls
    // through to the normal paste.
    if (!text || !text->starts_with(kLineFieldsMarker))
        return false;
    TextReader reader(text->data(), int64_t(text->size()));
    std::vector<LineFields> groups = ReadLineFieldsBlocks(reader);
    if (groups.empty())
        return false;
    // Groups are appended until the limit, and any beyond it are dropped; the last group in the
    // list is then shown.
    for (LineFields& group : groups) {
        if (int32_t(settings.lineFields.size()) >= kGroupLimit)
            break;
        settings.lineFields.push_back(std::move(group));
    }
    GroupsChanged(int32_t(settings.lineFields.size()) - 1);
    return true;
}

bool ImportSetupWindow::DuplicateChosenGroup()
{
    const int32_t group = ChosenGroup();
    if (group < 0 || int32_t(settings.lineFields.size()) >= kGroupLimit)
        return false;
    // Through its written form, as a paste would make it.
    TextWriter writer;
    WriteLineFieldsBlock(writer, settings.lineFields[size_t(group)], &base);
    TextReader reader(writer);
    std::vector<LineFields> copies = ReadLineFieldsBlocks(reader);
    // If the written form reads back as nothing, an empty group is appended instead.
    settings.lineFields.push_back(copies.empty() ? LineFields() : std::move(copies.front()));
    GroupsChanged(int32_t(settings.lineFields.size()) - 1);
    return true;
}

void ImportSetupWindow::UpdateMenus()
{
    ImportPreviewWindow::UpdateMenus();
    const bool onGroup = ChosenGroup() >= 0;
    // Cut, copy, clear and duplicate act on a group only on one of its pages; paste and New also
    // work on the new-group page.
    for (int32_t command : {kCommandCut, kCommandCopy, kCommandClear, kCommandDuplicate})
        if (onGroup)
            EnableMenuItem(FindMenuItemByCommand(command));
    if ((onGroup || ShownNode() == kNewGroup) && ClipboardHasText())
        EnableMenuItem(FindMenuItemByCommand(kCommandPaste));
    // Edit > New makes a line-field group where the groups are edited.
    if (auto* newItem = dynamic_cast<ListMenu*>(FindMenuItemByCommand(kCommandNewObject));
        newItem != nullptr && (onGroup || ShownNode() == kNewGroup))
        newItem->SetTitle(text::kImportLineFieldsNoun, true);
}

int32_t ImportSetupWindow::DoCommand(MenuItem& item)
{
    switch (item.Command()) {
    // Each group command returns 1 when it acted and otherwise leaves the menu item to the base
    // window.
    case kCommandCopy: return CopyChosenGroup() ? 1 : ImportPreviewWindow::DoCommand(item);
    case kCommandCut:
        // Cut deletes only a group it first copied; with no group chosen, the base window handles
        // the cut.
        if (!CopyChosenGroup())
            return ImportPreviewWindow::DoCommand(item);
        (void)DeleteChosenGroup();
        return 1;
    case kCommandClear: return DeleteChosenGroup() ? 1 : ImportPreviewWindow::DoCommand(item);
    case kCommandDuplicate: return DuplicateChosenGroup() ? 1 : ImportPreviewWindow::DoCommand(item);
    case kCommandPaste: return PasteGroups() ? 1 : ImportPreviewWindow::DoCommand(item);
    case kCommandNewObject:
        if (ChosenGroup() >= 0 || ShownNode() == kNewGroup)
            return AddGroup() ? 1 : 0;
        return ImportPreviewWindow::DoCommand(item);
    default: return ImportPreviewWindow::DoCommand(item);
    }
}

// --- the fields mode ----------------------------------------------------------------------------------

void ImportSetupWindow::FileLoaded()
{
    ImportPreviewWindow::FileLoaded();
    // Each load puts the card columns back to their default widths after the base has loaded the
    // file.
    ResetFieldWidths(kCardFieldColumnWidths);
}

int32_t ImportSetupWindow::FieldWidthSlot(int32_t node) const
{
    return CardFieldWidthSlot(node);
}

RecordCounter::PrepareRecord ImportSetupWindow::FieldRecordPreparer()
{
    // Copies: the counter's thread must not read the working copy while the window edits it.
    const FieldDefinition card = settings.fields[ImportSetupSettings::CardCondition];
    const FieldDefinition line = settings.fields[ImportSetupSettings::LineCondition];
    const int32_t perCard = settings.recordsPerCard;
    const int32_t perLine = settings.recordsPerLine;
    // State 0 looks for a card record first, state 1 (after a line record) for a line record first:
    // a record both conditions recognise is taken as the import would meet it there.
    return [card, line, perCard, perLine](TextImportReader& reader, int32_t& state) {
        if (state == 0) {
            bool joinedAsCard = false;
            // Only a successful join of perCard records keeps the record as a card; otherwise the
            // line condition is tried next.
            if (reader.MatchesConstants(card) && perCard > 1)
                joinedAsCard = reader.JoinRecords(perCard);
            if (!joinedAsCard && reader.MatchesConstants(line)) {
                if (perLine > 1)
                    (void)reader.JoinRecords(perLine);
                state = 1;
            }
        } else if (reader.MatchesConstants(line)) {
            if (perLine > 1)
                (void)reader.JoinRecords(perLine);
        } else if (reader.MatchesConstants(card)) {
            if (perCard > 1)
                (void)reader.JoinRecords(perCard);
            state = 0;
        }
    };
}

void ImportSetupWindow::BuildFieldColumns()
{
    // The outline is built with all dimensions, so a defined dimension gets its column even when
    // the outline hides it; nodes with no definition or an empty one get none.
    RemoveFieldColumns();
    for (const ImportSetupOutlineNode& entry : BuildImportSetupOutline(settings, base, true)) {
        FieldDefinition* definition = DefinitionOfNode(settings, entry.id);
        if (definition == nullptr || definition->IsEmpty())
            continue;
        // A caption column is made with text id 0 and then titled with the base's caption; its
        // width comes from the node's slot, or else 75.
        auto* column = new ColumnHeader(*this, entry.caption ? 0 : entry.text, FieldColumnWidth(entry.id, kFieldColumnWidth));
        if (entry.caption) {
            String caption;
            base.GetFieldCaption(entry.text, caption);
            column->SetTitle(std::string(caption.View()));
        }
        AddFieldColumn(column, entry.id);
    }
}

void ImportSetupWindow::FormatFieldCell(ColumnHeader& column, TextImportReader& current, std::string& out)
{
    // The cell is cleared first, so every early return below leaves it empty.
    out.clear();
    const int32_t node = FieldColumnNode(column);
    const FieldDefinition* definition = DefinitionOfNode(settings, node);
    if (definition == nullptr)
        return;
    const int32_t page = PageOfNode(node);
    // The import takes a card's fields from card records only and a group's from line records only:
    // elsewhere the column stays empty, as nothing is imported from there.
    if (IsGroupPage(node)) {
        if (!current.MatchesConstants(settings.fields[ImportSetupSettings::LineCondition]))
            return;
        const int32_t group = GroupOfNode(node);
        if (page == kLineText && group < int32_t(settings.lineFields.size())) {
            // A group's line text is the one group page that uses a case code, its group's
            // lineTextCase.
            current.GetJoinedText(out, *definition, settings.lineFields[size_t(group)].lineTextCase);
            return;
        }
    } else if (page >= kCardDate && page <= kCardNotes) {
        if (!current.MatchesConstants(settings.fields[ImportSetupSettings::CardCondition]))
            return;
    }
    switch (page) {
    case kCardDate: {
        // The date as the import reads it; a text it cannot read is shown as it stands.
        current.GetTextWithSuffixes(out, *definition);
        PackedDate date = 0;
        // A cell of only blanks is not parsed; a date the format cannot read stays as the raw
        // text.
        if (out.find_first_not_of(' ') != std::string::npos && ParseImportDate(out, settings.dateFormat, date)) {
            char text[kPackedDateTextCapacity] = {};
            FormatPackedDate(text, date);
            out = text;
        }
        return;
    }
    case kCardText: current.GetJoinedText(out, *definition, settings.cardTextCase); return;
    case kCardNotes: current.GetJoinedText(out, *definition, settings.cardNoteCase); return;
    default: current.GetText(out, *definition); return;
    }
}

// --- importing, saving and deleting -----------------------------------------------------------------

namespace {

// The working copy as it is stored: a page shown leaves a definition with parts that set nothing,
// which the writer would write as a key no reader takes ("LX" alone).
ImportSetupSettings SettledSettings(const ImportSetupSettings& settings)
{
    // The copy is normalised, not the working copy, so the pages keep the empty parts they are
    // editing.
    ImportSetupSettings settled = settings;
    for (FieldDefinition& definition : settled.fields)
        definition.Normalise();
    for (LineFields& group : settled.lineFields) {
        for (FieldDefinition& definition : group.dimensions)
            definition.Normalise();
        for (FieldDefinition& definition : group.amounts)
            definition.Normalise();
        group.lineText.Normalise();
    }
    return settled;
}

}  // namespace

void ImportSetupWindow::ImportSampleFile(const FilePath& file)
{
    FilePath chosen = file;
    // With no file given, the user is asked for one; a cancelled request imports nothing.
    if (chosen.IsEmpty() && !chosen.AskOpenFile(kFileKindsText))
        return;
    // A base or an interchange file is imported as a base would be, not through the setup.
    if (SniffFileKind(chosen, kFileKindsBaseAndInterchange & ~kFileKindText)) {
        String name;
        chosen.GetFileName(name);
        Message question;
        question.code = message::kImportNotTextFile;
        question.AddText(name.CStr());
        question.AddNumber(text::kMenuImport);
        question.AddNumber(text::kCancel);
        question.owner = this;
        question.answer = 1;
        // A reply of 1 ends here without importing anything.
        if (ReportMessage(question) == 1)
            return;
    }
    // The working copy imports as a setup of its own that the base never lists.
    ImportSetupList scratch(nullptr);
    // The temporary setup carries the typed name and the settled working copy, not the stored
    // setup.
    auto* temporary = new ImportSetup(scratch, typedName.c_str());
    temporary->Settings() = SettledSettings(settings);
    // The import tells a setup with no field that starts a new card, in this window's words; its
    // page is shown once the message has been read, so that the user sees where to give the field.
    MessageSeen merged(message::kImportMergedDates);
    if (!ImportTextFileWithUndo(base, chosen, *temporary))
        ReportPendingError();
    else if (merged.Seen())
        ShowNode(import_setup_node::kKeyText);
}

std::string ImportSetupWindow::TypedName() const
{
    // The name field's own text counts while the field is on the page, even before
    // FormatControlText has taken it.
    if (auto* field = dynamic_cast<TextField*>(PageControl(kNameField)))
        return std::string(field->Text());
    return typedName;
}

const char* ImportSetupWindow::StoredName() const
{
    if (setup == nullptr)
        return nullptr;
    // A stored setup without a name gives "", while a new setup gives null.
    return setup->GetName() != nullptr ? setup->GetName() : "";
}


bool ImportSetupWindow::ContentDiffers() const
{
    // A new setup that was given a name is worth keeping, empty or not.
    if (setup == nullptr && !TrimAndCut(TypedName(), kMaxNameBytes).empty())
        return true;
    // The comparison uses the settled form, so parts that were shown but set nothing do not count
    // as a change; a new setup is compared with the defaults.
    const ImportSetupSettings settled = SettledSettings(settings);
    return setup != nullptr ? !(settled == setup->Settings()) : !(settled == ImportSetupSettings());
}

std::string ImportSetupWindow::UniqueName(std::string name) const
{
    // The default name is numbered at once: "Import Setup 1".
    return UniqueNameIn(BaseFileRecord::Of(base).ImportSetups(), static_cast<const ImportSetup*>(setup), std::move(name),
                        true);
}

bool ImportSetupWindow::Store(const std::string& name)
{
    ImportSetupList& list = BaseFileRecord::Of(base).ImportSetups();
    (void)StoreUnderName(setup, name, [&] { return new ImportSetup(list, name.c_str()); });
    setup->Settings() = SettledSettings(settings);
    base.HandleChange(ChangeRecord(kChangeImportSetupRead, &base, ImportSetupPayload{setup}));
    typedName = name;
    Retitle();
    return true;
}

void ImportSetupWindow::ForgetStoredObject()
{
    // After the setup has been deleted elsewhere, the window keeps its working copy as a new
    // setup, not yet saved.
    setup = nullptr;
    SetShownObject(nullptr, nullptr);
}

int32_t ImportSetupWindow::CanClose(CloseMode mode)
{
    // A reply that keeps the editor open gives 0; otherwise the base window decides whether to
    // close.
    if (AskBeforeClosing(mode) == EditorClosing::KeepOpen)
        return 0;
    return ImportPreviewWindow::CanClose(mode);
}

void ImportSetupWindow::BaseChanged(const ChangeNotification& notification)
{
    ImportPreviewWindow::BaseChanged(notification);
    const ChangeRecord& record = notification.record;
    // Only the deletion of this window's own setup makes it forget the stored object.
    if (record.code == kChangeImportSetupDeleted) {
        if (const auto* payload = record.Get<ImportSetupPayload>(); payload != nullptr && payload->importSetup == setup)
            ForgetStoredObject();
    }
}

int32_t ImportSetupWindow::DeleteObjectCommand() const { return kCommandDeleteImportSetup; }

bool ImportSetupWindow::DeleteShownObject()
{
    ImportSetup* doomed = setup;
    // A new setup has nothing stored to delete, and a declined confirmation deletes nothing.
    if (doomed == nullptr || !ConfirmDeleteAndClose())
        return false;
    delete doomed;  // change 49
    return true;
}

ImportSetupWindow* OpenImportSetupWindow(Base& base, ImportSetup* setup, WindowOpen flags)
{
    // An editor already open for the setup is brought forward instead of opening a second one.
    if (DocumentWindow* open = BringEditorForward(DocumentKind::ImportSetup, setup))
        return dynamic_cast<ImportSetupWindow*>(open);
    // When no editor may be opened, null is returned and no window is made.
    if (!CanOpenEditor())
        return nullptr;
    return new ImportSetupWindow(base, setup, flags);
}

}  // namespace vek
