// DimensionEditorWindow: texts that name the dimension's components follow the codes an apply gives.
#include "editors/dimension/DimensionEditorWindow.h"

#include <algorithm>
#include <string>

#include "foundation/messages/OutOfMemory.h"
#include "foundation/strings/CString.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "model/selections/ComponentExpressionText.h"

namespace vek {

const Component* DimensionEditorWindow::FindComponentForRewrite(std::string_view word, bool& withText) const
{
    const Dimension& shown = EditedDimension();
    const size_t blank = word.find(' ');
    withText = blank != std::string_view::npos;
    if (!withText)
        return shown.FindByCode(std::string(word).c_str());
    if (const Component* byCode = shown.FindByCode(std::string(word.substr(0, blank)).c_str()))
        return byCode;
    // Failing the code, the words after it begin a component's text; of several, the first by text.
    std::string_view begin = word.substr(blank + 1);
    while (!begin.empty() && begin.front() == ' ')
        begin.remove_prefix(1);
    if (begin.empty())
        return nullptr;
    const std::string prefix(begin);
    const bool exact = shown.TextMode() == kCaseExact;
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(dimension);
    const Component* best = nullptr;
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
        if (c->text == nullptr)
            continue;
        const bool starts = exact ? CStrStartsWith(c->text, prefix.c_str()) != 0 : CStrStartsWithNoCase(c->text, prefix.c_str()) != 0;
        if (!starts)
            continue;
        if (best == nullptr || (exact ? CStrCompare(c->text, best->text) : CStrCompareNoCase(c->text, best->text)) < 0)
            best = c;
    }
    return best;
}

bool DimensionEditorWindow::RewriteComponentCodes(std::string& text) const
{
    // One text is one operation: short of memory, it keeps its old codes (600 is reported after the
    // apply) and the others still follow.
    return CatchOutOfMemory(false, [&] { return RewriteCodesOf(text); });
}

bool DimensionEditorWindow::RewriteCodesOf(std::string& text) const
{
    // Called outside an apply (a test, a dependant asking early), the map is made here.
    std::unordered_map<uint32_t, uint32_t> made;
    const std::unordered_map<uint32_t, uint32_t>* map = &nodeMap;
    if (nodeMap.empty()) {
        for (uint32_t n : NodesInPreorder()) {
            if (nodes[n].component != ComponentNode::kNoComponent)
                made.emplace(nodes[n].component, n);
        }
        map = &made;
    }
    const Dimension& shown = EditedDimension();
    std::string out;
    out.reserve(text.size());
    size_t position = 0;
    while (position < text.size()) {
        const expressiontext::Token token = expressiontext::TokenAt(text, position);
        if (token.kind == expressiontext::Token::End)
            break;
        if (token.kind == expressiontext::Token::Text || token.kind == expressiontext::Token::Host) {
            // A pattern of texts or host codes names no component by code: it goes through as written.
            std::string pattern;
            const size_t after = expressiontext::ReadPatternText(text, token.end, pattern);
            out.append(text, position, after - position);
            position = after;
            continue;
        }
        if (token.kind != expressiontext::Token::Word) {
            out.append(text, position, token.end - position);
            position = token.end;
            continue;
        }
        // A bare word runs to the next operator with its blanks; the trailing ones are not its own.
        std::string_view word(text.data() + token.wordBegin, token.wordEnd - token.wordBegin);
        size_t kept = word.size();
        if (!token.quoted) {
            while (kept > 0 && word[kept - 1] == ' ')
                --kept;
        }
        const std::string_view core = word.substr(0, kept);
        bool withText = false;
        const Component* found = core.empty() ? nullptr : FindComponentForRewrite(core, withText);
        const auto at = found != nullptr ? map->find(found->number) : map->end();
        std::string replacement;
        if (at != map->end()) {
            replacement = Converted(FullCode(at->second), shown.CodeMode());
            if (withText)
                replacement += " " + Converted(nodes[at->second].text, shown.TextMode());
        }
        std::string written;
        if (at == map->end() || replacement.empty() || !expressiontext::AppendWord(written, replacement)) {
            out.append(text, position, token.end - position);
            position = token.end;
            continue;
        }
        out.append(text, position, token.begin - position);
        out += written;
        if (!token.quoted)
            out.append(word.substr(kept));
        position = token.end;
    }
    out.append(text, std::min(position, text.size()), std::string::npos);
    if (out == text)
        return false;
    text.swap(out);
    return true;
}

void DimensionEditorWindow::BroadcastCodeRewrite()
{
    ++ownBroadcastDepth;
    ChangeRecord record(kChangeSelectionRelevant, &base, ComponentCodesPayload{this});
    record.dimension = dimension;
    base.HandleChange(record);
    --ownBroadcastDepth;
    nodeMap.clear();
}

}  // namespace vek
