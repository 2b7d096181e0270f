// DocumentWindow's parts: the header bar with its tools, the outline with its divider, the content view.
#include "docwindows/DocumentWindow.h"

#include <algorithm>
#include <vector>

#include "docwindows/HeaderBar.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/TextIds.h"
#include "gui/PushButton.h"
#include "gui/containers/IconButtonStrip.h"
#include "gui/dialogs/BusyIndicator.h"
#include "gui/lists/ListSupport.h"
#include "gui/lists/OutlineView.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

constexpr int32_t kOutlineItemId = 351;
constexpr int32_t kOutlineLeft = 3;
constexpr int32_t kOutlineMinimumWidth = 37;
// The outline leaves this much of the window's width to the content view while it is dragged.
constexpr int32_t kOutlineRightReserve = 6;
// The divider band lies from 2 to 7 pixels right of the outline's right edge.
constexpr int32_t kDividerFrom = 2;
constexpr int32_t kDividerTo = 7;
constexpr int32_t kResizeCursor = 60;
constexpr int32_t kCalculateText = text::kCalculate;
constexpr int32_t kSecondToolStripLeft = 171;

// Builds a part's frame from top, left, height and width, in that order, passing each through
// ClampCoordinate first.
OriginSize PartFrame(int32_t top, int32_t left, int32_t height, int32_t width)
{
    return OriginSize{ClampCoordinate(top), ClampCoordinate(left), ClampCoordinate(height), ClampCoordinate(width)};
}

int32_t PartWidth(const Rect& rect) { return rect.right - rect.left; }
int32_t PartHeight(const Rect& rect) { return rect.bottom - rect.top; }

}  // namespace

// Makes the header bar once, as wide as the window; a second call keeps the existing bar. The tool
// strips, calculate button and busy indicator are placed on this bar, so they can only be made
// after it.
void DocumentWindow::CreatePanel()
{
    if (headerBar)
        return;
    headerBar = new HeaderBar(*this, PartWidth(Bounds()));
}

// Makes the outline and the content view together, and only on the first call. The outline starts
// below the header bar, or 3 pixels down without one. With width 100, the outline spans 3 to 103
// and the content view starts at 108, running to the window's right edge.
void DocumentWindow::CreateOutlineView(int32_t width, int32_t height)
{
    if (outlineView)
        return;
    const int32_t top = headerBar ? HeaderBar::kHeight + 5 : 3;
    outlineView = new OutlineView(*this, PartFrame(top, kOutlineLeft, height - 7, std::max(width, kOutlineMinimumWidth)),
                                  kOutlineItemId);
    const int32_t contentLeft = width + 8;
    contentView = new DocumentContentView(*this, PartFrame(top - 3, contentLeft, height, PartWidth(Bounds()) - contentLeft));
}

// Gives 0 without an outline, which the divider and resize code rely on.
int32_t DocumentWindow::GetOutlineWidth() const { return outlineView ? PartWidth(outlineView->Bounds()) : 0; }

// Clamps to at least 37 and at most the window width minus 6, but never below 37. In a 300-wide
// window, asking for 500 gives 294. Going from 100 to 150 makes change 50: the outline widens by
// 50, and the content view moves right by 50 and narrows by 50, so its right edge stays put.
void DocumentWindow::SetOutlineWidth(int32_t width)
{
    if (!outlineView)
        return;
    const int32_t wanted = std::clamp(width, kOutlineMinimumWidth, std::max(kOutlineMinimumWidth, PartWidth(Bounds()) - kOutlineRightReserve));
    const int32_t change = wanted - GetOutlineWidth();
    if (change == 0)
        return;
    outlineView->ResizeBy(change, 0);
    if (contentView)
        contentView->MoveAndResizeBy(change, 0, -change, 0);
}

// Grows the window first, because SetOutlineWidth caps the outline at the window width minus 6.
// Widening the outline alone could be clipped by that cap.
void DocumentWindow::WidenToShowOutline()
{
    if (!outlineView)
        return;
    if (const int32_t wider = outlineView->WidthShowingRows() - GetOutlineWidth(); wider > 0) {
        ResizeBy(wider, 0);
        SetOutlineWidth(GetOutlineWidth() + wider);
    }
}

bool DocumentWindow::IsOnDivider(Point point) const
{
    if (!outlineView)
        return false;
    // The edge is the outline's right side; the band runs from edge+2 to edge+7, from the
    // outline's top down to its bottom (exclusive).
    const int32_t edge = outlineView->Position().h + GetOutlineWidth();
    const int32_t top = outlineView->Position().v;
    return point.h >= edge + kDividerFrom && point.h <= edge + kDividerTo && point.v >= top &&
           point.v < top + PartHeight(outlineView->Bounds());
}

// Runs until the mouse is released. Each pass sets the width from the starting width plus the
// total horizontal drag. Clamping in SetOutlineWidth therefore never piles up error across passes.
void DocumentWindow::TrackDivider(InputEvent& event)
{
    const int32_t startWidth = GetOutlineWidth();
    const int32_t startH = event.point.h;
    InputEvent tracked = event;
    while (tracked.WaitMouseStillDown()) {
        const Point local = TrackedPointToLocal(*this, tracked.point);
        SetOutlineWidth(startWidth + (local.h - startH));
    }
}

// Returning 1 marks the cursor as set, so the base Window is not asked.
int32_t DocumentWindow::AdjustCursor(InputEvent& event, Pane* pane)
{
    if (IsOnDivider(event.point)) {
        SetCursorById(kResizeCursor);
        return 1;
    }
    return Window::AdjustCursor(event, pane);
}

