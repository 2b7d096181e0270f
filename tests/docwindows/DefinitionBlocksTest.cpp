// DefinitionBlocksTest: the paste title of the clipboard's definition blocks, cleaning pasted text,
// and the HTML rows of definition sections.
#include "docwindows/DefinitionBlocks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/services/Clipboard.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/CommandTarget.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/MenuRequest.h"
#include "model/base/Base.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// The kind comes from the blocks' "## " headers: one selection gives kPasteSelection, two or more
// give kPasteSelections, and selections with formulas in either order give the combined kind; both
// \r and \n end a line, and text without headers, or empty text, gives 0.
TEST(DefinitionBlocks, PasteTitleFollowsTheBlocksOfTheText)
{
    struct Case {
        const char* text;
        int32_t kind;
    };
    const Case cases[] = {
        {"", 0},
        {"plain text\rno header", 0},
        {"## Selection\tA\rVd\t1\r", kPasteSelection},
        {"## Selection\tA\r## Selection\tB\r", kPasteSelections},
        {"## Selection\tA\r## Selection\tB\r## Selection\tC\r", kPasteSelections},
        {"## Selection\tA\n## Formula\tF\n", kPasteSelectionsAndFormulas},
        {"## Formula\tF\r## Selection\tA\r", kPasteSelectionsAndFormulas},
        {"## Formula\tF\r## Formula\tG\r", kPasteFormulas},
        {"## Subset\tG1\r## Subset\tG2\r", kPasteSubsets},
        {"## Selection\tA\r## Subset\tG1\r", kPasteSelection},  // another kind leaves the state
        {"## WebUsers\r", kPasteWebUser},                        // matched at the line's start
        {"## WebUser\tx\r## WebUser\ty\r", kPasteWebUsers},
        {"## Authorizations\r## Authorizations\r", kPasteAuthorizations},
        {"x\t## Subset\r", 0},  // only the first field counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetDefinitionKindOfText(c.text), c.kind);
    }
}

// An empty clipboard gives 0 and a single subset block gives kPasteSubset; the clipboard is
// emptied again at the end so that later tests start with no definition on it.
TEST(DefinitionBlocks, ClipboardWithoutTextHoldsNoDefinition)
{
    Service<ClipboardService>::Get().PutText("");
    EXPECT_EQ(GetClipboardSectionKind(), 0);
    Service<ClipboardService>::Get().PutText("## Subset\tG1\r");
    EXPECT_EQ(GetClipboardSectionKind(), kPasteSubset);
    Service<ClipboardService>::Get().PutText("");
}

// The lists end at 0, so 0 itself is never found, a list holding only the end finds nothing, and a
// null list counts as empty.
TEST(DefinitionBlocks, AcceptedKindLists)
{
    const int16_t accepted[] = {kPasteSelection, kPasteSubset, 0};
    const int16_t empty[] = {0};
    EXPECT_TRUE(ListContainsKind(kPasteSubset, accepted));
    EXPECT_FALSE(ListContainsKind(kPasteFormula, accepted));
    EXPECT_FALSE(ListContainsKind(0, accepted));
    EXPECT_FALSE(ListContainsKind(kPasteSubset, empty));
    EXPECT_FALSE(ListContainsKind(kPasteSubset, nullptr));
}

