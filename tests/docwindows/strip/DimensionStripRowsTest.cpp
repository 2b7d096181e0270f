// DimensionStripRowsTest: the strip's rows over the example base (dimensions 0-3 in use), placed by
// the strip's layout and bound to a selection: what a row commits is what the selection holds, the
// compact strip shows the dimensions with a condition, and its popup replaces or adds a row.
#include "docwindows/strip/DimensionStripRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/controls/SelectorRow.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/Window.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// A window that hands its rows' texts and popup records to the strip, as document windows do.
class StripWindow final : public Window {
public:
    explicit StripWindow(Base& base) : Window(1, OriginSize{50, 50, 700, 500}, 0, nullptr, false), rows(*this, base)
    {
        FinishConstruction();
    }
    ~StripWindow() override { PrepareDestruction(); }
    CommandTarget* FormatControlText(String& text, Control& control) override
    {
        return rows.FormatControlText(text, control) ? this : Window::FormatControlText(text, control);
    }
    CommandTarget* PopupNotify(PopupItemRecord& record) override
    {
        return rows.PopupNotify(record) ? this : Window::PopupNotify(record);
    }
    DimensionStripRows rows;
};

constexpr Rect kFullFrame{10, 5, 22, 205};
constexpr Rect kCompactFrame{100, 220, 112, 420};

class DimensionStripRowsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        application = std::make_unique<Application>(true);
        base = OpenBaseFile(FilePath(VEK_SOURCE_DIR "/tools/examples/example.vkx"), nullptr, 0);
        ASSERT_NE(base, nullptr);
        selection = std::make_unique<Selection>(*base, nullptr);
        window = std::make_unique<StripWindow>(*base);
    }
    void TearDown() override
    {
        window.reset();
        selection.reset();
        delete base;
        application.reset();
    }
    DimensionStripRows& Rows() { return window->rows; }
    void SetConditions(std::initializer_list<std::pair<const char*, const char*>> options)
    {
        SelectionTexts texts(*base);
        for (const auto& [name, value] : options)
            ASSERT_TRUE(texts.SetOption(name, value)) << name;
        selection->ApplyTexts(texts);
    }

    std::unique_ptr<Application> application;
    Base* base = nullptr;
    std::unique_ptr<Selection> selection;
    std::unique_ptr<StripWindow> window;
};

TEST_F(DimensionStripRowsTest, TheFullStripHasARowForEachDimensionWithComponents)
{
    Rows().ResetFullStrip(kFullFrame);
    for (int32_t d = 0; d < 32; ++d) {
        SCOPED_TRACE(d);
        ComponentSelectorRow* row = Rows().FullRow(d);
        ASSERT_EQ(row != nullptr, d < 4);
        if (row == nullptr)
            continue;
        EXPECT_EQ(row->Dimension(), d);
        EXPECT_EQ(row->Frame().top, kFullFrame.top + 17 * d);
        EXPECT_EQ(row->ControlId(), d + 1);
    }
    // Bound to the selection: a committed text is that dimension's expression.
    Rows().Load(selection.get());
    Rows().FullRow(1)->SetTextAfterLink("1910");
    SelectionTexts texts(*base);
    texts.Capture(*selection);
    ASSERT_NE(texts.DimensionText(1), nullptr);
    EXPECT_STREQ(texts.DimensionText(1), "1910 Cash") << "kept in canonical form, with the component's text";
}

TEST_F(DimensionStripRowsTest, TheCompactStripShowsTheDimensionsWithAConditionAndItsPopupReplacesOrAdds)
{
    Rows().InitCompactStrip(kCompactFrame, 67);
    Rows().CreateSubsetRow(Rect{kCompactFrame.top, kCompactFrame.left, 0, kCompactFrame.right}, 3133);
    Rows().Load(selection.get());
    ASSERT_NE(Rows().CompactRow(0), nullptr) << "no condition: dimension 0 alone";
    EXPECT_EQ(Rows().Layout().ShownCount(), 1);
    ASSERT_NE(Rows().AddPopup(), nullptr);
    EXPECT_EQ(Rows().AddPopup()->ItemCount(), 4) << "the free list holds the row's own dimension too";

    // Dimension 0 carries no condition: the popup's choice shows dimension 2 in its place.
    Rows().AddPopup()->SelectItem(Rows().Layout().FreeListIndex(2), 1);
    EXPECT_EQ(Rows().CompactRow(0), nullptr);
    ASSERT_NE(Rows().CompactRow(2), nullptr);
    Rows().CompactRow(2)->SetTextAfterLink("SHOP");
    EXPECT_TRUE(selection->Components().HasExpression(2));

    // Now the last row carries one: the choice adds a row, made at the next rebuild.
    Rows().AddPopup()->SelectItem(Rows().Layout().FreeListIndex(3), 1);
    EXPECT_EQ(Rows().CompactRow(3), nullptr);
    EXPECT_TRUE(Rows().RebuildIfChanged());
    EXPECT_FALSE(Rows().RebuildIfChanged());
    ASSERT_NE(Rows().CompactRow(3), nullptr);
    EXPECT_EQ(Rows().CompactRow(3)->Frame().top, kCompactFrame.top + 17);
    EXPECT_EQ(Rows().CompactRow(2)->Text(), "SHOP Shop floor");
    ASSERT_NE(Rows().SubsetRow(), nullptr);
    EXPECT_EQ(Rows().SubsetRow()->Frame().top, kCompactFrame.top + 17) << "the subset row follows the last row";

    // Loading a selection with conditions on 1 and 3 shows those, in order.
    SetConditions({{"dim2", "1910"}, {"dim4", "P1"}});
    Rows().Load(selection.get());
    EXPECT_EQ(Rows().Layout().Shown(), (std::vector<int32_t>{1, 3}));
    ASSERT_NE(Rows().CompactRow(1), nullptr);
    EXPECT_EQ(Rows().CompactRow(1)->Text(), "1910 Cash");
    EXPECT_EQ(Rows().CompactRow(3)->Text(), "P1 Spring campaign");
    EXPECT_EQ(Rows().CompactRow(0), nullptr);

    // With every dimension shown there is no popup.
    SetConditions({{"dim1", "NB"}, {"dim2", "1910"}, {"dim3", "SHOP"}, {"dim4", "P1"}});
    Rows().Load(selection.get());
    EXPECT_EQ(Rows().Layout().ShownCount(), 4);
    EXPECT_EQ(Rows().AddPopup(), nullptr);
}

