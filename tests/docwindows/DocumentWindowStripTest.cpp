// DocumentWindowStripTest: a document window's dimension strip over the example base (dimensions 0-3
// in use): reset, loaded from a selection, written back into it through the window's own handlers,
// and brought up to date by change 15 when a dimension gains its first component. By state, in a
// hidden window.
#include "docwindows/DocumentWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/controls/SelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "files/basefiles/BaseFiles.h"
#include "gui/Application.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

constexpr Rect kFullFrame{10, 5, 22, 205};
constexpr Rect kDateFrame{10, 220, 22, 420};
constexpr Rect kTextFrame{50, 220, 62, 420};
constexpr Rect kCompactFrame{110, 220, 122, 420};

class StripDocumentWindow final : public DocumentWindow {
public:
    explicit StripDocumentWindow(Base& base) : DocumentWindow(DocumentKind::CardsAnalysis, OriginSize{50, 50, 700, 500}, &base, WindowOpen::DropEmpty)
    {
        FinishConstruction();
    }
    ~StripDocumentWindow() override { PrepareDestruction(); }
};

class DocumentWindowStripTest : public ::testing::Test {
public:
    void SetUp() override
    {
        application = std::make_unique<Application>(true);
        base = OpenBaseFile(FilePath(VEK_SOURCE_DIR "/tools/examples/example.vkx"), nullptr, 0);
        ASSERT_NE(base, nullptr);
        selection = std::make_unique<Selection>(*base, nullptr);
        window = std::make_unique<StripDocumentWindow>(*base);
    }
    void TearDown() override
    {
        window.reset();
        selection.reset();
        delete base;
        application.reset();
    }

    std::unique_ptr<Application> application;
    Base* base = nullptr;
    std::unique_ptr<Selection> selection;
    std::unique_ptr<StripDocumentWindow> window;
};

TEST_F(DocumentWindowStripTest, TheStripIsMadeLoadedAndWrittenBackThroughTheWindow)
{
    EXPECT_EQ(window->StripRows(), nullptr) << "no strip until one is made";
    EXPECT_EQ(window->GetStripHeight(40), 40);
    window->ResetDimensionStrip(kFullFrame);
    window->CreateDateRows(kDateFrame, 3105);
    window->CreateTextRows(kTextFrame);
    window->InitCompactStrip(kCompactFrame, 67);
    window->LoadDimensionStrip(selection.get());
    DimensionStripRows* rows = window->StripRows();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(window->StripSelection(), selection.get());
    for (int32_t d = 0; d < 6; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(rows->FullRow(d) != nullptr, d < 4);
    }
    EXPECT_EQ(window->GetStripHeight(0), 17 * 4 + 26 > 17 * 2 + 103 ? 17 * 4 + 26 : 17 * 2 + 103);
    EXPECT_EQ(window->GetStripItemRect(67).top, 96) << "the first compact row";

    // A committed text goes through the window into the selection.
    rows->TextRow(StripTextRow::CardTitle)->SetTextAfterLink("Invoice*");
    ASSERT_NE(selection->CardTitleText(), nullptr);
    EXPECT_STREQ(selection->CardTitleText(), "Invoice*");
    rows->DateRow(0)->SetTextAfterLink("240101");
    SelectionTexts texts(*base);
    texts.Capture(*selection);
    String from;
    texts.From().ToText(from);
    EXPECT_FALSE(from.View().empty()) << "the from date is the selection's";

    // The add popup's items are described through the window.
    ASSERT_NE(rows->AddPopup(), nullptr);
    EXPECT_FALSE(rows->AddPopup()->GetDisplayText().empty());

    // A selection loaded later shows in the rows already made.
    Selection other(*base, nullptr);
    SelectionTexts otherTexts(*base);
    ASSERT_TRUE(otherTexts.SetOption("cardtitle", "Receipt"));
    other.ApplyTexts(otherTexts);
    window->LoadDimensionStrip(&other);
    EXPECT_EQ(rows->TextRow(StripTextRow::CardTitle)->Text(), "Receipt");
    window->LoadDimensionStrip(nullptr);

    window->ClearDimensionStrip();
    EXPECT_EQ(rows->FullRow(0), nullptr);
    EXPECT_EQ(rows->DateRow(0), nullptr);
}

