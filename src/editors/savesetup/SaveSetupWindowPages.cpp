// SaveSetupWindow's pages: the controls of each page, what they set in the working copy, and which of
// them the format and the base's dimensions show.
#include <algorithm>
#include <iterator>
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
constexpr int32_t kSieOnly = 1;
constexpr int32_t kNotSie = -1;
constexpr int32_t kContainerOnly = 2;

// The format popup's items stand for these formats.
constexpr int32_t kFormatOfItem[] = {kSaveFormatContainerN, kSaveFormatContainerB, kSaveFormatText, kSaveFormatSie};

int32_t ItemOfFormat(int32_t format)
{
    if (format == kSaveFormatContainerB)
        return 1;
    if (format == kSaveFormatText || format == 7)
        return 2;
    if (format == kSaveFormatSie)
        return 3;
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
    int16_t left;
    int16_t top;
};
constexpr SectionPlace kSectionPlaces[kSaveSectionCount] = {
    {11, 7},   {11, 23},  {11, 39},  {11, 55},  // characters, password, web users, base options
    {180, 7},  {180, 23}, {180, 39}, {180, 55},  // save setups, import setups, time scales, macros
    {11, 85},  {11, 101}, {11, 117},             // dimensions, cards, subsets
    {180, 85}, {180, 101},                       // templates, defaults
};
// The SIE texts of fields 52-55, in their order.
constexpr SieText kSieTextOrder[] = {SieText::RC, SieText::RO, SieText::RV, SieText::RN};
constexpr int32_t kSieTextLabels[] = {text::kSieCompanyLabel, text::kSieOrganisationLabel, text::kSieSeriesLabel,
                                      text::kSieNoteLabel};
constexpr SieFlag kSieGroupFlags[] = {SieFlag::Rk, SieFlag::Rd, SieFlag::Rv};
constexpr int32_t kSieGroupTexts[] = {text::kSieWriteAccounts, text::kSieWriteDimensions, text::kSieWriteVouchers};
// The reference popups' items, in "CHT" order: code, host, text.
constexpr int32_t kReferenceTexts[] = {text::kComponentCodeColumn, text::kComponentHostColumn,
                                       text::kComponentTextColumn};
constexpr int32_t kFilterTexts[] = {text::kBaseInfoCards, text::kBaseInfoGroups, text::kBaseInfoLines};

std::string DimensionName(const Base& base, int32_t d)
{
    String name;
    base.DimensionPluralName(d, name);
    return std::string(name.View());
}

StaticText* Label(Pane& enclosure, const OriginSize& frame, int32_t textId)
{
    auto* label = new StaticText(enclosure, frame, true);
    label->SetTextById(textId);
    return label;
}

}  // namespace

template <class C>
C* SaveSetupWindow::OnPage(SaveSetupPage shown, C* control, int32_t condition)
{
    pageControls.push_back({control, shown, condition, -1});
    return control;
}

void SaveSetupWindow::BuildPages()
{
    const int32_t height = Bounds().Height();
    pageList = new TabControl(*this, OriginSize{27, 15, ClampCoordinate(height - 77), 394}, savesetup_item::kPageList,
                              kSaveSetupPageCount, 0, true);
    runButton = callbacks.OnCommand(
        new PushButton(*this, OriginSize{ClampCoordinate(height - 34), 270, 20, 110}, savesetup_item::kRunSave),
        [this] { (void)RunSave(); });
    runButton->SetLabelText((std::string(LoadText(text::kSaveSetupRun)) + "…").c_str());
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
    formatPopup = callbacks.OnDescribe(
        callbacks.OnChoose(OnPage(SaveSetupPage::Format, new PopupButton(*pageList, OriginSize{9, 11, 15, 160},
                                                                         savesetup_item::kFormat, 4, 0, true)),
                           [this] { SetFormat(kFormatOfItem[size_t(std::clamp(formatPopup->CurrentItem(), 0, 3))]); }),
        [](int32_t item) -> const char* {
            constexpr int32_t kTexts[] = {text::kSaveFormatBase, text::kStatusContainerFile, text::kStatusTextFile};
            return item >= 0 && item < 3 ? LoadText(kTexts[size_t(item)]) : item == 3 ? "SIE 4" : nullptr;
        });
    formatPopup->SetTitle(text::kSaveFormatLabel);
    auto* compress = OnPage(SaveSetupPage::Format,
                            new CheckBox(*pageList, OriginSize{29, 11, 14, 300}, savesetup_item::kCompress, true),
                            kContainerOnly);
    compress->SetLabel(text::kSaveCompress);
    callbacks.OnChange(compress, [this, compress] { working.SetCompress(compress->Value()); });
}

