// ProgramCardChangeDialog: the card window's change-cards dialog is the analysis windows' transform
// dialog, which the editors cannot reach themselves.
#include "app/ProgramCardChangeDialog.h"

#include "analysis/AnalysisHost.h"
#include "analysiswindows/batch/TransformCardsDialog.h"
#include "editors/CardChangeDialog.h"

namespace vek {

namespace {

class ProgramCardChangeDialog final : public CardChangeDialog {
public:
    bool Run(Base& base, BatchLineSource& lines, Window& parent) override
    {
        // A working copy shows no progress worth a bar: the default host does.
        AnalysisHost host;
        return TransformCardsDialog::Run(base, lines, host, &parent, TransformSource::CardWindow);
    }
};

}  // namespace

void RegisterCardChangeDialog()
{
    static ProgramCardChangeDialog dialog;
    Service<CardChangeDialog>::Register(&dialog);
}

}  // namespace vek