TEST_F(DocumentWindowStripTest, CompactRowItemsAreEnabledWhileShownAndFreeOfTheAddPopup)
{
    window->InitCompactStrip(kCompactFrame, 67);
    window->LoadDimensionStrip(selection.get());
    struct Case {
        int32_t item;
        bool enabled;
    };
    // Dimension 0 alone is shown, under the add popup.
    for (const Case& c : {Case{5, true}, Case{67, false}, Case{68, false}, Case{90, false}, Case{91, true}}) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(window->IsItemEnabled(c.item), c.enabled);
    }
    // Every dimension carries a condition: no add popup, and the last row is enabled too.
    SelectionTexts texts(*base);
    for (const auto& [name, value] : {std::pair{"dim1", "NB"}, {"dim2", "1910"}, {"dim3", "SHOP"}, {"dim4", "P1"}})
        ASSERT_TRUE(texts.SetOption(name, value)) << name;
    selection->ApplyTexts(texts);
    window->LoadDimensionStrip(selection.get());
    ASSERT_EQ(window->StripRows()->AddPopup(), nullptr);
    for (const Case& c : {Case{67, true}, Case{70, true}, Case{71, false}}) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(window->IsItemEnabled(c.item), c.enabled);
    }
}

TEST_F(DocumentWindowStripTest, ChangeFifteenGivesADimensionThatGainedComponentsItsRow)
{
    window->ResetDimensionStrip(kFullFrame);
    window->LoadDimensionStrip(selection.get());
    ASSERT_EQ(window->StripRows()->FullRow(5), nullptr);
    ASSERT_FALSE(base->DimensionHasComponents(5));
    ASSERT_NE(base->AddComponent(5, "North", "North region", nullptr), nullptr);
    ASSERT_TRUE(base->DimensionHasComponents(5));
    // The base announces it as change 15; posted again here in case the component's own notice
    // reached no window.
    ChangeRecord record(kChangeDimensionHasComponents, base);
    record.dimension = 5;
    base->HandleChange(record);
    ComponentSelectorRow* row = window->StripRows()->FullRow(5);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Frame().top, kFullFrame.top + 17 * 5);
    row->SetTextAfterLink("North");
    EXPECT_TRUE(selection->Components().HasExpression(5)) << "the new row is bound to the strip selection";
}

// Change 32 (the value count, as the base posts it) and change 31 (the dimensions in use, which size
// the compact strip's lists) take the lists again from the selection: a row given focus gives it up
// first, and a dimension that came into use is offered by the add popup.
TEST_F(DocumentWindowStripTest, ChangesThirtyOneAndThirtyTwoRebuildTheCompactStrip)
{
    window->InitCompactStrip(kCompactFrame, 67);
    window->LoadDimensionStrip(selection.get());
    ASSERT_EQ(window->StripRows()->Layout().Free().size(), 4u) << "dimensions 0-3 are in use";
    ASSERT_FALSE(base->IsDimensionInUse(5));
    ASSERT_NE(base->AddComponent(5, "North", "North region", nullptr), nullptr);
    ASSERT_TRUE(base->IsDimensionInUse(5));
    struct Case {
        const char* name;
        int32_t code;
    };
    for (const Case& c : {Case{"the value count", kChangeValueCount}, Case{"the dimensions in use", kChangeDimensionsInUse}}) {
        SCOPED_TRACE(c.name);
        ComponentSelectorRow* before = window->StripRows()->CompactRow(0);
        ASSERT_NE(before, nullptr);
        window->SetFocusedControl(before);
        ChangeRecord record(c.code, base);
        record.payload = DifferencePayload{1};
        base->HandleChange(record);
        EXPECT_EQ(window->FocusedControl(), nullptr);
        EXPECT_EQ(window->StripRows()->Layout().Free().size(), 6u) << "dimensions 0-5";
        EXPECT_NE(window->StripRows()->CompactRow(0), nullptr);
        EXPECT_EQ(window->StripRows()->Layout().Shown(), std::vector<int32_t>{0});
    }
    // Other changes leave the strip alone.
    window->SetFocusedControl(window->StripRows()->CompactRow(0));
    base->HandleChange(ChangeRecord(kChangeCards, base));
    EXPECT_NE(window->FocusedControl(), nullptr);
    window->SetFocusedControl(nullptr);
}

TEST_F(DocumentWindowStripTest, AWindowWithoutAStripIgnoresChangeFifteen)
{
    ASSERT_NE(base->AddComponent(6, "East", nullptr, nullptr), nullptr);
    ChangeRecord record(kChangeDimensionHasComponents, base);
    base->HandleChange(record);
    EXPECT_EQ(window->StripRows(), nullptr);
}

}  // namespace
}  // namespace vek
