// TableWindowSubsetsTest: a table window's own subsets at work: which subset changes put the result out
// of date and when the window recalculates by itself; the subsets through the clipboard as "## Subset"
// blocks (copy with their popup in use, paste into another window); and what the window stores into a
// template: its subsets as it holds them and its two grid settings in the display words "xE" and "xT",
// read back by the next window. By state, headless.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docwindows/DefinitionBlocks.h"
#include "docwindows/table/ExportOptionsPanel.h"
#include "docwindows/table/TablePanelControls.h"
#include "drawing/ClipboardText.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/MenuItem.h"
#include "gui/PushButton.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/selections/SubsetList.h"
#include "model/selections/SubsetRefList.h"
#include "model/templates/AnalysisTemplate.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

constexpr int32_t kSubsetsPanelTop = 4;

// A table window that counts its computations.
class SubsetsTableWindow final : public TableWindow {
public:
    SubsetsTableWindow(Base& base, Template* shown, WindowOpen flags)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 400, 720}, shown, &base, flags)
    {
        new ColumnHeader(*this, 0, 60);
        FindColumn(0)->SetTitle("Code");
        SetTitle("Sales");
        SetRowCount(2);
        CreateGridViews(GetPanelHeight(), 16, 0);
        BuildExportOptionsPanel(Point{kSubsetsPanelTop, 4});
        FinishConstruction();
    }
    ~SubsetsTableWindow() override { PrepareDestruction(); }
    int32_t GetPanelHeight() override { return ExportOptionsPanel::kHeight + kSubsetsPanelTop; }
    void FormatRow(int32_t row, RowRecord&) override { FindColumn(0)->cell.text = std::to_string(3010 + row); }
    void Compute() override { ++computed; }

    int32_t computed = 0;
};

