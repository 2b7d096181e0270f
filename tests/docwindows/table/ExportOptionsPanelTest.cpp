// ExportOptionsPanelTest: the table window's export-options controls, bound to its ExportOptions:
// what the controls are set to is what the export writes and what the template stores; the format's
// own group follows the format; the picture sizes; a panel too low for a group hides it. Everything
// is checked by state in a hidden window, which never draws.
#include "docwindows/table/ExportOptionsPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docwindows/table/TableWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CodePages.h"
#include "gui/PushButton.h"
#include "gui/containers/GroupBox.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/EncodingPopup.h"
#include "gui/dialogs/SeparatorPopup.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "model/templates/AnalysisTemplate.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

constexpr int32_t kPanelTop = 4;

// Panel offset from the window's top, used both as the panel origin's first coordinate and in
// GetPanelHeight, so the reported height covers the panel plus this offset.
class PanelTableWindow final : public TableWindow {
public:
    // Builds a hidden two-column, two-row table whose panel is made at construction; columns are
    // created before FindColumn titles them, and FinishConstruction comes last.
    PanelTableWindow(Base& base, DocumentKind kind)
        : TableWindow(kind, OriginSize{40, 40, 400, 720}, nullptr, &base, WindowOpen::DropEmpty)
    {
        new ColumnHeader(*this, 0, 60);
        new ColumnHeader(*this, 0, 60);
        FindColumn(0)->SetTitle("Code");
        FindColumn(1)->SetTitle("Amount");
        SetTitle("Sales");
        SetRowCount(2);
        SetResizableBorders(uint32_t(GridBorder::Panel));
        // GetPanelHeight is virtual but called from this constructor's body, where C++ dispatches
        // to this class's override, so the grid views are laid out below the full panel height.
        CreateGridViews(GetPanelHeight(), 16, 0);
        BuildExportOptionsPanel(Point{kPanelTop, 4});
        FinishConstruction();
    }
    ~PanelTableWindow() override { PrepareDestruction(); }
    // The full panel plus its top offset, so every group fits; the hiding test returns to this
    // height to see all five groups again.
    int32_t GetPanelHeight() override { return ExportOptionsPanel::kHeight + kPanelTop; }
    // Row 0 gives "1910" and "1,5", every other row "3010" and "-2"; the exact export string in
    // the round-trip test is built from these cells.
    void FormatRow(int32_t row, RowRecord&) override
    {
        FindColumn(0)->cell.text = row == 0 ? "1910" : "3010";
        FindColumn(1)->cell.text = row == 0 ? "1,5" : "-2";
    }
};

class ExportOptionsPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        application = std::make_unique<Application>(true);
        Open(DocumentKind::CardsAnalysis);
    }
    // The window is released before the application, and the UI language is set back to 0 because
    // the language test changes it for the process.
    void TearDown() override
    {
        window.reset();
        application.reset();
        SetUiLanguage(0);
    }
    // The old window is destroyed before the new one is built, so only one table window exists at
    // a time.
    void Open(DocumentKind kind)
    {
        window.reset();
        window = std::make_unique<PanelTableWindow>(base, kind);
    }
    // Dereferences without a check: valid only while the panel exists, not after
    // RemoveExportOptionsPanel.
    ExportOptionsPanel& Panel() { return *window->ExportPanel(); }
    ExportOptions& Options() { return window->GetExportOptions(); }
    // Exports with flags 0 into a writer set to end lines with '\n' and answers the buffered
    // bytes.
    std::string Exported()
    {
        TextWriter writer;
        writer.SetLineEndChar('\n');
        window->WriteExport(writer, 0);
        return std::string(writer.BufferedBytes());
    }

    std::unique_ptr<Application> application;
    Base base{FilePath(), 1};
    std::unique_ptr<PanelTableWindow> window;
};

