// DocumentWindow: the list of open document windows, titles, the owner rule, log lines and changes.
#include "docwindows/DocumentWindow.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "docwindows/strip/DimensionStripRows.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/TransferData.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/cards/Card.h"
#include "model/templates/Template.h"

namespace vek {

namespace {

// Head of the program-wide list of document windows, linked through nextOpen in order of
// construction: the constructor appends at the tail and the destructor unlinks.
DocumentWindow* firstOpenWindow = nullptr;

// Verb codes of the operation log (Base::LogOperation).
constexpr int32_t kLogOpening = 1;
constexpr int32_t kLogCalculated = 9;
constexpr int32_t kLogClosed = 15;

// Compares whole titles exactly. The window passed as `except` is skipped, so a window that is
// re-titled does not find its own current title taken.
bool TitleTaken(const std::string& title, const DocumentWindow* except)
{
    for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow()) {
        if (w != except && w->Title() == title)
            return true;
    }
    return false;
}

}  // namespace

const char* GetWindowKindName(DocumentKind kind)
{
    // Both lookups go through the kind table. A kind without a row gives null, as does a row whose
    // title text is 0.
    const KindRow* row = FindWindowKindRow(kind);
    return row != nullptr ? row->logName : nullptr;
}

const char* GetAnalysisKindTitle(DocumentKind kind)
{
    const KindRow* row = FindWindowKindRow(kind);
    return row != nullptr && row->titleText != 0 ? LoadText(row->titleText) : nullptr;
}

// The owner depends on how many bases are open. While one base is open, its windows stay
// top-level. With two or more, each window hangs under its base's status window. If that status
// window is not open, the answer is null too.
Window* GetOwnerForKind(Base* base, DocumentKind kind)
{
    if (base == nullptr || kind == DocumentKind::BaseStatus)
        return nullptr;
    if (Base::FirstBase() == base && base->NextBase() == nullptr)
        return nullptr;
    for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow()) {
        if (w->GetBase() == base && w->WindowKind() == DocumentKind::BaseStatus)
            return w;
    }
    return nullptr;
}

// The owner is computed from the base before the window joins the list. The tail walk costs one
// step per open window and keeps the list in construction order.
DocumentWindow::DocumentWindow(DocumentKind windowKind, const OriginSize& frame, Base* forBase, WindowOpen flags)
    : Window(1, frame, 0, GetOwnerForKind(forBase, windowKind), false), kind(windowKind), base(forBase)
{
    if (Has(flags, WindowOpen::Hidden | WindowOpen::DropEmpty))
        SetVisible(false);
    DocumentWindow** tail = &firstOpenWindow;
    while (*tail)
        tail = &(*tail)->nextOpen;
    *tail = this;
}

DocumentWindow::~DocumentWindow()
{
    // The window is unlinked only after PrepareDestruction, so it can still be found in the list
    // while that runs.
    PrepareDestruction();
    // Walking the link pointers, not the windows, unlinks the head and inner windows the same way.
    // A window not in the list is left alone.
    for (DocumentWindow** link = &firstOpenWindow; *link; link = &(*link)->nextOpen) {
        if (*link == this) {
            *link = nextOpen;
            break;
        }
    }
}

DocumentWindow* DocumentWindow::First() { return firstOpenWindow; }

int32_t DocumentWindow::OpenCount()
{
    int32_t count = 0;
    for (DocumentWindow* w = firstOpenWindow; w; w = w->nextOpen)
        ++count;
    return count;
}

Card* DocumentWindow::GetShownCard() const
{
    return kind == DocumentKind::Card ? static_cast<Card*>(shownObject) : nullptr;
}

void DocumentWindow::SetShownObject(void* object, Template* asTemplate)
{
    shownObject = object;
    shownTemplate = asTemplate;
}

