// AnalysisWebPages: what the web asks of an analysis window: the web user's filter and a page query's
// narrowing, which limit the lines a run takes, and the result cut into pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "docwindows/html/HtmlPageTable.h"
#include "foundation/memory/BitSet.h"

namespace vek {

class Base;
class HtmlTableSource;
class TextWriter;

// Each setting holds from then on; the window marks its result out of date after every change.
class AnalysisWebPages {
public:
    // The name of the subset the web user is tied to ("SG"); empty or null: no filter.
    void SetUserFilter(const char* filter);
    // Only these lines (pool indices) besides what the filter admits; a copy that fails admits none.
    void NarrowLines(const BitSet& admitted);
    // A web user without the cards right sees card rows only, and no card links.
    void HideCardContents() { cardContentsHidden = true; }
    bool CardContentsHidden() const { return cardContentsHidden; }
    // A web user without the card-notes right sees no card's notes.
    void HideCardNotes() { cardNotesHidden = true; }
    bool CardNotesHidden() const { return cardNotesHidden; }
    // A web user without the drill right gets no drill links.
    void HideDrillLinks() { drillLinksHidden = true; }
    // The lines the next run may take, or null when neither the filter nor a query narrows them. A
    // subset the base does not have, or one that cannot be evaluated, admits no line: the filter
    // never lets more through than it names.
    [[nodiscard]] const BitSet* LineFilter(Base& base);

    // A new result: the pages are cut again when next asked for.
    void Forget() { built = false; }
    int32_t PageCount(const HtmlTableSource& source);
    // Page `page` (0-based) with its sort links made from the page's address; WritingCells is true
    // meanwhile, so that the rows are formatted for the web (card ids as links).
    void WritePage(TextWriter& writer, HtmlTableSource& source, int32_t page, std::string_view pageAddress);
    bool WritingCells() const { return writingCells; }
    // Whether the cells being written carry drill links: on the web, for a user with the drill right.
    bool WritingDrillLinks() const { return writingCells && !drillLinksHidden; }
    void SetWritingCells(bool web) { writingCells = web; }

private:
    std::string userFilter;
    BitSet userLines;
    BitSet queryLines;
    bool queryNarrows = false;
    bool cardContentsHidden = false;
    bool cardNotesHidden = false;
    bool drillLinksHidden = false;
    HtmlPageTable pages;
    bool built = false;
    bool writingCells = false;
};

// A chart view's picture as a table row of a web page: the PNG's bytes carried inside the page (a
// data address), so that the page and its picture come from the same computation and no second
// request through the gateway can see another result. Nothing for an empty picture.
void WriteWebChartPicture(TextWriter& writer, const std::string& title, std::string_view png, int32_t width,
                          int32_t height);

}  // namespace vek