TEST_F(ExportOptionsPanelTest, EachCheckBoxTurnsItsOptionOnAndOff)
{
    // HTML is chosen first because the named-entities and column-widths boxes belong to the HTML
    // group; without FormatChanged they would be null and the ASSERT_NE would stop the loop.
    Options().format = kExportFormatHtml;
    window->ExportPanel()->FormatChanged();
    struct Case {
        const char* what;
        CheckBox* box;
        // Pointer to the ExportOptions member the box drives, read through Options().*flag.
        bool ExportOptions::*flag;
    };
    const Case cases[] = {
        {"window title", &Panel().ContentBox(0), &ExportOptions::windowTitle},
        {"notes", &Panel().ContentBox(1), &ExportOptions::notes},
        {"definition", &Panel().ContentBox(2), &ExportOptions::definition},
        {"column titles", &Panel().ContentBox(3), &ExportOptions::columnTitles},
        {"header rows", &Panel().ContentBox(4), &ExportOptions::headers},
        {"data rows", &Panel().ContentBox(5), &ExportOptions::dataRows},
        {"remove quotes", &Panel().StripQuotesBox(), &ExportOptions::flagK},
        {"named entities", Panel().NamedEntitiesBox(), &ExportOptions::flagAmpersand},
        {"column widths", Panel().ColumnWidthsBox(), &ExportOptions::flagL},
    };
    // Each case toggles twice, so every option is back to its starting value before the next case
    // reads its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.box, nullptr);
        const bool before = Options().*c.flag;
        EXPECT_EQ(c.box->Value(), before) << "the box shows the option";
        c.box->Toggle();
        EXPECT_EQ(Options().*c.flag, !before);
        c.box->Toggle();
        EXPECT_EQ(Options().*c.flag, before);
    }
}

TEST_F(ExportOptionsPanelTest, WhatThePanelSetsIsWhatTheExportWritesAndTheTemplateStores)
{
    // Column titles on, quotes and ";" between fields, the line end LF, through the controls.
    Panel().ContentBox(3).Toggle();
    SeparatorPopup& field = Panel().Separator(2);
    field.SelectItem(field.ItemOfCode(';'), 1);
    SeparatorPopup& quote = Panel().Separator(3);
    quote.SelectItem(quote.ItemOfCode('"'), 1);
    SeparatorPopup& lineEnd = Panel().Separator(4);
    lineEnd.SelectItem(lineEnd.ItemOfCode('\n'), 1);
    EXPECT_EQ(Options().fieldSeparator, ';');
    EXPECT_EQ(Options().quote, '"');
    EXPECT_EQ(Options().lineEnd, '\n');
    // Traced: the title row, then row 0 and row 1 from FormatRow, each field in '"', joined by ';'
    // and ended by '\n'; the comma in "1,5" is not the separator, so it stays inside its field.
    EXPECT_EQ(Exported(), "\"Code\";\"Amount\"\n\"1910\";\"1,5\"\n\"3010\";\"-2\"\n");

    Panel().Encoding().SelectItem(EncodingPopup::ItemOfEncoding(6), 1);
    EXPECT_EQ(Options().encoding, 6);
    Panel().Format().SelectItem(kExportFormatXml, 1);
    EXPECT_EQ(Options().format, kExportFormatXml);
    // rfind with position 0 only matches at the start, so this checks the export begins with the
    // XML declaration.
    EXPECT_EQ(Exported().rfind("<?xml", 0), 0u);
    EXPECT_EQ(window->GetExportExtension(), "xml");

    AnalysisTemplate stored(TemplateKind::Cards, base);
    // The template is compared whole with operator==, so every option set above, encoding and
    // format included, must be stored.
    window->StoreExportOptions(stored);
    EXPECT_EQ(stored.Export(), Options());
}

// Regression: a digit as the grouping wrote -12 500.00 as "-123500400". The decimal and grouping
// fields refuse a digit, a sign and "e" (told by number) and keep what they held; other characters
// are taken.
TEST_F(ExportOptionsPanelTest, NumberSeparatorsRefuseDigitsSignsAndE)
{
    // Records each message code shown and answers with the message's own default answer, so
    // nothing waits for a user.
    class Codes final : public MessageHandler {
    public:
        int32_t ShowMessage(const Message& message) override
        {
            codes.push_back(message.code);
            return message.answer;
        }
        std::vector<int32_t> codes;
    };
    struct Field {
        int32_t index;
        int32_t ExportOptions::*option;
    };
    // Separator popups 0 and 1 drive the decimal and thousands options respectively.
    const Field fields[] = {{0, &ExportOptions::decimalSeparator}, {1, &ExportOptions::thousandsSeparator}};
    for (const Field& f : fields) {
        SeparatorPopup& popup = Panel().Separator(f.index);
        for (uint16_t code : {uint16_t('3'), uint16_t('0'), uint16_t('-'), uint16_t('+'), uint16_t('e'), uint16_t('E')}) {
            SCOPED_TRACE(testing::Message() << "field " << f.index << " code " << code);
            const int32_t before = Options().*(f.option);
            // A fresh Codes for each character, so the check below sees only the messages for that
            // one character.
            Codes told;
            popup.SetValue(code);
            EXPECT_EQ(Options().*(f.option), before);
            // Exactly one message per refused character, with the value left as it was.
            EXPECT_EQ(told.codes, std::vector<int32_t>{message::kNotANumberSeparator});
        }
        Codes told;
        // An apostrophe is neither digit, sign nor "e", so it is stored as given and no message is
        // shown.
        popup.SetValue(uint16_t('\''));
        EXPECT_EQ(Options().*(f.option), '\'');
        EXPECT_TRUE(told.codes.empty());
    }
}

