// LevelTreeWindow's level panel: a row of popups a level, the level numbers that drag a level to
// another place, and the buttons that add and remove levels. Every change goes through ChangeLevels.
#include "analysiswindows/leveltree/LevelTreeWindow.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

#include "analysis/AnalysisCodeLetters.h"
#include "analysis/LevelTreeTemplate.h"
#include "analysiswindows/leveltree/LevelPanelControls.h"
#include "docwindows/controls/DisplayCodePopup.h"
#include "drawing/TextLayout.h"
#include "drawing/TextStyle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/DrawingRoutines.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/lists/GridView.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/RowRequest.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"

namespace vek {

namespace {

// A level's controls carry the level in the bits above the low ten: id = level × 1024 + kind.
constexpr int32_t kLevelIdStep = 1024;
constexpr int32_t kLevelDimensionId = 900;
constexpr int32_t kLevelDepthId = 901;
constexpr int32_t kLevelStructureId = 902;
constexpr int32_t kLevelFilterId = 903;
constexpr int32_t kLevelColourId = 904;
constexpr int32_t kLevelDisplayId = 905;
constexpr int32_t kLevelNumbersId = 906;
constexpr int32_t kAddLevelId = 5046;
constexpr int32_t kRemoveLevelId = 5047;

// The level colours in the order of the colour popup.
constexpr std::array<int32_t, 10> kLevelPanelColours{10, 6, 11, 21, 22, 15, 12, 13, 16, 19};
// The depth popup: "all", a divider, then the depths 1-8.
constexpr int32_t kDepthItemCount = 2 + kMaxDepthLimit;
constexpr std::array<int32_t, 2> kStructureTexts{text::kLevelsNested, text::kLevelsFlat};
constexpr std::array<int32_t, 3> kFilterTexts{text::kLevelRowsAll, text::kLevelRowsInUse, text::kLevelRowsNonZero};

// The columns of a level row: left edge and width from the page's left, and the title above.
struct LevelPanelColumn {
    int32_t left;
    int32_t width;
    int32_t title;
};
// The numbers' list keeps its scroll bar (16 pixels) beside the numbers.
constexpr int32_t kNumberColumnWidth = 40;
constexpr std::array<LevelPanelColumn, 6> kLevelPanelColumns{{
    {44, 100, text::kLevelsTitle},
    {148, 52, text::kLevelDepthTitle},
    {204, 80, text::kLevelStructureTitle},
    {288, 84, text::kLevelRowsTitle},
    {376, 40, text::kColourModeCaption},
    {420, 96, text::kColumnDisplayCaption},
}};
// A popup's list needs its widest choice plus the edges and the arrow.
constexpr int32_t kLevelPopupChrome = 24;

// The colour column's popup shows a swatch, whose name may give way.
constexpr int32_t kLevelColourLeast = 36;
constexpr int32_t kLevelColumnGap = 4;

// The columns as the language shown needs them: each at least as wide as its title and its choices,
// those to its right moved along; never narrower than above. Where that passes `room` (the page's
// width), the columns give up what they have beyond their title and their widest choice (the Show
// column: the levels' own), in proportion, so that the last one ends within the page whenever those fit.
std::array<LevelPanelColumn, 6> MeasuredLevelPanelColumns(const Base& base, const LevelDefinition& levels, int32_t room)
{
    const TextStyle style = GetPresetStyle(PresetStyle::Geneva10);
    auto choices = [&style](std::span<const int32_t> texts) {
        int32_t widest = 0;
        for (int32_t text : texts)
            widest = std::max(widest, LabelWidthOfTexts(style, {text}));
        return widest + kLevelPopupChrome;
    };
    int32_t dimensions = 0;
    for (int32_t d = 0; d < base.DimsInUse(); ++d) {
        String name;
        base.DimensionSingularName(d, name);
        dimensions = std::max(dimensions, MeasureTextWidthInStyle(style, name.View()) + kLevelPopupChrome);
    }
    // The ways of showing are long: the column keeps the ones the levels show whole, and gives up
    // width for the others (their list shows them whole).
    int32_t shows = 0;
    for (int32_t level = 0; level < levels.levelCount && level < kMaxLevels; ++level) {
        const char* text = DisplayCodeItemText(std::max(DisplayCodeToItemIndex(levels.displayCode[size_t(level)]), 0));
        if (text != nullptr)
            shows = std::max(shows, MeasureTextWidthInStyle(style, text) + kLevelPopupChrome);
    }
    const std::array<int32_t, 1> depthAll{text::kLevelDepthAll};
    const std::array<int32_t, 6> needed{dimensions, choices(depthAll), choices(kStructureTexts), choices(kFilterTexts),
                                        kLevelColourLeast, shows};
    std::array<LevelPanelColumn, 6> columns = kLevelPanelColumns;
    std::array<int32_t, 6> least{};
    int32_t spare = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const int32_t title = LabelWidthOfTexts(style, {columns[c].title}) + 2;
        least[c] = std::max(needed[c], title);
        columns[c].width = std::max(columns[c].width, least[c]);
        spare += columns[c].width - least[c];
    }
    int32_t excess = kLevelPanelColumns[0].left;
    for (const LevelPanelColumn& column : columns)
        excess += column.width + kLevelColumnGap;
    excess -= kLevelColumnGap + room;
    int32_t left = kLevelPanelColumns[0].left;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (excess > 0 && spare > 0) {
            const int32_t given = std::min(excess, int32_t((int64_t(excess) * (columns[c].width - least[c]) + spare - 1) / spare));
            spare -= columns[c].width - least[c];
            columns[c].width -= std::min(given, columns[c].width - least[c]);
            excess -= given;
        }
        columns[c].left = left;
        left += columns[c].width + kLevelColumnGap;
    }
    return columns;
}

