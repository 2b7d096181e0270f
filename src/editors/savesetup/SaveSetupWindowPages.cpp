// SaveSetupWindow's pages: the controls of each page, what they set in the working copy, and which of
// them the format and the base's dimensions show.
#include <algorithm>
#include <iterator>
#include <span>
#include <string>

#include "docwindows/controls/ComponentSelectorRow.h"
#include "docwindows/controls/DateExpressionField.h"
#include "docwindows/controls/SelectorRow.h"
#include "docwindows/controls/SubsetSelectorRow.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "editors/savesetup/SaveSetupWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/containers/GroupBox.h"
#include "gui/containers/TabControl.h"
#include "gui/controls/CheckBox.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "model/base/Base.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

// When a control shows on its page.
constexpr int32_t kAlways = 0;
// UpdateVisibility tests these conditions against the working format. kAlways adds no test.
// kSieOnly needs the SIE format. kNotSie needs any other format. kContainerOnly needs either
// container format. The page test and the dimension-in-use test apply on top of each condition.
constexpr int32_t kSieOnly = 1;
constexpr int32_t kNotSie = -1;
constexpr int32_t kContainerOnly = 2;

// The format popup's items stand for these formats.
constexpr int32_t kFormatOfItem[] = {kSaveFormatContainerN, kSaveFormatContainerB, kSaveFormatText, kSaveFormatSie};

// Maps a format back to its popup item, the reverse of kFormatOfItem. For example, kSaveFormatSie
// gives 3, and kFormatOfItem[3] gives kSaveFormatSie again. A format of 7 also selects item 2,
// whose entry in kFormatOfItem is kSaveFormatText.
int32_t ItemOfFormat(int32_t format)
{
    if (format == kSaveFormatContainerB)
        return 1;
    if (format == kSaveFormatText || format == 7)
        return 2;
    if (format == kSaveFormatSie)
        return 3;
    // Container N and any format not tested above select item 0.
    return 0;
}

// The section check boxes' texts, in SaveSection order.
constexpr int32_t kSectionTexts[kSaveSectionCount] = {
    text::kSaveCharacters, text::kSaveProtection, text::kMenuWebUsers,   text::kBaseOptionsTitle,
    text::kSaveSetups,     text::kSaveImportSetups, text::kSaveTimeScales, text::kSaveMacros,
    text::kSaveDimensions, text::kSaveCards,     text::kSaveSubsets,    text::kSaveTemplates,
    text::kSaveDefaults};
// Where each section box stands: a column (x 11 or 180), a group (from y 7 or 85) and a row in it.
struct SectionPlace {
    // BuildSectionsPage keeps a left of 11 as it stands. It replaces any other left, here 180,
    // with the second column's position computed from layout.sectionColumn, so 180 only marks the
    // column.
    int16_t left;
    int16_t top;
};
// Indexed by SaveSection, the same as kSectionTexts. Rows inside a group are 16 pixels apart.
constexpr SectionPlace kSectionPlaces[kSaveSectionCount] = {
    {11, 7},   {11, 23},  {11, 39},  {11, 55},  // characters, password, web users, base options
    {180, 7},  {180, 23}, {180, 39}, {180, 55},  // save setups, import setups, time scales, macros
    {11, 85},  {11, 101}, {11, 117},             // dimensions, cards, subsets
    {180, 85}, {180, 101},                       // templates, defaults
};
// The SIE texts of fields 52-55, in their order.
constexpr SieText kSieTextOrder[] = {SieText::RC, SieText::RO, SieText::RV, SieText::RN};
// Parallel to kSieTextOrder: entry i labels the text field that BuildSectionsPage creates for
// kSieTextOrder[i].
constexpr int32_t kSieTextLabels[] = {text::kSieCompanyLabel, text::kSieOrganisationLabel, text::kSieSeriesLabel,
                                      text::kSieNoteLabel};
// Parallel to kSieGroupTexts: entry i is the flag behind the i-th check box inside the SIE write
// group.
constexpr SieFlag kSieGroupFlags[] = {SieFlag::Rk, SieFlag::Rd, SieFlag::Rv};
constexpr int32_t kSieGroupTexts[] = {text::kSieWriteAccounts, text::kSieWriteDimensions, text::kSieWriteVouchers};
// The reference popups' items, in "CHT" order: code, host, text.
constexpr int32_t kReferenceTexts[] = {text::kComponentCodeColumn, text::kComponentHostColumn,
                                       text::kComponentTextColumn};
// The filter popup's items 0 to 2. The chosen item's index is stored as the filter level.
constexpr int32_t kFilterTexts[] = {text::kBaseInfoCards, text::kBaseInfoGroups, text::kBaseInfoLines};

// Copies the base's plural name into a std::string, so that describe callbacks can keep it in
// describedText after the String is gone.
std::string DimensionName(const Base& base, int32_t d)
{
    String name;
    base.DimensionPluralName(d, name);
    return std::string(name.View());
}

// Creates a caption in the enclosure and returns it, so that callers can register it with OnPage
// in one expression.
StaticText* Label(Pane& enclosure, const OriginSize& frame, int32_t textId)
{
    auto* label = new StaticText(enclosure, frame, true);
    label->SetTextById(textId);
    return label;
}

// Room beside a popup's widest item for its edges and arrow, and before a check box's caption. An item
// is drawn a few pixels wider than it measures at small sizes: the popups keep that much more than
// the measure, so that no item runs into the arrow ("Cost centres" did, in Finnish).
constexpr int32_t kPopupItemChrome = 28;
// A check box is made as wide as its caption measures plus this much.
constexpr int32_t kBoxCaptionLeft = 21;
// What a push button needs beside its label.
constexpr int32_t kButtonChrome = 12;
// The order page's groups: the popups 6 pixels inside, 8 from the right edge, and 37 pixels apart.
constexpr int32_t kGroupInside = 14;
// BuildOrderPage uses the literals 14 and 37 rather than kGroupInside and kGroupGap. These
// constants must stay equal to those literals, or orderRight will not match the groups that are
// built.
constexpr int32_t kGroupGap = 37;
// A group's title needs its measured width plus 30. Subtracting kGroupInside turns that into the
// popup width that makes the group (popup + 14) wide enough for the title.
constexpr int32_t kGroupTitleChrome = 30;
// The pages keep this far from the page list's right edge.
constexpr int32_t kPageMargin = 10;

