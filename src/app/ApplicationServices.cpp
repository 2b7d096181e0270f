// ApplicationServices: the model's deferred tasks as tasks of the application.
#include "app/ApplicationServices.h"

#include <functional>
#include <memory>

#include "app/Preferences.h"
#include "app/ProgramCommands.h"
#include "app/ProgramCardChangeDialog.h"
#include "app/ProgramMenus.h"
#include "app/UserCode.h"
#include "app/web/WebPages.h"
#include "app/web/WebRequest.h"
#include "app/web/WebService.h"
#include "analysiswindows/AnalysisWindows.h"
#include "docwindows/DocumentWindow.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/BaseProtection.h"
#include "model/base/ChangeRecord.h"
#include "platform/FilePath.h"
#include "basewindows/progress/ProgressWindow.h"
#include "basewindows/info/BaseInfoWindow.h"
#include "basewindows/status/BaseStatusWindow.h"
#include "docwindows/table/TableWindow.h"
#include "editors/EditorOpeners.h"
#include "editors/card/CardWindow.h"
#include "editors/dimension/DimensionEditorWindow.h"
#include "editors/subset/SubsetWindow.h"
#include "docwindows/dialogs/PasswordDialog.h"
#include "docwindows/dialogs/UnknownComponentDialog.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/services/Service.h"
#include "platform/events/WindowSystem.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/templates/TemplateWindows.h"
#include "platform/events/ActionThreads.h"

namespace vek {

namespace {

// Closes the base (when still open) without questions and opens its file again with its password,
// which is wiped from memory afterwards. Nothing is reopened when the base refused to close.
void ReopenBase(void* argument)
{
    Base* base = nullptr;
    for (Base* open = Base::FirstBase(); open; open = open->NextBase()) {
        if (open == argument)
            base = open;
    }
    if (base == nullptr || base->Path().IsEmpty())
        return;
    // The file is read into a base of its own before the old one closes: a file that cannot be read
    // now (half written by the other program, taken away) must not cost the base that is open.
    String password;
    base->Protection().PasswordText(password);
    Base* fresh = OpenBaseFile(base->Path(), password.Length() > 0 ? password.CStr() : nullptr, kOpenSecondCopy);
    password.WipeAndClear();
    if (fresh == nullptr)
        return;
    // The base read again keeps the place of the old one among the open bases.
    fresh->TakeChainPlaceOf(*base);
    if (!CloseBase(base, CloseMode::WindowsOnly))
        delete fresh;
}

// A deferred task of the model, run once by the application's idle pass.
class DeferredModelTask final : public Task {
public:
    DeferredModelTask(int32_t kind, void* argument) : kind(kind), argument(argument) {}

    void Run() override
    {
        if (kind == kTaskReopenBase) {
            ReopenBase(argument);
        } else if (kind == kTaskCloseDocument) {
            DeleteBaseIfOpen(argument);
        } else if (kind == kTaskQuit) {
            // Quitting asks every window and document first, as the quit command does.
            if (Application* application = Application::Get())
                application->Quit(CloseMode::Normal);
        }
    }

private:
    int32_t kind;
    void* argument;
};

// A question goes to a user only on a display with someone attending; otherwise the headless answer,
// the one that destroys nothing, stands.
bool CanAskUser()
{
    return Service<WindowSystem>::Get().HasDisplay() && QueryUnattended() == 0;
}

// The model's services with an application: the progress windows, the base info, XML interface and
// time scale windows, the status windows, the document windows' changes, the user code, the deferred
// tasks, the web service, the questions of reading (the unknown component, the password) and saving
// the base; the headless answers for the windows still to come.
class ApplicationModelServices final : public HeadlessModelServices {
public:
    std::unique_ptr<BaseWindowLink> CreateStatusWindow(Base& base) override
    {
        // Every base has its status window while the application runs; without a display it is
        // hidden, never draws, and still watches the base's file.
        if (Application::Get() == nullptr)
            return HeadlessModelServices::CreateStatusWindow(base);
        return BaseStatusWindow::Create(base, Service<WindowSystem>::Get().HasDisplay() ? WindowOpen::Shown : WindowOpen::Hidden);
    }

    std::unique_ptr<ProgressDisplay> OpenProgress(int32_t kind, Base* base) override
    {
        return OpenProgressWindow(kind, base);
    }

    bool CanCloseBaseWindows(Base& base, CloseMode mode) override { return CloseWindowsOfBase(base, mode); }

