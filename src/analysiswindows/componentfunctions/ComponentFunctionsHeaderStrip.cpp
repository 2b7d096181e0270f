// ComponentFunctionsHeaderStrip: the chart view's legend: its entries, drawing, pointer, swatch clicks
// and the reordering of the columns by dragging an entry.
#include "analysiswindows/componentfunctions/ComponentFunctionsHeaderStrip.h"

#include <algorithm>

#include "analysis/componentfunctions/ComponentFunctionColumnDefinition.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/ColorPopup.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "drawing/DrawingState.h"
#include "drawing/Fonts.h"
#include "drawing/Shapes.h"
#include "drawing/TextLayout.h"
#include "gui/DrawingRoutines.h"
#include "gui/lists/ListSupport.h"
#include "model/base/Base.h"
#include "model/links/BaseLinkRegistry.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

constexpr int32_t kStripCursor = 50;
// The top pixels of the strip belong to the header view's border.
constexpr int32_t kBorderBand = 2;
constexpr int32_t kEntryLineHeight = 12;
constexpr int32_t kSwatchFrameColour = kColorBlack;
// The colour list a swatch opens, made for the time of a choice.
constexpr int32_t kLegendSwatchPopupId = 79;
constexpr int16_t kLegendSwatchPopupHeight = 14;

}  // namespace

ComponentFunctionsHeaderStrip::ComponentFunctionsHeaderStrip(ComponentFunctionsWindow& owner, Pane& headerView,
                                                             const OriginSize& frame)
    : Control(kKindCustomView, headerView, frame, 0), window(owner)
{
    titleStyle.lineHeight = kEntryLineHeight;
    // The links of the titles are the base's, found in the strip's own style.
    linkRegistry = &owner.ShownTemplate().GetBase().GetLinkRegistry();
    SetTextStyle(titleStyle);
    FinishConstruction();
}

ComponentFunctionsHeaderStrip::~ComponentFunctionsHeaderStrip() { PrepareDestruction(); }

std::vector<ComponentFunctionsHeaderStrip::Entry> ComponentFunctionsHeaderStrip::CollectEntries() const
{
    std::vector<Entry> collected;
    const ColumnHeader* title = window.FirstColumn();
    for (const ColumnHeader* header = title != nullptr ? title->Next() : nullptr; header != nullptr; header = header->Next()) {
        ComponentFunctionColumnDefinition* column = window.ColumnOfGridKind(window.KindOfColumn(header->Index()));
        if (column == nullptr)
            continue;
        Entry entry;
        entry.column = column;
        entry.gridColumn = header->Index();
        entry.source = header->ShownTitle();
        entry.title = header->DisplayTitle(window.HtmlLinks());
        entry.colour = column->Display().colour;
        entry.bold = column->Display().bold;
        entry.titleWidth = MeasureTextWidthInStyle(EntryStyle(entry), entry.title);
        collected.push_back(std::move(entry));
    }
    return collected;
}

TextStyle ComponentFunctionsHeaderStrip::EntryStyle(const Entry& entry) const
{
    TextStyle style = titleStyle;
    style.SetFace(entry.bold ? kFaceBold : 0);
    return style;
}

void ComponentFunctionsHeaderStrip::FollowTitleColumn()
{
    // From 9 pixels right of the title column to the header's right edge, as the title column and
    // the window are now.
    const ColumnHeader* title = window.FirstColumn();
    const Pane* header = EnclosingPane();
    if (header == nullptr)
        return;
    const int32_t left = (title != nullptr ? title->Width() : 0) + kTitleGap;
    const int32_t width = std::max<int32_t>(header->Bounds().Width() - left, 0);
    const OriginSize frame = Frame();
    if (frame.left != left || frame.width != width)
        MoveAndResizeBy(left - frame.left, 0, width - frame.width, 0);
}

void ComponentFunctionsHeaderStrip::PlaceEntries()
{
    entries = CollectEntries();
    std::vector<int32_t> widths;
    widths.reserve(entries.size());
    for (const Entry& entry : entries)
        widths.push_back(entry.titleWidth);
    places = LayOutLegendStrip(widths, bounds.Width());
}