// Measures the widest of the localized texts in the Geneva 10 preset style, the same style for
// every page.
int32_t Widest(std::initializer_list<int32_t> textIds)
{
    return LabelWidthOfTexts(GetPresetStyle(PresetStyle::Geneva10), textIds);
}

// For texts known only at run time. The views point into texts, which outlives the measuring call.
int32_t WidestOf(const std::vector<std::string>& texts)
{
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    return LabelWidth(GetPresetStyle(PresetStyle::Geneva10), views);
}

// BuildSelectionPage's caption lambda loads captions the same way; the measured captions and the
// built labels must stay the same set.
std::string FieldCaption(const Base& base, int32_t code)
{
    String text;
    base.GetFieldCaption(code, text);
    return std::string(text.View());
}

// A popup of the title width and items: as wide as its title and its widest item need, never narrower
// than its English layout.
int16_t PopupWidth(int32_t least, int32_t title, int32_t item)
{
    // For example, least 150, title 60 and item 80 give 60 + 80 + 28 = 168, so the popup gets 168.
    // A least of 200 would win instead.
    return int16_t(std::max(least, title + item + kPopupItemChrome));
}

}  // namespace

// Starts from SaveSetupLayout's initial widths and only widens each one to fit the localized texts
// and the base's names. The Build methods read these same fields, so measuring and building must
// agree on offsets such as 11, 9, 90, 10 and 120.
SaveSetupLayout MeasureSaveSetupLayout(const Base& base)
{
    SaveSetupLayout layout;
    std::vector<std::string> names;
    // The order popups' item 0 is "-", so both the titles and the items measure it alongside the
    // names.
    std::vector<std::string> orderTitles{"-"};
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        names.push_back(DimensionName(base, d));
    // Starts at 1 because BuildOrderPage makes order popups only for dimensions 1 and up.
    for (int32_t d = 1; d < int32_t(kDimensionCount); ++d)
        orderTitles.emplace_back(LoadText(text::kDimensionName0 + d));
    std::vector<std::string> orderItems = names;
    orderItems.emplace_back("-");
    // Both the dimension popups and the reference popups are titled with these names, so both use
    // this one width.
    const int32_t dimensionNames = WidestOf(names) + PopupButton::kTitleChrome;

    // The contents page: two columns of boxes, and the two buttons under the second.
    int32_t boxes = 0;
    // Both columns take the width of the widest single section caption.
    for (int32_t text : kSectionTexts)
        boxes = std::max(boxes, Widest({text}));
    layout.sectionColumn = int16_t(std::max<int32_t>(layout.sectionColumn, boxes + kBoxCaptionLeft));
    layout.sectionButton = int16_t(std::max<int32_t>(layout.sectionButton,
                                                     Widest({text::kSaveSectionsFresh, text::kSaveSectionsNone}) + kButtonChrome));
    // The first column stands at 11 and the second stands 9 past the first's right edge. For
    // example, a column of 160 puts the second column at 180 and the right edge at 11 + 320 + 9 =
    // 340.
    const int32_t sectionsRight = 11 + 2 * layout.sectionColumn + 9;
    // The two buttons stand 90 right of the second column, as in BuildSectionsPage.
    const int32_t buttonsRight = 11 + layout.sectionColumn + 9 + 90 + layout.sectionButton;

    // The format page's popup and box.
    layout.formatPopup = PopupWidth(layout.formatPopup, Widest({text::kSaveFormatLabel}) + PopupButton::kTitleChrome,
                                    Widest({text::kSaveFormatBase, text::kStatusContainerFile, text::kStatusTextFile}));
    // The compress box stands under the popup at the same left, so the wider of the two sets the
    // page's right edge.
    const int32_t formatRight = 11 + std::max<int32_t>(layout.formatPopup, Widest({text::kSaveCompress}) + kBoxCaptionLeft);

    // The dimensions page: a popup per dimension, titled with its name; the SIE popups beside them.
    layout.dimensionTitle = int16_t(std::max<int32_t>(layout.dimensionTitle, dimensionNames));
    // The four items are the texts that the mode popup's describe callback loads:
    // kBaseInfoComponents + 0 to 3.
    layout.dimensionPopup =
        PopupWidth(layout.dimensionPopup, layout.dimensionTitle,
                   Widest({text::kBaseInfoComponents, text::kBaseInfoComponents + 1, text::kBaseInfoComponents + 2,
                           text::kBaseInfoComponents + 3}));
    // Left margin 10, gap 10, then the 120-pixel SIE popup, matching sieLeft in
    // BuildDimensionsPage.
    const int32_t dimensionsRight = 10 + layout.dimensionPopup + 10 + 120;

    // The selection page: the rows' captions, then the rows.
    std::vector<std::string> captions{LoadText(text::kCardIdColumn), FieldCaption(base, 65), FieldCaption(base, 66),
                                      FieldCaption(base, text::kNotesCaption), LoadText(text::kSubsetCondition)};
    for (int32_t i = 0; i < base.ValueCount(); ++i)
        captions.push_back(FieldCaption(base, kStripFirstCompactItem + i));
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (base.DimensionHasComponents(d))
            captions.push_back(FieldCaption(base, d + 1));
    }
    // The labels keep 2 pixels beyond their widest caption.
    layout.selectionLabel = int16_t(std::max<int32_t>(layout.selectionLabel, WidestOf(captions) + 2));
    // Rows start 4 pixels after the labels and are 280 wide; the lines-only box under them may be
    // wider still.
    const int32_t selectionRight = std::max<int32_t>(
        {10 + layout.selectionLabel + 4 + 280, 10 + Widest({text::kSaveTemplateLinesOnly}) + kBoxCaptionLeft});

    // The templates and name pages: a label, the field beside it, a box or two buttons under them.
    layout.templatesLabel = int16_t(std::max<int32_t>(
        layout.templatesLabel, Widest({text::kSaveTemplateFilterLabel, text::kSaveSetupNameLabel}) + 2));
    // Both name-page buttons share one width, the wider of their two labels.
    layout.nameButton = int16_t(std::max<int32_t>(
        layout.nameButton, Widest({text::kSaveTemplateButton, text::kDeleteTemplateButton}) + kButtonChrome));
    // The widest of three things: the 210-pixel name field (the filter field is 200), the
    // open-templates box, and the buttons 114 right of the field.
    const int32_t templatesRight = std::max<int32_t>(
        {11 + layout.templatesLabel + 5 + 210, 11 + Widest({text::kSaveOpenTemplatesOnly}) + kBoxCaptionLeft,
         11 + layout.templatesLabel + 5 + 114 + layout.nameButton});

    // The order page: two groups of popups, each as wide as its popups and its title need.
    layout.orderTitle = int16_t(std::max<int32_t>(layout.orderTitle, WidestOf(orderTitles) + PopupButton::kTitleChrome));
    // Items are "-" and every dimension's name; the title is the dimension-numbered text set in
    // BuildOrderPage.
    layout.orderPopup = PopupWidth(layout.orderPopup, layout.orderTitle, WidestOf(orderItems));
    layout.referenceTitle = int16_t(std::max<int32_t>(layout.referenceTitle, dimensionNames));
    layout.referencePopup =
        PopupWidth(layout.referencePopup, layout.referenceTitle,
                   Widest({kReferenceTexts[0], kReferenceTexts[1], kReferenceTexts[2]}));
    // Widens the popup so that its group, popup + 14, still fits the group's title.
    layout.orderPopup = int16_t(std::max<int32_t>(layout.orderPopup, Widest({text::kSaveOrderGroup}) + kGroupTitleChrome - kGroupInside));
    layout.referencePopup =
        int16_t(std::max<int32_t>(layout.referencePopup, Widest({text::kSaveReferenceGroup}) + kGroupTitleChrome - kGroupInside));
    // Order group at 10, inner margin, gap, then the reference group with its margin, as
    // BuildOrderPage places them.
    const int32_t orderRight = 10 + layout.orderPopup + kGroupInside + kGroupGap + layout.referencePopup + kGroupInside;

    // The page width is the widest page's right edge plus the margin, and never less than its
    // initial value.
    layout.pageWidth = std::max({layout.pageWidth, sectionsRight + kPageMargin, buttonsRight + kPageMargin,
                                 formatRight + kPageMargin, dimensionsRight + kPageMargin, selectionRight + kPageMargin,
                                 templatesRight + kPageMargin, orderRight + kPageMargin});
    return layout;
}