void DocumentWindow::SetWindowTitle(const DocumentWindow* parent)
{
    const DocumentKind shownKind = kind;
    // The lambda captures the kind, not the window. Each evaluation of a title rule therefore
    // loads the kind's title again, and gets an empty string for a kind without one.
    const auto kindTitle = [shownKind] {
        const char* text = GetAnalysisKindTitle(shownKind);
        return std::string(text ? text : "");
    };
    if (parent) {
        // The parent's title as it stood; the kind's title in the language shown.
        SetTitleRule([parentTitle = parent->Title(), kindTitle] { return parentTitle + " >> " + kindTitle(); });
    } else if (shownTemplate && shownTemplate->NameCStr() && *shownTemplate->NameCStr()) {
        String path;
        shownTemplate->GetPathName(path);
        SetTitle(path.CStr());
    } else {
        // The number is the window's for good; the kind's title follows the language.
        int32_t number = 1;
        // Example: if "K 1" and "K 2" are titles of other open windows, number becomes 3. The
        // window's own title is excluded, so re-titling it keeps its number free.
        while (TitleTaken(kindTitle() + " " + std::to_string(number), this))
            ++number;
        SetTitleRule([number, kindTitle] { return kindTitle() + " " + std::to_string(number); });
    }
}

void DocumentWindow::RebuildPlatformTitle()
{
    std::string prefix;
    // Each owner's title is put in front, so the farthest owner comes first. A window owned by A,
    // which is owned by B, gets "B: A: " before its own title.
    for (Window* w = Owner(); w; w = w->Owner())
        prefix = w->Title() + ": " + prefix;
    platformTitle = prefix + Title();
}

void DocumentWindow::Log(int32_t verbCode)
{
    const char* name = GetWindowKindName(kind);
    // No line is logged without a base, after the base announced its closing, for a kind without a
    // log name, or when the base has no log handler.
    if (base == nullptr || baseGone || name == nullptr || base->LogHandler() == nullptr)
        return;
    base->LogOperation(name, Title().c_str(), verbCode);
}

void DocumentWindow::LogCalculated() { Log(kLogCalculated); }

void DocumentWindow::PostChange(int32_t code)
{
    if (base && !baseGone)
        base->HandleChange(ChangeRecord(code, base));
}

CommandTarget* DocumentWindow::Notify(int32_t code)
{
    // Log lines are written before Window::Notify handles the code. Changes are posted only after
    // it, once the strip has been updated.
    if (code == kNotifyOpened)
        Log(kLogOpening);
    else if (code == kNotifyClosing)
        Log(kLogClosed);
    // The front window's base is the one the menus show (the application rebuilds them for it).
    if ((code == kNotifyActivation || code == kNotifyTick) && base && IsActive() && Base::CurrentBase() != base)
        Base::SetCurrentBase(base);
    CommandTarget* answer = Window::Notify(code);
    UpdateStripOnNotice(code);
    if (code == kNotifyTitle)
        RebuildPlatformTitle();
    if (code == kNotifyClosing)
        PostChange(kChangeWindowClosing);
    else if (code == kNotifyOpened)
        PostChange(kChangeWindowOpened);
    return answer;
}

void DocumentWindow::BaseChanged(const ChangeNotification& notification)
{
    Window::BaseChanged(notification);
    const int32_t code = notification.record.code;
    // Only the window the change names logs the "Calculated" line. The others merely see the
    // change.
    if (code == kChangeWindowCalculated && notification.object == this)
        LogCalculated();
    UpdateStripOnChange(code);
    // A base opening or closing changes how many bases are open, so every other window re-applies
    // the owner rule and rebuilds the platform title that lists its owners.
    if ((code == kChangeBaseOpened || code == kChangeBaseClosing) && kind != DocumentKind::BaseStatus) {
        SetOwner(GetOwnerForKind(base, kind));
        RebuildPlatformTitle();
    }
    // Only the closing of the window's own base marks it gone. From then on Log, PostChange and
    // ListedValueFieldCount leave the base alone.
    if (code == kChangeBaseClosing && notification.record.base == base)
        baseGone = true;
}