void ComponentFunctionsHeaderStrip::InvalidateChangedEntries(const std::vector<Entry>& before, const std::vector<Rect>& placesBefore)
{
    // An entry that moved, went, came or looks otherwise is drawn anew at its old and its new place;
    // the others keep their pixels.
    const auto sameLook = [](const Entry& a, const Entry& b) {
        return a.source == b.source && a.colour == b.colour && a.bold == b.bold;
    };
    const size_t count = std::max(placesBefore.size(), places.entries.size());
    for (size_t i = 0; i < count; ++i) {
        const bool wasThere = i < placesBefore.size() && i < before.size();
        const bool isThere = i < places.entries.size() && i < entries.size();
        if (wasThere && isThere && placesBefore[i] == places.entries[i] && sameLook(before[i], entries[i]))
            continue;
        if (wasThere)
            InvalidateRect(placesBefore[i], 0);
        if (isThere)
            InvalidateRect(places.entries[i], 0);
    }
}

void ComponentFunctionsHeaderStrip::Layout()
{
    const std::vector<Entry> before = entries;
    const std::vector<Rect> placesBefore = places.entries;
    FollowTitleColumn();
    PlaceEntries();
    InvalidateChangedEntries(before, placesBefore);
    // A wrapped legend takes the lines it needs: the header grows with the strip.
    const int32_t height = std::max<int32_t>(places.height - 2, kHeight);
    if (height != bounds.Height()) {
        ResizeBy(0, height - bounds.Height());
        window.SetHeaderHeight(std::max(window.HeaderHeight(), height + 2));
    }
}

int32_t ComponentFunctionsHeaderStrip::LayoutForPrint(int32_t width)
{
    // The printed legend has entries of its own: the screen's stay as they were last laid out and drawn.
    printEntries = CollectEntries();
    std::vector<int32_t> widths;
    for (const Entry& entry : printEntries)
        widths.push_back(entry.titleWidth);
    printPlaces = LayOutPrintedLegend(widths, width);
    return printPlaces.height;
}

void ComponentFunctionsHeaderStrip::DrawForPrint(int32_t dh, int32_t dv) const
{
    for (size_t i = 0; i < printEntries.size() && i < printPlaces.entries.size(); ++i) {
        Rect place = printPlaces.entries[i];
        ShiftRect(place, dh, dv);
        DrawEntry(printEntries[i], place);
    }
}

void ComponentFunctionsHeaderStrip::DrawEntry(const Entry& entry, const Rect& place, const LinkHighlight& highlight) const
{
    const Rect swatch = LegendStripSwatch(place);
    FillRectColor(swatch, entry.colour);
    UseColourIndices(kSwatchFrameColour, kColorWhite);
    FrameRectWidth(swatch, 1);
    const TextStyle style = EntryStyle(entry);
    const TextStyle saved = GetDrawingState().view->style;
    vek::SetTextStyle(style);
    DrawLinkedText(*this, LegendStripTitle(place), entry.source.c_str(), highlight);
    vek::SetTextStyle(saved);
}

void ComponentFunctionsHeaderStrip::Draw()
{
    // The entries as Layout placed them: laying out here would change the strip within whatever part
    // of it is being redrawn, and leave the old entries standing in the rest.
    ClearRect(MakeRect(0, 0, bounds.Width(), bounds.Height()));
    for (size_t i = 0; i < entries.size() && i < places.entries.size(); ++i)
        DrawEntry(entries[i], places.entries[i], int32_t(i) == hover ? hoverLink : LinkHighlight{});
    if (dragFrame.right > dragFrame.left)
        FrameRectXor(dragFrame);
    if (dropBand.right > dropBand.left)
        HiliteRect(dropBand);
}

int32_t ComponentFunctionsHeaderStrip::AdjustCursor(InputEvent& event, Pane* pane)
{
    if (event.point.v < kBorderBand)
        return Control::AdjustCursor(event, pane);
    SetCursorById(kStripCursor);
    return 1;
}

void ComponentFunctionsHeaderStrip::FocusChanged(InputEvent& event, int32_t code)
{
    // Phases 0 and 1 while the pointer moves over the strip, 2 when it leaves.
    constexpr int32_t kLeft = 2;
    const int32_t now = code == kLeft ? -1 : LegendStripEntryAt(places.entries, event.point);
    if (now != hover) {
        // The entry left behind loses its highlighted link.
        if (hover >= 0 && hover < int32_t(places.entries.size()))
            InvalidateRect(LegendStripTitle(places.entries[size_t(hover)]), 0);
        hover = now;
        hoverLink = LinkHighlight{};
    }
    // The links are found in the entry's own style: its title may be bold.
    if (hover >= 0 && hover < int32_t(entries.size())) {
        SetTextStyle(EntryStyle(entries[size_t(hover)]));
        (void)FindLinkAt(*this, LegendStripTitle(places.entries[size_t(hover)]), entries[size_t(hover)].source.c_str(), event,
                         hoverLink);
    }
}