// A press on the divider is taken whole by the drag; every other click goes to the base Window.
int32_t DocumentWindow::Click(InputEvent& event, Pane* pane)
{
    if (IsOnDivider(event.point)) {
        TrackDivider(event);
        return 1;
    }
    return Window::Click(event, pane);
}

// Keeps a copy of the icons because SelectTool hands them to the strip again later. A later call
// replaces the kept strip and icons.
IconButtonStrip* DocumentWindow::CreateToolStrip(int32_t x, std::span<const int32_t> icons, int32_t selected)
{
    if (!headerBar)
        return nullptr;
    toolIcons.assign(icons.begin(), icons.end());
    toolStrip = new IconButtonStrip(*headerBar, PartFrame(3, x, 24, 56), 0, icons, selected, true);
    return toolStrip;
}

IconButtonStrip* DocumentWindow::CreateSecondToolStrip(std::span<const int32_t> icons, int32_t selected)
{
    if (!headerBar)
        return nullptr;
    // Uses the same 24 by 56 frame as the first strip, placed at a fixed left.
    return new IconButtonStrip(*headerBar, PartFrame(3, kSecondToolStripLeft, 24, 56), 0, icons, selected, true);
}

void DocumentWindow::SelectTool(int32_t tool)
{
    // The strip selects by being given its icons again with the new selection.
    if (toolStrip)
        toolStrip->SetIconsAndSelection(toolIcons, tool);
    // The tool is set even when there is no strip to show it.
    SetTool(tool);
}

PushButton* DocumentWindow::CreateCalculateButton(int32_t controlId)
{
    if (!headerBar)
        return nullptr;
    // Made once; later calls return the same button.
    if (calculateButton)
        return calculateButton;
    calculateButton = new PushButton(*headerBar, PartFrame(5, 33, 20, 70), controlId);
    calculateButton->SetLabel(kCalculateText);
    calculateButton->SetDefault(true);
    return calculateButton;
}

BusyIndicator* DocumentWindow::CreateBusyIndicator(int32_t controlId)
{
    if (!headerBar)
        return nullptr;
    if (!busyIndicator)
        busyIndicator = new BusyIndicator(*headerBar, PartFrame(2, 127, 26, 26), controlId);
    return busyIndicator;
}

void DocumentWindow::SetContentItem(int32_t value)
{
    if (contentView)
        contentView->SetItem(value);
}

OutlineNode* DocumentWindow::AddOutlineNode(OutlineNode* parent, int32_t id)
{
    return outlineView ? outlineView->AddNode(parent, nullptr, id) : nullptr;
}

void DocumentWindow::DeleteOutlineNode(OutlineNode* node)
{
    if (outlineView && node)
        outlineView->RemoveNode(node);
}

void DocumentWindow::RevealOutlineNode(OutlineNode* node)
{
    if (outlineView && node)
        outlineView->RevealAndSelect(node);
}

void DocumentWindow::RevealOutlineNodeById(int32_t id)
{
    if (outlineView)
        outlineView->RevealAndSelectId(id);
}

void DocumentWindow::ReselectOutlineNode()
{
    if (outlineView)
        outlineView->ReselectCurrentNode();
}

void DocumentWindow::SelectOutlineNodeById(int32_t id)
{
    if (outlineView)
        outlineView->SelectNodeById(id);
}

CommandTarget* DocumentWindow::ControlCommand(Control& control)
{
    // Matches either the button this window made or any control carrying kCalculateButtonId.
    // Returning this marks the command as handled; the recalculation result is ignored.
    if (&control == calculateButton || control.ControlId() == kCalculateButtonId) {
        (void)RecalculateIfNeeded(1);
        return this;
    }
    return Window::ControlCommand(control);
}

CommandTarget* DocumentWindow::ControlAction(Control& control)
{
    // The second strip is not kept: a window that makes one takes its actions itself.
    if (toolStrip != nullptr && &control == toolStrip) {
        // Reads back the icon the user picked; the strip already shows it, so the icons are not
        // passed again.
        SetTool(toolStrip->SelectedIcon());
        return this;
    }
    return Window::ControlAction(control);
}

// The header bar follows only the width and the outline only the height, so a dragged outline
// width survives window resizes. The content view takes both.
void DocumentWindow::Resized(int32_t dw, int32_t dh)
{
    Window::Resized(dw, dh);
    if (headerBar)
        headerBar->ResizeBy(dw, 0);
    if (outlineView)
        outlineView->ResizeBy(0, dh);
    if (contentView)
        contentView->ResizeBy(dw, dh);
}

// Modifiers are ignored here; only the step reaches the outline.
void DocumentWindow::MoveToAdjacentRow(int32_t step, uint32_t)
{
    if (outlineView)
        outlineView->StepCurrentNode(step);
}

// From here on each method is an empty default: it does nothing, or returns 0 or false.
void DocumentWindow::SetTool(int32_t) {}
void DocumentWindow::DrawPanel() {}
void DocumentWindow::PanelResized(int32_t, int32_t) {}
int32_t DocumentWindow::ClickPanel(InputEvent&) { return 0; }
int32_t DocumentWindow::RecalculateIfNeeded(int32_t) { return 0; }
bool DocumentWindow::Export(const FilePath*, int32_t) { return false; }
void DocumentWindow::WriteExport(TextWriter&, int32_t) {}
int64_t DocumentWindow::GetMemoryUse() const { return 0; }
void DocumentWindow::ChangeCards() {}
void DocumentWindow::SummarizeCards() {}
void DocumentWindow::DeleteCards(bool) {}
void DocumentWindow::ApplyCardCommand(int32_t) {}
int32_t DocumentWindow::DeleteObjectCommand() const { return 0; }
bool DocumentWindow::CanDeleteShownObject() const { return false; }
bool DocumentWindow::DeleteShownObject() { return false; }

}  // namespace vek
