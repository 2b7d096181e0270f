// BaseStatusWindow: the window (kind 8) every open base has: its file, its figures, and the watch over
// its file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "foundation/services/Service.h"
#include "model/base/ModelServices.h"

namespace vek {

class StatusWindowLink;

// What the file check asks of the program: its "CheckFiles" setting, whether its web service runs and
// whether it is busy. The program registers its answers; without it files are checked, no web service
// runs and nothing is busy.
class StatusWindowServices {
public:
    virtual ~StatusWindowServices();
    virtual bool CheckFilesEnabled();
    virtual bool IsWebServiceRunning();
    // True while the web service listens where other computers can reach it.
    virtual bool IsWebServiceOpenToNetwork();
    virtual bool IsApplicationBusy();
};

template <>
StatusWindowServices& Service<StatusWindowServices>::Headless();

// How often the file is checked while the program is idle.
constexpr int64_t kStatusFileCheckIntervalMs = 15000;
// The content of a status window.
constexpr int32_t kStatusWindowWidth = 260;
constexpr int32_t kStatusWindowHeight = 100;

// What a file check found and did.
enum class FileCheckResult : int32_t {
    Skipped = 0,    // not run (asking or answered, switched off, busy, progress, cancel)
    Unchanged = 1,  // the file's time is the one stored (or either is 0)
    Reopening = 2,  // a deferred reopen was queued without a question (web service, no changes)
    Asked = 3,      // the question was asked; its answer queued a close or a reopen, or kept the base
};

// Shows the base's file name as its title (with the file as its proxy), its file size, card and line
// counts and first and last card keys, the kind of its file, and under them where the analyses are; watches the file while idle (every
// 15 s) for changes made by another program. Closing it closes the base (after the base's own question). Without a display it
// exists hidden and never draws, so that a headless run serving the web reads a changed file again.
//
// The base owns the window through the link that CreateStatusWindow gives it: destroying the link
// (the base going) closes the window, and a window closed by the user asks the base to close.
class BaseStatusWindow final : public DocumentWindow {
public:
    BaseStatusWindow(Base& base, WindowOpen flags);
    ~BaseStatusWindow() override;

    // Idle ticks (17): the figures when stale, the file check when 15 s have passed.
    CommandTarget* Notify(int32_t code) override;
    // Changes 3 (a new name) and 6 (the modified mark) retitle the window and move its proxy to the
    // file, 8 (the file's kind) redraws the status icon and shows the proxy as that kind; the changes
    // of cards, components, dimensions, value fields and named objects, and 61 and 62 about the
    // base's own subsets (its memory use counts them), make the figures stale.
    void BaseChanged(const ChangeNotification& notification) override;
    // The document window's answer, then the base's own question in the same mode: a modified base
    // asks whether to save it.
    int32_t CanClose(CloseMode mode) override;
    void Draw() override;
    // New windows open beside it, so that its figures stay in view.
    bool KeepsUncovered() const override { return true; }
    // With a base that has cards, the card commands 2528-2530 over all of them.
    void UpdateMenus() override;
    // The card operations over every card of the base, once the card windows of the base agreed to
    // close: the transform and aggregate dialogs over all lines, and deleting every card (after
    // question 3208 with the card count when `ask` is set). Each leaves its message pending, and the
    // base unchanged, when it does not happen.
    void ChangeCards() override;
    void SummarizeCards() override;
    void DeleteCards(bool ask) override;
    // The commands `aggregate`, `transform` and `deleteData` on the base: the words go to the
    // operation's keyword parser (a refused one to `refused`); false when it did not complete.
    [[nodiscard]] bool RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                                        const std::function<void(const std::string&)>& refused);
    // Prints the base: its file name, its counts and one line per card (key and title), as many lines
    // a page as fit on it.
    void PrintPhase(PrintJob& job) override;

    // The file check as the idle tick runs it, at the time given (milliseconds of CurrentTimeMs).
    FileCheckResult CheckFile(int64_t nowMs);
    // Stores the file's time and size as the ones seen, and clears the answered mark.
    void StoreFileState();

    // Where the window draws, measured from its texts in its style so that no language cuts them:
    // the label column (x from labelLeft to labelRight) and the value column (values right-aligned
    // at valueRight) of its rows, one row every rowStep from firstRowTop; the file-kind icon and the
    // caption under it; the content is `width` wide, never narrower than kStatusWindowWidth.
    struct Layout {
        int32_t labelLeft = 0;
        int32_t labelRight = 0;
        int32_t valueLeft = 0;
        int32_t valueRight = 0;
        int32_t firstRowTop = 0;
        int32_t rowStep = 0;
        Rect icon;
        Rect caption;
        int32_t width = 0;
    };
    [[nodiscard]] Layout ComputeLayout() const;
    // The rows top to bottom, each a label text and its value's text (empty while the figures are
    // not valid): another row is one more entry.
    struct Row {
        int32_t label;
        std::string value;
    };
    [[nodiscard]] std::vector<Row> Rows() const;

    bool FiguresValid() const { return figuresValid; }
    bool IsAnswered() const { return answered; }
    int64_t LastCheckMs() const { return lastCheckMs; }
    int32_t StatusState() const { return statusState; }
    int64_t MemoryUse() const { return memoryUse; }
    int32_t CardCount() const { return cards; }
    int32_t LineCount() const { return lines; }
    const std::string& FirstCardKey() const { return firstCardKey; }
    const std::string& LastCardKey() const { return lastCardKey; }

    // The window of the base; null when it has none.
    static BaseStatusWindow* Find(const Base& base);
    // The model's link to a new status window of the base.
    static std::unique_ptr<BaseWindowLink> Create(Base& base, WindowOpen flags);

private:
    friend class StatusWindowLink;

    void ComputeFigures();
    // Widens the window when its texts need more than it has (a language, a large figure).
    void FitToLayout();
    // Asks the card windows of the base to close; false (cancel pending) when one stays open.
    [[nodiscard]] bool PrepareCardOperation();
    void Retitle();
    // The proxy: the base's file, shown as a block container, or as a text file for a plain text base
    // (save kind 5).
    void UpdateProxy();

    bool figuresValid = false;
    int64_t memoryUse = 0;
    int64_t fileSize = 0;
    int32_t cards = 0;
    int32_t lines = 0;
    std::string firstCardKey;
    std::string lastCardKey;
    int64_t lastCheckMs = 0;
    double storedFileTime = 0;
    int64_t storedFileSize = 0;
    bool asking = false;
    bool answered = false;
    int32_t statusState = 0;
    std::vector<std::string> printedLines;  // laid out in the print job's phase 1, dropped in phase 3
    int32_t printedLinesPerPage = 1;
    // The base's link to the window; null once the base let go of it (the base is going).
    StatusWindowLink* link = nullptr;
};

}  // namespace vek
