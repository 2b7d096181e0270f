// SubsetFormula: named line sets of a base combined into one set of card lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/memory/BitSet.h"

namespace vek {

class Base;
class String;
class Subset;
class SubsetFormula;
class TextWriter;
struct ChangeRecord;

// A named line set a formula can name: a subset (code 11) or a selection of the formula's own subset
// (code 10). Subsets and subset selections implement it (model/Subset.h).
class SubsetOperand {
public:
    virtual ~SubsetOperand();
    // The name matched against formula texts, UTF-8; empty names are never matched.
    virtual std::string_view OperandName() const = 0;
    // Sets in `lines` (cleared by the caller, sized to the base's line pool) the lines the operand
    // stands for: a subset evaluates itself through its own cache and copies its result; a selection
    // prepares itself and marks the lines it admits. False when the cancel flag stopped it.
    [[nodiscard]] virtual bool MarkOperandLines(BitSet& lines) = 0;
    // The formula the operand's lines depend on (a subset's formula, a selection's subset condition),
    // or null: followed by NeedsEvaluation and by the check that refuses cycles.
    virtual SubsetFormula* OperandFormula() = 0;
    // The subset the operand is (change 59 names it), null for a selection.
    virtual const Subset* OperandSubset() const = 0;
    // True when what the operand stands for cannot be computed as written (a part of it refused or
    // kept unread, a formula that left out what it names), as of its last marking: a formula naming
    // it admits nothing, since "¬" or "±" of a set taken as empty would admit what was never asked.
    // False unless the operand says otherwise.
    virtual bool OperandCannotBeComputed() const;
};

// The form in which a formula's normalized text names an operand: its name through
// NormalizeConditionText, which writes "_", "..", "--", "++" and "+-" as the operators' signs inside
// names too. `storage` holds the form when it differs from the name.
std::string_view FormulaFormOfName(std::string_view name, std::string& storage);

// The candidates of one kind that a formula may name, in their list order: a subset list's subsets,
// or the owner subset's selections.
class SubsetOperandList {
public:
    virtual ~SubsetOperandList();
    virtual int32_t OperandCount() const = 0;
    virtual SubsetOperand* OperandAt(int32_t i) const = 0;
    // A list that keeps an index of its names (OperandNameIndex) adds to `out`, in list order, the
    // operands whose names may match best at the start of the text, and answers true; one that keeps
    // none answers false, and every operand is tried.
    virtual bool FindBestCandidates(std::string_view text, std::vector<SubsetOperand*>& out) const;
};

// Operation codes of a compiled formula (postfix; operands before their operator).
enum class SubsetOp : int32_t {
    End = 0,
    Not = 1,             // "¬" before its operand
    Or = 2,              // "|"
    Xor = 3,             // "±"
    And = 4,             // "&"
    AndNot = 5,          // infix "¬"
    Cards = 6,           // "cards" before an operand: whole cards
    Groups = 7,          // "groups" before an operand: whole groups
    Unbalanced = 8,      // "unbalanced" before an operand
    AllUnbalanced = 9,   // "unbalanced" alone
    Selection = 10,      // a selection of the owner subset
    Subset = 11,         // a subset
};

struct SubsetFormulaOp {
    SubsetOp code = SubsetOp::End;
    SubsetOperand* operand = nullptr;  // codes 10 and 11; not owned
};

// Whether compiling reports the operands it leaves out. A compile is quiet where its names may be
// those of a further list that only a later compile is given (a window's own subsets).
enum class OperandReport : int32_t { Shown, Quiet };

// How FormatText spaces its operators: 0 for written lines, 32 for the text kept after compiling.
enum class FormulaSpacing : int32_t { Written = 0, Kept = 32 };

// A formula over named line sets. Its operands are the selections of its owner subset, subsets by
// name (a further list first, then the base's global list) and the keywords "cards", "groups" and
// "unbalanced"; its operators those of the condition language. The compiled code is postfix. The
// result is a BitSet over line pool indices (Card.h: CardLine::index), cached until the formula, the
// base's lines or an operand change.
//
// A change of a subset's lines (change 59) marks the formulas naming it not evaluated through the
// base's SubsetReferrers, which each formula keeps in step with its code.
//
// What cannot be computed never widens a formula. Compiling goes on past an unknown operand (message
// 4707), an operand whose formula leads back to this one within kMaxSubsetFormulaNesting formulas
// (message 3860) and an operator without its operand (message 3912), but such a formula is left out
// (LeftOut): it admits nothing, and its text is kept as given, so that it is saved as it was written.
// A formula naming an operand that cannot be computed (OperandCannotBeComputed: a subset that admits
// nothing for want of a readable line, or a formula that left something out) admits nothing either,
// and says so (message 3913) when it is evaluated. A chain of any depth compiles, in whatever order its
// links are compiled. Evaluation guards against cycles once more (a formula reached again while it is
// being evaluated cannot be computed), and against deep chains: an operand reached through more than
// kMaxSubsetFormulaNesting formulas is reported (message 3861) and cannot be computed, so that the
// evaluation's recursion stays bounded and no longer cycle can loop.
class SubsetFormula {
public:
    // Formulas reached through operands nest at most this deep.
    static constexpr int32_t kMaxSubsetFormulaNesting = 64;

