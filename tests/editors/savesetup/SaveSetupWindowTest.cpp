// SaveSetupWindowTest: the save setup window headless: pages by format, the working copy and its
// close question, storing under unique names, deleting, and running a save in each format.
#include "editors/savesetup/SaveSetupWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docwindows/controls/SelectorRow.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileRecord.h"
#include "files/setups/SaveSetup.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/containers/TabControl.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"
#include "model/base/BaseProtection.h"
#include "model/base/ModelServices.h"
#include "model/selections/SelectionTexts.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"
#include "support/AnsweringUser.h"
#include "support/HeadlessInput.h"
#include "support/Watchdog.h"

namespace vek {
namespace {

std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string NameOf(const SaveSetup& setup) { return setup.GetName() != nullptr ? setup.GetName() : ""; }

class SaveSetupWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ResetMouseState();
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        while (DocumentWindow* w = DocumentWindow::First())
            delete w;
        application.reset();
        SetUiLanguage(0);
        ClearError();
    }

    SaveSetupList& Setups() { return BaseFileRecord::Of(base).SaveSetups(); }

    SaveSetupWindow& Open(SaveSetup* setup = nullptr)
    {
        SaveSetupWindow* window = OpenSaveSetupWindow(base, setup, WindowOpen::Shown);
        EXPECT_NE(window, nullptr);
        input.RunUntilQuiet();
        return *window;
    }

    test::Watchdog watchdog{"save setup window test", 120};
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    test::HeadlessInput input{system};
    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
};

TEST(SaveFileExtension, ByFormatAndOnlyWhereTheNameHasNone)
{
    struct Case {
        const char* name;
        int32_t format;
        const char* defaulted;
    };
    const Case cases[] = {
        {"base", kSaveFormatSie, "base.si"},
        {"base", kSaveFormatText, "base.vkx"},
        {"base", kSaveFormatContainerN, "base.vek"},
        {"base", kSaveFormatContainerB, "base.vek"},
        {"base.txt", kSaveFormatSie, "base.txt"},
    };
    const std::string folder = ::testing::TempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilePath path(folder + c.name);
        SetDefaultSaveExtension(path, c.format);
        String name;
        path.GetFileName(name);
        EXPECT_EQ(name.View(), c.defaulted);
    }
}

TEST(SieDimensionItems, RoundTripAndDividers)
{
    EXPECT_EQ(SieDimensionItemText(0), "-");
    EXPECT_EQ(SieDimensionItemText(2), "Konto");
    for (int32_t divider : {1, 3, 23})
        EXPECT_EQ(SieDimensionItemText(divider), "") << divider;
    EXPECT_EQ(SieDimensionItemText(SieDimensionItem(1)), "1 Kostnadsställe");
    EXPECT_EQ(SieDimensionItemText(SieDimensionItem(20)).substr(0, 4), "20 -");
    for (int32_t number = -1; number <= kSieMaxDimension; ++number)
        EXPECT_EQ(SieDimensionOfItem(SieDimensionItem(number)), number) << number;
    EXPECT_EQ(SieDimensionItem(kSieMaxDimension), kSieDimensionItemCount - 1);
}

// Choosing SIE 4 retitles the second page and disables the template and order pages; a container
// format shows the compression box, the text format hides it.
TEST_F(SaveSetupWindowTest, PagesFollowTheFormat)
{
    SaveSetupWindow& window = Open();
    EXPECT_EQ(window.Page(), SaveSetupPage::Format);
    EXPECT_EQ(window.PageTitle(SaveSetupPage::Sections), LoadText(text::kSaveSetupPageSections));
    window.FormatPopup().SelectItem(3, 1);
    EXPECT_EQ(window.Working().Format(), kSaveFormatSie);
    EXPECT_EQ(window.PageTitle(SaveSetupPage::Sections), "SIE");
    EXPECT_FALSE(window.IsPageEnabled(SaveSetupPage::Templates));
    EXPECT_FALSE(window.IsPageEnabled(SaveSetupPage::Order));
    EXPECT_TRUE(window.IsPageEnabled(SaveSetupPage::Name));
    window.ShowPage(SaveSetupPage::Order);
    EXPECT_EQ(window.Page(), SaveSetupPage::Format) << "a disabled page cannot be shown";

    window.FormatPopup().SelectItem(2, 1);
    EXPECT_EQ(window.Working().Format(), kSaveFormatText);
    EXPECT_TRUE(window.IsPageEnabled(SaveSetupPage::Order));
}

