// AggregateCardsDialogTest: the aggregate dialog over a display-free cards computation of the batch
// fixture, driven by injected input: tabs, the period popup, the default button, and the base it
// leaves (the golden base of the engine's own test); its pages' visibility and pictures.
#include "analysiswindows/batch/AggregateCardsDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/batch/BatchTestSupport.h"
#include "analysiswindows/batch/BatchDialogTest.h"
#include "gui/Application.h"
#include "gui/PushButton.h"
#include "gui/containers/TabControl.h"
#include "gui/lists/PopupButton.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using batchtest::BatchFixture;
using batchtest::FileBytes;
using batchtest::FixtureStamp;
using batchtest::SavedBytes;

// Takes the batch fixture, the headless window system, the injected input and the application from
// BatchDialogTest.
class AggregateCardsDialogTest : public test::BatchDialogTest {
public:
    // The name is passed on to the watchdog that the base class sets up.
    AggregateCardsDialogTest() : BatchDialogTest("aggregate dialog test") {}

    // A click in the middle of a rectangle of the control's own coordinates.
    void ClickAt(Control& control, const Rect& rect)
    {
        // Point takes v before h. The centre of the rectangle is added to the control's offset in
        // its window; for example, top 0, bottom 20, left 10, right 90 at offset v 100, h 40 gives
        // v 110, h 90.
        input.Click(*control.GetWindow(), Point{int16_t(control.WindowOffset().v + (rect.top + rect.bottom) / 2),
                                                int16_t(control.WindowOffset().h + (rect.left + rect.right) / 2)});
    }

};