void SaveSetupWindow::BuildSectionsPage()
{
    for (int32_t s = 0; s < kSaveSectionCount; ++s) {
        const SectionPlace& place = kSectionPlaces[size_t(s)];
        auto* box = OnPage(SaveSetupPage::Sections,
                           new CheckBox(*pageList, OriginSize{place.top, place.left, 14, 160},
                                        savesetup_item::kFirstSection + s, true),
                           kNotSie);
        box->SetLabel(kSectionTexts[size_t(s)]);
        const auto section = SaveSection(s);
        callbacks.OnChange(box, [this, box, section] { working.SetSavesSection(section, box->Value()); });
        sectionBoxes[size_t(s)] = box;
    }
    auto* fresh = callbacks.OnCommand(
        OnPage(SaveSetupPage::Sections,
               new PushButton(*pageList, OriginSize{164, 270, 20, 85}, savesetup_item::kFreshSections), kNotSie),
        [this] { SetSectionsOfFreshSetup(); });
    fresh->SetLabel(text::kSaveSectionsFresh);
    auto* none = callbacks.OnCommand(
        OnPage(SaveSetupPage::Sections,
               new PushButton(*pageList, OriginSize{192, 270, 20, 85}, savesetup_item::kClearSections), kNotSie),
        [this] { ClearSections(); });
    none->SetLabel(text::kSaveSectionsNone);

    for (size_t i = 0; i < std::size(kSieTextOrder); ++i) {
        const int16_t top = int16_t(12 + 21 * i);
        OnPage(SaveSetupPage::Sections, Label(*pageList, OriginSize{top, 11, 14, 85}, kSieTextLabels[i]), kSieOnly);
        sieTextFields.push_back(OnPage(SaveSetupPage::Sections,
                                       new TextField(*pageList, OriginSize{top, 100, 12, 120},
                                                     savesetup_item::kFirstSieText + int32_t(i), true, true),
                                       kSieOnly));
    }
    auto addSieFlag = [this](Pane& enclosure, const OriginSize& frame, int32_t id, SieFlag flag, int32_t textId) {
        auto* box = OnPage(SaveSetupPage::Sections, new CheckBox(enclosure, frame, id, true), kSieOnly);
        box->SetLabel(textId);
        callbacks.OnChange(box, [this, box, flag] { working.SetSieFlag(flag, box->Value()); });
        return box;
    };
    addSieFlag(*pageList, OriginSize{120, 11, 14, 350}, 56, SieFlag::Rr, text::kSieRegistrationDates);
    addSieFlag(*pageList, OriginSize{141, 11, 14, 350}, 57, SieFlag::Ru, text::kSieCodesWithoutHost);
    auto* group = OnPage(SaveSetupPage::Sections, new GroupBox(*pageList, OriginSize{20, 254, 64, 110}, 58, true),
                         kSieOnly);
    group->SetTitle(text::kSieWriteGroup);
    for (size_t i = 0; i < std::size(kSieGroupFlags); ++i)
        addSieFlag(*group, OriginSize{int16_t(6 + 19 * i), 6, 14, 98}, 0, kSieGroupFlags[i], kSieGroupTexts[i]);
}

