// SaveSetupWindow: the working copy, its name, storing and deleting the setup, and running the save.
#include "editors/savesetup/SaveSetupWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "docwindows/strip/DimensionStripRows.h"
#include "drawing/TextStyle.h"
#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/SaveSetup.h"
#include "files/setups/SetupFields.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "gui/PushButton.h"
#include "gui/containers/TabControl.h"
#include "gui/containers/TabNotice.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/Selection.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"

namespace vek {

namespace {

// The narrowest the window gets; WindowWidth widens it for long tab titles or a wide page.
constexpr int32_t kSaveSetupWidth = 424;
// Bytes a setup's name keeps (its marker line and the menus).
constexpr int32_t kMaxSetupNameBytes = 63;
// The fewest selection rows the window makes room for.
constexpr int32_t kSelectionRows = 8;

// The window is wide enough for the page list's tabs to show their titles whole, in any language, and
// for its widest page; the page list keeps its margins of 15 on both sides.
constexpr int32_t kPageListMargins = 30;

// Takes the widest of three needs: with tabs needing 460 and the widest page 394, the window is
// 490 wide, since 460 + 30 exceeds both 424 and 394 + 30.
int32_t WindowWidth(const Base& base)
{
    std::vector<std::string> titles;
    for (int32_t page = 0; page < kSaveSetupPageCount; ++page)
        titles.emplace_back(LoadText(text::kSaveSetupPageFormat + page));
    return std::max({kSaveSetupWidth,
                     TabControl::WidthShowingTitles(GetPresetStyle(PresetStyle::Geneva10), titles) + kPageListMargins,
                     MeasureSaveSetupLayout(base).pageWidth + kPageListMargins});
}

int32_t WindowHeight(const Base& base)
{
    // The selection page stacks the subset and value condition rows and a row per dimension in use
    // below its five date and text rows; the height function counts the dimensions' rows apart.
    const int32_t dimensions = base.DimsInUse() + 1;
    // With 3 value fields and 2 dimensions in use, dimensions is 3 and rows is max(8, 2 + 3 + 3) =
    // 8; with 5 value fields and 4 in use, rows is 2 + 5 + 5 = 12.
    const int32_t rows = std::max(kSelectionRows, 2 + base.ValueCount() + dimensions);
    // The available height of the screen area at point (0, 0) goes to the height function along
    // with the row counts.
    const Rect screen = Service<WindowSystem>::Get().AvailableScreenArea(Point{0, 0});
    return SaveSetupWindowHeight(dimensions, rows, screen.Height());
}

}  // namespace

const char* SaveFileExtension(int32_t format)
{
    // Any format other than text and SIE, known or not, gets "vek".
    if (format == kSaveFormatText)
        return "vkx";
    if (format == kSaveFormatSie)
        return "si";
    return "vek";
}

void SetDefaultSaveExtension(FilePath& path, int32_t format)
{
    // An empty path stays empty; a name such as "report" gets the format's extension, while
    // "report.txt" keeps its own.
    if (path.IsEmpty())
        return;
    String extension;
    path.GetExtension(extension);
    if (extension.Length() == 0)
        path.SetExtension(SaveFileExtension(format));
}

// Items 4-22 hold dimensions 1-19 and items from 24 onward hold 20 and up, which leaves items 1, 3
// and 23 for dividers: 19 gives 22, and 20 gives 24.
int32_t SieDimensionItem(int32_t number)
{
    if (number == kSieAccountDimension)
        return 2;
    if (number >= 1 && number <= 19)
        return number + 3;
    if (number >= 20 && number <= kSieMaxDimension)
        return number + 4;
    // Unknown numbers, 0 among them, give item 0, the none entry.
    return 0;
}

int32_t SieDimensionOfItem(int32_t item)
{
    // The inverse of SieDimensionItem; items 0, 1, 3 and 23, and anything at or past the count,
    // give 0.
    if (item == 2)
        return kSieAccountDimension;
    if (item >= 4 && item <= 22)
        return item - 3;
    if (item >= 24 && item < kSieDimensionItemCount)
        return item - 4;
    return 0;
}

// Item 0 reads "-" and item 2 names the account; dividers give an empty text.
std::string SieDimensionItemText(int32_t item)
{
    if (item == 0)
        return "-";
    if (item == 2)
        return "Konto";
    const int32_t number = SieDimensionOfItem(item);
    if (number <= 0)
        return {};
    // The SIE format names these dimensions; the others are reserved or free for any use.
    struct Named {
        int32_t number;
        const char* name;
    };
    constexpr Named kNamed[] = {{1, "Kostnadsställe"}, {2, "Kostnadsbärare"}, {6, "Projekt"}, {7, "Anställd"},
                                {8, "Kund"},           {9, "Leverantör"},     {10, "Faktura"}};
    for (const Named& named : kNamed) {
        if (named.number == number)
            return std::to_string(number) + " " + named.name;
    }
    // Unnamed dimensions read the number, then a loaded text between dashes: item 6 is dimension
    // 3, reserved because it is below 20, and item 30 is dimension 26, free.
    return std::to_string(number) + " -" + LoadText(number < 20 ? text::kSieReservedDimension : text::kSieFreeDimension) +
           "-";
}

SaveSetupWindow::SaveSetupWindow(Base& forBase, SaveSetup* shown, WindowOpen flags)
    : DocumentWindow(DocumentKind::SaveSetup,
                     OriginSize{0, 0, ClampCoordinate(WindowHeight(forBase)), ClampCoordinate(WindowWidth(forBase))},
                     &forBase, flags),
      NamedObjectEditor(*this, Naming{text::kSaveSetupName, kMaxSetupNameBytes}), base(forBase), setup(shown),
      layout(MeasureSaveSetupLayout(forBase)), file(std::make_unique<FilePath>(forBase.Path()))
{
    SetShownObject(setup, nullptr);
    if (setup != nullptr) {
        // A failed copy leaves a pending out-of-memory error, but the window still opens.
        if (!working.CopyFrom(setup->Settings()))
            SetOutOfMemoryError();
    } else {
        // A new setup starts from the base's defaults, the same settings ContentDiffers compares a
        // new setup with.
        working.FromBase(base);
    }
    // The pages make nameField, so the stored name can be set only after they are built.
    BuildPages();
    if (setup != nullptr && setup->GetName() != nullptr)
        nameField->SetText(setup->GetName());
    Retitle();
    LoadControls();
    FinishConstruction();
    // The window always opens on the format page.
    ShowPage(SaveSetupPage::Format);
}

SaveSetupWindow::~SaveSetupWindow()
{
    PrepareDestruction();
}

const FilePath& SaveSetupWindow::File() const { return *file; }

void SaveSetupWindow::Retitle()
{
    // The rule reads `setup` each time the title is worked out; the window installs it again after
    // every store, delete or loss of the setup.
    SetTitleRule([this] {
        std::string title = LoadText(text::kSaveSetupName);
        if (setup != nullptr && setup->GetName() != nullptr)
            title = title + " " + setup->GetName();
        return title;
    });
}

bool SaveSetupWindow::IsPageEnabled(SaveSetupPage shown) const
{
    const bool sie = working.Format() == kSaveFormatSie;
    // Only SIE disables pages, namely the templates and order pages; every other format enables
    // all seven.
    return !(sie && (shown == SaveSetupPage::Templates || shown == SaveSetupPage::Order));
}

std::string SaveSetupWindow::PageTitle(SaveSetupPage shown) const
{
    // The second tab reads "SIE" in the SIE format; the other titles come from consecutive text
    // ids by page number.
    if (shown == SaveSetupPage::Sections && working.Format() == kSaveFormatSie)
        return "SIE";
    return LoadText(text::kSaveSetupPageFormat + static_cast<int32_t>(shown));
}

void SaveSetupWindow::ShowPage(SaveSetupPage shown)
{
    // Asking for a disabled page shows the format page instead.
    if (!IsPageEnabled(shown))
        shown = SaveSetupPage::Format;
    page = shown;
    // The raised count makes TabNotify ignore the Selected notice from this SelectTab, so
    // visibility is updated only once, below.
    ++loading;
    pageList->SelectTab(static_cast<int32_t>(shown));
    --loading;
    UpdateVisibility();
}

void SaveSetupWindow::SetFormat(int32_t format)
{
    working.SetFormat(format);
    // Tab titles and enabled states follow the format, so the tabs are laid out and redrawn.
    pageList->LayoutTabs(true);
    pageList->Invalidate();
    LoadControls();
    // Showing the current page again leaves a page the new format disables: switching to SIE while
    // on the order page lands on the format page.
    ShowPage(page);
}

void SaveSetupWindow::SetSectionsOfFreshSetup()
{
    SaveSettings fresh;
    fresh.FromBase(base);
    // Only the section flags take the fresh values; every other setting in the working copy is
    // kept.
    for (int32_t s = 0; s < kSaveSectionCount; ++s)
        working.SetSavesSection(SaveSection(s), fresh.SavesSection(SaveSection(s)));
    LoadControls();
}

void SaveSetupWindow::ClearSections()
{
    for (int32_t s = 0; s < kSaveSectionCount; ++s)
        working.SetSavesSection(SaveSection(s), false);
    LoadControls();
}

CommandTarget* SaveSetupWindow::TabNotify(TabNotice& record)
{
    if (record.control != pageList)
        return DocumentWindow::TabNotify(record);
    const auto shown = static_cast<SaveSetupPage>(record.index);
    switch (record.kind) {
    case TabNoticeKind::Describe:
        // A later Describe overwrites describedText, so the pointer handed out stays good only
        // until the next notice.
        describedText = PageTitle(shown);
        record.text = describedText.c_str();
        record.enabled = IsPageEnabled(shown) ? 1 : 0;
        break;
    case TabNoticeKind::Selected:
        // Only a tab click by the user changes the page here; a selection made by ShowPage is
        // ignored while loading is raised.
        if (loading == 0) {
            page = shown;
            UpdateVisibility();
        }
        break;
    default: break;
    }
    // The window answers every page list notice itself.
    return this;
}

// --- Naming and storing --------------------------------------------------------------------------------

const char* SaveSetupWindow::StoredName() const
{
    // Null marks a new setup; a stored setup without a name gives an empty name.
    if (setup == nullptr)
        return nullptr;
    return setup->GetName() != nullptr ? setup->GetName() : "";
}

std::string SaveSetupWindow::TypedName() const { return std::string(nameField->Text()); }

bool SaveSetupWindow::ContentDiffers() const
{
    // A stored setup counts as changed when any setting of the working copy differs from its
    // stored settings.
    if (setup != nullptr)
        return !working.Equals(setup->Settings());
    // A new setup counts as changed once it is named or differs from the base's defaults.
    SaveSettings fresh;
    fresh.FromBase(base);
    return !working.Equals(fresh) || !TrimAndCut(TypedName(), kMaxSetupNameBytes).empty();
}

std::string SaveSetupWindow::UniqueName(std::string name) const
{
    // An empty name, and the default name a new setup's window is titled with, are numbered at once:
    // "Save setup 1".
    return UniqueNameIn(BaseFileRecord::Of(base).SaveSetups(), static_cast<const SaveSetup*>(setup), std::move(name), true);
}

bool SaveSetupWindow::Store(const std::string& name)
{
    SaveSetupList& list = BaseFileRecord::Of(base).SaveSetups();
    // Unlike the macro window, the settings are copied on every store, whether they changed or
    // not.
    if (StoreUnderName(setup, name, [&] { return list.Create(name.c_str()); }) == nullptr)
        return false;
    const bool copied = setup->Settings().CopyFrom(working);
    setup->NotifyChanged();
    // The field is reloaded with the name as stored, which may have been numbered to make it
    // unique; the loading count is raised around the change, as in ShowPage.
    ++loading;
    nameField->SetText(setup->GetName() != nullptr ? setup->GetName() : "");
    --loading;
    Retitle();
    UpdateNameButtons();
    // False when the name was stored but the settings could not be copied.
    return copied;
}

void SaveSetupWindow::ForgetStoredObject()
{
    setup = nullptr;
    SetShownObject(nullptr, nullptr);
}

bool SaveSetupWindow::StoreSetup()
{
    // Any failure, of the name or of the copy, is reported as lack of memory.
    const bool stored = Store(SaveName());
    if (!stored)
        SetOutOfMemoryError();
    return stored;
}

void SaveSetupWindow::DeleteStoredSetup()
{
    if (setup == nullptr)
        return;
    SaveSetup* going = setup;
    // Forgotten before the deletion, so a deletion notice reaching BaseChanged no longer matches
    // `setup`; the working copy stays on as an unsaved new setup.
    ForgetStoredObject();
    BaseFileRecord::Of(base).SaveSetups().Delete(going);
    ++loading;
    nameField->SetText("");
    --loading;
    Retitle();
    UpdateNameButtons();
}

int32_t SaveSetupWindow::DeleteObjectCommand() const { return text::kMenuDeleteSaveSetup; }

bool SaveSetupWindow::DeleteShownObject() { return DeleteSaveSetup(*this); }

void SaveSetupWindow::BaseChanged(const ChangeNotification& notification)
{
    DocumentWindow::BaseChanged(notification);
    const int32_t code = notification.record.code;
    if (code == kChangeSaveSetupDeleted) {
        const SaveSetupPayload* payload = notification.record.Get<SaveSetupPayload>();
        // Both the payload and a stored setup are needed, so the window of a new setup ignores
        // every deletion.
        if (payload != nullptr && payload->saveSetup == setup && setup != nullptr) {
            ForgetStoredObject();
            Retitle();
            UpdateNameButtons();
        }
    } else if (code == kChangeDimensionsInUse || code == kChangePluralName || code == kChangeDimensionInUse) {
        // Changes to the dimensions in use or to the names alter the dimension popups' items and
        // which controls show, so the controls are reloaded and visibility is worked out again.
        LoadControls();
        UpdateVisibility();
    }
}

int32_t SaveSetupWindow::CanClose(CloseMode mode)
{
    // The focused field's pending text is committed first, so the closing question and the store
    // see it.
    if (Control* focused = FocusedControl())
        focused->CommitEdit();
    if (AskBeforeClosing(mode) == EditorClosing::KeepOpen)
        return 0;
    return DocumentWindow::CanClose(mode);
}

// --- Running the save ------------------------------------------------------------------------------------

bool SaveSetupWindow::RunSave(const FilePath* chosen)
{
    if (Control* focused = FocusedControl())
        focused->CommitEdit();
    // Settings that keep lines the setup's file held but could not be read are not run: the save
    // would go by what the file did not say.
    if (working.HoldsKeptLines()) {
        Message message;
        message.code = message::kSaveSetupNotAsWritten;
        const char* name = setup != nullptr ? setup->GetName() : nullptr;
        // Only the first kept line is named in the message, together with the setup's name or an
        // empty one.
        AddSetupNotRunTexts(message, name != nullptr ? name : "", working.KeptLines().front());
        message.owner = this;
        (void)ReportMessage(message);
        return false;
    }
    const int32_t format = working.Format();
    // A chosen file replaces the path kept from the last run, or the base's own path on the first
    // run.
    if (chosen != nullptr)
        file->Assign(*chosen);
    if (!file->IsEmpty())
        file->SetExtension(SaveFileExtension(format));
    if (format == kSaveFormatText && base.Protection().HasProtection()) {
        // The question comes only when the protection section is saved; the password itself is
        // asked in every text save of a protected base.
        if (working.SavesSection(SaveSection::Protection)) {
            // The password would stand readable in the file.
            Message message;
            message.code = message::kPlainTextWithPassword;
            message.AddLoadedText(text::kPlainTextPasswordDetail);
            message.AddNumber(text::kSave);
            message.AddNumber(text::kCancel);
            message.owner = this;
            message.answer = 1;  // unattended: nothing is written
            // An answer of 1, which is also the unattended answer, stops the save.
            if (ReportMessage(message) == 1)
                return false;
        }
        if (!base.Protection().CheckPassword(text::kPasswordPromptPlainText))
            return false;
    }
    if (chosen == nullptr) {
        // With no path yet, MakeHomeFilePath builds one from the base's file name, and the dialog
        // then confirms or changes it.
        if (file->IsEmpty()) {
            String name;
            base.GetFileName(name);
            MakeHomeFilePath(*file, name.View());
            file->SetExtension(SaveFileExtension(format));
        }
        // When `chosen` is given, the save dialog is skipped.
        if (!file->AskSaveFile())
            return false;
    }
    // The base is saved with the working copy's settings, whether or not they were stored.
    return SaveBaseToPath(base, *file, &working);
}

// --- Opening and deleting --------------------------------------------------------------------------------

SaveSetupWindow* OpenSaveSetupWindow(Base& base, SaveSetup* setup, WindowOpen flags)
{
    // No password is asked to open the window, even for a protected base; RunSave asks when a text
    // save needs it.
    if (DocumentWindow* open = BringEditorForward(DocumentKind::SaveSetup, setup))
        return static_cast<SaveSetupWindow*>(open);
    if (!CanOpenEditor())
        return nullptr;
    return new SaveSetupWindow(base, setup, flags);
}

bool DeleteSaveSetup(SaveSetupWindow& window)
{
    // The window and its members are gone once it agreed to close.
    SaveSetup* setup = window.ShownSetup();
    Base* base = window.GetBase();
    if (!window.ConfirmDeleteAndClose())
        return false;
    // A new setup has nothing stored to delete, and the close still counts as done.
    if (base != nullptr && setup != nullptr)
        BaseFileRecord::Of(*base).SaveSetups().Delete(setup);
    return true;
}

}  // namespace vek