bool DocumentWindow::ConfirmWithCount(int32_t textNumber, int64_t count)
{
    String text;
    text.AssignCStr(LoadText(textNumber));
    String number;
    number.AssignInt64(count);
    // Argument 0 of the loaded text receives the count. Delete is added first, so answer 0 means
    // delete.
    text.SubstituteArg(0, number);
    Message message;
    message.code = message::kConfirmDelete;
    message.AddText(text.CStr());
    message.AddNumber(text::kDelete);
    message.AddNumber(text::kCancel);
    message.owner = this;
    message.answer = 1;  // unattended: nothing is deleted
    return ReportMessage(message) == 0;
}

bool DocumentWindow::ConfirmCardCommand(int32_t command, int64_t count)
{
    String number;
    number.AssignInt64(count);
    Message message;
    // Any command other than countersign gets the sign question. The count goes in as text, and OK
    // (answer 0) confirms.
    message.code = command == kCommandCountersignCards ? message::kConfirmCountersignCards : message::kConfirmSignCards;
    message.AddText(number.CStr());
    message.AddNumber(text::kOk);
    message.AddNumber(text::kCancel);
    message.owner = this;
    message.answer = 1;  // unattended: nothing is signed
    return ReportMessage(message) == 0;
}

int32_t DocumentWindow::AcceptDrop(TransferData& package)
{
    // The window's panes and Window's own handling get the drop first. Only a file item left over
    // reaches the base import.
    if (int32_t taken = Window::AcceptDrop(package))
        return taken;
    TransferItem* file = package.FindItem(kTransferFile);
    if (base == nullptr || file == nullptr || !file->file)
        return 0;
    BringToFront();
    Activate();
    // What cannot be read stays pending and is reported after the drop, with the base as it was.
    (void)ReadIntoBase(file->file.get());
    return 1;
}

bool DocumentWindow::ReadIntoBase(const FilePath* file)
{
    if (base == nullptr)
        return false;
    // Without a file, the dialog picks one. A cancelled dialog answers false, as ImportWithDialog
    // does.
    if (file == nullptr)
        return ImportWithDialog(*base);
    return ImportBaseFile(*base, *file, nullptr, 0);
}

int32_t DocumentWindow::DoCommand(MenuItem& item)
{
    const int32_t command = item.CommandOrTextId();
    // Template commands are tried first and only with a base. The card range test relies on
    // 2528-2532 being consecutive.
    if (base != nullptr && DoTemplateCommand(command))
        return 1;
    if (base == nullptr || command < kCommandChangeCards || command > kCommandCountersignCards)
        return Window::DoCommand(item);
    // The operations act on what the window lists, so the list must be current first.
    (void)RecalculateIfNeeded(1);
    // When the recalculation left an error pending, the card command is dropped but still answered
    // as handled (1), so it does not reach Window::DoCommand.
    if (IsErrorPending())
        return 1;
    switch (command) {
    case kCommandChangeCards: ChangeCards(); break;
    case kCommandSummarizeCards: SummarizeCards(); break;
    case kCommandDeleteCards: DeleteCards(true); break;
    default: ApplyCardCommand(command); break;
    }
    return 1;
}

bool CloseCardWindowsOfCards(Base& base, const std::function<bool(const Card* card)>& listed)
{
    // Closing changes the list: start again from its head after every close.
    for (bool closed = true; closed;) {
        closed = false;
        for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow()) {
            if (w->GetBase() != &base || w->GetShownCard() == nullptr || !listed(w->GetShownCard()))
                continue;
            if (CommandTarget::CloseIfAllowed(w, CloseMode::Normal) == 0)
                return false;
            closed = true;
            break;
        }
    }
    return true;
}

void NotifyWindowsOfBase(const ChangeNotification& notification, Base* base)
{
    // The next window is read before BaseChanged, since the handler may close and destroy the
    // current one.
    for (DocumentWindow* w = DocumentWindow::First(); w;) {
        DocumentWindow* next = w->NextOpenWindow();
        if (w->GetBase() == base)
            w->BaseChanged(notification);
        w = next;
    }
    Application* application = Application::Get();
    if (!application)
        return;
    // After the document windows, only the application's children of the dialog-window kind hear
    // the change.
    for (Pane* p = application->FirstChild(); p; p = p->Next()) {
        if (p->Kind() == kKindDialogWindow)
            p->BaseChanged(notification);
    }
}

