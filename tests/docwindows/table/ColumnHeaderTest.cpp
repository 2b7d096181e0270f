// ColumnHeaderTest: a column's title forms (text number, field number, its own text, a popup in the
// header), its style bits as the header and the exports use them, headless.
#include "docwindows/table/ColumnHeader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docwindows/table/GridHeaderView.h"
#include "docwindows/table/TableWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"
#include "support/HeadlessInput.h"

namespace vek {
namespace {

// The window describes popup items only for indexes below this count, so a popup made with
// kViewItems items gets each of its texts from kViewTexts by index; any other index leaves the
// record's text as it was.
constexpr int32_t kViewItems = 3;
const char* const kViewTexts[kViewItems] = {"Accounts", "Projects", "Accounts / Projects"};

// Two columns of two rows; the window serves the items of a popup in a column's header and records
// the choices made in it.
class TitledWindow final : public TableWindow {
public:
    // The two headers are 80 and 60 wide, so the second column starts at x = 80, which the popup
    // tests rely on; tests that draw pass WindowOpen::Shown instead of the default.
    explicit TitledWindow(Base* base, WindowOpen flags = WindowOpen::DropEmpty)
        : TableWindow(DocumentKind::CardsAnalysis, OriginSize{40, 40, 120, 240}, nullptr, base, flags)
    {
        new ColumnHeader(*this, 0, 80);
        new ColumnHeader(*this, 0, 60);
        CreateGridViews(20, 16, 0);
        SetRowCount(2);
        FinishConstruction();
    }
    ~TitledWindow() override { PrepareDestruction(); }

    // Every column's cell gets "r<row>c<index>", so row 1 of column 0 reads "r1c0"; the row record
    // itself is left untouched.
    void FormatRow(int32_t row, RowRecord&) override
    {
        for (ColumnHeader* column = FirstColumn(); column != nullptr; column = column->Next())
            column->cell.text = "r" + std::to_string(row) + "c" + std::to_string(column->Index());
    }
    // Both branches end by returning this, so the base Window never sees a popup record from these
    // tests. A Chosen record stores the popup's current item, which is already the new choice.
    CommandTarget* PopupNotify(PopupItemRecord& record) override
    {
        if (record.kind == PopupItemKind::Describe && record.index >= 0 && record.index < kViewItems)
            record.text = kViewTexts[record.index];
        else if (record.kind == PopupItemKind::Chosen)
            chosen.push_back(record.popup->CurrentItem());
        return this;
    }

    // The format and the title flag are written into the window's own export options, so each call
    // replaces the previous call's format; the result is the writer's buffered bytes, taken whole
    // as a string.
    std::string Export(int32_t format)
    {
        GetExportOptions().format = format;
        GetExportOptions().columnTitles = true;
        TextWriter writer;
        WriteExport(writer, 0);
        return std::string(writer.BufferedBytes().begin(), writer.BufferedBytes().end());
    }

    std::vector<int32_t> chosen;
};

class ColumnHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        application = std::make_unique<Application>(true);
        base = std::make_unique<Base>(FilePath(), 1);
        window = std::make_unique<TitledWindow>(base.get());
    }
    // The window was given base.get(), so it is destroyed before the base, and the application
    // goes last.
    void TearDown() override
    {
        window.reset();
        base.reset();
        application.reset();
    }

    // The column is dereferenced without a check, so only indexes 0 and 1 (or a column added
    // later) may be passed.
    ColumnHeader& Column(int32_t index) { return *window->FindColumn(index); }

    std::unique_ptr<Application> application;
    std::unique_ptr<Base> base;
    std::unique_ptr<TitledWindow> window;
};

