// LevelTreeTemplate: the level definition and expansion text of the hierarchical templates.
#include "analysis/LevelTreeTemplate.h"

#include <string>
#include <string_view>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/ComponentCodeRewriter.h"
#include "model/selections/ComponentExpressionText.h"

namespace vek {

LevelTreeTemplate::LevelTreeTemplate(TemplateKind kind, Base& base) : AnalysisTemplate(kind, base) {}

LevelTreeTemplate::~LevelTreeTemplate() = default;

void LevelTreeTemplate::Reset()
{
    AnalysisTemplate::Reset();
    levels = LevelDefinition();
    expansion.Set(nullptr);
}

void LevelTreeTemplate::ReadLevelDimensionsLine(TextReader& reader)
{
    (void)levels.ReadDimensionsLine(reader);
}

void LevelTreeTemplate::ReadLevelOptionsLine(TextReader& reader)
{
    (void)levels.ReadOptionsLine(reader);
}

void LevelTreeTemplate::FinishRead(const TemplateReadContext& context)
{
    AnalysisTemplate::FinishRead(context);
    levels.ResetUnusedLevels();
}

void LevelTreeTemplate::SetOption(const char* optionName, const char* value)
{
    if (optionName == nullptr || std::string_view(optionName) != "exp") {
        AnalysisTemplate::SetOption(optionName, value);
        return;
    }
    const std::string_view added = value != nullptr ? std::string_view(value) : std::string_view();
    if (!added.empty() && added[0] == '-') {
        expansion.Set(nullptr);
        return;
    }
    std::string text(expansion.View());
    if (!text.empty() && text[0] == 'w') {
        text += ':';
    } else {
        text.assign(1, 'w');
    }
    text += added;
    expansion.Set(text.c_str());
}

int64_t LevelTreeTemplate::StoredSize() const
{
    // The definition's documented size: seven fields of four levels, four bytes each.
    return AnalysisTemplate::StoredSize() + 4 + 6 * kMaxLevels * 4 + expansion.Length() + 1;
}

namespace {

// One code of a row key, rewritten as a selection word would be: quoted where the expressions need
// it, and read back from the rewritten word.
bool RewriteExpansionCode(std::string& code, const ComponentCodeRewriter& rewriter)
{
    std::string word;
    if (code.empty() || !expressiontext::AppendWord(word, code) || !rewriter.RewriteComponentCodes(word))
        return false;
    const expressiontext::Token token = expressiontext::TokenAt(word, 0);
    if (token.kind != expressiontext::Token::Word || expressiontext::TokenAt(word, token.end).kind != expressiontext::Token::End)
        return false;
    std::string rewritten = word.substr(token.wordBegin, token.wordEnd - token.wordBegin);
    if (rewritten.empty() || rewritten == code)
        return false;
    code.swap(rewritten);
    return true;
}

// The separator form of the expansion text ("|" or "\" first, then row keys each closed by it): a
// row key is the codes of the row's components, level by level, joined by "."; the codes of the
// levels on the renamed dimension are rewritten. The level forms ("-w", "-x") name levels and
// depths, and the web form ("w") names rows by link codes, which are made afresh from the codes.
bool RewriteExpansionText(std::string& text, const LevelDefinition& definition, int32_t d,
                          const ComponentCodeRewriter& rewriter)
{
    if (text.empty() || (text[0] != '|' && text[0] != '\\'))
        return false;
    // The rows' levels are those of the tree, which drops repeated dimensions.
    LevelDefinition levels = definition;
    levels.RemoveRepeatedDimensions();
    const char separator = text[0];
    std::string out(1, separator);
    bool changed = false;
    size_t from = 1;
    while (from < text.size()) {
        size_t end = text.find(separator, from);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view key(text.data() + from, end - from);
        int32_t level = 0;
        size_t part = 0;
        while (part <= key.size()) {
            size_t dot = key.find('.', part);
            if (dot == std::string_view::npos)
                dot = key.size();
            std::string code(key.substr(part, dot - part));
            if (level < levels.levelCount && level < kMaxLevels && levels.dimension[size_t(level)] == d)
                changed = RewriteExpansionCode(code, rewriter) || changed;
            if (level > 0)
                out += '.';
            out += code;
            ++level;
            part = dot + 1;
        }
        if (end < text.size())
            out += separator;
        from = end + 1;
    }
    if (!changed)
        return false;
    text.swap(out);
    return true;
}

}  // namespace

void LevelTreeTemplate::OnBaseChange(const ChangeRecord& record)
{
    AnalysisTemplate::OnBaseChange(record);
    const ComponentCodeRewriter* rewriter = record.GetCodeRewriter();
    if (rewriter == nullptr || record.base != &GetBase() || expansion.Length() == 0)
        return;
    std::string text(expansion.View());
    if (!RewriteExpansionText(text, levels, record.dimension, *rewriter))
        return;
    expansion.Set(text.c_str());
    GetBase().SetModified(true);
}

void LevelTreeTemplate::WriteExpansionLine(TextWriter& writer) const
{
    writer.PutText("ZX");
    writer.PutSeparator();
    if (ConstHeapText text = expansion.Get())
        writer.PutLongText(text);
    writer.EndRow();
}

void LevelTreeTemplate::ReadExpansionField(TextReader& reader)
{
    if (!reader.NextLongTextField(expansion.Field()) || expansion.Length() == 0)
        expansion.Set(nullptr);
}

}  // namespace vek
