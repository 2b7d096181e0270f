// AggregateCardsDialog: the pages, their controls and the run over the source's lines.
#include "analysiswindows/batch/AggregateCardsDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysis/batch/DimensionWindowServices.h"
#include "analysiswindows/batch/ProgressBarHost.h"
#include "drawing/TextStyle.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/String.h"
#include "gui/FormLayout.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/containers/TabControl.h"
#include "gui/controls/CheckBox.h"
#include "gui/dialogs/ProgressBar.h"
#include "gui/editing/TextField.h"
#include "gui/lists/PopupButton.h"
#include "gui/lists/PopupItemRecord.h"
#include "gui/lists/PopupItemText.h"
#include "model/base/Base.h"
#include "model/dates/DateExpression.h"
#include "model/dates/TimeScale.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

namespace {

// What a dialog with its pages needs; short of it the dialog is not built.
constexpr int64_t kAggregateDialogReserve = 20480;
// The dialog's size is used again below to place the buttons from its bottom and right edges.
constexpr int16_t kAggregateWidth = 268;
constexpr int16_t kAggregateHeight = 276;
constexpr int32_t kAggregateTabsId = 1;
constexpr int32_t kAggregateProgressId = 2;
// The room for a page's controls inside the tabs.
constexpr int32_t kAggregatePageWidth = 220;
// The popup's fixed items: 0 one card, 2-8 years to half months, 10-13 four weeks to weeks, 15
// days, 16 each card; 1, 9, 14 and 17 are dividers.
constexpr int32_t kAggregateFixedItems = 17;

// Maps an item of the period popup to its text number. The ranges run in step with the texts, so
// item 5 gives kPeriodYears + 3. Dividers and unknown items give 0, which DescribePeriodItem turns
// into a null text.
int32_t PeriodItemText(int32_t item)
{
    if (item == int32_t(AggregatePeriod::OneCard))
        return text::kAggregateOneCard;
    if (item >= 2 && item <= 8)
        return text::kPeriodYears + item - 2;
    if (item >= 10 && item <= 13)
        return text::kPeriodFourWeeks + item - 10;
    if (item == int32_t(AggregatePeriod::Days))
        return text::kPeriodDays;
    if (item == int32_t(AggregatePeriod::EachCard))
        return text::kAggregateEachCard;
    return 0;
}

// Uses the same ranges as PeriodItemText, but by period. Any period outside them, the time scale
// among them, gets the time-scale explanation.
int32_t PeriodExplanationText(AggregatePeriod period)
{
    const int32_t kind = int32_t(period);
    if (period == AggregatePeriod::OneCard)
        return text::kAggregateExplainOneCard;
    if (kind >= 2 && kind <= 8)
        return text::kAggregateExplainYears + kind - 2;
    if (kind >= 10 && kind <= 13)
        return text::kAggregateExplainFourWeeks + kind - 10;
    if (period == AggregatePeriod::Days)
        return text::kAggregateExplainDays;
    if (period == AggregatePeriod::EachCard)
        return text::kAggregateExplainEachCard;
    return text::kAggregateExplainTimeScale;
}


// Turns on wrapping in the text's style before FinishConstruction, so the explanations break
// across lines within their frame.
StaticText* WrappedText(Pane& enclosure, const OriginSize& frame)
{
    auto* text = new StaticText(enclosure, frame, false);
    TextStyle style = text->GetTextStyle();
    style.flags = uint16_t(style.flags | kTextWrap);
    text->SetTextStyle(style);
    text->FinishConstruction();
    return text;
}

}  // namespace

