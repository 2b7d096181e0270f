// ModelServices: what the model needs of windows, dialogs and the application, with headless defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/services/Service.h"
#include "model/templates/KindTable.h"

namespace vek {

class Base;
class BitSet;
struct Card;
class DerivedTemplates;
class DimensionImportSetupBase;
class FilePath;
class String;
class Subset;
class Template;
class TextWriter;
struct ChangeRecord;
struct StampedText;
enum class CloseMode : int32_t;

// The card operations of the command language over the lines a window shows: `aggregate`,
// `transform`, and `deleteData` (the window's cards deleted without a question).
enum class CardOperation : int32_t { Aggregate, Transform, Delete };

// A window of a base as the model sees it (the status window, the info window). The window layer
// derives from it; destroying the link closes the window.
class BaseWindowLink {
public:
    virtual ~BaseWindowLink();
    // Brings the window to the front.
    virtual void Activate(int32_t flags);
    // The commands' card operations over what the window stands for (the status window: every card of
    // the base), as TemplateWindowLink::RunCardOperation. A window without card operations answers
    // false and leaves nothing pending.
    [[nodiscard]] virtual bool RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                                const std::function<void(const std::string&)>& refused);
};

// An analysis window as the commands, the XML interface and the web pages drive it without a display:
// they recompute it, write its export or a web page of it, and close it again. The analysis windows
// derive from it; destroying the link closes the window.
class TemplateWindowLink : public BaseWindowLink {
public:
    ~TemplateWindowLink() override;
    // Computes when the result is out of date, or always when forced. A failed run leaves its message
    // pending.
    virtual void Recalculate(bool force) = 0;
    virtual std::string WindowTitle() const = 0;
    // Exports into the file in the format of the window's export options; flags bit 0 appends.
    // False when the file could not be written (the reason pending).
    [[nodiscard]] virtual bool ExportToFile(const FilePath& path, int32_t flags) = 0;
    // The window's XML-like result (the "<VEK-..." element, no declaration) into the writer.
    virtual void WriteXmlResult(TextWriter& writer) = 0;
    // The web user's filter ("SG") narrows the result; the result is out of date afterwards.
    virtual void SetWebUserFilter(const char* filter) = 0;
    // Only the lines set in `admitted` (line pool indices) are listed, besides what the template and
    // the web user's filter admit: the narrowing a page's query adds. Out of date afterwards.
    virtual void NarrowWebLines(const BitSet& admitted) = 0;
    // A web user without the cards right sees no card's contents (groups, lines, notes, signatures)
    // and no links to the cards' pages. Out of date afterwards.
    virtual void HideWebCardContents() = 0;
    // A web user without the card-notes right ("CN") sees no card's notes. Out of date afterwards.
    virtual void HideWebCardNotes() = 0;
    // A web user without the drill right ("BD") is given no drill links. Out of date afterwards.
    virtual void HideWebDrillLinks() = 0;
    // The page's code path (the text after the page field's "=": the base's and the template's link
    // codes); nothing by default, for the windows that read more of it.
    virtual void ApplyWebPath(std::string_view) {}
    // The pages of the result on the web, and page p of them (the page numbers of the "page" field)
    // with sort links made from the page's address.
    virtual int32_t WebPageCount() = 0;
    virtual void WriteWebPage(TextWriter& writer, int32_t page, std::string_view pageAddress) = 0;
    // The commands "aggregate" and "transform" over the window's shown card lines: each word goes to
    // the operation's keyword parser (a word it refuses is handed to `refused`), then the operation
    // runs as one change of the base. False when it did not complete (its message pending).
    [[nodiscard]] bool RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                        const std::function<void(const std::string&)>& refused) override = 0;
};

// The progress display of long base operations (releasing card texts, reading and writing files).
class ProgressDisplay {
public:
    virtual ~ProgressDisplay();
    // A step caption by text number.
    virtual void SetStep(int32_t textNumber);
    virtual void SetTotal(int64_t total);
    virtual void SetCount(int64_t count);
};

// The windows of a base that ModelServices::OpenBaseWindow opens are document window kinds of the
// kind table: Subset (for a new global subset), Card (for a new card), DimensionEditor (of the
// dimension the argument names), WebUsers, TimeScale, Macro, SaveSetup and ImportSetup (each for a new
// object) and XmlInterface. The info window has its own call.
using BaseWindowKind = DocumentKind;

// What ModelServices::ImportDimensionFile did.
enum class DimensionImportResult : int32_t {
    NotAvailable = 0,  // no dimension editors here: nothing was read
    Imported = 1,      // the file went through the dimension's editor (its messages reported there)
    Failed = 2,        // the file could not be read or no editor could be made (error pending)
};

// Kinds of PostDeferredTask.
// The base is read again from its file (its status window queues it when another program changed the
// file): the file is read into a base of its own first, and the old base closes only when that worked.
constexpr int32_t kTaskReopenBase = 0;   // argument: the Base to read again
constexpr int32_t kTaskCloseDocument = 1;  // argument: the Base to close
constexpr int32_t kTaskQuit = 2;

