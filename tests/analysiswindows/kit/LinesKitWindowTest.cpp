// LinesKitWindowTest: a window of a further analysis kind made on AnalysisWindow with nothing but its
// engine, its selection, its template and its rows, as a new kind's folder holds them, and opened
// through the opener registered for its kind; it gets the web pages, the card operations' listed
// cards, the change notices, the definition and adopting a template from the kit without writing
// any of them.
#include "analysiswindows/AnalysisWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/cards/CardsTemplate.h"
#include "analysis/lines/LinesAnalysis.h"
#include "analysis/lines/LinesTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/templates/TemplateKindRegistry.h"
#include "platform/FilePath.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The kind's window: the engine's result rows as they are read, one grid column a result column.
class LinesKitWindow final : public AnalysisWindow {
public:
    LinesKitWindow(LinesTemplate& shown, WindowOpen flags)
        : AnalysisWindow(DocumentKind::LinesAnalysis, OriginSize{0, 0, 300, 600}, shown, analysis, flags),
          shown(&shown), analysis(shown)
    {
        MarkOutOfDate();
        FinishConstruction();
    }
    ~LinesKitWindow() override { PrepareDestruction(); }

    const SelectionTexts& ShownSelection() const override { return shown->Selection(); }
    // Its rows are the lines engine's, which name cards and lines by their records.
    bool RowsNameCards() const override { return true; }
    AnalysisTemplate* ShowTemplate(Template& saved) override
    {
        auto* lines = dynamic_cast<LinesTemplate*>(&saved);
        if (lines != nullptr)
            shown = lines;
        return lines;
    }
    void FormatRow(int32_t row, RowRecord&) override
    {
        int32_t index = 0;
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next(), ++index)
            column->cell.text = index < int32_t(rows[size_t(row)].size()) ? rows[size_t(row)][size_t(index)] : "";
    }
    void ComputeResult() override
    {
        analysis.SetPeriod(AnalysisPeriod{});
        analysis.Compute(*this);
        struct Collect final : ResultRowReader {
            std::vector<std::vector<std::string>> rows;
            void Row(std::span<const ResultCell> cells) override
            {
                std::vector<std::string>& row = rows.emplace_back();
                for (const ResultCell& cell : cells)
                    row.push_back(cell.kind == ResultCell::Kind::Number ? std::to_string(cell.number) : cell.text);
            }
        } collect;
        analysis.ReadRows(collect);
        rows = std::move(collect.rows);
        size_t columns = 0;
        for (const auto& row : rows)
            columns = std::max(columns, row.size());
        ClearColumns(int32_t(columns));
        for (size_t kind = 0; kind < columns; ++kind)
            (void)AddKindColumn(int32_t(kind), 80);
        Web().Forget();
        SetRowCount(int32_t(rows.size()));
    }

private:
    LinesTemplate* shown;
    LinesAnalysis analysis;
    std::vector<std::vector<std::string>> rows;
};

constexpr int32_t kHidden = 0x01;

// The kind's row: the opener the window layer registers for the kind.
TemplateWindowLink* OpenLinesKitWindow(Template& node, int32_t flags)
{
    auto* lines = dynamic_cast<LinesTemplate*>(&node);
    return lines != nullptr ? new LinesKitWindow(*lines, WindowOpenFromBits(flags & kHidden)) : nullptr;
}

class LinesKitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        application = std::make_unique<Application>(true);
        // A copy of the cards window's fixture base: its cards have lines a lines window lists.
        const std::string fixture = std::string(VEK_SOURCE_DIR) + "/tests/fixtures/cardswindow/base.vkx";
        base = OpenBaseFile(FilePath(folder.Write("base.vkx", ScratchFolder::ReadFileBytes(fixture))), nullptr, 0);
        ASSERT_NE(base, nullptr);
        lines = std::make_unique<LinesTemplate>(*base);
        window = new LinesKitWindow(*lines, WindowOpen::Hidden);
        window->Recalculate(true);
    }
    void TearDown() override
    {
        // The windows first: they show templates of the bases.
        for (DocumentWindow* open = DocumentWindow::First(); open != nullptr; open = DocumentWindow::First())
            delete open;
        lines.reset();
        for (Base* open : test::OpenBases())
            delete open;
        application.reset();
        ClearError();
    }

    test::Watchdog watchdog{"lines kit window test", 120};
    std::unique_ptr<Application> application;
    ScratchFolder folder;
    Base* base = nullptr;
    std::unique_ptr<LinesTemplate> lines;
    LinesKitWindow* window = nullptr;
};

