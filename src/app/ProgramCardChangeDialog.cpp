// ProgramCardChangeDialog: the editors' change-cards and summarize dialogs are the analysis windows'
// transform and aggregate dialogs, which the editors cannot reach themselves.
#include "app/ProgramCardChangeDialog.h"

#include "analysis/AnalysisHost.h"
#include "analysiswindows/batch/AggregateCardsDialog.h"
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
    // Over the base's own lines the dialogs are those of the analysis windows, date rows and
    // duplicating included.
    bool ChangeBaseCards(Base& base, BatchLineSource& lines, Window& parent) override
    {
        AnalysisHost host;
        return TransformCardsDialog::Run(base, lines, host, &parent, TransformSource::AnalysisWindow);
    }
    bool SummarizeBaseCards(Base& base, BatchLineSource& lines, Window& parent) override
    {
        AnalysisHost host;
        return AggregateCardsDialog::Run(base, lines, host, &parent, AggregateSource::AnalysisWindow);
    }
};

}  // namespace

void RegisterCardChangeDialog()
{
    static ProgramCardChangeDialog dialog;
    Service<CardChangeDialog>::Register(&dialog);
}

}  // namespace vek
