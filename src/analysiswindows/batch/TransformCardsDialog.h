// TransformCardsDialog: the dialog in which the transformation of a window's cards is set up and run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/batch/CardTransformation.h"
#include "gui/dialogs/Dialog.h"
#include "model/dimensions/Component.h"

namespace vek {

class AnalysisHost;
class Base;
class BatchLineSource;
class ComponentSelectorRow;
class ProgressBar;
class TextField;
class TransformCardsField;

// Whether the source is a card window (kind 10), which offers no date move and no duplicate.
enum class TransformSource : int32_t { AnalysisWindow, CardWindow };

// A replacement row per dimension with components, the old and new date ranges, find and
// replacement rows for titles, line texts and notes, and a formula row per value field, over the
// CardTransformation the command "transform" also feeds. Every edited field goes through
// CardTransformation::SetField, which normalises what the field shows. The default button runs the
// transformation in place, the duplicate button on copies; a run that succeeds ends the dialog, one
// that fails leaves it open with the base as it was. Nobody attending, RunModal presses the default
// button, so a headless run transforms with the fields as set.
class TransformCardsDialog final : public Dialog {
public:
    static constexpr int32_t kDuplicateButtonId = 714;
    static constexpr int32_t kProgressId = 2;
    // Control ids of the dimension rows: kFirstDimensionRowId + d.
    static constexpr int32_t kFirstDimensionRowId = 100;

    TransformCardsDialog(Base& base, BatchLineSource& source, AnalysisHost& host, Window* parent, TransformSource kind);
    ~TransformCardsDialog() override;

    CommandTarget* FormatControlText(String& text, Control& control) override;

    // Builds the dialog and runs it when the source shows cards; true when a transformation ran.
    static bool Run(Base& base, BatchLineSource& source, AnalysisHost& host, Window* parent, TransformSource kind);

    // The engine (a test or the caller may preset it before the run).
    CardTransformation& Transformation() { return transformation; }
    int32_t SourceCardCount() const { return cardCount; }
    bool Succeeded() const { return succeeded; }
    ProgressBar* Progress() const { return progress; }
    // The row of a field number (33-66, a date field or a TransformCardsField); null when absent.
    TextField* FieldRow(int32_t field) const;
    // The replacement row of a dimension; null when the dimension has no components.
    ComponentSelectorRow* DimensionRow(int32_t dimension) const { return dimensionRows[size_t(dimension)]; }

    // The widths the layout starts from: the dimension captions and the label column.
    static int32_t DimensionLabelWidth(const Base& base);
    static int32_t LabelColumnWidth(const Base& base);
    static int16_t DialogWidth(const Base& base);
    static int16_t DialogHeight(const Base& base, TransformSource kind);

protected:
    bool Confirm() override;
    void Command(int32_t command, Control& control) override;

private:
    void BuildControls();
    bool RunTransformation(bool duplicate);
    int32_t FieldOfControl(const Control& control) const;

    Base& base;
    BatchLineSource& source;
    AnalysisHost& host;
    TransformSource kind;
    CardTransformation transformation;
    int32_t cardCount = 0;
    bool succeeded = false;
    ProgressBar* progress = nullptr;
    std::array<ComponentSelectorRow*, kDimensionCount> dimensionRows{};
    // Fields 33-66 by number less 33; null where the dialog shows none.
    std::array<TextField*, 34> fieldRows{};
};

}  // namespace vek
