// BaseInfoWindow: the stale marks, the recomputation and the drawing of the figures.
#include "basewindows/info/BaseInfoWindow.h"

#include <algorithm>
#include <string>

#include "basewindows/info/BaseInfoText.h"
#include "drawing/Geometry.h"
#include "foundation/messages/ExportSeparators.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/services/Clipboard.h"
#include "foundation/services/TextMeasure.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// The left panes from 15: a label column and a value column wide enough for a save date with its
// time; the dimension pane beside them.
constexpr int32_t kBaseInfoLeftPaneLeft = 15;
// Label and value columns sit 2 apart, so the left panes are 130 + 2 + 112 = 244 wide and the
// dimension pane starts at 15 + 244 + 18 = 277.
constexpr int32_t kBaseInfoLabelWidth = 130;
constexpr int32_t kBaseInfoValueWidth = 112;
constexpr int32_t kBaseInfoLeftPaneWidth = kBaseInfoLabelWidth + 2 + kBaseInfoValueWidth;
constexpr int32_t kBaseInfoDimensionLeft = kBaseInfoLeftPaneLeft + kBaseInfoLeftPaneWidth + 18;
// Rows of every pane step by 15 from a top of 24. The saving pane's four rows start at 293 and end
// at 293 + 4 × 15 = 353, so with the 15 margin no window is less than 368 high.
constexpr int32_t kBaseInfoPanesTop = 24;
constexpr int32_t kBaseInfoRowStep = 15;
constexpr int32_t kBaseInfoSavingTop = 293;
constexpr int32_t kBaseInfoMargin = 15;
// The dimension pane: the names' column, then the three counts, each this wide.
constexpr int32_t kBaseInfoCountsWidth = 226;
// The three count columns take 3 × 72 = 216 of the 226 counts width. The names column is never
// narrower than 45.
constexpr int32_t kBaseInfoCountWidth = 72;
constexpr int32_t kBaseInfoNameLeast = 45;
// Room between the widest name and the first count, so that no name is clipped.
constexpr int32_t kBaseInfoNameGap = 8;
// Which changes make which figures stale.
constexpr int32_t kStaleCards = 1;
constexpr int32_t kStaleNamedObjects = 2;
constexpr int32_t kStaleWindows = 4;
// The bits are only tested together: any one set makes Figures recompute every figure. `dirty`
// starts at 7 (all three bits), so the first Figures call always computes.
constexpr int32_t kStaleAll = 7;

// A one-row box 14 high at (left, top) and `width` wide, in Rect's top, left, bottom, right order,
// with every edge narrowed to int16_t.
Rect BaseInfoRect(int32_t left, int32_t top, int32_t width)
{
    return Rect{int16_t(top), int16_t(left), int16_t(top + 14), int16_t(left + width)};
}

// A label at the left of a pane row and its value right of it.
void DrawBaseInfoRow(int32_t left, int32_t top, int32_t label, const std::string& value)
{
    DrawTextById(BaseInfoRect(left, top, kBaseInfoLabelWidth), label);
    // The value column starts 2 past the label column, which is the 2 counted in
    // kBaseInfoLeftPaneWidth.
    DrawTextInBox(BaseInfoRect(left + kBaseInfoLabelWidth + 2, top, kBaseInfoValueWidth), value.c_str());
}

// Zero shows as a dash, so a base with no notes shows "-" rather than "0". Any other count,
// negative ones included, shows in decimal.
std::string BaseInfoNumber(int64_t count)
{
    return count == 0 ? std::string("-") : std::to_string(count);
}

// The window's first frame at the origin with BaseInfoWindowSize's height and width. OriginSize
// takes top, left, height, width in that order.
OriginSize BaseInfoFrame(const Base& base)
{
    const OriginSize size = BaseInfoWindowSize(base);
    return OriginSize{0, 0, size.height, size.width};
}

}  // namespace

