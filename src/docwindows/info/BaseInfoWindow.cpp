// BaseInfoWindow: the stale marks, the recomputation and the drawing of the figures.
#include "docwindows/info/BaseInfoWindow.h"

#include <string>

#include "docwindows/html/ExportSeparators.h"
#include "docwindows/info/BaseInfoText.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/services/Clipboard.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// The window's frame, given as OriginSize: top 0, left 0, then 380 and 520 as the other two
// extents.
constexpr OriginSize kBaseInfoFrame{0, 0, 380, 520};
// Which changes make which figures stale.
constexpr int32_t kStaleCards = 1;
// Stale marks are bits in `dirty`, so several kinds of change can pile up between two ticks.
constexpr int32_t kStaleNamedObjects = 2;
constexpr int32_t kStaleWindows = 4;
// The union of the three bits above (1 | 2 | 4).
constexpr int32_t kStaleAll = 7;
// A change code matched against `record.code` in Query, not a stale mask; it happens to share the
// value 7 with kStaleAll.
constexpr int32_t kChangeBaseInfoRebuild = 7;

// Builds the Rect as top, left, bottom, right, 14 pixels high; rows sit 15 apart, leaving a
// one-pixel gap. For example, (15, 24, 130) gives {24, 15, 38, 145}.
Rect BaseInfoRect(int32_t left, int32_t top, int32_t width)
{
    return Rect{int16_t(top), int16_t(left), int16_t(top + 14), int16_t(left + width)};
}

// A label at the left of a pane row and its value right of it.
void DrawBaseInfoRow(int32_t left, int32_t top, int32_t label, const std::string& value)
{
    // The label takes 130 pixels and the value starts 2 pixels after it, 76 wide. With left 15,
    // the label spans 15 to 145 and the value spans 147 to 223.
    DrawTextById(BaseInfoRect(left, top, 130), label);
    DrawTextInBox(BaseInfoRect(left + 132, top, 76), value.c_str());
}

// A zero count shows as "-" rather than "0": 0 gives "-", 42 gives "42".
std::string BaseInfoNumber(int64_t count)
{
    return count == 0 ? std::string("-") : std::to_string(count);
}

}  // namespace

BaseInfoWindow::BaseInfoWindow(Base& base, int32_t flags)
    : DocumentWindow(DocumentKind::BaseInfo, kBaseInfoFrame, &base, flags)
{
    SetTitle(LoadText(text::kBaseInfoTitle));
    FinishConstruction();
}

// When the base is closing, Query has already made the base forget this window, so the destructor
// must not call it a second time.
BaseInfoWindow::~BaseInfoWindow()
{
    PrepareDestruction();
    if (Base* base = GetBase(); base != nullptr && !baseClosing)
        base->ForgetInfoWindow(this);
}

// The argument is ignored; a hidden window is not activated.
void BaseInfoWindow::Activate(int32_t)
{
    if (IsVisible())
        DocumentWindow::Activate();
}

// Recomputes every figure whatever bits are set, then clears them all. Once the base is gone or
// closing, the last computed figures are returned unchanged.
const BaseInfoFigures& BaseInfoWindow::Figures()
{
    if (dirty != 0 && GetBase() != nullptr && !baseClosing) {
        figures = BaseInfoFigures::Compute(*GetBase());
        dirty = 0;
    }
    return figures;
}

// Stale figures are refreshed only on a tick, and only while the window is visible. A hidden
// window keeps its marks until it is drawn or copied, which also goes through Figures.
CommandTarget* BaseInfoWindow::Notify(int32_t code)
{
    CommandTarget* answer = DocumentWindow::Notify(code);
    if (code == kNotifyTick && dirty != 0 && IsVisible() && !baseClosing) {
        (void)Figures();
        Invalidate();
    }
    return answer;
}

CommandTarget* BaseInfoWindow::Query(void* request)
{
    CommandTarget* answer = DocumentWindow::Query(request);
    // Any request that is not null is read as a ChangeNotification. Nothing is recomputed here;
    // the case only marks figures stale.
    const auto* notification = static_cast<const ChangeNotification*>(request);
    if (notification == nullptr)
        return answer;
    switch (notification->record.code) {
    case kChangeComponents:
    case kChangeComponentsDeleted:
    case kChangeCardContents:
    case kChangeCards: dirty |= kStaleCards; break;
    case kChangeNamedObject: dirty |= kStaleNamedObjects; break;
    case kChangeWindowOpened:
    case kChangeWindowCalculated:
    case kChangeWindowClosing: dirty |= kStaleWindows; break;
    case kChangeBaseInfoRebuild:
    case kChangePluralName:
    case kChangeDimensionsInUse: dirty = kStaleAll; break;
    case kChangeBaseClosing:
        // The base is going: it forgets the window now, and the window goes with it.
        if (!baseClosing && GetBase() != nullptr)
            GetBase()->ForgetInfoWindow(this);
        // Set after ForgetInfoWindow, so from here on the destructor, Figures, Draw and Copy leave
        // the base alone; the close itself is deferred rather than done inside this notification.
        baseClosing = true;
        (void)DeferClose(*this, CloseMode::WindowsOnly);
        break;
    default: break;
    }
    return answer;
}

