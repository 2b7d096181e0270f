// BaseStatusWindow: placement, the figures, the file check and the drawing.
#include "basewindows/status/BaseStatusWindow.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "basewindows/progress/ProgressWindow.h"
#include "basewindows/info/BaseInfoFigures.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/services/Clock.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/FormLayout.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "platform/FileKindSniffer.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"

namespace vek {

StatusWindowServices::~StatusWindowServices() = default;
bool StatusWindowServices::CheckFilesEnabled() { return true; }
bool StatusWindowServices::IsWebServiceRunning() { return false; }
bool StatusWindowServices::IsWebServiceOpenToNetwork() { return false; }
bool StatusWindowServices::IsApplicationBusy() { return false; }

template <>
StatusWindowServices& Service<StatusWindowServices>::Headless()
{
    static StatusWindowServices services;
    return services;
}

// The base's hold on its status window. The window is a child of the application like every window;
// the link only closes it when the base goes, and the window clears the link when it goes first.
class StatusWindowLink final : public BaseWindowLink {
public:
    explicit StatusWindowLink(BaseStatusWindow& shown) : window(&shown) { shown.link = this; }
    ~StatusWindowLink() override
    {
        if (window == nullptr)
            return;
        window->link = nullptr;
        delete window;
    }
    void Activate(int32_t) override
    {
        if (window != nullptr && window->IsVisible())
            window->Activate();
    }
    bool RunCardOperation(CardOperation operation, const std::vector<std::string>& words,
                          const std::function<void(const std::string&)>& refused) override
    {
        return window != nullptr && window->RunCardOperation(operation, words, refused);
    }

