// ComponentFunctionsHeaderStrip: the legend of the component-functions chart view: one entry (colour
// swatch and title) per shown column in the grid's header, laid out on one line or wrapped, that
// follows the pointer and the links in its titles, opens the colour list from a swatch and the column
// titles' menu beside it, and reorders the columns by dragging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drawing/TextStyle.h"
#include "drawing/charts/LegendStrip.h"
#include "gui/Control.h"
#include "gui/links/LinkedText.h"

namespace vek {

class ComponentFunctionColumnDefinition;
class ComponentFunctionsWindow;

// A custom control in front of the window's header view while the chart shows, from 9 pixels right of
// the title column to the window's right edge. Its entries are the window's shown columns in window
// order; the strip lays them out again (LegendStrip) whenever it draws or is clicked, and grows the
// window's header when they wrap. The window makes it on entering the chart view and deletes it on
// leaving.
class ComponentFunctionsHeaderStrip final : public Control {
public:
    static constexpr int32_t kHeight = 19;
    static constexpr int32_t kTitleGap = 9;

    ComponentFunctionsHeaderStrip(ComponentFunctionsWindow& window, Pane& headerView, const OriginSize& frame);
    ~ComponentFunctionsHeaderStrip() override;

    // One entry: its column and grid column, its title (with its link markup, and as shown), colour
    // index, boldness and the shown title's width.
    struct Entry {
        ComponentFunctionColumnDefinition* column = nullptr;
        int32_t gridColumn = -1;
        std::string source;
        std::string title;
        int32_t colour = 0;
        bool bold = false;
        int32_t titleWidth = 0;
    };
    // The entries from the window's columns and their places at the strip's width; the strip follows
    // the title column's width and the header's, and the window's header follows the strip's height.
    // What changed is invalidated; the strip draws what the last Layout placed, so the window lays it
    // out whenever its columns are built.
    void Layout();
    const std::vector<Entry>& Entries() const { return entries; }
    const LegendStripLayout& Places() const { return places; }
    // The entry under the pointer (-1: none), and the link of its title under the pointer, underlined.
    int32_t HoverEntry() const { return hover; }
    const LinkHighlight& HoverLink() const { return hoverLink; }

    // The legend in print: laid out for a width (its height) and drawn at an offset.
    int32_t LayoutForPrint(int32_t width);
    void DrawForPrint(int32_t dh, int32_t dv) const;

    void Draw() override;
    int32_t Click(InputEvent& event, Pane* pane) override;
    int32_t AdjustCursor(InputEvent& event, Pane* pane) override;
    void FocusChanged(InputEvent& event, int32_t code) override;
    int32_t CanTakeFocus() override { return 0; }

    // The header's height before the strip came, which it takes again when the strip goes.
    int32_t restoredHeaderHeight = 0;

private:
    void FollowTitleColumn();
    std::vector<Entry> CollectEntries() const;
    void PlaceEntries();
    void InvalidateChangedEntries(const std::vector<Entry>& before, const std::vector<Rect>& placesBefore);
    TextStyle EntryStyle(const Entry& entry) const;
    void DrawEntry(const Entry& entry, const Rect& place, const LinkHighlight& highlight = {}) const;
    // A context click beside an entry's swatch: the column titles' menu of the entry's column.
    void OpenColumnMenu(InputEvent& event, const Entry& entry);
    void TrackEntryDrag(InputEvent& event, int32_t dragged);
    void ChooseColour(int32_t entry);

    ComponentFunctionsWindow& window;
    std::vector<Entry> entries;
    LegendStripLayout places;
    std::vector<Entry> printEntries;
    LegendStripLayout printPlaces;
    TextStyle titleStyle;
    int32_t hover = -1;
    LinkHighlight hoverLink;
    // While an entry is dragged: its frame and the drop place's band (empty: none).
    Rect dragFrame;
    Rect dropBand;
};

}  // namespace vek