// The line end left to the program names what the export writes, a line feed. Regression: the page
// said "Return" while the file's lines ended with LF.
TEST_F(ExportOptionsPanelTest, TheDefaultLineEndNamesTheLineFeedTheExportWrites)
{
    SeparatorPopup& lineEnd = Panel().Separator(4);
    // Option 0 means the line end is left to the program; the popup shows it as item 0.
    ASSERT_EQ(Options().lineEnd, 0);
    ASSERT_EQ(lineEnd.CurrentItem(), 0);
    PopupItemRecord record;
    // The record is initialised before GetItemInfo fills it, then its text is compared with the
    // localized line-feed name.
    lineEnd.InitItemRecord(record);
    lineEnd.GetItemInfo(record, lineEnd.CurrentItem());
    ASSERT_NE(record.text, nullptr);
    EXPECT_EQ(std::string(record.text), LoadText(text::kSeparatorLineFeed));
    TextWriter writer;  // its own line end is a Return: the export sets the one it writes
    window->WriteExport(writer, 0);
    const std::string written(writer.BufferedBytes());
    EXPECT_NE(written.find('\n'), std::string::npos);
    EXPECT_EQ(written.find('\r'), std::string::npos) << written;
}

TEST_F(ExportOptionsPanelTest, TheFormatsOwnGroupFollowsTheFormat)
{
    // textGroup and htmlGroup say which format-specific group should exist; in these cases the
    // text group appears only for the components kinds with plain text, and HTML brings its group
    // for both kinds.
    struct Case {
        DocumentKind kind;
        int32_t format;
        bool textGroup;
        bool htmlGroup;
    };
    const Case cases[] = {
        {DocumentKind::CardsAnalysis, kExportFormatText, false, false},
        {DocumentKind::ComponentsAnalysis, kExportFormatText, true, false},
        {DocumentKind::ComponentFunctions, kExportFormatText, true, false},
        {DocumentKind::ComponentsAnalysis, kExportFormatHtml, false, true},
        {DocumentKind::ComponentsAnalysis, kExportFormatXml, false, false},
        {DocumentKind::CardsAnalysis, kExportFormatHtml, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int32_t(c.kind)) + " format " + std::to_string(c.format));
        // A fresh window per case, so no group left from the previous case can satisfy the checks.
        Open(c.kind);
        // Through the popup from another format, so the group that applied before is removed.
        Panel().Format().SelectItem(c.format == kExportFormatHtml ? kExportFormatText : kExportFormatHtml, 1);
        Panel().Format().SelectItem(c.format, 1);
        EXPECT_EQ(Options().format, c.format);
        EXPECT_EQ(Panel().TextOptionBox() != nullptr, c.textGroup);
        EXPECT_EQ(Panel().NamedEntitiesBox() != nullptr, c.htmlGroup);
        EXPECT_EQ(Panel().ColumnWidthsBox() != nullptr, c.htmlGroup);
        EXPECT_EQ(Panel().FormatGroup() != nullptr, c.textGroup || c.htmlGroup);
        if (c.textGroup) {
            // On a fresh window flagU starts false, so one toggle of the text group's box turns it
            // on.
            Panel().TextOptionBox()->Toggle();
            EXPECT_TRUE(Options().flagU);
        }
    }
}

