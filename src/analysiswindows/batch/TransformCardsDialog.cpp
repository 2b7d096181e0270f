// TransformCardsDialog: the layout of its rows, the fields passed to the engine, and the run.
#include "analysiswindows/batch/TransformCardsDialog.h"

#include <algorithm>
#include <string>

#include "analysis/AnalysisHost.h"
#include "analysis/batch/BatchLineSource.h"
#include "analysiswindows/batch/ProgressBarHost.h"
#include "analysiswindows/batch/TransformCardsField.h"
#include "docwindows/controls/ComponentSelectorRow.h"
#include "foundation/memory/MemoryHandle.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/DrawingRoutines.h"
#include "gui/PushButton.h"
#include "gui/StaticText.h"
#include "gui/dialogs/ProgressBar.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/links/BaseLinkRegistry.h"

namespace vek {

namespace {

// Counts the cards the source shows: a source without cards opens no dialog.
class TransformCardCounter final : public ShownLineReader {
public:
    // Counts a card each time a line's card differs from the previous line's. Interleaved lines A,
    // A, B, A count 3.
    bool Line(Card* card, CardGroup*, CardLine*) override
    {
        if (card != last)
            ++count;
        last = card;
        return true;
    }
    int32_t count = 0;
    Card* last = nullptr;
};

constexpr int64_t kTransformDialogReserve = 20480;
constexpr int32_t kTransformFirstValueCaption = 67;
constexpr int32_t kTransformRowHeight = 12;
constexpr int32_t kTransformDateWidth = 70;
constexpr int32_t kTransformFormulaWidth = 160;
constexpr int32_t kTransformReplacementOffset = 90;

// The vertical room the date rows take (0 for a card window, which has none).
int32_t TransformDateRoom(TransformSource kind)
{
    // The two date rows and their column heading take 68 units.
    return kind == TransformSource::CardWindow ? 0 : 68;
}

int32_t ShownDimensionCount(const Base& base)
{
    int32_t count = 0;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        count += base.DimensionHasComponents(d) ? 1 : 0;
    return count;
}

StaticText* TransformLabel(Pane& enclosure, const OriginSize& frame, const char* text)
{
    auto* label = new StaticText(enclosure, frame, true);
    label->SetTextString(text);
    return label;
}

StaticText* TransformCaption(Pane& enclosure, const OriginSize& frame, const Base& base, int32_t fieldCode)
{
    String caption;
    base.GetFieldCaption(fieldCode, caption);
    return TransformLabel(enclosure, frame, caption.CStr());
}

}  // namespace

// Gives at least 40, else the widest caption of the dimension fields, d + 1, among dimensions with
// components.
int32_t TransformCardsDialog::DimensionLabelWidth(const Base& base)
{
    int32_t width = 40;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        if (base.DimensionHasComponents(d))
            width = std::max(width, base.GetFieldCaptionWidth(d + 1, 0));
    return width;
}

// Covers the date captions, the title, text and notes captions (65, 66, notes), and one caption
// per value (67 + i), plus a 4-unit margin.
int32_t TransformCardsDialog::LabelColumnWidth(const Base& base)
{
    int32_t width = 40;
    for (int32_t textId : {int32_t(text::kTransformFirstDate), int32_t(text::kTransformLastDate)})
        width = std::max(width, base.GetFieldCaptionWidth(textId, 0));
    for (int32_t code : {65, 66, int32_t(text::kNotesCaption)})
        width = std::max(width, base.GetFieldCaptionWidth(code, 0));
    for (int32_t i = 0; i < base.ValueCount(); ++i)
        width = std::max(width, base.GetFieldCaptionWidth(kTransformFirstValueCaption + i, 0));
    return width + 4;
}

int16_t TransformCardsDialog::DialogWidth(const Base& base)
{
    // Clamped so the width fits in int16_t.
    return int16_t(std::min(DimensionLabelWidth(base) + LabelColumnWidth(base) + 336, 32000));
}

int16_t TransformCardsDialog::DialogHeight(const Base& base, TransformSource kind)
{
    const int32_t e = TransformDateRoom(kind);
    // The tallest of the dimension rows, the value rows plus fixed rows, and a minimum. With 4
    // dimensions, 3 values and date rows, this is max(116, 68 + 51 + 136, 218) = 255.
    const int32_t height = std::max({17 * ShownDimensionCount(base) + 48, e + 17 * base.ValueCount() + 136, e + 150});
    return int16_t(std::min(height, 32000));
}

TransformCardsDialog::TransformCardsDialog(Base& owner, BatchLineSource& lines, AnalysisHost& sourceHost, Window* parent,
                                           TransformSource sourceKind)
    : Dialog(DialogWidth(owner), DialogHeight(owner, sourceKind), DialogOwner{&owner, &owner.GetLinkRegistry()}, parent),
      base(owner),
      source(lines),
      host(sourceHost),
      kind(sourceKind),
      transformation(owner)
{
    const char* suffix = LoadText(text::kTransformTitleSuffix);
    SetTitle((std::string(source.Name()) + (suffix ? suffix : "")).c_str());
    // A card window counts the lines of its working copy: the dialog opens while it has any.
    cardCount = source.OwnLineCount();
    // A negative count means the source keeps no count of its own, so its shown lines are read and
    // each card is counted.
    if (cardCount < 0) {
        TransformCardCounter counter;
        static_cast<void>(source.ReadLines(counter));
        cardCount = counter.count;
    }
    // Every control must exist before FinishConstruction.
    BuildControls();
    FinishConstruction();
}

TransformCardsDialog::~TransformCardsDialog() { PrepareDestruction(); }

void TransformCardsDialog::BuildControls()
{
    using namespace transform_field;
    const int32_t w = DimensionLabelWidth(base);
    const int32_t l = LabelColumnWidth(base);
    const int32_t height = Size().v;
    String shown;

    TransformLabel(*this, OriginSize{6, 10, 16, int16_t(w + 120)}, LoadText(text::kTransformComponentsHeading));
    int32_t row = 0;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!base.DimensionHasComponents(d))
            continue;
        // Shown dimensions stack 17 apart from 25. Skipped dimensions leave no gap.
        const int16_t top = int16_t(25 + 17 * row++);
        TransformCaption(*this, OriginSize{top, 10, 14, int16_t(w)}, base, d + 1);
        auto* replacement = new ComponentSelectorRow(*this, OriginSize{top, int16_t(w + 13), kTransformRowHeight, 110},
                                                     kFirstDimensionRowId + d, base, d);
        // Rows are stored by dimension number, not by shown row, so FieldOfControl returns the
        // dimension.
        dimensionRows[size_t(d)] = replacement;
    }

    const int16_t fieldsLeft = int16_t(w + l + 159);
    const int16_t labelLeft = int16_t(w + 153);
    int32_t top = 12;
    // Only sources with date rows get them. The rows below then start at 66 instead of 12.
    if (kind != TransformSource::CardWindow) {
        TransformCaption(*this, OriginSize{6, int16_t(w + l + 156), 16, 160}, base, text::kCardIdColumn);
        const int32_t captions[] = {text::kTransformFirstDate, text::kTransformLastDate};
        const int32_t oldFields[] = {kOldStart, kOldEnd};
        const int32_t newFields[] = {kNewStart, kNewEnd};
        for (int32_t i = 0; i < 2; ++i) {
            const int16_t y = int16_t(23 + 17 * i);
            TransformLabel(*this, OriginSize{y, labelLeft, 14, int16_t(l)}, LoadText(captions[i]));
            auto* oldField = new TextField(*this, OriginSize{y, fieldsLeft, kTransformRowHeight, kTransformDateWidth}, oldFields[i], true, true);
            shown.AssignCStr("");
            static_cast<void>(transformation.SetField(shown, oldFields[i]));  // the default: a card date
            oldField->SetText(shown.CStr());
            // fieldRows is indexed by field number minus kOldStart, the inverse of FieldRow.
            fieldRows[size_t(oldFields[i] - kOldStart)] = oldField;
            TransformLabel(*this, OriginSize{y, int16_t(fieldsLeft + kTransformDateWidth + 4), 14, 16}, "\xE2\x86\x92");
            fieldRows[size_t(newFields[i] - kOldStart)] =
                new TextField(*this, OriginSize{y, int16_t(fieldsLeft + kTransformReplacementOffset), kTransformRowHeight, kTransformDateWidth},
                              newFields[i], true, true);
        }
        top = 66;
    }
    const int32_t captionCodes[] = {65, 66, text::kNotesCaption};
    for (int32_t i = 0; i < 3; ++i) {
        const int16_t y = int16_t(top + 21 * i);
        TransformCaption(*this, OriginSize{y, labelLeft, 14, int16_t(l)}, base, captionCodes[i]);
        // Each find field is followed by its replacement at find + 1. For example, i = 1 gives
        // kTitleFind + 2 and + 3.
        const int32_t find = kTitleFind + 2 * i;
        fieldRows[size_t(find - kOldStart)] =
            new TransformCardsField(*this, OriginSize{y, fieldsLeft, kTransformRowHeight, kTransformDateWidth}, find, base);
        TransformLabel(*this, OriginSize{y, int16_t(fieldsLeft + kTransformDateWidth + 4), 14, 16}, "\xE2\x86\x92");
        fieldRows[size_t(find + 1 - kOldStart)] = new TransformCardsField(
            *this, OriginSize{y, int16_t(fieldsLeft + kTransformReplacementOffset), kTransformRowHeight, kTransformDateWidth}, find + 1, base);
    }
    // The three find rows take 3 × 21 units. The value formulas start below them.
    top += 63;
    // Value rows stop at kMaxValueCount even when the base has more values.
    for (int32_t i = 0; i < base.ValueCount() && i < kMaxValueCount; ++i) {
        const int16_t y = int16_t(top + 17 * i);
        TransformCaption(*this, OriginSize{y, labelLeft, 14, int16_t(l)}, base, kTransformFirstValueCaption + i);
        auto* formula = new TransformCardsField(*this, OriginSize{y, fieldsLeft, kTransformRowHeight, kTransformFormulaWidth},
                                                kFirstFormula + i, base);
        // An empty formula shows the field's name: the field keeps its value.
        shown.AssignCStr("");
        static_cast<void>(transformation.SetField(shown, kFirstFormula + i));
        formula->SetText(shown.CStr());
        fieldRows[size_t(kFirstFormula + i - kOldStart)] = formula;
    }

    // The bar sits 57 above the bottom, beside the buttons.
    progress = new ProgressBar(*this, OriginSize{int16_t(height - 57), int16_t(w + 153), 11, int16_t(l + 43)}, kProgressId, true);
    const int16_t buttonsLeft = int16_t(w + l + 208);
    if (kind != TransformSource::CardWindow) {
        auto* duplicate = new PushButton(*this, OriginSize{int16_t(height - 62), buttonsLeft, 20, 110}, kDuplicateButtonId);
        duplicate->SetLabel(text::kDuplicateButton);
    }
    auto* run = new PushButton(*this, OriginSize{int16_t(height - 31), buttonsLeft, 20, 110}, 0);
    run->SetLabel(text::kMenuChangeCards);
    run->SetDefault(true);
    auto* cancel = new PushButton(*this, OriginSize{int16_t(height - 31), int16_t(w + l + 102), 20, 80}, 0);
    cancel->SetLabel(text::kCancel);
    cancel->SetCancel(true);
}