TEST_F(LinesKitWindowTest, TheKitServesTheWebAndTheCardOperationsOfAnyKind)
{
    ASSERT_GT(window->RowCount(), 0);
    EXPECT_FALSE(window->IsOutOfDate());
    // The lines the engine shows, card by card: each card once.
    const std::vector<uint32_t> cards = window->ListedCards();
    ASSERT_FALSE(cards.empty());
    for (size_t i = 1; i < cards.size(); ++i)
        EXPECT_NE(cards[i], cards[i - 1]);
    EXPECT_TRUE(window->DefinitionQuery().empty()) << "a selection that takes everything shows none";
    ASSERT_GE(window->WebPageCount(), 1);
    TextWriter writer;
    window->WriteWebPage(writer, 0, "page?x=1");
    EXPECT_NE(std::string(writer.BufferedBytes()).find("<table"), std::string::npos);
    // A web user's filter holds for the next run.
    window->SetWebUserFilter("no such subset");
    EXPECT_TRUE(window->IsOutOfDate());
}

TEST_F(LinesKitWindowTest, EveryKindAnswersTheBasesNoticesAlike)
{
    struct Case {
        int32_t code;
        bool rowsKept;
        bool outOfDate;
    };
    // Changed cards drop the rows at once: a row drawn or clicked before the next run read a freed card.
    const Case cases[] = {{kChangeCards, false, true},
                          {kChangeCardContents, false, true},
                          {kChangeLineLinksToIndices, false, true},
                          {kChangeComponentsDeleted, true, true},
                          {kChangeSubsetOther, true, true},
                          {kChangeCardNumberDigits, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        window->Recalculate(true);
        const int32_t rows = window->RowCount();
        base->HandleChange(ChangeRecord(c.code, base));
        EXPECT_EQ(window->RowCount(), c.rowsKept ? rows : 0);
        EXPECT_EQ(window->IsOutOfDate(), c.outOfDate);
    }
}

TEST_F(LinesKitWindowTest, TheKindsWindowOpensThroughTheOpenerRegisteredForIt)
{
    TemplateKindRegistry& registry = Service<TemplateKindRegistry>::Get();
    TemplateWindowOpener* before = registry.WindowOpener(TemplateKind::Lines);
    registry.RegisterWindowOpener(TemplateKind::Lines, &OpenLinesKitWindow);
    LinesTemplate other(*base);
    // Hidden, and new: the search for an open window of the template is skipped.
    std::unique_ptr<TemplateWindowLink> link(OpenAnalysisWindow(other, kHidden | 0x08));
    registry.RegisterWindowOpener(TemplateKind::Lines, before);
    ASSERT_NE(dynamic_cast<LinesKitWindow*>(link.get()), nullptr);
    link->Recalculate(true);
    EXPECT_GE(link->WebPageCount(), 1);
}

TEST_F(LinesKitWindowTest, OnlyATemplateOfTheKindAndTheBaseIsAdopted)
{
    CardsTemplate cards(*base);
    EXPECT_FALSE(window->AdoptTemplate(cards));
    EXPECT_EQ(&window->ShownSelection(), &lines->Selection());
    LinesTemplate saved(*base);
    EXPECT_TRUE(window->AdoptTemplate(saved));
    EXPECT_EQ(&window->ShownSelection(), &saved.Selection());
    // The window shows the template it adopted; it goes before the template does.
    delete window;
}

}  // namespace
}  // namespace vek