// The format popup names plain text in the language shown, HTML and XML by their own names. Before,
// it read "Text" in every language.
TEST_F(ExportOptionsPanelTest, TheFormatPopupSpeaksTheLanguage)
{
    const struct {
        const char* code;
        const char* text;
    } cases[] = {{"en", "Text"}, {"fr", "Texte"}, {"fi", "Teksti"}, {"sv", "Text"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The language is set before Open so the new window builds its popup in that language.
        SetUiLanguage(LanguageOfLocalization(c.code));
        Open(DocumentKind::CardsAnalysis);
        std::vector<std::string> items;
        for (int32_t format : {kExportFormatText, kExportFormatHtml, kExportFormatXml}) {
            Panel().Format().SelectItem(format, 0);
            // The display text is the popup's title, one separating character, then the item's
            // name; substr skips the title and that character.
            items.push_back(Panel().Format().GetDisplayText().substr(Panel().Format().Title().size() + 1));
        }
        EXPECT_EQ(items, (std::vector<std::string>{c.text, "HTML", "XML"}));
    }
    SetUiLanguage(0);
}

TEST_F(ExportOptionsPanelTest, PictureSizesBelowTheSmallestSwitchTheSizeOff)
{
    struct Case {
        const char* typed;
        int32_t stored;
        const char* shown;
    };
    // Traced: "640" is kept; " 48" loses its blank and is kept as the smallest size; "47", zero,
    // negatives, non-numbers, empty input and "99999" all store 0 and empty the field.
    const Case cases[] = {
        {"640", 640, "640"}, {" 48", 48, "48"}, {"47", 0, ""}, {"0", 0, ""},
        {"-100", 0, ""},     {"abc", 0, ""},    {"", 0, ""},    {"99999", 0, ""},
    };
    // Field 0 drives width and field 1 height; both obey the same rules.
    for (int32_t field = 0; field < 2; ++field) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (field == 0 ? " wide" : " high"));
            Panel().PictureField(field).SetTextAfterLink(c.typed);
            EXPECT_EQ(field == 0 ? Options().width : Options().height, c.stored);
            EXPECT_EQ(Panel().PictureField(field).Text(), c.shown);
        }
    }
}

TEST_F(ExportOptionsPanelTest, LoadShowsOptionsSetFromElsewhere)
{
    ExportOptions options;
    options.windowTitle = true;
    options.dataRows = false;
    options.decimalSeparator = ',';
    options.encoding = 8;
    options.format = kExportFormatHtml;
    options.flagL = true;
    options.width = 320;
    // The options are replaced wholesale behind the panel's back; only Load makes the controls
    // show them.
    Options() = options;
    Panel().Load();
    EXPECT_TRUE(Panel().ContentBox(0).Value());
    EXPECT_FALSE(Panel().ContentBox(5).Value());
    EXPECT_EQ(Panel().Encoding().SelectedEncoding(), 8);
    EXPECT_EQ(Panel().Format().CurrentItem(), kExportFormatHtml);
    // The column-widths box exists only because the loaded format is HTML, so Load also rebuilds
    // the format group.
    ASSERT_NE(Panel().ColumnWidthsBox(), nullptr);
    EXPECT_TRUE(Panel().ColumnWidthsBox()->Value());
    EXPECT_EQ(Panel().PictureField(0).Text(), "320");
    // A height of 0 is shown as an empty field, the same way a refused size is.
    EXPECT_EQ(Panel().PictureField(1).Text(), "");
    EXPECT_EQ(Options(), options) << "showing the options changes none of them";
}

TEST_F(ExportOptionsPanelTest, GroupsThatNoLongerFitTheLoweredPanelAreHidden)
{
    // HTML adds its own group, which brings the count of visible groups to five.
    Options().format = kExportFormatHtml;
    Panel().FormatChanged();
    auto shownGroups = [&] {
        int32_t shown = 0;
        // Groups that were never made are null and count as hidden.
        for (GroupBox* group : Panel().Groups())
            shown += group != nullptr && group->IsVisible() ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(shownGroups(), 5);
    EXPECT_TRUE(Panel().ExportButton().IsVisible());
    // A one-unit top area has room for no group, and the export button goes with them.
    window->SetTopAreaHeight(1);
    EXPECT_EQ(shownGroups(), 0);
    EXPECT_FALSE(Panel().ExportButton().IsVisible());
    // Open far enough for the two low groups (output and picture) and the button only.
    window->SetTopAreaHeight(100);
    EXPECT_EQ(shownGroups(), 2);
    EXPECT_TRUE(Panel().ExportButton().IsVisible());
    window->SetTopAreaHeight(window->GetPanelHeight());
    EXPECT_EQ(shownGroups(), 5);
    // After removal the panel pointer is null and its content group can no longer be found by id,
    // so no control is left behind in the window.
    window->RemoveExportOptionsPanel();
    EXPECT_EQ(window->ExportPanel(), nullptr);
    EXPECT_EQ(window->FindById(export_item::kContentGroup), nullptr);
}

}  // namespace
}  // namespace vek
