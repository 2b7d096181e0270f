// DimImportSetupWindow: the pages of a dimension import setup, its preview columns and its saving.
#include "editors/dimensionimportsetup/DimImportSetupWindow.h"

#include <algorithm>
#include <cstdio>

#include "docwindows/ChangeNotification.h"
#include "docwindows/HeaderBar.h"
#include "editors/NamedObjectEditor.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "editors/dimensionimportsetup/DimImportSetupPages.h"
#include "editors/importpreview/ImportFileDropBox.h"
#include "files/setups/DimImportSetup.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/String.h"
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

using namespace dim_import_node;

constexpr int32_t kWindowWidth = 559;
constexpr int32_t kWindowHeight = 327;
constexpr int32_t kPanelHeight = 128;
constexpr int32_t kOutlineWidth = 95;

enum : int32_t {
    kDropBox = 1,
    kEncodingPopup = 3,
    kTranslateFrom = 5,
    kTranslateTo = 6,
    kSkipChars = 8,
    kDropChars = 9,
    kDropControl = 10,
    kLayoutPopup = 11,
    kTerminatorPopup = 12,
    kSeparatorPopup = 13,
    kCountPopup = 14,
    kSkipField = 15,
    kHierarchyPopup = 16,
    kPartRows = 17,
    kLevelsPopup = 18,
    kExistingPopup = 19,
    kFillPopup = 20,
    kTakenHostPopup = 21,
    kParentKeyPopup = 22,
};

OriginSize PageFrame(int32_t top, int32_t left, int32_t height, int32_t width)
{
    return OriginSize{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(height), ClampCoordinate(width)};
}

// The settings as they are compared and stored: no empty parts.
DimImportSettings Settled(DimImportSettings settings)
{
    for (FieldDefinition* definition :
         {&settings.codeField, &settings.textField, &settings.hostField, &settings.structureField})
        definition->Normalise();
    return settings;
}

}  // namespace

DimImportSetupWindow::DimImportSetupWindow(Base& forBase, int32_t d, WindowOpen flags)
    : ImportPreviewWindow(DocumentKind::DimensionImportSetup, OriginSize{0, 0, kWindowHeight, kWindowWidth}, &forBase,
                          settings, flags),
      base(forBase), dimension(d)
{
    if (const DimImportSetup* stored = DimImportSetup::Find(base, dimension))
        settings = stored->Settings();
    SetShownObject(&base.GetDimension(dimension), nullptr);
    Retitle();
    CreateGridViews(kPanelHeight, kHeaderHeight, 0);
    CreateOutlineView(kOutlineWidth, kPanelHeight);
    RebuildOutline();
    FinishConstruction();
}

DimImportSetupWindow::~DimImportSetupWindow()
{
    StopCounting();
    PrepareDestruction();
    ClearPage();
    RemoveFieldColumns();
}

void DimImportSetupWindow::Retitle()
{
    String plural;
    base.DimensionPluralName(dimension, plural);
    const std::string title = std::string(LoadText(text::kDimImportSetupTitle)) + " " + std::string(plural.View());
    SetTitle(title.c_str());
}

void DimImportSetupWindow::BaseChanged(const ChangeNotification& notification)
{
    ImportPreviewWindow::BaseChanged(notification);
    if (notification.record.code == kChangePluralName)
        Retitle();
}

void DimImportSetupWindow::RebuildOutline()
{
    OutlineView* outline = Outline();
    if (outline == nullptr)
        return;
    buildingOutline = true;
    OutlineNode& root = outline->Root();
    while (root.firstChild != nullptr)
        outline->RemoveNode(root.firstChild);
    for (int32_t node : DimImportOutlineNodes(settings.structureMode))
        outline->AddNode(nullptr, nullptr, node);
    if (shownNode >= 0 && outline->FindNodeById(shownNode) != nullptr)
        outline->RevealAndSelectId(shownNode);
    buildingOutline = false;
    outline->Invalidate();
}

CommandTarget* DimImportSetupWindow::OutlineNotify(OutlineRequest& record)
{
    if (record.view != Outline() || record.node == nullptr)
        return ImportPreviewWindow::OutlineNotify(record);
    if (record.kind == OutlineRequestKind::Text) {
        record.text = LoadText(DimImportNodeText(record.node->id));
        return this;
    }
    if (record.kind == OutlineRequestKind::Selected && !buildingOutline)
        ShowNode(record.node->id);
    return this;
}