// As the window opens, in every language, each tab is as wide as its title. Before, the strip was laid
// out before the tab control had its font, and every tab shrank to a sliver until one was clicked.
TEST_F(SaveSetupWindowTest, TabsShowTheirTitlesWholeAsTheWindowOpens)
{
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(LanguageName(language));
        SetUiLanguage(language);
        SaveSetupWindow& window = Open();
        const TabControl& tabs = window.PageList();
        ASSERT_EQ(tabs.TabCount(), kSaveSetupPageCount);
        for (int32_t i = 0; i < kSaveSetupPageCount; ++i) {
            const std::string title = window.PageTitle(SaveSetupPage(i));
            EXPECT_GE(tabs.TabRect(i).Width(), MeasureTextWidthInStyle(tabs.GetTextStyle(), title) + 1) << title;
        }
        delete &window;
    }
}

// The order page's popups hold the dimensions' names, which no layout of ours knows: each leaves room
// beside its widest name, in every language, for a name drawn a few pixels wider than it measures.
// Regression: one pixel was left, and under the desktop's fonts the Finnish page drew "Cost centres"
// into its popup's arrow.
TEST_F(SaveSetupWindowTest, OrderPopupsLeaveRoomBesideTheirWidestNameInEveryLanguage)
{
    base.GetDimension(1).SetPluralName("Cost centres of the northern region");
    constexpr int32_t kDrawnWider = 4;
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(LanguageName(language));
        SetUiLanguage(language);
        SaveSetupWindow& window = Open();
        window.ShowPage(SaveSetupPage::Order);
        PopupButton& popup = window.OrderPopup(1);
        int32_t widest = 0;
        for (int32_t item = 0; item < popup.ItemCount(); ++item) {
            PopupItemRecord record;
            popup.InitItemRecord(record);
            popup.GetItemInfo(record, item);
            if (record.text != nullptr)
                widest = std::max(widest, MeasureTextWidthInStyle(popup.GetTextStyle(), record.text));
        }
        // The item is drawn four pixels in from the left and clear of the arrow's 15 and 4 pixels.
        EXPECT_GE(popup.PopupRect().Width() - 4 - 15 - 4, widest + kDrawnWider);
        delete &window;
    }
}

// The dimension popups show for the dimensions in use only: dimensions 0 to DimsInUse. Before, the
// last dimension in use had no popup on the dimensions page, nor on the order page.
TEST_F(SaveSetupWindowTest, DimensionPopupsAfterTheLastInUseAreHidden)
{
    ASSERT_GE(base.DimsInUse(), 1);
    SaveSetupWindow& window = Open();
    window.ShowPage(SaveSetupPage::Dimensions);
    const int32_t last = base.DimsInUse();
    EXPECT_TRUE(window.DimensionModePopup(last).IsVisible());
    EXPECT_FALSE(window.DimensionModePopup(last + 1).IsVisible());
    window.ShowPage(SaveSetupPage::Order);
    EXPECT_TRUE(window.OrderPopup(last).IsVisible());
    EXPECT_FALSE(window.OrderPopup(last + 1).IsVisible());
    EXPECT_EQ(window.OrderPopup(last).ItemCount(), last + 2) << "\"-\" and every dimension in use";
    EXPECT_TRUE(window.ReferencePopup(last).IsVisible());
    EXPECT_FALSE(window.ReferencePopup(last + 1).IsVisible());
    window.ShowPage(SaveSetupPage::Dimensions);
    EXPECT_FALSE(window.SieDimensionPopup(0).IsVisible()) << "SIE popups only for SIE";
    window.DimensionModePopup(0).SelectItem(kSaveModeUsed, 1);
    EXPECT_EQ(window.Working().DimensionSaveMode(0), kSaveModeUsed);
}

