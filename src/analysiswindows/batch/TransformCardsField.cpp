// TransformCardsField: the tag and formula menus of the transform dialog's rows.
#include "analysiswindows/batch/TransformCardsField.h"

#include "analysis/batch/CardTransformation.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// Find fields get this menu whatever the selection, and OpenSelectorMenu selects the whole field
// first, so a chosen tag replaces the field's text instead of being inserted.
constexpr SelectorMenuEntry kTransformFindTags[] = {
    {"<", text::kTransformTagFront},
    {">", text::kTransformTagAppend},
    {"\\", text::kTransformTagFillEmpty},
    {"\xC2\xAC\\", text::kTransformTagWhole},
};

constexpr SelectorMenuEntry kTransformReplacementTags[] = {
    {"\\", text::kTransformTagEmpty},
};

// Offered in formula fields whenever the selection range is not 0..0; the empty entries are placed
// between groups of related operators and functions.
constexpr SelectorMenuEntry kTransformOperators[] = {
    {"+", text::kOperatorAdd},
    {"-", text::kOperatorSubtract},
    {"*", text::kOperatorMultiply},
    {"/", text::kOperatorDivide},
    {},
    {"^", text::kOperatorPower},
    {"sqr", text::kFunctionSquare},
    {"sqrt", text::kFunctionSquareRoot},
    {},
    {"exp", text::kFunctionExp},
    {"exp2", text::kFunctionExp2},
    {"exp10", text::kFunctionExp10},
    {"ln", text::kFunctionLn},
    {"lg", text::kFunctionLg},
    {"log", text::kFunctionLog},
    {},
    {"sin", text::kFunctionSin},
    {"cos", text::kFunctionCos},
    {"tan", text::kFunctionTan},
    {},
    {"round", text::kFunctionRound},
    {"up", text::kFunctionUp},
    {"down", text::kFunctionDown},
    {"int", text::kFunctionInt},
    {"frac", text::kFunctionFrac},
    {},
    {"abs", text::kFunctionAbs},
    {"sign", text::kFunctionSign},
    {"max", text::kFunctionMax},
    {"min", text::kFunctionMin},
    {"if", text::kFunctionIf},
    {},
    {">", text::kOperatorGreater},
    {"<", text::kOperatorLess},
    {">=", text::kOperatorGreaterEqual},
    {"<=", text::kOperatorLessEqual},
    {"=", text::kOperatorEqual},
    {"<>", text::kOperatorNotEqual},
    {"&", text::kOperatorAnd},
    {"|", text::kOperatorOr},
    {"\xC2\xAC", text::kOperatorNot},
    {},
    {"ran", text::kFunctionRandom},
    {"pi", text::kConstantPi},
};

// Field code of the first value field's caption.
constexpr int32_t kTransformFieldCaptionBase = 67;

// MenuEntries and ReplacesWholeField both test these two predicates, so the fields that get a tag
// menu are exactly those whose whole text is replaced.
bool IsFindField(int32_t field)
{
    return field == transform_field::kTitleFind || field == transform_field::kLineTextFind || field == transform_field::kNotesFind;
}

bool IsReplacementField(int32_t field)
{
    return field == transform_field::kTitleReplacement || field == transform_field::kLineTextReplacement ||
           field == transform_field::kNotesReplacement;
}

}  // namespace

// FinishConstruction runs only after field and base are set, and the destructor calls
// PrepareDestruction as its only step.
TransformCardsField::TransformCardsField(Pane& enclosure, const OriginSize& frame, int32_t fieldNumber, Base& owner)
    : SelectorRow(enclosure, frame, fieldNumber, false), field(fieldNumber), base(owner)
{
    FinishConstruction();
}

TransformCardsField::~TransformCardsField() { PrepareDestruction(); }

std::span<const SelectorMenuEntry> TransformCardsField::FindTagEntries() { return kTransformFindTags; }
std::span<const SelectorMenuEntry> TransformCardsField::ReplacementTagEntries() { return kTransformReplacementTags; }
std::span<const SelectorMenuEntry> TransformCardsField::FormulaOperatorEntries() { return kTransformOperators; }

bool TransformCardsField::ReplacesWholeField() const
{
    return IsFindField(field) || IsReplacementField(field);
}

// Tag fields are checked before the range, so for them the selection never matters; only formula
// fields branch on it.
std::span<const SelectorMenuEntry> TransformCardsField::MenuEntries(int32_t start, int32_t end)
{
    if (IsFindField(field))
        return kTransformFindTags;
    if (IsReplacementField(field))
        return kTransformReplacementTags;
    if (start != 0 || end != 0)
        return kTransformOperators;
    // The operand menu is rebuilt on every call, so it shows the base's current value count and
    // captions. For example, a base with 3 values yields "T" and then the captions of field codes
    // 67, 68 and 69, which is 4 entries.
    operandNames.clear();
    operandEntries.clear();
    operandNames.emplace_back("T");
    String caption;
    for (int32_t i = 0; i < base.ValueCount(); ++i) {
        base.GetFieldCaption(kTransformFieldCaptionBase + i, caption);
        operandNames.emplace_back(caption.CStr());
    }
    // The names are all in place before the entries point into them.
    operandEntries.push_back(SelectorMenuEntry{operandNames[0].c_str(), text::kTransformOperandT});
    for (size_t i = 1; i < operandNames.size(); ++i)
        operandEntries.push_back(SelectorMenuEntry{operandNames[i].c_str(), 0});
    // The span points into this object's vectors and stays valid only until the next MenuEntries
    // call clears them.
    return operandEntries;
}

// The entries are fetched before SelectAll so that the choice of menu depends on the field and
// range alone. Only a choice of 0 or more commits the edit; any other result leaves the field
// uncommitted and is passed back to the caller.
int32_t TransformCardsField::OpenSelectorMenu(InputEvent& event, int32_t start, int32_t end)
{
    const std::span<const SelectorMenuEntry> entries = MenuEntries(start, end);
    if (ReplacesWholeField())
        SelectAll();
    const int32_t chosen = RunEntryMenu(event, entries, SelectorMenuLook::Operators);
    if (chosen >= 0)
        CommitEdit();
    return chosen;
}

}  // namespace vek