    BaseStatusWindow* window;
};

namespace {

// Labels at the left and values right-aligned beside them, one row every 15 pixels; the value column
// is at least as wide as the figures of a large base need, the icon 25 pixels right of it.
constexpr int32_t kStatusLabelLeft = 10;
constexpr int32_t kStatusFirstRowTop = 7;
constexpr int32_t kStatusRowStep = 15;
constexpr int32_t kStatusRowHeight = 14;
constexpr int32_t kStatusLeastValueWidth = 114;
constexpr int32_t kStatusLineTop = 82;
constexpr int32_t kStatusIconTop = 18;
constexpr int32_t kStatusIconSide = 32;
constexpr int32_t kStatusIconGap = 25;
constexpr int32_t kStatusCaptionGap = 10;
constexpr int32_t kStatusCaptionHeight = 14;
constexpr int32_t kStatusRightMargin = 2;
// A new window's place is free when no status window lies this close to it.
constexpr int32_t kStatusPlaceSlack = 12;
constexpr int32_t kStatusTitleBarHeight = 22;
constexpr int32_t kStatusPlaceStep = 272 + 2 * kStatusTitleBarHeight;
// The states of the status icon (the kind of the base's file: Base::SaveKind).
constexpr int32_t kStatusContainer = 2;
constexpr int32_t kStatusTextFile = 5;
// The buttons of the file-changed question, in their order.
constexpr int32_t kAnswerKeep = 0;
constexpr int32_t kAnswerClose = 1;
constexpr int32_t kAnswerReopen = 2;
constexpr int32_t kStatusPrintLineHeight = 18;

bool IsNearStatusPlace(const Window& window, int32_t top, int32_t left)
{
    const OriginSize frame = window.Frame();
    return frame.top > top - kStatusPlaceSlack && frame.top < top + kStatusPlaceSlack &&
           frame.left > left - kStatusPlaceSlack && frame.left < left + kStatusPlaceSlack;
}

// The top-left corner below the menu bar, or the first place down from it that no open status
// window takes; the corner again when the next place would leave the screen.
OriginSize StatusWindowPlace()
{
    const Rect area = Service<WindowSystem>::Get().AvailableScreenArea(Point{0, 0});
    const int32_t left = area.left + 4;
    const int32_t first = area.top + kStatusTitleBarHeight;
    for (int32_t top = first; top + kStatusWindowHeight <= area.bottom; top += kStatusPlaceStep) {
        bool taken = false;
        for (DocumentWindow* w = DocumentWindow::First(); w != nullptr && !taken; w = w->NextOpenWindow())
            taken = w->WindowKind() == DocumentKind::BaseStatus && IsNearStatusPlace(*w, top, left);
        if (!taken)
            return OriginSize{int16_t(top), int16_t(left), kStatusWindowHeight, kStatusWindowWidth};
    }
    return OriginSize{int16_t(first), int16_t(left), kStatusWindowHeight, kStatusWindowWidth};
}

// A count with the thousands separator, or "-" for none.
std::string StatusCount(int64_t count)
{
    if (count <= 0)
        return "-";
    NumberFormat format;
    format.mode = NumberMode::Fixed;
    format.decimals = 0;
    char buffer[kMaxNumberTextBytes + 1];
    char* cursor = buffer;
    CursorPutDouble(cursor, double(count), format);
    return std::string(buffer, size_t(cursor - buffer));
}

void DrawStatusValue(const Rect& rect, const std::string& text)
{
    const int32_t width = MeasureTextWidth(text.c_str(), int32_t(text.size()));
    Rect placed = rect;
    placed.left = ClampCoordinate(std::max<int32_t>(rect.left, rect.right - width - 1));
    DrawTextInRect(placed, text);
}

uint32_t StatusProxyKind(int32_t saveKind)
{
    // A plain text base is shown as a text file; every other base is saved as a block container.
    return saveKind == kStatusTextFile ? kFileKindBaseText : kFileKindContainer;
}

}  // namespace

BaseStatusWindow::BaseStatusWindow(Base& base, WindowOpen flags)
    : DocumentWindow(DocumentKind::BaseStatus, StatusWindowPlace(), &base, flags)
{
    SetShownObject(&base, nullptr);
    Retitle();
    statusState = base.SaveKind();
    UpdateProxy();
    lastCheckMs = CurrentTimeMs();
    StoreFileState();
    FinishConstruction();
    FitToLayout();
}

std::vector<BaseStatusWindow::Row> BaseStatusWindow::Rows() const
{
    String size;
    FormatByteSize(size, fileSize);
    const bool shown = figuresValid;
    return {
        {text::kBaseInfoFileSizeShort, shown ? std::string(size.CStr()) : std::string()},
        {text::kBaseInfoCards, shown ? StatusCount(cards) : std::string()},
        {text::kBaseInfoLines, shown ? StatusCount(lines) : std::string()},
        {text::kBaseInfoFirstCard, shown ? firstCardKey : std::string()},
        {text::kBaseInfoLastCard, shown ? lastCardKey : std::string()},
    };
}

BaseStatusWindow::Layout BaseStatusWindow::ComputeLayout() const
{
    const TextStyle& style = GetTextStyle();
    Layout layout;
    layout.labelLeft = kStatusLabelLeft;
    layout.firstRowTop = kStatusFirstRowTop;
    layout.rowStep = kStatusRowStep;
    int32_t labelWidth = 0;
    int32_t valueWidth = kStatusLeastValueWidth;
    for (const Row& row : Rows()) {
        labelWidth = std::max(labelWidth, MeasureTextWidthInStyle(style, LoadText(row.label)));
        valueWidth = std::max(valueWidth, MeasureTextWidthInStyle(style, row.value) + 1);
    }
    layout.labelRight = layout.labelLeft + labelWidth;
    layout.valueLeft = layout.labelRight + FormLayout::kLabelGap;
    layout.valueRight = layout.valueLeft + valueWidth;
    const int32_t iconLeft = layout.valueRight + kStatusIconGap;
    layout.icon = Rect{ClampCoordinate(kStatusIconTop), ClampCoordinate(iconLeft),
                       ClampCoordinate(kStatusIconTop + kStatusIconSide), ClampCoordinate(iconLeft + kStatusIconSide)};
    const int32_t captionLeft = layout.valueRight + kStatusCaptionGap;
    const int32_t captionWidth = std::max(MeasureTextWidthInStyle(style, LoadText(text::kStatusContainerFile)),
                                          MeasureTextWidthInStyle(style, LoadText(text::kStatusTextFile)));
    const int32_t webWidth = MeasureTextWidthInStyle(style, LoadText(text::kStatusWebOpen));
    const int32_t hintWidth = MeasureTextWidthInStyle(style, LoadText(text::kStatusAnalysesHint));
    layout.width = std::max({kStatusWindowWidth, int32_t(layout.icon.right) + kStatusRightMargin,
                             captionLeft + captionWidth + kStatusRightMargin, captionLeft + webWidth + kStatusRightMargin,
                             layout.labelLeft + hintWidth + kStatusRightMargin});
    layout.caption = Rect{ClampCoordinate(layout.icon.bottom + 2), ClampCoordinate(captionLeft),
                          ClampCoordinate(layout.icon.bottom + 2 + kStatusCaptionHeight),
                          ClampCoordinate(layout.width - kStatusRightMargin)};
    return layout;
}

void BaseStatusWindow::FitToLayout()
{
    const int32_t wanted = ComputeLayout().width;
    const OriginSize frame = Frame();
    if (wanted > frame.width)
        SetFrame(OriginSize{frame.top, frame.left, frame.height, ClampCoordinate(wanted)});
}

BaseStatusWindow::~BaseStatusWindow()
{
    PrepareDestruction();
    // Closed by the user (the base agreed in CanClose): the base follows once this action ends. While
    // the application goes away, the bases close after it, and a base that goes first took the link.
    if (link != nullptr) {
        link->window = nullptr;
        if (Application::Get() != nullptr && GetBase() != nullptr)
            PostDeferredTask(kTaskCloseDocument, GetBase());
    }
}

std::unique_ptr<BaseWindowLink> BaseStatusWindow::Create(Base& base, WindowOpen flags)
{
    return std::make_unique<StatusWindowLink>(*new BaseStatusWindow(base, flags));
}

BaseStatusWindow* BaseStatusWindow::Find(const Base& base)
{
    for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow()) {
        if (w->GetBase() == &base && w->WindowKind() == DocumentKind::BaseStatus)
            if (auto* status = dynamic_cast<BaseStatusWindow*>(w))
                return status;
    }
    return nullptr;
}

