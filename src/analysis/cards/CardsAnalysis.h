// CardsAnalysis: a cards analysis behind the computation interface.
#pragma once

#include "analysis/AnalysisComputation.h"
#include "analysis/cards/CardsComputation.h"

namespace vek {

class BitSet;
class CardsTemplate;

// The cards engine for a template: a copy of its settings, its selection compiled at each Compute
// (the template outlives the computation). The rows: a header (kind, card, group, line, text and the
// shown value columns' field names), then per result row its kind ("card", "group", "line", "notes",
// "signatures"), the card key, the group (group and line rows), the line's place in its card counting
// the lines of every group (line rows), the text, and the line's values in the value columns.
class CardsAnalysis final : public AnalysisComputation {
public:
    explicit CardsAnalysis(const CardsTemplate& definition);
    ~CardsAnalysis() override;

    void SetPeriod(const AnalysisPeriod& period) override;
    void Compute(AnalysisHost& host) override;
    void ReadRows(ResultRowReader& reader) const override;
    // The lines of what the result lists at its detail level (CardsDetailOf), in computation order:
    // the listed lines, every line of each listed group, or every line of each listed card.
    bool ReadShownLines(ShownLineReader& reader) const override;
    int64_t CountShownLines() const override;

    const CardsComputation& Engine() const { return computation; }
    // The settings the runs and re-sorts use: a copy of the template's, which a window edits.
    CardsSettings& Settings() { return computation.Settings(); }
    // Puts the rows of the last run in the order of the settings' sort keys, without computing again.
    void SortRows(AnalysisHost& host) { computation.SortRows(host); }
    // The web user's limit on the lines the runs list (CardsComputation::SetLineFilter).
    void SetLineFilter(const BitSet* admitted) override { computation.SetLineFilter(admitted); }
    void SetCardRowsOnly(bool only) { computation.SetCardRowsOnly(only); }
    void SetNotesHidden(bool hidden) { computation.SetNotesHidden(hidden); }
    // The template a window has come to show (saved under a new name): its selection is read from
    // then on; the settings stay the window's, which it has just stored there.
    void ShowTemplate(const CardsTemplate& shown) { definition = &shown; }

private:
    // The result's detail level (CardsDetailOf its settings).
    CardsDetail Detail() const;
    // Whether each listed card stands for every line it has: at the detail of cards, or where the
    // rows list every line of their cards.
    bool GivesWholeCards(CardsDetail detail) const { return detail == CardsDetail::Cards || computation.ListsWholeCards(); }

    const CardsTemplate* definition;
    CardsComputation computation;
};

}  // namespace vek
