// ProgramCommands: the dialogs and windows of the program's own menu commands.
#include "app/ProgramCommands.h"

#include <string>

#include "app/PreferencesDialog.h"
#include "app/ProgramMenus.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/dialogs/BaseOptionsDialog.h"
#include "editors/EditorOpeners.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/SaveSettings.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/dialogs/OptionsDialog.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/ProcessLauncher.h"

namespace vek {

namespace {

// Text numbers of the commands carried out here.
constexpr int32_t kTextPreferences = 207;
constexpr int32_t kTextSaveTemplatesAs = 2503;
constexpr int32_t kTextImportFile = 2513;
constexpr int32_t kTextCopyOptions = 2519;
constexpr int32_t kTextNewSubset = 2534;
constexpr int32_t kTextBaseOptions = 2543;

// Where the help item leads: the program's documentation pages.
constexpr char kHelpAddress[] = "https://vek.example.org/help/";

// What the base options dialog needs before it is built.
constexpr int64_t kBaseOptionsReserve = 8192;

void RunBaseOptionsDialog(Base& base, Window* parent)
{
    if (!TestHandleAlloc(kBaseOptionsReserve))
        return;
    BaseOptionsDialog dialog(base, parent);
    dialog.RunModal();
}

}  // namespace

bool SaveTemplatesAs(Base& base)
{
    FilePath path;
    MakeHomeFilePath(path, std::string(LoadText(text::kTemplatesFileName)) + ".vek");
    if (!path.AskSaveFile())
        return false;
    SaveSettings settings;
    settings.SetFormat(kSaveFormatContainerU);
    settings.SetAllSections(false);
    settings.SetSavesSection(SaveSection::Characters, true);
    settings.SetSavesSection(SaveSection::Templates, true);
    settings.SetSavesSection(SaveSection::Defaults, true);
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        settings.SetDimensionSaveMode(d, kSaveModeNone);
    // Another file of the base: the base keeps its own path, and its changes stay to be saved.
    const bool modified = base.IsModified();
    const bool saved = SaveBaseFile(base, path, &settings);
    base.SetModified(modified);
    return saved;
}

DocumentWindow* FrontDocumentWindow(const Base& base)
{
    Application* application = Application::Get();
    auto* window = application ? dynamic_cast<DocumentWindow*>(application->ActiveWindow()) : nullptr;
    return window != nullptr && window->GetBase() == &base ? window : nullptr;
}

bool DeleteFrontObject(Base& base, int32_t command)
{
    DocumentWindow* front = FrontDocumentWindow(base);
    return front != nullptr && command != 0 && front->DeleteObjectCommand() == command && front->DeleteShownObject();
}

void EnableFrontObjectItems(Base& base)
{
    DocumentWindow* front = FrontDocumentWindow(base);
    if (front != nullptr && front->DeleteObjectCommand() != 0 && front->CanDeleteShownObject())
        SetMenuItemEnabled(FindProgramMenuItem(front->DeleteObjectCommand()), true);
}

int32_t DoProgramCommand(MenuItem& item, Base* base, Window* parent)
{
    switch (item.TextId()) {
    case kTextPreferences:
        ShowPreferencesDialog(parent);
        return 1;
    case kTextCopyOptions:
        OptionsDialog::Run(parent);
        return 1;
    case text::kMenuHelpContents:
        // A browser that cannot be started leaves nothing to report: the item simply does nothing.
        (void)OpenUrlInBrowser(kHelpAddress);
        return 1;
    default:
        break;
    }
    if (base == nullptr)
        return 0;
    switch (item.TextId()) {
    case kTextSaveTemplatesAs:
        (void)SaveTemplatesAs(*base);
        return 1;
    case kTextBaseOptions:
        RunBaseOptionsDialog(*base, parent);
        return 1;
    case kTextImportFile:
        // A file that cannot be read has been reported, and the base is as it was.
        (void)ImportWithDialog(*base);
        return 1;
    case kTextNewSubset:
        (void)OpenEditor(BaseWindowKind::Subset, *base);
        return 1;
    default:
        return 0;
    }
}

}  // namespace vek
