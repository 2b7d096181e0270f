// CardsAnalysisPanelTest: the cards analysis window's column titles and panel over the cards-window
// fixture base (two cards, 240105-001 and 240106-001): sort-area clicks and sort marks, the web page's
// sort links, the column titles' context menu (hide, sort by, column settings), the sort keys' buttons
// and dragging, the card-row style, row heights, the panel's lists and width, the definition, and every
// change written back into the template, so that a recompute and a save of the base follow it.
#include "analysiswindows/cards/CardsAnalysisWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "analysis/cards/CardsTemplate.h"
#include "docwindows/DocumentWindow.h"
#include "drawing/DrawingState.h"
#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/TableWindow.h"
#include "docwindows/DefinitionBlocks.h"
#include "docwindows/HeaderBar.h"
#include "drawing/ClipboardText.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "gui/Application.h"
#include "gui/MenuRequest.h"
#include "gui/PushButton.h"
#include "gui/containers/IconButtonStrip.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/CodedChoicePopup.h"
#include "gui/dialogs/TripleChoicePopup.h"
#include "gui/lists/GridView.h"
#include "gui/lists/OutlineView.h"
#include "docwindows/controls/DecimalsPopup.h"
#include "docwindows/controls/DisplayCodePopup.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/cards/Card.h"
#include "model/dates/DateExpression.h"
#include "model/links/BaseLinkRegistry.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"
#include "platform/events/InputEvent.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using test::ScratchFolder;

class CardsAnalysisPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        application = std::make_unique<Application>(true);
        const std::string copy = folder.Write(
            "base.vkx",
            ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/cardswindow/base.vkx"));
        base = OpenBaseFile(FilePath(copy), nullptr, 0);
        ASSERT_NE(base, nullptr);
        shown = dynamic_cast<CardsTemplate*>(base->FindTemplate("Cards template"));
        ASSERT_NE(shown, nullptr);
    }
    void TearDown() override
    {
        while (DocumentWindow* window = DocumentWindow::First())
            delete window;
        for (Base* open : test::OpenBases())
            delete open;
        application.reset();
        ClearError();
    }

    // A shown window, computed.
    CardsAnalysisWindow& Open()
    {
        CardsAnalysisWindow* window = OpenCardsAnalysisWindow(*shown, WindowOpen::Shown);
        EXPECT_NE(window, nullptr);
        window->Recalculate(true);
        input.RunUntilQuiet();
        return *window;
    }

    static ColumnHeader& ColumnOf(CardsAnalysisWindow& window, int32_t kind)
    {
        const auto& kinds = window.ColumnKinds();
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == kind)
                return *window.FindColumn(int32_t(i));
        }
        ADD_FAILURE() << "no column of kind " << kind;
        return *window.FirstColumn();
    }

    // A point of the column's title in the header view: in its sort area, or left of it.
    static Point TitlePoint(CardsAnalysisWindow& window, int32_t kind, bool sortArea)
    {
        ColumnHeader& column = ColumnOf(window, kind);
        const int32_t x = sortArea ? column.Right() - 6 : column.Left() + 8;
        return Point{10, int16_t(x - window.GetHorizontalScroll())};
    }

    // A press with the secondary button on the column's title, the keys, then the release.
    void ContextClick(CardsAnalysisWindow& window, int32_t kind, std::initializer_list<uint32_t> keys)
    {
        const Point at = TitlePoint(window, kind, false);
        const Point offset = window.HeaderView()->WindowOffset();
        PlatformEvent event = test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, window,
                                                         Point{int16_t(offset.v + at.v), int16_t(offset.h + at.h)});
        event.button = 2;
        system.Inject(event, &window);
        for (uint32_t key : keys) {
            PlatformEvent k;
            k.kind = PlatformEventKind::KeyDown;
            k.character = key;
            system.Inject(k, &window);
        }
        event.kind = PlatformEventKind::MouseUp;
        system.Inject(event, &window);
        input.RunUntilQuiet();
    }

    // The card keys of the card rows, in display order.
    std::string CardOrder(CardsAnalysisWindow& window) const
    {
        std::string order;
        for (int32_t row = 0; row < window.RowCount(); ++row) {
            if (window.RowKind(row) != CardsRowKind::Card)
                continue;
            window.FormatRowCells(row);
            if (!order.empty())
                order += ' ';
            order += window.CellOfKind(cards_column::kCardId);
        }
        return order;
    }

    test::Watchdog watchdog{"cards analysis panel test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    ScratchFolder folder;
    Base* base = nullptr;
    CardsTemplate* shown = nullptr;
};

