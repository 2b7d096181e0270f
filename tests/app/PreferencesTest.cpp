// PreferencesTest: the settings' keys and their forms, and the recent files in the preferences and
// the File menu.
#include "app/Preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainApplication.h"
#include "app/RecentFiles.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/TableWindow.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/numbers/PackedDate.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "platform/TestFolder.h"

namespace vek {
namespace {

// Entries in the user file override those in the shared file. The shared file supplies any key the
// user file lacks.
const char kUserFile[] = "config/VEK/VEK Preferences";
const char kSharedFile[] = "shared/VEK/VEK Globals";

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        Settings() = ProgramSettings();
        RecentFiles() = RecentFileList();
        InitRecentFiles();
    }
    void TearDown() override { ClearError(); }

    // Wraps key-TAB-value lines, each ending in \r, in the header and end marker the loader reads.
    // Example: Preferences("AutoRecalc\t-\r") gives "##Preferences\rAutoRecalc\t-\r##End\r".
    static std::string Preferences(const char* lines)
    {
        return std::string("##Preferences\r") + lines + "##End\r";
    }

    TestFolder folder;
};

TEST_F(PreferencesTest, UserFileOverridesSharedAndBadValuesAreIgnored)
{
    folder.Write(kSharedFile, Preferences("Dateformat\tA\rLanguage\tGER\r"));
    // The bad values are CheckFiles "maybe", port 80 and PixFactor 4. A recent-file count of 12 is
    // clamped rather than ignored.
    folder.Write(kUserFile, Preferences("AutoRecalc\t-\rCheckFiles\tmaybe\rDuvodePort\t80\rLangFromSystem\t+\r"
                                        "Language\tFIN\rPixFactor\t4\rServeDuvODE\t+\rVEK5.RecentFile\t12\r"));
    LoadPreferences();
    const ProgramSettings& settings = Settings();
    EXPECT_EQ(settings.language, 5) << "the user's language overrides the shared one";
    EXPECT_EQ(settings.dateFormat, 'A') << "read from the shared file when the user's has none";
    EXPECT_FALSE(settings.autoRecalc);
    EXPECT_FALSE(TableWindow::AutomaticRecalculation()) << "the windows follow the setting";
    // Loading sets TableWindow's global recalculation switch, so it is turned back on for the
    // tests that follow.
    TableWindow::SetAutomaticRecalculation(true);
    EXPECT_TRUE(settings.checkFiles) << "a value of the wrong form leaves the default";
    EXPECT_EQ(settings.webPort, 7412) << "a port of 80 or below is ignored";
    EXPECT_EQ(settings.pixFactor, 2) << "a pixel factor outside 1-3 is ignored";
    EXPECT_TRUE(settings.serveWeb);
    EXPECT_EQ(RecentFiles().count, 8) << "a count above 8 becomes 8";
}

// Regression: a port above 65535 was taken, and the socket layer would have listened on another one.
TEST_F(PreferencesTest, WebPortBeyond65535IsIgnoredAndTheAddressReadsBack)
{
    folder.Write(kUserFile, Preferences("DuvodePort\t70000\r"));
    LoadPreferences();
    EXPECT_EQ(Settings().webPort, 7412);
    EXPECT_EQ(Settings().webAddress, "127.0.0.1");

    // The highest port and an address other than the default must both survive a save and a load.
    Settings().webPort = 65535;
    Settings().webAddress = "0.0.0.0";
    SavePreferences();
    Settings() = ProgramSettings();
    LoadPreferences();
    EXPECT_EQ(Settings().webPort, 65535);
    EXPECT_EQ(Settings().webAddress, "0.0.0.0");
}

TEST_F(PreferencesTest, SavedSettingsReadBack)
{
    Settings().autoRecalc = false;
    Settings().webPort = 8123;
    Settings().language = 2;
    Settings().languageFromSystem = true;
    RecentFiles().fullPaths = true;
    SavePreferences();
    Settings() = ProgramSettings();
    // Reset so that the true read back can only come from the file.
    RecentFiles().fullPaths = false;
    LoadPreferences();
    EXPECT_FALSE(Settings().autoRecalc);
    EXPECT_EQ(Settings().webPort, 8123);
    EXPECT_EQ(Settings().language, 2);
    EXPECT_TRUE(RecentFiles().fullPaths);
    // The one entry is the preferences file itself.
    EXPECT_EQ(folder.CountEntries("config/VEK"), 1) << "no temporary file is left beside the preferences";
}