// Returns null for a field number outside the rows, including dimension numbers.
TextField* TransformCardsDialog::FieldRow(int32_t field) const
{
    const int32_t index = field - transform_field::kOldStart;
    if (index < 0 || index >= int32_t(fieldRows.size()))
        return nullptr;
    return fieldRows[size_t(index)];
}

// A dimension row gives its dimension. A text row gives its field number. Any other control gives
// -1 and is left to the base.
int32_t TransformCardsDialog::FieldOfControl(const Control& control) const
{
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        if (dimensionRows[size_t(d)] == &control)
            return d;
    for (size_t i = 0; i < fieldRows.size(); ++i)
        if (fieldRows[i] == &control)
            return transform_field::kOldStart + int32_t(i);
    return -1;
}

CommandTarget* TransformCardsDialog::FormatControlText(String& text, Control& control)
{
    const int32_t field = FieldOfControl(control);
    if (field < 0)
        return Dialog::FormatControlText(text, control);
    // A refused text (an unknown component, a date that cannot be read) was reported by the engine
    // and stays in the field for correcting; the engine keeps its former value.
    static_cast<void>(transformation.SetField(text, field));
    return this;
}

bool TransformCardsDialog::Run(Base& base, BatchLineSource& source, AnalysisHost& host, Window* parent, TransformSource kind)
{
    // Refuses to open when the reserve cannot be allocated. A source without cards also returns
    // false without showing the dialog.
    if (!TestHandleAlloc(kTransformDialogReserve))
        return false;
    TransformCardsDialog dialog(base, source, host, parent, kind);
    if (dialog.SourceCardCount() == 0)
        return false;
    dialog.RunModal();
    return dialog.Succeeded();
}

bool TransformCardsDialog::RunTransformation(bool duplicate)
{
    // An edit still in the focused field is committed first, so the run uses it.
    if (Control* focused = FocusedControl())
        focused->CommitEdit();
    transformation.SetDuplicate(duplicate);
    // Progress goes to the dialog's bar. The outcome is kept for Run to return.
    ProgressBarHost progressHost(host, *progress);
    succeeded = transformation.Run(source, progressHost);
    return succeeded;
}

bool TransformCardsDialog::Confirm() { return RunTransformation(false); }

void TransformCardsDialog::Command(int32_t command, Control& control)
{
    // A duplicating run closes the dialog only on success. A failed run leaves it open.
    if (command == kDuplicateButtonId) {
        if (RunTransformation(true))
            EndModal();
        return;
    }
    Dialog::Command(command, control);
}

}  // namespace vek