void BaseStatusWindow::Retitle()
{
    String name;
    Base* base = GetBase();
    if (base != nullptr)
        base->GetFileName(name);
    SetTitle(name.CStr());
    // The title bar marks a base with changes not saved.
    SetModifiedMark(base != nullptr && base->IsModified());
}

void BaseStatusWindow::UpdateProxy()
{
    const Base* base = GetBase();
    if (base == nullptr)
        return;
    // An untitled base has no file to stand for yet; its kind is shown all the same.
    SetProxyFile(base->Path().Text(), StatusProxyKind(base->SaveKind()));
}

void BaseStatusWindow::StoreFileState()
{
    Base* base = GetBase();
    if (base == nullptr || base->Path().IsEmpty()) {
        storedFileTime = 0;
        storedFileSize = 0;
    } else {
        storedFileTime = base->Path().GetModificationTime();
        storedFileSize = base->Path().GetDataSize();
    }
    answered = false;
}

void BaseStatusWindow::ComputeFigures()
{
    if (link == nullptr || GetBase() == nullptr)
        return;
    const BaseInfoFigures figures = BaseInfoFigures::Compute(*GetBase());
    memoryUse = figures.memoryUse;
    fileSize = figures.fileSize;
    cards = figures.cards;
    lines = figures.lines;
    firstCardKey = figures.firstCardKey;
    lastCardKey = figures.lastCardKey;
    figuresValid = true;
    FitToLayout();
}

