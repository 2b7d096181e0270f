// LanguageSwitchTest: the language chosen in the preferences while windows are open. The open windows
// lay their texts out anew and the analyses made afterwards take the new language's ways.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/cards/CardsColumns.h"
#include "analysis/cards/CardsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/cards/CardsAnalysisWindow.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "app/MainApplication.h"
#include "app/Preferences.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/ColumnHeader.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "model/base/Base.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "support/ExampleBaseCopy.h"

namespace vek {
namespace {

constexpr int32_t kDeutsch = 7;

class LanguageSwitchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        Settings() = ProgramSettings();
        SetUiLanguage(0);
        PutDisplayDefaultsInForce(0);
        base = example.Open();
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
        test::ExampleBaseCopy::CloseAll();
        Settings() = ProgramSettings();
        SetUiLanguage(0);
        PutDisplayDefaultsInForce(0);
    }
    // "Sales by month", calculated: its first column holds the period labels ("Before 2024 January").
    TimeFunctionsWindow* OpenMonths()
    {
        Template* node = base->FindTemplate("Sales by month");
        EXPECT_NE(node, nullptr);
        auto* window = node != nullptr ? dynamic_cast<TimeFunctionsWindow*>(
                                             OpenAnalysisWindow(*node, WindowOpenBits(WindowOpen::NewWindow)))
                                       : nullptr;
        if (window != nullptr)
            window->Recalculate(true);
        return window;
    }
    static void ChooseLanguage(int32_t language)
    {
        PreferenceChoices choices = CurrentPreferenceChoices();
        choices.settings.languageFromSystem = false;
        choices.settings.language = language;
        ApplyPreferences(choices);
    }

    MainApplication application;
    test::ExampleBaseCopy example;
    Base* base = nullptr;
};

// English, then German with the windows open: the period column takes the width of its German labels
// ("Vorher 2024 Januar"), as a window opened in German has it, and a cards analysis made from
// the base's defaults afterwards shows its dates in the German style that the program now uses.
// Before, the column kept its English width, which cut the labels, and the new analysis wrote YYMMDD.
TEST_F(LanguageSwitchTest, OpenWindowsAndNewAnalysesFollowTheLanguage)
{
    TimeFunctionsWindow* before = OpenMonths();
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->FirstColumn(), nullptr);
    const int32_t englishWidth = before->FirstColumn()->Width();
    const auto* defaults = dynamic_cast<const CardsTemplate*>(base->Templates().GetDefault(TemplateKind::Cards));
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->Settings().dateStyle, GetDateStyle());

    ChooseLanguage(kDeutsch);
    ASSERT_EQ(UiLanguage(), kDeutsch);
    ASSERT_NE(GetDateStyle(), 0) << "German writes its dates day first";
    TimeFunctionsWindow* after = OpenMonths();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->FirstColumn()->Width(), englishWidth) << "the German labels are as long as the English ones";
    EXPECT_EQ(before->FirstColumn()->Width(), after->FirstColumn()->Width());
    EXPECT_EQ(defaults->Settings().dateStyle, GetDateStyle());
}