constexpr int32_t kLevelTitleTop = 2;
constexpr int32_t kLevelRowsTop = 18;
constexpr int32_t kLevelRowPitch = 20;
constexpr int32_t kLevelPopupHeight = 15;

// A popup whose items the panel describes (texts, swatches, dimensions without components disabled).
class LevelPanelPopup final : public PopupButton {
public:
    using Describer = std::function<void(PopupItemRecord&)>;
    LevelPanelPopup(Pane& enclosure, const OriginSize& frame, int32_t id, int32_t count, Describer describer)
        : PopupButton(enclosure, frame, id, count, 0, false), describe(std::move(describer))
    {
        FinishConstruction();
    }
    ~LevelPanelPopup() override { PrepareDestruction(); }

    CommandTarget* PopupNotify(PopupItemRecord& record) override
    {
        if (record.kind != PopupItemKind::Describe)
            return PopupButton::PopupNotify(record);
        if (record.index >= 0 && record.index < ItemCount())
            describe(record);
        return this;
    }

private:
    Describer describe;
};

int32_t LevelColourItem(int32_t colour)
{
    const auto found = std::find(kLevelPanelColours.begin(), kLevelPanelColours.end(), colour);
    return found != kLevelPanelColours.end() ? int32_t(found - kLevelPanelColours.begin()) : 0;
}

}  // namespace

