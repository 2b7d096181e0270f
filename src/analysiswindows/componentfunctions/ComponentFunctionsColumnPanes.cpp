// ComponentFunctionsWindow's column panes: the outline node of every column, the page of a selection
// column (its name, label and shown switch, the strip of its selection in every dimension and its
// value popups), the page of a formula column (its formula field and tree function) and the display
// box of the column shown.
#include "analysiswindows/componentfunctions/ComponentFunctionsColumnPanes.h"

#include <algorithm>
#include <array>

#include "analysis/AnalysisCodeLetters.h"
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "analysiswindows/ColorPopup.h"
#include "analysiswindows/ValueModePopup.h"
#include "analysiswindows/componentfunctions/ComponentFunctionEditField.h"
#include "docwindows/controls/ColumnPopup.h"
#include "docwindows/controls/DecimalsPopup.h"
#include "docwindows/strip/DimensionStrip.h"
#include "docwindows/strip/DimensionStripRows.h"
#include "drawing/Geometry.h"
#include "gui/FormLayout.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "gui/StaticText.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/TripleChoicePopup.h"
#include "gui/editing/TextField.h"
#include "gui/lists/OutlineView.h"
#include "gui/lists/PopupButton.h"
#include "model/base/Base.h"
#include "model/selections/Selection.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

namespace column_item {
constexpr int32_t kName = -11;
constexpr int32_t kShown = -10;
constexpr int32_t kLabel = -9;
constexpr int32_t kCompactStrip = 37;
constexpr int32_t kSubsetRow = 61;
constexpr int32_t kValueField = 62;
constexpr int32_t kValueMode = 63;
constexpr int32_t kAccumulation = 64;
constexpr int32_t kFormula = 65;
constexpr int32_t kTreeFunction = 66;
constexpr int32_t kTotals = 69;
constexpr int32_t kDecimals = 70;
constexpr int32_t kColourMode = 71;
constexpr int32_t kBold = 72;
constexpr int32_t kColour = 73;
}  // namespace column_item

// The value modes a selection column computes, 0-12.
constexpr std::array<int32_t, 13> kFunctionsValueModes{
    text::kValueModeLines,        text::kValueModeCards,        text::kValueModeRowsWithLines,
    text::kValueModeSum,          text::kValueModeNegatedSum,   text::kValueModeProduct,
    text::kValueModeAverage,      text::kValueModeGeometricMean, text::kValueModeMedian,
    text::kValueModeTurnoverTime, text::kValueModeTurnoverRate, text::kValueModeMaximum,
    text::kValueModeMinimum};
constexpr std::array<int32_t, 2> kAccumulationTexts{text::kAccumulationTree, text::kAccumulationRunning};
constexpr std::array<int32_t, 2> kTotalsTexts{text::kColumnValuesOwn, text::kColumnValuesTotals};
// The tree-function popup's items: function m stands at the item of text 5501 + m; 0 a separator.
constexpr std::array<int32_t, 11> kTreeFunctionItems{
    text::kTreeFunctionNone,    0, text::kTreeFunctionCount,         text::kTreeFunctionSum,
    text::kTreeFunctionProduct, 0, text::kTreeFunctionAverage,       text::kTreeFunctionGeometricMean,
    0,                          text::kTreeFunctionMaximum,          text::kTreeFunctionMinimum};

int32_t TreeFunctionItem(int32_t function)
{
    for (size_t item = 0; item < kTreeFunctionItems.size(); ++item) {
        if (kTreeFunctionItems[item] == text::kTreeFunctionNone + function)
            return int32_t(item);
    }
    return 0;
}

// The columns of the pages, from the pages' left edge: the dimensions' captions (as wide as the base
// asks) and the full strip beside them, one row per dimension; the date and text rows; the compact
// strip of the dimensions that carry a condition, with the subset row below it; the popups and the
// display box.
constexpr int32_t kPaneTop = 6;
constexpr int32_t kPaneBodyTop = 26;
constexpr int32_t kStripLeft = 4;
constexpr int32_t kColumnGap = 8;
constexpr int32_t kCaptionGap = 4;
constexpr int32_t kFullStripWidth = 130;
constexpr int32_t kDateRowsWidth = 150;
constexpr int32_t kCompactStripWidth = 130;
constexpr int32_t kPopupsWidth = 215;
constexpr int32_t kSubsetRowGap = 21;
// The card-title row stands this far below the from-date row, the two date rows and a gap above it.
constexpr int32_t kTextRowsDrop = 38;
constexpr int32_t kStripRowHeight = 12;