void SaveSetupWindow::BuildDimensionsPage()
{
    OnPage(SaveSetupPage::Dimensions, Label(*pageList, OriginSize{5, 70, 14, 200}, text::kSaveDimensionsLabel));
    OnPage(SaveSetupPage::Dimensions, Label(*pageList, OriginSize{5, 160, 14, 200}, text::kSieDimensionLabel), kSieOnly);
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        const int16_t top = int16_t(20 + 18 * d);
        auto* mode = new PopupButton(*pageList, OriginSize{top, 10, 15, 140}, savesetup_item::kFirstDimensionMode + d,
                                     4, 0, true);
        callbacks.OnDescribe(mode, [](int32_t item) -> const char* {
            return item >= 0 && item < 4 ? LoadText(text::kBaseInfoComponents + item) : nullptr;
        });
        callbacks.OnChoose(mode, [this, mode, d] {
            if (working.Format() == kSaveFormatSie)
                working.SetSieSaveMode(d, mode->CurrentItem());
            else
                working.SetDimensionSaveMode(d, mode->CurrentItem());
        });
        mode->SetLabelWidth(60);
        pageControls.push_back({mode, SaveSetupPage::Dimensions, kAlways, d});
        modePopups[size_t(d)] = mode;

        auto* sie = new PopupButton(*pageList, OriginSize{top, 160, 15, 120}, savesetup_item::kFirstSieDimension + d,
                                    kSieDimensionItemCount, 0, true);
        callbacks.OnDescribe(sie, [this](int32_t item) -> const char* {
            describedText = SieDimensionItemText(item);
            return describedText.empty() ? nullptr : describedText.c_str();
        });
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
    if (const SelectionTexts* kept = working.CardSelection())
        rowsSelection->ApplyTexts(*kept);
    selectionRows = std::make_unique<DimensionStripRows>(*pageList, base);
    auto rowLabel = [this](int32_t top, const std::string& text) {
        auto* label = new StaticText(*pageList, OriginSize{int16_t(top), 10, 14, 86}, true);
        label->SetTextString(text.c_str());
        OnPage(SaveSetupPage::Selection, label);
    };
    auto caption = [this](int32_t code) {
        String text;
        base.GetFieldCaption(code, text);
        return std::string(text.View());
    };
    constexpr int32_t kRowStep = 17;
    constexpr int16_t kRowsLeft = 100;
    constexpr int16_t kRowsRight = 380;
    int32_t top = 7;
    rowLabel(top, LoadText(text::kCardIdColumn));
    selectionRows->CreateDateRows(Rect{int16_t(top), kRowsLeft, int16_t(top + 12), kRowsRight}, text::kFromDate);
    for (int32_t i = 0; i < 2; ++i)
        selectionRowControls.push_back(selectionRows->DateRow(i));
    top += 2 * kRowStep;
    for (int32_t code : {65, 66, text::kNotesCaption})
        rowLabel(top + kRowStep * int32_t(selectionRowControls.size() - 2), caption(code));
    selectionRows->CreateTextRows(Rect{int16_t(top), kRowsLeft, int16_t(top + 12), kRowsRight});
    for (int32_t i = 0; i < 3; ++i)
        selectionRowControls.push_back(selectionRows->TextRow(StripTextRow(i)));
    top += 3 * kRowStep + 4;
    // The subset condition, when the base has a subset it could name, and a value condition per value
    // field, labelled by the field's name.
    auto rowFrame = [](int32_t rowTop) {
        return OriginSize{int16_t(rowTop), kRowsLeft, 12, int16_t(kRowsRight - kRowsLeft)};
    };
    if (base.Subsets().Count() > 0) {
        rowLabel(top, LoadText(text::kSubsetCondition));
        subsetRow = new SubsetSelectorRow(*pageList, rowFrame(top), kStripSubsetItem);
        subsetRow->SetFormula(&rowsSelection->Formula());
        selectionRowControls.push_back(subsetRow);
        top += kRowStep;
    }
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
    int32_t lastShown = -1;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!base.DimensionHasComponents(d))
            continue;
        if (firstShown < 0)
            firstShown = d;
        lastShown = d;
        rowLabel(top + kRowStep * (d - firstShown), caption(d + 1));
    }
    if (firstShown >= 0) {
        const int32_t stripTop = top - kRowStep * firstShown;
        selectionRows->ResetFullStrip(Rect{int16_t(stripTop), kRowsLeft, int16_t(stripTop + 12), kRowsRight});
        for (int32_t d = firstShown; d <= lastShown; ++d) {
            if (ComponentSelectorRow* row = selectionRows->FullRow(d))
                selectionRowControls.push_back(row);
        }
        top += kRowStep * (lastShown - firstShown + 1);
    }
    selectionRows->Load(rowsSelection.get());
    for (Control* row : selectionRowControls)
        OnPage(SaveSetupPage::Selection, row);

    auto* filter = OnPage(SaveSetupPage::Selection, new PopupButton(*pageList, OriginSize{int16_t(top + 7), 10, 15, 170},
                                                                    savesetup_item::kFilterLevel, 3, 0, true));
    filter->SetTitle(text::kSaveFilterLabel);
    callbacks.OnDescribe(filter, [](int32_t item) -> const char* {
        return item >= 0 && item < 3 ? LoadText(kFilterTexts[size_t(item)]) : nullptr;
    });
    callbacks.OnChoose(filter, [this, filter] { working.SetFilterLevel(filter->CurrentItem()); });
    auto* linesOnly = OnPage(SaveSetupPage::Selection,
                             new CheckBox(*pageList, OriginSize{int16_t(top + 29), 10, 14, 300},
                                          savesetup_item::kTemplateLinesOnly, true),
                             kNotSie);
    linesOnly->SetLabel(text::kSaveTemplateLinesOnly);
    callbacks.OnChange(linesOnly, [this, linesOnly] { working.SetTemplateLinesOnly(linesOnly->Value()); });
}

