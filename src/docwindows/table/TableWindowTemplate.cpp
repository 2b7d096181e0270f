// TableWindow: what every table window stores into a template of its kind.
#include "docwindows/table/TableWindow.h"

#include "foundation/messages/PendingError.h"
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
    const auto* shown = dynamic_cast<const AnalysisTemplate*>(GetShownTemplate());
    if (shown == nullptr || shown == stored)
        return;
    if (notes.empty())
        stored->SetNotesText(shown->NotesText());
    stored->SubsetRefs().CopyFrom(shown->SubsetRefs());
    if (!stored->Page().CopyFrom(shown->Page()))
        SetOutOfMemoryError();
}

}  // namespace vek