void DimImportSetupWindow::ShowNode(int32_t node)
{
    ClearPage();
    shownNode = node;
    BuildPage();
    if (Outline() != nullptr && Outline()->FindNodeById(node) != nullptr) {
        buildingOutline = true;
        Outline()->RevealAndSelectId(node);
        buildingOutline = false;
    }
    Invalidate();
}

void DimImportSetupWindow::ClearPage()
{
    RemovePartRows();
    if (Control* focused = FocusedControl(); focused != nullptr && focused->EnclosingPane() != this)
        ClearFocusedControl();
    SetDropBox(nullptr);
    for (Control* control : pageControls)
        delete control;
    pageControls.clear();
}

Control* DimImportSetupWindow::PageControl(int32_t id) const
{
    for (Control* control : pageControls)
        if (control->ControlId() == id && dynamic_cast<StaticText*>(control) == nullptr)
            return control;
    return nullptr;
}

void DimImportSetupWindow::BuildPage()
{
    if (ContentView() == nullptr || shownNode < 0)
        return;
    Pane& page = *ContentView();
    auto keep = [&](Control* control) {
        pageControls.push_back(control);
        return control;
    };
    auto label = [&](int32_t top, int32_t left, int32_t width, int32_t textId) {
        auto* text = new StaticText(page, PageFrame(top, left, 14, width), true);
        text->SetTextById(textId);
        keep(text);
    };
    auto field = [&](int32_t top, int32_t left, int32_t width, int32_t id, const std::string& value) {
        auto* edit = new TextField(page, PageFrame(top, left, 16, width), id, true, true);
        edit->SetText(value.c_str());
        keep(edit);
    };
    auto popup = [&](int32_t top, int32_t width, int32_t id, int32_t count, int32_t current, int32_t titleText) {
        auto* button = new PopupButton(page, PageFrame(top, 5, 19, width), id, count, std::clamp(current, 0, count - 1), true);
        if (titleText != 0)
            button->SetTitle(titleText);
        keep(button);
        return button;
    };
    switch (shownNode) {
    case kFile:
        SetDropBox(static_cast<ImportFileDropBox*>(keep(new ImportFileDropBox(*this, page, PageFrame(20, 8, 80, 270), kDropBox))));
        return;
    case kCharacters: {
        popup(6, 260, kEncodingPopup, kEncodingCount, settings.encoding, text::kImportEncodingLabel)->SetLabelWidth(95);
        label(44, 6, 50, text::kTranslateFromLabel);
        field(42, 60, 81, kTranslateFrom, settings.translateFrom);
        label(70, 6, 50, text::kTranslateToLabel);
        field(68, 60, 81, kTranslateTo, settings.translateTo);
        label(44, 188, 150, text::kImportSkipCharsLabel);
        field(42, 340, 81, kSkipChars, settings.skipChars);
        label(70, 188, 150, text::kImportDropCharsLabel);
        field(68, 340, 81, kDropChars, settings.dropChars);
        auto* box = new CheckBox(page, PageFrame(92, 188, 14, 220), kDropControl, true);
        box->SetLabel(text::kImportDropControlChars);
        box->SetChecked(settings.dropControlChars);
        keep(box);
        return;
    }
    case kRecords: {
        popup(6, 200, kLayoutPopup, 2, settings.fixedPositions ? 1 : 0, text::kImportLayoutLabel)->SetLabelWidth(90);
        keep(new SeparatorPopup(page, PageFrame(28, 5, 19, 200), kTerminatorPopup, settings.terminator,
                                int32_t(SeparatorKind::LineEndShort), text::kImportTerminatorLabel));
        keep(new SeparatorPopup(page, PageFrame(50, 5, 19, 200), kSeparatorPopup, settings.separator,
                                int32_t(SeparatorKind::Field), text::kImportSeparatorLabel))
            ->SetEnabled(!settings.fixedPositions);
        popup(72, 200, kCountPopup, 2, settings.countBytes ? 1 : 0, text::kImportPositionsLabel)
            ->SetEnabled(settings.encoding == 0);
        label(7, 225, 100, text::kImportSkipRecordsLabel);
        field(5, 325, 55, kSkipField, std::to_string(settings.skipRecords));
        auto* hierarchy = new PopupButton(page, PageFrame(30, 225, 19, 210), kHierarchyPopup, 4,
                                          std::clamp(settings.structureMode, 0, 3), true);
        hierarchy->SetTitle(text::kDimImportHierarchyLabel);
        hierarchy->SetLabelWidth(67);
        keep(hierarchy);
        return;
    }
    default: break;
    }
    FieldDefinition* definition = DimImportDefinitionOfNode(settings, shownNode);
    if (definition == nullptr)
        return;
    BuildPartRows(page, kPartRows, *definition, false, true);
    if (shownNode == kCode) {
        int32_t top = 79;
        if (settings.structureMode == kHierarchyByCode) {
            popup(top, 260, kLevelsPopup, 10, settings.rpValue, text::kDimImportLevelCharsLabel);
            top += 20;
        }
        popup(top, 260, kExistingPopup, 3, settings.rMode, text::kDimImportExistingLabel);
    } else if (shownNode == kHost) {
        popup(79, 127, kFillPopup, 9, settings.zeroPad >= 2 ? settings.zeroPad : 0, text::kDimImportHostFillLabel);
        popup(99, 200, kTakenHostPopup, 4, settings.hMode, text::kDimImportTakenHostLabel);
    } else if (shownNode == kParent) {
        popup(79, 200, kParentKeyPopup, 3, settings.lookupMode, text::kDimImportParentKeyLabel);
    }
}