void SaveSetupWindow::CaptureSelection()
{
    if (rowsSelection == nullptr)
        return;
    // A setup without a selection keeps none while the rows restrict nothing.
    if (working.CardSelection() == nullptr) {
        SelectionTexts captured(base);
        captured.Capture(*rowsSelection);
        if (!captured.IsRestricted())
            return;
    }
    working.EditCardSelection(base).Capture(*rowsSelection);
}

void SaveSetupWindow::SettleEdit()
{
    if (Control* focused = FocusedControl())
        focused->CommitEdit();
    CaptureSelection();
}

CommandTarget* SaveSetupWindow::FormatControlText(String& text, Control& control)
{
    if (selectionRows != nullptr && selectionRows->FormatControlText(text, control)) {
        CaptureSelection();
        return this;
    }
    if (const auto at = std::find(valueFields.begin(), valueFields.end(), &control); at != valueFields.end()) {
        rowsSelection->SetValueText(int32_t(at - valueFields.begin()), text);
        CaptureSelection();
        return this;
    }
    return DocumentWindow::FormatControlText(text, control);
}

void SaveSetupWindow::BuildTemplatesPage()
{
    OnPage(SaveSetupPage::Templates, Label(*pageList, OriginSize{12, 11, 14, 130}, text::kSaveTemplateFilterLabel));
    templateFilterField = OnPage(SaveSetupPage::Templates, new TextField(*pageList, OriginSize{12, 146, 24, 200},
                                                                         savesetup_item::kTemplateFilter, true, true));
    auto* open = OnPage(SaveSetupPage::Templates,
                        new CheckBox(*pageList, OriginSize{48, 11, 14, 240}, savesetup_item::kOpenTemplatesOnly, true));
    open->SetLabel(text::kSaveOpenTemplatesOnly);
    callbacks.OnChange(open, [this, open] { working.SetOpenTemplatesOnly(open->Value()); });
}

void SaveSetupWindow::BuildOrderPage()
{
    const int16_t groupHeight = int16_t(std::min(579, 18 * int32_t(kDimensionCount) + 24));
    auto* order = OnPage(SaveSetupPage::Order, new GroupBox(*pageList, OriginSize{16, 10, groupHeight, 158}, 159, true));
    order->SetTitle(text::kSaveOrderGroup);
    auto* reference =
        OnPage(SaveSetupPage::Order, new GroupBox(*pageList, OriginSize{16, 205, groupHeight, 158}, 160, true));
    reference->SetTitle(text::kSaveReferenceGroup);
    for (int32_t i = 1; i < int32_t(kDimensionCount); ++i) {
        auto* popup = new PopupButton(*order, OriginSize{int16_t(6 + 18 * (i - 1)), 6, 15, 144}, i, 1, 0, true);
        popup->SetTitle(text::kDimensionName0 + i);
        callbacks.OnDescribe(popup, [this](int32_t item) -> const char* {
            if (item == 0)
                return "-";
            describedText = DimensionName(base, item - 1);
            return describedText.c_str();
        });
        // Item 0 shows no dimension there, item k the dimension k - 1 (its own dimension stored as 0).
        callbacks.OnChoose(popup, [this, popup, i] { working.SetDimensionOrderEntry(i, popup->CurrentItem() - 1); });
        pageControls.push_back({popup, SaveSetupPage::Order, kNotSie, i});
        orderPopups[size_t(i)] = popup;
    }
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        auto* popup = new PopupButton(*reference, OriginSize{int16_t(6 + 18 * d), 6, 15, 144}, 0, 3, 0, true);
        popup->SetLabelWidth(60);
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
    OnPage(SaveSetupPage::Name, Label(*pageList, OriginSize{12, 11, 14, 130}, text::kSaveSetupNameLabel));
    nameField = OnPage(SaveSetupPage::Name,
                       new TextField(*pageList, OriginSize{12, 146, 12, 210}, savesetup_item::kName, true, true));
    storeButton = callbacks.OnCommand(
        OnPage(SaveSetupPage::Name, new PushButton(*pageList, OriginSize{54, 260, 20, 100}, savesetup_item::kStore)),
        [this] { (void)StoreSetup(); });
    storeButton->SetLabel(text::kSaveTemplateButton);
    deleteButton = callbacks.OnCommand(
        OnPage(SaveSetupPage::Name, new PushButton(*pageList, OriginSize{82, 260, 20, 100}, savesetup_item::kDelete)),
        [this] { DeleteStoredSetup(); });
    deleteButton->SetLabel(text::kDeleteTemplateButton);
}