    // An empty formula of a base. `global` and `further` may be null; `ownerSelections` are the owner
    // subset's selections (null for a selection's formula).
    SubsetFormula(Base& base, SubsetOperandList* global, SubsetOperandList* further,
                  SubsetOperandList* ownerSelections);
    ~SubsetFormula();
    SubsetFormula(const SubsetFormula&) = delete;
    SubsetFormula& operator=(const SubsetFormula&) = delete;

    // The lists may be changed later (a subset moved between lists); the code is kept.
    void SetLists(SubsetOperandList* global, SubsetOperandList* further, SubsetOperandList* ownerSelections);
    // Frees the code and the result.
    void Free();

    // Compiles the text (replacing the code), writes the normalized text back into it and marks the
    // formula not evaluated. Unknown operands: message 4707 (none while a web request is answered);
    // cycles: message 3860; an operator without its operand: 3912. A quiet compile reports none. A
    // formula that left anything out keeps the text as given (LeftOut) and gives it back unchanged.
    void SetText(String& text, OperandReport report = OperandReport::Shown);
    // The normalized text of the code; of a formula that left something out, the text as given.
    void FormatText(String& out, FormulaSpacing spacing) const;
    // key, separator and the normalized text as one line; nothing when the formula is empty.
    void WriteLine(TextWriter& writer, const char* key) const;

    bool HasCode() const { return code != nullptr; }
    // The last compile left out a part of its text (an unknown name, a cycle, an operator without its
    // operand, nesting too deep): the formula admits nothing.
    bool LeftOut() const { return leftOut; }
    // A formula that admits nothing because a part of it, or of what it names, cannot be computed as
    // written: left out, kept unread (SetAdmitsNothing), or naming such an operand at its last
    // evaluation. An owner that takes an empty formula for no condition takes this one for a condition
    // that admits nothing.
    bool CannotBeComputed() const { return admitsNothing || leftOut || operandUncomputable; }
    bool NeedsEvaluation() const;
    // Brings the result up to date; `changed` (may be null) tells whether the result differs from the
    // one before. False when the cancel flag stopped it (the result is then no lines).
    bool Evaluate(bool* changed);
    // A formula whose subset holds a line that could not be read as written admits nothing, whatever
    // its code: its result is no lines (a part of it that cannot be read never widens it).
    void SetAdmitsNothing(bool on)
    {
        evaluated = evaluated && admitsNothing == on;
        admitsNothing = on;
    }
    bool AdmitsNothing() const { return admitsNothing; }
    // The result, or null when the formula has none (no code, or not evaluated yet).
    const BitSet* Result() const { return result.get(); }
    // Frees the result (idle release); the next Evaluate makes it again.
    void ReleaseResult();

    bool RefersToOperand(const SubsetOperand* operand) const;
    bool RefersToSelection(const SubsetOperand* selection) const { return RefersToOperand(selection); }
    bool RefersToSubset(const Subset* subset) const;
    // True when this formula, or a formula reached from its operands within the nesting limit, is
    // `other`.
    bool Reaches(const SubsetFormula* other) const;

    // Codes 11, 27, 28, 32 mark the formula not evaluated (59 reaches it through SubsetReferrers).
    void OnBaseChange(const ChangeRecord& record);
    void Invalidate() { evaluated = false; }

    // Replaces, in a formula text, every token equal to `oldName` (without case) together with the
    // blanks that followed it by `newName`. True when anything was replaced.
    static bool RenameInText(String& text, std::string_view oldName, std::string_view newName);

    // A formula text as the written lines space it (FormulaSpacing::Written), which is how every
    // reader of formula lines takes one: blanks next to an operator or a bracket, and at either end,
    // are no part of an operand and go ("A | B" and "( A|B )" give "A|B" and "(A|B)"); the blanks
    // between a keyword and its bracketed operand become the one blank the writer puts there
    // ("cards(A|B)" gives "cards (A|B)"). Blanks inside a name stay ("No such subset"), and so does a
    // blank that keeps a "+" or "-" apart from the operator next to it, which it would lengthen.
    static std::string SpacedAsWritten(std::string_view text);

    // The compiled operations up to (not including) code 0; empty without code.
    int32_t OpCount() const;
    const SubsetFormulaOp* Ops() const { return code.get(); }
    Base& GetBase() const { return base; }
    // The lists the formula's names are looked up in (each may be null).
    SubsetOperandList* GlobalList() const { return globalList; }
    SubsetOperandList* FurtherList() const { return furtherList; }
    SubsetOperandList* OwnerSelections() const { return ownerSelections; }

private:
    friend class SubsetFormulaCompiler;
    friend class SubsetFormulaRunner;

    // Replaces the code; the formula is filed with the base's SubsetReferrers under the subsets the
    // new code names, and no longer under those of the old.
    void SetCode(std::unique_ptr<SubsetFormulaOp[]> made);
    bool NeedsEvaluationGuarded(int32_t depth) const;

    Base& base;
    SubsetOperandList* globalList;
    SubsetOperandList* furtherList;
    SubsetOperandList* ownerSelections;
    std::unique_ptr<SubsetFormulaOp[]> code;  // ends in code 0; null when empty
    bool admitsNothing = false;
    bool leftOut = false;
    std::string givenText;             // the text as given when leftOut
    bool operandUncomputable = false;  // an operand could not be computed at the last evaluation
    std::vector<const Subset*> namedSubsets;  // each subset the code names, once: as filed
    std::unique_ptr<BitSet> result;
    bool evaluated = false;
    mutable bool visiting = false;  // set while this formula is evaluated or searched
    int32_t nesting = 0;            // formulas being evaluated around this one (0 when none)
};

}  // namespace vek