// A new cards analysis open while the language changes writes its dates as the program now does, as
// one opened afterwards: one date form, the language's, everywhere. So does a stored template that
// stores no date style (its date column hidden: read again, it would take the program's), open or
// not; one that stores its style keeps it. Before, the open new window kept the old language's style
// ("JJJJ-MM-TT" in German after Swedish), and an open "Sales by card" kept the style of the language
// the base was read in, where one opened afresh showed the new one's.
TEST_F(LanguageSwitchTest, AnOpenNewAnalysisTakesTheNewLanguagesDates)
{
    constexpr int32_t kSvenska = 12;
    ChooseLanguage(kSvenska);
    Template* defaults = base->Templates().GetDefault(TemplateKind::Cards);
    ASSERT_NE(defaults, nullptr);
    auto* fresh = dynamic_cast<CardsAnalysisWindow*>(OpenAnalysisWindow(*defaults, WindowOpenBits(WindowOpen::NewWindow)));
    ASSERT_NE(fresh, nullptr);
    const int32_t swedish = GetDateStyle();
    // "Sales by card" stores no style; a duplicate showing its dates stores Swedish's.
    auto* following = dynamic_cast<CardsTemplate*>(base->FindTemplate("Sales by card"));
    ASSERT_NE(following, nullptr);
    ASSERT_EQ(following->Settings().columns[size_t(cards_column::kDate)].shown, 0);
    following->Settings().dateStyle = swedish;
    auto* keeping = dynamic_cast<CardsTemplate*>(base->Templates().Duplicate(*following, "Sales by card with dates"));
    ASSERT_NE(keeping, nullptr);
    keeping->Settings().columns[size_t(cards_column::kDate)].shown = 1;
    base->SetModified(false);
    auto* followingWindow =
        dynamic_cast<CardsAnalysisWindow*>(OpenAnalysisWindow(*following, WindowOpenBits(WindowOpen::NewWindow)));
    auto* keepingWindow = dynamic_cast<CardsAnalysisWindow*>(OpenAnalysisWindow(*keeping, WindowOpenBits(WindowOpen::NewWindow)));
    ASSERT_NE(followingWindow, nullptr);
    ASSERT_NE(keepingWindow, nullptr);
    EXPECT_EQ(fresh->Settings().dateStyle, swedish);

    ChooseLanguage(kDeutsch);
    ASSERT_NE(GetDateStyle(), swedish);
    EXPECT_EQ(fresh->Settings().dateStyle, GetDateStyle());
    EXPECT_EQ(followingWindow->Settings().dateStyle, GetDateStyle());
    EXPECT_EQ(following->Settings().dateStyle, GetDateStyle()) << "opened again, it shows the new style";
    EXPECT_EQ(keepingWindow->Settings().dateStyle, swedish) << "a template that stores its style keeps it";
    EXPECT_EQ(keeping->Settings().dateStyle, swedish);
    EXPECT_FALSE(base->IsModified()) << "the language changed nothing of the base";
}

// Windows whose titles are made of interface texts take the new language's, as windows opened in it:
// an untitled analysis keeps its number ("Lines analysis 2" becomes "Zeilenauswertung 2"); a named
// template's window keeps its name. Before, "Lines analysis 1" stayed English in German.
TEST_F(LanguageSwitchTest, UntitledWindowsTakeTheNewLanguagesTitles)
{
    Template* defaults = base->Templates().GetDefault(TemplateKind::Lines);
    ASSERT_NE(defaults, nullptr);
    auto* first = dynamic_cast<DocumentWindow*>(OpenAnalysisWindow(*defaults, WindowOpenBits(WindowOpen::NewWindow)));
    auto* second = dynamic_cast<DocumentWindow*>(OpenAnalysisWindow(*defaults, WindowOpenBits(WindowOpen::NewWindow)));
    TimeFunctionsWindow* named = OpenMonths();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(named, nullptr);
    const std::string english = LoadText(text::kKindLinesAnalysis);
    EXPECT_EQ(second->Title(), english + " 2");

    ChooseLanguage(kDeutsch);
    const std::string german = LoadText(text::kKindLinesAnalysis);
    ASSERT_NE(german, english);
    EXPECT_EQ(first->Title(), german + " 1");
    EXPECT_EQ(second->Title(), german + " 2");
    EXPECT_EQ(named->Title(), "Sales by month");
}

// The period labels of "Sales by month" in each language's words after a switch: a month name is
// written as the language writes it in running text, capitalised in English and German, in lower
// case in Swedish. The Swedish labels read "2024 Januari" and "Före 2024 Januari".
TEST_F(LanguageSwitchTest, MonthNamesAreWrittenAsTheLanguageWritesThem)
{
    constexpr int32_t kEnglish = 0;
    constexpr int32_t kSvenska = 12;
    const struct {
        int32_t language;
        const char* opening;
        const char* first;
    } cases[] = {
        {kEnglish, "Before 2024 January", "2024 January"},
        {kDeutsch, "Vorher 2024 Januar", "2024 Januar"},
        {kSvenska, "Före 2024 januari", "2024 januari"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ChooseLanguage(c.language);
        TimeFunctionsWindow* window = OpenMonths();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->FirstColumn(), nullptr);
        ASSERT_GE(window->RowCount(), 2);
        window->FormatRowCells(0);
        EXPECT_EQ(window->FirstColumn()->cell.text, c.opening);
        window->FormatRowCells(1);
        EXPECT_EQ(window->FirstColumn()->cell.text, c.first);
    }
}

}  // namespace
}  // namespace vek