int32_t BaseInfoDimensionPaneWidth(const Base& base)
{
    // The total row's label counts as a name, and the column never goes under 45. With names 30
    // and 40 wide and a total label of 38, the names take 45 and the pane is 45 + 8 + 226 = 279
    // wide.
    int32_t names = std::max(MeasureTextWidth(LoadText(text::kBaseInfoTotal)), kBaseInfoNameLeast);
    const int32_t rows = BaseInfoDimensionRowCount(base);
    // The names the pane draws: a dimension without a name of its own shows its default one.
    String name;
    // Measures the same rows Draw lists (BaseInfoDimensionRowCount), so the width always fits the
    // names drawn.
    for (int32_t d = 0; d < rows; ++d) {
        base.DimensionPluralName(d, name);
        names = std::max(names, MeasureTextWidth(name.View()));
    }
    return names + kBaseInfoNameGap + kBaseInfoCountsWidth;
}

OriginSize BaseInfoWindowSize(const Base& base)
{
    // The dimension pane: its title row, a row per dimension and the total row.
    const int32_t dimensionsBottom = kBaseInfoPanesTop + kBaseInfoRowStep * (BaseInfoDimensionRowCount(base) + 1);
    // With 20 dimension rows the dimension pane ends at 24 + 15 × 21 = 339, below the saving
    // pane's 353. The saving pane then decides, and the height is 353 + 15 = 368.
    const int32_t savingBottom = kBaseInfoSavingTop + kBaseInfoRowStep * int32_t(kBaseInfoSavingRows);
    OriginSize size;
    // Width is the dimension pane's left (277), plus its width, plus the 15 margin: 277 + 279 + 15
    // = 571 for the 279 example.
    size.width = ClampCoordinate(kBaseInfoDimensionLeft + BaseInfoDimensionPaneWidth(base) + kBaseInfoMargin);
    size.height = ClampCoordinate(std::max(dimensionsBottom, savingBottom) + kBaseInfoMargin);
    return size;
}

// Sized to fit the base as it is at construction; later changes to the dimensions resize it
// through FitToPanes.
BaseInfoWindow::BaseInfoWindow(Base& base, WindowOpen flags)
    : DocumentWindow(DocumentKind::BaseInfo, BaseInfoFrame(base), &base, flags)
{
    SetTitleById(text::kBaseInfoTitle);
    FinishConstruction();
}

BaseInfoWindow::~BaseInfoWindow()
{
    PrepareDestruction();
    // After kChangeBaseClosing the base has already forgotten this window, so the destructor skips
    // ForgetInfoWindow and does not touch the base again.
    if (Base* base = GetBase(); base != nullptr && !baseClosing)
        base->ForgetInfoWindow(this);
}

// The flags are ignored; a hidden window is never activated.
void BaseInfoWindow::Activate(int32_t)
{
    if (IsVisible())
        DocumentWindow::Activate();
}

const BaseInfoFigures& BaseInfoWindow::Figures()
{
    // While the base is closing or gone, nothing is recomputed and the last figures stay as they
    // are.
    if (dirty != 0 && GetBase() != nullptr && !baseClosing) {
        figures = BaseInfoFigures::Compute(*GetBase());
        dirty = 0;
    }
    return figures;
}

CommandTarget* BaseInfoWindow::Notify(int32_t code)
{
    CommandTarget* answer = DocumentWindow::Notify(code);
    // Changes only set bits, and the recomputation and repaint wait for a tick, so a burst of
    // changes costs one computation. A hidden window stays stale until Figures is called directly.
    if (code == kNotifyTick && dirty != 0 && IsVisible() && !baseClosing) {
        (void)Figures();
        Invalidate();
    }
    return answer;
}