AggregateCardsDialog::AggregateCardsDialog(Base& owner, BatchLineSource& lines, AnalysisHost& sourceHost, Window* parent,
                                           AggregateSource sourceKind)
    : Dialog(kAggregateWidth, kAggregateHeight, DialogOwner{&owner, &owner.GetLinkRegistry()}, parent),
      base(owner),
      source(lines),
      host(sourceHost),
      kind(sourceKind),
      aggregation(owner)
{
    // A missing suffix text leaves the title as the source's name alone.
    const char* suffix = LoadText(text::kAggregateTitleSuffix);
    SetTitle((std::string(source.Name()) + (suffix ? suffix : "")).c_str());
    // A source without lines opens no dialog.
    lineCount = source.CountLines();

    // The tabs hold every page control. Pages are built into the tabs and torn down again as tabs
    // change.
    tabs = new TabControl(*this, OriginSize{27, 14, 160, 240}, kAggregateTabsId, 3, -1, true);
    tabs->SetScrollable(true);
    progress = new ProgressBar(*this, OriginSize{195, 14, 11, 240}, kAggregateProgressId, false);
    // Frames read top, left, height, width: the run button sits 33 above the bottom and 118 from
    // the right edge.
    auto* run = new PushButton(*this, OriginSize{kAggregateHeight - 33, kAggregateWidth - 118, 20, 100}, 0);
    run->SetLabel(text::kMenuSummarizeCards);
    run->SetDefault(true);
    // Duplicating is offered only for sources other than a card window. The button sits one row
    // above the run button.
    if (kind != AggregateSource::CardWindow) {
        auto* duplicate =
            new PushButton(*this, OriginSize{kAggregateHeight - 33 - 31, kAggregateWidth - 118, 20, 100}, kDuplicateButtonId);
        duplicate->SetLabel(text::kDuplicateButton);
    }
    auto* cancel = new PushButton(*this, OriginSize{kAggregateHeight - 33, kAggregateWidth - 224, 20, 80}, 0);
    cancel->SetLabel(text::kCancel);
    FinishConstruction();
    // Selecting the tab can already build the page through TabNotify. The page is built here only
    // when that did not make the period page current.
    tabs->SelectTab(kPeriodPage);
    if (page != kPeriodPage)
        BuildPage(kPeriodPage);
}

// The page controls are deleted before PrepareDestruction, while the tabs that enclose them still
// exist.
AggregateCardsDialog::~AggregateCardsDialog()
{
    ClearPage();
    PrepareDestruction();
}

// Refuses to open when the reserve cannot be allocated. A source with no lines also returns false
// without showing the dialog. Otherwise the result is whether a run succeeded.
bool AggregateCardsDialog::Run(Base& base, BatchLineSource& source, AnalysisHost& host, Window* parent,
                               AggregateSource kind)
{
    if (!TestHandleAlloc(kAggregateDialogReserve))
        return false;
    AggregateCardsDialog dialog(base, source, host, parent, kind);
    if (dialog.SourceLineCount() == 0)
        return false;
    dialog.RunModal();
    return dialog.Succeeded();
}

// Searches only the current page's controls. It gives null for an id on another page.
Control* AggregateCardsDialog::PageControl(int32_t id) const
{
    for (Control* control : pageControls)
        if (control->ControlId() == id)
            return control;
    return nullptr;
}

// The Describe notice names the tab from consecutive texts that start at the period tab. A
// Selected notice rebuilds only when the tab differs from the current page.
CommandTarget* AggregateCardsDialog::TabNotify(TabNotice& record)
{
    if (record.control != tabs)
        return Dialog::TabNotify(record);
    if (record.kind == TabNoticeKind::Describe) {
        record.text = LoadText(text::kAggregatePeriodTab + record.index);
    } else if (record.kind == TabNoticeKind::Selected && record.index != page) {
        BuildPage(record.index);
    }
    return this;
}

// explanation is cleared with the rest because it was one of the deleted controls.
void AggregateCardsDialog::ClearPage()
{
    for (Control* control : pageControls)
        delete control;
    pageControls.clear();
    explanation = nullptr;
}

// An unknown page id leaves the page empty, but the tabs are still redrawn.
void AggregateCardsDialog::BuildPage(int32_t newPage)
{
    ClearPage();
    page = newPage;
    if (page == kPeriodPage)
        BuildPeriodPage();
    else if (page == kLevelsPage)
        BuildLevelsPage();
    else if (page == kLinesPage)
        BuildLinesPage();
    tabs->Invalidate();
}

// A fixed period's item is its enum value. A time scale's item is kFirstTimeScaleItem plus the
// index stored when it was picked.
int32_t AggregateCardsDialog::PeriodItem() const
{
    if (aggregation.Period() != AggregatePeriod::TimeScale)
        return int32_t(aggregation.Period());
    return kFirstTimeScaleItem + timeScaleIndex;
}

