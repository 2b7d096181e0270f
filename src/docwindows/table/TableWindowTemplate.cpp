// TableWindow: what every table window stores into a template of its kind.
#include "docwindows/table/TableWindow.h"

#include "docwindows/table/TablePanelControls.h"
#include "foundation/messages/PendingError.h"
#include "model/selections/SubsetList.h"
#include "model/selections/SubsetRefList.h"
#include "model/templates/AnalysisTemplate.h"

namespace vek {

void TableWindow::StoreInTemplate(Template& target)
{
    auto* stored = dynamic_cast<AnalysisTemplate*>(&target);
    if (stored == nullptr)
        return;
    // The template's rectangle is a place and a size: top and left, then height and width.
    stored->top = Position().v;
    stored->left = Position().h;
    stored->bottom = Size().v;
    stored->right = Size().h;
    StoreExportOptions(*stored);
    if (!notes.empty())
        stored->SetNotesText(notes.c_str());
    // The grid settings in the template's display words, as the constructor reads them back.
    stored->displayE = int16_t(gridSettings[kColumnLinesSetting] != 0 ? 1 : 0);
    stored->displayT = int16_t(gridSettings[kRowLinesSetting]);
    // The subsets as the window holds them: one made or edited in the window is kept with the template.
    if (windowSubsets != nullptr)
        stored->SubsetRefs().BuildFrom(*windowSubsets);
    const auto* shown = dynamic_cast<const AnalysisTemplate*>(GetShownTemplate());
    if (shown == nullptr || shown == stored)
        return;
    if (notes.empty())
        stored->SetNotesText(shown->NotesText());
    if (windowSubsets == nullptr)
        stored->SubsetRefs().CopyFrom(shown->SubsetRefs());
    if (!stored->Page().CopyFrom(shown->Page()))
        SetOutOfMemoryError();
}

}  // namespace vek
