// Formula: compiling a text into one block, evaluating the block, and the helpers of formula texts.
#include "model/expressions/Formula.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/expressions/FormulaCode.h"
#include "model/expressions/FormulaVariableIndex.h"

namespace vek {

namespace {

using namespace formula_op;

// The undefined result: a formula with no block, or a text that fails to compile, evaluates to
// NaN.
constexpr double kFormulaUndefined = std::numeric_limits<double>::quiet_NaN();

// The most values the code keeps on the stack at once (the accumulator's former value included).
int32_t FormulaStackDepth(const FormulaCode& code)
{
    // Each word leaves one value and takes its operands, so the depth changes by 1 minus the
    // operand count. For "a+b", the code a, b, add gives depths 1, 2, 1, so the deepest is 2. That
    // count includes the accumulator's initial value, which the first push stores.
    int32_t depth = 0;
    int32_t deepest = 0;
    for (int32_t i = 0; i < code.wordCount; ++i) {
        FormulaCodeWord word = code.words[i];
        depth += 1 - FormulaOperandCount(word);
        deepest = depth > deepest ? depth : deepest;
    }
    return deepest;
}

const FormulaBlock* FormulaBlockOf(const void* block) { return static_cast<const FormulaBlock*>(block); }

}  // namespace

void CopyFormulaName(FormulaVariable& variable, std::string_view name)
{
    CStrCopyLimited(variable.name, kFormulaNameCapacity, name);
}

void CopyFormulaNameFromHeapText(FormulaVariable& variable, ConstHeapText name)
{
    CStrFromHeapTextLimitedUtf8(variable.name, kFormulaNameCapacity, name);
}

Formula::~Formula()
{
    Free();
}

void Formula::Free()
{
    MemFree(block);
    block = nullptr;
}

int32_t Formula::Compile(String& text, int32_t variableCount, const FormulaVariable* variables)
{
    return CompileWith(text, variableCount, variables, nullptr);
}

int32_t Formula::Compile(String& text, const FormulaVariableIndex& index)
{
    return CompileWith(text, index.Count(), index.Variables(), &index);
}

int32_t Formula::CompileWith(String& text, int32_t variableCount, const FormulaVariable* variables,
                             const FormulaVariableIndex* index)
{
    // The old block is released first, so a refused compile leaves the formula empty.
    Free();
    std::string_view source = text.View();
    // Only leading and trailing blanks are trimmed here; inner blanks are left for the compiler.
    while (!source.empty() && source.front() == ' ')
        source.remove_prefix(1);
    while (!source.empty() && source.back() == ' ')
        source.remove_suffix(1);
    FormulaCode code;
    String canonical;
    int32_t refusal = CompileFormulaText(source, variableCount, variables, index, code, canonical);
    // A code deeper than kFormulaStackSize is refused, because Evaluate's fixed stack could not
    // hold it. On any refusal the text stays as given, since it is assigned only below.
    if (refusal == 0 && FormulaStackDepth(code) > kFormulaStackSize)
        refusal = message::kFormulaTooDeep;
    if (refusal != 0)
        return refusal;
    text.Assign(canonical);
    // An empty canonical text compiles to no block, and Evaluate then returns NaN.
    if (text.IsEmpty())
        return 0;

    // The block is laid out as the header, then the constants, then the code words plus one kEnd.
    // With 2 constants and 3 words, that is 16 bytes of constants and 4 words of code.
    int32_t constantBytes = code.constantCount * int32_t(sizeof(double));
    int32_t codeBytes = (code.wordCount + 1) * int32_t(sizeof(FormulaCodeWord));
    auto* compiled = static_cast<FormulaBlock*>(MemAlloc(int32_t(sizeof(FormulaBlock)) + constantBytes + codeBytes));
    // When memory runs short, the text has already been replaced by its canonical form, but no
    // block is stored.
    if (compiled == nullptr)
        return message::kOutOfMemory;
    // Only the pointer is stored, and Evaluate reads each variable's value when it runs. The
    // caller's array must therefore outlive the block, and values changed later are seen.
    compiled->variables = variables;
    compiled->constantCount = code.constantCount;
    compiled->codeCount = code.wordCount + 1;
    compiled->stackDepth = FormulaStackDepth(code);
    std::memcpy(compiled->Constants(), code.constants, size_t(constantBytes));
    std::memcpy(compiled->Code(), code.words, size_t(code.wordCount) * sizeof(FormulaCodeWord));
    compiled->Code()[code.wordCount] = kEnd;
    block = compiled;
    return 0;
}

double Formula::Evaluate() const
{
    const FormulaBlock* compiled = FormulaBlockOf(block);
    if (compiled == nullptr)
        return kFormulaUndefined;
    const double* constants = compiled->Constants();
    const FormulaVariable* variables = compiled->variables;
    const FormulaCodeWord* word = compiled->Code();
    // One constant or one variable is its own value.
    if (word[1] == kEnd && IsFormulaPush(word[0]))
        return IsFormulaVariable(word[0]) ? variables[word[0] - kVariable].value : constants[word[0] - kConstant];

    // The compiler refused every code that would need more than this.
    double stack[kFormulaStackSize];
    // The value on top of the stack is kept in accumulator rather than in the array. The first
    // push stores its NaN starting value, which nothing reads.
    double* top = stack;  // the next free entry
    double accumulator = kFormulaUndefined;
    for (;; ++word) {
        FormulaCodeWord w = *word;
        // Push words lie at or above kConstant, and variables follow the constants. A push saves
        // the old accumulator and loads the new value.
        if (w >= kConstant) {
            *top++ = accumulator;
            accumulator = w >= kVariable ? variables[w - kVariable].value : constants[w - kConstant];
            continue;
        }
        switch (w) {
        case kEnd: return accumulator;
        case kAdd: accumulator = *--top + accumulator; break;
        // The left operand comes from the stack and the right one is in the accumulator, so
        // subtraction and division compute left minus right and left divided by right.
        case kSubtract: accumulator = *--top - accumulator; break;
        case kMultiply: accumulator = *--top * accumulator; break;
        case kDivide: accumulator = *--top / accumulator; break;
        case kNegate: accumulator = -accumulator; break;
        case kSqr: accumulator *= accumulator; break;
        // These binary ops pass the popped left operand and the accumulator to FormulaBinary.
        case kRemainder:
        case kPower:
        case kMax:
        case kMin:
        case kEqual:
        case kNotEqual:
        case kGreater:
        case kGreaterOrEqual:
        case kLess:
        case kLessOrEqual:
        case kAnd:
        case kOr:
            --top;
            accumulator = FormulaBinary(w, *top, accumulator);
            break;
        // kIf takes three values: the condition at top[0], the value if true at top[1], and the
        // value if false in the accumulator.
        case kIf:
            top -= 2;
            accumulator = FormulaTruth(top[0]) ? top[1] : accumulator;
            break;
        // The random value enters like a pushed operand.
        case kRandom:
            *top++ = accumulator;
            accumulator = RandomUnit();
            break;
        // Every other word is treated as a one-operand function of the accumulator.
        default: accumulator = FormulaUnary(w, accumulator); break;
        }
    }
}

bool Formula::UsesVariable(int32_t index) const
{
    const FormulaBlock* compiled = FormulaBlockOf(block);
    // Indexes outside 0 to kFormulaMaxVariables-1 are never used. The scan covers every stored
    // word, kEnd included.
    if (compiled == nullptr || index < 0 || index >= kFormulaMaxVariables)
        return false;
    const FormulaCodeWord* code = compiled->Code();
    for (int32_t i = 0; i < compiled->codeCount; ++i) {
        if (code[i] == kVariable + index)
            return true;
    }
    return false;
}

bool Formula::UsesRandom() const
{
    const FormulaBlock* compiled = FormulaBlockOf(block);
    if (compiled == nullptr)
        return false;
    const FormulaCodeWord* code = compiled->Code();
    return std::find(code, code + compiled->codeCount, kRandom) != code + compiled->codeCount;
}

// Indexes are appended once per occurrence, so duplicates repeat, and out is not cleared first.
void Formula::CollectVariables(std::vector<int32_t>& out) const
{
    const FormulaBlock* compiled = FormulaBlockOf(block);
    if (compiled == nullptr)
        return;
    const FormulaCodeWord* code = compiled->Code();
    for (int32_t i = 0; i < compiled->codeCount; ++i) {
        if (IsFormulaVariable(code[i]))
            out.push_back(int32_t(code[i] - kVariable));
    }
}

// A copy is compiled with no variables, so the given text is never rewritten. Any refusal yields
// NaN.
double EvaluateFormulaText(ConstHeapText text)
{
    if (text == nullptr)
        return kFormulaUndefined;
    String copy;
    copy.AssignCStr(text);
    Formula formula;
    if (formula.Compile(copy, 0, nullptr) != 0)
        return kFormulaUndefined;
    return formula.Evaluate();
}

bool StartsWithFormulaOperator(const char* text)
{
    if (text == nullptr || *text == 0)
        return false;
    // A single operator character or the "¬" sign counts as an operator.
    if (std::strchr("+-*/:^&|", *text) != nullptr || CStrStartsWith(text, "\u00AC"))
        return true;
    std::string_view rest(text);
    for (const FormulaWord& comparison : kFormulaComparisons) {
        if (rest.starts_with(comparison.spelling))
            return true;
    }
    for (const FormulaWord& function : kFormulaFunctions) {
        int32_t length = MatchFormulaName(rest, function.spelling);
        // A function name counts only when a blank or "(" follows it.
        if (length > 0 && (text[length] == ' ' || text[length] == '('))
            return true;
    }
    return false;
}

// Returns the byte length of the operator, comparison or function name at the start of text, or 0
// when none stands there.
int32_t FormulaTokenLength(std::string_view text)
{
    if (text.empty())
        return 0;
    if (std::strchr("+-*/:^&|", text.front()) != nullptr)
        return 1;
    constexpr std::string_view kNotSign = "\u00AC";
    if (text.starts_with(kNotSign))
        return int32_t(kNotSign.size());
    // The longest comparison first: the table lists the two-character ones before "<", ">" and "=".
    for (const FormulaWord& comparison : kFormulaComparisons) {
        if (text.starts_with(comparison.spelling))
            return int32_t(std::string_view(comparison.spelling).size());
    }
    for (const FormulaWord& function : kFormulaFunctions) {
        const int32_t length = MatchFormulaName(text, function.spelling);
        // Unlike StartsWithFormulaOperator, a function name that ends the text also counts.
        if (length > 0 && (size_t(length) == text.size() || text[size_t(length)] == ' ' || text[size_t(length)] == '('))
            return length;
    }
    return 0;
}

void SetFormulaMessage(Message& message, int32_t code, std::string_view text)
{
    message.Clear();
    message.code = code;
    message.AddTextBytes(text.data(), int32_t(text.size()));
    // After the text, a too-deep message carries the nesting limit, and a too-long message carries
    // the constant and code limits.
    if (code == vek::message::kFormulaTooDeep) {
        message.AddIntegerText(kFormulaMaxNesting);
    } else if (code == vek::message::kFormulaTooLong) {
        message.AddIntegerText(kFormulaMaxConstants);
        message.AddIntegerText(kFormulaMaxCode);
    }
}

}  // namespace vek