TEST_F(ColumnHeaderTest, EachTitleFormReplacesTheOthers)
{
    base->SetCardTextCaption("Voucher text");
    ColumnHeader& column = Column(0);
    struct Case {
        const char* form;
        std::function<void()> set;
        std::string expected;
    };
    // The cases run in order on the same column, so each one also checks that its form replaces
    // the one set before it: field number 65 gives the base's card text caption, while 3101 is
    // above 99 and is read as a text number.
    const std::vector<Case> cases = {
        {"text number", [&] { column.SetTitleId(3101); }, LoadText(3101)},
        {"field number: the base's caption", [&] { column.SetTitleNumber(65); }, "Voucher text"},
        {"own text", [&] { column.SetTitle("Mine"); }, "Mine"},
        {"number above 99: a text number", [&] { column.SetTitleNumber(3101); }, LoadText(3101)},
        {"field number 99 has no caption", [&] { column.SetTitleNumber(99); }, ""},
        {"no title", [&] { column.SetTitleId(0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        c.set();
        EXPECT_EQ(column.Title(), c.expected);
        EXPECT_EQ(column.ShownTitle(), c.expected);
    }
    // A number follows a renamed field; a text of its own does not.
    column.SetTitleNumber(65);
    base->SetCardTextCaption("Entry text");
    // The caption is looked up each time Title is called, so renaming the field changes the title
    // with no new call on the column.
    EXPECT_EQ(column.Title(), "Entry text");
}

TEST_F(ColumnHeaderTest, AFieldNumberWithoutABaseHasNoTitle)
{
    // With no base there is no caption to look up, so a field number gives an empty title instead
    // of failing.
    TitledWindow bare(nullptr);
    bare.FindColumn(0)->SetTitleNumber(65);
    EXPECT_EQ(bare.FindColumn(0)->Title(), "");
}

TEST_F(ColumnHeaderTest, StyleBitsGiveTheTitlesFaceAndTheAlignments)
{
    ColumnHeader& column = Column(1);
    EXPECT_EQ(column.Style(), 0u);
    EXPECT_EQ(column.TitleStyle().flags & (kFaceBold | kAlignMask), 0);
    column.SetBold(true);
    column.SetAlignment(ColumnAlignment::Right);
    EXPECT_EQ(column.Style(), kColumnBold | kColumnRightAligned);
    EXPECT_TRUE(column.IsRightAligned());
    EXPECT_FALSE(column.IsTitleRightAligned());
    // Setting the column's alignment to right moves only the numbers. The title keeps its left
    // alignment until SetTitleAlignment is called.
    EXPECT_EQ(column.TitleStyle().flags & (kFaceBold | kAlignMask), kFaceBold) << "numbers right, the title left";
    column.SetTitleAlignment(ColumnAlignment::Right);
    EXPECT_EQ(column.TitleStyle().flags & (kFaceBold | kAlignMask), kFaceBold | kAlignRight);
    column.SetBold(false);
    EXPECT_EQ(column.Style(), kColumnRightAligned | kColumnTitleRightAligned);
    EXPECT_EQ(column.Alignment(), ColumnAlignment::Right);
}

TEST_F(ColumnHeaderTest, BoldTitlesAreExportedBold)
{
    Column(0).SetTitle("Account");
    Column(1).SetTitle("Amount <net>");
    Column(1).SetBold(true);
    Column(1).SetAlignment(ColumnAlignment::Right);
    const std::string html = window->Export(kExportFormatHtml);
    EXPECT_NE(html.find("<th align=\"left\">Account</th>"), std::string::npos) << html;
    // In HTML, bold becomes a <b> element and the angle brackets in the title are escaped.
    EXPECT_NE(html.find("<th align=\"right\"><b>Amount &lt;net&gt;</b></th>"), std::string::npos) << html;
    // Plain text has no face: the title is written as it is.
    const std::string text = window->Export(kExportFormatText);
    EXPECT_NE(text.find("Account\tAmount <net>"), std::string::npos) << text;
}

TEST_F(ColumnHeaderTest, APopupInTheHeaderIsTheTitleAndFollowsTheColumn)
{
    ASSERT_NE(window->HeaderView(), nullptr);
    Column(0).SetTitle("Code");
    // The popup starts on item 0, whose text comes from the window's Describe answer, so the shown
    // title is "Accounts" while Title stays empty.
    auto* popup = new PopupButton(*window->HeaderView(), OriginSize{3, 0, 15, 40}, 76, kViewItems, 0, true);
    Column(1).SetTitleControl(popup);
    EXPECT_EQ(Column(1).TitleControl(), popup);
    EXPECT_EQ(Column(1).Title(), "") << "the popup is the title's only form";
    EXPECT_EQ(Column(1).ShownTitle(), "Accounts");
    EXPECT_EQ(Column(1).TitleExtraWidth(), PopupButton::kArrowWidth);
    // Over the column's title, inside it by 3 pixels on either side.
    EXPECT_EQ(popup->Frame().left, 80 + 3);
    EXPECT_EQ(popup->Frame().width, 60 - 6);

    // Choosing an item tells the window; the shown and exported title is the new item's text.
    popup->SelectItem(2, 1);
    EXPECT_EQ(window->chosen, std::vector<int32_t>{2});
    EXPECT_EQ(Column(1).ShownTitle(), "Accounts / Projects");
    const std::string text = window->Export(kExportFormatText);
    EXPECT_NE(text.find("Code\tAccounts / Projects"), std::string::npos) << text;
    const std::string html = window->Export(kExportFormatHtml);
    EXPECT_NE(html.find("<th align=\"left\">Accounts / Projects</th>"), std::string::npos) << html;

    // A wider first column moves it along.
    window->SetColumnWidth(Column(0), 100);
    EXPECT_EQ(popup->Frame().left, 100 + 3);
    // Another title form removes it from the header.
    Column(1).SetTitle("Plain");
    EXPECT_EQ(Column(1).TitleControl(), nullptr);
    EXPECT_EQ(window->HeaderView()->FirstChild(), nullptr);
    EXPECT_EQ(Column(1).TitleExtraWidth(), 0);
}

TEST_F(ColumnHeaderTest, AColumnThatGoesTakesItsPopupWithIt)
{
    auto* popup = new PopupButton(*window->HeaderView(), OriginSize{3, 0, 15, 40}, 76, kViewItems, 0, true);
    Column(0).SetTitleControl(popup);
    // Deleting the column through its reference also takes its popup out of the header view, and
    // one column remains.
    delete &Column(0);
    EXPECT_EQ(window->HeaderView()->FirstChild(), nullptr);
    EXPECT_EQ(window->ColumnCount(), 1);
}

// The plain title at the left; the bold one right-aligned in its header; the popup's current item
// in the third header.
TEST_F(ColumnHeaderTest, TheHeaderDrawsEachTitleInItsStyle)
{
    // A separate shown window is needed for drawing. The third column is 90 wide, and its popup
    // starts on item 1, so that header draws "Projects". The picture is compared with the stored
    // golden image.
    TitledWindow shown(base.get(), WindowOpen::Shown);
    shown.FindColumn(0)->SetTitle("Plain");
    shown.FindColumn(1)->SetTitle("Bold");
    shown.FindColumn(1)->SetBold(true);
    shown.FindColumn(1)->SetTitleAlignment(ColumnAlignment::Right);
    auto* third = new ColumnHeader(shown, 0, 90);
    third->SetTitleControl(new PopupButton(*shown.HeaderView(), OriginSize{1, 0, 14, 40}, 76, kViewItems, 1, true));
    shown.Update();
    test::ExpectGoldenPicture(shown, "ColumnHeaderStyles");
}

}  // namespace
}  // namespace vek