void BaseInfoWindow::UpdateMenus()
{
    DocumentWindow::UpdateMenus();
    if (MenuItem* copy = FindMenuItemByCommand(kCommandCopy))
        copy->SetEnabled(!baseClosing);
}

// Only Copy is handled here, and returns 1. Any other command, or Copy once the base is closing or
// gone, goes to DocumentWindow.
int32_t BaseInfoWindow::DoCommand(MenuItem& item)
{
    if (item.Command() != kCommandCopy || baseClosing || GetBase() == nullptr)
        return DocumentWindow::DoCommand(item);
    (void)CopyFigures();
    return 1;
}

bool BaseInfoWindow::CopyFigures()
{
    if (baseClosing || GetBase() == nullptr)
        return false;
    // The figures are brought up to date before the separators and the clipboard layout are set.
    // The separators object stays alive until WriteBaseInfoText has finished.
    const BaseInfoFigures& shown = Figures();
    const CopyTableSettings& copy = ProcessCopyTableSettings();
    const ScopedExportSeparators separators(copy.decimalMark, copy.thousandsMark, false);
    ClipboardWriter clipboard;
    ApplyCopyLayout(clipboard, copy);
    WriteBaseInfoText(clipboard, *GetBase(), shown);
    return true;
}

void BaseInfoWindow::Draw()
{
    DocumentWindow::Draw();
    // After the base starts closing, only the base class's drawing is done.
    if (baseClosing)
        return;
    const BaseInfoFigures& shown = Figures();
    String size;
    // The file pane.
    FormatByteSize(size, shown.memoryUse);
    DrawBaseInfoRow(15, 24, text::kBaseInfoMemoryUse, size.CStr());
    FormatByteSize(size, shown.fileSize);
    DrawBaseInfoRow(15, 39, text::kBaseInfoFileSizeShort, size.CStr());
    // The card pane.
    DrawTextById(BaseInfoRect(15, 70, 208), text::kBaseInfoCardsHeading);
    const struct {
        int32_t label;
        int32_t count;
    } cardRows[] = {{text::kBaseInfoCards, shown.cards},
                    {text::kBaseInfoLines, shown.lines},
                    {text::kBaseInfoCardsWithText, shown.cardsWithText},
                    {text::kBaseInfoCardsWithNotes, shown.cardsWithNotes}};
    // The four count rows land at 85, 100, 115 and 130, so the first card key sits at 145 and the
    // last at 160.
    int32_t top = 85;
    for (const auto& row : cardRows) {
        DrawBaseInfoRow(15, top, row.label, BaseInfoNumber(row.count));
        top += 15;
    }
    DrawBaseInfoRow(15, top, text::kBaseInfoFirstCard, shown.firstCardKey);
    DrawBaseInfoRow(15, top + 15, text::kBaseInfoLastCard, shown.lastCardKey);
    // The windows pane: the base's document windows and the memory they hold.
    DrawTextById(BaseInfoRect(15, 217, 208), text::kBaseInfoWindowsHeading);
    DrawBaseInfoRow(15, 232, text::kBaseInfoOpenWindows, BaseInfoNumber(shown.windowCount));
    FormatByteSize(size, shown.windowMemory);
    DrawBaseInfoRow(15, 247, text::kBaseInfoWindowMemory, size.CStr());
    // The saving pane.
    DrawTextById(BaseInfoRect(15, 278, 208), text::kBaseInfoSavingHeading);
    DrawBaseInfoRow(15, 293, text::kBaseInfoLastSaved, BaseInfoSavedText(shown));
    // The dimension pane: a row per dimension up to the highest with components, then the totals.
    DrawTextById(BaseInfoRect(245, 9, 120), text::kBaseInfoDimensionsHeading);
    DrawTextById(BaseInfoRect(375, 9, 60), text::kBaseInfoUsedColumn);
    DrawTextById(BaseInfoRect(437, 9, 60), text::kBaseInfoComponentsColumn);
    top = 24;
    String name;
    auto dimensionRow = [&](const char* label, const BaseInfoDimensionFigures& counts) {
        DrawTextInBox(BaseInfoRect(245, top, 128), label);
        DrawTextInBox(BaseInfoRect(375, top, 60), BaseInfoNumber(counts.used).c_str());
        DrawTextInBox(BaseInfoRect(437, top, 60), BaseInfoNumber(counts.components).c_str());
        top += 15;
    };
    // Also stops if the base goes away. Row d reads `dimensions[d]`, and the totals come from the
    // kBaseInfoTotal slot after the loop.
    for (int32_t d = 0; d <= shown.highestWithComponents && GetBase() != nullptr; ++d) {
        GetBase()->DimensionPluralName(d, name);
        dimensionRow(name.CStr(), shown.dimensions[size_t(d)]);
    }
    dimensionRow(LoadText(text::kBaseInfoTotal), shown.dimensions[kBaseInfoTotal]);
}

}  // namespace vek