void NotifyAllDocumentWindows(const ChangeNotification& notification)
{
    // A broadcast has already reached the windows of every open base through their base; a second
    // delivery would have them recompute, or toggle, twice. A closing base has left the chain before
    // its broadcast: its windows hear it here.
    for (DocumentWindow* w = DocumentWindow::First(); w;) {
        DocumentWindow* next = w->NextOpenWindow();
        bool heardThroughBase = false;
        // A window is skipped when its base is any base in the open-base chain. Windows without a
        // base never match, so they always hear the broadcast.
        for (Base* open = Base::FirstBase(); open != nullptr && !heardThroughBase; open = open->NextBase())
            heardThroughBase = w->GetBase() == open;
        if (!heardThroughBase)
            w->BaseChanged(notification);
        w = next;
    }
}

void InvalidateAllWindows()
{
    for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow())
        w->Invalidate();
}

bool CloseWindowsOfBase(Base& base, CloseMode mode)
{
    // The search restarts from the head after each close. The status window is never chosen, so
    // the loop ends once only it is left.
    for (;;) {
        DocumentWindow* found = nullptr;
        for (DocumentWindow* w = DocumentWindow::First(); w && !found; w = w->NextOpenWindow()) {
            if (w->GetBase() == &base && w->WindowKind() != DocumentKind::BaseStatus)
                found = w;
        }
        if (!found)
            return true;
        if (!CommandTarget::CloseIfAllowed(found, mode))
            return false;
        // A window that agreed to close but is still listed (a deferred close) ends the loop with
        // false instead of being asked again and again.
        for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow()) {
            if (w == found)
                return false;  // it agreed but stayed open
        }
    }
}

DocumentWindow* FindWindowOfObject(const void* object)
{
    if (object == nullptr)
        return nullptr;
    for (DocumentWindow* w = DocumentWindow::First(); w; w = w->NextOpenWindow()) {
        // Pointer identity only: two windows over equal but distinct objects do not match.
        if (w->ShownObject() == object)
            return w;
    }
    return nullptr;
}

void FormatByteSize(String& out, int64_t bytes)
{
    // Worked examples: 0 gives "0" with the kilobyte unit; 999 gives "999" bytes; 1000 gives
    // 1000/1024 = 0.98, shown as "1.0" KB; 10240 gives "10" KB; 1024000 gives 0.98, shown as "1.0"
    // MB.
    if (bytes < 0) {
        out.AppendCStr("-");
        return;
    }
    // 48 bytes hold any int64 and any quotient formatted here.
    char number[48];
    int32_t unit = text::kUnitKilobytes;
    if (bytes == 0) {
        std::snprintf(number, sizeof number, "0");
    } else if (bytes < 1000) {
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(bytes));
        unit = text::kUnitBytes;
    } else if (bytes < 10240) {
        std::snprintf(number, sizeof number, "%.1f", static_cast<double>(bytes) / 1024.0);
    } else if (bytes < 1024000) {
        std::snprintf(number, sizeof number, "%.0f", static_cast<double>(bytes) / 1024.0);
    } else if (bytes < 104857600) {
        std::snprintf(number, sizeof number, "%.1f", static_cast<double>(bytes) / 1048576.0);
        unit = text::kUnitMegabytes;
    } else if (bytes < 1048576000) {
        std::snprintf(number, sizeof number, "%.0f", static_cast<double>(bytes) / 1048576.0);
        unit = text::kUnitMegabytes;
    } else {
        // Gigabytes get 2 decimals below 10 GiB, 1 below 100 GiB, else none. Example: 1048576000 /
        // 1073741824 = 0.977, shown as "0.98".
        int decimals = bytes < 10737418240LL ? 2 : bytes < 107374182400LL ? 1 : 0;
        std::snprintf(number, sizeof number, "%.*f", decimals, static_cast<double>(bytes) / 1073741824.0);
        unit = text::kUnitGigabytes;
    }
    // The formatted number passes through WithDisplayDecimal before the blank and the unit's text.
    out.AppendCStr(WithDisplayDecimal(number).c_str());
    out.AppendCStr(" ");
    out.AppendCStr(LoadText(unit));
}