void AggregateCardsDialog::BuildPeriodPage()
{
    const int32_t scales = base.TimeScales().Count();
    // With time scales, the popup reaches past the fixed items to one item per scale. With none,
    // it stops at the 17 fixed items, so the trailing divider is left out.
    const int32_t items = scales > 0 ? kFirstTimeScaleItem + scales : kAggregateFixedItems;
    auto* popup = new PopupButton(*tabs, OriginSize{10, 10, 15, 200}, kPeriodPopupId, items, PeriodItem(), false);
    popup->SetTitle(text::kAggregateByCaption);
    popup->FinishConstruction();
    pageControls.push_back(popup);

    // The captions take the width of the longer one; the fields stand beside them.
    FormLayout layout(0, 10, 21);
    layout.Column(0, kAggregatePageWidth, 34);
    // Both captions get the width of the wider one, so the title and date fields line up.
    layout.SetLabelWidth(LabelWidthOfTexts(GetTextStyle(), {text::kAggregateTitleCaption, text::kAggregateDateCaption}));
    auto* titleLabel = new StaticText(*tabs, layout.Label(12), false);
    titleLabel->SetTextById(text::kAggregateTitleCaption);
    titleLabel->FinishConstruction();
    pageControls.push_back(titleLabel);
    auto* title = new TextField(*tabs, layout.Field(12, 121), kTitleFieldId, true, true);
    pageControls.push_back(title);

    auto* dateLabel = new StaticText(*tabs, layout.Label(12), false);
    dateLabel->SetTextById(text::kAggregateDateCaption);
    dateLabel->FinishConstruction();
    pageControls.push_back(dateLabel);
    // The frame is kept so the names check box can take the date field's place.
    const OriginSize dateFrame = layout.Field(12, 121);
    auto* date = new TextField(*tabs, dateFrame, kDateFieldId, true, true);
    pageControls.push_back(date);

    // In the date's place where the period has names: a check box is a little higher than a field.
    auto* names = new CheckBox(*tabs, OriginSize{int16_t(dateFrame.top - 1), dateFrame.left, 14, 141}, kPeriodNamesId, true);
    names->SetLabel(text::kAggregatePeriodNames);
    names->SetValue(aggregation.PeriodNames());
    pageControls.push_back(names);

    // The explanation is set and the controls are shown or hidden at once, to suit the period
    // already chosen.
    explanation = WrappedText(*tabs, OriginSize{100, 10, 42, 226});
    pageControls.push_back(explanation);
    UpdatePeriodPage();
}

// The title is hidden only for each card, and the date shows only for one card. Period names show
// for items 2-13 and for time scales. For example, days (15) shows the title alone.
void AggregateCardsDialog::UpdatePeriodPage()
{
    const AggregatePeriod period = aggregation.Period();
    const int32_t code = int32_t(period);
    const bool titleShown = period != AggregatePeriod::EachCard;
    const bool namesShown = (code >= 2 && code <= 13) || period == AggregatePeriod::TimeScale;
    const bool dateShown = period == AggregatePeriod::OneCard;
    for (Control* control : pageControls) {
        const int32_t id = control->ControlId();
        if (id == kTitleFieldId)
            control->SetVisible(titleShown);
        else if (id == kPeriodNamesId)
            control->SetVisible(namesShown);
        else if (id == kDateFieldId)
            control->SetVisible(dateShown);
    }
    // The labels stand just before their fields in the page's list.
    for (size_t i = 0; i + 1 < pageControls.size(); ++i) {
        if (pageControls[i + 1]->ControlId() == kTitleFieldId)
            pageControls[i]->SetVisible(titleShown);
        else if (pageControls[i + 1]->ControlId() == kDateFieldId)
            pageControls[i]->SetVisible(dateShown);
    }
    // explanation is null when the period page is not built.
    if (explanation)
        explanation->SetTextById(PeriodExplanationText(period));
}

// Walks each dimension's component tree and keeps the greatest depth reached. Both the tree depth
// and the usable depth start at that value. Dimensions without components stay at 0.
void AggregateCardsDialog::ComputeLevelCounts()
{
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        treeDepth[size_t(d)] = 0;
        usedDepth[size_t(d)] = 0;
        if (!base.DimensionHasComponents(d))
            continue;
        const RecordPool& pool = base.ComponentPool();
        int32_t depth = 0;
        int32_t deepest = 0;
        const Component* root = base.Root(d);
        // The walk ends by giving the root back.
        for (const Component* c = root->NextInSubtreeWithDepth(pool, root, depth); c && c != root;
             c = c->NextInSubtreeWithDepth(pool, root, depth))
            deepest = std::max(deepest, depth);
        treeDepth[size_t(d)] = int16_t(deepest);
        usedDepth[size_t(d)] = int16_t(deepest);
    }
    // The depths are measured once. Later visits to the levels page reuse them.
    levelCountsKnown = true;
}