void DimImportSetupWindow::FieldPartsChanged()
{
    MarkFieldsChanged();
    ShowNode(shownNode);
}

CommandTarget* DimImportSetupWindow::FormatControlText(String& text, Control& control)
{
    const std::string value(text.View());
    switch (control.ControlId()) {
    case kTranslateFrom: settings.translateFrom = value; break;
    case kTranslateTo: settings.translateTo = value; break;
    case kSkipChars: settings.skipChars = value; break;
    case kDropChars: settings.dropChars = value; break;
    case kSkipField: {
        char* end = nullptr;
        const long skip = std::strtol(value.c_str(), &end, 10);
        if (end != value.c_str() && *end == '\0')
            SetSkipRecords(int32_t(std::clamp<long>(skip, -1, 1000)));
        text.AssignCStr(std::to_string(settings.skipRecords).c_str());
        return this;
    }
    default: return ImportPreviewWindow::FormatControlText(text, control);
    }
    MarkAllModes();
    return this;
}

CommandTarget* DimImportSetupWindow::ControlChanged(Control& control)
{
    switch (control.ControlId()) {
    case kTerminatorPopup:
    case kSeparatorPopup: MarkRecordsChanged(); MarkFieldsChanged(); return this;
    case kDropControl:
        settings.dropControlChars = static_cast<CheckBox&>(control).Value();
        MarkAllModes();
        return this;
    default: return ImportPreviewWindow::ControlChanged(control);
    }
}

CommandTarget* DimImportSetupWindow::PopupNotify(PopupItemRecord& record)
{
    if (record.popup == nullptr)
        return ImportPreviewWindow::PopupNotify(record);
    const int32_t id = record.popup->ControlId();
    const int32_t i = record.index;
    if (record.kind == PopupItemKind::Describe) {
        const char* text = nullptr;
        switch (id) {
        case kEncodingPopup: text = EncodingDisplayName(i); break;
        case kLayoutPopup: text = LoadText(text::kImportSeparatedLayout + i); break;
        case kCountPopup: text = LoadText(text::kImportCountCharacters + i); break;
        case kHierarchyPopup: text = LoadText(text::kDimImportByCode + i); break;
        case kLevelsPopup:
            if (i == 0 || i == 9) {
                text = LoadText(i == 0 ? text::kDimImportNoLevels : text::kDimImportTabLevels);
            } else {
                std::string levels = LoadText(text::kDimImportLevelChars);
                if (const size_t at = levels.find("@0"); at != std::string::npos)
                    levels.replace(at, 2, std::to_string(i));
                std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", levels.c_str());
                text = record.textBuffer;
            }
            break;
        case kExistingPopup: text = LoadText(text::kDimImportExistingReport + i); break;
        case kFillPopup:
            if (i != 1) {
                std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", i == 0 ? "-" : std::to_string(i).c_str());
                text = record.textBuffer;
            }
            break;
        case kTakenHostPopup: text = LoadText(text::kDimImportTakenHostReport + i); break;
        case kParentKeyPopup: text = LoadText(text::kComponentCodeColumn + i); break;
        default: return ImportPreviewWindow::PopupNotify(record);
        }
        record.text = text;
        return this;
    }
    const int32_t chosen = record.popup->CurrentItem();
    switch (id) {
    case kEncodingPopup:
        settings.encoding = chosen;
        MarkAllModes();
        ShowNode(shownNode);
        break;
    case kLayoutPopup:
        settings.fixedPositions = chosen == 1;
        MarkRecordsChanged();
        MarkFieldsChanged();
        if (Control* separator = PageControl(kSeparatorPopup))
            separator->SetEnabled(!settings.fixedPositions);
        break;
    case kCountPopup:
        settings.countBytes = chosen == 1;
        MarkRecordsChanged();
        MarkFieldsChanged();
        break;
    case kHierarchyPopup:
        settings.structureMode = chosen;
        RebuildOutline();
        MarkFieldsChanged();
        break;
    case kLevelsPopup: settings.rpValue = chosen; break;
    case kExistingPopup: settings.rMode = chosen; break;
    case kFillPopup:
        settings.zeroPad = chosen >= 2 ? chosen : 0;
        MarkFieldsChanged();
        break;
    case kTakenHostPopup: settings.hMode = chosen; break;
    case kParentKeyPopup: settings.lookupMode = chosen; break;
    default: return ImportPreviewWindow::PopupNotify(record);
    }
    return this;
}