// Registers a control for a page with a visibility condition and no dimension (-1), and returns it
// so that construction, OnPage and callback registration chain in one expression.
template <class C>
C* SaveSetupWindow::OnPage(SaveSetupPage shown, C* control, int32_t condition)
{
    pageControls.push_back({control, shown, condition, -1});
    return control;
}

void SaveSetupWindow::BuildPages()
{
    // The page list and run button are placed from the window's current size, so the window must
    // be sized before this runs.
    const int32_t height = Bounds().Height();
    // As wide as the window less its margins of 15. Finished once the window knows it as its page
    // list: the strip is laid out as it opens, from the titles the window gives only for its own list.
    const OriginSize listFrame{27, 15, ClampCoordinate(height - 77), ClampCoordinate(Bounds().Width() - 30)};
    // One tab per SaveSetupPage; UpdateVisibility compares each control's page with the current
    // page.
    pageList = new TabControl(*this, listFrame, savesetup_item::kPageList, kSaveSetupPageCount, 0, false);
    pageList->FinishConstruction();
    // The run button belongs to the window, not the page list, and is never in pageControls, so it
    // shows on every page. RunSave's result is dropped.
    runButton = callbacks.OnCommand(
        new PushButton(*this, OriginSize{ClampCoordinate(height - 34), 270, 20, 110}, savesetup_item::kRunSave),
        [this] { (void)RunSave(); });
    runButton->SetLabel(text::kSaveSetupRun);
    runButton->SetEllipsis(true);
    // Every page must be built before LoadControls, which dereferences formatPopup, sectionBoxes,
    // the popup arrays and the text fields without testing them (storeButton alone is tested, in
    // UpdateNameButtons).
    BuildFormatPage();
    BuildSectionsPage();
    BuildDimensionsPage();
    BuildSelectionPage();
    BuildTemplatesPage();
    BuildOrderPage();
    BuildNamePage();
}

void SaveSetupWindow::BuildFormatPage()
{
    // Choosing clamps the current item to 0..3 and maps it through kFormatOfItem to SetFormat. The
    // describe callback gives localized texts for items 0 to 2, a fixed "SIE 4" for item 3, and
    // nullptr past that.
    formatPopup = callbacks.OnDescribe(
        callbacks.OnChoose(OnPage(SaveSetupPage::Format, new PopupButton(*pageList, OriginSize{9, 11, 15, layout.formatPopup},
                                                                         savesetup_item::kFormat, 4, 0, true)),
                           [this] { SetFormat(kFormatOfItem[size_t(std::clamp(formatPopup->CurrentItem(), 0, 3))]); }),
        [](int32_t item) -> const char* {
            constexpr int32_t kTexts[] = {text::kSaveFormatBase, text::kStatusContainerFile, text::kStatusTextFile};
            return item >= 0 && item < 3 ? LoadText(kTexts[size_t(item)]) : item == 3 ? "SIE 4" : nullptr;
        });
    formatPopup->SetTitle(text::kSaveFormatLabel);
    // Shown only while the working format is either container format.
    auto* compress = OnPage(SaveSetupPage::Format,
                            new CheckBox(*pageList, OriginSize{29, 11, 14, BoxWidth(11)}, savesetup_item::kCompress, true),
                            kContainerOnly);
    compress->SetLabel(text::kSaveCompress);
    // LoadControls finds this box through pageControls by its id, since no member holds it.
    callbacks.OnChange(compress, [this, compress] { working.SetCompress(compress->Value()); });
}