// Every sortable column has a sort area and the sort key's column its mark. A click in the sort area
// of the key's column turns the order over, re-sorts without computing again and shows the options
// page; the template takes the key and the base is to be saved. A sort area of a column that is no key
// only shows the page; a click on the title left of it makes the column current and sorts nothing.
TEST_F(CardsAnalysisPanelTest, SortAreaClicksTurnTheKeyOverAndTheTemplateFollows)
{
    CardsAnalysisWindow& window = Open();
    EXPECT_EQ(CardOrder(window), "240105-001 240106-001");
    EXPECT_EQ(ColumnOf(window, cards_column::kCardId).sortState, kHtmlSortedUp);
    EXPECT_EQ(ColumnOf(window, cards_column::kTitle).sortState, -1);
    EXPECT_GT(ColumnOf(window, cards_column::kTitle).sortAreaWidth, 0);
    EXPECT_EQ(ColumnOf(window, cards_column::kNotes).sortAreaWidth, 0) << "notes are no sort key";
    base->SetModified(false);

    struct Case {
        const char* what;
        int32_t kind;
        bool sortArea;
        const char* order;
        int32_t direction;  // of the card-id key
        int32_t page;
        int32_t current;
    };
    const Case cases[] = {
        {"the key's sort area", cards_column::kCardId, true, "240106-001 240105-001", 1, 2, -1},
        {"again", cards_column::kCardId, true, "240105-001 240106-001", 0, 2, -1},
        {"another column's sort area", cards_column::kTitle, true, "240105-001 240106-001", 0, 2, -1},
        {"a title left of its sort area", cards_column::kDimension2, false, "240105-001 240106-001", 0, 2,
         cards_column::kDimension2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t computed = window.Engine().RowCount();
        input.Click(*window.HeaderView(), TitlePoint(window, c.kind, c.sortArea));
        EXPECT_EQ(CardOrder(window), c.order);
        EXPECT_EQ(window.Engine().RowCount(), computed);
        EXPECT_FALSE(window.IsOutOfDate()) << "a re-sort computes nothing";
        EXPECT_EQ(window.Settings().sortKeys[0].dateDirection, c.direction);
        EXPECT_EQ(shown->Settings().sortKeys[0].dateDirection, c.direction) << "the template follows";
        EXPECT_EQ(ColumnOf(window, cards_column::kCardId).sortState, c.direction == 1 ? kHtmlSortedDown : kHtmlSortedUp);
        EXPECT_EQ(window.PanelPage(), c.page);
        EXPECT_EQ(window.CurrentColumn(), c.current);
    }
    EXPECT_TRUE(base->IsModified());
    // A new window of the template shows the stored order.
    window.InvertSortKey(0);
    CardsAnalysisWindow again(*shown, WindowOpen::Hidden);
    again.Recalculate(true);
    EXPECT_EQ(CardOrder(again), "240106-001 240105-001");
}

// The web page's column titles link to the page sorted by their column: the key's own column with its
// order turned over, another column ascending; the link's value is what the page's "sort" field reads.
TEST_F(CardsAnalysisPanelTest, WebSortLinksSortByTheirColumn)
{
    CardsAnalysisWindow& window = Open();
    struct Case {
        const char* what;
        int32_t kind;
        const char* link;
    };
    const Case cases[] = {
        {"the sorted column turns over", cards_column::kCardId, "I:D"},
        {"another column, ascending", cards_column::kTitle, "T:A"},
        {"a dimension by its number", cards_column::kDimension2, "D2:N"},
        {"a value field", cards_column::kFirstValue + 1, "VB:D"},
        {"notes", cards_column::kNotes, ""},
        {"signatures", cards_column::kSignatures, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(window.HtmlColumnSortLink(ColumnOf(window, c.kind).Index()), c.link);
    }
    // The page: each line column's title is a link on the page's address, without its page field.
    window.SortByColumn(cards_column::kDimension2);
    TextWriter writer;
    writer.SetLineEnd("\n");
    window.WriteWebPage(writer, 0, "vek.cgi?a=1&page=2");
    const std::string page(writer.BufferedBytes());
    EXPECT_NE(page.find("<a class=\"columntitle\" href=\"vek.cgi?a=1&amp;sort=D2:R\">"), std::string::npos) << page;
    EXPECT_NE(page.find("&nbsp;&Delta;</a></th>"), std::string::npos) << "the sorted column's mark";
    EXPECT_EQ(page.find("page=2"), std::string::npos);
    // What the link asks for sorts the page's copy of the template by that column.
    std::unique_ptr<Template> copy = base->Templates().Duplicate(*shown);
    copy->SetOption("sort", "D2:R");
    EXPECT_EQ(dynamic_cast<CardsTemplate&>(*copy).Settings().sortKeys[0].itemDisplay, 1);
}

// The column titles' context menu: 3619 hides the column, 3620 makes it the only sort key and shows
// the options page, 3621 makes it current on the columns page. Each change is the template's too;
// hiding the notes column changes the rows, so the result is out of date. A menu left with Escape
// changes nothing.
TEST_F(CardsAnalysisPanelTest, ContextCommandsHideSortAndShowTheColumnsSettings)
{
    struct Case {
        const char* what;
        int32_t kind;
        int32_t command;  // 0: a context click left with Escape
        bool shown;
        int32_t sortColumn;
        int32_t page;  // the options page is the first one shown
        int32_t current;
        bool outOfDate;
    };
    const Case cases[] = {
        {"hide the line text", cards_column::kLineText, text::kHideColumn, false, cards_column::kCardId, 2, -1, false},
        {"sort by dimension 2", cards_column::kDimension2, text::kSortComponents, true, cards_column::kDimension2, 2,
         -1, false},
        {"settings of value 1", cards_column::kFirstValue, text::kColumnSettings, true, cards_column::kCardId, 1,
         cards_column::kFirstValue, false},
        {"hide the notes", cards_column::kNotes, text::kHideColumn, false, cards_column::kCardId, 2, -1, true},
        {"sorting by notes is refused", cards_column::kNotes, text::kSortComponents, true, cards_column::kCardId, 2,
         -1, false},
        {"nothing chosen", cards_column::kTitle, 0, true, cards_column::kCardId, 2, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardsAnalysisWindow& window = Open();
        base->SetModified(false);
        if (c.command == 0)
            ContextClick(window, c.kind, {27});
        else
            EXPECT_TRUE(window.PerformColumnCommand(c.command, c.kind));
        EXPECT_EQ(window.Settings().columns[size_t(c.kind)].shown != 0, c.shown);
        EXPECT_EQ(shown->Settings().columns[size_t(c.kind)].shown != 0, c.shown);
        bool inGrid = false;
        for (int32_t kind : window.ColumnKinds())
            inGrid = inGrid || kind == c.kind;
        EXPECT_EQ(inGrid, c.shown);
        EXPECT_EQ(window.Settings().sortKeys[0].column, c.sortColumn);
        EXPECT_EQ(shown->Settings().sortKeys[0].column, c.sortColumn);
        EXPECT_EQ(window.Settings().sortKeyCount, 1);
        EXPECT_EQ(window.PanelPage(), c.page);
        EXPECT_EQ(window.CurrentColumn(), c.current);
        EXPECT_EQ(window.IsOutOfDate(), c.outOfDate);
        EXPECT_EQ(base->IsModified(), !c.shown || c.sortColumn != cards_column::kCardId);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::WindowsOnly));
        // The next case starts from the fixture's settings.
        shown->Settings().columns[size_t(c.kind)].shown = 1;
        shown->Settings().sortKeys[0] = CardsSortKey{};
        shown->Settings().sortKeyCount = 1;
    }
}

// The menu offers sorting only on a column that can be a sort key.
TEST_F(CardsAnalysisPanelTest, TheContextMenuOffersSortingOnSortableColumnsOnly)
{
    CardsAnalysisWindow& window = Open();
    struct Case {
        int32_t kind;
        std::vector<uint16_t> commands;
    };
    const Case cases[] = {
        {cards_column::kCardId, {text::kHideColumn, text::kSortComponents, text::kColumnSettings}},
        {cards_column::kFirstValue, {text::kHideColumn, text::kSortComponents, text::kColumnSettings}},
        {cards_column::kNotes, {text::kHideColumn, text::kColumnSettings}},
        {cards_column::kSignatures, {text::kHideColumn, text::kColumnSettings}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MenuRequest request;
        window.CollectColumnCommands(request, c.kind);
        std::vector<uint16_t> commands;
        for (const uint16_t* code = request.commands; *code != 0; ++code)
            commands.push_back(*code);
        EXPECT_EQ(commands, c.commands);
    }
    EXPECT_FALSE(window.PerformColumnCommand(text::kCalculate, cards_column::kTitle));
    EXPECT_FALSE(window.PerformColumnCommand(text::kHideColumn, cards_column::kCount)) << "no such column";
}

// The outline lists the pages and choosing one shows its controls only; the export page builds the
// export options' controls while it is shown.
TEST_F(CardsAnalysisPanelTest, TheOutlineShowsOnePageAtATime)
{
    CardsAnalysisWindow& window = Open();
    ASSERT_NE(window.Outline(), nullptr);
    for (int32_t page : {0, 900, 1, 2, 901, 902, 903})
        EXPECT_NE(window.Outline()->FindNodeById(page), nullptr) << page;
    const auto& controls = window.Panel();
    struct Case {
        int32_t page;
        bool columns;
        bool options;
        bool exportPanel;
    };
    const Case cases[] = {{1, true, false, false}, {900, false, false, true}, {2, false, true, false}, {0, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        window.SelectOutlineNodeById(c.page);
        EXPECT_EQ(window.PanelPage(), c.page);
        EXPECT_EQ(controls.columnList->IsVisible(), c.columns);
        EXPECT_EQ(controls.display->IsVisible(), c.columns);
        EXPECT_EQ(controls.groups->IsVisible(), c.options);
        EXPECT_EQ(controls.sortList->IsVisible(), c.options);
        EXPECT_EQ(window.ExportPanel() != nullptr, c.exportPanel);
    }
}

// The columns page lists what the base can show and edits the current column; the options page the
// contents, the date format and the sort keys. Every change is the template's and is saved with the
// base; what changes the rows leaves the result out of date, what changes only the cells does not.
TEST_F(CardsAnalysisPanelTest, ThePanelEditsTheSettingsAndASaveKeepsThem)
{
    CardsAnalysisWindow& window = Open();
    const auto& controls = window.Panel();
    window.ShowPanelPage(1);
    const std::vector<int32_t> listed{cards_column::kCardId, cards_column::kDate, cards_column::kTitle,
                                      cards_column::kDimension1, cards_column::kDimension2, cards_column::kLineText,
                                      cards_column::kFirstValue, cards_column::kFirstValue + 1, cards_column::kOrigin,
                                      cards_column::kNotes, cards_column::kSignatures};
    ASSERT_EQ(window.ListedColumns(), listed);
    auto rowOf = [&](int32_t kind) {
        return int32_t(std::find(listed.begin(), listed.end(), kind) - listed.begin());
    };

    // Choosing a row makes its column current; the controls follow its kind.
    controls.columnList->SelectOnlyRow(rowOf(cards_column::kFirstValue));
    EXPECT_EQ(window.CurrentColumn(), cards_column::kFirstValue);
    EXPECT_TRUE(controls.decimals->IsEnabled());
    EXPECT_FALSE(controls.display->IsEnabled());
    controls.decimals->SelectItem(controls.decimals->ItemOfValue(3), 1);
    controls.colours->SelectItem(1, 1);
    EXPECT_EQ(shown->Settings().columns[cards_column::kFirstValue].decimals, 3);
    EXPECT_EQ(shown->Settings().columns[cards_column::kFirstValue].signColouring, 1);
    EXPECT_FALSE(window.IsOutOfDate()) << "only the cells change";

    controls.columnList->SelectOnlyRow(rowOf(cards_column::kDimension2));
    EXPECT_TRUE(controls.display->IsEnabled());
    EXPECT_FALSE(controls.decimals->IsEnabled());
    controls.display->SelectItem(4, 1);  // code 2: the component's code
    EXPECT_EQ(controls.display->Value(), 2);
    EXPECT_EQ(shown->Settings().columns[cards_column::kDimension2].itemDisplay, 2);

    // The shown box and the row's mark hide and show the column.
    controls.columnList->SelectOnlyRow(rowOf(cards_column::kLineText));
    input.Click(*controls.shownBox, Point{7, 7});
    EXPECT_EQ(shown->Settings().columns[cards_column::kLineText].shown, 0);
    const Rect markRow = controls.columnList->RowRect(rowOf(cards_column::kLineText));
    input.Click(*controls.columnList, Point{int16_t(markRow.top + 5), int16_t(markRow.left + 5)});
    EXPECT_EQ(shown->Settings().columns[cards_column::kLineText].shown, 1);
    EXPECT_EQ(window.CurrentColumn(), cards_column::kLineText) << "the mark selects nothing else";

    // The options page: contents recompute; the date format only re-formats.
    window.ShowPanelPage(2);
    controls.dates->SelectItem(controls.dates->ItemOfValue(3), 1);
    EXPECT_EQ(shown->Settings().dateStyle, 3);
    EXPECT_FALSE(window.IsOutOfDate());
    controls.groups->SelectItem(0, 1);
    EXPECT_EQ(shown->Settings().groupsContent, CardsContent::None);
    EXPECT_TRUE(window.IsOutOfDate());
    window.Recalculate(false);
    for (int32_t row = 0; row < window.RowCount(); ++row)
        EXPECT_NE(window.RowKind(row), CardsRowKind::Line) << "no groups, no lines";
    EXPECT_EQ(controls.sortList->RowCountValue(), 1);

    window.SortByColumn(cards_column::kTitle);
    window.InvertSortKey(0);

    // Saved and read again, the template holds what the panel set.
    EXPECT_TRUE(base->IsModified());
    const std::string path = folder.Path("saved.vkx");
    ASSERT_TRUE(SaveBaseFile(*base, FilePath(path), nullptr));
    Base* again = OpenBaseFile(FilePath(path), nullptr, 0);
    ASSERT_NE(again, nullptr);
    auto* read = dynamic_cast<CardsTemplate*>(again->FindTemplate("Cards template"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Settings().groupsContent, CardsContent::None);
    EXPECT_EQ(read->Settings().dateStyle, 3);
    EXPECT_EQ(read->Settings().sortKeyCount, 1);
    EXPECT_EQ(read->Settings().sortKeys[0].column, cards_column::kTitle);
    EXPECT_EQ(read->Settings().sortKeys[0].textDirection, 1);
    EXPECT_EQ(read->Settings().columns[cards_column::kFirstValue].decimals, 3);
    EXPECT_EQ(read->Settings().columns[cards_column::kFirstValue].signColouring, 1);
    EXPECT_EQ(read->Settings().columns[cards_column::kDimension2].itemDisplay, 2);
}

// A click takes the whole card its row belongs to; dragging on takes in the cards of the cells it
// passes, but only cells of the row kind their column shows can be taken; a printed page ends before
// a card row only.
TEST_F(CardsAnalysisPanelTest, ClicksTakeWholeCardsAndCellsOfTheirColumnsRows)
{
    CardsAnalysisWindow window(*shown, WindowOpen::Hidden);
    window.Recalculate(true);
    const int32_t rows = window.RowCount();
    ASSERT_GT(rows, 4);
    const auto& kinds = window.ColumnKinds();
    int32_t cards = 0;
    for (int32_t row = 0; row < rows; ++row) {
        SCOPED_TRACE(row);
        const bool cardRow = window.RowKind(row) == CardsRowKind::Card;
        cards += cardRow ? 1 : 0;
        EXPECT_EQ(window.IsPageBreakRow(row), !cardRow);
        for (size_t c = 0; c < kinds.size(); ++c)
            EXPECT_EQ(window.IsCellSelectable(row, int32_t(c)),
                      window.RowKind(row) == CardsAnalysisWindow::RowKindOfColumn(kinds[c]))
                << "column kind " << kinds[c];
        SelectionRange range;
        range.anchor = GridCell{row, 0};
        range.state = kNothingSelectable;
        window.MakeSelectionRange(range);
        ASSERT_EQ(range.state, 0) << "any cell takes its card";
        EXPECT_LE(range.firstRow, row);
        EXPECT_GE(range.lastRow, row);
        EXPECT_EQ(window.RowKind(range.firstRow), CardsRowKind::Card);
        for (int32_t r = range.firstRow + 1; r <= range.lastRow; ++r)
            EXPECT_NE(window.RowKind(r), CardsRowKind::Card);
        EXPECT_TRUE(range.lastRow + 1 == rows || window.RowKind(range.lastRow + 1) == CardsRowKind::Card);
    }
    EXPECT_EQ(cards, 2);
    // From the first card into the second: a cell of the right kind takes the card in, another not.
    SelectionRange range;
    range.anchor = GridCell{0, 0};
    window.MakeSelectionRange(range);
    const int32_t firstCardEnd = range.lastRow;
    const int32_t secondCard = firstCardEnd + 1;
    const int32_t lineText = int32_t(std::find(kinds.begin(), kinds.end(), cards_column::kLineText) - kinds.begin());
    ASSERT_LT(lineText, int32_t(kinds.size()));
    window.ExtendSelectionRange(range, secondCard, lineText);  // a line column on a card row
    EXPECT_EQ(range.lastRow, firstCardEnd);
    window.ExtendSelectionRange(range, secondCard, 0);  // the card id on the card row
    EXPECT_EQ(range.lastRow, rows - 1);
    EXPECT_FALSE(window.IsCellSelectable(rows, 0));
    EXPECT_FALSE(window.IsCellSelectable(0, int32_t(kinds.size())));
}

// A dimension that gets its first components joins the columns page's list and the grid's columns.
TEST_F(CardsAnalysisPanelTest, TheColumnListFollowsTheDimensionsInUse)
{
    CardsAnalysisWindow& window = Open();
    const int32_t dimension3 = CardsColumnOfDimension(2);
    auto listed = [&] {
        const auto& kinds = window.ListedColumns();
        return std::find(kinds.begin(), kinds.end(), dimension3) != kinds.end();
    };
    EXPECT_FALSE(listed());
    ASSERT_NE(base->AddComponent(2, "P1", "Project one", nullptr), nullptr);
    base->Notify(kChangeDimensionHasComponents);
    EXPECT_TRUE(listed());
    EXPECT_EQ(window.Panel().columnList->RowCountValue(), int32_t(window.ListedColumns().size()));
}

// A change of one dimension's components or display lays out that dimension's columns only, and the
// card numbers' digits the card-id column only: the other columns keep the widths the user gave them.
// The caption widths lay the selection page out again while it is shown, and leave other pages be.
TEST_F(CardsAnalysisPanelTest, ChangeNoticesLayOutOnlyWhatTheyConcern)
{
    CardsAnalysisWindow& window = Open();
    struct ColumnCase {
        int32_t code;
        int32_t dimension;
        int32_t keptKind;
    };
    const ColumnCase columnCases[] = {{kChangeComponents, 0, cards_column::kDate},
                                      {kChangeComponentDisplay, 1, cards_column::kDimension1},
                                      {kChangeCardNumberDigits, 0, cards_column::kDate}};
    for (const ColumnCase& c : columnCases) {
        SCOPED_TRACE(c.code);
        ColumnHeader& kept = ColumnOf(window, c.keptKind);
        window.SetColumnWidth(kept, kept.Width() + 37);
        const int32_t width = kept.Width();
        const int32_t columns = window.ColumnCount();
        ChangeRecord record(c.code, base);
        record.dimension = c.dimension;
        base->HandleChange(record);
        EXPECT_EQ(window.ColumnCount(), columns);
        EXPECT_EQ(&ColumnOf(window, c.keptKind), &kept);
        EXPECT_EQ(kept.Width(), width);
        EXPECT_FALSE(window.IsOutOfDate());
    }

    // A control left showing on a page it does not belong to shows the page was laid out again.
    const auto& controls = window.Panel();
    struct PageCase {
        int32_t page;
        int32_t code;
        bool strayShown;
    };
    const PageCase pageCases[] = {{CardsAnalysisWindow::kSelectionPage, kChangeDimensionCaptionWidth, false},
                                  {CardsAnalysisWindow::kSelectionPage, kChangeFieldCaptionWidth, false},
                                  {CardsAnalysisWindow::kOptionsPage, kChangeDimensionCaptionWidth, true}};
    for (const PageCase& c : pageCases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.code);
        window.SelectOutlineNodeById(c.page);
        controls.columnList->SetVisible(true);
        base->HandleChange(ChangeRecord(c.code, base, DifferencePayload{10}));
        EXPECT_EQ(window.PanelPage(), c.page);
        EXPECT_EQ(window.Outline()->SelectedNode()->id, c.page);
        EXPECT_EQ(controls.columnList->IsVisible(), c.strayShown);
        controls.columnList->SetVisible(false);
    }
}

// The options page's buttons add a key on the next sortable column that is no key yet and remove the
// selected key (or the last one), never the only one; a key dragged in the sort list goes where it is
// let go and the rows follow at once. The template keeps the order, so a saved base has it.
TEST_F(CardsAnalysisPanelTest, SortKeysAreAddedRemovedAndDraggedIntoANewOrder)
{
    CardsAnalysisWindow& window = Open();
    const auto& controls = window.Panel();
    window.ShowPanelPage(CardsAnalysisWindow::kOptionsPage);
    auto keys = [&] {
        std::vector<int32_t> columns;
        for (int32_t k = 0; k < shown->Settings().sortKeyCount; ++k)
            columns.push_back(shown->Settings().sortKeys[size_t(k)].column);
        return columns;
    };
    ASSERT_EQ(keys(), std::vector<int32_t>{cards_column::kCardId});
    EXPECT_FALSE(controls.removeSortKey->IsEnabled()) << "the only key stays";
    EXPECT_EQ(CardOrder(window), "240105-001 240106-001");

    input.Click(*controls.addSortKey, Point{5, 5});
    input.Click(*controls.addSortKey, Point{5, 5});
    EXPECT_EQ(keys(), (std::vector<int32_t>{cards_column::kCardId, cards_column::kDate, cards_column::kTitle}));
    EXPECT_EQ(controls.sortList->RowCountValue(), 3);
    EXPECT_TRUE(controls.removeSortKey->IsEnabled());

    // The title key dragged to the top: the cards are sorted by their titles ("Rent" before "Sale").
    const Point listAt = controls.sortList->WindowOffset();
    auto rowPoint = [&](int32_t row) {
        const Rect rect = controls.sortList->RowRect(row);
        return Point{int16_t(listAt.v + (rect.top + rect.bottom) / 2), int16_t(listAt.h + rect.left + 20)};
    };
    input.Drag(window, rowPoint(2), rowPoint(0));
    input.RunUntilQuiet();
    EXPECT_EQ(keys(), (std::vector<int32_t>{cards_column::kTitle, cards_column::kCardId, cards_column::kDate}));
    EXPECT_EQ(window.SortDropRow(), -1) << "the drag is over";
    EXPECT_FALSE(window.IsOutOfDate()) << "re-sorted, not computed";
    EXPECT_EQ(CardOrder(window), "240106-001 240105-001");

    // A press let go on its own row moves nothing and selects the key; Remove takes the selected one.
    input.Click(*controls.sortList, Point{int16_t(rowPoint(1).v - listAt.v), int16_t(rowPoint(1).h - listAt.h)});
    EXPECT_EQ(keys(), (std::vector<int32_t>{cards_column::kTitle, cards_column::kCardId, cards_column::kDate}));
    EXPECT_TRUE(controls.sortList->IsRowSelected(1));
    input.Click(*controls.removeSortKey, Point{5, 5});
    EXPECT_EQ(keys(), (std::vector<int32_t>{cards_column::kTitle, cards_column::kDate}));
    EXPECT_EQ(shown->Settings().sortKeys[2].column, 0) << "the freed place is a new key's again";

    // Moves that are no moves change nothing.
    struct Move {
        int32_t from, to;
    };
    for (const Move move : {Move{0, 0}, Move{-1, 0}, Move{0, 2}, Move{5, 1}})
        EXPECT_FALSE(window.MoveSortKey(move.from, move.to)) << move.from << " to " << move.to;

    const std::string path = folder.Path("sorted.vkx");
    ASSERT_TRUE(SaveBaseFile(*base, FilePath(path), nullptr));
    Base* again = OpenBaseFile(FilePath(path), nullptr, 0);
    ASSERT_NE(again, nullptr);
    auto* read = dynamic_cast<CardsTemplate*>(again->FindTemplate("Cards template"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Settings().sortKeyCount, 2);
    EXPECT_EQ(read->Settings().sortKeys[0].column, cards_column::kTitle);
    EXPECT_EQ(read->Settings().sortKeys[1].column, cards_column::kDate);

    // Remove without a selection takes the last key; the only key is never removed.
    controls.sortList->DeselectAll();
    input.Click(*controls.removeSortKey, Point{5, 5});
    EXPECT_EQ(keys(), std::vector<int32_t>{cards_column::kTitle});
    EXPECT_FALSE(window.RemoveSortKey(0));
}

// Eight keys are the most; Add is off then, and off too when every sortable column is a key already.
TEST_F(CardsAnalysisPanelTest, AddingSortKeysStopsAtEightOrWhenEveryColumnIsOne)
{
    CardsAnalysisWindow& window = Open();
    window.ShowPanelPage(CardsAnalysisWindow::kOptionsPage);
    int32_t added = 0;
    while (window.AddSortKey())
        ++added;
    const int32_t sortable = int32_t(std::count_if(window.ListedColumns().begin(), window.ListedColumns().end(),
                                                   [](int32_t kind) { return IsSortableCardsColumn(kind); }));
    EXPECT_EQ(shown->Settings().sortKeyCount, std::min(sortable, kMaxCardsSortKeys));
    EXPECT_EQ(added + 1, shown->Settings().sortKeyCount);
    EXPECT_FALSE(window.Panel().addSortKey->IsEnabled());
    for (int32_t k = 0; k < shown->Settings().sortKeyCount; ++k)
        EXPECT_EQ(window.SortKeyOfKind(shown->Settings().sortKeys[size_t(k)].column), k) << "no column twice";
}

// Control 76 shades the card rows (the template's GC flag, kept with the base); only card rows take
// the style, and the rows stay as they were computed.
TEST_F(CardsAnalysisPanelTest, TheCardRowStyleShadesCardRowsOnly)
{
    CardsAnalysisWindow& window = Open();
    const auto& controls = window.Panel();
    window.ShowPanelPage(CardsAnalysisWindow::kOptionsPage);
    auto styles = [&] {
        std::vector<int32_t> card, other;
        for (int32_t row = 0; row < window.RowCount(); ++row) {
            window.FormatRowCells(row);
            const int32_t style = window.GetRowStyle(row);
            const int32_t background = window.CurrentRow().background;
            (window.RowKind(row) == CardsRowKind::Card ? card : other).push_back(style * 100 + background);
        }
        return std::pair{card, other};
    };
    const auto [plainCards, plainOthers] = styles();
    for (int32_t style : plainCards)
        EXPECT_EQ(style, -1);
    EXPECT_FALSE(controls.shadedCards->Value());

    input.Click(*controls.shadedCards, Point{7, 7});
    EXPECT_EQ(shown->Settings().gcFlag, 1);
    EXPECT_TRUE(base->IsModified());
    EXPECT_FALSE(window.IsOutOfDate());
    const auto [shadedCards, shadedOthers] = styles();
    ASSERT_EQ(shadedCards.size(), 2u);
    for (int32_t style : shadedCards)
        EXPECT_EQ(style, CardsAnalysisWindow::kShadedCardRow * 100 + 4) << "light grey";
    EXPECT_EQ(shadedOthers, plainOthers);
    EXPECT_EQ(window.GetRowStyle(-1), 0);
    EXPECT_EQ(window.GetRowStyle(window.RowCount()), 0);

    input.Click(*controls.shadedCards, Point{7, 7});
    EXPECT_EQ(shown->Settings().gcFlag, 0);
}

// A notes row is as high as its card's notes, a line of the grid's height for each of their lines;
// every other row has the grid's height.
TEST_F(CardsAnalysisPanelTest, NotesRowsAreAsHighAsTheirText)
{
    CardsAnalysisWindow& window = Open();
    window.SetColumnShown(cards_column::kNotes, true);
    window.Recalculate(false);
    const int32_t plain = window.TableWindow::GetRowHeight(0);
    ASSERT_GT(plain, 0);
    struct Case {
        const char* notes;
        int32_t lines;
    };
    const Case cases[] = {{"One line", 1}, {"one\rtwo\rthree", 3}, {"para one\r\rpara two", 2}, {"a\r\n b\r\r\r c\r", 3}};
    Card* card = base->FirstCard();
    for (const Case& c : cases) {
        EXPECT_TRUE(card->SetNotes(NewHeapText(c.notes)));
        int32_t notesRow = -1;
        for (int32_t row = 0; row < window.RowCount(); ++row) {
            if (window.RowKind(row) == CardsRowKind::Notes && window.Engine().RowAt(row).object == card->index)
                notesRow = row;
            else
                EXPECT_EQ(window.GetRowHeight(row), plain) << row;
        }
        ASSERT_GE(notesRow, 0);
        EXPECT_EQ(window.GetRowHeight(notesRow), c.lines * plain) << c.notes;
    }
}

// The panel's lists take the panel's height below the header bar whenever it changes; opening the
// panel widens a window narrower than the panel needs (550 pixels) and closing it gives the window its
// width back.
TEST_F(CardsAnalysisPanelTest, ThePanelsListsAndWidthFollowThePanel)
{
    CardsAnalysisWindow& window = Open();
    const auto& controls = window.Panel();
    EXPECT_EQ(window.GetMinimumWidth(), 550);
    window.SetTopAreaHeight(200);
    EXPECT_EQ(controls.columnList->Bounds().Height(), 200 - HeaderBar::kHeight - 10);
    EXPECT_EQ(controls.sortList->Bounds().Height(), 200 - HeaderBar::kHeight - 10);
    window.SetTopAreaHeight(2);
    EXPECT_EQ(window.PanelHeight(), HeaderBar::kHeight) << "the grid stays below the header bar";
    EXPECT_EQ(controls.sortList->Bounds().Height(), 20) << "never below one row";

    window.ResizeBy(400 - window.Bounds().Width(), 0);
    ASSERT_EQ(window.Bounds().Width(), 400);
    window.TogglePanel();
    EXPECT_EQ(window.PanelHeight(), window.GetPanelHeight());
    EXPECT_EQ(window.Bounds().Width(), 550);
    EXPECT_EQ(controls.sortList->Bounds().Height(), window.GetPanelHeight() - HeaderBar::kHeight - 10);
}

// The header bar spans the window's top and holds the calculate button; the outline and the pages lie
// below it and the grid below them, also while the panel is closed. The button is enabled while a
// change to the base leaves the result out of date, and a click on it computes.
TEST_F(CardsAnalysisPanelTest, TheCalculateButtonSitsInTheHeaderBarAndComputes)
{
    CardsAnalysisWindow& window = Open();
    const HeaderBar* bar = static_cast<DocumentWindow&>(window).Panel();
    ASSERT_NE(bar, nullptr);
    PushButton* button = window.CalculateButton();
    ASSERT_NE(button, nullptr) << "the window has its calculate button";
    EXPECT_EQ(button->ControlId(), kCalculateButtonId);
    EXPECT_EQ(button->GetWindow(), &window);
    const int32_t barBottom = bar->WindowOffset().v + bar->Bounds().Height();
    EXPECT_EQ(bar->WindowOffset().v, 0);
    EXPECT_EQ(barBottom, HeaderBar::kHeight);
    EXPECT_EQ(bar->Bounds().Width(), window.Bounds().Width());
    EXPECT_LE(button->WindowOffset().v + button->Bounds().Height(), barBottom);

    // Nothing of the panel reaches into the header bar, and nothing reaches into the grid.
    const auto& controls = window.Panel();
    EXPECT_EQ(window.PanelHeight(), window.GetPanelHeight());
    EXPECT_EQ(window.HeaderView()->WindowOffset().v, window.PanelHeight());
    window.ShowPanelPage(CardsAnalysisWindow::kColumnsPage);
    for (const Pane* pane : std::initializer_list<const Pane*>{window.Outline(), controls.columnList, controls.shownBox,
                                                              controls.colours, controls.groups, controls.sortList,
                                                              controls.addSortKey, controls.removeSortKey}) {
        ASSERT_NE(pane, nullptr);
        EXPECT_GE(pane->WindowOffset().v, barBottom);
        EXPECT_LE(pane->WindowOffset().v + pane->Bounds().Height(), window.PanelHeight());
    }

    // Closed, the panel leaves the header bar shown and the grid just below it; opened, all as before.
    window.TogglePanel();
    EXPECT_EQ(window.PanelHeight(), HeaderBar::kHeight + 1);
    EXPECT_EQ(window.HeaderView()->WindowOffset().v, HeaderBar::kHeight + 1);
    EXPECT_TRUE(bar->IsVisible());
    window.TogglePanel();
    EXPECT_EQ(window.PanelHeight(), window.GetPanelHeight());

    ASSERT_FALSE(window.IsOutOfDate());
    EXPECT_FALSE(button->IsEnabled()) << "a computed result";
    ASSERT_EQ(CardOrder(window), "240105-001 240106-001");
    const int32_t rows = window.RowCount();
    base->DeleteCard(base->FirstCard());
    base->HandleChange(ChangeRecord(kChangeCardContents, base));
    EXPECT_TRUE(window.IsOutOfDate());
    EXPECT_TRUE(button->IsEnabled()) << "a change to the base";
    // Nothing is computed before the press, and the rows that named the deleted card are not kept:
    // drawn, they read its freed record.
    EXPECT_EQ(window.RowCount(), 0) << "nothing computed before the press";
    EXPECT_GT(rows, 0);

    input.Click(*button, Point{10, 20});
    input.RunUntilQuiet();
    EXPECT_FALSE(window.IsOutOfDate());
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(CardOrder(window), "240106-001") << "the press computed";

    // The button's command computes as the click does.
    base->HandleChange(ChangeRecord(kChangeValueCount, base));
    ASSERT_TRUE(button->IsEnabled());
    EXPECT_EQ(window.ControlCommand(*button), &window);
    EXPECT_FALSE(window.IsOutOfDate());
    EXPECT_FALSE(button->IsEnabled());
}

// The definition of prints is the selection's summary: its title and one line per part that
// restricts it; a selection that takes everything prints none. The XML result's definition is the
// "<selection>" element, written once and only with the option.
TEST_F(CardsAnalysisPanelTest, TheDefinitionComesFromTheSelection)
{
    CardsAnalysisWindow window(*shown, WindowOpen::Hidden);
    window.Recalculate(true);
    EXPECT_TRUE(window.DefinitionQuery().empty()) << "the fixture's selection takes every card";

    struct Case {
        const char* account;
        const char* from;
        std::vector<std::string> parts;
    };
    const Case cases[] = {{"3010", "File", {": 3010"}},
                          {nullptr, "240106", {"240106"}},
                          {"3010", "240106", {"240106", ": 3010"}},
                          {nullptr, "File", {}}};
    for (const Case& c : cases) {
        shown->Selection().SetDimensionText(1, c.account);
        ASSERT_TRUE(shown->Selection().From().ParseCString(c.from));
        const std::vector<std::string> lines = window.DefinitionQuery();
        if (c.parts.empty()) {
            EXPECT_TRUE(lines.empty()) << c.from;
            continue;
        }
        ASSERT_EQ(lines.size(), c.parts.size() + 1) << "the title, then a line a part";
        for (size_t i = 0; i < c.parts.size(); ++i)
            EXPECT_NE(lines[i + 1].find(c.parts[i]), std::string::npos) << lines[i + 1];
    }

    shown->Selection().SetDimensionText(1, "3010");
    for (const bool definition : {true, false}) {
        window.Options().definition = definition;
        auto written = [](const std::function<void(TextWriter&)>& write) {
            TextWriter writer;
            writer.SetLineEnd("\n");
            write(writer);
            return std::string(writer.BufferedBytes());
        };
        const std::string xml = written([&](TextWriter& w) { window.WriteXml(w); });
        const std::string element = written([&](TextWriter& w) { window.WriteXmlDefinition(w); });
        ASSERT_NE(element.find("<selection>"), std::string::npos) << element;
        const size_t at = xml.find(element);
        EXPECT_EQ(at != std::string::npos, definition) << xml;
        if (definition) {
            EXPECT_EQ(xml.find("<selection>", at + 1), std::string::npos) << "once";
        }
    }
}


// A moved reference date leaves the result out of date when the selection's period is stated from
// it, and only then: the next run takes the new period.
TEST_F(CardsAnalysisPanelTest, AMovedReferenceDateLeavesAPeriodStatedFromItOutOfDate)
{
    struct Case {
        const char* from;
        const char* to;
        bool stale;
    };
    const Case cases[] = {{"Reference-30", "240106-999", true},
                          {"240105-001", "Reference", true},
                          {"240105-001", "240106-999", false},
                          {"File", "File", false}};
    int32_t day = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(shown->Selection().From().ParseCString(c.from)) << c.from;
        ASSERT_TRUE(shown->Selection().To().ParseCString(c.to)) << c.to;
        CardsAnalysisWindow window(*shown, WindowOpen::Hidden);
        window.Recalculate(true);
        ASSERT_FALSE(window.IsOutOfDate());
        DateExpression moved(base, 1);
        const std::string text = "2401" + std::to_string(10 + ++day);
        ASSERT_TRUE(moved.ParseCString(text.c_str()));
        base->SetReferenceDate(moved);
        EXPECT_EQ(window.IsOutOfDate(), c.stale) << c.from << " .. " << c.to;
    }
}

// The grid's menu: the table's copy, then the commands that open a new analysis over the window's
// selection, each as the menu command does it.
TEST_F(CardsAnalysisPanelTest, TheGridsMenuCopiesAndOpensAnalysesOverTheSelection)
{
    CardsAnalysisWindow& window = Open();
    ASSERT_GT(window.RowCount(), 0);
    MenuRequest request;
    request.messageKind = TableWindow::kGridMenuKind;
    window.CollectGridContextCommands(request, GridCell{0, 0});
    std::vector<uint16_t> commands;
    for (const uint16_t* code = request.commands; *code != 0; ++code)
        commands.push_back(*code);
    const std::vector<uint16_t> expected{kClipboardCopy, kMenuSeparator, 3141, 3142, 3143, 3144, 3145};
    EXPECT_EQ(commands, expected);

    struct Case {
        int32_t command;
        bool taken;
        int32_t opened;
    };
    // The cards, lines and component-functions kinds open their windows.
    const Case cases[] = {{kCommandNewCardsFromWindow, true, 1},
                          {kCommandNewCardsFromWindow + 1, true, 1},
                          {kCommandNewComponentFunctionsFromWindow, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int32_t before = DocumentWindow::OpenCount();
        EXPECT_EQ(window.ContextCommand(c.command, GridCell{0, 0}), c.taken);
        EXPECT_EQ(DocumentWindow::OpenCount(), before + c.opened);
    }
    PutClipboardText("before");
    EXPECT_TRUE(window.ContextCommand(kClipboardCopy, GridCell{0, 0}));
    EXPECT_NE(GetClipboardText().value_or("").find("240106-001"), std::string::npos) << "the table's rows";
}

// Every card begins at a card row, and only there.
TEST_F(CardsAnalysisPanelTest, CardRowsAreTheRowsOfTheCards)
{
    CardsAnalysisWindow& window = Open();
    int32_t cardRows = 0;
    for (int32_t row = 0; row < window.RowCount(); ++row) {
        if (window.IsCardRow(row)) {
            ++cardRows;
            EXPECT_EQ(window.CardFirstRow(row), row);
        }
    }
    EXPECT_EQ(cardRows, 2) << "240105-001 and 240106-001";
    EXPECT_FALSE(window.IsCardRow(window.RowCount()));
    EXPECT_FALSE(window.IsCardRow(-1));
}

// The select tool turns into the drill tool (which opens the clicked card) while command or option
// is held, never with shift (which extends); a window without a strip clicks with the select tool (a
// plain click on a row opened its card when it had no tool); the drill tool shows its cursor over the
// rows only.
TEST_F(CardsAnalysisPanelTest, ClickToolsAndTheDrillCursor)
{
    CardsAnalysisWindow& window = Open();
    const auto event = [](uint32_t modifiers) {
        InputEvent made;
        made.SetModifiers(modifiers);
        return made;
    };
    EXPECT_EQ(window.ToolStrip(), nullptr) << "the window makes no strip of its own";
    EXPECT_EQ(window.GetClickTool(event(0)), kSelectCellsTool) << "a plain click selects without a strip";
    EXPECT_EQ(window.GetClickTool(event(kModifierCommand)), kDrillTool);

    window.CreatePanel();
    const int32_t icons[] = {kSelectCellsTool, kDrillTool};
    ASSERT_NE(window.CreateToolStrip(200, icons, kSelectCellsTool), nullptr);
    struct Case {
        int32_t selected;
        uint32_t modifiers;
        int32_t expected;
    };
    const Case cases[] = {
        {kSelectCellsTool, 0, kSelectCellsTool},
        {kSelectCellsTool, kModifierCommand, kDrillTool},
        {kSelectCellsTool, kModifierOption, kDrillTool},
        {kSelectCellsTool, kModifierShift, kSelectCellsTool},
        {kSelectCellsTool, kModifierControl, kSelectCellsTool},
        {kDrillTool, 0, kDrillTool},
        {kDrillTool, kModifierCommand, kDrillTool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " with modifiers " << c.modifiers);
        window.SelectTool(c.selected);
        EXPECT_EQ(window.GetClickTool(event(c.modifiers)), c.expected);
    }

    ASSERT_GT(window.RowCount(), 0);
    const Rect first = window.GetCellRect(0, -1);
    const Rect last = window.GetCellRect(window.RowCount() - 1, -1);
    const Point onRow{int16_t(first.top + 2), int16_t(first.left + 5)};
    const Point belowRows{int16_t(last.bottom + 3), int16_t(first.left + 5)};
    ASSERT_EQ(window.RowAtPoint(belowRows), -1);
    window.SelectTool(kSelectCellsTool);
    SetCursorById(0);
    InputEvent over = event(kModifierCommand);
    over.point = onRow;
    EXPECT_EQ(window.GridAdjustCursor(over), 1);
    EXPECT_EQ(GetCursorId(), kDrillCursor);
    SetCursorById(0);
    over.point = belowRows;
    (void)window.GridAdjustCursor(over);
    EXPECT_NE(GetCursorId(), kDrillCursor) << "no row, no drill";
    InputEvent plain = event(0);
    plain.point = onRow;
    (void)window.GridAdjustCursor(plain);
    EXPECT_NE(GetCursorId(), kDrillCursor) << "the select tool keeps the table's cursor";
}

// Counts the cards the window opens.
class CountedCardOpens final : public NoteLinkServices {
public:
    void OpenCardWindow(Base&, Card&, int32_t) override { ++opened; }
    int32_t opened = 0;
};

// On a row of a window without a tool strip a plain click only selects; a double-click, or a click
// with the command key, opens the row's card. A plain click opened the card on its release.
TEST_F(CardsAnalysisPanelTest, APlainClickOnARowSelectsAndADoubleClickOpensTheCard)
{
    CardsAnalysisWindow& window = Open();
    ASSERT_GT(window.RowCount(), 0);
    ASSERT_EQ(window.ToolStrip(), nullptr);
    const Rect first = window.GetCellRect(0, -1);
    const Point onRow{int16_t(first.top + 2), int16_t(first.left + 5)};
    const Point at{int16_t(window.BodyView()->WindowOffset().v + onRow.v),
                   int16_t(window.BodyView()->WindowOffset().h + onRow.h)};
    struct Case {
        const char* name;
        int32_t clicks;
        uint32_t modifiers;
        int32_t opened;
    };
    const Case cases[] = {
        {"plain click", 1, 0, 0},
        {"double-click", 2, 0, 1},
        {"click with the command key", 1, kModifierCommand, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedCardOpens opens;
        ScopedService<NoteLinkServices> scoped(&opens);
        for (int32_t click = 1; click <= c.clicks; ++click) {
            PlatformEvent down = test::HeadlessInput::Mouse(PlatformEventKind::MouseDown, window, at, c.modifiers);
            down.clickCount = click;
            PlatformEvent up = down;
            up.kind = PlatformEventKind::MouseUp;
            system.Inject(down, &window);
            system.Inject(up, &window);
        }
        input.RunUntilQuiet();
        EXPECT_EQ(opens.opened, c.opened);
        if (c.opened == 0) {
            EXPECT_TRUE(window.IsInSelectionRange(0, 0)) << "the click selects the cell";
        }
    }
}

}  // namespace
}  // namespace vek
