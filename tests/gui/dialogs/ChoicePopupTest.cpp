// ChoicePopupTest: the colour-mode popup (its first item names the mode that leaves every number
// black) and the date-style popup with its dividers, item by item and value by value.
#include "gui/dialogs/CodedChoicePopup.h"
#include "gui/dialogs/TripleChoicePopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <memory>

#include "foundation/numbers/PackedDate.h"
#include "gui/Application.h"
#include "gui/Window.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/PopupItemText.h"
#include "foundation/strings/Utf8.h"
#include "platform/events/WindowSystem.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

// A bare dialog window used as the popups' parent. It calls FinishConstruction once built and
// PrepareDestruction before the base destructor runs, the same pairing the dialog tests' windows
// use.
class ChoicePopupHost final : public Window {
public:
    ChoicePopupHost() : Window(kKindDialogWindow, OriginSize{100, 100, 200, 300}, 0, nullptr, false) { FinishConstruction(); }
    ~ChoicePopupHost() override { PrepareDestruction(); }
};

// Reads the items in order, each through a freshly initialised record. An item whose record has no
// text is written as "-", which is how the expected lists below mark dividers.
std::vector<std::string> ChoiceItemTexts(PopupButton& popup)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < popup.ItemCount(); ++i) {
        PopupItemRecord record;
        popup.InitItemRecord(record);
        popup.GetItemInfo(record, i);
        texts.push_back(record.text ? record.text : "-");
    }
    return texts;
}

class ChoicePopupTest : public ::testing::Test {
public:
    void SetUp() override
    {
        PinTestFonts();
        application = std::make_unique<Application>(true);
        host = new ChoicePopupHost;
    }
    // Only the application is reset here, while the window system it was built on is still in
    // place.
    void TearDown() override { application.reset(); }

    // Declared before the scope and the application, so it is destroyed after both, since members
    // are destroyed in reverse order.
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    std::unique_ptr<Application> application;
    ChoicePopupHost* host = nullptr;
};

TEST_F(ChoicePopupTest, TheColourModePopupOffersBlackRedAndGreen)
{
    struct Case {
        int32_t value;
        int32_t item;
    };
    // Values 0 and 2 select their own items. 3 and -1 lie outside the three modes and fall back to
    // item 0. The items and the title are the same whatever the value.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.value);
        auto* popup = new TripleChoicePopup(*host, OriginSize{10, 10, 15, 250}, 1, c.value);
        EXPECT_EQ(popup->Value(), c.item);
        EXPECT_EQ(ChoiceItemTexts(*popup), (std::vector<std::string>{"Black", "Negatives red", "Negatives red, positives green"}));
        EXPECT_EQ(popup->Title(), "Colours:");
    }
}

TEST_F(ChoicePopupTest, TheDateStylePopupMapsItemsToStylesAroundItsDividers)
{
    auto* popup = new CodedChoicePopup(*host, OriginSize{10, 10, 15, 250}, 1, 4);
    EXPECT_EQ(ChoiceItemTexts(*popup), (std::vector<std::string>{"YYMMDD", "YYYY.MM.DD", "YYYY-MM-DD", "-", "DD.MM.YY",
                                                                 "DD.MM.YYYY", "D.M.YYYY", "-", "MM/DD/YY", "MM/DD/YYYY"}));
    // Style 4 sits at item 5 because the divider at item 3 pushes every later style one place
    // down. Styles 0–2 map to items 0–2, 3–5 to items 4–6, and the styles after the second divider
    // start at item 8.
    EXPECT_EQ(popup->CurrentItem(), 5);
    EXPECT_EQ(popup->Value(), 4);
    // Every style has one item, and each item's value is the style whose letter the item shows.
    for (int32_t style = 0; style < kDateStyleCount; ++style) {
        SCOPED_TRACE(style);
        EXPECT_EQ(CodedChoicePopup::ValueOfItem(CodedChoicePopup::ItemOfValue(style)), style);
    }
    EXPECT_EQ(CodedChoicePopup::ValueOfItem(3), 0) << "a divider";
    // A style past the known ones maps to the first item, as -1 and 3 do in the colour popup.
    EXPECT_EQ(CodedChoicePopup::ItemOfValue(8), 0);
}

// Regression: item texts were copied into the record's 256 bytes with strncpy or snprintf, which cut
// a long name (a time scale's, a dimension's) inside a character.
TEST(PopupItemTextTest, ALongTextIsCutBeforeTheCharacterThatDoesNotFit)
{
    struct Case {
        const char* name;
        std::string text;
        size_t length;
    };
    // 200 two-byte characters make 400 bytes, and "a" plus 100 three-byte characters makes 301.
    // Both run past the record's room.
    std::string twoByte;
    for (int32_t i = 0; i < 200; ++i)
        twoByte += "\xC3\xA9";  // é
    std::string threeByte = "a";
    for (int32_t i = 0; i < 100; ++i)
        threeByte += "\xE2\x82\xAC";  // €
    // The record keeps at most 255 bytes before its terminator. 255 x's fit whole. For the
    // two-byte text, byte 255 would split the 128th character, so 127 characters (254 bytes) stay.
    // For the three-byte text, 1 + 3·84 = 253 bytes, and an 85th character would need 256.
    const Case cases[] = {
        {"short", "Months", 6},
        {"exactly the room", std::string(255, 'x'), 255},
        {"two-byte characters across the end", twoByte, 254},
        {"three-byte characters across the end", threeByte, 253},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupItemRecord record;
        SetPopupItemText(record, c.text);
        // The text must point into the record's own buffer, not at the caller's string.
        ASSERT_EQ(record.text, record.textBuffer);
        EXPECT_EQ(std::string(record.text).size(), c.length);
        EXPECT_EQ(c.text.compare(0, c.length, record.text), 0);
        // The kept length must already be a character boundary, so a safe cut at that length keeps
        // all of it.
        EXPECT_EQ(Utf8SafeCut(record.text, int32_t(c.length), int32_t(c.length)), int32_t(c.length));
        EXPECT_TRUE(Utf8IsValid(std::string_view(record.text)));
    }
}

}  // namespace
}  // namespace vek