// Two sets of controls share this page: the section boxes and their two buttons (kNotSie), and the
// SIE texts and flags (kSieOnly). The format decides which set shows, so they may overlap in
// place.
void SaveSetupWindow::BuildSectionsPage()
{
    // The second column and the buttons under it stand as far right as the first column is wide.
    const int16_t secondColumn = int16_t(11 + layout.sectionColumn + 9);
    // The buttons stand 90 pixels right of the second column, the offset that buttonsRight
    // measures.
    const int16_t buttonsLeft = int16_t(secondColumn + 90);
    for (int32_t s = 0; s < kSaveSectionCount; ++s) {
        const SectionPlace& place = kSectionPlaces[size_t(s)];
        // The table's 11 keeps the first column; any other left becomes secondColumn, so the
        // second column follows the measured column width.
        const int16_t left = place.left == 11 ? place.left : secondColumn;
        auto* box = OnPage(SaveSetupPage::Sections,
                           new CheckBox(*pageList, OriginSize{place.top, left, 14, layout.sectionColumn},
                                        savesetup_item::kFirstSection + s, true),
                           kNotSie);
        box->SetLabel(kSectionTexts[size_t(s)]);
        const auto section = SaveSection(s);
        callbacks.OnChange(box, [this, box, section] { working.SetSavesSection(section, box->Value()); });
        // Indexed by SaveSection; LoadControls sets each box from working.SavesSection.
        sectionBoxes[size_t(s)] = box;
    }
    // The two buttons are stacked 28 pixels apart (tops 164 and 192) under the second column.
    auto* fresh = callbacks.OnCommand(
        OnPage(SaveSetupPage::Sections,
               new PushButton(*pageList, OriginSize{164, buttonsLeft, 20, layout.sectionButton},
                              savesetup_item::kFreshSections),
               kNotSie),
        [this] { SetSectionsOfFreshSetup(); });
    fresh->SetLabel(text::kSaveSectionsFresh);
    auto* none = callbacks.OnCommand(
        OnPage(SaveSetupPage::Sections,
               new PushButton(*pageList, OriginSize{192, buttonsLeft, 20, layout.sectionButton},
                              savesetup_item::kClearSections),
               kNotSie),
        [this] { ClearSections(); });
    none->SetLabel(text::kSaveSectionsNone);

    // Four rows 21 apart, at tops 12, 33, 54 and 75. sieTextFields[i] must pair with
    // kSieTextOrder[i], because LoadControls and TargetChanged both index by that order.
    for (size_t i = 0; i < std::size(kSieTextOrder); ++i) {
        const int16_t top = int16_t(12 + 21 * i);
        OnPage(SaveSetupPage::Sections, Label(*pageList, OriginSize{top, 11, 14, 85}, kSieTextLabels[i]), kSieOnly);
        sieTextFields.push_back(OnPage(SaveSetupPage::Sections,
                                       new TextField(*pageList, OriginSize{top, 100, 12, 120},
                                                     savesetup_item::kFirstSieText + int32_t(i), true, true),
                                       kSieOnly));
    }
    // Each box is registered on the Sections page even when its enclosure is the group, so its own
    // kSieOnly entry decides whether it shows.
    auto addSieFlag = [this](Pane& enclosure, const OriginSize& frame, int32_t id, SieFlag flag, int32_t textId) {
        auto* box = OnPage(SaveSetupPage::Sections, new CheckBox(enclosure, frame, id, true), kSieOnly);
        box->SetLabel(textId);
        callbacks.OnChange(box, [this, box, flag] { working.SetSieFlag(flag, box->Value()); });
        return box;
    };
    // These two flags take full-width rows under the four text fields.
    addSieFlag(*pageList, OriginSize{120, 11, 14, 350}, 56, SieFlag::Rr, text::kSieRegistrationDates);
    addSieFlag(*pageList, OriginSize{141, 11, 14, 350}, 57, SieFlag::Ru, text::kSieCodesWithoutHost);
    // The group sits right of the text fields; its three boxes are added below, 19 apart (tops 6,
    // 25, 44) inside it.
    auto* group = OnPage(SaveSetupPage::Sections, new GroupBox(*pageList, OriginSize{20, 254, 64, 110}, 58, true),
                         kSieOnly);
    group->SetTitle(text::kSieWriteGroup);
    for (size_t i = 0; i < std::size(kSieGroupFlags); ++i)
        addSieFlag(*group, OriginSize{int16_t(6 + 19 * i), 6, 14, 98}, 0, kSieGroupFlags[i], kSieGroupTexts[i]);
}