struct PaneColumns {
    int32_t captions;
    int32_t captionWidth;
    int32_t fullStrip;
    int32_t dateRows;
    int32_t compactStrip;
    int32_t popups;
};

// The base's caption width, or wider where a dimension's name needs it (the base's width is set
// for its own language; the names may be longer in another).
int32_t StripCaptionWidth(const Base& base)
{
    int32_t width = base.DimensionCaptionWidth();
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (base.DimensionHasComponents(d))
            width = std::max(width, base.GetFieldCaptionWidth(d + 1, 0) + kCaptionGap);
    }
    return width;
}

PaneColumns PaneColumnsFor(const Base& base)
{
    PaneColumns at{};
    at.captions = kStripLeft;
    at.captionWidth = StripCaptionWidth(base);
    at.fullStrip = at.captions + at.captionWidth + kCaptionGap;
    at.dateRows = at.fullStrip + kFullStripWidth + kColumnGap;
    at.compactStrip = at.dateRows + kDateRowsWidth + kColumnGap;
    at.popups = at.compactStrip + kCompactStripWidth + kColumnGap;
    return at;
}

}  // namespace

ComponentFunctionsWindow::ColumnPanes::ColumnPanes() = default;
ComponentFunctionsWindow::ColumnPanes::~ColumnPanes() = default;

