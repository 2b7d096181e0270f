// BaseOptionsDialogTest: the base options dialog over the fixture base, driven headless: a changed
// setting is stored by the default button and saved with the base; the line-history box shows and
// stores the base's option; fewer value fields are asked for first; the digits popup refuses counts
// the cards do not fit into; the picture.
#include "docwindows/dialogs/BaseOptionsDialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/PushButton.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "platform/FilePath.h"
#include "support/HeadlessInput.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

// The fixture path is built from VEK_SOURCE_DIR, so the test finds it whatever the working
// directory is, and each test opens its own copy of the base in SetUp.
std::string OptionsFixture()
{
    return std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx";
}

class BaseOptionsDialogTest : public ::testing::Test {
public:
    // Fonts are pinned and the mouse state reset before the Application is made, and ClearError
    // runs first so that an error left pending by an earlier test is not taken for this one's.
    void SetUp() override
    {
        PinTestFonts();
        ResetMouseState();
        ClearError();
        application = std::make_unique<Application>(true);
        // The unique_ptr owns the opened base; if opening gives null, the ASSERT ends SetUp and
        // gtest skips the test body.
        base.reset(OpenBaseFile(FilePath(OptionsFixture()), nullptr, 0));
        ASSERT_NE(base, nullptr);
        // The process id in the folder's name keeps two runs of the test binary from saving into
        // the same files, and TearDown removes the folder with all that was saved into it.
        folder = (std::filesystem::temp_directory_path() / ("vek-options-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The base is released before the Application, the reverse of the order SetUp made them
        // in.
        base.reset();
        application.reset();
        std::filesystem::remove_all(folder);
        ClearError();
    }

    // Members are built in the order they are declared and destroyed in reverse, so systemScope,
    // which holds the headless system's address, ends before the system it points to.
    test::Watchdog watchdog{"base options dialog test", 60};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    std::unique_ptr<Application> application;
    std::unique_ptr<Base> base;
    std::string folder;
};

TEST_F(BaseOptionsDialogTest, AChangedCaptionIsStoredAndSavedWithTheBase)
{
    ASSERT_EQ(base->ValueCount(), 2);
    {
        BaseOptionsDialog dialog(*base);
        EXPECT_EQ(dialog.CardCaptionField().Text(), "Voucher");
        EXPECT_EQ(dialog.ValueFields().ShownRows(), 2);
        EXPECT_EQ(dialog.ValueFields().NameField(1).Text(), "Units");
        // The picture is taken before any edit, so it shows the fixture's values: the caption
        // "Voucher" and two value rows.
        test::ExpectGoldenPicture(dialog, "BaseOptionsDialog");
        dialog.CardCaptionField().SetTextAfterLink("  Receipt ");
        EXPECT_EQ(dialog.CardCaptionField().Text(), "Receipt") << "blanks at both ends go";
        dialog.ValueFields().NameField(1).SetTextAfterLink("Units sold");
        // A blank inside a name becomes a dot, as "Units sold" turning into "Units.sold" shows.
        EXPECT_EQ(dialog.ValueFields().NameField(1).Text(), "Units.sold") << "names become identifiers";
        String unchanged;
        base->CardTextCaption(unchanged);
        EXPECT_EQ(unchanged.View(), "Voucher") << "nothing changes before the default button";
        dialog.FindDefaultButton()->Fire();
        EXPECT_FALSE(dialog.WasCancelled());
    }
    const std::string saved = folder + "/saved.vkx";
    ASSERT_TRUE(SaveBaseFile(*base, FilePath(saved), nullptr));
    std::unique_ptr<Base> again(OpenBaseFile(FilePath(saved), nullptr, 0));
    ASSERT_NE(again, nullptr);
    String caption;
    again->CardTextCaption(caption);
    EXPECT_EQ(caption.View(), "Receipt");
    // The line caption was not edited, so its fixture value must come through the save and the
    // reopen unchanged.
    again->LineTextCaption(caption);
    EXPECT_EQ(caption.View(), "Posting");
    again->GetValueFieldName(1, caption);
    EXPECT_EQ(caption.View(), "Units.sold");
    EXPECT_EQ(again->ValueCount(), 2);
    // The digits are compared with the base in memory rather than a fixed count, because the
    // dialog left them alone.
    EXPECT_EQ(again->CardNumberDigits(), base->CardNumberDigits());
}

TEST_F(BaseOptionsDialogTest, CancelLeavesTheBaseAsItWas)
{
    BaseOptionsDialog dialog(*base);
    dialog.CardCaptionField().SetTextAfterLink("Receipt");
    dialog.FindCancelButton()->Fire();
    String caption;
    base->CardTextCaption(caption);
    EXPECT_EQ(caption.View(), "Voucher");
}

// The dialog had no line-history box: a base's "LH" could be neither seen nor changed.
TEST_F(BaseOptionsDialogTest, TheLineHistoryBoxShowsTheOptionAndOkStoresItWithTheBase)
{
    // Each case gives the option before, whether the dialog is cancelled, and the option expected
    // after; the box is always toggled, so confirming stores the opposite (false becomes true) and
    // cancelling keeps the start (false stays false).
    const struct {
        bool before;
        bool cancel;
        bool after;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + (c.cancel ? " cancelled" : " confirmed"));
        // The test relies on SetOption4202 setting the value that LineHistory reads.
        base->SetOption4202(c.before);
        {
            BaseOptionsDialog dialog(*base);
            CheckBox& box = dialog.LineHistoryBox();
            EXPECT_EQ(box.ControlId(), BaseOptionsDialog::kLineHistoryBox);
            EXPECT_EQ(box.Value(), c.before);
            box.Toggle();
            EXPECT_EQ(base->LineHistory(), c.before) << "nothing changes before the default button";
            (c.cancel ? dialog.FindCancelButton() : dialog.FindDefaultButton())->Fire();
        }
        EXPECT_EQ(base->LineHistory(), c.after);
        const std::string saved = folder + "/history.vkx";
        ASSERT_TRUE(SaveBaseFile(*base, FilePath(saved), nullptr));
        std::unique_ptr<Base> again(OpenBaseFile(FilePath(saved), nullptr, 0));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->LineHistory(), c.after) << "the option goes with the base's file";
        EXPECT_FALSE(again->IsModified()) << "reading the option changes nothing";
        // A fresh dialog over the reopened base must show the box from the stored option, not from
        // the dialog that set it.
        BaseOptionsDialog reread(*again);
        EXPECT_EQ(reread.LineHistoryBox().Value(), c.after);
    }
}

