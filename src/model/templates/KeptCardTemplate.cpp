// KeptCardTemplate: the card window's layout, its keys kept as read.
#include "model/templates/KeptCardTemplate.h"

#include <new>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

KeptCardTemplate::KeptCardTemplate(Base& base) : Template(TemplateKind::Card, base) {}

KeptCardTemplate::~KeptCardTemplate() = default;

void KeptCardTemplate::Reset()
{
    Template::Reset();
    // The base reset runs first, then the kept lines are dropped, so a reused template writes
    // nothing from an earlier read.
    kindLines.Clear();
}

bool KeptCardTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext&)
{
    // Every key line is kept, whatever its key, and true tells the caller the line was taken.
    kindLines.Keep(reader);
    return true;
}

bool KeptCardTemplate::KeyRepeats(std::string_view) const
{
    return true;
}

std::unique_ptr<Template> KeptCardTemplate::MakeEmpty() const
{
    // With nothrow new, running out of memory gives a null pointer, not an exception.
    return std::unique_ptr<Template>(new (std::nothrow) KeptCardTemplate(GetBase()));
}

void KeptCardTemplate::WriteDefinition(TextWriter& writer) const
{
    Template::WriteDefinition(writer);
    // Kept lines follow the header line, in the order they were read.
    kindLines.Write(writer);
}

}  // namespace vek