void ComponentFunctionsWindow::BuildColumnPanes()
{
    panes = std::make_unique<ColumnPanes>();
    ColumnPanes& controls = *panes;
    ControlCallbacks& on = Callbacks();
    Base& base = shownTemplate->GetBase();
    auto onColumnPages = [this](auto* control) {
        (void)OnPage(kSelectionColumnPage, control);
        return OnPage(kFormulaColumnPage, control);
    };
    auto caption = [&](const OriginSize& frame, int32_t textId, std::initializer_list<int32_t> pages) {
        auto* label = new StaticText(*this, frame, true);
        label->SetTextById(textId);
        for (int32_t page : pages)
            (void)OnPage(page, label);
    };
    auto choose = [this](ColumnOption option, auto value) {
        return [this, option, value] {
            if (paneColumn != nullptr)
                (void)SetColumnOption(*paneColumn, option, value());
            LoadColumnPanes();
        };
    };

    // The head row: name, shown switch, label.
    FormLayout head = PageLayout();
    head.Column(kStripLeft, 560, kPaneTop);
    caption(head.Cell(12, 0, 8, 2), text::kRowNameLabel, {kSelectionColumnPage, kFormulaColumnPage});
    controls.name = onColumnPages(new TextField(*this, head.Cell(12, 1, 8, 2), column_item::kName, true, true));
    controls.shown = on.OnChange(onColumnPages(new CheckBox(*this, head.Cell(14, 2, 8, 2), column_item::kShown, true)),
                                 [this] {
                                     if (paneColumn != nullptr)
                                         SetColumnShown(*paneColumn, panes->shown->Value());
                                     LoadColumnPanes();
                                 });
    controls.shown->SetLabel(text::kRowShown);
    caption(head.Cell(12, 3, 8, 2), text::kRowLabelLabel, {kSelectionColumnPage, kFormulaColumnPage});
    OriginSize labelFrame = head.Cell(12, 4, 8, 2);
    labelFrame.width = int16_t(head.Cell(12, 6, 8, 2).left + head.Cell(12, 6, 8, 2).width - labelFrame.left);
    controls.label = onColumnPages(new TextField(*this, labelFrame, column_item::kLabel, true, true));
    controls.bold = on.OnChange(onColumnPages(new CheckBox(*this, head.Cell(14, 7, 8, 2), column_item::kBold, true)),
                                choose(ColumnOption::Bold, [this] { return panes->bold->Value() ? 1 : 0; }));
    controls.bold->SetLabel(text::kRowEmphasis);

    // Page 1, at the right: what the column sums and how.
    const PaneColumns columns = PaneColumnsFor(base);
    FormLayout popups = PageLayout();
    popups.Column(columns.popups, kPopupsWidth, kPaneBodyTop);
    if (base.ValueCount() > 1) {
        controls.valueField = new ColumnPopup(*this, popups.Row(15), column_item::kValueField, base, 0);
        (void)on.OnChoose(OnPage(kSelectionColumnPage, controls.valueField),
                          choose(ColumnOption::ValueField, [this] { return panes->valueField->Field(); }));
    }
    const OriginSize modeRow = popups.Row(15);
    OriginSize modeFrame = modeRow;
    modeFrame.width = int16_t(modeRow.width / 2 - 2);
    OriginSize accumulationFrame = modeFrame;
    accumulationFrame.left = int16_t(modeRow.left + modeRow.width - modeFrame.width);
    controls.valueMode = new ValueModePopup(*this, modeFrame, column_item::kValueMode, kFunctionsValueModes,
                                            kValueModeFirstText + 3);
    (void)on.OnChoose(OnPage(kSelectionColumnPage, controls.valueMode),
                      choose(ColumnOption::ValueMode, [this] { return panes->valueMode->CurrentMode(); }));
    controls.accumulation = new PopupButton(*this, accumulationFrame, column_item::kAccumulation,
                                            int32_t(kAccumulationTexts.size()), 0, true);
    on.OnDescribe(OnPage(kSelectionColumnPage, controls.accumulation), [](int32_t item) -> const char* {
        return item >= 0 && item < int32_t(kAccumulationTexts.size()) ? LoadText(kAccumulationTexts[size_t(item)]) : nullptr;
    });
    on.OnChoose(controls.accumulation, choose(ColumnOption::Accumulation, [this] { return panes->accumulation->CurrentItem(); }));

    // Page 2: the formula and how parents combine it.
    FormLayout formula = PageLayout();
    formula.Column(kStripLeft, columns.popups - 2 * kStripLeft, kPaneBodyTop);
    formula.SetLabelWidth(LabelWidthOfTexts(GetTextStyle(), {text::kFormulaLabel}));
    caption(formula.Label(36), text::kFormulaLabel, {kFormulaColumnPage});
    controls.formula =
        OnPage(kFormulaColumnPage, new ComponentFunctionEditField(*this, formula.FramedField(36, 0), column_item::kFormula));
    formula.SkipRow();
    formula.SkipRow();
    controls.treeFunction = new PopupButton(*this, formula.Row(15), column_item::kTreeFunction,
                                            int32_t(kTreeFunctionItems.size()), 0, true);
    controls.treeFunction->SetTitle(text::kTreeFunctionTitle);
    on.OnDescribe(OnPage(kFormulaColumnPage, controls.treeFunction), [](int32_t item) -> const char* {
        return item >= 0 && item < int32_t(kTreeFunctionItems.size()) && kTreeFunctionItems[size_t(item)] != 0
                   ? LoadText(kTreeFunctionItems[size_t(item)])
                   : nullptr;
    });
    on.OnChoose(controls.treeFunction, [this] {
        const int32_t item = panes->treeFunction->CurrentItem();
        // The separators change nothing.
        if (paneColumn != nullptr && item >= 0 && item < int32_t(kTreeFunctionItems.size()) && kTreeFunctionItems[size_t(item)] != 0)
            (void)SetColumnOption(*paneColumn, ColumnOption::TreeFunction, kTreeFunctionItems[size_t(item)] - text::kTreeFunctionNone);
        LoadColumnPanes();
    });

    // The display box, below the popups: the totals switch, then the decimals and colour mode in the
    // table view or the chart colour in the chart view (LoadColumnPanes shows the view's).
    FormLayout box = popups;
    if (controls.valueField == nullptr)
        box.SkipRow();
    controls.totals = new PopupButton(*this, box.Row(15), column_item::kTotals, int32_t(kTotalsTexts.size()), 0, true);
    controls.totals->SetTitle(text::kColumnValuesTitle);
    on.OnDescribe(onColumnPages(controls.totals), [](int32_t item) -> const char* {
        return item >= 0 && item < int32_t(kTotalsTexts.size()) ? LoadText(kTotalsTexts[size_t(item)]) : nullptr;
    });
    on.OnChoose(controls.totals, choose(ColumnOption::Totals, [this] { return panes->totals->CurrentItem(); }));
    const OriginSize last = box.Row(15);
    controls.colour = on.OnChoose(onColumnPages(new ColorPopup(*this, last, column_item::kColour, 0)),
                                  choose(ColumnOption::Colour, [this] { return panes->colour->CurrentColor(); }));
    controls.colour->SetTitle(text::kColourModeCaption);
    OriginSize decimalsFrame = last;
    decimalsFrame.width = int16_t(last.width / 2 - 2);
    OriginSize colourModeFrame = decimalsFrame;
    colourModeFrame.left = int16_t(last.left + last.width - decimalsFrame.width);
    controls.decimals = on.OnChoose(onColumnPages(new DecimalsPopup(*this, decimalsFrame, column_item::kDecimals, 0, 1)),
                                    choose(ColumnOption::Decimals, [this] { return panes->decimals->Value(); }));
    controls.colourMode = on.OnChoose(onColumnPages(new TripleChoicePopup(*this, colourModeFrame, column_item::kColourMode, 0)),
                                      choose(ColumnOption::ColourMode, [this] { return panes->colourMode->Value(); }));
    AlignPopupTitles({controls.totals, controls.colour});
    ColumnListChanged();
}