TEST_F(BaseOptionsDialogTest, FewerValueFieldsAreAskedForFirst)
{
    MessageCatcher catcher;  // nobody attends: the question keeps the fields
    {
        BaseOptionsDialog dialog(*base);
        const int32_t height = dialog.Size().v;
        // Popup items count from zero: item 0 is one value field and item 11 is twelve, so item i
        // means i + 1 fields.
        dialog.ValueFields().CountPopup().SelectItem(0, 1);  // one value field
        EXPECT_EQ(dialog.ValueFields().ShownRows(), 1);
        EXPECT_LE(dialog.Size().v, height);
        dialog.FindDefaultButton()->Fire();
        // The catcher's Code() names the message the default button raised when fewer fields were
        // asked for.
        EXPECT_EQ(catcher.Code(), message::kFewerValueFields);
        EXPECT_EQ(base->ValueCount(), 2) << "the question kept the value fields";
    }
    {
        BaseOptionsDialog dialog(*base);
        const int32_t height = dialog.Size().v;
        dialog.ValueFields().CountPopup().SelectItem(11, 1);  // twelve value fields
        EXPECT_EQ(dialog.ValueFields().ShownRows(), 12);
        EXPECT_GT(dialog.Size().v, height) << "the dialog grows with the rows";
        PushButton* ok = dialog.FindDefaultButton();
        ASSERT_NE(ok, nullptr);
        // The OK button's bottom must lie within 20 of the grown dialog's bottom, so the buttons
        // moved down with the rows instead of staying where they were.
        EXPECT_GE(ok->Position().v + ok->Size().v, dialog.Size().v - 20) << "the buttons move with the bottom";
        ok->Fire();
        EXPECT_EQ(base->ValueCount(), 12) << "more value fields need no question";
    }
}

// Item i of the digits popup stands for i + 1 digits, so CurrentItem is the base's digit count
// minus one; an item is enabled only if its count reaches what the cards need, so with 4 needed,
// items 0 to 2 (one to three digits) are off and items 3 to 8 are on.
TEST_F(BaseOptionsDialogTest, DigitsBelowWhatTheCardsNeedAreDisabled)
{
    // The sample is "7343-" followed by the first n of the digits 1 to 9.
    EXPECT_EQ(BaseOptionsDialog::CardNumberSample(1), "7343-1");
    EXPECT_EQ(BaseOptionsDialog::CardNumberSample(9), "7343-123456789");
    const int32_t needed = base->CardNumberDigitsNeeded();
    BaseOptionsDialog dialog(*base);
    PopupButton& digits = dialog.DigitsPopup();
    ASSERT_EQ(digits.ItemCount(), 9);
    EXPECT_EQ(digits.CurrentItem(), base->CardNumberDigits() - 1);
    for (int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        PopupItemRecord record;
        digits.InitItemRecord(record);
        digits.GetItemInfo(record, i);
        EXPECT_EQ(record.enabled != 0, i + 1 >= needed);
        EXPECT_EQ(std::string(record.text ? record.text : ""), BaseOptionsDialog::CardNumberSample(i + 1));
    }
}

// A date that refers to itself ("ref+3") is refused: the field then shows the text of a cleared
// date expression over the same base, while a short word such as "mon" is expanded to a text
// naming the month.
TEST_F(BaseOptionsDialogTest, AReferenceDateCannotNameItself)
{
    BaseOptionsDialog dialog(*base);
    dialog.DateField().SetTextAfterLink("ref+3");
    String empty;
    DateExpression cleared(base.get(), 1);
    cleared.ToText(empty);
    EXPECT_EQ(dialog.DateField().Text(), empty.View());
    dialog.DateField().SetTextAfterLink("mon");
    EXPECT_NE(dialog.DateField().Text().find("Month"), std::string_view::npos);
}

}  // namespace
}  // namespace vek
