// KeptKindTemplate: an analysis template whose kind's own key lines are kept as read.
#include "model/templates/KeptKindTemplate.h"

#include <new>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

KeptKindTemplate::KeptKindTemplate(TemplateKind kind, Base& base) : AnalysisTemplate(kind, base) {}

KeptKindTemplate::~KeptKindTemplate() = default;

void KeptKindTemplate::Reset()
{
    AnalysisTemplate::Reset();
    // Clears the kind's kept lines with the shared settings, so that reading a definition again
    // does not add its lines to those of the last read.
    kindLines.Clear();
}

bool KeptKindTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext& context)
{
    // Shared keys go to AnalysisTemplate. Every other line is kept whole and answered true
    // (known), so ReadKeyLines does not note it as an unknown key or an extra field.
    if (IsSharedTemplateKey(reader))
        return AnalysisTemplate::ReadKeyLine(reader, context);
    kindLines.Keep(reader);
    return true;
}

bool KeptKindTemplate::KeyRepeats(std::string_view key) const
{
    // A key that starts with neither 'x' nor 's', "abc" say, always repeats, so a second line is
    // never noted as given twice. Keys starting with 'x' or 's' repeat only where AnalysisTemplate
    // says so.
    return !(key.starts_with('x') || key.starts_with('s')) || AnalysisTemplate::KeyRepeats(key);
}

std::unique_ptr<Template> KeptKindTemplate::MakeEmpty() const
{
    // With nothrow, a failed allocation gives null, which MakeEmpty may return. ReadDefinition
    // then reads the lines into this template itself.
    return std::unique_ptr<Template>(new (std::nothrow) KeptKindTemplate(Kind(), GetBase()));
}

void KeptKindTemplate::WriteDefinition(TextWriter& writer) const
{
    AnalysisTemplate::WriteDefinition(writer);
    // The kind's lines come after the shared keys. WriteStoredDefinition then adds the template's
    // own kept lines after both.
    kindLines.Write(writer);
}

}  // namespace vek
