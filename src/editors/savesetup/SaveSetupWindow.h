// SaveSetupWindow: the editor of one save setup of a base, and where a save through it is run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/DocumentWindow.h"
#include "editors/NamedObjectEditor.h"
#include "files/setups/SaveSettings.h"
#include "gui/ControlCallbacks.h"

namespace vek {

class CheckBox;
class DimensionStripRows;
class FilePath;
class PopupButton;
class PushButton;
class SaveSetup;
class Selection;
class SubsetSelectorRow;
class TabControl;
class TextField;

// The pages of the window, the tabs of its page list.
enum class SaveSetupPage : int32_t {
    Format = 0,
    Sections = 1,  // the SIE texts and flags for the SIE format
    Dimensions = 2,
    Selection = 3,
    Templates = 4,
    Order = 5,
    Name = 6,
};
constexpr int32_t kSaveSetupPageCount = 7;

// Control ids of the window.
namespace savesetup_item {
constexpr int32_t kRunSave = -15;
constexpr int32_t kPageList = 0;
constexpr int32_t kFormat = 32;
constexpr int32_t kCompress = 33;
constexpr int32_t kName = 34;
constexpr int32_t kStore = 35;
constexpr int32_t kDelete = 36;
constexpr int32_t kFirstSection = 37;  // 37-49, in SaveSection order
constexpr int32_t kFreshSections = 50;
constexpr int32_t kClearSections = 51;
constexpr int32_t kFirstSieText = 52;  // 52-55: RC, RO, RV, RN
constexpr int32_t kFirstDimensionMode = 61;  // 61-92
constexpr int32_t kFirstSieDimension = 93;   // 93-124
constexpr int32_t kFilterLevel = 155;
constexpr int32_t kTemplateLinesOnly = 156;
constexpr int32_t kTemplateFilter = 157;
constexpr int32_t kOpenTemplatesOnly = 158;
}  // namespace savesetup_item

// The extension of a save in the format: "vkx" for the text format, "si" for SIE 4, else "vek".
const char* SaveFileExtension(int32_t format);
// Gives the path the format's extension when its name has none; a name with one is left alone.
void SetDefaultSaveExtension(FilePath& path, int32_t format);

// The items of an SIE dimension popup: "-" (none), "Konto" (the account, -1) and the SIE dimensions
// 1-50, with dividers between; the item of an SIE dimension number and back (0 for none or a divider).
constexpr int32_t kSieDimensionItemCount = 55;
int32_t SieDimensionItem(int32_t number);
int32_t SieDimensionOfItem(int32_t item);
// An item's text: empty for a divider.
std::string SieDimensionItemText(int32_t item);

// Where the pages' controls stand and how wide they are, from the texts they show in the language in
// force and the base's dimension names: a column, label or popup is as wide as its English layout or
// as its longest text needs, and the controls right of it move on. `pageWidth` is the room the widest
// page takes in the page list.
struct SaveSetupLayout {
    int16_t sectionColumn = 160;     // each of the two columns of section boxes
    int16_t sectionButton = 85;      // the defaults and none buttons
    int16_t formatPopup = 160;
    int16_t dimensionTitle = 60;     // the dimension popups' titles
    int16_t dimensionPopup = 140;
    int16_t selectionLabel = 86;     // the selection rows' captions
    int16_t templatesLabel = 130;    // the templates and name pages' labels
    int16_t orderTitle = 60;         // the order popups' titles ("Dimension 2")
    int16_t orderPopup = 144;
    int16_t referenceTitle = 60;     // the reference popups' titles (the dimensions' names)
    int16_t referencePopup = 144;
    int16_t nameButton = 100;
    int32_t pageWidth = 394;
};
SaveSetupLayout MeasureSaveSetupLayout(const Base& base);

// The save setup window (kind 17). It edits a working copy of a setup's settings page by page, in a
// page list whose tabs follow the format (for SIE 4 the second tab reads "SIE" and the template and
// order tabs are disabled). The base changes only when the setup is stored (the name page's button,
// or the close question of NamedObjectEditor). Its run button saves the base with the working copy to
// a file chosen in the save dialog; the base keeps its own file.
class SaveSetupWindow final : public DocumentWindow, public NamedObjectEditor {
public:
    // A setup of the base, or null for a new one made from the base's defaults.
    SaveSetupWindow(Base& base, SaveSetup* setup, WindowOpen flags);
    ~SaveSetupWindow() override;

