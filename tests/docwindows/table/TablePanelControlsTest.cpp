// TablePanelControlsTest: the table window panel's own controls, bound to the window: the window's
// subsets (popup 300, new subset 301), the notes field (337), the grid group (row and column lines)
// and the print group. What a control is set to is what the window holds, and what the window holds
// (from its template) is what the controls show. Checked by state in a hidden window, which never
// draws; the grid lines' rule by a table of rows.
#include "docwindows/table/TablePanelControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docwindows/table/ExportOptionsPanel.h"
#include "docwindows/table/TableWindow.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/PushButton.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/links/LinkRename.h"
#include "model/selections/SubsetList.h"
#include "model/selections/SubsetRefList.h"
#include "model/templates/AnalysisTemplate.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// Tests the controls of a table window's panel by opening a window whose panel holds an export
// options panel, then setting controls directly (Fire, Toggle, SelectItem, SetTextAfterLink) and
// reading back the window's notes, print options, grid settings and subsets. In the other
// direction, a window opened from a template must show that template's settings in its controls.
// Open replaces the window, so one test can reopen with another kind or template. kPanelTop is the
// export panel's offset in the panel and is added to the panel height so the panel fits.
constexpr int32_t kPanelTop = 4;

class PanelControlsWindow final : public TableWindow {
public:
    // `shown` may be null, which is how Open calls it by default.
    PanelControlsWindow(Base& base, DocumentKind kind, Template* shown)
        : TableWindow(kind, OriginSize{40, 40, 400, 720}, shown, &base, WindowOpen::DropEmpty)
    {
        new ColumnHeader(*this, 0, 60);
        FindColumn(0)->SetTitle("Code");
        SetTitle("Sales");
        SetRowCount(3);
        SetResizableBorders(uint32_t(GridBorder::Panel));
        // GetPanelHeight is called in the derived constructor's body, so this class's override
        // answers.
        CreateGridViews(GetPanelHeight(), 16, 0);
        BuildExportOptionsPanel(Point{kPanelTop, 4});
        FinishConstruction();
    }
    ~PanelControlsWindow() override { PrepareDestruction(); }
    int32_t GetPanelHeight() override { return ExportOptionsPanel::kHeight + kPanelTop; }
    // Rows 0 to 2 format as 1910, 1911 and 1912, the lines the export test expects.
    void FormatRow(int32_t row, RowRecord&) override { FindColumn(0)->cell.text = std::to_string(1910 + row); }
};

class TablePanelControlsTest : public ::testing::Test {
protected:
    void SetUp() override { application = std::make_unique<Application>(true); }
    // The window goes before the template it may have been opened from, then the application.
    void TearDown() override
    {
        window.reset();
        shown.reset();
        application.reset();
    }
    void Open(DocumentKind kind = DocumentKind::CardsAnalysis, Template* from = nullptr)
    {
        // Resetting first destroys the old window before the new one is built, so two windows
        // never exist at once.
        window.reset();
        window = std::make_unique<PanelControlsWindow>(base, kind, from);
    }
    TablePanelControls& Controls() { return *window->PanelControls(); }
    std::string Exported()
    {
        TextWriter writer;
        // Line ends are written as "\n", while the notes hold "\r", so exports compare against
        // "\n" text.
        writer.SetLineEndChar('\n');
        window->WriteExport(writer, 0);
        return std::string(writer.BufferedBytes());
    }

    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    std::unique_ptr<AnalysisTemplate> shown;
    std::unique_ptr<PanelControlsWindow> window;
};

TEST_F(TablePanelControlsTest, TheWindowTakesNotesPrintOptionsAndSubsetsFromItsTemplate)
{
    shown = std::make_unique<AnalysisTemplate>(TemplateKind::Cards, base);
    shown->SetNotesText("First line\rSecond line");
    // flagT false should leave the title box unchecked, flagN true should check print notes, and
    // mode 2 should select page numbering item 2.
    shown->Page().flagT = false;
    shown->Page().flagN = true;
    shown->Page().mode = 2;
    shown->Export().notes = true;
    ASSERT_NE(shown->SubsetRefs().Add("Big sales"), nullptr);
    Open(DocumentKind::CardsAnalysis, shown.get());

    EXPECT_EQ(window->Notes(), "First line\rSecond line");
    EXPECT_EQ(Controls().NotesField().Text(), "First line\rSecond line");
    EXPECT_FALSE(Controls().PrintTitleBox().Value());
    EXPECT_TRUE(Controls().PrintBox(0).Value()) << "print notes";
    EXPECT_EQ(Controls().PageNumberingPopup().CurrentItem(), 2);
    EXPECT_TRUE(window->GetExportOptions().notes);
    ASSERT_NE(window->WindowSubsets(), nullptr);
    ASSERT_EQ(window->WindowSubsets()->Count(), 1);
    EXPECT_STREQ(window->WindowSubsets()->GetAt(0)->GetName(), "Big sales");
    EXPECT_EQ(Controls().SubsetPopup().ItemCount(), 1);
    // The popup's display text ends with the current subset's name.
    EXPECT_TRUE(Controls().SubsetPopup().GetDisplayText().ends_with("Big sales"));
}

