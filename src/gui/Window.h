// Window: the pane that owns a platform window, its placement, keyboard focus, dispatch and modal run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gui/Pane.h"
#include "gui/PlatformWindow.h"
#include "gui/PrintJob.h"
#include "platform/events/ActionThreads.h"

namespace vek {

class PushButton;
class WindowMenuItem;

// Kind of plain windows and dialogs (kind 3): centred when placed, focus their first control, do
// not close from their close box.
constexpr int32_t kKindDialogWindow = 3;

// A window of the application: always its child, placed on the screen when made. It keeps the
// keyboard focus (the focused control) and the focus ring, dispatches mouse-downs and wheel turns to
// the pane under the pointer, handles Tab, Return, Enter and Escape, and can run modally.
class Window : public Pane {
public:
    // frame is {top, left, height, width} on the screen; a zero position asks for placement (centred
    // for kind 3, staggered otherwise), a zero size for the whole available area. With finish, the
    // constructor finishes construction (a derived class passes false and finishes itself).
    Window(int32_t kind, const OriginSize& frame, int32_t options, Window* owner, bool finish);
    ~Window() override;

    CommandTarget* Notify(int32_t code) override;
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    int32_t Click(InputEvent& event, Pane* pane) override;
    int32_t KeyDown(InputEvent& event, Pane* pane) override;
    int32_t CanClose(CloseMode mode) override;
    void GetContentRect(Rect& rect) override;
    int32_t CanActivate() override { return IsVisible() ? 1 : 0; }
    void BringToFront() override;
    void CalcVisibleRegion() override;
    void UpdateVisibleRegions(bool force) override;
    void BoundsChanged(int32_t dx, int32_t dy, int32_t dw, int32_t dh) override;
    void ClipToShape(Region& region) override;
    void ClipRegion(Region& region) override;

    // Mouse and wheel entry points (points in content coordinates). Answers whether taken.
    int32_t DispatchMouseDown(InputEvent& event);
    int32_t DispatchWheel(InputEvent& event, int32_t delta);

    // The keyboard focus.
    Control* FocusedControl() const { return focusedControl; }
    void SetFocusedControl(Control* control) { focusedControl = control; }
    void ClearFocusedControl();
    bool IsFocusShown() const { return focusShown; }
    void HideFocusRing();
    void FocusFirstControl();

    // Dialog buttons: the first push button along the focus chain with the default (cancel) flag, or
    // whose label begins with the character (case-insensitive); null when there is none.
    PushButton* FindDefaultButton();
    PushButton* FindCancelButton();
    PushButton* FindButtonByInitial(uint32_t codePoint);
    // CloseMode::PressDefault presses the default button, WindowsOnly the cancel button; 1 when one
    // was pressed.
    int32_t EndModalWithButton(CloseMode mode);
    // OK (700, the default button) and Cancel (701) in the bottom-right corner; answers OK.
    PushButton* AddDialogButtons(int32_t buttonOptions);

    // Title. A title set as characters stays as it was given; one made of interface texts is given as
    // the rule that makes it (by text number, or composed by a function of the window's own state),
    // which makes it again whenever the language changes, so that every open window reads as a
    // window opened in the new language would.
    void SetTitle(const char* text);
    void SetTitleById(int32_t textId);
    void SetTitleRule(std::function<std::string()> rule);
    const std::string& Title() const { return title; }
    // The mark that the window's document has changes not saved (the window system shows it with the
    // title).
    void SetModifiedMark(bool modified);
    bool ModifiedMark() const { return platformWindow->modified; }
    // The file the window stands for and the kind of file it is shown as (kFileKind... flags of
    // FileKindSniffer): the window system shows them with the title. An empty path and kind 0 take
    // the proxy away.
    void SetProxyFile(std::string_view path, uint32_t kind);
    const std::string& ProxyPath() const { return platformWindow->proxyPath; }
    uint32_t ProxyKind() const { return platformWindow->proxyKind; }

    // Update region (window coordinates) and drawing.
    const Region& UpdateRegion() const { return platformWindow->updateRegion; }
    void AddToUpdateRegion(const Region& region);
    // Draws the region (window coordinates) now, children included, and takes it out of the update.
    void RedrawNow(const Region& region);
    // Draws whatever waits in the update region, and what that drawing invalidated in turn.
    void Update();
    // The content's picture as PNG bytes (the whole window redrawn first).
    std::string RenderPng();
    PlatformWindow& Platform() { return *platformWindow; }

    // Printing: asks the main thread to print the window (mode 0 with the print dialog) and returns
    // once the job ended; a second request waits for the first. Nothing starts while an error is
    // pending. Called on the main thread itself, which cannot wait for its own loop, the job runs at
    // once to its end. Answers how the job ended; `served` is false when the request could not be
    // served at all.
    PrintResult PostPrintRequest(int32_t mode);
    PrintJob* CurrentPrintJob() const { return printJob.get(); }
    // The window lays out its pages (phase 1: sets the page count) and draws the current page into the
    // focused page (phase 2); the base prints nothing.
    virtual void PrintPhase(PrintJob& job);

    // The window's entry in the Window menu while it is shown (WindowMenuItem); null when none.
    WindowMenuItem* WindowMenuEntry() const { return windowMenuEntry; }
    void SetWindowMenuEntry(WindowMenuItem* entry) { windowMenuEntry = entry; }
    // The entry went with its menu.
    void ForgetWindowMenuItem(const WindowMenuItem& entry)
    {
        if (windowMenuEntry == &entry)
            windowMenuEntry = nullptr;
    }

    // Owner, modal run.
    Window* Owner() const { return owner; }
    void SetOwner(Window* window);
    // A window whose settings hold for the whole program (the preferences) keeps its owner for its
    // place on the screen, but its displayed title names no owner's document.
    void SetTitleNamesOwner(bool names) { titleNamesOwner = names; }
    bool TitleNamesOwner() const { return titleNamesOwner; }
    // Runs the window modally until EndModal; answers at once (pressing the default button when there
    // is one) when the window is invisible, or unattended and not always interactive.
    void RunModal();
    void EndModal();
    bool IsModal() const { return modal; }
    static Window* FirstModalWindow();
    Window* NextModal() const { return nextModal; }
    bool alwaysInteractive = false;

    // A window that new staggered windows open beside rather than over, where the screen leaves room
    // (a base's status window).
    virtual bool KeepsUncovered() const { return false; }

    // The global point where the next staggered or centred window is placed around.
    static void SetPlacementPoint(Point global);
    static bool FocusByClick();

private:
    void Place(OriginSize& frame);
    PushButton* FindButton(bool (*matches)(const PushButton& button, uint32_t key), uint32_t key);
    void FlashKeyButton(PushButton& button);

    std::unique_ptr<PlatformWindow> platformWindow;
    std::unique_ptr<PrintJob> printJob;
    // Shows the text as the window's title (the rule, if any, stays).
    void ShowTitle(std::string text);

    std::string title;
    std::function<std::string()> titleRule;
    int32_t options = 0;
    Window* owner = nullptr;
    bool titleNamesOwner = true;
    WindowMenuItem* windowMenuEntry = nullptr;
    Window* nextModal = nullptr;
    bool modal = false;
    ModalLoop modalLoop;
    Control* focusedControl = nullptr;
    bool focusShown = false;
    bool keyButtonFlashing = false;
    int64_t lastInputTime = 0;
};

}  // namespace vek