void ComponentFunctionsWindow::ColumnListChanged()
{
    // One outline node per column, in window order, after the pages' nodes.
    OutlineView* outline = Outline();
    for (int32_t i = 0; i < columnNodeCount; ++i) {
        if (outline != nullptr)
            DeleteOutlineNode(outline->FindNodeById(kColumnNodeBase + i));
    }
    const auto& all = shownTemplate->Columns();
    columnNodeCount = 0;
    if (outline != nullptr) {
        for (size_t i = 0; i < all.size(); ++i)
            (void)AddOutlineNode(nullptr, kColumnNodeBase + int32_t(i));
        columnNodeCount = int32_t(all.size());
    }
    if (paneColumn != nullptr && ColumnPosition(*paneColumn) < 0)
        paneColumn = nullptr;
    // The node of the pane's column is selected again where it now stands.
    const int32_t page = PanelPage();
    if (outline != nullptr && paneColumn != nullptr && (page == kSelectionColumnPage || page == kFormulaColumnPage)) {
        const int32_t id = kColumnNodeBase + ColumnPosition(*paneColumn);
        if (OutlineNode* node = outline->FindNodeById(id); node != nullptr && outline->SelectedNode() != node)
            RevealOutlineNodeById(id);
    }
    if (outline != nullptr)
        outline->Invalidate();
    LoadPanel();
}

void ComponentFunctionsWindow::RevealColumn(ComponentFunctionColumnDefinition* column)
{
    if (column == nullptr || ColumnPosition(*column) < 0)
        return;
    CaptureStripSelection();
    paneColumn = column;
    const int32_t page = column->IsFormula() ? kFormulaColumnPage : kSelectionColumnPage;
    if (Outline() != nullptr)
        RevealOutlineNodeById(kColumnNodeBase + ColumnPosition(*column));
    // Without an outline, or when its node was selected already, the page is shown here.
    if (PanelPage() != page)
        ShowPanelPage(page);
    LoadPanel();
}

CommandTarget* ComponentFunctionsWindow::OutlineNotify(OutlineRequest& record)
{
    const int32_t index = record.id - kColumnNodeBase;
    const auto& all = shownTemplate->Columns();
    if (record.view != Outline() || index < 0 || index >= int32_t(all.size()))
        return LevelTreeWindow::OutlineNotify(record);
    ComponentFunctionColumnDefinition* column = all[size_t(index)].get();
    switch (record.kind) {
    case OutlineRequestKind::Text:
        record.text = column->NameCStr();
        break;
    case OutlineRequestKind::Selected: {
        CaptureStripSelection();
        paneColumn = column;
        const int32_t page = column->IsFormula() ? kFormulaColumnPage : kSelectionColumnPage;
        if (PanelPage() != page)
            ShowPanelPage(page);
        LoadPanel();
        break;
    }
    default:
        break;
    }
    return this;
}