void SaveSetupWindow::BuildDimensionsPage()
{
    // Registered with kAlways: shown on this page whatever the format.
    OnPage(SaveSetupPage::Dimensions, Label(*pageList, OriginSize{5, 70, 14, 200}, text::kSaveDimensionsLabel));
    // The SIE popups stand right of the dimension popups, as wide as those are.
    const int16_t sieLeft = int16_t(10 + layout.dimensionPopup + 10);
    // The SIE column's heading shows only with the SIE format, like the popups under it.
    OnPage(SaveSetupPage::Dimensions, Label(*pageList, OriginSize{5, sieLeft, 14, 200}, text::kSieDimensionLabel),
           kSieOnly);
    // Rows are 18 apart from top 20, so dimension d's two popups share top 20 + 18·d.
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        const int16_t top = int16_t(20 + 18 * d);
        // Registered directly rather than through OnPage so that the entry carries d.
        // UpdateVisibility then hides it past the dimensions in use and enables it only while the
        // base uses d.
        auto* mode = new PopupButton(*pageList, OriginSize{top, 10, 15, layout.dimensionPopup},
                                     savesetup_item::kFirstDimensionMode + d, 4, 0, true);
        callbacks.OnDescribe(mode, [](int32_t item) -> const char* {
            return item >= 0 && item < 4 ? LoadText(text::kBaseInfoComponents + item) : nullptr;
        });
        callbacks.OnChoose(mode, [this, mode, d] {
            // The same popup edits either the SIE save mode or the plain save mode, chosen by the
            // format at the moment of the choice. LoadControls likewise shows whichever of the two
            // the format selects.
            if (working.Format() == kSaveFormatSie)
                working.SetSieSaveMode(d, mode->CurrentItem());
            else
                working.SetDimensionSaveMode(d, mode->CurrentItem());
        });
        // A fixed label width lines the lists up under one title width before LoadControls sets
        // the titles.
        mode->SetLabelWidth(layout.dimensionTitle);
        pageControls.push_back({mode, SaveSetupPage::Dimensions, kAlways, d});
        modePopups[size_t(d)] = mode;

        auto* sie = new PopupButton(*pageList, OriginSize{top, sieLeft, 15, 120}, savesetup_item::kFirstSieDimension + d,
                                    kSieDimensionItemCount, 0, true);
        // describedText is one buffer shared by all describe callbacks. The returned pointer holds
        // only until the next call, and an empty text reports no item.
        callbacks.OnDescribe(sie, [this](int32_t item) -> const char* {
            describedText = SieDimensionItemText(item);
            return describedText.empty() ? nullptr : describedText.c_str();
        });
        // The popup's item is converted to the stored SIE dimension; LoadControls converts back
        // with SieDimensionItem.
        callbacks.OnChoose(sie, [this, sie, d] { working.SetSieDimension(d, SieDimensionOfItem(sie->CurrentItem())); });
        pageControls.push_back({sie, SaveSetupPage::Dimensions, kSieOnly, d});
        siePopups[size_t(d)] = sie;
    }
}

void SaveSetupWindow::BuildSelectionPage()
{
    // The rows of a selection, as the subset window's selection page has them: the card dates, the
    // card-title, line-text and notes patterns, and a row per dimension with components.
    rowsSelection = std::make_unique<Selection>(base, nullptr);
    // A stored card selection seeds the scratch selection; without one, the rows start from a
    // fresh Selection over the base.
    if (const SelectionTexts* kept = working.CardSelection())
        rowsSelection->ApplyTexts(*kept);
    selectionRows = std::make_unique<DimensionStripRows>(*pageList, base);
    // Each caption is registered with kAlways, like the rows themselves, and stands at the rows'
    // top.
    auto rowLabel = [this](int32_t top, const std::string& text) {
        auto* label = new StaticText(*pageList, OriginSize{int16_t(top), 10, 14, layout.selectionLabel}, true);
        label->SetTextString(text.c_str());
        OnPage(SaveSetupPage::Selection, label);
    };
    // Loads captions as FieldCaption does, so the labels match what MeasureSaveSetupLayout
    // measured.
    auto caption = [this](int32_t code) {
        String text;
        base.GetFieldCaption(code, text);
        return std::string(text.View());
    };
    constexpr int32_t kRowStep = 17;
    // The rows start after their captions and are 280 pixels wide.
    const int16_t rowsLeft = int16_t(10 + layout.selectionLabel + 4);
    // A row's right edge is fixed 280 past its left, matching the 280 that selectionRight
    // measures.
    const int16_t rowsRight = int16_t(rowsLeft + 280);
    // Running top: 7 here, 41 after the two date rows, and 96 after the three text rows and their
    // extra 4.
    int32_t top = 7;
    rowLabel(top, LoadText(text::kCardIdColumn));
    // Creates two date rows under one caption. Both are collected, and the top then skips two row
    // steps.
    selectionRows->CreateDateRows(Rect{int16_t(top), rowsLeft, int16_t(top + 12), rowsRight}, text::kFromDate);
    for (int32_t i = 0; i < 2; ++i)
        selectionRowControls.push_back(selectionRows->DateRow(i));
    top += 2 * kRowStep;
    // Field codes 65, 66 and the notes caption, in the same order that CreateTextRows makes its
    // three rows.
    constexpr int32_t kTextRowCaptions[] = {65, 66, text::kNotesCaption};
    for (size_t i = 0; i < std::size(kTextRowCaptions); ++i)
        rowLabel(top + kRowStep * int32_t(i), caption(kTextRowCaptions[i]));
    selectionRows->CreateTextRows(Rect{int16_t(top), rowsLeft, int16_t(top + 12), rowsRight});
    for (int32_t i = 0; i < 3; ++i)
        selectionRowControls.push_back(selectionRows->TextRow(StripTextRow(i)));
    // 3 × 17 + 4 = 55, leaving 4 extra pixels before the condition rows.
    top += 3 * kRowStep + 4;
    // The subset condition, when the base has a subset it could name, and a value condition per value
    // field, labelled by the field's name.
    auto rowFrame = [rowsLeft, rowsRight](int32_t rowTop) {
        // Every condition row is 12 high and spans rowsLeft to rowsRight, 280 pixels.
        return OriginSize{int16_t(rowTop), rowsLeft, 12, int16_t(rowsRight - rowsLeft)};
    };
    // The subset row exists only when the base has a subset; otherwise subsetRow stays as it was
    // and no row space is used.
    if (base.Subsets().Count() > 0) {
        rowLabel(top, LoadText(text::kSubsetCondition));
        subsetRow = new SubsetSelectorRow(*pageList, rowFrame(top), kStripSubsetItem);
        // The row compiles its text into rowsSelection's formula, so rowsSelection must outlive
        // the row. TargetChanged then copies the text back.
        subsetRow->SetFormula(&rowsSelection->Formula());
        selectionRowControls.push_back(subsetRow);
        top += kRowStep;
    }
    // Value field i gets id kStripFirstCompactItem + i, and its place in valueFields is its value
    // index, which FormatControlText relies on.
    for (int32_t i = 0; i < base.ValueCount(); ++i) {
        rowLabel(top, caption(kStripFirstCompactItem + i));
        auto* field = new TextField(*pageList, rowFrame(top), kStripFirstCompactItem + i, true, true);
        ConstHeapText kept = rowsSelection->ValueText(i);
        field->SetText(kept != nullptr ? kept : "");
        valueFields.push_back(field);
        selectionRowControls.push_back(field);
        top += kRowStep;
    }
    // The full strip stands where dimension 0's row would; its rows follow by dimension.
    int32_t firstShown = -1;
    // The first and last dimensions with components bound the strip. Dimensions between them
    // without components get no label but keep their row slot.
    int32_t lastShown = -1;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!base.DimensionHasComponents(d))
            continue;
        if (firstShown < 0)
            firstShown = d;
        lastShown = d;
        // For example, with top 96 and first shown dimension 2, dimension 2's caption stands at 96
        // and dimension 4's at 130.
        rowLabel(top + kRowStep * (d - firstShown), caption(d + 1));
    }
    if (firstShown >= 0) {
        // With top 96 and firstShown 2, stripTop is 96 − 34 = 62, so dimension d's strip row falls
        // at 62 + 17·d.
        const int32_t stripTop = top - kRowStep * firstShown;
        selectionRows->ResetFullStrip(Rect{int16_t(stripTop), rowsLeft, int16_t(stripTop + 12), rowsRight});
        for (int32_t d = firstShown; d <= lastShown; ++d) {
            if (ComponentSelectorRow* row = selectionRows->FullRow(d))
                selectionRowControls.push_back(row);
        }
        // Advances past every slot from firstShown to lastShown, including those without
        // components.
        top += kRowStep * (lastShown - firstShown + 1);
    }
    // Loads only after every row exists, so each row shows the selection's stored texts.
    selectionRows->Load(rowsSelection.get());
    // Registered last, once every row (dates, texts, subset, values, strip) has been collected.
    for (Control* row : selectionRowControls)
        OnPage(SaveSetupPage::Selection, row);

    // Stands 7 below the last row. Its three items are kFilterTexts, and the chosen index is
    // stored as the filter level.
    auto* filter = OnPage(SaveSetupPage::Selection, new PopupButton(*pageList, OriginSize{int16_t(top + 7), 10, 15, 170},
                                                                    savesetup_item::kFilterLevel, 3, 0, true));
    filter->SetTitle(text::kSaveFilterLabel);
    callbacks.OnDescribe(filter, [](int32_t item) -> const char* {
        return item >= 0 && item < 3 ? LoadText(kFilterTexts[size_t(item)]) : nullptr;
    });
    callbacks.OnChoose(filter, [this, filter] { working.SetFilterLevel(filter->CurrentItem()); });
    // 22 below the filter popup; hidden with the SIE format.
    auto* linesOnly = OnPage(SaveSetupPage::Selection,
                             new CheckBox(*pageList, OriginSize{int16_t(top + 29), 10, 14, BoxWidth(10)},
                                          savesetup_item::kTemplateLinesOnly, true),
                             kNotSie);
    linesOnly->SetLabel(text::kSaveTemplateLinesOnly);
    callbacks.OnChange(linesOnly, [this, linesOnly] { working.SetTemplateLinesOnly(linesOnly->Value()); });
}