void DimImportSetupWindow::BuildFieldColumns()
{
    RemoveFieldColumns();
    for (const DimImportFieldColumn& column : DimImportFieldColumns(settings)) {
        fieldColumns.push_back(new ColumnHeader(*this, column.titleText, column.width));
        fieldColumnNodes.push_back(column.node);
    }
}

void DimImportSetupWindow::RemoveFieldColumns()
{
    for (ColumnHeader* column : fieldColumns)
        delete column;
    fieldColumns.clear();
    fieldColumnNodes.clear();
}

void DimImportSetupWindow::FormatFieldCell(ColumnHeader& column, TextImportReader& current, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < fieldColumns.size(); ++i) {
        if (fieldColumns[i] != &column)
            continue;
        const int32_t node = fieldColumnNodes[i];
        const FieldDefinition* definition = DimImportDefinitionOfNode(settings, node);
        if (definition == nullptr)
            return;
        std::string extracted;
        current.GetText(extracted, *definition);
        const class Dimension& shown = base.GetDimension(dimension);
        out = DimImportFieldText(settings, DimImportCaseModes{shown.CodeMode(), shown.TextMode(), shown.HostMode()}, node,
                                 extracted);
    }
}

void DimImportSetupWindow::ImportSampleFile(const FilePath& file)
{
    FilePath chosen = file;
    if (chosen.IsEmpty() && !chosen.AskOpenFile(kFileKindsText))
        return;
    DimensionEditorWindow* editor = OpenDimensionEditor(base, dimension, WindowOpen::Shown);
    if (editor == nullptr)
        return;
    if (editor->ImportComponentsWithSetup(chosen.CStr(), Settled(settings)) < 0)
        ReportPendingError();
}

bool DimImportSetupWindow::HasChanges() const
{
    const DimImportSetup* stored = DimImportSetup::Find(base, dimension);
    return !(Settled(settings) == (stored != nullptr ? stored->Settings() : DimImportSettings()));
}

void DimImportSetupWindow::StoreSetup()
{
    DimImportSetup* stored = DimImportSetup::Of(base, dimension);
    if (stored == nullptr)
        return;
    stored->Settings() = Settled(settings);
    base.HandleChange(ChangeRecord(kChangeDimImportRead, &base, DimImportPayload{stored}));
}

int32_t DimImportSetupWindow::CanClose(CloseMode mode)
{
    if (mode != CloseMode::WindowsOnly && HasChanges()) {
        int32_t answer = 0;
        if (mode != CloseMode::PressDefault)
            answer = AskSaveChanges(this, message::kSaveObjectChanges, Title().c_str(), SaveChangesButtons::Applied);
        if (answer == 1)
            return 0;
        if (answer != 2)
            StoreSetup();
    }
    return ImportPreviewWindow::CanClose(mode);
}

DimImportSetupWindow* OpenDimImportSetupWindow(Base& base, int32_t dimension, WindowOpen flags)
{
    if (dimension < 0 || dimension >= int32_t(kDimensionCount))
        return nullptr;
    if (DocumentWindow* open = BringEditorForward(DocumentKind::DimensionImportSetup, &base.GetDimension(dimension)))
        return dynamic_cast<DimImportSetupWindow*>(open);
    if (!CanOpenEditor())
        return nullptr;
    return new DimImportSetupWindow(base, dimension, flags);
}

}  // namespace vek
