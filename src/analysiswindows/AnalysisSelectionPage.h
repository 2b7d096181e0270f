// AnalysisSelectionPage: the selection page of an analysis window, where a person sees and changes
// the selection the result is computed from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drawing/Geometry.h"

namespace vek {

class Base;
class Control;
class DocumentWindow;
class Selection;
class SelectionTexts;
class StaticText;
class String;
class SubsetOperandList;
class TextField;

// The page shows a template's selection texts in the window's dimension strip: a row for every
// dimension with components (its caption left of it), the from and to dates, the card-title,
// line-text and notes matches, the subset condition, and a value condition per value field. The rows
// edit a working copy compiled from the texts; Capture writes what they changed back into the texts,
// so that the template stays the master and the next computation reads it. Everything is laid out
// from the page's origin, so a hidden window shows and edits its page as a shown one does.
class AnalysisSelectionPage {
public:
    AnalysisSelectionPage(DocumentWindow& window, Base& base, SubsetOperandList* subsets);
    ~AnalysisSelectionPage();
    AnalysisSelectionPage(const AnalysisSelectionPage&) = delete;
    AnalysisSelectionPage& operator=(const AnalysisSelectionPage&) = delete;

    // Shows the texts in rows placed from the page's top left (window coordinates); what was shown
    // before is captured first.
    void Show(SelectionTexts& edited, Point origin);
    // What the rows changed goes back into the texts, then the rows go; true when the texts changed.
    bool Hide();
    bool IsShown() const { return edited != nullptr; }
    // What the rows changed goes into the texts; true when the texts changed. Texts changed elsewhere
    // meanwhile (a paste) are shown anew instead.
    bool Capture();
    // The texts were changed elsewhere: the rows show them as they now stand.
    void Reload();
    // A value condition's committed text is compiled into the working copy; true when the control is
    // one of the value-condition rows.
    bool FormatControlText(String& text, Control& control);

    // The row of a value field's condition; null when the page is not shown or the base has no such
    // field.
    TextField* ValueConditionRow(int32_t field) const;
    // The working copy the rows edit; null when the page is not shown.
    Selection* Working() const { return working.get(); }

    // Where the value conditions' column starts on the page, and where its last row ends (page
    // coordinates): a kind's own controls of the page stand below them.
    static int32_t ValueColumnLeft(const Base& base);
    // The captions of the from and to dates, the card-title, line-text and notes matches and the
    // subset condition, in the language shown.
    static std::vector<std::string> RowCaptions(const Base& base);
    static int32_t ValueColumnBottom(const Base& base);

    // The items of the subset row and of the first value-condition row.
    static constexpr int32_t kSubsetRowItem = 61;
    static constexpr int32_t kFirstValueRowItem = 37;

private:
    void Build(Point origin);
    void Bind();
    void Destroy();

    DocumentWindow& window;
    Base& base;
    SubsetOperandList* subsets;
    SelectionTexts* edited = nullptr;
    std::unique_ptr<Selection> working;
    // The texts as the working copy stood when taken, and as the template stood: what tells the
    // page's changes from changes made elsewhere.
    std::string workingTaken;
    std::string editedTaken;
    std::vector<StaticText*> captions;
    std::vector<TextField*> valueRows;
};

}  // namespace vek