// Returns early until BuildSelectionPage has made rowsSelection.
void SaveSetupWindow::CaptureSelection()
{
    if (rowsSelection == nullptr)
        return;
    // A setup without a selection keeps none while the rows restrict nothing.
    if (working.CardSelection() == nullptr) {
        // A throwaway capture tests whether the rows restrict anything. Only then is a selection
        // created in the setup, so an untouched setup keeps none.
        SelectionTexts captured(base);
        captured.Capture(*rowsSelection);
        if (!captured.IsRestricted())
            return;
    }
    // From here a setup that already has a selection always recaptures it, even when the rows no
    // longer restrict anything.
    working.EditCardSelection(base).Capture(*rowsSelection);
}

// Commits the focused control's pending edit first, so that its text reaches rowsSelection before
// the capture reads it.
void SaveSetupWindow::SettleEdit()
{
    if (Control* focused = FocusedControl())
        focused->CommitEdit();
    CaptureSelection();
}

CommandTarget* SaveSetupWindow::FormatControlText(String& text, Control& control)
{
    // The strip rows get the first chance; if they format the text, the selection is recaptured at
    // once.
    if (selectionRows != nullptr && selectionRows->FormatControlText(text, control)) {
        CaptureSelection();
        return this;
    }
    if (const auto at = std::find(valueFields.begin(), valueFields.end(), &control); at != valueFields.end()) {
        // The field's place in valueFields gives the value index passed to SetValueText.
        rowsSelection->SetValueText(int32_t(at - valueFields.begin()), text);
        CaptureSelection();
        return this;
    }
    // Controls that neither the strip nor the value fields own fall back to the base window.
    return DocumentWindow::FormatControlText(text, control);
}

void SaveSetupWindow::BuildTemplatesPage()
{
    // The same left as the name page's field: both pages share templatesLabel, measured over both
    // labels.
    const int16_t fieldLeft = int16_t(11 + layout.templatesLabel + 5);
    OnPage(SaveSetupPage::Templates,
           Label(*pageList, OriginSize{12, 11, 14, layout.templatesLabel}, text::kSaveTemplateFilterLabel));
    // Its text reaches the setup through TargetChanged, trimmed and cut to 4000 characters.
    templateFilterField = OnPage(SaveSetupPage::Templates, new TextField(*pageList, OriginSize{12, fieldLeft, 24, 200},
                                                                         savesetup_item::kTemplateFilter, true, true));
    auto* open = OnPage(SaveSetupPage::Templates, new CheckBox(*pageList, OriginSize{48, 11, 14, BoxWidth(11)},
                                                               savesetup_item::kOpenTemplatesOnly, true));
    open->SetLabel(text::kSaveOpenTemplatesOnly);
    // Like the other check boxes, LoadControls sets it by id through pageControls.
    callbacks.OnChange(open, [this, open] { working.SetOpenTemplatesOnly(open->Value()); });
}