void BaseInfoWindow::BaseChanged(const ChangeNotification& notification)
{
    DocumentWindow::BaseChanged(notification);
    // Dimension, plural-name and saving changes mark everything and refit the window, because they
    // alter the pane's rows, its names or the saving rows.
    switch (notification.record.code) {
    case kChangeComponents:
    case kChangeComponentsDeleted:
    case kChangeCardContents:
    case kChangeCards: dirty |= kStaleCards; break;
    case kChangeNamedObject: dirty |= kStaleNamedObjects; break;
    case kChangeWindowOpened:
    case kChangeWindowCalculated:
    case kChangeWindowClosing: dirty |= kStaleWindows; break;
    case kChangeBaseSaved:
    case kChangePluralName:
    case kChangeDimensionsInUse:
        dirty = kStaleAll;
        FitToPanes();
        break;
    case kChangeBaseClosing:
        // The base is going: it forgets the window now, and the window goes with it.
        if (!baseClosing && GetBase() != nullptr)
            GetBase()->ForgetInfoWindow(this);
        // The flag is set after ForgetInfoWindow, so the destructor, Copy, Draw and every later
        // change leave the base alone while the close, requested through DeferClose, is pending.
        baseClosing = true;
        (void)DeferClose(*this, CloseMode::WindowsOnly);
        break;
    default: break;
    }
}

void BaseInfoWindow::FitToPanes()
{
    // The dimension pane gains or loses rows, and follows the widest name.
    if (baseClosing || GetBase() == nullptr)
        return;
    // Resizes by the difference between the wanted size and the current bounds. A window that is
    // already the right size is only repainted.
    const OriginSize size = BaseInfoWindowSize(*GetBase());
    const int32_t dw = size.width - Bounds().Width();
    const int32_t dh = size.height - Bounds().Height();
    if (dw != 0 || dh != 0)
        ResizeBy(dw, dh);
    Invalidate();
}

void BaseInfoWindow::UpdateMenus()
{
    DocumentWindow::UpdateMenus();
    // Copy is disabled from the base-closing change on.
    if (MenuItem* copy = FindMenuItemByCommand(kCommandCopy))
        copy->SetEnabled(!baseClosing);
}

int32_t BaseInfoWindow::DoCommand(MenuItem& item)
{
    // Any other command, and Copy once the base is closing or gone, goes to DocumentWindow.
    if (item.Command() != kCommandCopy || baseClosing || GetBase() == nullptr)
        return DocumentWindow::DoCommand(item);
    (void)CopyFigures();
    // Copy counts as handled, whatever CopyFigures returns.
    return 1;
}

bool BaseInfoWindow::CopyFigures()
{
    if (baseClosing || GetBase() == nullptr)
        return false;
    // Fetched first so that stale figures are recomputed before anything is written.
    const BaseInfoFigures& shown = Figures();
    const CopyTableSettings& copy = ProcessCopyTableSettings();
    // The separators hold while this object lives, that is for the rest of this method, so the
    // writer below formats numbers with the copy settings' decimal and thousands marks.
    const ScopedExportSeparators separators(copy.decimalMark, copy.thousandsMark, false);
    ClipboardWriter clipboard;
    // The layout is applied before any text is written, so every line uses the copy settings'
    // field separator and line end.
    ApplyCopyLayout(clipboard, copy);
    WriteBaseInfoText(clipboard, *GetBase(), shown);
    return true;
}