TEST_F(AggregateCardsDialogTest, TabsAPopupChoiceOfMonthsAndTheDefaultButtonLeaveTheSummaryCards)
{
    // With a user attending, RunModal waits for the injected input; unattended, the last test
    // shows that the run presses the default button at once.
    test::AttendedUser attended;
    bool ran = false;
    test::ModalRun run;
    // The dialog is built and run inside the started function, so the test body reaches it only
    // through FirstModalWindow while it is open.
    run.Start([&] {
        AggregateCardsDialog dialog(fixture.base, *fixture.source, fixture.host, nullptr, AggregateSource::AnalysisWindow);
        // Without the fixture's change stamp the aggregation refuses to run and leaves the base
        // unchanged, as the unattended test shows.
        dialog.Aggregation().SetChangeStamp(FixtureStamp());
        dialog.RunModal();
        ran = dialog.Succeeded();
    });
    auto* dialog = dynamic_cast<AggregateCardsDialog*>(Window::FirstModalWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_GT(dialog->SourceLineCount(), 0);
    TabControl& tabs = *dialog->Tabs();

    // Going to the lines page drops the period page's controls, so PageControl finds the popup no
    // more until the period tab is clicked again.
    ClickAt(tabs, tabs.TabRect(AggregateCardsDialog::kLinesPage));
    EXPECT_EQ(dialog->Page(), AggregateCardsDialog::kLinesPage);
    EXPECT_EQ(dialog->PageControl(AggregateCardsDialog::kPeriodPopupId), nullptr) << "the old page's controls are gone";
    ASSERT_NE(dialog->PageControl(AggregateCardsDialog::kSkipTextsId), nullptr);
    ClickAt(tabs, tabs.TabRect(AggregateCardsDialog::kPeriodPage));
    ASSERT_EQ(dialog->Page(), AggregateCardsDialog::kPeriodPage);

    // The popup's list opens under the pointer; typing "mo" finds Months and Return chooses it.
    auto* popup = dynamic_cast<PopupButton*>(dialog->PageControl(AggregateCardsDialog::kPeriodPopupId));
    ASSERT_NE(popup, nullptr);
    const Rect area = popup->PopupRect();
    // These are screen coordinates: the dialog's position plus the popup's window offset plus a
    // point inside PopupRect, centred vertically and 20 pixels in from its left edge.
    const Point press{int16_t(dialog->Position().v + popup->WindowOffset().v + (area.top + area.bottom) / 2),
                      int16_t(dialog->Position().h + popup->WindowOffset().h + area.left + 20)};
    // The events are raw rather than an input.Click so that the button stays down while the keys
    // are typed; the mouse-up is sent only after Return.
    PlatformEvent down;
    down.kind = PlatformEventKind::MouseDown;
    down.button = 1;
    down.clickCount = 1;
    down.location = press;
    system.Inject(down, dialog);
    // Typing "m" then "o" narrows the list to Months, and 13 (Return) chooses it.
    for (uint32_t key : {uint32_t('m'), uint32_t('o'), 13u}) {
        PlatformEvent event;
        event.kind = PlatformEventKind::KeyDown;
        event.character = key;
        system.Inject(event, dialog);
    }
    PlatformEvent up = down;
    up.kind = PlatformEventKind::MouseUp;
    system.Inject(up, dialog);
    // Lets every injected event be handled before the popup and the aggregation are checked.
    input.RunUntilQuiet();
    EXPECT_EQ(popup->CurrentItem(), int32_t(AggregatePeriod::Months));
    EXPECT_EQ(dialog->Aggregation().Period(), AggregatePeriod::Months);

    // Return now presses the default button, which runs the aggregation and ends the modal run.
    input.Key(13);
    run.Finish();
    EXPECT_TRUE(ran);
    // The saved base must match the golden base byte for byte.
    EXPECT_EQ(SavedBytes(fixture.base), FileBytes(BatchFixture("after-months.vkx")));
}

TEST_F(AggregateCardsDialogTest, PeriodKindsShowTheirFieldsAndCardWindowsHaveNoDuplicate)
{
    // A card-window source, which must offer no duplicate button.
    AggregateCardsDialog dialog(fixture.base, *fixture.source, fixture.host, nullptr, AggregateSource::CardWindow);
    auto* popup = dynamic_cast<PopupButton*>(dialog.PageControl(AggregateCardsDialog::kPeriodPopupId));
    ASSERT_NE(popup, nullptr);
    struct Case {
        const char* name;
        AggregatePeriod period;
        bool title;
        bool names;
        bool date;
    };
    const Case cases[] = {
        {"each card: no title", AggregatePeriod::EachCard, false, false, false},
        {"one card: its date", AggregatePeriod::OneCard, true, false, true},
        {"months: period names", AggregatePeriod::Months, true, true, false},
        {"days: title only", AggregatePeriod::Days, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup->SelectItem(int32_t(c.period), 2);
        EXPECT_EQ(dialog.Aggregation().Period(), c.period);
        // Each period kind shows only the fields its case marks as true and hides the others.
        EXPECT_EQ(dialog.PageControl(AggregateCardsDialog::kTitleFieldId)->IsVisible(), c.title);
        EXPECT_EQ(dialog.PageControl(AggregateCardsDialog::kPeriodNamesId)->IsVisible(), c.names);
        EXPECT_EQ(dialog.PageControl(AggregateCardsDialog::kDateFieldId)->IsVisible(), c.date);
    }
    // The loop body runs at most once, and only when the dialog has a default button, which then
    // must not be the duplicate button.
    for (PushButton* button = dialog.FindDefaultButton(); button; button = nullptr)
        EXPECT_NE(button->ControlId(), AggregateCardsDialog::kDuplicateButtonId);
}

TEST_F(AggregateCardsDialogTest, EveryPageRendersLikeItsGoldenPicture)
{
    AggregateCardsDialog dialog(fixture.base, *fixture.source, fixture.host, nullptr, AggregateSource::AnalysisWindow);
    const char* const names[] = {"AggregatePeriodPage", "AggregateLevelsPage", "AggregateLinesPage"};
    // Tab indexes 0 to 2 run in the order of the names array, and each is checked against the
    // golden picture of that name.
    for (int32_t page = 0; page < 3; ++page) {
        SCOPED_TRACE(names[page]);
        dialog.Tabs()->SelectTab(page);
        ASSERT_EQ(dialog.Page(), page);
        // Fonts are pinned in SetUp, so the picture does not depend on the machine's fonts.
        test::ExpectGoldenPicture(dialog, names[page]);
    }
}

TEST_F(AggregateCardsDialogTest, NobodyAttendingTheRunNeverWaitsAndWithoutAUserCodeChangesNothing)
{
    // Headless, the run presses the default button at once; the aggregation then wants the user's
    // change stamp, which nobody gives, so it refuses and the base stays as it was.
    const std::string before = SavedBytes(fixture.base);
    // Nobody attends this run, so the default button is pressed at once, and with no change stamp
    // set the aggregation refuses, so Run returns false.
    EXPECT_FALSE(AggregateCardsDialog::Run(fixture.base, *fixture.source, fixture.host, nullptr,
                                           AggregateSource::AnalysisWindow));
    // Clears whatever error the refusal left pending before the remaining checks.
    ClearError();
    // No modal window may be left open once Run has returned.
    EXPECT_EQ(Window::FirstModalWindow(), nullptr);
    EXPECT_EQ(SavedBytes(fixture.base), before);
}

}  // namespace
}  // namespace vek
