// EditMenuNounsTest: what the Edit menu's Copy says in the analysis windows whose pages copy a row or
// a column of their definition: the copy text of the language with the noun inserted ("Copy Formula",
// "Formel kopieren"), never the noun alone, in every language.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/componentfunctions/ComponentFunctionColumnDefinition.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"
#include "analysiswindows/timefunctions/TimeFunctionsWindow.h"
#include "docwindows/DocumentWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/Application.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "model/base/Base.h"
#include "model/templates/Template.h"
#include "support/ExampleBaseCopy.h"

namespace vek {
namespace {

// The Copy item's format text ("Copy @0").
constexpr int32_t kCopyFormat = text::kMenuCopy;

class EditMenuNounsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        base = example.Open();
        ASSERT_NE(base, nullptr);
    }
    void TearDown() override
    {
        test::ExampleBaseCopy::CloseAll();
        SetUiLanguage(0);
    }
    template <class W>
    W* Open(const char* name)
    {
        Template* node = base->FindTemplate(name);
        EXPECT_NE(node, nullptr) << name;
        return node != nullptr ? dynamic_cast<W*>(OpenAnalysisWindow(*node, WindowOpenBits(WindowOpen::Hidden)))
                               : nullptr;
    }
    // The Copy item as the window's menus leave it, with no text field taking the Edit menu.
    static std::string CopyText(DocumentWindow& window)
    {
        window.ClearFocusedControl();
        ResetStandardMenuItems();
        window.UpdateMenus();
        MenuItem* copy = FindMenuItemByCommand(kCommandCopy);
        return copy != nullptr ? copy->Text() : "(no Copy item)";
    }

    Application application{true};
    test::ExampleBaseCopy example;
    Base* base = nullptr;
};

TEST_F(EditMenuNounsTest, CopyNamesWhatThePageCopiesInEveryLanguage)
{
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(LanguageName(language));
        SetUiLanguage(language);
        auto* months = Open<TimeFunctionsWindow>("Sales by month");
        ASSERT_NE(months, nullptr);
        // The rows of "Sales by month": a selection row first, a formula row third.
        const struct {
            int32_t page;
            int32_t row;
            int32_t noun;
        } rowPages[] = {{TimeFunctionsWindow::kSelectionRowPage, 0, text::kSelectionItem},
                        {TimeFunctionsWindow::kFormulaRowPage, 2, text::kFormulaLabel},
                        {TimeFunctionsWindow::kRowsPage, 0, text::kAllRowsItem}};
        for (const auto& c : rowPages) {
            SCOPED_TRACE(c.page);
            months->SetCurrentRow(c.row);
            months->ShowPanelPage(c.page);
            EXPECT_EQ(CopyText(*months), MenuItemText(kCopyFormat, c.noun));
        }
        auto* turnover = Open<ComponentFunctionsWindow>("Turnover by cost centre");
        ASSERT_NE(turnover, nullptr);
        ComponentFunctionsTemplate& columns = turnover->ShownTemplate();
        ASSERT_FALSE(columns.SelectionColumns().empty());
        ASSERT_FALSE(columns.FormulaColumns().empty());
        turnover->RevealColumn(columns.SelectionColumns().front());
        EXPECT_EQ(CopyText(*turnover), MenuItemText(kCopyFormat, text::kSelectionItem));
        turnover->RevealColumn(columns.FormulaColumns().front());
        EXPECT_EQ(CopyText(*turnover), MenuItemText(kCopyFormat, text::kFormulaLabel));
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
    }
}

}  // namespace
}  // namespace vek