void BaseInfoWindow::Draw()
{
    DocumentWindow::Draw();
    // Once the base is closing, only the DocumentWindow part is drawn, without figures.
    if (baseClosing)
        return;
    const BaseInfoFigures& shown = Figures();
    // The file pane.
    int32_t top = kBaseInfoPanesTop;
    // File pane rows at 24 and 39.
    for (const BaseInfoRow& row : BaseInfoFileRows(shown)) {
        DrawBaseInfoRow(kBaseInfoLeftPaneLeft, top, row.label, row.value);
        top += kBaseInfoRowStep;
    }
    // The card pane.
    DrawTextById(BaseInfoRect(15, 70, kBaseInfoLeftPaneWidth), text::kBaseInfoCardsHeading);
    const struct {
        int32_t label;
        int32_t count;
    } cardRows[] = {{text::kBaseInfoCards, shown.cards},
                    {text::kBaseInfoLines, shown.lines},
                    {text::kBaseInfoCardsWithText, shown.cardsWithText},
                    {text::kBaseInfoCardsWithNotes, shown.cardsWithNotes}};
    top = 85;
    for (const auto& row : cardRows) {
        DrawBaseInfoRow(15, top, row.label, BaseInfoNumber(row.count));
        top += 15;
    }
    DrawBaseInfoRow(15, top, text::kBaseInfoFirstCard, shown.firstCardKey);
    DrawBaseInfoRow(15, top + 15, text::kBaseInfoLastCard, shown.lastCardKey);
    // The windows pane: the base's document windows and the memory they hold.
    DrawTextById(BaseInfoRect(15, 217, kBaseInfoLeftPaneWidth), text::kBaseInfoWindowsHeading);
    // The windows pane rows sit at 232 and 247, under its heading at 217.
    DrawBaseInfoRow(15, 232, text::kBaseInfoOpenWindows, BaseInfoNumber(shown.windowCount));
    DrawBaseInfoRow(15, 247, text::kBaseInfoWindowMemory, BaseInfoByteSize(shown.windowMemory));
    // The saving pane.
    DrawTextById(BaseInfoRect(15, 278, kBaseInfoLeftPaneWidth), text::kBaseInfoSavingHeading);
    // Saving rows at 293, 308, 323 and 338, under the heading at 278.
    top = kBaseInfoSavingTop;
    for (const BaseInfoRow& row : BaseInfoSavingRows(shown)) {
        DrawBaseInfoRow(kBaseInfoLeftPaneLeft, top, row.label, row.value);
        top += kBaseInfoRowStep;
    }
    // The dimension pane: a row per dimension, named or not, then the totals.
    Base* base = GetBase();
    if (base == nullptr)
        return;
    // countsLeft is the pane's right edge minus 226. For a pane 279 wide it is 277 + 279 − 226 =
    // 330, so the count columns start at 330, 402 and 474, and the names get 330 − 277 − 2 = 51.
    const int32_t countsLeft = kBaseInfoDimensionLeft + BaseInfoDimensionPaneWidth(*base) - kBaseInfoCountsWidth;
    constexpr int32_t columns[] = {text::kBaseInfoUsedColumn, text::kBaseInfoUsedWithHostsColumn,
                                   text::kBaseInfoComponentsColumn};
    // Headings sit at 9, above the first row at 24.
    DrawTextById(BaseInfoRect(kBaseInfoDimensionLeft, 9, countsLeft - kBaseInfoDimensionLeft), text::kBaseInfoDimensionsHeading);
    for (int32_t c = 0; c < 3; ++c)
        DrawTextById(BaseInfoRect(countsLeft + kBaseInfoCountWidth * c, 9, kBaseInfoCountWidth), columns[c]);
    top = kBaseInfoPanesTop;
    String name;
    // Draws one row at the current top and moves top down one step. It captures top by reference,
    // so the rows follow each other.
    auto dimensionRow = [&](const char* label, const BaseInfoDimensionFigures& counts) {
        DrawTextInBox(BaseInfoRect(kBaseInfoDimensionLeft, top, countsLeft - kBaseInfoDimensionLeft - 2), label);
        const int32_t values[] = {counts.used, counts.usedWithHosts, counts.components};
        for (int32_t c = 0; c < 3; ++c)
            DrawTextInBox(BaseInfoRect(countsLeft + kBaseInfoCountWidth * c, top, kBaseInfoCountWidth - 2),
                          BaseInfoNumber(values[c]).c_str());
        top += kBaseInfoRowStep;
    };
    const int32_t rows = BaseInfoDimensionRowCount(*base);
    // Dimension rows index the figures by position 0 .. rows − 1. The totals come from the entry
    // at index kBaseInfoTotal.
    for (int32_t d = 0; d < rows; ++d) {
        base->DimensionPluralName(d, name);
        dimensionRow(name.CStr(), shown.dimensions[size_t(d)]);
    }
    dimensionRow(LoadText(text::kBaseInfoTotal), shown.dimensions[kBaseInfoTotal]);
}

}  // namespace vek
