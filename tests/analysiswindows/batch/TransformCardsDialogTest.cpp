// TransformCardsDialogTest: the transform dialog over a display-free cards computation of the batch
// fixture, its fields typed by injected input, leaving the base the command "transform" leaves with
// the same words (the golden base of the engine's own test); its layouts, tag menus and pictures.
#include "analysiswindows/batch/TransformCardsDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "analysis/batch/BatchTestSupport.h"
#include "analysiswindows/batch/BatchDialogTest.h"
#include "analysiswindows/batch/TransformCardsField.h"
#include "docwindows/controls/ComponentSelectorRow.h"
#include "gui/Application.h"
#include "gui/PushButton.h"
#include "gui/editing/TextField.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/ModalRun.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

using batchtest::BatchFixture;
using batchtest::CardTexts;
using batchtest::FileBytes;
using batchtest::FixtureStamp;
using batchtest::SavedBytes;

// Takes the fixture, the headless screen, the injected input and the application from
// BatchDialogTest.
class TransformCardsDialogTest : public test::BatchDialogTest {
public:
    TransformCardsDialogTest() : BatchDialogTest("transform dialog test") {}

    // Clicks into the field's text, goes to its end, empties it when asked and types the text.
    void TypeInto(TextField& field, std::string_view typed, bool empty = true)
    {
        // The click falls in the field's own coordinates, half way down and 12 pixels in from the
        // right edge, so it lands inside the text.
        input.Click(field, Point{int16_t(field.Size().v / 2), int16_t(field.Size().h - 12)});
        input.Key(4);
        // When empty is true, one key 8 is sent for each character of the field's current text;
        // when it is false the count starts at 0, so the typed text follows what is there: "Units"
        // with "+1" becomes "Units+1".
        for (int32_t i = empty ? field.TextLength() : 0; i > 0; --i)
            input.Key(8);
        input.Type(typed);
    }

};

// The words of the fixture's README typed into their fields: CF=240301 TF=< "TT=Moved " VB=B+1
// (in the dialog the field's name, Units+1) LF=cash LT=money.
TEST_F(TransformCardsDialogTest, TypedFieldsAndTheDefaultButtonLeaveTheBaseTheCommandLeaves)
{
    // Marks a user as attending, so the modal run waits for the typed fields instead of pressing
    // the default button at once.
    test::AttendedUser attended;
    bool ran = false;
    test::ModalRun run;
    run.Start([&] {
        TransformCardsDialog dialog(fixture.base, *fixture.source, fixture.host, nullptr, TransformSource::AnalysisWindow);
        // The transformation needs the change stamp to run, so it is set before the dialog goes
        // modal.
        dialog.Transformation().SetChangeStamp(FixtureStamp());
        dialog.RunModal();
        ran = dialog.Succeeded();
    });
    auto* dialog = dynamic_cast<TransformCardsDialog*>(Window::FirstModalWindow());
    ASSERT_NE(dialog, nullptr);
    // The fixture's computation holds six cards; the old start and end fields are filled from them
    // before anything is typed.
    EXPECT_EQ(dialog->SourceCardCount(), 6);
    EXPECT_EQ(dialog->FieldRow(transform_field::kOldStart)->Text(), "240105") << "the first card's date";
    EXPECT_EQ(dialog->FieldRow(transform_field::kOldEnd)->Text(), "240216");
    EXPECT_EQ(dialog->FieldRow(transform_field::kFirstFormula + 1)->Text(), "Units") << "no formula: the field's name";

    TypeInto(*dialog->FieldRow(transform_field::kNewStart), "24.03.01");
    TypeInto(*dialog->FieldRow(transform_field::kTitleFind), "<");
    // The new start field is checked only after the next field has been clicked into, when
    // "24.03.01" shows as "240301".
    EXPECT_EQ(dialog->FieldRow(transform_field::kNewStart)->Text(), "240301") << "dots go, six digits shown";
    TypeInto(*dialog->FieldRow(transform_field::kTitleReplacement), "Moved ");
    // The field shows its name, "Units": "+1" typed after it.
    TypeInto(*dialog->FieldRow(transform_field::kFirstFormula + 1), "+1", false);
    TypeInto(*dialog->FieldRow(transform_field::kLineTextFind), "cash");
    // Checked only after another field has been clicked into, as with the new start field.
    EXPECT_EQ(dialog->FieldRow(transform_field::kFirstFormula + 1)->Text(), "Units+1");
    TypeInto(*dialog->FieldRow(transform_field::kLineTextReplacement), "money");

    // Return presses the default button, which runs the transformation and ends the modal run.
    input.Key(13);
    run.Finish();
    EXPECT_TRUE(ran);
    // The saved base must match, byte for byte, the golden base left by the command "transform"
    // with the same words.
    EXPECT_EQ(SavedBytes(fixture.base), FileBytes(BatchFixture("after-transform.vkx")));
}