void LevelTreeWindow::BuildLevelPanel(int32_t page)
{
    if (levelPanel != nullptr)
        return;
    levelPanel = std::make_unique<LevelPanel>();
    LevelPanel& panel = *levelPanel;
    panel.page = page;
    ControlCallbacks& on = Callbacks();
    Base& base = ShownTemplateNode().GetBase();

    const std::array<LevelPanelColumn, 6> columns = MeasuredLevelPanelColumns(base, EditedDefinition(), PageWidth());
    FormLayout layout = PageLayout();
    for (size_t c = 0; c < columns.size(); ++c) {
        layout.Column(columns[c].left, columns[c].width, kLevelTitleTop);
        StaticText* title = OnPage(page, new StaticText(*this, layout.Row(14), true));
        title->SetTextById(columns[c].title);
        panel.titles[c] = title;
    }

    // Each popup sets one field of a copy of the edited levels, which ChangeLevels takes.
    auto change = [this](const std::function<void(LevelDefinition&)>& edit) {
        LevelDefinition edited = EditedDefinition();
        edit(edited);
        ChangeLevels(edited);
    };
    auto popupAt = [&](size_t column, int32_t level, int32_t kind, int32_t count, LevelPanelPopup::Describer describe) {
        layout.Column(columns[column].left, columns[column].width,
                      kLevelRowsTop + level * kLevelRowPitch);
        auto* popup = new LevelPanelPopup(*this, layout.Row(kLevelPopupHeight), level * kLevelIdStep + kind, count,
                                          std::move(describe));
        return OnPage(page, popup);
    };
    for (int32_t level = 0; level < kMaxLevels; ++level) {
        LevelPanel::Row& row = panel.rows[size_t(level)];
        const size_t at = size_t(level);
        // One item a dimension up to the last in use; a dimension without components cannot be chosen.
        row.dimension = popupAt(0, level, kLevelDimensionId, base.DimsInUse() + 1, [&base](PopupItemRecord& record) {
            String name;
            base.DimensionSingularName(record.index, name);
            std::snprintf(record.textBuffer, sizeof record.textBuffer, "%s", name.CStr());
            record.text = record.textBuffer;
            record.enabled = base.DimensionHasComponents(record.index) ? 1 : 0;
        });
        on.OnChoose(row.dimension, [change, popup = row.dimension, at] {
            change([&](LevelDefinition& levels) { levels.dimension[at] = popup->CurrentItem(); });
        });
        row.depth = popupAt(1, level, kLevelDepthId, kDepthItemCount, [](PopupItemRecord& record) {
            if (record.index == 0) {
                record.text = LoadText(text::kLevelDepthAll);
            } else if (record.index > 1) {
                std::snprintf(record.textBuffer, sizeof record.textBuffer, " %d ", record.index - 1);
                record.text = record.textBuffer;
            }
        });
        on.OnChoose(row.depth, [change, popup = row.depth, at] {
            // The divider is no depth: it stands for "all", as item 0 does.
            change([&](LevelDefinition& levels) { levels.depthLimit[at] = uint16_t(std::max(popup->CurrentItem() - 1, 0)); });
        });
        row.structure = popupAt(2, level, kLevelStructureId, int32_t(kStructureTexts.size()),
                                [](PopupItemRecord& record) { record.text = LoadText(kStructureTexts[size_t(record.index)]); });
        on.OnChoose(row.structure, [change, popup = row.structure, at] {
            change([&](LevelDefinition& levels) { levels.flat[at] = popup->CurrentItem() == 1 ? 1 : 0; });
        });
        row.filter = popupAt(3, level, kLevelFilterId, int32_t(kFilterTexts.size()),
                             [](PopupItemRecord& record) { record.text = LoadText(kFilterTexts[size_t(record.index)]); });
        on.OnChoose(row.filter, [change, popup = row.filter, at] {
            change([&](LevelDefinition& levels) { levels.filter[at] = LevelFilter(std::clamp(popup->CurrentItem(), 0, 2)); });
        });
        row.colour = popupAt(4, level, kLevelColourId, int32_t(kLevelPanelColours.size()), [](PopupItemRecord& record) {
            const int32_t colour = kLevelPanelColours[size_t(record.index)];
            record.icon = kPopupSwatchIcon + colour;
            record.text = LoadText(ColorNameText(colour));
        });
        on.OnChoose(row.colour, [change, popup = row.colour, at] {
            change([&](LevelDefinition& levels) {
                levels.levelCode[at] = kLevelPanelColours[size_t(std::clamp<int32_t>(popup->CurrentItem(), 0, 9))];
            });
        });
        layout.Column(columns[5].left, columns[5].width, kLevelRowsTop + level * kLevelRowPitch);
        row.display = OnPage(page, new DisplayCodePopup(*this, layout.Row(kLevelPopupHeight),
                                                        level * kLevelIdStep + kLevelDisplayId, -1));
        row.display->SetTitleText("");
        on.OnChoose(row.display, [change, popup = row.display, at] {
            change([&](LevelDefinition& levels) { levels.displayCode[at] = popup->Value(); });
        });
    }

    // The level numbers: a number pressed and let go on another row moves its level there.
    layout.Column(0, kNumberColumnWidth, kLevelRowsTop);
    panel.numbers = OnPage(page, new GridView(*this, layout.Row(kLevelRowPitch * kMaxLevels), kLevelNumbersId, 16, true));
    on.OnRows(panel.numbers, [this, change](RowRequest& record) {
        const int32_t count = EditedDefinition().levelCount;
        switch (record.kind) {
        case RowRequestKind::Count:
            record.rowCount = count;
            break;
        case RowRequestKind::Height:
            record.rowHeight = kLevelRowPitch;
            break;
        case RowRequestKind::Draw: {
            record.answer = record.row == SortDropRow() ? 1 : 0;
            Rect digit = record.rowRect;
            digit.left = ClampCoordinate(digit.left + 6);
            DrawTextInRect(digit, std::to_string(record.row + 1));
            break;
        }
        case RowRequestKind::TakesFocus:
        case RowRequestKind::MaySelect:
            record.answer = 1;
            break;
        case RowRequestKind::Click:
            if (TrackRowDrag(record, [this, change](int32_t from, int32_t to) {
                    const int32_t levels = EditedDefinition().levelCount;
                    if (from < 0 || to < 0 || from >= levels || to >= levels)
                        return false;
                    change([&](LevelDefinition& edited) { edited.MoveLevel(from, to); });
                    return true;
                }))
                record.handled = 1;
            break;
        default:
            break;
        }
    });

    layout.Column(columns[0].left, 64, kLevelRowsTop + kMaxLevels * kLevelRowPitch + 2);
    panel.add = on.OnCommand(OnPage(page, new PushButton(*this, layout.Cell(18, 0, 2, 4), kAddLevelId)), [this, change] {
        const int32_t last = ShownTemplateNode().GetBase().DimsInUse();
        change([last](LevelDefinition& levels) { (void)levels.AddLevel(last); });
    });
    panel.add->SetLabelText("+");
    panel.remove = on.OnCommand(OnPage(page, new PushButton(*this, layout.Cell(18, 1, 2, 4), kRemoveLevelId)), [this, change] {
        change([](LevelDefinition& levels) { levels.RemoveLevel(levels.levelCount - 1); });
    });
    panel.remove->SetLabelText("-");
    LoadLevelPanel();
}

