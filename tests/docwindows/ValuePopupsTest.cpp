// ValuePopupsTest: the model-bound value popups and bound controls over the fixture base: the
// decimals popup's tables and the offer of full precision, the value-field popup, the column-display
// popup, and the bound text, check box and popup refreshing on the changes that concern them.
#include "docwindows/controls/BoundControls.h"
#include "docwindows/controls/ColumnPopup.h"
#include "docwindows/controls/DecimalsPopup.h"
#include "docwindows/controls/DisplayCodePopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"
#include "support/PinnedFonts.h"

namespace vek {
namespace {

// A shown time-functions window over the fixture base that overrides how value fields are listed
// and where a chosen field goes, so the bound popup's mapping can be checked. Because
// FinishConstruction runs in the most derived constructor, any virtual call it makes reaches these
// overrides. PrepareDestruction runs from this destructor for the same reason.
class ValuePopupWindow final : public DocumentWindow {
public:
    explicit ValuePopupWindow(Base* base) : DocumentWindow(DocumentKind::TimeFunctions, OriginSize{40, 40, 200, 400}, base, WindowOpen::Shown)
    {
        FinishConstruction();
    }
    ~ValuePopupWindow() override { PrepareDestruction(); }
    // Lists the value fields backwards, so that an item and its field differ.
    int32_t ListedValueField(int32_t index) const override { return ListedValueFieldCount() - 1 - index; }
    // The choice is only recorded, so a test can read which field a popup selection produced.
    void ChooseSlotField(int32_t field) override { chosenField = field; }

    // Stays -1 until a popup hands over a field.
    int32_t chosenField = -1;
};

// Returns the popup's item texts in order. An item whose record has no text becomes "-", which is
// how the expected lists below spell dividers.
std::vector<std::string> ValuePopupTexts(PopupButton& popup)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < popup.ItemCount(); ++i) {
        PopupItemRecord record;
        // Each item gets a freshly initialised record before its info is read.
        popup.InitItemRecord(record);
        popup.GetItemInfo(record, i);
        texts.push_back(record.text ? record.text : "-");
    }
    return texts;
}

// The notice carries the change code, the base it comes from and a value-field payload. The field
// defaults to 0 for changes that name no field.
ChangeNotification ValueChange(int32_t code, Base* base, int32_t field = 0)
{
    ChangeNotification notification;
    notification.record = ChangeRecord(code, base, ValueFieldPayload{field});
    return notification;
}

class ValuePopupsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Fonts are pinned and pending errors cleared before the Application exists, so nothing
        // from an earlier test leaks in.
        PinTestFonts();
        ClearError();
        application = std::make_unique<Application>(true);
        base.reset(OpenBaseFile(FilePath(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx"), nullptr, 0));
        ASSERT_NE(base, nullptr);
        // The cases below address fields 0 and 1 and expect a two-item field list, so the fixture
        // must have exactly two value fields.
        ASSERT_EQ(base->ValueCount(), 2);
        // The window is made last because it holds a pointer to the base.
        window = new ValuePopupWindow(base.get());
    }
    void TearDown() override
    {
        // The window goes before the base it points to, and the application goes last, reversing
        // SetUp.
        delete window;
        base.reset();
        application.reset();
        ClearError();
    }

    // The headless system is registered as the WindowSystem service. Members are destroyed in
    // reverse order, so it outlives the application and the window built on it.
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    std::unique_ptr<Application> application;
    std::unique_ptr<Base> base;
    ValuePopupWindow* window = nullptr;
};

TEST_F(ValuePopupsTest, DecimalsPopupsOfferFullPrecisionOnlyWhereItIsUsed)
{
    // Neither field starts with the full-precision format, so a popup bound to the base starts
    // without the "Full" item.
    base->SetValueFormat(0, 2);
    base->SetValueFormat(1, 0);
    struct Case {
        const char* name;
        int32_t kind;
        bool bind;
        int32_t field;
        int32_t value;
        std::vector<std::string> texts;
        int32_t current;
    };
    // Kind 1 puts two scale items and a divider before decimals 0 to 6. The NoFull lists drop the
    // final divider and "Full".
    const std::vector<std::string> kind1All{"Millions", "Thousands", "-", " 0 ", " 1 ", " 2 ", " 3 ", " 4 ", " 5 ", " 6 ", "-", "Full"};
    const std::vector<std::string> kind1NoFull(kind1All.begin(), kind1All.end() - 2);
    const std::vector<std::string> otherAll{" 0 ", " 1 ", " 2 ", " 3 ", " 4 ", " 5 ", " 6 ", "-", "Full"};
    const std::vector<std::string> otherNoFull(otherAll.begin(), otherAll.end() - 2);
    // Current items, traced: kind 1 with value 2 lands on item 5 (two scale items and a divider,
    // then " 0 ", " 1 ", " 2 "). Kind 1 with value 8 lands on item 1, "Thousands". Another kind
    // with value 7 lands on item 8, "Full". Value 9 matches nothing and lands on item 0.
    const Case cases[] = {
        {"a popup never bound keeps every item", 1, false, 0, 2, kind1All, 5},
        {"kind 1 bound to a base without code 7: ten items", 1, true, -1, 8, kind1NoFull, 1},
        {"another kind bound to one field", 0, true, 0, 2, otherNoFull, 2},
        {"a current value of 7 keeps it", 0, true, 0, 7, otherAll, 8},
        {"a value the kind does not offer starts on item 0", 0, true, 1, 9, otherNoFull, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popup = new DecimalsPopup(*window, OriginSize{10, 10, 15, 150}, 70, c.value, c.kind);
        // Binding happens after construction, so the expected lists describe the items as
        // SetColumn rebuilds them from the base's formats.
        if (c.bind)
            popup->SetColumn(base.get(), c.field);
        EXPECT_EQ(ValuePopupTexts(*popup), c.texts);
        EXPECT_EQ(popup->CurrentItem(), c.current);
        // Only kind 1 carries a title.
        EXPECT_EQ(popup->Title(), c.kind == 1 ? "Decimals" : "");
    }

    // A field taking code 7 brings the item back once the base says so (change 30).
    auto* all = new DecimalsPopup(*window, OriginSize{30, 10, 15, 150}, 71, 0, 1);
    // Bound like the second case, so it starts with ten items.
    all->SetColumn(base.get(), -1);
    EXPECT_EQ(all->ItemCount(), 10);
    // Setting the format alone does not grow the list. The count goes from 10 to 12 only when
    // BaseChanged receives the notice naming field 1.
    base->SetValueFormat(1, DecimalsPopup::kFullPrecision);
    ChangeNotification notice = ValueChange(kChangeValueFormat, base.get(), 1);
    all->BaseChanged(notice);
    EXPECT_EQ(all->ItemCount(), 12);
    EXPECT_TRUE(all->InvolvesType7());
    all->SetValue(DecimalsPopup::kFullPrecision);
    EXPECT_EQ(all->Value(), DecimalsPopup::kFullPrecision);
}

TEST_F(ValuePopupsTest, TheValueFieldPopupFollowsTheBasesFields)
{
    // The items are the base's field names in field order, unlike the window's backwards listing,
    // and the popup starts on field 1.
    auto* popup = new ColumnPopup(*window, OriginSize{10, 10, 15, 150}, 62, *base, 1);
    EXPECT_EQ(ValuePopupTexts(*popup), (std::vector<std::string>{"Amount", "Units"}));
    EXPECT_EQ(popup->Field(), 1);
    base->SetValueFieldName(1, "Pieces");
    ChangeNotification renamed = ValueChange(kChangeValueFieldName, base.get(), 1);
    // The renamed text appears only after the notice reaches the popup.
    popup->BaseChanged(renamed);
    EXPECT_EQ(ValuePopupTexts(*popup)[1], "Pieces");
    base->SetValueCount(3);
    // The count notice names no field, so the payload keeps its default of 0.
    ChangeNotification counted(ValueChange(kChangeValueCount, base.get()));
    popup->BaseChanged(counted);
    EXPECT_EQ(popup->ItemCount(), 3);
}

TEST_F(ValuePopupsTest, TheColumnDisplayPopupMapsCodesAroundItsDivider)
{
    // The items are "Default", a divider, then one item per code, so code c sits on item c + 2 and
    // "Default" stands for -1. Value 3 therefore lands on item 5, "Code and Text".
    auto* popup = new DisplayCodePopup(*window, OriginSize{10, 10, 15, 250}, 80, 3);
    EXPECT_EQ(ValuePopupTexts(*popup), (std::vector<std::string>{"Default", "-", "Code", "Host Code", "Text", "Code and Text",
                                                                 "Host Code and Text", "Code and Host Code",
                                                                 "Code, Host Code and Text"}));
    EXPECT_EQ(popup->CurrentItem(), 5);
    EXPECT_EQ(popup->Value(), 3);
    // Every code from -1 to 6 round-trips through its item.
    for (int32_t code = -1; code <= 6; ++code) {
        popup->SetValue(code);
        EXPECT_EQ(popup->Value(), code);
    }
    popup->SetValue(7);
    EXPECT_EQ(popup->Value(), -1) << "a code outside the table selects the default";
}

TEST_F(ValuePopupsTest, BoundControlsRefreshOnTheChangesThatNameTheirItem)
{
    auto* caption = new BoundStaticText(*window, OriginSize{10, 10, 16, 150}, *base, 65);
    auto* valueName = new BoundCheckBox(*window, OriginSize{30, 10, 14, 150}, 5, *base, 68);
    auto* notes = new BoundCheckBox(*window, OriginSize{50, 10, 14, 150}, 6, *base, 3506);
    EXPECT_EQ(caption->Text(), "Voucher");
    EXPECT_EQ(valueName->Label(), "Units");
    EXPECT_EQ(notes->Label(), "Notes");

    // The base tells its windows, and the window its controls.
    base->SetCardTextCaption("Receipt");
    EXPECT_EQ(caption->Text(), "Receipt");
    EXPECT_EQ(valueName->Label(), "Units");
    base->SetValueFieldName(1, "Pieces");
    EXPECT_EQ(valueName->Label(), "Pieces");

    // Only a change of the bound base and item refreshes a control.
    Base other(FilePath(), 1);
    struct Case {
        const char* name;
        ChangeNotification notice;
        bool refreshed;
    };
    const Case cases[] = {
        {"another base's change", ValueChange(kChangeCardTextCaption, &other), false},
        {"another item of the base", ValueChange(kChangeValueFieldName, base.get(), 0), false},
        {"the card text caption", ValueChange(kChangeCardTextCaption, base.get()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first stamps "stale", so a refresh shows as the text returning to the caption
        // set above.
        caption->SetTextString("stale");
        // The notice is copied out of the const case table before it is delivered.
        ChangeNotification notice = c.notice;
        window->BaseChanged(notice);
        EXPECT_EQ(caption->Text(), c.refreshed ? "Receipt" : "stale");
    }
    // The width returned is never below the 500 passed in, and with 0 passed it still exceeds 22.
    EXPECT_GE(DimensionCaptionWidth(*base, 1, 500), 500);
    EXPECT_GT(DimensionCaptionWidth(*base, 1, 0), 22);
}

TEST_F(ValuePopupsTest, TheBoundPopupListsTheWindowsFieldsAndHandsTheChoiceToItsSlot)
{
    // The items come through the window's backwards listing: item 0 is field 1, "Units", and item
    // 1 is field 0, "Amount".
    auto* popup = new BoundPopup(*window, OriginSize{10, 10, 15, 150}, 62, 2, 0);
    EXPECT_EQ(ValuePopupTexts(*popup), (std::vector<std::string>{"Units", "Amount"}));
    // Selecting item 1 hands field 0 to the window's slot.
    popup->SelectItem(1, 1);
    EXPECT_EQ(window->chosenField, 0);
    base->SetValueCount(3);
    ChangeNotification renamed = ValueChange(kChangeValueFieldName, base.get(), 2);
    // The window relays the field-name notice to the popup, which rebuilds itself with the new
    // third field.
    window->BaseChanged(renamed);
    EXPECT_EQ(popup->ItemCount(), 3);
}

}  // namespace
}  // namespace vek