void AggregateCardsDialog::BuildLevelsPage()
{
    if (!levelCountsKnown)
        ComputeLevelCounts();
    // Each dimension with components gets a popup 19 below the one before.
    int16_t top = 10;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!base.DimensionHasComponents(d))
            continue;
        const int32_t depth = treeDepth[size_t(d)];
        // A tree shallower than two levels gets a two-item popup, and the popup is disabled below.
        // Otherwise, following the rule in DescribeLevelItem, depth + 4 items end at item depth +
        // 3, which is level depth.
        const int32_t items = depth < 2 ? 2 : depth + 4;
        // Clamps a stored level that lies past the popup's last item.
        const int32_t current = std::min(aggregation.Level(d), items - 1);
        auto* popup = new PopupButton(*tabs, OriginSize{top, 10, 15, 200}, kFirstLevelPopupId + d, items, current, false);
        String name;
        base.DimensionPluralName(d, name);
        popup->SetTitleText(name.View());
        popup->SetLabelWidth(65);
        popup->FinishConstruction();
        popup->SetEnabled(depth >= 2);
        pageControls.push_back(popup);
        top = int16_t(top + 19);
    }
}

// UpdateLinesPage finds the two explanations by their places 1 and 3 in pageControls, so this
// order must hold.
void AggregateCardsDialog::BuildLinesPage()
{
    auto* texts = new CheckBox(*tabs, OriginSize{10, 10, 14, 220}, kSkipTextsId, true);
    texts->SetLabel(text::kAggregateSkipLineTexts);
    texts->SetValue(aggregation.SkipLineTexts());
    pageControls.push_back(texts);
    pageControls.push_back(WrappedText(*tabs, OriginSize{29, 30, 40, 206}));
    auto* zeros = new CheckBox(*tabs, OriginSize{79, 10, 14, 220}, kSkipZerosId, true);
    zeros->SetLabel(text::kAggregateSkipZeroLines);
    zeros->SetValue(aggregation.SkipZeroLines());
    pageControls.push_back(zeros);
    pageControls.push_back(WrappedText(*tabs, OriginSize{98, 30, 40, 206}));
    UpdateLinesPage();
}

void AggregateCardsDialog::UpdateLinesPage()
{
    // This skips the update when the lines page is not the one built.
    if (pageControls.size() < 4)
        return;
    static_cast<StaticText*>(pageControls[1])
        ->SetTextById(aggregation.SkipLineTexts() ? text::kAggregateExplainSkipTextsOn : text::kAggregateExplainSkipTextsOff);
    static_cast<StaticText*>(pageControls[3])
        ->SetTextById(aggregation.SkipZeroLines() ? text::kAggregateExplainSkipZerosOn : text::kAggregateExplainSkipZerosOff);
}

void AggregateCardsDialog::DescribePeriodItem(PopupItemRecord& record) const
{
    // Items past the fixed ones name time scales in order. A missing scale, or one without a name,
    // gives a null text.
    if (record.index >= kFirstTimeScaleItem) {
        const TimeScale* scale = base.TimeScales().At(record.index - kFirstTimeScaleItem);
        if (scale && scale->GetName())
            SetPopupItemText(record, scale->GetName());
        else
            record.text = nullptr;
        return;
    }
    const int32_t number = PeriodItemText(record.index);
    record.text = number ? LoadText(number) : nullptr;
}

void AggregateCardsDialog::DescribeLevelItem(PopupItemRecord& record, int32_t dimension) const
{
    switch (record.index) {
    case kAggregateLevelKeep: record.text = LoadText(text::kAggregateLevelKeep); return;
    case kAggregateLevelNone: record.text = LoadText(text::kAggregateLevelNone); return;
    case kAggregateLevelAsShown:
        record.text = LoadText(text::kAggregateLevelAsShown);
        // As shown can be chosen only while the dimension has a window open.
        record.enabled = Service<DimensionWindowServices>::Get().HasDimensionWindow(base, dimension) ? 1 : 0;
        return;
    default: break;
    }
    // Item i is the engine's level code i: code k + 3 lifts to level k.
    const int32_t level = record.index - kAggregateLevelAsShown - 1;
    String text;
    text.AssignCStr(LoadText(text::kAggregateLevelNumber));
    text.SubstituteArgInt(0, level);
    SetPopupItemText(record, text.CStr());
    record.enabled = level >= 1 && level <= usedDepth[size_t(dimension)] ? 1 : 0;
}