const char* GetColourName(int32_t colourIndex)
{
    struct ColourName {
        int32_t index;
        int32_t text;
    };
    static constexpr ColourName kNames[] = {
        {0, 2400},  {4, 2401},  {6, 2402},  {8, 2403},  {10, 2404}, {11, 2405}, {12, 2406}, {13, 2412}, {14, 2407},
        {15, 2411}, {16, 2413}, {17, 2416}, {18, 2415}, {19, 2414}, {20, 2410}, {21, 2408}, {22, 2409},
    };
    // Linear search of the table. An index missing from it, such as 1 or 5, answers null.
    for (const ColourName& name : kNames) {
        if (name.index == colourIndex)
            return LoadText(name.text);
    }
    return nullptr;
}

int32_t DocumentWindow::ListedValueFieldCount() const
{
    // Without a base, or once the base announced its closing, the count is 0, so nothing reads a
    // freed base.
    return base != nullptr && !baseGone ? base->ValueCount() : 0;
}

int32_t GetItemIdOfRequest(int32_t requestCode, int32_t dimension, int32_t row)
{
    switch (requestCode) {
    // Example: code 37 for row 2 gives item 69, and code 16 for dimension 0 gives item 1.
    case 15:
    case 16: return dimension + 1;
    case 35: return 65;
    case 36: return 66;
    case 37: return row + 67;
    case 61:
    case 62: return 3133;
    default: return 0;
    }
}

bool AskTruncateText(std::string& text, int32_t maxLength, Window* object)
{
    // The comparison is done in 64 bits, so a long text is not misread when its size is converted.
    if (static_cast<int64_t>(text.size()) <= maxLength)
        return true;
    Message message;
    message.code = message::kTextTooLong;
    // The preview is at most 32 bytes. Since the text is longer than maxLength, text[shown] is in
    // range. The loop steps back over UTF-8 continuation bytes (10xxxxxx), so the preview never
    // ends inside a character.
    size_t shown = static_cast<size_t>(std::min(maxLength, 32));
    while (shown > 0 && (static_cast<uint8_t>(text[shown]) & 0xC0) == 0x80)
        --shown;
    message.AddTextBytes(text.data(), static_cast<int32_t>(shown));
    message.AddText(std::to_string(maxLength).c_str());
    message.AddNumber(text::kOk);
    message.AddNumber(text::kCancel);
    message.owner = object;
    message.answer = 1;  // unattended: nothing is cut, and the caller stops
    int32_t answer = ReportMessage(message);
    if (answer == 1)
        return false;
    if (answer == 0) {
        size_t cut = static_cast<size_t>(maxLength);
        // text[cut] is the first byte dropped. Stepping back while it is a continuation byte keeps
        // whole characters. The result can be up to 3 bytes shorter than maxLength, e.g. 98 bytes
        // when a 3-byte character starts at byte 98 and maxLength is 100.
        while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return true;
}

int32_t AskSaveChanges(Window* owner, int32_t code, const char* name, SaveChangesButtons buttons)
{
    Message message;
    message.code = code;
    message.AddText(name);
    // The order the buttons are added in sets the answers. In the New layout, Discard is third and
    // answers 2, the same as "close without saving".
    if (buttons == SaveChangesButtons::New) {
        // A new object's first button saves it: it says so (text 714 names the copy of a stored one).
        message.AddNumber(text::kSaveObject);
        message.AddNumber(text::kCancel);
        message.AddNumber(text::kDiscardNewObject);
    } else {
        message.AddNumber(text::kSaveObject);
        message.AddNumber(text::kCancel);
        message.AddNumber(text::kCloseWithoutSaving);
        if (buttons == SaveChangesButtons::Stored)
            message.AddNumber(text::kDuplicateButton);
    }
    message.owner = owner;
    // Unattended, the question answers 0, which is Save.
    message.answer = 0;
    return ReportMessage(message);
}

}  // namespace vek