void ComponentFunctionsWindow::CaptureStripSelection()
{
    if (panes == nullptr || panes->stripColumn == nullptr || panes->stripSelection == nullptr ||
        !panes->stripColumn->IsSelection())
        return;
    auto& column = static_cast<ComponentFunctionSelectionDefinition&>(*panes->stripColumn);
    SelectionTexts captured(shownTemplate->GetBase());
    captured.Capture(*panes->stripSelection);
    std::string written = captured.KeyLines('V');
    // Only what the user changed in the strip goes into the column.
    if (written == panes->stripTaken)
        return;
    panes->stripTaken = std::move(written);
    column.Selection().Assign(captured);
    panes->columnTaken = column.Selection().KeyLines('V');
    shownTemplate->GetBase().SetModified(true);
    MarkOutOfDate();
}

CommandTarget* ComponentFunctionsWindow::FormatControlText(String& text, Control& control)
{
    // The pane's own fields: a refused name shows the column's name again.
    if (panes != nullptr && paneColumn != nullptr) {
        if (&control == panes->name) {
            (void)RenameColumn(*paneColumn, text.View());
            text.AssignCStr(paneColumn->NameCStr());
            return this;
        }
        if (&control == panes->label) {
            SetColumnLabel(*paneColumn, text.View());
            return this;
        }
        if (&control == panes->formula && panes->formula->Column() != nullptr) {
            SetFormula(*panes->formula->Column(), text.View());
            return this;
        }
    }
    CommandTarget* answer = LevelTreeWindow::FormatControlText(text, control);
    // A date or text row of the strip has put its text into the strip's selection: the column takes it.
    CaptureStripSelection();
    return answer;
}

CommandTarget* ComponentFunctionsWindow::TargetChanged(CommandTarget* target, int32_t code)
{
    CommandTarget* answer = LevelTreeWindow::TargetChanged(target, code);
    const auto* control = dynamic_cast<const Control*>(target);
    const int32_t page = PanelPage();
    if (control == nullptr || (page != kSelectionColumnPage && page != kFormulaColumnPage))
        return answer;
    const int32_t id = control->ControlId();
    // A strip row's committed text has gone into the strip's selection once the row has formatted it:
    // the column takes it, and the row's dimension shows it in the other form of the strip too.
    if (code == kTextCommitted || code == kTextReformatted)
        CaptureStripSelection();
    if (code == kTextReformatted && StripRows() != nullptr)
        StripRows()->ShowComponents(control);
    if (code == kTextChanged && id != column_item::kName && id != column_item::kLabel)
        EnableCalculateButton();
    return answer;
}

void ComponentFunctionsWindow::BuildSelectionStrip()
{
    // The full strip: every dimension with components, its caption left of its row, 17 pixels apart by
    // dimension; the date rows and the text rows below them; the compact strip and its subset row.
    Base& base = shownTemplate->GetBase();
    const PaneColumns columns = PaneColumnsFor(base);
    const auto frameAt = [this](int32_t left, int32_t width, int32_t top) {
        FormLayout place = PageLayout();
        place.Column(left, width, top);
        return place.Row(kStripRowHeight);
    };
    ResetDimensionStrip(RectOf(frameAt(columns.fullStrip, kFullStripWidth, kPaneBodyTop)));
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!base.DimensionHasComponents(d))
            continue;
        auto* caption =
            new StaticText(*this, frameAt(columns.captions, columns.captionWidth, kPaneBodyTop + kStripRowStep * d), true);
        String name;
        base.GetFieldCaption(d + 1, name);
        caption->SetTextString(name.CStr());
        panes->stripCaptions.push_back(caption);
    }
    // The date rows take the ids the other strips give them: ids 1-32 are the full strip's dimensions.
    CreateDateRows(RectOf(frameAt(columns.dateRows, kDateRowsWidth, kPaneBodyTop)), text::kFromDate);
    CreateTextRows(RectOf(frameAt(columns.dateRows, kDateRowsWidth, kPaneBodyTop + kTextRowsDrop)));
    const Rect compact = RectOf(frameAt(columns.compactStrip, kCompactStripWidth, kPaneBodyTop));
    InitCompactStrip(compact, column_item::kCompactStrip);
    Rect subset = compact;
    subset.top = int16_t(subset.top + kSubsetRowGap);
    subset.bottom = int16_t(subset.bottom + kSubsetRowGap);
    CreateSubsetRow(subset, column_item::kSubsetRow);
}