class TableWindowSubsetsTest : public ::testing::Test {
protected:
    void SetUp() override { application = std::make_unique<Application>(true); }
    void TearDown() override
    {
        other.reset();
        window.reset();
        shown.reset();
        application.reset();
    }
    std::unique_ptr<SubsetsTableWindow> Open(Template* from = nullptr, WindowOpen flags = WindowOpen::DropEmpty)
    {
        return std::make_unique<SubsetsTableWindow>(base, from, flags);
    }
    static Subset& AddSubset(TableWindow& to, const char* name)
    {
        Subset* made = to.WindowSubsets()->CreateSubset(name);
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // The window computed, so that only what follows can put it out of date.
    static void Settle(SubsetsTableWindow& target)
    {
        (void)target.RecalculateIfNeeded(true);
        target.computed = 0;
    }
    void PostSubsetChange(int32_t code, Subset* subset)
    {
        base.HandleChange(ChangeRecord(code, &base, SubsetPayload{subset, subset != nullptr && &subset->List() != &base.Subsets(), nullptr}));
    }
    static int32_t Run(TableWindow& target, int32_t command)
    {
        MenuItem item(nullptr, 0, command);
        return target.DoCommand(item);
    }

    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    std::unique_ptr<AnalysisTemplate> shown;
    std::unique_ptr<SubsetsTableWindow> window;
    std::unique_ptr<SubsetsTableWindow> other;
};

TEST_F(TableWindowSubsetsTest, OnlyChangesOfSubsetsTheResultMayNamePutItOutOfDate)
{
    window = Open();
    other = Open();
    Subset& own = AddSubset(*window, "S1");
    Subset& foreign = AddSubset(*other, "S1");
    Subset* global = base.Subsets().CreateSubset("G1");
    ASSERT_NE(global, nullptr);
    struct Case {
        const char* name;
        int32_t code;
        Subset* subset;
        bool outOfDate;
    };
    const Case cases[] = {
        {"its own subset was evaluated anew", kChangeSubsetOther, &own, true},
        {"its own subset was read again", kChangeSubsetModified, &own, true},
        {"its own subset was renamed", kChangeSubset, &own, true},
        {"a subset of the base changed", kChangeSubsetOther, global, true},
        {"a subset was deleted (it may be gone already)", kChangeSubsetDeleted, nullptr, true},
        {"another window's subset changed", kChangeSubsetOther, &foreign, false},
        {"another window made a subset", kChangeSubsetCreated, &foreign, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle(*window);
        PostSubsetChange(c.code, c.subset);
        EXPECT_EQ(window->IsOutOfDate(), c.outOfDate);
        EXPECT_EQ(window->SubsetsChangedSinceComputed(), c.outOfDate);
    }
    // A window without subsets of its own is not put out of date here (the kinds decide for
    // themselves what the base's subsets mean to them).
    other->WindowSubsets()->DeleteAll();
    Settle(*other);
    PostSubsetChange(kChangeSubsetOther, global);
    EXPECT_FALSE(other->IsOutOfDate());
}

TEST_F(TableWindowSubsetsTest, AShownWindowRecalculatesAtItsTickAfterItsSubsetsChanged)
{
    window = Open(nullptr, WindowOpen::Shown);
    ASSERT_TRUE(window->IsVisible());
    Subset& own = AddSubset(*window, "S1");
    Settle(*window);

    window->Notify(kNotifyTick);
    EXPECT_EQ(window->computed, 0) << "nothing changed";

    PostSubsetChange(kChangeSubsetOther, &own);
    base.BeginBusy();
    window->Notify(kNotifyTick);
    EXPECT_EQ(window->computed, 0) << "not while the base is busy";
    base.EndBusy();
    window->Notify(kNotifyTick);
    EXPECT_EQ(window->computed, 1);
    EXPECT_FALSE(window->IsOutOfDate());
    window->Notify(kNotifyTick);
    EXPECT_EQ(window->computed, 1) << "once";

    // Out of date for another reason: the window waits for the calculate button.
    window->MarkOutOfDate();
    window->Notify(kNotifyTick);
    EXPECT_EQ(window->computed, 1);

    // A hidden window computes only when asked to.
    other = Open(nullptr, WindowOpen::DropEmpty);
    Subset& hiddenOwn = AddSubset(*other, "S1");
    Settle(*other);
    PostSubsetChange(kChangeSubsetOther, &hiddenOwn);
    other->Notify(kNotifyTick);
    EXPECT_EQ(other->computed, 0);
    EXPECT_TRUE(other->IsOutOfDate());
}

TEST_F(TableWindowSubsetsTest, SubsetsGoThroughTheClipboardFromOneWindowToAnother)
{
    window = Open();
    Subset& big = AddSubset(*window, "Big sales");
    ASSERT_NE(big.CreateSelection("A"), nullptr);
    big.SelectionAt(0)->Texts().SetCardTitleText("Invoice*");
    big.SetFormulaText("A");
    AddSubset(*window, "Returns");
    window->PanelControls()->Load();
    ASSERT_TRUE(window->PanelShowsSubsets());

    // Without their popup in use, copy takes the table.
    PutClipboardText("before");
    EXPECT_EQ(Run(*window, kCommandCopy), 1);
    EXPECT_EQ(GetDefinitionKindOfText(GetClipboardText().value_or("")), 0) << "the table's text";

    window->SetFocusedControl(&window->PanelControls()->SubsetPopup());
    EXPECT_EQ(Run(*window, kCommandCopy), 1);
    const std::string copied = GetClipboardText().value_or("");
    EXPECT_EQ(GetDefinitionKindOfText(copied), kPasteSubsets);
    EXPECT_NE(copied.find("Big sales"), std::string::npos);
    EXPECT_NE(copied.find("Returns"), std::string::npos);

    other = Open();
    EXPECT_EQ(other->WindowSubsets()->Count(), 0);
    EXPECT_EQ(Run(*other, kCommandPaste), 1);
    ASSERT_EQ(other->WindowSubsets()->Count(), 2);
    EXPECT_EQ(other->PanelControls()->SubsetPopup().ItemCount(), 2) << "the popup follows";
    const Subset* pasted = other->WindowSubsets()->FindByName("Big sales");
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->SelectionCount(), 1);
    EXPECT_STREQ(pasted->SelectionAt(0)->Texts().CardTitleText(), "Invoice*");
    EXPECT_EQ(window->WindowSubsets()->Count(), 2) << "the source keeps its own";
    EXPECT_EQ(base.Subsets().Count(), 0) << "nothing went into the base's subsets";

    // Pasted again: the subsets of those names are read again, not doubled.
    EXPECT_EQ(Run(*other, kCommandPaste), 0);
    EXPECT_EQ(other->WindowSubsets()->Count(), 2);

    // A paste into the notes field is the field's, whatever the clipboard holds.
    other->SetFocusedControl(&other->PanelControls()->NotesField());
    other->WindowSubsets()->DeleteAll();
    (void)Run(*other, kCommandPaste);
    EXPECT_EQ(other->WindowSubsets()->Count(), 0);
    other->SetFocusedControl(nullptr);

    // A clipboard without subsets pastes none.
    PutClipboardText("3010\t3020\r");
    (void)Run(*other, kCommandPaste);
    EXPECT_EQ(other->WindowSubsets()->Count(), 0);
}

TEST_F(TableWindowSubsetsTest, TheWindowStoresItsSubsetsAsItHoldsThem)
{
    shown = std::make_unique<AnalysisTemplate>(TemplateKind::Cards, base);
    ASSERT_NE(shown->SubsetRefs().Add("Big sales"), nullptr);
    window = Open(shown.get());
    window->PanelControls()->NewSubsetButton().Fire();
    ASSERT_EQ(window->WindowSubsets()->Count(), 2);

    // Stored into its own template: the subset made in the window is kept (it was lost before).
    window->StoreInTemplate(*shown);
    ASSERT_EQ(shown->SubsetRefs().Count(), 2);
    EXPECT_NE(shown->SubsetRefs().Find("Big sales"), nullptr);
    EXPECT_NE(shown->SubsetRefs().Find("S1"), nullptr);

    // Into another template: the window's, not the shown template's as it was read.
    window->WindowSubsets()->Delete(window->WindowSubsets()->FindByName("Big sales"));
    AnalysisTemplate saved(TemplateKind::Cards, base);
    window->StoreInTemplate(saved);
    ASSERT_EQ(saved.SubsetRefs().Count(), 1);
    EXPECT_NE(saved.SubsetRefs().Find("S1"), nullptr);

    other = Open(&saved);
    ASSERT_EQ(other->WindowSubsets()->Count(), 1);
    EXPECT_STREQ(other->WindowSubsets()->GetAt(0)->GetName(), "S1");
    other.reset();  // before the template it shows
}

TEST_F(TableWindowSubsetsTest, GridSettingsGoIntoTheDisplayWordsAndComeBack)
{
    struct Case {
        const char* name;
        int32_t rowLines;
        int32_t columnLines;
        int16_t displayE;
        int16_t displayT;
        const char* lines;  // the template's display lines as written
    };
    const Case cases[] = {
        {"none", 0, 0, 0, 0, ""},
        {"vertical lines", 0, 1, 1, 0, "xE\t1\r"},
        {"every third row", 3, 0, 0, 3, "xT\t3\r"},
        {"every data row and vertical lines", kRowLinesDataRows, 1, 1, kRowLinesDataRows, "xE\t1\rxT\t7\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = Open();
        window->SetGridSetting(kRowLinesSetting, c.rowLines);
        window->SetGridSetting(kColumnLinesSetting, c.columnLines);
        shown = std::make_unique<AnalysisTemplate>(TemplateKind::Cards, base);
        window->StoreInTemplate(*shown);
        EXPECT_EQ(shown->displayE, c.displayE);
        EXPECT_EQ(shown->displayT, c.displayT);
        TextWriter writer;
        shown->WriteDefinition(writer);
        const std::string written(writer.BufferedBytes());
        EXPECT_EQ(written.find("xE\t") != std::string::npos, c.displayE != 0);
        EXPECT_EQ(written.find("xT\t") != std::string::npos, c.displayT != 0);
        if (c.lines[0] != '\0') {
            EXPECT_NE(written.find(c.lines), std::string::npos) << written;
        }

        other = Open(shown.get());
        EXPECT_EQ(other->GridSetting(kRowLinesSetting), c.rowLines);
        EXPECT_EQ(other->GridSetting(kColumnLinesSetting), c.columnLines);
        EXPECT_EQ(other->PanelControls()->RowLinesPopup().CurrentItem(), c.rowLines);
        EXPECT_EQ(other->PanelControls()->ColumnLinesPopup().CurrentItem(), c.columnLines);
        other.reset();
        window.reset();
    }
}

TEST_F(TableWindowSubsetsTest, DisplayWordsTheGridCannotShowAreReadAsNoLines)
{
    struct Case {
        const char* name;
        int16_t displayE;
        int16_t displayT;
        int32_t rowLines;
        int32_t columnLines;
    };
    const Case cases[] = {
        {"an older file's \"xE-\"", 37, 0, 0, 1},
        {"the popup's divider", 0, kRowLinesDivider, 0, 0},
        {"past the last rule", 0, 99, 0, 0},
        {"negative", -1, -4, 0, 1},
        {"the groups rule", 0, kRowLinesGroups, kRowLinesGroups, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown = std::make_unique<AnalysisTemplate>(TemplateKind::Cards, base);
        shown->displayE = c.displayE;
        shown->displayT = c.displayT;
        window = Open(shown.get());
        EXPECT_EQ(window->GridSetting(kRowLinesSetting), c.rowLines);
        EXPECT_EQ(window->GridSetting(kColumnLinesSetting), c.columnLines);
        window.reset();
    }
}

}  // namespace
}  // namespace vek