TEST_F(TablePanelControlsTest, TheNewSubsetButtonAddsAWindowSubsetThatThePopupShows)
{
    Open();
    ASSERT_NE(window->WindowSubsets(), nullptr);
    EXPECT_EQ(Controls().SubsetPopup().ItemCount(), 0);
    // Each Fire adds one subset to the window, so two presses give two; the second is named "S2".
    Controls().NewSubsetButton().Fire();
    Controls().NewSubsetButton().Fire();
    ASSERT_EQ(window->WindowSubsets()->Count(), 2);
    EXPECT_EQ(window->WindowSubsets()->Kind(), SubsetListKind::Local);
    EXPECT_EQ(Controls().SubsetPopup().ItemCount(), 2);
    EXPECT_TRUE(Controls().SubsetPopup().GetDisplayText().ends_with(" S2")) << "the new one is the popup's current item";
    EXPECT_EQ(base.Subsets().Count(), 0) << "the base's own subsets are not the window's";
    EXPECT_TRUE(window->IsItemEnabled(3133)) << "the window has subsets to paste into";
    // A reopened window starts without subsets, so the item is enabled only once the base gets
    // one.
    Open();
    EXPECT_FALSE(window->IsItemEnabled(3133)) << "neither the base nor the window has subsets";
    ASSERT_NE(base.Subsets().CreateSubset(nullptr), nullptr);
    EXPECT_TRUE(window->IsItemEnabled(3133));
}

TEST_F(TablePanelControlsTest, ACommittedNoteIsCleanedAndIsWhatTheExportWrites)
{
    Open();
    window->GetExportOptions().notes = true;
    TextField& field = Controls().NotesField();
    // Committed as if typed: "Q1\tfigures  \rchecked  " becomes "Q1 figures\rchecked". The export
    // writes the notes, an empty line, then the three rows, with "\r" written as "\n".
    field.SetTextAfterLink("Q1\tfigures  \rchecked  ");
    EXPECT_EQ(window->Notes(), "Q1 figures\rchecked") << "tabs become blanks, blanks before line ends go";
    EXPECT_EQ(field.Text(), "Q1 figures\rchecked");
    EXPECT_EQ(Exported(), "Q1 figures\nchecked\n\n1910\n1911\n1912\n");
}

TEST_F(TablePanelControlsTest, ARenamedLinkTargetIsRenamedInTheNotesAndTheirField)
{
    Open();
    Controls().NotesField().SetTextAfterLink("see template=\"Sales\" first");
    // The rename reaches the window as a change notification through BaseChanged; the quoted
    // "Sales" in the notes matches its target.
    LinkRename rename(LinkRenameKind::Template, "Sales", "Turnover");
    ChangeNotification notification{ChangeRecord(kChangeLinkRename, &base, LinkRenamePayload{&rename})};
    window->BaseChanged(notification);
    EXPECT_EQ(window->Notes(), "see template=\"Turnover\" first");
    EXPECT_EQ(Controls().NotesField().Text(), "see template=\"Turnover\" first");
}

