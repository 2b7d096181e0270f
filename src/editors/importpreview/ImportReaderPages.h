// ImportReaderPages: the outline pages the two import setup editors share over their preview.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editors/importpreview/ImportPreviewWindow.h"

namespace vek {

class Control;
class OutlineView;
class Pane;
struct ImportReaderSettings;
struct OriginSize;

// The import setup window and the dimension import setup window both show the page of the outline
// node chosen beside their preview, and both read their file the same way: the characters (encoding,
// translation, skipped and dropped characters) and the records (layout, terminator, separator,
// positions, skipped records). This base owns the page's controls and builds and answers those
// reader controls; each window names their ids (its own numbering) and lays out the rest itself.
//
// The reader controls change the working copy's reader settings and mark the preview for rebuilding;
// controls of other ids pass on to the preview window.
class ImportReaderPages : public ImportPreviewWindow {
public:
    // The ids of the reader controls in a window's numbering.
    struct ReaderControlIds {
        int32_t encodingPopup;
        int32_t legendBox;      // the translation fields' box
        int32_t leaveOutGroup;  // the box of the skipped and dropped characters
        int32_t translateFrom;
        int32_t translateTo;
        int32_t skipChars;
        int32_t dropChars;
        int32_t dropControl;
        int32_t layoutPopup;
        int32_t terminatorPopup;
        int32_t separatorPopup;
        int32_t countPopup;
        int32_t skipField;
    };

    ImportReaderPages(DocumentKind kind, const OriginSize& frame, Base* base, ImportReaderSettings& setup, WindowOpen flags,
                      const ReaderControlIds& ids);
    ~ImportReaderPages() override;

    // A node's text comes from OutlineNodeText; choosing a node shows its page.
    CommandTarget* OutlineNotify(OutlineRequest& record) override;
    CommandTarget* FormatControlText(String& text, Control& control) override;
    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    // A click on a fields-mode column's title shows the page of the field the column shows.
    int32_t ClickColumnTitle(InputEvent& event, ColumnHeader& column) override;

    // The node whose page is shown (-1: none), and showing another: the page is built anew and the
    // node chosen in the outline.
    int32_t ShownNode() const { return shownNode; }
    void ShowNode(int32_t node);
    // The page's control with the id (never a label); null when the page has none.
    Control* PageControl(int32_t id) const;
    // Whether the control is one of the page's own (not a field of a part row, whose ids repeat the
    // page's).
    bool IsPageControl(const Control& control) const;

    // How wide the page of AddCharacterControls must be for the box of the skipped and dropped
    // characters to show whole: as its captions in the language shown make it.
    static int32_t CharacterPageWidth();

protected:
    // The fields mode's columns, each showing the field of an outline node.
    void AddFieldColumn(ColumnHeader* column, int32_t node);
    // Removes them, keeping the widths of those that have a slot (FieldWidthSlot).
    void RemoveFieldColumns() override;
    // Some fields-mode columns keep the width the user dragged them to while the file stays loaded:
    // each such node has a slot in the window's table of widths, and a load sets every slot back to
    // its default (ResetFieldWidths, from FileLoaded). -1: the column is always made as wide as given.
    virtual int32_t FieldWidthSlot(int32_t node) const;
    void ResetFieldWidths(std::span<const int32_t> defaults);
    // The width to make a node's column: its slot's width, else `made`.
    int32_t FieldColumnWidth(int32_t node, int32_t made) const;
    // The node of the field column; -1 for another column.
    int32_t FieldColumnNode(const ColumnHeader& column) const;

    // Builds the shown node's page on the content view; ClearPage has removed the last one.
    virtual void BuildPage() = 0;
    // The text of the outline's node with the id.
    virtual const char* OutlineNodeText(int32_t node) = 0;
    // Removes the page's controls (and the part editor's rows and the drop box).
    void ClearPage();
    // Removes the page and makes the node the shown one without building its page yet, for a window
    // that rebuilds its outline around the node first.
    void ClearPageFor(int32_t node);
    // The outline emptied and filled anew by the function, the shown node chosen again.
    void RefillOutline(const std::function<void(OutlineView&)>& addNodes);
    // Shows the outline's first node with its page, as a window opens: a person expects a page, not
    // an empty area until a node is clicked. The page takes no keyboard focus.
    void ShowFirstPage();

    template <typename T>
    T* AddControl(T* control)
    {
        pageControls.push_back(control);
        return control;
    }
    // A whole number of the text within the limits; false (nothing stored) otherwise.
    static bool ReadBoundedNumber(std::string_view text, int32_t low, int32_t high, int32_t& out);
    // A frame on the page, its numbers kept within what a frame can hold.
    static OriginSize PageFrame(int32_t top, int32_t left, int32_t height, int32_t width);
    void AddLabel(Pane& page, int32_t top, int32_t left, int32_t width, int32_t textId);
    void AddTextField(Pane& page, int32_t top, int32_t left, int32_t width, int32_t id, const std::string& value,
                      int32_t height = 16);
    // The encoding popup at the page's top and, from the top given, the legend box with the
    // translation fields and beside it the box of the skipped and dropped characters (wider for the
    // Swedish interface, narrower for the Finnish one, whose labels differ in length).
    void AddCharacterControls(Pane& page, int32_t top);
    // The labels beside the part editor of a field definition page (field number, dimmed for a
    // fixed layout; begin; end; the part's text or what follows it when shown), and below them the
    // constant's label with a rule across the page when the page has a constant field. The top of
    // the row under the labels.
    int32_t AddPartLabels(Pane& page, bool showTextT, bool showTextS, bool constant);
    // The layout, terminator, separator and positions popups down the left and the skipped records
    // at the top right.
    void AddRecordControls(Pane& page);

private:
    ImportReaderSettings& reader;
    ReaderControlIds ids;
    int32_t shownNode = -1;
    bool buildingOutline = false;
    std::vector<Control*> pageControls;
    std::vector<ColumnHeader*> fieldColumns;
    std::vector<int32_t> fieldColumnNodes;
    std::vector<int32_t> fieldWidths;  // by slot
};

}  // namespace vek
