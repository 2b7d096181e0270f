// TemplateFromWindow: a new analysis of any kind made from an analysis window's data.
#pragma once

#include <memory>

#include "model/templates/Template.h"

namespace vek {

class AnalysisTemplate;
class CardsAnalysisWindow;
class SelectionTexts;
class SubsetList;
class DocumentWindow;

// The template of a new analysis of kind 1-5 over a cards analysis window's data, outside the tree:
// the base's defaults of the kind (AnalysisTemplate::ApplyKindDefaults and, for the other kinds,
// the defaults template's own settings), the subset references the window's selection names, and
// by kind: cards the selection with the window's whole settings and export options; lines and
// components the selection; time functions the selection's two dates as the period and the selection
// in the first selection row; component functions the selection in the first selection column.
// Null for another kind or when memory runs short (message 600 pending).
// The same from one selection of any analysis window (the window's subsets, or null for its
// template's): the kind's defaults, the subsets the selection names and the selection.
[[nodiscard]] std::unique_ptr<Template> MakeTemplateFromSelection(const SubsetList* windowSubsets,
                                                                  const AnalysisTemplate& shown,
                                                                  const SelectionTexts& selection, TemplateKind kind);
[[nodiscard]] std::unique_ptr<Template> MakeTemplateFromCardsWindow(const CardsAnalysisWindow& window, TemplateKind kind);

// Opens a new window of the template beside `from` (hidden when `from` is); the new window keeps
// the template, which no tree holds, as long as it lives. False, and the template gone, when no
// window of its kind could be opened.
bool OpenAnalysisFromWindow(DocumentWindow& from, std::unique_ptr<Template> made);

}  // namespace vek