TEST_F(DimensionStripRowsTest, DateAndTextRowsWriteIntoTheSelection)
{
    Rows().CreateDateRows(Rect{7, 220, 19, 420}, kStripFromDateItem);
    Rows().CreateTextRows(Rect{45, 220, 57, 420});
    Rows().Load(selection.get());
    EXPECT_EQ(Rows().DateRow(1)->ControlId(), kStripToDateItem);
    EXPECT_EQ(Rows().TextRow(StripTextRow::Notes)->ControlId(), kStripNotesItem);

    Rows().TextRow(StripTextRow::CardTitle)->SetTextAfterLink("Sale*");
    ASSERT_NE(selection->CardTitleText(), nullptr);
    EXPECT_STREQ(selection->CardTitleText(), "Sale*");
    Rows().TextRow(StripTextRow::Notes)->SetTextAfterLink("stock");
    ASSERT_NE(selection->NotesText(), nullptr);
    EXPECT_STREQ(selection->NotesText(), "stock");
    EXPECT_EQ(selection->CardTitleText(), std::string("Sale*")) << "one row leaves the others";

    Rows().DateRow(0)->SetTextAfterLink("240301");
    String from;
    selection->From().ToText(from);
    EXPECT_EQ(std::string(from.View()), std::string(Rows().DateRow(0)->Text())) << "the row shows what the selection keeps";
    EXPECT_NE(std::string(from.View()), "");

    // Loading shows the selection's texts; no selection empties the rows and writes nothing.
    Rows().Load(nullptr);
    EXPECT_EQ(Rows().TextRow(StripTextRow::CardTitle)->Text(), "");
    Rows().TextRow(StripTextRow::CardTitle)->SetTextAfterLink("x");
    EXPECT_STREQ(selection->CardTitleText(), "Sale*");
    Rows().Clear();
    EXPECT_EQ(Rows().DateRow(0), nullptr);
    EXPECT_EQ(window->FindById(kStripNotesItem), nullptr);
}

// A date row shows its bound as a person reads it: a unit or a period alone, in the language shown,
// and a key as a key. Guards against "240101-001 File" ("Tiedosto", "Datei"): the key the unit stands
// for today beside its word, read as a second bound. What a row shows reads back as the same bound.
TEST_F(DimensionStripRowsTest, DateRowsShowAUnitAloneAndAKeyAsAKey)
{
    Rows().CreateDateRows(Rect{7, 220, 19, 420}, kStripFromDateItem);
    Rows().Load(selection.get());
    struct Case {
        const char* language;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"en", "File", "File"},     {"fi", "f", "Tiedosto"},        {"de", "Month-1", "Monat-1"},
        {"sv", "Q1", "Q1"},         {"en", "240301-2", "240301-002"}, {"fi", "nonsense", "Tiedosto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.typed);
        SetUiLanguage(LanguageOfLocalization(c.language));
        Rows().DateRow(0)->SetTextAfterLink(c.typed);
        EXPECT_EQ(Rows().DateRow(0)->Text(), c.shown);
        Rows().Load(selection.get());
        EXPECT_EQ(Rows().DateRow(0)->Text(), c.shown) << "loaded again";
        const CardKey before = selection->From().Value();
        Rows().DateRow(0)->SetTextAfterLink(c.shown);
        EXPECT_EQ(selection->From().Value().date, before.date);
        EXPECT_EQ(selection->From().Value().number, before.number);
    }
    SetUiLanguage(0);
}

}  // namespace
}  // namespace vek