void ComponentFunctionsWindow::LoadColumnPanes()
{
    if (panes == nullptr)
        return;
    ColumnPanes& controls = *panes;
    const int32_t page = PanelPage();
    const bool onColumn = paneColumn != nullptr && (page == kSelectionColumnPage || page == kFormulaColumnPage);
    ComponentFunctionColumnDefinition* stripFor =
        onColumn && page == kSelectionColumnPage && paneColumn->IsSelection() ? paneColumn : nullptr;

    // The strip shows the selection column of page 1 and exists only there; a selection changed
    // elsewhere (a paste, a reset) is shown anew.
    CaptureStripSelection();
    const bool changedElsewhere =
        stripFor != nullptr && controls.stripColumn == stripFor &&
        static_cast<ComponentFunctionSelectionDefinition&>(*stripFor).Selection().KeyLines('V') != controls.columnTaken;
    if (controls.stripColumn != stripFor || changedElsewhere) {
        CaptureStripSelection();
        if (stripFor == nullptr) {
            LoadDimensionStrip(nullptr);
            ClearDimensionStrip();
            for (StaticText* caption : controls.stripCaptions)
                delete caption;
            controls.stripCaptions.clear();
            controls.stripSelection.reset();
        } else {
            auto& selection = static_cast<ComponentFunctionSelectionDefinition&>(*stripFor);
            auto bound = std::make_unique<Selection>(shownTemplate->GetBase(), SelectionSubsets());
            bound->ApplyTexts(selection.Selection());
            if (controls.stripColumn == nullptr)
                BuildSelectionStrip();
            controls.stripSelection = std::move(bound);
            LoadDimensionStrip(controls.stripSelection.get());
            SelectionTexts taken(shownTemplate->GetBase());
            taken.Capture(*controls.stripSelection);
            controls.stripTaken = taken.KeyLines('V');
            controls.columnTaken = selection.Selection().KeyLines('V');
        }
        controls.stripColumn = stripFor;
    }
    if (!onColumn)
        return;

    const ComponentFunctionColumnDefinition& column = *paneColumn;
    controls.name->SetText(column.NameCStr());
    controls.label->SetText(column.LabelCStr() != nullptr ? column.LabelCStr() : "");
    controls.shown->SetValue(column.Display().visible);
    if (column.IsSelection()) {
        if (controls.valueField != nullptr)
            controls.valueField->SelectItem(ColumnOptionValue(column, ColumnOption::ValueField), 0);
        controls.valueMode->SetMode(ColumnOptionValue(column, ColumnOption::ValueMode));
        controls.accumulation->SelectItem(ColumnOptionValue(column, ColumnOption::Accumulation), 0);
        if (controls.formula->Column() != nullptr)
            controls.formula->SetColumn(nullptr);
    } else {
        auto& formula = static_cast<ComponentFunctionFormulaDefinition&>(*paneColumn);
        if (controls.formula->Column() != &formula || controls.formula->Text() != (formula.FormulaCStr() ? formula.FormulaCStr() : ""))
            controls.formula->SetColumn(&formula);
        controls.treeFunction->SelectItem(TreeFunctionItem(ColumnOptionValue(column, ColumnOption::TreeFunction)), 0);
    }
    // The display box: only for a column the grid shows; the table's settings or the chart's colour.
    const bool box = column.Display().visible;
    const bool chart = ViewMode() == int32_t(ComponentFunctionsView::Chart);
    controls.totals->SetVisible(box);
    controls.decimals->SetVisible(box && !chart);
    controls.colourMode->SetVisible(box && !chart);
    controls.bold->SetVisible(box && !chart);
    controls.colour->SetVisible(box && chart);
    controls.label->SetVisible(box);
    controls.totals->SelectItem(ColumnOptionValue(column, ColumnOption::Totals), 0);
    // A formula column's decimals are bound to no value field.
    controls.decimals->SetColumn(&shownTemplate->GetBase(),
                                 column.IsSelection() ? ColumnOptionValue(column, ColumnOption::ValueField) : -1);
    controls.decimals->SetValue(ColumnOptionValue(column, ColumnOption::Decimals));
    controls.colourMode->SelectItem(ColumnOptionValue(column, ColumnOption::ColourMode), 0);
    controls.bold->SetValue(column.Display().bold);
    controls.colour->SelectItem(ColorPopup::IndexOfColor(ColumnOptionValue(column, ColumnOption::Colour)), 0);
}

}  // namespace vek