// A new setup is stored under a unique name on closing; the base keeps nothing when the question is
// answered with discard.
TEST_F(SaveSetupWindowTest, ClosingStoresUnderAUniqueNameOrDiscards)
{
    Setups().Create(LoadText(text::kSaveSetupName));
    Setups().Create((std::string(LoadText(text::kSaveSetupName)) + " 1").c_str());
    {
        SaveSetupWindow& window = Open();
        window.SectionBox(SaveSection::Macro).Toggle();
        test::AnsweringUser discard(2);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
        EXPECT_EQ(discard.codes, std::vector<int32_t>{message::kSaveNewObject});
        EXPECT_EQ(Setups().Count(), 2);
    }
    SaveSetupWindow& window = Open();
    const bool macros = window.Working().SavesSection(SaveSection::Macro);
    window.SectionBox(SaveSection::Macro).Toggle();
    test::AnsweringUser save(0);
    ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
    ASSERT_EQ(Setups().Count(), 3);
    SaveSetup* stored = Setups().Find((std::string(LoadText(text::kSaveSetupName)) + " 2").c_str());
    ASSERT_NE(stored, nullptr) << "the empty name is numbered past the taken ones";
    EXPECT_EQ(stored->Settings().SavesSection(SaveSection::Macro), !macros);
}

// The name page's buttons: Store renames a stored setup to a unique name and copies the edit into
// it; Delete removes it and leaves a new one in the window.
TEST_F(SaveSetupWindowTest, StoreRenamesAndDeleteRemoves)
{
    SaveSetup* monthly = Setups().Create("Monthly");
    Setups().Create("Yearly");
    SaveSetupWindow& window = Open(monthly);
    window.ShowPage(SaveSetupPage::Name);
    EXPECT_EQ(window.NameField().Text(), "Monthly");
    window.NameField().SetText("yearly");
    window.ClearSections();
    ASSERT_TRUE(window.StoreSetup());
    EXPECT_EQ(NameOf(*monthly), "yearly 1") << "the name another setup has is numbered";
    EXPECT_FALSE(monthly->Settings().SavesSection(SaveSection::Cards));
    EXPECT_NE(window.Title().find("yearly 1"), std::string::npos);

    window.DeleteStoredSetup();
    EXPECT_EQ(Setups().Count(), 1);
    EXPECT_EQ(window.ShownSetup(), nullptr);
    EXPECT_EQ(window.NameField().Text(), "");
}

// A stored setup that the window leaves unchanged closes without a question; the deleting command
// asks first and keeps the setup when told so.
TEST_F(SaveSetupWindowTest, DeletingAsksAndUnchangedClosesSilently)
{
    SaveSetup* monthly = Setups().Create("Monthly");
    {
        SaveSetupWindow& window = Open(monthly);
        test::AnsweringUser keep(1);
        EXPECT_FALSE(window.DeleteShownObject());
        EXPECT_EQ(keep.codes, std::vector<int32_t>{message::kConfirmDelete});
        EXPECT_EQ(Setups().Count(), 1);
        test::AnsweringUser nobody(0);
        ASSERT_TRUE(CommandTarget::CloseIfAllowed(&window, CloseMode::Normal));
        EXPECT_TRUE(nobody.codes.empty());
    }
    SaveSetupWindow& window = Open(monthly);
    test::AnsweringUser remove(0);
    EXPECT_TRUE(window.DeleteShownObject());
    EXPECT_EQ(Setups().Count(), 0);
}

// A pattern typed into the selection page's card-title row goes into the working copy's card
// selection and, stored, into the setup; untouched rows leave a setup without a selection.
TEST_F(SaveSetupWindowTest, SelectionRowsGoIntoTheSetup)
{
    SaveSetupWindow& window = Open();
    window.ShowPage(SaveSetupPage::Selection);
    EXPECT_EQ(window.Working().CardSelection(), nullptr);
    TextField* title = window.SelectionRows().TextRow(StripTextRow::CardTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsVisible());
    title->TakeFocus();
    for (char c : std::string("Sales*\t"))
        input.Key(uint8_t(c));
    input.RunUntilQuiet();
    ASSERT_NE(window.Working().CardSelection(), nullptr);
    ASSERT_NE(window.Working().CardSelection()->CardTitleText(), nullptr);
    EXPECT_STREQ(window.Working().CardSelection()->CardTitleText(), "Sales*");
    window.NameField().SetText("Sales only");
    ASSERT_TRUE(window.StoreSetup());
    ASSERT_NE(window.ShownSetup(), nullptr);
    EXPECT_TRUE(window.ShownSetup()->Settings().HasSelection());
    window.ShowPage(SaveSetupPage::Format);
    EXPECT_FALSE(title->IsVisible());
}