void SaveSetupWindow::BuildOrderPage()
{
    // 18 pixels per dimension plus 24 for the title and margins, never over 579. For example, 8
    // dimensions give 168.
    const int16_t groupHeight = int16_t(std::min(579, 18 * int32_t(kDimensionCount) + 24));
    // Each group as wide as its popups, 6 pixels inside it; the second 37 pixels right of the first.
    const int16_t orderWidth = int16_t(layout.orderPopup + 14);
    // Must match orderRight in MeasureSaveSetupLayout, which uses kGroupInside and kGroupGap for
    // the same 14 and 37.
    const int16_t referenceLeft = int16_t(10 + orderWidth + 37);
    auto* order =
        OnPage(SaveSetupPage::Order, new GroupBox(*pageList, OriginSize{16, 10, groupHeight, orderWidth}, 159, true));
    order->SetTitle(text::kSaveOrderGroup);
    auto* reference = OnPage(SaveSetupPage::Order, new GroupBox(*pageList, OriginSize{16, referenceLeft, groupHeight,
                                                                                         int16_t(layout.referencePopup + 14)},
                                                                160, true));
    reference->SetTitle(text::kSaveReferenceGroup);
    // Only dimensions 1 and up get an order popup, so orderPopups[0] is left without one and
    // LoadControls tests it. Each popup starts with one item until LoadControls sets the count.
    for (int32_t i = 1; i < int32_t(kDimensionCount); ++i) {
        auto* popup = new PopupButton(*order, OriginSize{int16_t(6 + 18 * (i - 1)), 6, 15, layout.orderPopup}, i, 1, 0, true);
        popup->SetTitle(text::kDimensionName0 + i);
        // Item 0 is "-", and item k is dimension k − 1's name, kept in the shared describedText.
        callbacks.OnDescribe(popup, [this](int32_t item) -> const char* {
            if (item == 0)
                return "-";
            describedText = DimensionName(base, item - 1);
            return describedText.c_str();
        });
        // Item 0 shows no dimension there, item k the dimension k - 1 (its own dimension stored as 0).
        callbacks.OnChoose(popup, [this, popup, i] { working.SetDimensionOrderEntry(i, popup->CurrentItem() - 1); });
        // Carries dimension i, so UpdateVisibility hides the popup when i is not below the number
        // of dimensions in use.
        pageControls.push_back({popup, SaveSetupPage::Order, kNotSie, i});
        orderPopups[size_t(i)] = popup;
    }
    // subspan(1) skips entry 0, which has no popup.
    AlignPopupTitles(std::span<PopupButton* const>(orderPopups).subspan(1));
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        // Rows 18 apart inside the reference group. The three items are code, host and text, and
        // the chosen index is stored as the reference mode.
        auto* popup = new PopupButton(*reference, OriginSize{int16_t(6 + 18 * d), 6, 15, layout.referencePopup}, 0, 3, 0, true);
        popup->SetLabelWidth(layout.referenceTitle);
        callbacks.OnDescribe(popup, [](int32_t item) -> const char* {
            return item >= 0 && item < 3 ? LoadText(kReferenceTexts[size_t(item)]) : nullptr;
        });
        callbacks.OnChoose(popup, [this, popup, d] { working.SetCardsReferenceMode(d, popup->CurrentItem()); });
        pageControls.push_back({popup, SaveSetupPage::Order, kNotSie, d});
        referencePopups[size_t(d)] = popup;
    }
}

void SaveSetupWindow::BuildNamePage()
{
    const int16_t fieldLeft = int16_t(11 + layout.templatesLabel + 5);
    // The buttons stand 114 right of the field, stacked 28 apart (tops 54 and 82), as
    // templatesRight measured.
    const int16_t buttonsLeft = int16_t(fieldLeft + 114);
    OnPage(SaveSetupPage::Name, Label(*pageList, OriginSize{12, 11, 14, layout.templatesLabel}, text::kSaveSetupNameLabel));
    nameField = OnPage(SaveSetupPage::Name,
                       new TextField(*pageList, OriginSize{12, fieldLeft, 12, 210}, savesetup_item::kName, true, true));
    storeButton = callbacks.OnCommand(
        OnPage(SaveSetupPage::Name,
               new PushButton(*pageList, OriginSize{54, buttonsLeft, 20, layout.nameButton}, savesetup_item::kStore)),
        [this] { (void)StoreSetup(); });
    storeButton->SetLabel(text::kSaveTemplateButton);
    deleteButton = callbacks.OnCommand(
        OnPage(SaveSetupPage::Name,
               new PushButton(*pageList, OriginSize{82, buttonsLeft, 20, layout.nameButton}, savesetup_item::kDelete)),
        [this] { DeleteStoredSetup(); });
    deleteButton->SetLabel(text::kDeleteTemplateButton);
}

void SaveSetupWindow::LoadControls()
{
    // While loading is above zero, ControlChanged, PopupNotify and TargetChanged ignore the
    // notifications that setting values raises, so loading never writes back into working. A
    // counter lets loads nest.
    ++loading;
    const bool sie = working.Format() == kSaveFormatSie;
    // The format popup is not matched by id in the loop below; its item comes from ItemOfFormat.
    formatPopup->SelectItem(ItemOfFormat(working.Format()), 0);
    // Four controls have no member of their own and are found here by control id.
    for (const PageControl& entry : pageControls) {
        if (entry.control->ControlId() == savesetup_item::kCompress)
            static_cast<CheckBox*>(entry.control)->SetValue(working.Compress());
        else if (entry.control->ControlId() == savesetup_item::kFilterLevel)
            static_cast<PopupButton*>(entry.control)->SelectItem(working.FilterLevel(), 0);
        else if (entry.control->ControlId() == savesetup_item::kTemplateLinesOnly)
            static_cast<CheckBox*>(entry.control)->SetValue(working.TemplateLinesOnly());
        else if (entry.control->ControlId() == savesetup_item::kOpenTemplatesOnly)
            static_cast<CheckBox*>(entry.control)->SetValue(working.OpenTemplatesOnly());
    }
    for (int32_t s = 0; s < kSaveSectionCount; ++s)
        sectionBoxes[size_t(s)]->SetValue(working.SavesSection(SaveSection(s)));
    for (size_t i = 0; i < std::size(kSieTextOrder); ++i) {
        // A missing text shows as an empty field.
        ConstHeapText text = working.GetSieText(kSieTextOrder[i]);
        sieTextFields[i]->SetText(text != nullptr ? text : "");
    }
    ConstHeapText filter = working.TemplateFilterText();
    templateFilterField->SetText(filter != nullptr ? filter : "");
    // Dimensions 0 to the last in use.
    const int32_t inUse = base.DimsInUse() + 1;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        PopupButton* mode = modePopups[size_t(d)];
        mode->SetTitleText(DimensionName(base, d));
        mode->SelectItem(sie ? working.SieSaveMode(d) : working.DimensionSaveMode(d), 0);
        siePopups[size_t(d)]->SelectItem(SieDimensionItem(working.SieDimension(d)), 0);
        referencePopups[size_t(d)]->SetTitleText(DimensionName(base, d));
        referencePopups[size_t(d)]->SelectItem(working.CardsReferenceMode(d), 0);
        // Entry 0 has no order popup and is skipped.
        if (PopupButton* order = orderPopups[size_t(d)]) {
            order->SetItemCount(1 + inUse);
            const int32_t entry = working.DimensionOrderEntry(d);
            // A negative entry shows "-". An entry of 0 shows the popup's own dimension d, and any
            // other entry e shows item e + 1. For example, on dimension 2, entry 0 selects item 3
            // and entry 1 selects item 2.
            order->SelectItem(entry < 0 ? 0 : (entry == 0 ? d : entry) + 1, 0);
        }
    }
    // The dimensions' names title the popups: their lists line up after the longest.
    AlignPopupTitles(modePopups);
    AlignPopupTitles(referencePopups);
    // Decremented before UpdateNameButtons, which then sets the buttons from the name field and
    // the shown setup.
    --loading;
    UpdateNameButtons();
}