CommandTarget* AggregateCardsDialog::PopupNotify(PopupItemRecord& record)
{
    // A notice with no popup gets id 0 and goes to the base.
    const int32_t id = record.popup ? record.popup->ControlId() : 0;
    const bool periodPopup = id == kPeriodPopupId;
    // Level popups take consecutive ids, one per dimension, so the id minus the first id gives the
    // dimension.
    const bool levelPopup = id >= kFirstLevelPopupId && id < kFirstLevelPopupId + int32_t(kDimensionCount);
    if (!periodPopup && !levelPopup)
        return Dialog::PopupNotify(record);
    if (record.kind == PopupItemKind::Describe) {
        if (periodPopup)
            DescribePeriodItem(record);
        else
            DescribeLevelItem(record, id - kFirstLevelPopupId);
        return this;
    }
    if (periodPopup) {
        // A time scale keeps both its item index, which PeriodItem needs, and the scale itself.
        if (record.index >= kFirstTimeScaleItem) {
            aggregation.SetPeriod(AggregatePeriod::TimeScale);
            timeScaleIndex = record.index - kFirstTimeScaleItem;
            aggregation.SetTimeScale(base.TimeScales().At(record.index - kFirstTimeScaleItem));
        } else {
            aggregation.SetPeriod(AggregatePeriod(record.index));
        }
        UpdatePeriodPage();
    } else {
        // The item index is stored as the dimension's level code as it stands.
        aggregation.SetLevel(id - kFirstLevelPopupId, record.index);
    }
    return this;
}

CommandTarget* AggregateCardsDialog::ControlChanged(Control& control)
{
    // Only check boxes are handled here. Other controls go to the base.
    auto* box = dynamic_cast<CheckBox*>(&control);
    if (!box)
        return Dialog::ControlChanged(control);
    switch (control.ControlId()) {
    case kPeriodNamesId: aggregation.SetPeriodNames(box->Value()); break;
    // The skip boxes refresh their explanations. The names box needs no redraw.
    case kSkipTextsId: aggregation.SetSkipLineTexts(box->Value()); UpdateLinesPage(); break;
    case kSkipZerosId: aggregation.SetSkipZeroLines(box->Value()); UpdateLinesPage(); break;
    default: return Dialog::ControlChanged(control);
    }
    return this;
}

CommandTarget* AggregateCardsDialog::FormatControlText(String& text, Control& control)
{
    // The title is trimmed before it is stored, and the trimmed text is what the field shows.
    if (control.ControlId() == kTitleFieldId) {
        text.Trim();
        aggregation.SetTitle(text.CStr());
        return this;
    }
    if (control.ControlId() == kDateFieldId) {
        DateExpression expression(&base, -1);
        PackedDate date = 0;
        // An unreadable date stores 0. The field is rewritten with the stored date's digits, so it
        // shows what the run will use.
        if (expression.ParseCString(text.CStr()))
            date = expression.Value().date;
        aggregation.SetOneCardDate(date);
        char digits[kPackedDateTextCapacity] = {};
        FormatPackedDateDigits(digits, date);
        text.AssignCStr(digits);
        return this;
    }
    return Dialog::FormatControlText(text, control);
}

bool AggregateCardsDialog::RunAggregation(bool duplicate)
{
    aggregation.SetDuplicate(duplicate);
    // The engine reports progress to the dialog's bar and defers everything else to the source's
    // host. The outcome is kept for Run to return.
    ProgressBarHost progressHost(host, *progress);
    succeeded = aggregation.Run(source, progressHost);
    return succeeded;
}

bool AggregateCardsDialog::Confirm() { return RunAggregation(false); }

void AggregateCardsDialog::Command(int32_t command, Control& control)
{
    // A duplicating run closes the dialog only on success. A failed run leaves it open.
    if (command == kDuplicateButtonId) {
        if (RunAggregation(true))
            EndModal();
        return;
    }
    Dialog::Command(command, control);
}

}  // namespace vek