TEST_F(TablePanelControlsTest, EachPrintControlSetsItsPrintOption)
{
    Open();
    struct Case {
        const char* what;
        CheckBox* box;
        // A pointer to member lets one loop read whichever option a box controls.
        bool PrintOptions::*flag;
    };
    const Case cases[] = {
        {"title", &Controls().PrintTitleBox(), &PrintOptions::title},
        {"date and time", &Controls().PrintDateBox(), &PrintOptions::dateAndTime},
        {"notes", &Controls().PrintBox(0), &PrintOptions::notes},
        {"definition", &Controls().PrintBox(1), &PrintOptions::definition},
        {"column titles", &Controls().PrintBox(2), &PrintOptions::columnTitles},
        {"header rows", &Controls().PrintBox(3), &PrintOptions::headerRows},
        {"data rows", &Controls().PrintBox(4), &PrintOptions::dataRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each box is toggled twice, so every case leaves its option as it found it and the cases
        // stay independent.
        const bool before = window->GetPrintOptions().*c.flag;
        EXPECT_EQ(c.box->Value(), before) << "the box shows the option";
        c.box->Toggle();
        EXPECT_EQ(window->GetPrintOptions().*c.flag, !before);
        c.box->Toggle();
        EXPECT_EQ(window->GetPrintOptions().*c.flag, before);
    }
    // The loop ends on mode 3, which is the page mode stored below.
    for (int32_t mode = 0; mode < 4; ++mode) {
        Controls().PageNumberingPopup().SelectItem(mode, 1);
        EXPECT_EQ(window->GetPrintOptions().numbering, PageNumbering(mode));
    }
    EXPECT_TRUE(Controls().PageNumberingPopup().GetDisplayText().ends_with(" 1(n)"));

    // What the panel set is what a template stores as its page options.
    Controls().PrintTitleBox().Toggle();
    Controls().PrintBox(1).Toggle();
    PageOptions page;
    window->GetPrintOptions().StoreInto(page);
    EXPECT_FALSE(page.flagT);
    EXPECT_FALSE(page.flagD);
    EXPECT_EQ(page.mode, 3);
    const PrintOptions back = PrintOptions::FromPageOptions(page);
    EXPECT_FALSE(back.title);
    EXPECT_FALSE(back.definition);
}

TEST_F(TablePanelControlsTest, TheGridPopupsSetTheWindowsGridSettings)
{
    Open();
    PopupButton& rows = Controls().RowLinesPopup();
    EXPECT_EQ(rows.ItemCount(), 8);
    rows.SelectItem(3, 1);
    EXPECT_EQ(window->GridSetting(kRowLinesSetting), 3);
    // Choosing the divider changes neither the setting nor the popup's current item.
    rows.SelectItem(kRowLinesDivider, 1);
    EXPECT_EQ(window->GridSetting(kRowLinesSetting), 3) << "the divider is no setting";
    EXPECT_EQ(rows.CurrentItem(), 3);
    rows.SelectItem(kRowLinesDataRows, 1);
    EXPECT_EQ(window->GridSetting(kRowLinesSetting), kRowLinesDataRows);
    Controls().ColumnLinesPopup().SelectItem(1, 1);
    EXPECT_EQ(window->GridSetting(kColumnLinesSetting), 1);
    EXPECT_EQ(window->DrawCount(), 0) << "a hidden window never draws";

    Open(DocumentKind::ComponentsAnalysis);
    EXPECT_EQ(Controls().RowLinesPopup().ItemCount(), 9) << "a components analysis also lines its groups";
}

TEST_F(TablePanelControlsTest, RowLinesFollowTheirRuleFromTheRowBeforeTheFirstDataRow)
{
    // The first data row is 2: n = row - 1, and n = 0 (row 1) counts as divisible.
    struct Case {
        int32_t setting;
        int32_t row;
        bool lined;
    };
    // With first data row 2, n = row - 1: setting 2 lines row 3 (n = 2) and row 1 (n = 0) but not
    // row 2 (n = 1); setting 1 lines rows 1 and 2 but not row 0, where n is -1. Setting 0, the
    // divider, groups and out-of-range settings never line, and the data-rows setting lines only
    // from row 2.
    const Case cases[] = {
        {0, 5, false},  {1, 0, false}, {1, 1, true},  {1, 2, true},  {2, 1, true},  {2, 2, false}, {2, 3, true},
        {3, 4, true},   {3, 5, false}, {4, 6, true},  {4, 7, false}, {5, 11, true}, {5, 10, false},
        {kRowLinesDataRows, 1, false}, {kRowLinesDataRows, 2, true},  {kRowLinesDivider, 2, false},
        {kRowLinesGroups, 2, false},   {-1, 2, false}, {99, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " row " << c.row);
        // The third argument is the first data row.
        EXPECT_EQ(IsRowLinedByRule(c.setting, c.row, 2), c.lined);
    }
    // row - first here would be out of range for int32_t, yet the answer is false.
    EXPECT_FALSE(IsRowLinedByRule(1, INT32_MIN, INT32_MAX)) << "no overflow far from the first data row";
}

TEST_F(TablePanelControlsTest, APanelTooLowForAPartHidesIt)
{
    Open();
    EXPECT_TRUE(Controls().PrintGroup().IsVisible());
    EXPECT_TRUE(Controls().GridGroup().IsVisible());
    // Collapsing leaves too little height for the groups and the notes field, so each is hidden;
    // opening shows them again.
    window->PressPanelButton(PanelButton::Collapse);
    EXPECT_FALSE(Controls().PrintGroup().IsVisible());
    EXPECT_FALSE(Controls().GridGroup().IsVisible());
    EXPECT_FALSE(Controls().NotesField().IsVisible());
    window->PressPanelButton(PanelButton::Open);
    EXPECT_TRUE(Controls().PrintGroup().IsVisible());
    EXPECT_TRUE(Controls().NotesField().IsVisible());
}

}  // namespace
}  // namespace vek
