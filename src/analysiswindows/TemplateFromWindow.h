// TemplateFromWindow: a new analysis of any kind made from an analysis window's data.
#pragma once

#include <memory>

#include "foundation/numbers/PackedDate.h"
#include "model/templates/Template.h"

namespace vek {

class AnalysisTemplate;
class CardsAnalysisWindow;
class SelectionTexts;
class SubsetList;
class DocumentWindow;
class LinesAnalysisWindow;
class SelectionTexts;
class SubsetList;

// The template of a new analysis of kind 1-5 over a cards analysis window's data, outside the tree:
// the base's defaults of the kind (AnalysisTemplate::ApplyKindDefaults and, for the other kinds,
// the defaults template's own settings), the subset references the window's selection names, and
// by kind: cards the selection with the window's whole settings and export options; lines and
// components the selection; time functions the selection's two dates as the period and the selection
// in the first selection row; component functions the selection in the first selection column.
// Null for another kind or when memory runs short (message 600 pending).
[[nodiscard]] std::unique_ptr<Template> MakeTemplateFromCardsWindow(const CardsAnalysisWindow& window, TemplateKind kind);

// The same over a lines analysis window: cards and components with the base's defaults (components
// summing the window's chosen value field); lines with the window's own settings, chart options and
// chosen value field; time functions and component functions as from a cards window, their first
// selection row or column summing the chosen value field.
[[nodiscard]] std::unique_ptr<Template> MakeTemplateFromLinesWindow(const LinesAnalysisWindow& window, TemplateKind kind);

// The lines behind a statistic of a lines window (row id 5103-5113) in the value field's column: a
// lines template with the base's defaults, the window's selection and subsets, the field as its chosen
// one and only the period and line-count statistics; "before" and "after" take the part of the file
// before or after the window's period, "positive" and "negative" a value condition on the sign, "max"
// and "min" one equal to `clicked`. Null for another statistic.
[[nodiscard]] std::unique_ptr<Template> MakeLinesTemplateOfStatistic(const LinesAnalysisWindow& window, int32_t statisticId,
                                                                     int32_t valueField, double clicked);

// The cards of the dates `from`-`to` as a lines window shows them: the base's default cards settings,
// the selection and subsets, only the matching groups and lines, the chosen value field's column alone
// (the window's decimals and colours), the dates kept inside the window's period, and the field's name
// with the dates as its name.
[[nodiscard]] std::unique_ptr<Template> MakeCardsTemplateOfDates(const LinesAnalysisWindow& window, PackedDate from,
                                                                 PackedDate to);
// The same over any window's selection: the base's defaults of the kind, the subset references the
// selection names (as the window's own subsets hold them, else as its template stores them), and the
// selection as the kind takes it. Null for another kind or when memory runs short (600 pending).
[[nodiscard]] std::unique_ptr<Template> MakeTemplateFromWindowSelection(const SubsetList* windowSubsets,
                                                                        const AnalysisTemplate& shown,
                                                                        const SelectionTexts& selection, TemplateKind kind);

// Opens a new window of the template beside `from` (hidden when `from` is); the new window keeps
// the template, which no tree holds, as long as it lives. False, and the template gone, when no
// window of its kind could be opened.
bool OpenAnalysisFromWindow(DocumentWindow& from, std::unique_ptr<Template> made);

}  // namespace vek