TEST(DefinitionBlocks, CleanPastedText)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // Traced: in "a\tb  \r  " the tab becomes a blank, and the blanks before the line end and at
    // the text's end are dropped; control bytes such as \x01 and \0 are removed; empty lines stay,
    // but a final line end goes; text made only of blanks becomes empty.
    const Case cases[] = {
        {"a\tb  \r  ", "a b\r"},
        {std::string("x\x01y\x00z", 5), "xyz"},
        {"line \r\rnext\n", "line\r\rnext"},
        {"   ", ""},
    };
    for (const Case& c : cases) {
        // Each case is copied first because CleanPastedText changes the string it is given in
        // place.
        std::string text = c.in;
        CleanPastedText(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(DefinitionBlocks, HtmlRowsEscapeTheirTexts)
{
    TextWriter writer;
    writer.SetLineEnd("\n");
    WriteHtmlTwoCellRow(writer, "a<b", "R&D", 80);
    StampedText empty;
    WriteHtmlLabelRow(writer, empty, 3506);
    // The expected text holds only the two-cell row, because the label row with an empty stamped
    // text adds nothing; the cells' texts are escaped (< as &lt;, & as &amp;) and padded with a
    // blank, and only the first cell carries the width.
    EXPECT_EQ(std::string(writer.BufferedBytes()),
              "<tr>\n<td width=\"80\"> a&lt;b </td>\n<td> R&amp;D </td>\n</tr>\n");
}

TEST(DefinitionBlocks, SubsetsTravelThroughTheClipboard)
{
    // A nameless subset is made beside "Large"; in the receiving base it arrives as "G1" and is
    // listed before "Large".
    Base from(FilePath(), 1);
    Subset* made = from.Subsets().CreateSubset("Large");
    ASSERT_NE(made, nullptr);
    (void)from.Subsets().CreateSubset(nullptr);
    WriteSubsetsToClipboard(from.Subsets());
    std::string text = Service<ClipboardService>::Get().GetText();
    // Two subsets on the clipboard read as the plural kind, kPasteSubsets.
    EXPECT_EQ(GetDefinitionKindOfText(text), kPasteSubsets) << text;

    Base into(FilePath(), 2);
    EXPECT_TRUE(ReadSubsetsFromClipboard(into.Subsets()));
    ASSERT_EQ(into.Subsets().Count(), 2);
    EXPECT_EQ(into.Subsets().GetAt(0)->OperandName(), "G1");
    EXPECT_EQ(into.Subsets().GetAt(1)->OperandName(), "Large");
    Service<ClipboardService>::Get().PutText("");
}

// A command of a context menu that is not a clipboard command.
constexpr int32_t kOtherMenuCommand = 3141;

// A target that enables the edit commands it is given, as a window's UpdateMenus does, and records
// the commands it is asked to do.
class ClipboardTarget final : public CommandTarget {
public:
    // The enabled list is moved in before FinishConstruction, so it is in place before the
    // target's construction is finished; PrepareDestruction in the destructor pairs with it.
    explicit ClipboardTarget(std::vector<int32_t> enabled) : CommandTarget(0), enabled(std::move(enabled))
    {
        FinishConstruction();
    }
    ~ClipboardTarget() override { PrepareDestruction(); }
    // The application updates the menus first, and the listed commands are enabled after that, so
    // they end up enabled for this target.
    void UpdateMenus() override
    {
        Application::Get()->UpdateMenus();
        for (int32_t command : enabled)
            EnableMenuItem(FindMenuItemByCommand(command));
    }
    // Records each command it is asked to do and reports it done by returning 1.
    int32_t DoCommand(MenuItem& item) override
    {
        done.push_back(item.Command());
        return 1;
    }

    std::vector<int32_t> enabled;
    std::vector<int32_t> done;
};

// request.commands ends with a 0, which is not copied; the vector holds the codes in the order the
// menu lists them.
std::vector<uint16_t> ListedCommands(const MenuRequest& request)
{
    std::vector<uint16_t> commands;
    for (const uint16_t* code = request.commands; *code != 0; ++code)
        commands.push_back(*code);
    return commands;
}

// A context menu lists the clipboard commands the target enables, paste only for a definition the
// target accepts, one separator before them.
TEST(DefinitionBlocks, ContextMenusListTheEnabledClipboardCommands)
{
    Application application(true);
    // Zero-terminated, as ListContainsKind expects.
    const int16_t selections[] = {kPasteSelection, kPasteSelections, 0};
    struct Case {
        const char* what;
        std::vector<int32_t> enabled;
        const char* clipboard;
        const int16_t* accepted;
        bool commandBefore;
        std::vector<uint16_t> commands;
    };
    // Paste is listed only when the clipboard holds a kind in the accepted list, so plain text, a
    // subset against selection kinds, or a null list leave copy alone; the clipboard commands come
    // in the edit menu's order whatever order they were enabled in, and a separator comes only
    // after a command already in the request.
    const Case cases[] = {
        {"copy and an accepted selection", {kCommandCopy, kCommandPaste}, "## Selection\tA\r", selections, false,
         {kClipboardCopy, kClipboardPaste}},
        {"plain text is no definition", {kCommandCopy, kCommandPaste}, "plain", selections, false, {kClipboardCopy}},
        {"a subset the target does not take", {kCommandCopy, kCommandPaste}, "## Subset\tG\r", selections, false,
         {kClipboardCopy}},
        {"no accepted kinds", {kCommandCopy, kCommandPaste}, "## Selection\tA\r", nullptr, false, {kClipboardCopy}},
        {"in the edit menu's order",
         {kCommandSelectAll, kCommandDuplicate, kCommandClear, kCommandCopy, kCommandCut},
         "",
         nullptr,
         false,
         {kClipboardCut, kClipboardCopy, kClipboardClear, kClipboardDuplicate, kClipboardSelectAll}},
        {"after the menu's other commands", {kCommandCopy}, "", nullptr, true,
         {uint16_t(kOtherMenuCommand), kMenuSeparator, kClipboardCopy}},
        {"nothing enabled", {}, "## Selection\tA\r", selections, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Service<ClipboardService>::Get().PutText(c.clipboard);
        ClipboardTarget target(c.enabled);
        MenuRequest request;
        // The other command goes in first, so that the separator has something to follow.
        if (c.commandBefore)
            AddMenuCommand(request, kOtherMenuCommand, false);
        AddPasteMenuCommands(request, c.accepted, target);
        EXPECT_EQ(ListedCommands(request), c.commands);
    }
    Service<ClipboardService>::Get().PutText("");
}

// A chosen clipboard command runs as its menu item, only while the target enables it.
TEST(DefinitionBlocks, ClipboardCommandsRunAsTheirMenuItems)
{
    // DoClipboardCommand runs a command only while the target enables it, and codes outside
    // kClipboardCut to kClipboardSelectAll are no clipboard command and give false; done then
    // holds only the two commands that ran, in order.
    Application application(true);
    ClipboardTarget target({kCommandCopy, kCommandSelectAll});
    EXPECT_TRUE(DoClipboardCommand(kClipboardCopy, target));
    EXPECT_TRUE(DoClipboardCommand(kClipboardSelectAll, target));
    EXPECT_FALSE(DoClipboardCommand(kClipboardPaste, target)) << "disabled";
    EXPECT_FALSE(DoClipboardCommand(kClipboardCut - 1, target)) << "no clipboard command";
    EXPECT_FALSE(DoClipboardCommand(kClipboardSelectAll + 1, target));
    EXPECT_EQ(target.done, (std::vector<int32_t>{kCommandCopy, kCommandSelectAll}));
}

// The New item is titled with what a window makes ("New @0" filled in), so its text number is not
// what finds it: a context menu's New runs the item of the New command.
TEST(DefinitionBlocks, TheNewCommandRunsAsTheNewItem)
{
    Application application(true);
    // The item sits after the root's first child, with command kCommandNewObject and text number
    // kClipboardNewObject; its argument "Selection" fills the "@0" of its title.
    auto* newItem = new ListMenu(RootMenuItem()->FirstChild(), kMenuAfter, kCommandNewObject, kClipboardNewObject, 0, 0);
    newItem->SetArgument("Selection");
    ClipboardTarget disabled({});
    // With the New command disabled, the item is not run and false comes back.
    EXPECT_FALSE(DoClipboardCommand(kClipboardNewObject, disabled));
    ClipboardTarget target({kCommandNewObject});
    EXPECT_TRUE(DoClipboardCommand(kClipboardNewObject, target));
    EXPECT_EQ(target.done, (std::vector<int32_t>{kCommandNewObject}));
}

}  // namespace
}  // namespace vek
