// TableWindowCalculateTest: the calculate button of a table window follows its result: enabled while
// the result is out of date (or a change asks for it), disabled by a computation, enabled again by a
// run that ends out of date; pressing it computes, whatever its control id.
#include "docwindows/table/TableWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/Application.h"
#include "gui/PushButton.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

class CalculatingWindow final : public TableWindow {
public:
    CalculatingWindow(Base& base, int32_t buttonId)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::DropEmpty)
    {
        new ColumnHeader(*this, 0, 60);
        CreatePanel();
        CreateGridViews(40, 16, 0);
        button = CreateCalculateButton(buttonId);
        FinishConstruction();
    }
    ~CalculatingWindow() override { PrepareDestruction(); }
    void FormatRow(int32_t, RowRecord&) override {}
    // A run that fails or is cancelled leaves the result out of date, as the analyses' end of run does.
    void Compute() override
    {
        ++runs;
        if (failNext)
            MarkOutOfDate();
        failNext = false;
    }

    PushButton* button = nullptr;
    int32_t runs = 0;
    bool failNext = false;
};

class TableWindowCalculate : public ::testing::Test {
protected:
    Base base{FilePath(), 1};
    std::unique_ptr<Application> application = std::make_unique<Application>(true);
};

TEST_F(TableWindowCalculate, TheButtonIsEnabledWhileTheResultIsOutOfDate)
{
    CalculatingWindow window(base, kCalculateButtonId);
    ASSERT_NE(window.button, nullptr);
    EXPECT_EQ(window.CalculateButton(), window.button);
    EXPECT_EQ(window.button->ControlId(), kCalculateButtonId);
    (void)window.RecalculateIfNeeded(true);
    ASSERT_FALSE(window.button->IsEnabled()) << "a computed result";

    enum class Step { MarkOutOfDate, Recalculate, ForceRecalculate, EnableButton, FailingRun, Press };
    struct Case {
        const char* what;
        Step step;
        bool enabled;     // the button afterwards
        bool outOfDate;   // the result afterwards
        int32_t runs;     // computations so far
    };
    const Case cases[] = {
        {"a change makes the result out of date", Step::MarkOutOfDate, true, true, 1},
        {"the next recalculation computes", Step::Recalculate, false, false, 2},
        {"an up-to-date result is not computed again", Step::Recalculate, false, false, 2},
        {"a forced one computes", Step::ForceRecalculate, false, false, 3},
        {"a change the user may want computed", Step::EnableButton, true, false, 3},
        {"which waits for the button", Step::Recalculate, true, false, 3},
        {"pressing the button computes", Step::Press, false, false, 4},
        {"a run that fails leaves the result out of date", Step::FailingRun, true, true, 5},
        {"and the next recalculation computes", Step::Recalculate, false, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.step) {
        case Step::MarkOutOfDate: window.MarkOutOfDate(); break;
        case Step::Recalculate: (void)window.RecalculateIfNeeded(false); break;
        case Step::ForceRecalculate: EXPECT_TRUE(window.RecalculateIfNeeded(true)); break;
        case Step::EnableButton: window.EnableCalculateButton(); break;
        case Step::FailingRun:
            window.failNext = true;
            EXPECT_EQ(window.RecalculateIfNeeded(1), 1);
            break;
        case Step::Press: window.button->Fire(); break;
        }
        EXPECT_EQ(window.button->IsEnabled(), c.enabled);
        EXPECT_EQ(window.IsOutOfDate(), c.outOfDate);
        EXPECT_EQ(window.runs, c.runs);
    }
}

// With automatic recalculation turned off (the "AutoRecalc" preference), a change only enables the
// button: the consumers that recalculate when needed (export, copy, the tick) keep the old result
// until the user presses it.
TEST_F(TableWindowCalculate, WithoutAutomaticRecalculationOnlyTheButtonComputes)
{
    struct Restore {
        ~Restore() { TableWindow::SetAutomaticRecalculation(true); }
    } restore;
    TableWindow::SetAutomaticRecalculation(false);
    CalculatingWindow window(base, kCalculateButtonId);
    (void)window.RecalculateIfNeeded(true);
    window.MarkOutOfDate();
    EXPECT_TRUE(window.button->IsEnabled());
    EXPECT_FALSE(window.RecalculateIfNeeded(false));
    EXPECT_EQ(window.runs, 1);
    window.button->Fire();
    EXPECT_EQ(window.runs, 2);
    EXPECT_FALSE(window.button->IsEnabled());

    TableWindow::SetAutomaticRecalculation(true);
    window.MarkOutOfDate();
    EXPECT_TRUE(window.RecalculateIfNeeded(false)) << "turned on again, a change is computed when needed";
    EXPECT_EQ(window.runs, 3);
}

// Guards against the fault of a table window whose calculate button did nothing: the document
// window's recalculation answered 0 for every table window but the cards window, and a button given
// another control id than 3119 was not taken for the calculate button at all.
TEST_F(TableWindowCalculate, PressingTheButtonComputesWhateverItsId)
{
    for (int32_t id : {kCalculateButtonId, -16}) {
        SCOPED_TRACE(id);
        CalculatingWindow window(base, id);
        ASSERT_NE(window.button, nullptr);
        window.MarkOutOfDate();
        window.button->Fire();
        EXPECT_EQ(window.runs, 1);
        EXPECT_FALSE(window.button->IsEnabled());
        EXPECT_EQ(window.CreateCalculateButton(), window.button) << "one button per window";
    }
}

// A window without a header bar has no button, and computes as before.
TEST_F(TableWindowCalculate, WithoutAButtonTheResultStillFollowsTheBase)
{
    class Bare final : public TableWindow {
    public:
        explicit Bare(Base& base) : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 300, 400}, nullptr, &base, WindowOpen::DropEmpty)
        {
            FinishConstruction();
        }
        ~Bare() override { PrepareDestruction(); }
        void FormatRow(int32_t, RowRecord&) override {}
        void Compute() override { ++runs; }
        int32_t runs = 0;
    } window(base);
    EXPECT_EQ(window.CreateCalculateButton(), nullptr);
    window.MarkOutOfDate();
    window.EnableCalculateButton();
    EXPECT_EQ(window.RecalculateIfNeeded(0), 1);
    EXPECT_EQ(window.RecalculateIfNeeded(0), 0);
    EXPECT_EQ(window.RecalculateIfNeeded(1), 1);
    EXPECT_EQ(window.runs, 2);
}

}  // namespace
}  // namespace vek