    // Change 45 of the shown setup makes the window show a new one; 31 and 17 bring the dimension
    // popups up to date.
    void BaseChanged(const ChangeNotification& notification) override;
    int32_t CanClose(CloseMode mode) override;
    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* ControlCommand(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    CommandTarget* TabNotify(TabNotice& record) override;
    CommandTarget* TargetChanged(CommandTarget* target, int32_t code) override;
    // A committed row of the selection page goes into the working copy's card selection.
    CommandTarget* FormatControlText(String& text, Control& control) override;
    int32_t DeleteObjectCommand() const override;
    bool CanDeleteShownObject() const override { return setup != nullptr; }
    [[nodiscard]] bool DeleteShownObject() override;

    SaveSetup* ShownSetup() const { return setup; }
    const SaveSettings& Working() const { return working; }
    SaveSettings& Working() { return working; }
    SaveSetupPage Page() const { return page; }
    void ShowPage(SaveSetupPage shown);
    // Whether the tab of the page can be chosen, and its title.
    bool IsPageEnabled(SaveSetupPage shown) const;
    std::string PageTitle(SaveSetupPage shown) const;

    // --- Edits (what the controls do) --------------------------------------------------------------
    // One of 1, 2, 5, 12; the pages follow.
    void SetFormat(int32_t format);
    // The 13 section flags of a fresh setup of the base, or all off.
    void SetSectionsOfFreshSetup();
    void ClearSections();
    // Loads every control of every page from the working copy.
    void LoadControls();

    // The name page's Store: the setup stored under the name field's name, made unique (a new one
    // created); change 43 follows and the window takes the name as its title. False when memory ran
    // short.
    [[nodiscard]] bool StoreSetup();
    // The name page's Delete: the stored setup goes, and the window shows a new one.
    void DeleteStoredSetup();

    // Runs the save: the file (the save dialog asks for it when `chosen` is null) gets the format's
    // extension; a text save of a protected base asks first (4012 when it saves the password, then
    // the password itself). False when nothing was saved (cancelled, or the reason pending); 3877
    // is told, and nothing saved, for settings that keep lines the setup could not read.
    bool RunSave(const FilePath* chosen = nullptr);
    const FilePath& File() const;

    TextField& NameField() const { return *nameField; }
    PopupButton& FormatPopup() const { return *formatPopup; }
    CheckBox& SectionBox(SaveSection section) const { return *sectionBoxes[size_t(section)]; }
    PopupButton& DimensionModePopup(int32_t d) const { return *modePopups[size_t(d)]; }
    PopupButton& SieDimensionPopup(int32_t d) const { return *siePopups[size_t(d)]; }
    // The order page's popup of target dimension d (1..31) and the reference popup of dimension d.
    PopupButton& OrderPopup(int32_t d) const { return *orderPopups[size_t(d)]; }
    PopupButton& ReferencePopup(int32_t d) const { return *referencePopups[size_t(d)]; }
    // The selection page's rows (dates, texts, a row per dimension with components).
    DimensionStripRows& SelectionRows() const { return *selectionRows; }
    // The value condition row of value field i (null beyond the base's value fields), and the subset
    // condition row (null when the base had no subset to name as the window opened).
    TextField* ValueConditionField(int32_t i) const
    {
        return i >= 0 && size_t(i) < valueFields.size() ? valueFields[size_t(i)] : nullptr;
    }
    SubsetSelectorRow* SubsetConditionRow() const { return subsetRow; }
    TabControl& PageList() const { return *pageList; }

protected:
    const char* StoredName() const override;
    std::string TypedName() const override;
    bool ContentDiffers() const override;
    std::string UniqueName(std::string name) const override;
    [[nodiscard]] bool Store(const std::string& name) override;
    void ForgetStoredObject() override;
    // The selection rows are stored into the working copy first.
    void SettleEdit() override;

private:
    // The selection rows' compiled selection, as texts into the working copy.
    void CaptureSelection();
    // SaveSetupWindowPages.cpp
    void BuildPages();
    void BuildFormatPage();
    void BuildSectionsPage();
    void BuildDimensionsPage();
    void BuildSelectionPage();
    void BuildTemplatesPage();
    void BuildOrderPage();
    void BuildNamePage();
    // Shows the controls of the current page that the format calls for, hides the others.
    void UpdateVisibility();
    void UpdateNameButtons();
    void Retitle();
    template <class C>
    C* OnPage(SaveSetupPage shown, C* control, int32_t condition = 0);
    // A check box from `left` to the widest page's margin: room for its caption in any language.
    int16_t BoxWidth(int32_t left) const { return int16_t(layout.pageWidth - left - 10); }

    Base& base;
    SaveSetup* setup;
    SaveSetupLayout layout;
    SaveSettings working;
    std::unique_ptr<FilePath> file;
    SaveSetupPage page = SaveSetupPage::Format;
    // The text of the last tab or item described: a notice keeps only a pointer to it.
    std::string describedText;
    int32_t loading = 0;
    ControlCallbacks callbacks;
    TabControl* pageList = nullptr;
    PushButton* runButton = nullptr;
    PopupButton* formatPopup = nullptr;
    TextField* nameField = nullptr;
    PushButton* storeButton = nullptr;
    PushButton* deleteButton = nullptr;
    std::array<CheckBox*, kSaveSectionCount> sectionBoxes{};
    std::array<PopupButton*, kDimensionCount> modePopups{};
    std::array<PopupButton*, kDimensionCount> siePopups{};
    std::array<PopupButton*, kDimensionCount> orderPopups{};  // 1..31
    std::array<PopupButton*, kDimensionCount> referencePopups{};
    std::vector<TextField*> sieTextFields;
    TextField* templateFilterField = nullptr;
    // The selection the rows edit, then the rows bound to it (destroyed first).
    std::unique_ptr<Selection> rowsSelection;
    std::unique_ptr<DimensionStripRows> selectionRows;
    // The rows' controls, whose committed texts go into the working copy.
    std::vector<Control*> selectionRowControls;
    // The value condition rows, by value field, and the subset condition row; the selection's own
    // texts keep what they commit.
    std::vector<TextField*> valueFields;
    SubsetSelectorRow* subsetRow = nullptr;
    // Each control with its page and when it shows there: 0 always, 1 only for SIE, -1 never for SIE,
    // 2 only for the container formats 1 and 2; dimension popups only for the dimensions in use.
    struct PageControl {
        Control* control;
        SaveSetupPage page;
        int32_t condition;
        int32_t dimension;
    };
    std::vector<PageControl> pageControls;
};

// An open window of the setup is brought forward; otherwise a new one is made when 16384 bytes can
// be had (null when not). Null opens a window of a new setup.
SaveSetupWindow* OpenSaveSetupWindow(Base& base, SaveSetup* setup, WindowOpen flags);
// Asks (3208) and deletes the window's stored setup once the window agreed to close without saving;
// false when kept.
bool DeleteSaveSetup(SaveSetupWindow& window);

}  // namespace vek