FileCheckResult BaseStatusWindow::CheckFile(int64_t nowMs)
{
    lastCheckMs = nowMs;
    Base* base = GetBase();
    StatusWindowServices& services = Service<StatusWindowServices>::Get();
    if (asking || answered || base == nullptr || link == nullptr || !services.CheckFilesEnabled() || base->IsBusy() ||
        ProgressWindow::AnyOpen() || services.IsApplicationBusy() || IsErrorPending() || base->Path().IsEmpty())
        return FileCheckResult::Skipped;
    const double fileTime = base->Path().GetModificationTime();
    if (fileTime == 0 || storedFileTime == 0 || fileTime == storedFileTime)
        return FileCheckResult::Unchanged;
    answered = true;
    // Nobody may be at the screen of a web server: an unchanged base simply follows its file.
    if (services.IsWebServiceRunning() && !base->IsModified()) {
        PostDeferredTask(kTaskReopenBase, base);
        return FileCheckResult::Reopening;
    }
    String name;
    base->GetFileName(name);
    Message message;
    message.code = message::kBaseFileChangedOutside;
    // It comes from no command: its title says what happened.
    message.titleNumber = text::kFileChangedTitle;
    message.AddText(name.CStr());
    message.AddNumber(text::kOk);
    message.AddNumber(text::kClose);
    message.AddNumber(text::kReadAgain);
    message.answer = kAnswerKeep;  // unattended: the base stays as it is
    asking = true;
    const int32_t answer = ReportMessage(message);
    asking = false;
    if (answer == kAnswerClose)
        PostDeferredTask(kTaskCloseDocument, base);
    else if (answer == kAnswerReopen)
        PostDeferredTask(kTaskReopenBase, base);
    return FileCheckResult::Asked;
}

CommandTarget* BaseStatusWindow::Notify(int32_t code)
{
    CommandTarget* answer = DocumentWindow::Notify(code);
    if (code == kNotifyTick && link != nullptr && !ProgressWindow::AnyOpen()) {
        if (!figuresValid) {
            ComputeFigures();
            if (IsVisible())
                Invalidate();
        }
        const int64_t now = CurrentTimeMs();
        if (now - lastCheckMs > kStatusFileCheckIntervalMs)
            (void)CheckFile(now);
    }
    return answer;
}

void BaseStatusWindow::BaseChanged(const ChangeNotification& notification)
{
    DocumentWindow::BaseChanged(notification);
    if (link == nullptr || notification.record.base != GetBase())
        return;
    switch (notification.record.code) {
    case kChangeBaseRenamed:
        Retitle();
        StoreFileState();
        // Saved under another name without a change of the modified mark: no change 6 follows.
        UpdateProxy();
        break;
    case kChangeModifiedFlag:
        // A save of our own rewrote the file: that is no change by another program.
        if (notification.record.Get<FlagPayload>() != nullptr && !notification.record.Flag())
            StoreFileState();
        Retitle();
        // A save under another name or in another format: the proxy follows the file.
        UpdateProxy();
        break;
    case kChangeSaveKind:
        statusState = GetBase()->SaveKind();
        UpdateProxy();
        if (IsVisible())
            Invalidate();
        break;
    case kChangeSubsetCreated:
    case kChangeSubsetDeleted:
        // The base's memory use counts its own subsets; those of a template's or a window's list are
        // not the base's.
        if (!notification.record.IsTemplateSubset())
            figuresValid = false;
        break;
    case kChangeComponents:
    case kChangeComponentsDeleted:
    case kChangeCardContents:
    case kChangeCards:
    case kChangeDimensionsInUse:
    case kChangeValueCount:
    case kChangeNamedObject: figuresValid = false; break;
    case kChangeCardNumberDigits:
        if (IsVisible())
            Invalidate();
        break;
    default: break;
    }
}

int32_t BaseStatusWindow::CanClose(CloseMode mode)
{
    if (!DocumentWindow::CanClose(mode))
        return 0;
    Base* base = GetBase();
    if (base == nullptr || link == nullptr)
        return 1;
    // The same mode as asked: the quit asks every window this way, and an unchanged base needs no
    // question then.
    return base->CanClose(mode) ? 1 : 0;
}