// What the model needs of the layers above it (windows, dialogs, menus, the application, the file
// layer). The application registers its implementation at start-up (Service<ModelServices>); until
// then, and in every run without a display, the headless services answer: no windows, questions take the answer that
// destroys nothing, and deferred tasks wait in a queue until RunDeferredTasks.
class ModelServices {
public:
    virtual ~ModelServices();

    // --- Document windows --------------------------------------------------------------------------
    // The base's status window, made by the base's constructor (may be null).
    virtual std::unique_ptr<BaseWindowLink> CreateStatusWindow(Base& base) = 0;
    // Opens a new info window of the base (kind 9); null when none can be shown. The window layer
    // owns it and calls Base::ForgetInfoWindow when it closes.
    virtual BaseWindowLink* OpenBaseInfoWindow(Base& base, int32_t flags) = 0;
    // Asks the base's document windows (except its status window) whether they may close.
    virtual bool CanCloseBaseWindows(Base& base, CloseMode mode) = 0;
    // Passes a change to every open document window of the base (the last receiver step).
    virtual void NotifyBaseWindows(const ChangeRecord& record, Base& base) = 0;
    // Passes a broadcast change to all document windows.
    virtual void NotifyAllWindows(const ChangeRecord& record) = 0;
    // Opens a window of a kind for the base, new where the kind edits a new object; false when none
    // can be shown.
    virtual bool OpenBaseWindow(Base& base, BaseWindowKind windowKind, int32_t argument) = 0;
    // Deletes the object of the front window after the user confirms, when the front window shows
    // an object of the base of the kind the command deletes; false when it does not.
    virtual bool DeleteFrontWindowObject(Base& base, int32_t command) = 0;
    // A progress display of a kind (5: releasing card texts) for the base; never null.
    virtual std::unique_ptr<ProgressDisplay> OpenProgress(int32_t kind, Base* base) = 0;
    // The window factory: the analysis window of a template of kinds 1-5 (TemplateTree::Open gives
    // its origin and flags: 2 bring an open window forward, 4 reopen, 8 skip the search for an open
    // window, 16 drop a window whose result is empty); null when none is made.
    virtual TemplateWindowLink* OpenTemplateWindow(Template& node, Template* origin, int32_t flags) = 0;
    // Prints the window's pages (the command `print`, after it recomputed the window): on a display
    // to the printer without a dialog, without one into a PDF file. Answers the pages printed, 0 when
    // none were (the reason pending when there was one), -1 when windows cannot be printed here.
    virtual int32_t PrintTemplateWindow(TemplateWindowLink& window) = 0;
    // Opens (or brings forward) the subset's window and counts it; flags as for templates: 4 puts the
    // subset of an open window back as the window opened, 8 always makes a new window, 16 drops a
    // new window that counts no card (true, nothing opened). False where there are no subset windows
    // (nothing opened, no error) or with the reason pending.
    virtual bool OpenSubsetWindow(Subset& subset, int32_t flags);
    // The commands' card operations over a subset's cards, through its window (opened hidden for the
    // command and closed again when it was not open before). False where there are no subset windows
    // (nothing pending) or when the operation did not complete (its message pending).
    [[nodiscard]] virtual bool RunSubsetCardOperation(Subset& subset, CardOperation operation,
                                                      const std::vector<std::string>& words,
                                                      const std::function<void(const std::string&)>& refused);
    // Asks every open card window of the base whose card `listed` names to close, asking about unsaved
    // changes; false as soon as one refuses or stays open. True where there are no card windows.
    [[nodiscard]] virtual bool CloseCardWindows(Base& base, const std::function<bool(const Card& card)>& listed);

    // --- Dialogs and menus -------------------------------------------------------------------------
    // Asks the user which component of d a typed text means; the root d when none is given.
    virtual uint32_t RunUnknownComponentDialog(Base& base, int32_t d, const char* text, int32_t length) = 0;
    // The password dialog: asks for the password of the base (null for none) with the prompt text's
    // number. 0 when cancelled; otherwise the answer bits (bit value 2: remember the password in the
    // keychain) with the entered text in `out`.
    virtual int32_t AskPassword(Base* base, String& out, int32_t promptText) = 0;
    // Sets the base-level menu items for the current base (the save item enabled when modified).
    virtual void EnableBaseMenus(Base& base, bool saveEnabled) = 0;
    // The current base changed (null: none); menus built from its named objects are rebuilt.
    virtual void CurrentBaseChanged(Base* base) = 0;