    // File > Save and the Save answer to the base's question write its file; the headless answer
    // (nothing saved) made both do nothing, so an edited base could not be saved and, asked on quit,
    // kept the program running.
    bool SaveBase(Base& base) override { return vek::SaveBase(base); }

    void NotifyBaseWindows(const ChangeRecord& record, Base& base) override
    {
        // The menus built from the base's objects follow what changed in it; windows opening,
        // closing or calculating and the modified mark change none of them.
        if (record.code != kChangeModifiedFlag && (record.code < kChangeWindowOpened || record.code > kChangeWindowClosing))
            ForgetMenusBuiltFor(base);
        NotifyWindowsOfBase(ChangeNotification{record, nullptr}, &base);
    }

    void NotifyAllWindows(const ChangeRecord& record) override
    {
        NotifyAllDocumentWindows(ChangeNotification{record, nullptr});
    }

    bool GetUserStamp(StampedText& stamp) override
    {
        Application* application = Application::Get();
        return vek::GetUserStamp(stamp, application ? application->ActiveWindow() : nullptr);
    }

    bool SetUserCode(std::string_view code) override { return SetUserInitials(code); }

    BaseWindowLink* OpenBaseInfoWindow(Base& base, int32_t flags) override
    {
        const bool hidden = Has(WindowOpenFromBits(flags), WindowOpen::Hidden);
        auto* window = new BaseInfoWindow(base, hidden ? WindowOpen::Hidden : WindowOpen::Shown);
        window->Activate(flags);
        return window;
    }

    TemplateWindowLink* OpenTemplateWindow(Template& node, Template*, int32_t flags) override
    {
        // Without a display every window is hidden: it computes and writes, and never draws.
        if (!Service<WindowSystem>::Get().HasDisplay())
            flags |= WindowOpenBits(WindowOpen::Hidden);
        return OpenAnalysisWindow(node, flags);
    }

    int32_t PrintTemplateWindow(TemplateWindowLink& window) override
    {
        // Every analysis window is a table window, which lays out and draws its pages.
        auto* table = dynamic_cast<TableWindow*>(&window);
        return table != nullptr ? table->PrintByCommand() : -1;
    }

    // Opens (or finds) the subset's window for a command with the open flags; null with the reason
    // pending, or without one when DropEmpty dropped an empty window.
    static SubsetWindow* OpenSubsetWindowOfCommand(Subset& subset, WindowOpen flags)
    {
        // Without a display the window is hidden: it counts and never draws.
        if (!Service<WindowSystem>::Get().HasDisplay())
            flags |= WindowOpen::Hidden;
        SubsetOpenRefusal refusal = SubsetOpenRefusal::None;
        SubsetWindow* window = SubsetWindow::Open(subset, flags, &refusal);
        if (refusal == SubsetOpenRefusal::NoMemory && !IsErrorPending())
            SetOutOfMemoryError();
        return window;
    }

    bool OpenSubsetWindow(Subset& subset, int32_t flags) override
    {
        const WindowOpen open = WindowOpenFromBits(flags);
        SubsetWindow* window = OpenSubsetWindowOfCommand(subset, open);
        if (window == nullptr)
            return !IsErrorPending();
        // A window that DropEmpty kept has just counted.
        if (!IsErrorPending() && !Has(open, WindowOpen::DropEmpty))
            (void)window->RecalculateIfNeeded(1);
        return true;
    }

    bool RunSubsetCardOperation(Subset& subset, CardOperation operation, const std::vector<std::string>& words,
                                const std::function<void(const std::string&)>& refused) override
    {
        // A window the user has open stays open (with whatever is being edited in it).
        const bool wasOpen = FindWindowOfObject(&subset) != nullptr;
        SubsetWindow* window = OpenSubsetWindowOfCommand(subset, WindowOpen::Shown);
        if (window == nullptr)
            return false;
        const bool done = window->RunCardOperation(operation, words, refused);
        if (!wasOpen)
            (void)CommandTarget::CloseIfAllowed(window, CloseMode::WindowsOnly);
        return done;
    }

    bool CloseCardWindows(Base& base, const std::function<bool(const Card& card)>& listed) override
    {
        return CloseCardWindowsOfCards(base, [&](const Card* card) { return listed(*card); });
    }

    bool OpenBaseWindow(Base& base, BaseWindowKind windowKind, int32_t argument) override
    {
        if (FindEditorOpener(windowKind) != nullptr)
            return OpenEditor(windowKind, base, nullptr, argument);
        return HeadlessModelServices::OpenBaseWindow(base, windowKind, argument);
    }