void SaveSetupWindow::UpdateVisibility()
{
    // The format alone picks the conditions; UpdateVisibility must run again after it changes.
    const bool sie = working.Format() == kSaveFormatSie;
    const bool container = working.Format() == kSaveFormatContainerN || working.Format() == kSaveFormatContainerB;
    const int32_t inUse = base.DimsInUse() + 1;
    for (const PageControl& entry : pageControls) {
        bool shown = entry.page == page;
        if (entry.condition == kSieOnly)
            shown = shown && sie;
        else if (entry.condition == kNotSie)
            shown = shown && !sie;
        else if (entry.condition == kContainerOnly)
            shown = shown && container;
        // Only entries made with a dimension (mode, SIE, order and reference popups) are hidden
        // past the dimensions in use.
        if (entry.dimension >= 0)
            shown = shown && entry.dimension < inUse;
        entry.control->SetVisible(shown);
        // Only the mode and SIE popups carry a dimension on the Dimensions page, so the cast
        // holds. They stay visible up to inUse but are disabled for a dimension the base does not
        // use.
        if (entry.dimension >= 0 && entry.page == SaveSetupPage::Dimensions)
            static_cast<PopupButton*>(entry.control)->SetEnabled(base.IsDimensionInUse(entry.dimension));
    }
}

void SaveSetupWindow::UpdateNameButtons()
{
    // Returns early if BuildNamePage has not yet made the buttons.
    if (storeButton == nullptr)
        return;
    // Store needs a name that is not empty after trimming and cutting to 63 characters; delete
    // needs a stored setup to be shown.
    storeButton->SetEnabled(!TrimAndCut(nameField->Text(), 63).empty());
    deleteButton->SetEnabled(ShownSetup() != nullptr);
}

CommandTarget* SaveSetupWindow::ControlChanged(Control& control)
{
    // During LoadControls the change callbacks are skipped and the base window handles the change.
    if (loading == 0 && callbacks.Changed(control))
        return this;
    return DocumentWindow::ControlChanged(control);
}

CommandTarget* SaveSetupWindow::ControlCommand(Control& control)
{
    // Commands are not held back while loading.
    if (callbacks.Command(control))
        return this;
    return DocumentWindow::ControlCommand(control);
}

CommandTarget* SaveSetupWindow::PopupNotify(PopupItemRecord& record)
{
    // Choices made while loading are swallowed, so the base window sees none of them. Describe
    // requests still pass, so popups can draw their item texts.
    if (record.kind == PopupItemKind::Chosen && loading > 0)
        return this;
    if (callbacks.Popup(record))
        return this;
    return DocumentWindow::PopupNotify(record);
}

CommandTarget* SaveSetupWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    // subsetRow is tested for non-null first, so a base without subsets never matches a null
    // target here.
    if (loading == 0 && code == kTextReformatted && target != nullptr && target == subsetRow) {
        // The row compiled its text into the selection's formula (and reported what it left out);
        // the selection keeps the text too, which is what the setup stores.
        String formula;
        // The selection keeps the row's current text, which it stores with the setup.
        formula.AssignBytes(subsetRow->Text());
        rowsSelection->SetSubsetText(formula, OperandReport::Quiet);
    }
    // Every selection row, the subset row included, recaptures the selection after reformatting.
    // For the subset row this runs after its text has been copied in above.
    if (loading == 0 && code == kTextReformatted &&
        std::find(selectionRowControls.begin(), selectionRowControls.end(), target) != selectionRowControls.end())
        CaptureSelection();
    if (loading == 0 && (code == kTextChanged || code == kTextCommitted)) {
        if (target == nameField) {
            UpdateNameButtons();
        } else if (target == templateFilterField) {
            // The filter text is trimmed and cut to 4000 characters before it is stored.
            working.SetTemplateFilterText(TrimAndCut(templateFilterField->Text(), 4000).c_str());
        } else {
            for (size_t i = 0; i < sieTextFields.size(); ++i) {
                if (target == sieTextFields[i]) {
                    // Trimmed at the end only: a leading blank may be meant.
                    std::string text(sieTextFields[i]->Text());
                    // Only trailing spaces are removed, one at a time from the end.
                    while (!text.empty() && text.back() == ' ')
                        text.pop_back();
                    working.SetSieText(kSieTextOrder[i], text.c_str());
                }
            }
        }
    }
    // Every notification is then passed on to the base window, whether or not it was handled here.
    return DocumentWindow::TargetChanged(target, code);
}

}  // namespace vek