// Regression: the date style, the copy settings and the print settings were read from the file but
// never put in force, so the program ran with its defaults whatever the file said.
TEST_F(PreferencesTest, WhatTheFileHoldsIsInForceAfterLoading)
{
    // Loading puts these process-wide values in force, so they are saved here and restored at the
    // end of the test.
    const CopyTableSettings copySettings = ProcessCopyTableSettings();
    const DrawingState drawing = GetDrawingState();
    struct Case {
        const char* name;
        const char* lines;
        int32_t dateStyle;
        uint16_t fieldSeparator;
        bool colorPrint;
        int32_t pixFactor;
    };
    const Case cases[] = {
        {"every key", "Dateformat\tG\rCopyTable\tDD,TN,F124\rColorPrint\t-\rPixFactor\t3\r", 4, 124, false, 3},
        // Without a date style of the user's the language's short date is taken (English: YYMMDD).
        {"no keys: what was in force stays", "", 0, 9, true, 1},
        {"values of the wrong form change nothing", "Dateformat\tA\rColorPrint\tno\rPixFactor\t4\r", 0, 9, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from style 2, separator 9, colour printing on and factor 1, so any
        // change shows which keys were applied.
        Settings() = ProgramSettings();
        SetDateStyle(2);
        ProcessCopyTableSettings().fieldSeparator = 9;
        GetDrawingState().colorPrint = true;
        GetDrawingState().pixFactor = 1;
        folder.Write(kUserFile, Preferences(c.lines));
        LoadPreferences();
        EXPECT_EQ(GetDateStyle(), c.dateStyle);
        EXPECT_EQ(ProcessCopyTableSettings().fieldSeparator, c.fieldSeparator);
        EXPECT_EQ(GetDrawingState().colorPrint, c.colorPrint);
        EXPECT_EQ(Settings().colorPrint, c.colorPrint) << "the setting shows what prints";
        EXPECT_EQ(GetDrawingState().pixFactor, c.pixFactor);
    }
    SetDateStyle(0);
    ProcessCopyTableSettings() = copySettings;
    GetDrawingState().colorPrint = drawing.colorPrint;
    GetDrawingState().pixFactor = drawing.pixFactor;
}

// A window that notes the change codes it hears.
class ChangeNotingWindow final : public DocumentWindow {
public:
    // A hidden Card window on the given base. FinishConstruction runs once the DocumentWindow part
    // is built, and PrepareDestruction runs before it is torn down.
    explicit ChangeNotingWindow(Base* base)
        : DocumentWindow(DocumentKind::Card, OriginSize{40, 40, 100, 100}, base, WindowOpen::Hidden)
    {
        FinishConstruction();
    }
    ~ChangeNotingWindow() override { PrepareDestruction(); }
    void BaseChanged(const ChangeNotification& notification) override
    {
        // Each code is recorded before the notification is passed on, so the window still handles
        // it as usual.
        codes.push_back(notification.record.code);
        DocumentWindow::BaseChanged(notification);
    }
    std::vector<int32_t> codes;
};

TEST_F(PreferencesTest, AChangedDateStyleReachesTheOpenWindows)
{
    MainApplication application;
    Base base(FilePath(), 1);
    ChangeNotingWindow window(&base);
    SetDateStyle(0);
    const struct {
        int32_t style;
        bool heard;  // the window hears change 2
    } steps[] = {{4, true}, {4, false}, {8, false}, {-1, false}, {0, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.style);
        window.codes.clear();
        SetDateFormat(step.style);
        EXPECT_EQ(std::count(window.codes.begin(), window.codes.end(), 2) > 0, step.heard);
    }
    EXPECT_EQ(GetDateStyle(), 0);
}

TEST_F(PreferencesTest, AddingRecentFilesMovesThemFirst)
{
    // Files are added from 7 down to 0, and each one goes to the front, so 0.vkx ends first.
    for (int i = 7; i >= 0; --i)
        AddRecentFile("/files/" + std::to_string(i) + ".vkx");
    RecentFileList& recent = RecentFiles();
    EXPECT_EQ(recent.slots[0], "/files/0.vkx");
    EXPECT_EQ(recent.slots[7], "/files/7.vkx");

    // 3.vkx moves to the front. Slots 1 to 3 now hold 0, 1 and 2, and slots 4 to 7 are unchanged.
    AddRecentFile("/files/3.vkx");  // already in slot 3
    EXPECT_EQ(recent.slots[0], "/files/3.vkx");
    EXPECT_EQ(recent.slots[1], "/files/0.vkx");
    EXPECT_EQ(recent.slots[3], "/files/2.vkx");
    EXPECT_EQ(recent.slots[4], "/files/4.vkx");

    // The list is now 3, 0, 1, 2, 4, 5, 6, 7. Adding a file drops 7.vkx, leaving 6.vkx in slot 7.
    AddRecentFile("/files/new.vkx");  // the list is full: the last one drops out
    EXPECT_EQ(recent.slots[0], "/files/new.vkx");
    EXPECT_EQ(recent.slots[7], "/files/6.vkx");

    // The list lives in the user's file: a second copy of the program sees it.
    RecentFiles() = RecentFileList();
    // The list was cleared in memory, so what comes back was already written to the user file by
    // AddRecentFile.
    LoadPreferences();
    EXPECT_EQ(RecentFiles().slots[0], "/files/new.vkx");
    EXPECT_EQ(RecentFiles().slots[7], "/files/6.vkx");

    // A count of 0 turns the list off.
    RecentFiles().count = 0;
    AddRecentFile("/files/ignored.vkx");
    EXPECT_EQ(RecentFiles().slots[0], "/files/new.vkx") << "with the list off nothing is added";
}

TEST_F(PreferencesTest, PathsWithTabsAndLineBreaksComeBack)
{
    // The tab, \r and \n are the file's own separators, and the path must still come back
    // unchanged.
    const std::string odd = "/files/tab\there\rand\nbreak.vkx";
    AddRecentFile(odd);
    // Added last, so it goes first and the odd path moves to slot 1.
    AddRecentFile("/files/plain.vkx");
    RecentFiles() = RecentFileList();
    LoadPreferences();
    EXPECT_EQ(RecentFiles().slots[1], odd);
    EXPECT_EQ(RecentFiles().slots[0], "/files/plain.vkx");
}

TEST_F(PreferencesTest, RecentFilesMenu)
{
    // Building the application builds the menus that FindMenuItemByCommand searches.
    MainApplication application;
    AddRecentFile("/files/b/second.vkx");
    AddRecentFile("/files/a/first.vkx");
    MenuItem* open = FindMenuItemByCommand(kCommandOpen);
    ASSERT_NE(open, nullptr);
    MenuItem* submenu = nullptr;
    for (MenuItem* item = open->Parent()->FirstChild(); item; item = item->Next()) {
        // The item with text id 2500 is taken to be the recent-files submenu.
        if (item->TextId() == 2500)
            submenu = item;
    }
    ASSERT_NE(submenu, nullptr);
    // The File menu once held a second, always disabled entry of the same name.
    EXPECT_EQ(submenu->Previous(), open) << "the recent files follow Open";
    int32_t named = 0;
    for (MenuItem* item = open->Parent()->FirstChild(); item; item = item->Next())
        named += item->Text() == submenu->Text() ? 1 : 0;
    EXPECT_EQ(named, 1);
    MenuItem* entry = submenu->FirstChild();
    ASSERT_NE(entry, nullptr);
    // The file added last comes first, shown by name only because full paths is off.
    EXPECT_EQ(entry->Text(), "first.vkx") << "file names in recency order";
    EXPECT_EQ(entry->Next()->Text(), "second.vkx");

    // Clearing the list removes the submenu itself, not only its entries.
    ClearRecentFiles();
    for (MenuItem* item = open->Parent()->FirstChild(); item; item = item->Next())
        EXPECT_NE(item->TextId(), 2500) << "no menu without files";
}

}  // namespace
}  // namespace vek