    // --- Application -------------------------------------------------------------------------------
    // Today's date and the user's 3-character code; false when no code is known.
    virtual bool GetUserStamp(StampedText& stamp) = 0;
    // Sets the user code of the run (the command "signature"); false when it was not taken, or no
    // application keeps one.
    virtual bool SetUserCode(std::string_view code) = 0;
    // Queues work for the main loop (kTaskCloseDocument, kTaskQuit).
    virtual void PostDeferredTask(int32_t kind, void* argument) = 0;
    // True while a web request is being answered.
    virtual bool IsWebRequestActive() = 0;
    // The templates derived for the web request being answered (Template::DeriveTemplate); null outside
    // a request, and then nothing is derived.
    virtual DerivedTemplates* WebDerivedTemplates() = 0;
    // The command "webvekserver": mode 1 switches the web service on, 2 off, 0 leaves it; a port
    // other than 0 becomes its port; then the service is restarted. False when no web service
    // exists to control.
    virtual bool ControlWebService(int32_t mode, int32_t port) = 0;

    // --- File layer --------------------------------------------------------------------------------
    // Saves the base to its file; false when saving failed or was cancelled.
    virtual bool SaveBase(Base& base) = 0;
    // A new import setup with the defaults for dimension d of the base; null when none can be made.
    virtual std::unique_ptr<DimensionImportSetupBase> NewDimensionImportSetup(Base& base, int32_t d) = 0;
    // The command `import -dim`: the file's components into dimension d, through a quietly opened
    // dimension editor that applies them when they are clean.
    virtual DimensionImportResult ImportDimensionFile(Base& base, int32_t d, const char* path) = 0;
};

// The services without a display.
class HeadlessModelServices : public ModelServices {
public:
    HeadlessModelServices() = default;
    ~HeadlessModelServices() override;

    std::unique_ptr<BaseWindowLink> CreateStatusWindow(Base& base) override;
    BaseWindowLink* OpenBaseInfoWindow(Base& base, int32_t flags) override;
    bool CanCloseBaseWindows(Base& base, CloseMode mode) override;
    void NotifyBaseWindows(const ChangeRecord& record, Base& base) override;
    void NotifyAllWindows(const ChangeRecord& record) override;
    // No windows: nothing is opened or deleted.
    bool OpenBaseWindow(Base& base, BaseWindowKind windowKind, int32_t argument) override;
    bool DeleteFrontWindowObject(Base& base, int32_t command) override;
    std::unique_ptr<ProgressDisplay> OpenProgress(int32_t kind, Base* base) override;
    // Null: no window without a display.
    TemplateWindowLink* OpenTemplateWindow(Template& node, Template* origin, int32_t flags) override;
    // -1: nothing prints without the window layer.
    int32_t PrintTemplateWindow(TemplateWindowLink& window) override;
    // The root: nobody can be asked.
    uint32_t RunUnknownComponentDialog(Base& base, int32_t d, const char* text, int32_t length) override;
    // 0: nobody can be asked, as if the dialog was cancelled.
    int32_t AskPassword(Base* base, String& out, int32_t promptText) override;
    void EnableBaseMenus(Base& base, bool saveEnabled) override;
    void CurrentBaseChanged(Base* base) override;
    bool GetUserStamp(StampedText& stamp) override;
    // False: without the application there is no user code.
    bool SetUserCode(std::string_view code) override;
    void PostDeferredTask(int32_t kind, void* argument) override;
    bool IsWebRequestActive() override;
    // Null: no web request is answered here.
    DerivedTemplates* WebDerivedTemplates() override;
    // False: only the program has a web service.
    bool ControlWebService(int32_t mode, int32_t port) override;
    // Without a file layer nothing can be saved.
    bool SaveBase(Base& base) override;
    // Without a file layer there are no import setups.
    std::unique_ptr<DimensionImportSetupBase> NewDimensionImportSetup(Base& base, int32_t d) override;
    // Without the editors a dimension import is not available.
    DimensionImportResult ImportDimensionFile(Base& base, int32_t d, const char* path) override;

    // Runs the queued tasks in order: kTaskCloseDocument deletes the base when it is still open,
    // kTaskQuit sets QuitRequested.
    void RunDeferredTasks();
    bool QuitRequested() const { return quitRequested; }
    int32_t QueuedTasks() const { return static_cast<int32_t>(tasks.size()); }

private:
    struct Task {
        int32_t kind;
        void* argument;
    };
    std::vector<Task> tasks;
    bool quitRequested = false;
};

// The services without a display (HeadlessModelServices).
template <>
ModelServices& Service<ModelServices>::Headless();

// The model layer's start-up step: registers its implementations of lower layers' hooks (the lookup
// through which date expressions find the periods of a base's own time scales).
void RegisterModelLayerServices();

// Passes a change to every open base (Base::HandleChange) and then to all document windows.
void BroadcastChange(const ChangeRecord& record);
// The task kTaskCloseDocument: deletes the base when it is still open (a base closed meanwhile is
// not touched); answers whether it was.
bool DeleteBaseIfOpen(void* base);
// GetUserStamp of the current services.
bool GetUserStamp(StampedText& stamp);
// PostDeferredTask of the current services.
void PostDeferredTask(int32_t kind, void* argument);

}  // namespace vek