void SaveSetupWindow::LoadControls()
{
    ++loading;
    const bool sie = working.Format() == kSaveFormatSie;
    formatPopup->SelectItem(ItemOfFormat(working.Format()), 0);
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
        ConstHeapText text = working.GetSieText(kSieTextOrder[i]);
        sieTextFields[i]->SetText(text != nullptr ? text : "");
    }
    ConstHeapText filter = working.TemplateFilterText();
    templateFilterField->SetText(filter != nullptr ? filter : "");
    const int32_t inUse = base.DimsInUse();
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        PopupButton* mode = modePopups[size_t(d)];
        mode->SetTitleText(DimensionName(base, d));
        mode->SelectItem(sie ? working.SieSaveMode(d) : working.DimensionSaveMode(d), 0);
        siePopups[size_t(d)]->SelectItem(SieDimensionItem(working.SieDimension(d)), 0);
        referencePopups[size_t(d)]->SetTitleText(DimensionName(base, d));
        referencePopups[size_t(d)]->SelectItem(working.CardsReferenceMode(d), 0);
        if (PopupButton* order = orderPopups[size_t(d)]) {
            order->SetItemCount(1 + inUse);
            const int32_t entry = working.DimensionOrderEntry(d);
            order->SelectItem(entry < 0 ? 0 : (entry == 0 ? d : entry) + 1, 0);
        }
    }
    --loading;
    UpdateNameButtons();
}

void SaveSetupWindow::UpdateVisibility()
{
    const bool sie = working.Format() == kSaveFormatSie;
    const bool container = working.Format() == kSaveFormatContainerN || working.Format() == kSaveFormatContainerB;
    const int32_t inUse = base.DimsInUse();
    for (const PageControl& entry : pageControls) {
        bool shown = entry.page == page;
        if (entry.condition == kSieOnly)
            shown = shown && sie;
        else if (entry.condition == kNotSie)
            shown = shown && !sie;
        else if (entry.condition == kContainerOnly)
            shown = shown && container;
        if (entry.dimension >= 0)
            shown = shown && entry.dimension < inUse;
        entry.control->SetVisible(shown);
        if (entry.dimension >= 0 && entry.page == SaveSetupPage::Dimensions)
            static_cast<PopupButton*>(entry.control)->SetEnabled(base.IsDimensionInUse(entry.dimension));
    }
}

void SaveSetupWindow::UpdateNameButtons()
{
    if (storeButton == nullptr)
        return;
    storeButton->SetEnabled(!TrimAndCut(nameField->Text(), 63).empty());
    deleteButton->SetEnabled(ShownSetup() != nullptr);
}

CommandTarget* SaveSetupWindow::ControlChanged(Control& control)
{
    if (loading == 0 && callbacks.Changed(control))
        return this;
    return DocumentWindow::ControlChanged(control);
}

CommandTarget* SaveSetupWindow::ControlCommand(Control& control)
{
    if (callbacks.Command(control))
        return this;
    return DocumentWindow::ControlCommand(control);
}

CommandTarget* SaveSetupWindow::PopupNotify(PopupItemRecord& record)
{
    if (record.kind == PopupItemKind::Chosen && loading > 0)
        return this;
    if (callbacks.Popup(record))
        return this;
    return DocumentWindow::PopupNotify(record);
}

CommandTarget* SaveSetupWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    if (loading == 0 && code == kTextReformatted && target != nullptr && target == subsetRow) {
        // The row compiled its text into the selection's formula (and reported what it left out);
        // the selection keeps the text too, which is what the setup stores.
        String formula;
        formula.AssignBytes(subsetRow->Text());
        rowsSelection->SetSubsetText(formula, OperandReport::Quiet);
    }
    if (loading == 0 && code == kTextReformatted &&
        std::find(selectionRowControls.begin(), selectionRowControls.end(), target) != selectionRowControls.end())
        CaptureSelection();
    if (loading == 0 && (code == kTextChanged || code == kTextCommitted)) {
        if (target == nameField) {
            UpdateNameButtons();
        } else if (target == templateFilterField) {
            working.SetTemplateFilterText(TrimAndCut(templateFilterField->Text(), 4000).c_str());
        } else {
            for (size_t i = 0; i < sieTextFields.size(); ++i) {
                if (target == sieTextFields[i]) {
                    // Trimmed at the end only: a leading blank may be meant.
                    std::string text(sieTextFields[i]->Text());
                    while (!text.empty() && text.back() == ' ')
                        text.pop_back();
                    working.SetSieText(kSieTextOrder[i], text.c_str());
                }
            }
        }
    }
    return DocumentWindow::TargetChanged(target, code);
}

}  // namespace vek
