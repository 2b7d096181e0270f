#include "model/selections/SubsetFormula.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/expressions/ConditionCompiler.h"
#include "model/expressions/ExpressionTextBuilder.h"
#include "model/base/ModelServices.h"
#include "model/selections/SubsetReferrers.h"

namespace vek {

SubsetOperand::~SubsetOperand() = default;

bool SubsetOperand::OperandCannotBeComputed() const
{
    return false;
}
SubsetOperandList::~SubsetOperandList() = default;

std::string_view FormulaFormOfName(std::string_view name, std::string& storage)
{
    // Most names hold none of these: they are their own form, without a copy.
    if (name.find_first_of(kConditionShortcutCharacters) == std::string_view::npos)
        return name;
    String text;
    text.AssignBytes(name);
    NormalizeConditionText(text);
    storage.assign(text.View());
    return storage;
}

bool SubsetOperandList::FindBestCandidates(std::string_view, std::vector<SubsetOperand*>&) const
{
    return false;
}

namespace {

// Formulas reached through operands are evaluated and searched for cycles at most this deep.
constexpr int32_t kMaxFormulaNesting = SubsetFormula::kMaxSubsetFormulaNesting;

constexpr std::string_view kFormulaNotText = "\xC2\xAC";
constexpr std::string_view kFormulaXorText = "\xC2\xB1";

// Length of the operator at p ("&", "(", ")", "|", "¬", "±", runs of two or more "+" or "-"), 0 when
// none starts there. The end of the text is an operator of length 0 too: callers test it apart.
int32_t FormulaOperatorLength(std::string_view text, size_t p)
{
    if (p >= text.size())
        return 0;
    char c = text[p];
    if (c == '&' || c == '(' || c == ')' || c == '|')
        return 1;
    if (text.substr(p, 2) == kFormulaNotText || text.substr(p, 2) == kFormulaXorText)
        return 2;
    if (c == '+' || c == '-') {
        size_t end = p;
        while (end < text.size() && text[end] == c)
            ++end;
        return end - p >= 2 ? int32_t(end - p) : 0;
    }
    return 0;
}

bool IsFormulaBreak(std::string_view text, size_t p)
{
    return p >= text.size() || FormulaOperatorLength(text, p) > 0;
}

// Bytes of `name` and of the text at p that agree without regard to case, less the blanks that end
// that stretch; `unmatched` gets the bytes of the name left over.
int32_t MatchOperandName(std::string_view text, size_t p, std::string_view name, int32_t& unmatched)
{
    const char* t = text.data() + p;
    const char* tEnd = text.data() + text.size();
    const char* n = name.data();
    const char* nEnd = name.data() + name.size();
    while (t < tEnd && n < nEnd) {
        const char* tNext = t;
        const char* nNext = n;
        if (Utf8NextUpperCharIn(tNext, tEnd) != Utf8NextUpperCharIn(nNext, nEnd))
            break;
        t = tNext;
        n = nNext;
    }
    unmatched = int32_t(nEnd - n);
    int32_t matched = int32_t(t - (text.data() + p));
    while (matched > 0 && text[p + size_t(matched) - 1] == ' ')
        --matched;
    return matched;
}

// The length of a leading "cards", "groups" or "unbalanced" and the blanks after it, when a further
// word follows in the token; else 0.
size_t KeywordPrefixLength(std::string_view token)
{
    for (std::string_view word : {std::string_view("cards"), std::string_view("groups"), std::string_view("unbalanced")}) {
        if (token.size() <= word.size() || token[word.size()] != ' ' ||
            CStrCompareNoCase(token.substr(0, word.size()), word) != 0)
            continue;
        size_t end = word.size();
        while (end < token.size() && token[end] == ' ')
            ++end;
        return end < token.size() ? end : 0;
    }
    return 0;
}

}  // namespace

// One compilation: a recursive-descent parser over the normalized text that appends postfix ops,
// folding each with the one before it.
class SubsetFormulaCompiler {
public:
    SubsetFormulaCompiler(SubsetFormula& formula, std::string_view text, OperandReport report)
        : formula(formula), text(text), report(report)
    {
    }

