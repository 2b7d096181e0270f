// ColumnHeader: one column of a table window's grid, its place, its title and the cell it is filling.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/Geometry.h"
#include "drawing/TextStyle.h"

namespace vek {

class LinkRegistry;
class PopupButton;
class TableWindow;

// What FormatRow fills for each column of the row being formatted. Reset before every row to no
// text, colour index 10 and no flags.
struct CellRecord {
    std::string text;
    int32_t colour = 10;
    uint32_t flags = 0;
    int32_t indent = 0;  // pixels the text starts further right (a tree's later columns)
};

// What FormatRow fills for the row as a whole.
struct RowRecord {
    int32_t columnCount = 0;
    int32_t background = -1;  // colour index; -1 for none
    bool separator = false;   // a line along the row's top
};

// Whether a column's text sits left or right in its cells (numbers are right-aligned).
enum class ColumnAlignment : int32_t { Left = 0, Right = 1 };

// Style bits of a column (ColumnHeader::Style). Bold and right alignment keep the values of the
// TextStyle bits; TitleStyle turns the bits into the style the header draws the title in.
constexpr uint32_t kColumnBold = kFaceBold;               // the title is bold, drawn and exported
constexpr uint32_t kColumnRightAligned = kAlignRight;     // the cells are right-aligned (numbers)
constexpr uint32_t kColumnTitleRightAligned = 0x800;      // the title is drawn right-aligned

// A column of the grid. The window keeps its columns in a singly linked list in display order;
// `index` is the position in that list. Extents are grid coordinates in 32 bits: a wide table scrolled
// far to the right runs past what a 16-bit coordinate holds, so only GetCellRect narrows them, and it
// clamps. A column with its own width grows with the window and is left out of the content width and
// of fitting.
class ColumnHeader {
public:
    // Appended to the window's columns after the last one, `width` pixels wide (at least 16).
    ColumnHeader(TableWindow& window, int32_t titleId, int32_t width);
    virtual ~ColumnHeader();
    ColumnHeader(const ColumnHeader&) = delete;
    ColumnHeader& operator=(const ColumnHeader&) = delete;

    int32_t Index() const { return index; }
    ColumnHeader* Next() const { return next; }
    int32_t Left() const { return left; }
    int32_t Right() const { return right; }
    int32_t Width() const { return right - left; }
    // Sets the width (kMinimumColumnWidth to kMaximumColumnWidth) and moves every later column by the
    // difference.
    void SetWidth(int32_t width);

    // The title takes one of four forms; setting one clears the others and redraws the header. A
    // text number; a number (1-99 the base's field caption, which follows a renamed field, others a
    // text number); a text of its own; or a popup control in the header (SetTitleControl).
    void SetTitleId(int32_t textId);
    void SetTitleNumber(int32_t number);
    void SetTitle(const std::string& text);
    // The popup becomes the title: it lies in the header view over the column's title (short of its
    // sort area) and moves with it, its current item's text is the title shown and exported, and its items and choices
    // go to the window's PopupNotify as for every popup. The column destroys it when it goes or takes
    // another title; null just removes the one there is. Needs the window's grid views.
    void SetTitleControl(PopupButton* control);
    PopupButton* TitleControl() const { return titleControl; }
    // Gives the title popup back without destroying it (null when there is none): it stays in the
    // header view, hidden, for a later column to take. A popup may be handling the very event that
    // builds the columns anew.
    PopupButton* TakeTitleControl();
    // Its own text if set; else a number's field caption or text; else the text of the id; empty
    // for none and for a popup title.
    std::string Title() const;
    // What the header shows and the exports write: the popup's current item text for a popup
    // title, else Title().
    std::string ShownTitle() const;
    // ShownTitle with its link markup converted to the links' display texts.
    std::string DisplayTitle(const LinkRegistry& links) const;
    // The header's width for the title beyond its text: the popup's arrow for a popup title.
    int32_t TitleExtraWidth() const;

    // The style bits (kColumn...) and the text style the title is drawn in (the window's at first).
    uint32_t Style() const { return style; }
    bool IsBold() const { return (style & kColumnBold) != 0; }
    bool IsRightAligned() const { return (style & kColumnRightAligned) != 0; }
    bool IsTitleRightAligned() const { return (style & kColumnTitleRightAligned) != 0; }
    ColumnAlignment Alignment() const { return IsRightAligned() ? ColumnAlignment::Right : ColumnAlignment::Left; }
    // Each redraws the header when the style changed.
    void SetAlignment(ColumnAlignment alignment);
    void SetTitleAlignment(ColumnAlignment alignment);
    void SetBold(bool bold);
    void SetTextStyle(const TextStyle& textStyle);
    // The text style with the column's face and title alignment in its flags.
    TextStyle TitleStyle() const;
    // Redraws the column's title in the header view (nothing before the views exist).
    void Invalidate();

    bool ownWidth = false;        // grows with the window; no resize edge
    bool marksOverflow = false;   // a text wider than the cell gets two lines across it
    int32_t indent = 0;           // the first column's tree indent
    int32_t textColour = 10;
    // How the cells show links: 0 as plain text; 1 and 2 drawn as links, hovered and followed; 3 in
    // their display form (the link texts without the markup).
    int32_t linkFormat = 0;
    // The sort mark of the title: kHtmlSortedDown (5814), kHtmlSortedUp (5815), or -1 for none.
    int32_t sortState = -1;
    // The right end of the title that takes sort clicks (TableWindow::ClickColumnSortArea); 0: none.
    int32_t sortAreaWidth = 0;
    CellRecord cell;              // filled by FormatRow for the row being formatted

    static constexpr int32_t kMinimumColumnWidth = 16;
    // A column no wider than a view's 16-bit coordinates: wider ones would make the edges of the
    // columns after it overflow.
    static constexpr int32_t kMaximumColumnWidth = 32767;

private:
    friend class TableWindow;

    void SetStyleBits(uint32_t bits, uint32_t mask);
    void ClearTitle();
    // Moves the title control over the column's title as the header view shows it now.
    void PlaceTitleControl();

    TableWindow& window;
    ColumnHeader* next = nullptr;
    int32_t index = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t titleId = 0;
    int32_t titleNumber = 0;
    std::string title;
    bool ownTitle = false;
    PopupButton* titleControl = nullptr;  // a child of the header view, destroyed by the column
    uint32_t style = 0;
    TextStyle textStyle;
};

}  // namespace vek
