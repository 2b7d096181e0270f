// CardTransformation: changing, in one pass, the cards or lines a window shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "model/expressions/Formula.h"

namespace vek {

class AnalysisHost;
class Base;
class BatchChange;
class BatchLineSource;
class String;

// Field numbers of a transformation (TransformCardsDialog's rows and CardTransformation::SetField):
// 0-31 the replacement component of dimension 0-31, then the date range, the texts and the formulas
// of value fields 0-23.
namespace transform_field {
constexpr int32_t kOldStart = 33;
constexpr int32_t kNewStart = 34;
constexpr int32_t kOldEnd = 35;
constexpr int32_t kNewEnd = 36;
constexpr int32_t kTitleFind = 37;
constexpr int32_t kTitleReplacement = 38;
constexpr int32_t kLineTextFind = 39;
constexpr int32_t kLineTextReplacement = 40;
constexpr int32_t kNotesFind = 41;
constexpr int32_t kNotesReplacement = 42;
constexpr int32_t kFirstFormula = 43;
}  // namespace transform_field

// The engine of the transform dialog and of the command "transform". The source walks its cards and
// calls, per card, TransformCard (in place), CopyCard (duplicate) or BeginCard, the group and line
// operations and EndCard (a card of which only some lines are shown).
//
// The whole run is one change (BatchChange): when anything cannot be added (a card, a group, a
// line, a text) the run stops, everything it did is undone, and Run answers false with message 600
// pending; no line is left out of its card. Lines that move to another group or card are copied
// there and leave their source at the commit.
class CardTransformation {
public:
    explicit CardTransformation(Base& base);
    ~CardTransformation();
    CardTransformation(const CardTransformation&) = delete;
    CardTransformation& operator=(const CardTransformation&) = delete;

    // One word of the command ("A", "CB=date", "D2=code", "TF=text", "VB=formula", ...); false when
    // refused.
    [[nodiscard]] bool ParseOption(const char* word);
    // The words of the command, read through the command language's word reader (ReadCommandOptions)
    // with ParseOption for each: a word refused is handed to `refused`, one refused with a number of
    // its own (a formula or a date that cannot be read) leaves its message pending and ends the
    // reading. True when every word was taken; the operation must not run otherwise.
    [[nodiscard]] bool TakeWords(const std::vector<std::string>& words,
                                 const std::function<void(const std::string&)>& refused);
    // Stores one field (field numbers above); the text is normalised to what the field shows. False
    // when the text is refused (an unknown component, a date that cannot be read, a formula that
    // cannot be compiled).
    [[nodiscard]] bool SetField(String& text, int32_t field);
    void SetDuplicate(bool on) { duplicate = on; }
    bool Duplicate() const { return duplicate; }
    // The run's change stamp; without one, Run asks the user's (GetUserStamp).
    void SetChangeStamp(const StampedText& stamp) { changeStamp = stamp; stampGiven = true; }

    // Runs over the source's cards; true when done (also when nothing was shown).
    [[nodiscard]] bool Run(BatchLineSource& source, AnalysisHost& host);

    // The changes of a working copy of one card (a source with its own lines, BatchLineSource::
    // OwnLineCount, to which Run hands the run with the change flags set). The replacement of a
    // dimension (-1: none; the dimension's own number: the empty component); whether lines change.
    int32_t Replacement(int32_t dimension) const;
    bool ChangesLines() const { return lineLevel; }
    // The title and notes as the run changes them; a changed one is trimmed of blanks (the card
    // window's fields), one the run leaves alone stays as it is.
    void TransformCardTexts(std::string& title, std::string& notes) const;
    // One line's components (entry d - 1 for dimension d), values and text as the run changes lines;
    // every formula reads the values as they were before the change, and T the card date's place in
    // the old date range. False, nothing changed and message kTransformAmountNotHeld pending, when a
    // formula gives a value no base holds (BaseAmountOf).
    [[nodiscard]] bool TransformLineCopy(std::span<uint32_t> components, std::span<double> values, std::string& text,
                           PackedDate cardDate);

    // Per-card operations; each false (message pending) when the run must stop.
    [[nodiscard]] bool TransformCard(Card* card);
    [[nodiscard]] bool CopyCard(Card* card);
    [[nodiscard]] bool BeginCard(Card* card);
    [[nodiscard]] bool MoveGroup(CardGroup* group);
    [[nodiscard]] bool CopyGroup(CardGroup* group);
    [[nodiscard]] bool MoveLine(CardGroup* group, CardLine* line);
    [[nodiscard]] bool CopyLine(CardGroup* group, CardLine* line);
    [[nodiscard]] bool EndCard();