// Three cards of one line each, with the amounts given.
void AddCardsWithAmounts(Base& base, std::initializer_list<double> amounts)
{
    int32_t day = 1;
    for (double amount : amounts) {
        CardKey key{MakePackedDate(2024, 1, day++), 1};
        Card* card = base.CreateCard(key);
        ASSERT_NE(card, nullptr);
        CardGroup* group = base.FindOrAddGroup(card, 0);
        ASSERT_NE(group, nullptr);
        CardLine* line = base.CreateLine(group);
        ASSERT_NE(line, nullptr);
        base.SetLineValue(line, 0, amount);
    }
}

void TypeInto(test::HeadlessInput& input, TextField& field, const std::string& typed)
{
    field.TakeFocus();
    for (char c : typed)
        input.Key(uint8_t(c));
    input.RunUntilQuiet();
}

// A value condition typed into the selection page is kept in its canonical form as the setup's "BVA"
// line, and a save run through the setup writes only the cards whose lines pass it.
TEST_F(SaveSetupWindowTest, ValueConditionChoosesTheCardsSaved)
{
    AddCardsWithAmounts(base, {10, 5, 20});
    ASSERT_EQ(base.CardCount(), 3);
    SaveSetupWindow& window = Open();
    window.FormatPopup().SelectItem(2, 1);  // text
    window.ShowPage(SaveSetupPage::Selection);
    TextField* amount = window.ValueConditionField(0);
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->IsVisible());
    EXPECT_EQ(window.ValueConditionField(base.ValueCount()), nullptr);
    TypeInto(input, *amount, "> 6\t");
    const SelectionTexts* kept = window.Working().CardSelection();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->ValueText(0), nullptr);
    EXPECT_STREQ(kept->ValueText(0), ">6");
    EXPECT_EQ(amount->Text(), ">6");

    window.NameField().SetText("Large amounts");
    ASSERT_TRUE(window.StoreSetup());
    TextWriter writer;
    window.ShownSetup()->Settings().WriteKeyLines(writer);
    EXPECT_NE(std::string(writer.BufferedBytes()).find("BVA\t>6"), std::string::npos);

    const std::string stem = TempPath("save-setup-values");
    const FilePath chosen(stem);
    ASSERT_TRUE(window.RunSave(&chosen));
    std::unique_ptr<Base> read(OpenBaseFile(FilePath(stem + ".vkx"), nullptr, 0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CardCount(), 2);
    read.reset();
    std::remove((stem + ".vkx").c_str());

    // Emptied again, the condition goes and every card is saved.
    TypeInto(input, *amount, std::string(2, '\b') + "\t");
    EXPECT_EQ(window.Working().CardSelection()->ValueText(0), nullptr);
    ASSERT_TRUE(window.RunSave(&chosen));
    read.reset(OpenBaseFile(FilePath(stem + ".vkx"), nullptr, 0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CardCount(), 3);
    std::remove((stem + ".vkx").c_str());
}

// The subset row shows only when the base has a subset to name; its formula is kept as the
// selection's text (the row compiles into the formula alone, which the stored texts never saw).
TEST_F(SaveSetupWindowTest, SubsetConditionIsKeptAsText)
{
    {
        SaveSetupWindow& none = Open();
        EXPECT_EQ(none.SubsetConditionRow(), nullptr);
        delete &none;
    }
    ASSERT_NE(base.Subsets().CreateSubset("Large"), nullptr);
    SaveSetupWindow& window = Open();
    window.ShowPage(SaveSetupPage::Selection);
    SubsetSelectorRow* row = window.SubsetConditionRow();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsVisible());
    TypeInto(input, *row, "Large\t");
    const SelectionTexts* kept = window.Working().CardSelection();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->SubsetText(), nullptr);
    EXPECT_STREQ(kept->SubsetText(), "Large");
    window.ShowPage(SaveSetupPage::Format);
    EXPECT_FALSE(row->IsVisible());
}

