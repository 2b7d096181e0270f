// The template definitions of a base file's "##Templates" and "##Defaults" sections.
//
// Both sections are runs of definitions (Template::ReadDefinition gives the lines of one):
//
//   | line                          | meaning                                                        |
//   |-------------------------------|----------------------------------------------------------------|
//   | "#" letter TAB path           | a definition of the kind the letter names ("T" letter in the   |
//   |                               | bullet forms); in "##Defaults" the path is empty               |
//   | key lines                     | the definition's keys                                          |
//   | "##..." (bullet: "•...")      | the next section: the run ends                                 |
//
// Letters: C cards, L lines, P components, T time functions, R component functions, K card layout
// (S names the subset kind, of which no template is made). In "##Templates" T ends the run in text
// files older than 19961018; other lines between definitions are skipped. A definition of which no
// template is made (a letter that names no kind, as "#Q", "#c" or a bare "#", or a kind the tree
// holds none of) is told and kept line for line, and written back after the tree's definitions, so
// that neither it nor a definition after it is lost (a later version may know its kind). The bullet
// forms, which the writer never writes, pass it over with its key lines.
#include "model/templates/TemplateTree.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/messages/PendingError.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"

namespace vek {

namespace {

// Text files before this version had no time-functions kind: a "T" there is not a definition.
constexpr int32_t kFirstVersionWithTimeFunctions = 19961018;
constexpr std::string_view kSectionBullet = "\xE2\x80\xA2";

enum class DefinitionLine {
    Header,   // a definition's header line
    Section,  // a section marker: the run ends
    Other,
};

std::string_view CurrentLine(const TextReader& reader)
{
    return {reader.LineStart() != nullptr ? reader.LineStart() : "", size_t(reader.LineLength())};
}

// What the reader's current line is (its field cursor is left at the line start); `letter` gets the
// header's kind letter, 0 for a text file's line that starts as a header does without one letter
// before its path ("#", "#Qx").
DefinitionLine ClassifyDefinitionLine(TextReader& reader, const TemplateReadContext& context, char& letter)
{
    std::string_view line = CurrentLine(reader);
    if (line.starts_with("##") || (context.IsBulletFile() && line.starts_with(kSectionBullet)))
        return DefinitionLine::Section;
    char opener = context.IsBulletFile() ? 'T' : '#';
    if (line.size() >= 2 && line[0] == opener && (line.size() == 2 || line[2] == '\t')) {
        letter = line[1];
        return DefinitionLine::Header;
    }
    // A definition's key lines end at any line that starts so (Template::ReadDefinition).
    if (!context.IsBulletFile() && line.starts_with('#')) {
        letter = 0;
        return DefinitionLine::Header;
    }
    return DefinitionLine::Other;
}

// Reads lines until one that is not Other (left current) or the end; false at the end. In today's
// files a line that belongs to no definition (before the first header) is applied to none: told.
bool NextDefinitionLine(TextReader& reader, bool haveLine, const TemplateReadContext& context, char& letter,
                        DefinitionLine& kind)
{
    while (!IsErrorPending()) {
        if (!haveLine && !reader.ReadLine())
            return false;
        haveLine = false;
        kind = ClassifyDefinitionLine(reader, context, letter);
        if (kind != DefinitionLine::Other)
            return true;
        if (!context.IsBulletFile() && reader.LineLength() > 0)
            reader.NoteFieldNotAsWritten(NotAsWritten::header);
    }
    return false;
}

// The header line's path field as written; a field after it is noted, as no reader takes it.
void HeaderPath(TextReader& reader, String& path)
{
    reader.RestartLine();
    (void)reader.NextFieldRaw();
    if (!reader.NextFieldRawToString(path))
        path.SetLength(0);
    if (reader.NextFieldRaw())
        reader.NoteFieldNotAsWritten(NotAsWritten::header);
}

}  // namespace

void TemplateTree::ReadDefinitions(TextReader& reader, const std::function<void(Template&)>& onEach,
                                   const std::function<void(std::string_view)>& onUnknown)
{
    const TemplateReadContext context = reading;
    bool haveLine = false;
    char letter = 0;
    DefinitionLine kind = DefinitionLine::Other;
    String path;
    std::vector<std::string> paths;  // read in this section, compared without case
    while (NextDefinitionLine(reader, haveLine, context, letter, kind)) {
        haveLine = false;
        if (kind == DefinitionLine::Section) {
            reader.RestartLine();
            return;
        }
        TemplateKind templateKind = TemplateKind::Group;
        const bool known = TemplateKindFromLetter(letter, templateKind);
        if (known && templateKind == TemplateKind::TimeFunctions && context.fileKind == 5 && context.version > 0 &&
            context.version < kFirstVersionWithTimeFunctions) {
            reader.RestartLine();
            return;
        }
        // Card layouts are no members of the tree.
        std::unique_ptr<Template> made =
            known && templateKind != TemplateKind::Card ? NewTemplate(templateKind) : nullptr;
        if (made == nullptr) {
            if (onUnknown)
                onUnknown(CurrentLine(reader));
            haveLine = KeepUnknownDefinition(reader, context);
            if (!haveLine)
                return;
            continue;
        }
        HeaderPath(reader, path);
        // Two templates of one path in one file would leave one of them, and a template without a
        // name would be given one: the header line is not taken as written.
        // (A group and a template may share a path.)
        std::string seen = (made->IsGroup() ? "G:" : "T:") + std::string(path.CStr(), size_t(path.Length()));
        std::transform(seen.begin(), seen.end(), seen.begin(), [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
        if (path.IsEmpty() || std::find(paths.begin(), paths.end(), seen) != paths.end())
            reader.NoteFieldNotAsWritten(NotAsWritten::header);
        paths.push_back(std::move(seen));
        const int64_t headerLine = reader.LineCount();
        made->ReadDefinition(reader, context);
        haveLine = reader.LineStart() != nullptr && !IsErrorPending();
        // The template of the path is replaced. Where a group holds the path, the template of that
        // name beside it is meant (a group is never taken out with its members).
        Template* existing = Find(path.CStr());
        if (existing != nullptr && existing->IsGroup()) {
            Template* group = existing;
            existing = nullptr;
            for (Template* m = group->NextSibling(); m != nullptr && CStrCompareNoCase(m->NameCStr(), group->NameCStr()) == 0;
                 m = m->NextSibling()) {
                if (!m->IsGroup()) {
                    existing = m;
                    break;
                }
            }
        }
        if (existing != nullptr && !existing->IsGroup())
            Remove(existing);
        Template* inserted = Insert(std::move(made), path.CStr());
        // A path is taken apart at its ":" and its names trimmed: one written otherwise ("a:b ",
        // "a::b") would be saved as another text.
        if (inserted != nullptr && !context.IsBulletFile()) {
            String placed;
            inserted->GetPathName(placed);
            if (placed.View() != path.View())
                reader.NoteLineNotAsWritten(headerLine, NotAsWritten::header);
        }
        if (inserted != nullptr && onEach)
            onEach(*inserted);
        if (!haveLine)
            return;
        reader.RestartLine();
    }
}

bool TemplateTree::KeepUnknownDefinition(TextReader& reader, const TemplateReadContext& context)
{
    if (context.IsBulletFile()) {
        char letter = 0;
        DefinitionLine kind = DefinitionLine::Other;
        return NextDefinitionLine(reader, false, context, letter, kind);
    }
    unknownDefinitions.Keep(reader);
    while (!IsErrorPending() && reader.ReadLine()) {
        std::string_view line = CurrentLine(reader);
        if (line.starts_with('#'))
            return true;
        // Empty lines carry nothing: the definition is written back without them.
        if (!line.empty())
            unknownDefinitions.Keep(reader);
    }
    return false;
}

void TemplateTree::ReadDefaultDefinitions(TextReader& reader)
{
    const TemplateReadContext context = reading;
    bool haveLine = false;
    char letter = 0;
    DefinitionLine kind = DefinitionLine::Other;
    std::vector<const Template*> read;
    while (NextDefinitionLine(reader, haveLine, context, letter, kind)) {
        haveLine = false;
        TemplateKind templateKind = TemplateKind::Group;
        if (kind == DefinitionLine::Section) {
            reader.RestartLine();
            return;
        }
        Template* defaults = TemplateKindFromLetter(letter, templateKind) ? GetDefault(templateKind) : nullptr;
        if (defaults == nullptr) {
            // A letter of no defaults template: its lines are passed over, which today's files tell.
            if (!context.IsBulletFile())
                reader.NoteFieldNotAsWritten(NotAsWritten::header);
            continue;
        }
        if (!context.IsBulletFile()) {
            // A defaults template has no name, and stands once: a second definition would be read
            // over the first and merged with it.
            String path;
            HeaderPath(reader, path);
            if (!path.IsEmpty() || std::find(read.begin(), read.end(), defaults) != read.end())
                reader.NoteFieldNotAsWritten(NotAsWritten::header);
            read.push_back(defaults);
            reader.RestartLine();
        }
        defaults->ReadDefinition(reader, context);
        haveLine = reader.LineStart() != nullptr && !IsErrorPending();
        if (!haveLine)
            return;
    }
}

int32_t TemplateTree::WriteDefinitions(TextWriter& writer, const TemplateNameFilter& filter) const
{
    int32_t written = 0;
    for (Template* node = root->NextInTree(); node->Parent() != nullptr && !IsErrorPending();
         node = node->NextInTree()) {
        if (node->IsGroup() || !filter.Matches(*node))
            continue;
        node->WriteStoredDefinition(writer);
        ++written;
    }
    if (filter.IsEmpty())
        unknownDefinitions.Write(writer);
    return written;
}

void TemplateTree::WriteDefaultDefinitions(TextWriter& writer) const
{
    for (const std::unique_ptr<Template>& defaults : defaultTemplates) {
        if (defaults != nullptr)
            defaults->WriteStoredDefinition(writer);
    }
}

bool TemplateTree::HasChangedDefaults() const
{
    for (const std::unique_ptr<Template>& defaults : defaultTemplates) {
        if (defaults == nullptr)
            continue;
        std::unique_ptr<Template> fresh = const_cast<TemplateTree*>(this)->NewTemplate(defaults->Kind());
        if (fresh == nullptr)
            return true;
        TextWriter now;
        TextWriter initial;
        defaults->WriteStoredDefinition(now);
        fresh->WriteDefinition(initial);
        if (now.BufferedBytes() != initial.BufferedBytes())
            return true;
    }
    return false;
}

void TemplateTree::KeepTexts(std::string& tree, std::string& defaults) const
{
    TextWriter treeWriter;
    (void)WriteDefinitions(treeWriter, TemplateNameFilter());
    tree.assign(treeWriter.BufferedBytes());
    TextWriter defaultsWriter;
    WriteDefaultDefinitions(defaultsWriter);
    defaults.assign(defaultsWriter.BufferedBytes());
}

void TemplateTree::RestoreTexts(const std::string& tree, const std::string& defaults)
{
    std::string nowTree;
    std::string nowDefaults;
    KeepTexts(nowTree, nowDefaults);
    const TemplateReadContext saved = reading;
    reading = TemplateReadContext{};
    if (nowTree != tree) {
        RemoveAll();
        TextReader reader(tree.data(), int64_t(tree.size()));
        ReadDefinitions(reader);
    }
    if (nowDefaults != defaults) {
        // Fresh templates first: a key at its default value is not written, so reading into the
        // changed ones would keep the change.
        for (size_t i = 0; i < defaultTemplates.size(); ++i) {
            if (defaultTemplates[i] != nullptr) {
                std::unique_ptr<Template> fresh = NewTemplate(defaultTemplates[i]->Kind());
                if (fresh != nullptr)
                    defaultTemplates[i] = std::move(fresh);
            }
        }
        TextReader reader(defaults.data(), int64_t(defaults.size()));
        ReadDefaultDefinitions(reader);
        base.Notify(kChangeDefaultTemplate);
    }
    reading = saved;
}

}  // namespace vek