TEST_F(TransformCardsDialogTest, CardWindowsHaveNoDateRowsAndNoDuplicate)
{
    // The same dialog is built for both sources, and only the date rows, the duplicate button and
    // the height may differ.
    for (const TransformSource kind : {TransformSource::AnalysisWindow, TransformSource::CardWindow}) {
        const bool cards = kind == TransformSource::CardWindow;
        SCOPED_TRACE(cards ? "card window" : "analysis window");
        TransformCardsDialog dialog(fixture.base, *fixture.source, fixture.host, nullptr, kind);
        // Every row from kOldStart to kNewEnd, inclusive, exists for an analysis window and is
        // null for a card window.
        for (int32_t field = transform_field::kOldStart; field <= transform_field::kNewEnd; ++field)
            EXPECT_EQ(dialog.FieldRow(field) == nullptr, cards) << field;
        EXPECT_EQ(dialog.FindById(TransformCardsDialog::kDuplicateButtonId) == nullptr, cards);
        EXPECT_NE(dialog.FieldRow(transform_field::kNotesReplacement), nullptr);
        EXPECT_NE(dialog.FieldRow(transform_field::kFirstFormula + 1), nullptr);
        // Formula rows exist at kFirstFormula and kFirstFormula + 1 only, one for each of the
        // base's two value fields.
        EXPECT_EQ(dialog.FieldRow(transform_field::kFirstFormula + 2), nullptr) << "the base has two value fields";
        EXPECT_NE(dialog.DimensionRow(1), nullptr) << "accounts";
        const int32_t e = cards ? 0 : 68;
        // Since e + 34 + 136 always exceeds e + 150, the expected height is e + 170: 238 for the
        // analysis window and 170 for the card window.
        EXPECT_EQ(dialog.Size().v, std::max(e + 17 * 2 + 136, e + 150));
        test::ExpectGoldenPicture(dialog, cards ? "TransformCardWindow" : "TransformCardsDialog");
    }
}

// A card window's working copy is counted by its own lines, never read from the base: the dialog
// opens while the copy has lines, and its run changes the copy, not the base.
TEST_F(TransformCardsDialogTest, ACardWindowsOwnLinesAreCountedAndChangedByTheWindow)
{
    // A line source that reads nothing and only counts calls, so the test can see whether the
    // dialog reads lines or transforms the window's own copy.
    class OwnLines final : public BatchLineSource {
    public:
        // Any call here counts as a read; the test expects none, since a card window's copy is
        // counted by OwnLineCount.
        bool ReadLines(ShownLineReader&) override
        {
            ++reads;
            return true;
        }
        const char* Name() const override { return "240115-1"; }
        int32_t OwnLineCount() const override { return count; }
        bool TransformOwnLines(CardTransformation&) override
        {
            ++transforms;
            return true;
        }
        int32_t count = 0;
        int32_t reads = 0;
        int32_t transforms = 0;
    };
    const std::string before = SavedBytes(fixture.base);
    // With 0 own lines the dialog must not open; with 3 it opens and, unattended, its default
    // button runs at once.
    for (const int32_t count : {0, 3}) {
        SCOPED_TRACE(count);
        OwnLines lines;
        lines.count = count;
        EXPECT_EQ(TransformCardsDialog::Run(fixture.base, lines, fixture.host, nullptr, TransformSource::CardWindow),
                  count > 0)
            << "unattended, the default button runs";
        EXPECT_EQ(lines.reads, 0);
        // The window's own lines are transformed once, and only when it has any.
        EXPECT_EQ(lines.transforms, count > 0 ? 1 : 0);
    }
    // Neither run may write to the base; only the stub's counters change.
    EXPECT_EQ(SavedBytes(fixture.base), before);
}

TEST_F(TransformCardsDialogTest, TagMenusAndAWholeTitleReplacement)
{
    TransformCardsDialog dialog(fixture.base, *fixture.source, fixture.host, nullptr, TransformSource::AnalysisWindow);
    auto* find = dynamic_cast<TransformCardsField*>(dialog.FieldRow(transform_field::kTitleFind));
    auto* formula = dynamic_cast<TransformCardsField*>(dialog.FieldRow(transform_field::kFirstFormula));
    auto* replacement = dynamic_cast<TransformCardsField*>(dialog.FieldRow(transform_field::kNotesReplacement));
    ASSERT_NE(find, nullptr);
    ASSERT_NE(formula, nullptr);
    ASSERT_NE(replacement, nullptr);
    // Entries whose insert is null are separators; the counts pin each tag menu's length.
    EXPECT_EQ(find->MenuEntries(0, 0).size(), 4u);
    // The title find field replaces the whole field, while a formula field does not.
    EXPECT_TRUE(find->ReplacesWholeField());
    ASSERT_EQ(replacement->MenuEntries(3, 3).size(), 1u);
    // The C++ literal "\\" is a single backslash.
    EXPECT_STREQ(replacement->MenuEntries(3, 3)[0].insert, "\\");
    EXPECT_FALSE(formula->ReplacesWholeField());
    const auto operands = formula->MenuEntries(0, 0);
    ASSERT_EQ(operands.size(), 3u);
    EXPECT_STREQ(operands[0].insert, "T");
    EXPECT_STREQ(operands[2].insert, "Units");
    const auto operators = formula->MenuEntries(2, 2);
    ASSERT_EQ(operators.size(), 44u);
    int32_t separators = 0;
    for (const SelectorMenuEntry& entry : operators)
        separators += entry.insert == nullptr ? 1 : 0;
    EXPECT_EQ(separators, 7);
    EXPECT_STREQ(operators.back().insert, "pi");

    // "¬\" chosen in the title find field: every title becomes the replacement.
    find->SetText("Jan");
    find->SelectAll();
    find->ReplaceSelection(TransformCardsField::FindTagEntries()[3].insert);
    find->CommitEdit();
    auto* title = dialog.FieldRow(transform_field::kTitleReplacement);
    title->SetTextAfterLink("Moved");
    // The transformation is run directly rather than through the modal dialog, so the stamp is set
    // on it here.
    dialog.Transformation().SetChangeStamp(FixtureStamp());
    ASSERT_TRUE(dialog.Transformation().Run(*fixture.source, fixture.host));
    for (const std::string& card : CardTexts(fixture.base)) {
        SCOPED_TRACE(card);
        // Every card's text must now contain the replacement title.
        EXPECT_NE(card.find(" Moved | "), std::string::npos);
    }
}

}  // namespace
}  // namespace vek