void LevelTreeWindow::LoadLevelPanel()
{
    if (levelPanel == nullptr)
        return;
    LevelPanel& panel = *levelPanel;
    const LevelDefinition& levels = EditedDefinition();
    const bool shown = PanelPage() == panel.page;
    for (int32_t level = 0; level < kMaxLevels; ++level) {
        const LevelPanel::Row& row = panel.rows[size_t(level)];
        const size_t at = size_t(level);
        const bool inUse = level < levels.levelCount;
        for (Pane* control : std::initializer_list<Pane*>{row.dimension, row.depth, row.structure, row.filter, row.colour,
                                                         row.display})
            control->SetVisible(shown && inUse);
        row.dimension->SetItemCount(ShownTemplateNode().GetBase().DimsInUse() + 1);
        row.dimension->SelectItem(levels.dimension[at], 0);
        row.depth->SelectItem(levels.depthLimit[at] == 0 ? 0 : levels.depthLimit[at] + 1, 0);
        row.structure->SelectItem(levels.IsFlat(level) ? 1 : 0, 0);
        row.filter->SelectItem(int32_t(levels.filter[at]), 0);
        row.colour->SelectItem(LevelColourItem(levels.levelCode[at]), 0);
        row.display->SetValue(levels.displayCode[at]);
    }
    panel.numbers->UpdateRowCount();
    panel.numbers->InvalidateRow(-1, false);
    panel.add->SetEnabled(levels.levelCount < kMaxLevels);
    panel.remove->SetEnabled(levels.levelCount > 1);
}

void LevelTreeWindow::LoadPanel()
{
    AnalysisWindow::LoadPanel();
    LoadLevelPanel();
}

}  // namespace vek