// Running the save writes the base in the window's format, with the format's extension, and leaves
// the base with its own file; the file reads back.
TEST_F(SaveSetupWindowTest, RunSavesInTheChosenFormat)
{
    SaveSetupWindow& window = Open();
    window.FormatPopup().SelectItem(2, 1);  // text
    const std::string stem = TempPath("save-setup-run");
    const FilePath chosen(stem);
    ASSERT_TRUE(window.RunSave(&chosen));
    EXPECT_EQ(window.File().Text(), stem + ".vkx");
    EXPECT_TRUE(base.Path().IsEmpty()) << "the base keeps its own file";
    EXPECT_NE(FileText(stem + ".vkx").find("##VEK-Text"), std::string::npos);
    std::unique_ptr<Base> read(OpenBaseFile(FilePath(stem + ".vkx"), nullptr, 0));
    EXPECT_NE(read, nullptr);
    std::remove((stem + ".vkx").c_str());

    window.FormatPopup().SelectItem(0, 1);
    ASSERT_TRUE(window.RunSave(&chosen));
    EXPECT_EQ(window.File().Text(), stem + ".vek");
    std::unique_ptr<Base> container(OpenBaseFile(FilePath(stem + ".vek"), nullptr, 0));
    EXPECT_NE(container, nullptr);
    std::remove((stem + ".vek").c_str());
}

// A setup that keeps a line its file held but could not be read is not run from its window: the
// save is refused with the setup's name and the line, and nothing is written.
TEST_F(SaveSetupWindowTest, ASetupThatKeepsALineIsNotRun)
{
    auto* setup = new SaveSetup(Setups(), "Kept");
    const std::string section = "##SaveSetup\tKept\rFT\rQQ\tnew key\r";
    TextReader reader(section.data(), int64_t(section.size()));
    ASSERT_TRUE(reader.ReadLine() && reader.NextField());
    ASSERT_EQ(Setups().ReadSection(reader), setup);
    ASSERT_TRUE(setup->Settings().HoldsKeptLines());
    SaveSetupWindow& window = Open(setup);
    const std::string stem = TempPath("save-setup-kept");
    const FilePath chosen(stem);
    test::AnsweringUser user(0);
    EXPECT_FALSE(window.RunSave(&chosen));
    EXPECT_EQ(user.codes, std::vector<int32_t>{message::kSaveSetupNotAsWritten});
    EXPECT_FALSE(FilePath(stem + ".vkx").Exists());
}

// A password dialog that answers with a typed text.
class TypedPassword final : public HeadlessModelServices {
public:
    explicit TypedPassword(const char* text) : typed(text) {}
    int32_t AskPassword(Base*, String& out, int32_t) override
    {
        ++questions;
        out.AssignCStr(typed.c_str());
        return 1;
    }
    std::string typed;
    int32_t questions = 0;

private:
    ScopedService<ModelServices> registered{this};
};

// A protected base saved as text: the question about the readable password comes first, then the
// password; a wrong one writes nothing.
TEST_F(SaveSetupWindowTest, TextSaveOfAProtectedBaseAsksForThePassword)
{
    ASSERT_TRUE(base.Protection().SetPassword("door"));
    SaveSetupWindow& window = Open();
    window.FormatPopup().SelectItem(2, 1);
    const std::string stem = TempPath("save-setup-protected");
    const FilePath chosen(stem);
    {
        test::AnsweringUser cancel(1);
        TypedPassword never("door");
        EXPECT_FALSE(window.RunSave(&chosen));
        EXPECT_EQ(cancel.codes, std::vector<int32_t>{message::kPlainTextWithPassword});
        EXPECT_EQ(never.questions, 0);
    }
    {
        test::AnsweringUser go(0);
        TypedPassword wrong("wall");
        EXPECT_FALSE(window.RunSave(&chosen));
        EXPECT_EQ(GetPendingError().message.code, message::kWrongPassword);
        EXPECT_FALSE(FilePath(stem + ".vkx").Exists());
        ClearError();
    }
    test::AnsweringUser go(0);
    TypedPassword right("door");
    EXPECT_TRUE(window.RunSave(&chosen));
    EXPECT_TRUE(FilePath(stem + ".vkx").Exists());
    std::remove((stem + ".vkx").c_str());
}

}  // namespace
}  // namespace vek
