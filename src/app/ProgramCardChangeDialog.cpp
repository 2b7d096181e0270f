// ProgramCardChangeDialog: the card window's change-cards dialog and the status window's change and
// summarize dialogs are the analysis windows' transform and aggregate dialogs, which the editors and
// the document window framework cannot reach themselves.
#include "app/ProgramCardChangeDialog.h"

#include "analysis/AnalysisHost.h"
#include "analysiswindows/batch/AggregateCardsDialog.h"
#include "analysiswindows/batch/TransformCardsDialog.h"
#include "docwindows/dialogs/BaseCardDialogs.h"
#include "editors/card/CardChangeDialog.h"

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

// The status window's dialogs work on the base itself, as an analysis window's do.
class ProgramBaseCardDialogs final : public BaseCardDialogs {
public:
    bool RunChange(Base& base, BatchLineSource& lines, AnalysisHost& host, Window& parent) override
    {
        return TransformCardsDialog::Run(base, lines, host, &parent, TransformSource::AnalysisWindow);
    }
    bool RunSummarize(Base& base, BatchLineSource& lines, AnalysisHost& host, Window& parent) override
    {
        return AggregateCardsDialog::Run(base, lines, host, &parent, AggregateSource::AnalysisWindow);
    }
};

}  // namespace

void RegisterCardChangeDialog()
{
    static ProgramCardChangeDialog dialog;
    Service<CardChangeDialog>::Register(&dialog);
    static ProgramBaseCardDialogs baseDialogs;
    Service<BaseCardDialogs>::Register(&baseDialogs);
}

}  // namespace vek