    // Parses the whole text; false when it nests too deep (the ops are then unusable).
    bool Run()
    {
        bool any = ParseExpression(0);
        if (!AtEnd()) {
            // Surplus text after a whole expression: not read, which leaves the formula out.
            incomplete = true;
            if (FormulaOperatorLength(text, position) > 0)
                ReportMissingOperand();
        }
        while (!tooDeep && position < text.size()) {
            if (!Recover())
                break;
            if (!any && ParseExpression(0))
                any = true;
        }
        if (!any && !tooDeep && text.find_first_not_of(' ') != std::string_view::npos) {
            // Operators and brackets alone name no line set.
            incomplete = true;
            ReportMissingOperand();
        }
        return !tooDeep;
    }
    // Whether a part of the text was not read as written: an unknown name, a cycle, an operator
    // without its operand, text after the expression.
    bool Incomplete() const { return incomplete; }
    std::vector<SubsetFormulaOp>& Ops() { return ops; }

private:
    void SkipBlanks()
    {
        while (position < text.size() && text[position] == ' ')
            ++position;
    }
    // After an operator: blanks and stray "&", "|", "±".
    void SkipAfterOperator()
    {
        for (;;) {
            if (position < text.size() && (text[position] == ' ' || text[position] == '&' || text[position] == '|'))
                ++position;
            else if (text.substr(position, 2) == kFormulaXorText)
                position += 2;
            else
                return;
        }
    }
    bool AtEnd()
    {
        SkipBlanks();
        return position >= text.size();
    }

    // Reports the token up to the next operator (4707 unless empty or already reported) and skips it
    // with the operators that follow. False when nothing was skipped.
    bool Recover()
    {
        size_t start = position;
        SkipBlanks();
        size_t tokenStart = position;
        while (!IsFormulaBreak(text, position))
            ++position;
        std::string_view token = text.substr(tokenStart, position - tokenStart);
        while (!token.empty() && token.back() == ' ')
            token.remove_suffix(1);
        if (!token.empty()) {
            incomplete = true;
            if (tokenStart != reportedAt)
                Report(message::kUnknownSubsetOperand, token);
        }
        while (position < text.size()) {
            int32_t n = FormulaOperatorLength(text, position);
            if (n == 0 && text[position] != ' ')
                break;
            position += size_t(n > 0 ? n : 1);
        }
        return position > start;
    }

    void Report(int32_t code, std::string_view token)
    {
        reportedAny = true;
        if (report == OperandReport::Quiet || Service<ModelServices>::Get().IsWebRequestActive())
            return;
        Message message;
        message.code = code;
        message.AddTextBytes(token.data(), int32_t(token.size()));
        formula.GetBase().ShowErrorAlert(message);
    }

    // An operator without its operand is told once, with the whole text, unless the compile told
    // what it left out already (an unknown name before the operator's end).
    void ReportMissingOperand()
    {
        incomplete = true;
        if (!reportedAny)
            Report(message::kSubsetFormulaOperandMissing, text);
    }

    void Append(SubsetOp op, SubsetOperand* operand = nullptr)
    {
        SubsetOp last = ops.empty() ? SubsetOp::End : ops.back().code;
        switch (op) {
        case SubsetOp::Not:
            if (last == SubsetOp::Not) {
                ops.pop_back();
                return;
            }
            break;
        case SubsetOp::And:
        case SubsetOp::AndNot:
            if (last == SubsetOp::Not) {
                ops.back().code = op == SubsetOp::And ? SubsetOp::AndNot : SubsetOp::And;
                return;
            }
            break;
        case SubsetOp::Cards:
            if (last == SubsetOp::Cards)
                return;
            if (last == SubsetOp::Groups) {
                ops.back().code = SubsetOp::Cards;
                return;
            }
            break;
        case SubsetOp::Groups:
            if (last == SubsetOp::Cards || last == SubsetOp::Groups)
                return;
            break;
        case SubsetOp::Unbalanced:
            if (last == SubsetOp::Unbalanced || last == SubsetOp::AllUnbalanced)
                return;
            break;
        default:
            break;
        }
        ops.push_back({op, operand});
    }

    // Tries `parse` here and again after each bad token until it succeeds or the text ends. `parse`
    // succeeds exactly where a primary at `depth` does (a term and a factor start with one), and the
    // tokens skipped depend only on the text, so a search that failed fails again from any point it
    // passed: those points are remembered. Without that, operands nested in failing operands ("cards
    // (" inside "cards (") would search the rest of the text again at each level, exponentially often.
    // The unknown operands of a search are reported when it is first made, not again.
    template <typename Parse>
    bool ParseFirstFrom(int32_t depth, Parse parse)
    {
        size_t passedBefore = passed.size();
        bool found = false;
        for (;;) {
            if (failedSearches.contains(SearchKey(position, depth))) {
                position = text.size();
                break;
            }
            passed.push_back(position);
            if (parse()) {
                found = true;
                break;
            }
            if (tooDeep || AtEnd() || !Recover())
                break;
        }
        if (!found && !tooDeep)
            for (size_t i = passedBefore; i < passed.size(); ++i)
                failedSearches.insert(SearchKey(passed[i], depth));
        passed.resize(passedBefore);
        return found;
    }
    static uint64_t SearchKey(size_t start, int32_t depth)
    {
        static_assert(kMaxConditionNesting < 255, "a search's depth fits in the key's low byte");
        return uint64_t(start) << 8 | uint64_t(depth);
    }

