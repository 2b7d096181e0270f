// DefinitionKeyLines: the key lines a template writes and reads, for tests that compare definitions
// as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/templates/Template.h"

namespace vek::test {

// The key lines the template writes after its header line, those whose key begins with one of the
// prefixes (every line without prefixes), joined by line feeds with none after the last.
inline std::string DefinitionKeyLines(const Template& definition, const std::vector<std::string>& prefixes = {})
{
    TextWriter writer;
    definition.WriteDefinition(writer);
    TextReader reader(writer);
    std::string out;
    bool header = true;
    while (reader.ReadLine()) {
        const std::string line(reader.LineStart(), size_t(reader.LineLength()));
        if (header) {
            header = false;
            continue;
        }
        bool wanted = prefixes.empty();
        for (const std::string& prefix : prefixes)
            wanted = wanted || line.starts_with(prefix);
        if (!wanted)
            continue;
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

// Reads a definition from its key lines ("\n" ends them) after a header line, as a base file of
// that kind and version holds them.
inline void ReadDefinitionKeys(Template& definition, std::string_view keys, int32_t version = 20121122,
                               int32_t fileKind = 5)
{
    std::string text = "#T\tx\r";
    for (char c : keys)
        text += c == '\n' ? '\r' : c;
    TextReader reader(text.data(), int64_t(text.size()));
    if (!reader.ReadLine())
        return;
    TemplateReadContext context;
    context.fileKind = fileKind;
    context.version = version;
    definition.ReadDefinition(reader, context);
}

}  // namespace vek::test
