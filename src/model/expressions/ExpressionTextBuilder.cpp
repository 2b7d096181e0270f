// ExpressionTextBuilder: brackets decided by precedence and operator, on both sides.
#include "model/expressions/ExpressionTextBuilder.h"

#include <algorithm>

#include "foundation/strings/String.h"

namespace vek {

namespace {

// Kept as the UTF-8 bytes of "¬" so that LeftNeedsBrackets can compare it directly with an entry's
// stored operator text.
constexpr std::string_view kDifferenceOperator = "\xC2\xAC";  // "¬"

}  // namespace

// Lower precedence brackets the left operand in both styles. Equal precedence brackets it only in
// Readable style. For example, "A¬B" combined again by "¬" gives "(A¬B)¬C" when Readable and
// "A¬B¬C" when Needed.
bool ExpressionTextBuilder::LeftNeedsBrackets(const Entry& operand, std::string_view op, int32_t precedence) const
{
    if (operand.precedence < precedence)
        return true;
    return style == BracketStyle::Readable && operand.precedence == precedence &&
           (operand.op != op || op == kDifferenceOperator);
}

// After bracketing, the entry reads as a plain operand with no operator, so a later Combine or
// prefix never brackets it a second time. bracketDepth counts the new level.
void ExpressionTextBuilder::Bracket(Entry& entry)
{
    entry.text.insert(entry.text.begin(), '(');
    entry.text.push_back(')');
    entry.precedence = kOperandPrecedence;
    entry.op.clear();
    ++entry.bracketDepth;
}

void ExpressionTextBuilder::PushOperand(std::string_view text)
{
    // A pushed operand starts as an unbracketed plain operand, precedence 99 with no operator.
    entries.push_back(Entry{std::string(text), kOperandPrecedence, std::string(), 0});
}

void ExpressionTextBuilder::PrefixOperator(std::string_view op, int32_t precedence)
{
    if (entries.empty())
        return;
    Entry& top = entries.back();
    // Only a lower precedence brackets here, so "-" over "A+B" gives "-(A+B)" while a prefix of
    // equal precedence stacks unbracketed, as in "¬¬A".
    if (top.precedence < precedence)
        Bracket(top);
    top.text.insert(0, op);
    top.precedence = precedence;
    top.op.assign(op);
}

void ExpressionTextBuilder::PrefixFunction(std::string_view name)
{
    if (entries.empty())
        return;
    Entry& top = entries.back();
    // Any operator result is bracketed as the argument, giving "name (A+B)". The result then
    // counts as a plain operand, so an outer operator will not bracket it.
    if (top.precedence < kOperandPrecedence)
        Bracket(top);
    top.text.insert(0, 1, ' ');
    top.text.insert(0, name);
    top.precedence = kOperandPrecedence;
    top.op.clear();
}

void ExpressionTextBuilder::Combine(std::string_view op, int32_t precedence, std::string_view separator)
{
    // With fewer than two entries the stack is left as it is.
    if (entries.size() < 2)
        return;
    Entry right = std::move(entries.back());
    entries.pop_back();
    Entry& left = entries.back();
    if (LeftNeedsBrackets(left, op, precedence))
        Bracket(left);
    // A right operand of equal precedence is bracketed in both styles.
    if (right.precedence <= precedence)
        Bracket(right);
    left.text.append(separator);
    left.text.append(op);
    left.text.append(separator);
    left.text.append(right.text);
    left.precedence = precedence;
    left.op.assign(op);
    // The two sides' brackets sit side by side rather than inside each other, so the deeper side
    // gives the depth.
    left.bracketDepth = std::max(left.bracketDepth, right.bracketDepth);
}

void ExpressionTextBuilder::AppendTo(String& out) const
{
    // Only the top entry is written; any entries below it are ignored.
    if (!entries.empty())
        out.AppendBytes(entries.back().text);
}

}  // namespace vek