    bool ParseExpression(int32_t depth)
    {
        if (depth > kMaxConditionNesting) {
            tooDeep = true;
            return false;
        }
        if (!ParseFirstFrom(depth, [&] { return ParseTerm(depth); }))
            return false;
        for (;;) {
            SkipBlanks();
            if (position >= text.size() || text[position] != '|')
                return true;
            ++position;
            SkipAfterOperator();
            if (!ParseFirstFrom(depth, [&] { return ParseTerm(depth); })) {
                ReportMissingOperand();
                return true;
            }
            Append(SubsetOp::Or);
        }
    }

    bool ParseTerm(int32_t depth)
    {
        if (!ParseFactor(depth))
            return false;
        for (;;) {
            SkipBlanks();
            if (text.substr(position, 2) != kFormulaXorText)
                return true;
            position += 2;
            SkipAfterOperator();
            if (!ParseFirstFrom(depth, [&] { return ParseFactor(depth); })) {
                ReportMissingOperand();
                return true;
            }
            Append(SubsetOp::Xor);
        }
    }

    bool ParseFactor(int32_t depth)
    {
        if (!ParsePrimary(depth))
            return false;
        for (;;) {
            SkipBlanks();
            SubsetOp op;
            if (position < text.size() && text[position] == '&') {
                op = SubsetOp::And;
                ++position;
            } else if (text.substr(position, 2) == kFormulaNotText) {
                op = SubsetOp::AndNot;
                position += 2;
            } else {
                return true;
            }
            SkipAfterOperator();
            if (!ParseFirstFrom(depth, [&] { return ParsePrimary(depth); })) {
                ReportMissingOperand();
                return true;
            }
            Append(op);
        }
    }

    bool ParsePrimary(int32_t depth)
    {
        if (depth > kMaxConditionNesting) {
            tooDeep = true;
            return false;
        }
        SkipBlanks();
        if (position >= text.size())
            return false;
        if (text[position] == '(') {
            ++position;
            SkipAfterOperator();
            if (!ParseExpression(depth + 1))
                return false;
            SkipBlanks();
            if (position < text.size() && text[position] == ')')
                ++position;
            return true;
        }
        if (text.substr(position, 2) == kFormulaNotText) {
            position += 2;
            SkipAfterOperator();
            if (!ParsePrimary(depth + 1))
                return false;
            Append(SubsetOp::Not);
            return true;
        }
        return ParseOperand(depth);
    }

    struct Best {
        SubsetOperand* operand = nullptr;
        SubsetOp code = SubsetOp::End;
        int32_t matched = 0;
        int32_t unmatched = 999;
    };

    void Consider(SubsetOperandList* list, SubsetOp code, Best& best) const
    {
        if (list == nullptr)
            return;
        std::string storage;
        auto consider = [&](SubsetOperand* operand) {
            if (operand == nullptr || operand->OperandName().empty())
                return;
            int32_t unmatched = 0;
            // The text was normalized: so is the name it is matched against.
            const std::string_view name = FormulaFormOfName(operand->OperandName(), storage);
            int32_t matched = MatchOperandName(text, position, name, unmatched);
            // A name stands for the whole operand: what follows it up to the next operator would be
            // left over ("No such subset" is no subset "No" and a rest).
            if (!EndsOperand(position + size_t(matched)))
                return;
            if (matched > best.matched || (matched == best.matched && matched > 0 && unmatched < best.unmatched))
                best = {operand, code, matched, unmatched};
        };
        // The others match less than these, so the best of these is the best of the list.
        std::vector<SubsetOperand*> candidates;
        if (list->FindBestCandidates(text.substr(position), candidates)) {
            for (SubsetOperand* operand : candidates)
                consider(operand);
            return;
        }
        for (int32_t i = 0, n = list->OperandCount(); i < n; ++i)
            consider(list->OperandAt(i));
    }