void BaseStatusWindow::Draw()
{
    DocumentWindow::Draw();
    if (link == nullptr)
        return;
    const Layout layout = ComputeLayout();
    int32_t top = layout.firstRowTop;
    for (const Row& row : Rows()) {
        DrawTextById(Rect{ClampCoordinate(top), ClampCoordinate(layout.labelLeft), ClampCoordinate(top + kStatusRowHeight),
                          ClampCoordinate(layout.labelRight + 1)},
                     row.label);
        if (figuresValid)
            DrawStatusValue(Rect{ClampCoordinate(top), ClampCoordinate(layout.valueLeft),
                                 ClampCoordinate(top + kStatusRowHeight), ClampCoordinate(layout.valueRight)},
                            row.value);
        top += layout.rowStep;
    }
    const int32_t right = std::max<int32_t>(layout.width, bounds.right);
    FillRectColor(Rect{kStatusLineTop, 0, kStatusLineTop + 1, ClampCoordinate(right)}, 6);
    // A newcomer who sees only this window learns where the analyses are.
    DrawTextById(Rect{kStatusLineTop + 2, ClampCoordinate(layout.labelLeft), kStatusLineTop + 16,
                      ClampCoordinate(layout.width - kStatusRightMargin)},
                 text::kStatusAnalysesHint);
    // Whoever looks at a base that the web publishes to other computers sees it here.
    if (Service<StatusWindowServices>::Get().IsWebServiceOpenToNetwork())
        DrawTextById(Rect{2, layout.caption.left, 16, layout.caption.right}, text::kStatusWebOpen);
    if (statusState == kStatusContainer || statusState == kStatusTextFile) {
        FrameRectWidth(layout.icon, 1);
        const int32_t caption = statusState == kStatusContainer ? text::kStatusContainerFile : text::kStatusTextFile;
        // The caption starts a little left of the icon and keeps clear of the values.
        DrawTextById(layout.caption, caption);
    }
}

void BaseStatusWindow::PrintPhase(PrintJob& job)
{
    switch (job.phase) {
    case PrintPhase::Preparing: break;
    case PrintPhase::LaidOut: {
        printedLines.clear();
        Base* base = GetBase();
        if (base == nullptr || link == nullptr)
            return;
        ComputeFigures();
        printedLines.push_back(Title());
        printedLines.push_back(std::string());
        String name;
        for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
            if (!base->IsDimensionInUse(d))
                continue;
            base->DimensionPluralName(d, name);
            printedLines.push_back(std::string(name.View()) + ": " + std::to_string(base->CountComponents(d)));
        }
        printedLines.push_back(std::string(LoadText(text::kBaseInfoCards)) + ": " + std::to_string(cards));
        printedLines.push_back(std::string(LoadText(text::kBaseInfoLines)) + ": " + std::to_string(lines));
        printedLines.push_back(std::string());
        char key[32];
        for (Card* card = base->FirstCard(); card != base->ChainEnd(); card = base->NextCard(card)) {
            CardKey cardKey;
            base->GetCardKey(card, cardKey);
            FormatCardKey(key, cardKey, base->CardNumberDigits());
            printedLines.push_back(std::string(key) + "  " + (card->title ? card->title : ""));
        }
        printedLinesPerPage = std::max<int32_t>(1, job.pageRect.Height() / kStatusPrintLineHeight);
        job.pageCount = (int32_t(printedLines.size()) + printedLinesPerPage - 1) / printedLinesPerPage;
        break;
    }
    case PrintPhase::DrawingPage: {
        const size_t first = size_t(job.currentPage - 1) * size_t(printedLinesPerPage);
        int32_t top = job.pageRect.top;
        for (size_t i = first; i < printedLines.size() && i < first + size_t(printedLinesPerPage); ++i) {
            const Rect line{ClampCoordinate(top), job.pageRect.left, ClampCoordinate(top + kStatusPrintLineHeight),
                            job.pageRect.right};
            DrawTextInRect(line, printedLines[i]);
            top += kStatusPrintLineHeight;
        }
        break;
    }
    case PrintPhase::Finished: printedLines.clear(); break;
    }
}

}  // namespace vek