    // The date move (after Run or ComputeDateMove): a day number d goes to round(scale x d + offset).
    void ComputeDateMove();
    bool Moving() const { return moving; }
    double Scale() const { return scale; }
    double Offset() const { return offset; }
    PackedDate MoveDate(PackedDate date) const;
    // The text after a find and replace (see FindReplace in the source).
    static void FindReplace(std::string& text, const std::string& find, const std::string& replacement);

    // Test hook: the n-th card, group or line added fails as if memory ran short; negative: none.
    void FailAfterAdds(int32_t n) { failAfterAdds = n; }

private:
    struct ValueField {
        Formula formula;
        std::string text;
    };

    void SetChangeFlags();
    PackedDate DefaultOldStart() const;
    PackedDate DefaultOldEnd() const;
    [[nodiscard]] bool SetValueFormula(String& text, int32_t field);
    void ReplaceFieldLetters(std::string& formula) const;
    // Applies the line changes; the values read are those before the change.
    [[nodiscard]] bool ChangeLine(Card* card, CardLine* line, bool& changed);
    [[nodiscard]] bool CopyLineInto(Card* target, CardGroup* targetGroup, const CardLine* source);
    int32_t TargetGroupKey(const CardGroup* group) const;
    // Whether the move keeps the date within 1900-01-01..9999-12-31 (MoveDate would clamp it); false,
    // with 8961 naming the date pending, when it does not.
    [[nodiscard]] bool MoveKeepsDate(PackedDate date);
    // MoveDate of a card's date; cards come date by date, so the last answer is kept.
    PackedDate MovedCardDate(PackedDate date);
    void SetCardT(const Card* card);
    void SetDateT(PackedDate date);
    bool TitleChanges() const { return !titleFind.empty() || !titleReplacement.empty(); }
    bool NotesChange() const { return !notesFind.empty() || !notesReplacement.empty(); }
    bool LineTextChanges() const { return !lineFind.empty() || !lineReplacement.empty(); }
    void TransformedTitle(const Card* card, std::string& out) const;
    void TransformedNotes(const Card* card, std::string& out) const;
    [[nodiscard]] bool SetNotesWithStamp(Card* card, const std::string& notes);
    // A run that only moves whole cards to new dates, on more than one thread: the new keys are
    // worked out date by date on the workers (BatchChange::PlanCardMoves), then the moved cards are
    // stamped in turn as TransformCard stamps them. False, with nothing done, where the cards must
    // move one by one; else `done` says whether the run may go on to its commit.
    [[nodiscard]] bool MoveCardsAtOnce(std::span<const uint32_t> cards, bool& done);
    [[nodiscard]] bool Stamp(Card* card);

    Base& base;
    // Fields.
    std::array<int32_t, kDimensionCount> replacements;  // -1 no change
    PackedDate oldStart = 0;  // 0: the default (the base's first card date)
    PackedDate oldEnd = 0;
    PackedDate newStart = 0;
    PackedDate newEnd = 0;
    std::string titleFind, titleReplacement;
    std::string lineFind, lineReplacement;
    std::string notesFind, notesReplacement;
    std::array<ValueField, kMaxValueCount> values;
    // Entry 0 "T", entries 1-24 the value fields' names.
    std::array<FormulaVariable, kMaxValueCount + 1> variables{};
    bool usesT = false;
    bool duplicate = false;
    StampedText changeStamp;
    bool stampGiven = false;
    // Date move.
    int32_t oldStartDay = 0;
    int32_t oldEndDay = 0;
    double scale = 1.0;
    double offset = 0.0;
    bool moving = false;
    PackedDate lastMovedFrom = 0;
    PackedDate lastMovedTo = 0;
    // Change flags of the run.
    bool cardLevel = false;
    bool groupLevel = false;
    bool lineLevel = false;
    bool valueLevel = false;
    // The card being changed by the partial operations.
    BatchChange* change = nullptr;
    AnalysisHost* host = nullptr;
    Card* source = nullptr;
    Card* target = nullptr;
    bool cardChanged = false;
    bool linesMoved = false;
    int32_t failAfterAdds = -1;
};

}  // namespace vek