    bool ParseOperand(int32_t depth)
    {
        Best best;
        Consider(formula.ownerSelections, SubsetOp::Selection, best);
        Consider(formula.furtherList, SubsetOp::Subset, best);
        Consider(formula.globalList, SubsetOp::Subset, best);
        constexpr std::pair<std::string_view, SubsetOp> keywords[] = {
            {"cards", SubsetOp::Cards}, {"groups", SubsetOp::Groups}, {"unbalanced", SubsetOp::Unbalanced}};
        for (const auto& [word, code] : keywords) {
            int32_t unmatched = 0;
            int32_t matched = MatchOperandName(text, position, word, unmatched);
            if (matched > best.matched && matched > 1)
                best = {nullptr, code, matched, unmatched};
        }
        size_t wordEnd = position;
        while (wordEnd < text.size() && text[wordEnd] != ' ' && !IsFormulaBreak(text, wordEnd))
            ++wordEnd;
        if (best.matched == 0 || position + size_t(best.matched) < wordEnd)
            return false;
        size_t start = position;
        position += size_t(best.matched);
        switch (best.code) {
        case SubsetOp::Selection:
        case SubsetOp::Subset:
            if (LeadsBack(best.operand)) {
                incomplete = true;
                Report(message::kSubsetFormulaCycle, text.substr(start, size_t(best.matched)));
                reportedAt = start;
                position = start;
                return false;
            }
            Append(best.code, best.operand);
            return true;
        case SubsetOp::Cards:
        case SubsetOp::Groups:
            if (!ParsePrimary(depth + 1)) {
                position = start;
                return false;
            }
            Append(best.code);
            return true;
        default: {
            size_t afterWord = position;
            size_t opsBefore = ops.size();
            if (ParsePrimary(depth + 1)) {
                Append(SubsetOp::Unbalanced);
            } else {
                position = afterWord;
                ops.resize(opsBefore);
                Append(SubsetOp::AllUnbalanced);
            }
            return true;
        }
        }
    }

    // Whether only blanks stand between `at` and the next operator or the end of the text.
    bool EndsOperand(size_t at) const
    {
        while (at < text.size() && text[at] == ' ')
            ++at;
        return IsFormulaBreak(text, at);
    }

    // An operand whose formula is this one, or reaches it, would make evaluation loop.
    bool LeadsBack(SubsetOperand* operand) const
    {
        SubsetFormula* other = operand->OperandFormula();
        return other != nullptr && other->Reaches(&formula);
    }