    bool DeleteFrontWindowObject(Base& base, int32_t command) override { return DeleteFrontObject(base, command); }

    DimensionImportResult ImportDimensionFile(Base& base, int32_t d, const char* path) override
    {
        return ImportComponentsByCommand(base, d, path) ? DimensionImportResult::Imported : DimensionImportResult::Failed;
    }

    bool IsWebRequestActive() override { return vek::IsWebRequestActive(); }

    DerivedTemplates* WebDerivedTemplates() override
    {
        WebRequest* request = CurrentWebRequest();
        return request != nullptr ? &request->derivedTemplates : nullptr;
    }

    bool ControlWebService(int32_t mode, int32_t port) override
    {
        vek::ControlWebService(mode, port);
        return true;
    }

    uint32_t RunUnknownComponentDialog(Base& base, int32_t d, const char* text, int32_t length) override
    {
        if (!CanAskUser())
            return HeadlessModelServices::RunUnknownComponentDialog(base, d, text, length);
        Application* application = Application::Get();
        UnknownComponentDialog dialog(base, d, application ? application->ActiveWindow() : nullptr);
        const int32_t chosen = dialog.Run(text, length);
        return chosen < 0 ? uint32_t(d) : uint32_t(chosen);
    }

    int32_t AskPassword(Base* base, String& out, int32_t promptText) override
    {
        if (!CanAskUser())
            return HeadlessModelServices::AskPassword(base, out, promptText);
        Application* application = Application::Get();
        PasswordDialog dialog(base, promptText, application ? application->ActiveWindow() : nullptr);
        return dialog.Run(out);
    }

    void EnableBaseMenus(Base& base, bool saveEnabled) override { EnableBaseMenuItems(base, saveEnabled); }
    void CurrentBaseChanged(Base* base) override { SetMenuBase(base); }

    void PostDeferredTask(int32_t kind, void* argument) override
    {
        Application* application = Application::Get();
        if (!application) {
            HeadlessModelServices::PostDeferredTask(kind, argument);
            return;
        }
        application->PostTask(std::make_unique<DeferredModelTask>(kind, argument));
    }
};

// What the status windows' file check asks of the program.
class ApplicationStatusWindowServices final : public StatusWindowServices {
public:
    bool CheckFilesEnabled() override { return Settings().checkFiles; }
    bool IsWebServiceRunning() override { return vek::IsWebServiceRunning(); }
    bool IsWebServiceOpenToNetwork() override { return vek::IsWebServiceOpenToNetwork(); }
};

// The windows of a template close before the template goes.
class ApplicationTemplateWindows final : public TemplateWindows {
public:
    void TemplateGoing(Template& node) override
    {
        for (DocumentWindow* window = DocumentWindow::First(); window != nullptr;) {
            DocumentWindow* next = window->NextOpenWindow();
            if (window->ShownObject() == &node)
                delete window;
            window = next;
        }
    }
};

// What the base's links do through the application: card links open the card window at their line, and
// links of notes and cells on web pages lead through the gateway with the request's settings.
class ApplicationNoteLinkServices final : public NoteLinkServices {
public:
    void OpenCardWindow(Base& base, Card& card, int32_t line) override
    {
        (void)vek::OpenCardWindow(base, &card, line > 0 ? CardFocus::Line : CardFocus::None, line, WindowOpen::Shown);
    }

    void BeginWebLink(TextWriter& writer, const char* cssClass) override
    {
        if (!vek::IsWebRequestActive() || (cssClass != nullptr && *cssClass != 0)) {
            NoteLinkServices::BeginWebLink(writer, cssClass);
            return;
        }
        String link;
        vek::BeginWebLink(link, WebLinkClass::None);
        writer.PutString(link);
    }

    void PutWebImagePath(TextWriter& writer, const char* file) override
    {
        if (!vek::IsWebRequestActive()) {
            NoteLinkServices::PutWebImagePath(writer, file);
            return;
        }
        vek::PutImagePath(writer, file);
    }
};

}  // namespace

void RegisterApplicationServices()
{
    static ApplicationModelServices services;
    Service<ModelServices>::Register(&services);
    static ApplicationNoteLinkServices links;
    Service<NoteLinkServices>::Register(&links);
    static ApplicationStatusWindowServices statusWindows;
    Service<StatusWindowServices>::Register(&statusWindows);
    static ApplicationTemplateWindows templateWindows;
    Service<TemplateWindows>::Register(&templateWindows);
    RegisterPreferenceTextAccess();
    RegisterCardChangeDialog();
}

}  // namespace vek