int32_t ComponentFunctionsHeaderStrip::Click(InputEvent& event, Pane* pane)
{
    if (event.point.v < kBorderBand)
        return Control::Click(event, pane);
    Layout();
    const int32_t index = LegendStripEntryAt(places.entries, event.point);
    if (index < 0)
        return 1;
    const Rect& place = places.entries[size_t(index)];
    if (IsContextClick(event)) {
        // The swatch's colour list belongs to the display page: it opens only while that page shows.
        if (!IsPointInRect(event.point, LegendStripSwatch(place)))
            OpenColumnMenu(event, entries[size_t(index)]);
        else if (window.PanelPage() == ComponentFunctionsWindow::kDisplayPage)
            ChooseColour(index);
        else
            window.RevealColumn(entries[size_t(index)].column);  // the swatch's column becomes current
        return 1;
    }
    // A plain click on a link of the title follows the link and ends there.
    // (The pressed link is drawn through the hover highlight.)
    if (hover != index) {
        hover = index;
        hoverLink = LinkHighlight{};
    }
    SetTextStyle(EntryStyle(entries[size_t(index)]));
    if (TrackLinkClick(*this, LegendStripTitle(place), entries[size_t(index)].source.c_str(), event, hoverLink, nullptr) != 0) {
        hoverLink = LinkHighlight{};
        InvalidateRect(LegendStripTitle(place), 0);
        return 1;
    }
    TrackEntryDrag(event, index);
    return 1;
}

void ComponentFunctionsHeaderStrip::OpenColumnMenu(InputEvent& event, const Entry& entry)
{
    ColumnHeader* header = window.FindColumn(entry.gridColumn);
    if (header == nullptr)
        return;
    // The menu belongs to the header view, where the strip stands.
    InputEvent inHeader = event;
    const OriginSize frame = Frame();
    inHeader.point = Point{int16_t(event.point.v + frame.top), int16_t(event.point.h + frame.left)};
    (void)window.AddContextCommands(inHeader, *header);
}

void ComponentFunctionsHeaderStrip::ChooseColour(int32_t index)
{
    ComponentFunctionColumnDefinition* column = entries[size_t(index)].column;
    const Rect swatch = LegendStripSwatch(places.entries[size_t(index)]);
    const int32_t before = column->Display().colour;
    auto* popup = new ColorPopup(*this,
                                 OriginSize{ClampCoordinate((swatch.top + swatch.bottom) / 2 - kLegendSwatchPopupHeight / 2),
                                            swatch.left, kLegendSwatchPopupHeight, ClampCoordinate(swatch.Width())},
                                 kLegendSwatchPopupId, before);
    popup->SetVisible(false);
    Rect global = swatch;
    ShiftRect(global, WindowOffset().h, WindowOffset().v);
    popup->PopUpAt(global);
    const int32_t chosen = popup->CurrentColor();
    delete popup;
    if (chosen >= 0 && chosen != before) {
        column->Display().colour = chosen;
        window.ShownTemplate().GetBase().SetModified(true);
        // The engine's shown columns carry the colours of the last computation.
        window.MarkOutOfDate();
        (void)window.RecalculateIfNeeded(true);
        Invalidate();
    }
}

void ComponentFunctionsHeaderStrip::TrackEntryDrag(InputEvent& event, int32_t dragged)
{
    // The drill tool drags nothing: it drills into the entry's whole column (shown column k stands in
    // grid column k + 1).
    if (window.GetClickTool(event) == kDrillTool) {
        (void)window.DrillDown(-1, dragged + 1, window.GetDrillSetting());
        return;
    }
    dragFrame = places.entries[size_t(dragged)];
    OutsetRect(dragFrame, 2);
    dragFrame.top = ClampCoordinate(dragFrame.top + 1);
    LegendDropPlace place;
    Invalidate();
    window.Update();
    InputEvent tracked = event;
    while (tracked.WaitMouseStillDown()) {
        const Point local = TrackedPointToLocal(*this, tracked.point);
        const LegendDropPlace now = FindLegendDropPlace(places.entries, dragged, local);
        if (now.after != place.after) {
            place = now;
            dropBand = place.band;
            Invalidate();
            window.Update();
        }
    }
    dragFrame = Rect{};
    dropBand = Rect{};
    Invalidate();
    if (place.after < 0)
        return;
    window.MoveColumnAfter(*entries[size_t(dragged)].column, entries[size_t(place.after)].column);
}

}  // namespace vek