    SubsetFormula& formula;
    std::string_view text;
    OperandReport report;
    size_t position = 0;
    size_t reportedAt = std::string_view::npos;
    bool tooDeep = false;
    bool incomplete = false;
    bool reportedAny = false;
    std::vector<SubsetFormulaOp> ops;
    std::vector<size_t> passed;                    // the points of the searches under way
    std::unordered_set<uint64_t> failedSearches;  // SearchKey of each point a failed search passed
};

SubsetFormula::SubsetFormula(Base& base, SubsetOperandList* global, SubsetOperandList* further,
                             SubsetOperandList* ownerSelections)
    : base(base), globalList(global), furtherList(further), ownerSelections(ownerSelections)
{
}

SubsetFormula::~SubsetFormula()
{
    SetCode(nullptr);
}

void SubsetFormula::SetCode(std::unique_ptr<SubsetFormulaOp[]> made)
{
    SubsetReferrers& referrers = base.SubsetFormulaReferrers();
    for (const Subset* subset : namedSubsets)
        referrers.Remove(subset, this);
    namedSubsets.clear();
    code = std::move(made);
    if (!code)
        return;
    for (const SubsetFormulaOp* op = code.get(); op->code != SubsetOp::End; ++op) {
        if (const Subset* subset = op->code == SubsetOp::Subset ? op->operand->OperandSubset() : nullptr)
            namedSubsets.push_back(subset);
    }
    std::sort(namedSubsets.begin(), namedSubsets.end(), std::less<const Subset*>());
    namedSubsets.erase(std::unique(namedSubsets.begin(), namedSubsets.end()), namedSubsets.end());
    for (const Subset* subset : namedSubsets)
        referrers.Add(subset, this);
}

void SubsetFormula::SetLists(SubsetOperandList* global, SubsetOperandList* further, SubsetOperandList* owner)
{
    globalList = global;
    furtherList = further;
    ownerSelections = owner;
}

void SubsetFormula::Free()
{
    SetCode(nullptr);
    result.reset();
    evaluated = false;
    leftOut = false;
    givenText.clear();
    operandUncomputable = false;
}

void SubsetFormula::ReleaseResult()
{
    result.reset();
    evaluated = false;
}

int32_t SubsetFormula::OpCount() const
{
    int32_t n = 0;
    if (code)
        while (code[size_t(n)].code != SubsetOp::End)
            ++n;
    return n;
}

void SubsetFormula::SetText(String& text, OperandReport report)
{
    evaluated = false;
    operandUncomputable = false;
    std::string given(text.View());
    NormalizeConditionText(text);
    std::string normalized(text.View());
    SubsetFormulaCompiler compiler(*this, normalized, report);
    if (!compiler.Run()) {
        Message message;
        MakeConditionMessage(message, message::kConditionTooDeep, normalized);
        base.ShowErrorAlert(message);
        SetCode(nullptr);
        leftOut = true;
        givenText = std::move(given);
        text.AssignBytes(givenText);
        return;
    }
    std::vector<SubsetFormulaOp>& ops = compiler.Ops();
    if (ops.empty()) {
        SetCode(nullptr);
    } else {
        auto made = std::make_unique<SubsetFormulaOp[]>(ops.size() + 1);
        for (size_t i = 0; i < ops.size(); ++i)
            made[i] = ops[i];
        made[ops.size()] = {};
        SetCode(std::move(made));
    }
    // A formula that left a part out is no formula of what it says: it admits nothing, and its text
    // stays as given, so that its owner keeps and saves what was written.
    leftOut = compiler.Incomplete();
    if (leftOut) {
        givenText = std::move(given);
        text.AssignBytes(givenText);
        return;
    }
    givenText.clear();
    FormatText(text, FormulaSpacing::Kept);
}

void SubsetFormula::FormatText(String& out, FormulaSpacing spacing) const
{
    out.SetLength(0);
    if (leftOut) {
        out.AssignBytes(givenText);
        return;
    }
    if (!code)
        return;
    std::string_view separator = spacing == FormulaSpacing::Kept ? " " : "";
    ExpressionTextBuilder builder;
    for (const SubsetFormulaOp* op = code.get(); op->code != SubsetOp::End; ++op) {
        switch (op->code) {
        case SubsetOp::Not: builder.PrefixOperator(kFormulaNotText, 4); break;
        case SubsetOp::Or: builder.Combine("|", 1, separator); break;
        case SubsetOp::Xor: builder.Combine(kFormulaXorText, 2, separator); break;
        case SubsetOp::And: builder.Combine("&", 3, separator); break;
        case SubsetOp::AndNot: builder.Combine(kFormulaNotText, 3, separator); break;
        case SubsetOp::Cards: builder.PrefixFunction("cards"); break;
        case SubsetOp::Groups: builder.PrefixFunction("groups"); break;
        case SubsetOp::Unbalanced: builder.PrefixFunction("unbalanced"); break;
        case SubsetOp::AllUnbalanced: builder.PushOperand("unbalanced"); break;
        case SubsetOp::Selection:
        case SubsetOp::Subset: builder.PushOperand(op->operand->OperandName()); break;
        case SubsetOp::End: break;
        }
    }
    builder.AppendTo(out);
}

void SubsetFormula::WriteLine(TextWriter& writer, const char* key) const
{
    String text;
    FormatText(text, FormulaSpacing::Written);
    if (text.IsEmpty())
        return;
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutFieldText(text.View());
    writer.EndRow();
}

bool SubsetFormula::RefersToOperand(const SubsetOperand* operand) const
{
    if (code)
        for (const SubsetFormulaOp* op = code.get(); op->code != SubsetOp::End; ++op)
            if (op->operand != nullptr && op->operand == operand)
                return true;
    return false;
}

bool SubsetFormula::RefersToSubset(const Subset* subset) const
{
    if (code && subset != nullptr)
        for (const SubsetFormulaOp* op = code.get(); op->code != SubsetOp::End; ++op)
            if (op->code == SubsetOp::Subset && op->operand->OperandSubset() == subset)
                return true;
    return false;
}

bool SubsetFormula::Reaches(const SubsetFormula* other) const
{
    // Breadth first and each formula once, so that the search stays bounded however the formulas
    // branch and meet again. A chain deeper than the nesting limit is no cycle: it is not searched
    // beyond the limit, and its evaluation stops there (message 3861).
    std::vector<const SubsetFormula*> level{this};
    std::unordered_set<const SubsetFormula*> seen{this};
    for (int32_t depth = 0; !level.empty() && depth <= kMaxFormulaNesting; ++depth) {
        std::vector<const SubsetFormula*> next;
        for (const SubsetFormula* formula : level) {
            if (formula == other)
                return true;
            if (!formula->code)
                continue;
            for (const SubsetFormulaOp* op = formula->code.get(); op->code != SubsetOp::End; ++op) {
                const SubsetFormula* inner = op->operand != nullptr ? op->operand->OperandFormula() : nullptr;
                if (inner != nullptr && seen.insert(inner).second)
                    next.push_back(inner);
            }
        }
        level.swap(next);
    }
    return false;
}

bool SubsetFormula::NeedsEvaluation() const
{
    return NeedsEvaluationGuarded(0);
}

bool SubsetFormula::NeedsEvaluationGuarded(int32_t depth) const
{
    // One that admits nothing needs only its empty result made once.
    if (admitsNothing || leftOut)
        return !evaluated;
    // Without code there is nothing to compute: Evaluate only drops the result.
    if (!code)
        return false;
    if (!evaluated)
        return true;
    if (visiting || depth > kMaxFormulaNesting)
        return false;
    visiting = true;
    bool needs = false;
    for (const SubsetFormulaOp* op = code.get(); op->code != SubsetOp::End && !needs; ++op) {
        if (op->operand == nullptr)
            continue;
        const SubsetFormula* next = op->operand->OperandFormula();
        needs = next != nullptr && next->NeedsEvaluationGuarded(depth + 1);
    }
    visiting = false;
    return needs;
}

void SubsetFormula::OnBaseChange(const ChangeRecord& record)
{
    if (record.code == kChangeComponents || record.code == kChangeCardContents || record.code == kChangeCards ||
        record.code == kChangeValueCount)
        evaluated = false;
}

bool SubsetFormula::RenameInText(String& text, std::string_view oldName, std::string_view newName)
{
    std::string_view source = text.View();
    std::string out;
    bool replaced = false;
    size_t p = 0;
    while (p < source.size()) {
        int32_t n = FormulaOperatorLength(source, p);
        if (n > 0 || source[p] == ' ') {
            size_t step = size_t(n > 0 ? n : 1);
            out.append(source.substr(p, step));
            p += step;
            continue;
        }
        size_t end = p;
        while (!IsFormulaBreak(source, end))
            ++end;
        // "cards", "groups" and "unbalanced" before a name are kept as they stand, so that the name
        // after them is renamed too.
        if (size_t keyword = KeywordPrefixLength(source.substr(p, end - p)); keyword > 0) {
            out.append(source.substr(p, keyword));
            p += keyword;
            continue;
        }
        size_t tokenEnd = end;
        while (tokenEnd > p && source[tokenEnd - 1] == ' ')
            --tokenEnd;
        std::string_view token = source.substr(p, tokenEnd - p);
        if (!oldName.empty() && CStrCompareNoCase(token, oldName) == 0) {
            out.append(newName);
            replaced = true;
        } else {
            out.append(source.substr(p, end - p));
        }
        p = end;
    }
    if (replaced)
        text.AssignBytes(out);
    return replaced;
}

std::string SubsetFormula::SpacedAsWritten(std::string_view text)
{
    // A "+" or "-" next to another one makes a run, which is an operator of its own length.
    auto isSign = [](char c) { return c == '+' || c == '-'; };
    std::string out;
    out.reserve(text.size() + 1);
    // Whether what was put last ends an operator or a bracket; the start of the text counts as one,
    // as the end of the text does.
    bool afterOperator = true;
    size_t p = 0;
    while (p < text.size()) {
        if (text[p] == ' ') {
            size_t end = p;
            while (end < text.size() && text[end] == ' ')
                ++end;
            const bool beforeOperator = IsFormulaBreak(text, end);
            if (!out.empty() && end < text.size() && isSign(out.back()) && isSign(text[end]))
                out += ' ';
            else if (!afterOperator && !beforeOperator)
                out.append(text.substr(p, end - p));
            else if (!afterOperator && end < text.size() && text[end] == '(')
                out += ' ';
            p = end;
            continue;
        }
        if (const int32_t n = FormulaOperatorLength(text, p); n > 0) {
            // A word right before a bracket is a keyword, which the writer writes with a blank after it.
            if (text[p] == '(' && !afterOperator && out.back() != ' ')
                out += ' ';
            out.append(text.substr(p, size_t(n)));
            p += size_t(n);
            afterOperator = true;
            continue;
        }
        out += text[p++];
        afterOperator = false;
    }
    return out;
}

}  // namespace vek
