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
#include "foundation/strings/String.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/Dimension.h"
#include "platform/FileKindSniffer.h"

namespace vek {

namespace {

using namespace dim_import_node;

// The usual window size; WindowWidth can only widen it.
constexpr int32_t kWindowWidth = 559;
constexpr int32_t kWindowHeight = 327;
// The height shared by the grid views' panel and the outline.
constexpr int32_t kPanelHeight = 128;
constexpr int32_t kOutlineWidth = 95;
// The window is as wide as its character page needs beside the outline (the page starts 8 pixels
// right of it), never narrower than usual.
int16_t WindowWidth()
{
    // Example: a character page 500 pixels wide needs 95 + 8 + 500 = 603, which beats 559; the
    // result is clamped to a valid coordinate.
    return ClampCoordinate(std::max(kWindowWidth, kOutlineWidth + 8 + ImportReaderPages::CharacterPageWidth()));
}

// Ids of the page controls: 3-15 are handed to the reader pages through kReaderControls, while 1
// and 16-22 are handled by this window.
enum : int32_t {
    kDropBox = 1,
    kEncodingPopup = 3,
    kLegendBox = 4,
    kTranslateFrom = 5,
    kTranslateTo = 6,
    kLeaveOutGroup = 7,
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

// Given in the order of ReaderControlIds' fields, so the reader pages build and recognize their
// controls by these ids.
constexpr ImportReaderPages::ReaderControlIds kReaderControls{
    kEncodingPopup, kLegendBox, kLeaveOutGroup, kTranslateFrom,   kTranslateTo,    kSkipChars,  kDropChars, kDropControl,
    kLayoutPopup,   kTerminatorPopup, kSeparatorPopup, kCountPopup, kSkipField,
};

// The settings as they are compared and stored: no empty parts.
DimImportSettings Settled(DimImportSettings settings)
{
    for (FieldDefinition* definition :
         {&settings.codeField, &settings.textField, &settings.hostField, &settings.structureField})
        definition->Normalise();
    return settings;
}

}  // namespace

// The base class is handed the settings member, which it edits directly; the dimension index must
// be valid, as OpenDimImportSetupWindow checks.
DimImportSetupWindow::DimImportSetupWindow(Base& forBase, int32_t d, WindowOpen flags)
    : ImportReaderPages(DocumentKind::DimensionImportSetup, OriginSize{0, 0, kWindowHeight, WindowWidth()}, &forBase,
                        settings, flags, kReaderControls),
      base(forBase), dimension(d)
{
    // Loads the stored setup before the outline is built, because RebuildOutline reads
    // structureMode. Without a stored setup the defaults stay.
    if (const DimImportSetup* stored = DimImportSetup::Find(base, dimension))
        settings = stored->Settings();
    // The shown object is the same dimension pointer that OpenDimImportSetupWindow passes to
    // BringEditorForward.
    SetShownObject(&base.GetDimension(dimension), nullptr);
    Retitle();
    CreateGridViews(kPanelHeight, kHeaderHeight, 0);
    CreateOutlineView(kOutlineWidth, kPanelHeight);
    RebuildOutline();
    // The outline shows its pages' names whole ("Datensätze und Felder" was cut): it widens, and the
    // window with it, so that the pages keep their room.
    WidenToShowOutline();
    // The column widths start at the defaults, just as FileLoaded resets them after every load.
    ResetFieldWidths(kDimImportFieldColumnWidths);
    ShowFirstPage();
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
    // The rule looks up the plural name each time it runs. BaseChanged re-installs it when that
    // name changes, so the title follows renames.
    SetTitleRule([this] {
        String plural;
        base.DimensionPluralName(dimension, plural);
        return std::string(LoadText(text::kDimImportSetupTitle)) + " " + std::string(plural.View());
    });
}

void DimImportSetupWindow::BaseChanged(const ChangeNotification& notification)
{
    ImportReaderPages::BaseChanged(notification);
    // Only plural-name changes affect the title; every other notification is left to the reader
    // pages.
    if (notification.record.code == kChangePluralName)
        Retitle();
}

// Refills the outline from the current hierarchy kind. It runs at construction and whenever the
// hierarchy popup changes, which swaps the level node for the parent node or drops both.
void DimImportSetupWindow::RebuildOutline()
{
    RefillOutline([&](OutlineView& outline) {
        for (int32_t node : DimImportOutlineNodes(settings.structureMode))
            outline.AddNode(nullptr, nullptr, node);
    });
}

const char* DimImportSetupWindow::OutlineNodeText(int32_t node) { return LoadText(DimImportNodeText(node)); }

// The file, characters and records pages are built here and return. Every other node builds its
// definition's part rows, and the code, host and parent pages add their own popups beneath.
void DimImportSetupWindow::BuildPage()
{
    Pane& page = *ContentView();
    // Builds a titled popup at left 5 and height 19; a stored value out of range opens on the
    // nearest item.
    auto popup = [&](int32_t top, int32_t width, int32_t id, int32_t count, int32_t current, int32_t titleText) {
        auto* button =
            AddControl(new PopupButton(page, PageFrame(top, 5, 19, width), id, count, std::clamp(current, 0, count - 1), true));
        button->SetTitle(titleText);
        return button;
    };
    switch (ShownNode()) {
    case kFile:
        SetDropBox(AddControl(new ImportFileDropBox(*this, page, PageFrame(20, 8, 80, 270), kDropBox)));
        return;
    case kCharacters: AddCharacterControls(page, 42); return;
    case kRecords: {
        AddRecordControls(page);
        auto* hierarchy = AddControl(new PopupButton(page, PageFrame(30, 225, 19, 210), kHierarchyPopup, 4,
                                                     std::clamp(settings.structureMode, 0, 3), true));
        hierarchy->SetTitle(text::kDimImportHierarchyLabel);
        hierarchy->SetLabelWidth(67);
        return;
    }
    default: break;
    }
    // Nodes without a definition get an empty page.
    FieldDefinition* definition = DimImportDefinitionOfNode(settings, ShownNode());
    if (definition == nullptr)
        return;
    BuildPartRows(page, kPartRows, *definition, false, true);
    (void)AddPartLabels(page, false, true, false);
    if (ShownNode() == kCode) {
        // The level-characters popup appears only with the hierarchy by code and pushes the
        // existing-components popup down from 79 to 99.
        int32_t top = 79;
        if (settings.structureMode == kHierarchyByCode) {
            popup(top, 260, kLevelsPopup, 10, settings.rpValue, text::kDimImportLevelCharsLabel);
            top += 20;
        }
        popup(top, 260, kExistingPopup, 3, settings.rMode, text::kDimImportExistingLabel);
    } else if (ShownNode() == kHost) {
        // Fill lengths below 2 open on item 0. Example: zeroPad 1 shows item 0 and zeroPad 5 shows
        // item 5; with 9 items, the clamp caps the item at 8.
        popup(79, 127, kFillPopup, 9, settings.zeroPad >= 2 ? settings.zeroPad : 0, text::kDimImportHostFillLabel);
        popup(99, 200, kTakenHostPopup, 4, settings.hMode, text::kDimImportTakenHostLabel);
    } else if (ShownNode() == kParent) {
        popup(79, 200, kParentKeyPopup, 3, settings.lookupMode, text::kDimImportParentKeyLabel);
    }
}

// Marks the preview columns as changed, then rebuilds the shown page so its part rows reflect the
// new parts.
void DimImportSetupWindow::FieldPartsChanged()
{
    MarkFieldsChanged();
    ShowNode(ShownNode());
}

CommandTarget* DimImportSetupWindow::PopupNotify(PopupItemRecord& record)
{
    if (record.popup == nullptr)
        return ImportReaderPages::PopupNotify(record);
    const int32_t id = record.popup->ControlId();
    const int32_t i = record.index;
    if (record.kind == PopupItemKind::Describe) {
        const char* text = nullptr;
        switch (id) {
        case kHierarchyPopup: text = LoadText(text::kDimImportByCode + i); break;
        case kLevelsPopup:
            // Items 0 and 9 have fixed texts. Other items get the level-characters text with its
            // first "@0" replaced by the item number, e.g. 3 gives "3"; the result is copied,
            // truncated if need be, into the record's buffer.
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
            // Item 0 reads "-" and items 2-8 show their number; item 1 is left without text.
            if (i != 1) {
                std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", i == 0 ? "-" : std::to_string(i).c_str());
                text = record.textBuffer;
            }
            break;
        case kTakenHostPopup: text = LoadText(text::kDimImportTakenHostReport + i); break;
        case kParentKeyPopup: text = LoadText(text::kComponentCodeColumn + i); break;
        default: return ImportReaderPages::PopupNotify(record);
        }
        record.text = text;
        return this;
    }
    // Every kind other than Describe is treated as a choice and stores the popup's current item.
    const int32_t chosen = record.popup->CurrentItem();
    switch (id) {
    case kHierarchyPopup:
        // The hierarchy kind decides both the outline's last node and which structure column the
        // preview shows, so it triggers both updates.
        settings.structureMode = chosen;
        RebuildOutline();
        MarkFieldsChanged();
        break;
    case kLevelsPopup: settings.rpValue = chosen; break;
    case kExistingPopup: settings.rMode = chosen; break;
    case kFillPopup:
        // Choosing item 1 stores 0, the same as no fill. Among these popups, only the hierarchy
        // and fill choices change what the preview shows, so only they mark the fields.
        settings.zeroPad = chosen >= 2 ? chosen : 0;
        MarkFieldsChanged();
        break;
    case kTakenHostPopup: settings.hMode = chosen; break;
    case kParentKeyPopup: settings.lookupMode = chosen; break;
    default: return ImportReaderPages::PopupNotify(record);
    }
    return this;
}

// After the reader pages load the file, every column width returns to its default.
void DimImportSetupWindow::FileLoaded()
{
    ImportReaderPages::FileLoaded();
    ResetFieldWidths(kDimImportFieldColumnWidths);
}

int32_t DimImportSetupWindow::FieldWidthSlot(int32_t node) const
{
    return DimImportFieldWidthSlot(node);
}

// Rebuilds the columns from scratch. Each width comes from FieldColumnWidth with the table's
// default, so widths the user set survive until the next load.
void DimImportSetupWindow::BuildFieldColumns()
{
    RemoveFieldColumns();
    for (const DimImportFieldColumn& column : DimImportFieldColumns(settings)) {
        AddFieldColumn(new ColumnHeader(*this, column.titleText, FieldColumnWidth(column.node, column.width)), column.node);
    }
}

// Nodes without a definition give an empty cell. The case modes are read from the dimension for
// each cell, so the preview follows the dimension's current modes.
void DimImportSetupWindow::FormatFieldCell(ColumnHeader& column, TextImportReader& current, std::string& out)
{
    out.clear();
    const int32_t node = FieldColumnNode(column);
    const FieldDefinition* definition = DimImportDefinitionOfNode(settings, node);
    if (definition == nullptr)
        return;
    std::string extracted;
    current.GetText(extracted, *definition);
    const class Dimension& shown = base.GetDimension(dimension);
    out = DimImportFieldText(settings, DimImportCaseModes{shown.CodeMode(), shown.TextMode(), shown.HostMode()}, node,
                             extracted);
}

// An empty path asks the user for a text file, and canceling aborts. The import runs in the
// dimension editor with the window's current settled settings, stored or not; a negative result
// reports the pending error.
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

// Without a stored setup the settled settings are compared with default-constructed ones.
bool DimImportSetupWindow::HasChanges() const
{
    const DimImportSetup* stored = DimImportSetup::Find(base, dimension);
    return !(Settled(settings) == (stored != nullptr ? stored->Settings() : DimImportSettings()));
}

// When Of yields no setup nothing is stored and no change is sent. Otherwise the settled settings
// replace the stored ones and the base is told through a change record.
void DimImportSetupWindow::StoreSetup()
{
    DimImportSetup* stored = DimImportSetup::Of(base, dimension);
    if (stored == nullptr)
        return;
    stored->Settings() = Settled(settings);
    base.HandleChange(ChangeRecord(kChangeDimImportRead, &base, DimImportPayload{stored}));
}

// WindowsOnly skips the check. PressDefault leaves the answer at 0, which stores without asking.
// Answer 1 keeps the window open, answer 2 closes without storing, and any other answer stores
// first.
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
    return ImportReaderPages::CanClose(mode);
}

DimImportSetupWindow* OpenDimImportSetupWindow(Base& base, int32_t dimension, WindowOpen flags)
{
    // An index outside 0..kDimensionCount-1 opens nothing.
    if (dimension < 0 || dimension >= int32_t(kDimensionCount))
        return nullptr;
    if (DocumentWindow* open = BringEditorForward(DocumentKind::DimensionImportSetup, &base.GetDimension(dimension)))
        return dynamic_cast<DimImportSetupWindow*>(open);
    if (!CanOpenEditor())
        return nullptr;
    return new DimImportSetupWindow(base, dimension, flags);
}

}  // namespace vek
