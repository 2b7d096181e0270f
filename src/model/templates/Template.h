// Template: a node of a base's template tree (a template group or an analysis template), and the kind
// table that names the kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/strings/HeapText.h"
#include "foundation/strings/OwnedText.h"
#include "foundation/streams/KeptLines.h"
#include "model/templates/KindTable.h"

namespace vek {

class Base;
class BitSet;
class String;
class TextReader;
class TextWriter;
class TemplateMenuItem;
struct ChangeRecord;
struct DefinitionLines;

// The kind of a node is its TemplateKind (KindTable.h). Group is a template group; Subset (6) names
// only the subset kind of the base-file reader: no template of it is ever made.
// The kind table's template columns:
// The type name used in template lists ("Cards", "Time Functions"); "" for groups and kind 10.
const char* TemplateKindName(TemplateKind kind);
// The short code of web paths and link texts ("cards", "comps"; "templates" for groups and kind 10).
const char* TemplateTypeCode(TemplateKind kind);
// The letter that opens a stored definition ('C', 'L', 'P', 'T', 'R', 'S' for 6, 'K'); 0 for none.
char TemplateHeaderLetter(TemplateKind kind);
// The kind a header letter names; false for a letter that names none.
bool TemplateKindFromLetter(char letter, TemplateKind& kind);
// Kinds 1-5: the five analysis kinds.
constexpr bool IsAnalysisKind(TemplateKind kind)
{
    return kind >= TemplateKind::Cards && kind <= TemplateKind::ComponentFunctions;
}

// How definitions being read are to be taken: the kind and version of the file they come from
// (the file-type numbers of the files layer: 5 is today's text base, 6 and 7 the older bullet forms).
struct TemplateReadContext {
    int32_t fileKind = 5;
    int32_t version = 20121122;
    bool IsBulletFile() const { return fileKind == 6 || fileKind == 7; }
    // A base file imported into an open base: its definitions were written against the value fields
    // and dimensions of the base it was saved from.
    bool imported = false;
    // A file of templates alone (the block container's templates variant): its templates are read
    // into a base without the components and value fields they were written against.
    bool IsTemplateFile() const { return fileKind == 3; }
    // The definitions were written for another base than the one they are read into (whose value
    // fields and dimensions in use may be more).
    bool WrittenForAnotherBase() const { return imported || IsTemplateFile(); }
};

// A node of a base's template tree: the unnamed root group, a named template group, or a template of
// one of the kinds (the analysis kinds and the card layout derive from AnalysisTemplate).
// The tree links are kept by the base's template tree (TemplateTree::Insert and its sisters);
// a group owns its members, and destroying a node destroys its members. Members of a group are in
// ascending order of their names without regard to case; equal names keep their insertion order.
//
// A template's definition is stored as keyed text lines: a header line ("#", the kind's letter, a
// tab and the path name) and key lines. The virtual operations read and write them; each kind reads
// its own keys and hands the others to its base class.
class Template {
public:
    Template(TemplateKind kind, Base& base);
    virtual ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    TemplateKind Kind() const { return kind; }
    bool IsGroup() const { return kind == TemplateKind::Group; }
    Base& GetBase() const { return base; }

    // --- Tree -------------------------------------------------------------------------------------
    // Null for the root and for templates outside the tree (defaults, templates made by windows).
    Template* Parent() const { return parent; }
    Template* FirstChild() const { return firstChild.get(); }
    Template* NextSibling() const { return nextSibling.get(); }
    // The first member's previous sibling is the last member.
    Template* PreviousSibling() const { return previousSibling; }
    // The next node in pre-order: the first member, else the next sibling, else the next sibling of
    // the nearest enclosing group that has one; at the end of the walk the root (a node without a
    // parent). A walk starts at the root and stops when it comes back to a node without a parent.
    Template* NextInTree() const;
    // True when `group` is the node itself or one of its enclosing groups.
    static bool IsWithin(const Template* group, const Template* node);

    // --- Names ------------------------------------------------------------------------------------
    // The node's own name; null for the root and for defaults templates.
    ConstHeapText GetName() const { return name.Get(); }
    const char* NameCStr() const { return name.CStr(); }
    // Only the tree operations rename a node in the tree (its place follows the name).
    void SetName(const char* text) { name.Set(text); }
    // The names of the enclosing groups (root excluded), outermost first, and the node's own name,
    // joined by ": ".
    void GetPathName(String& out) const;
    // -1, 0 or 1: the path name against a text, without regard to case.
    int32_t ComparePath(const char* text) const;
    // The 4-character link code of the node's name.
    void GetLinkCode(String& out) const;
    // The link code of the base's file name, then those of the enclosing groups and the node, joined
    // by ":", outermost first.
    void GetLinkPath(String& out) const;
    const char* GetTypeCode() const { return TemplateTypeCode(kind); }

    // --- Marks ------------------------------------------------------------------------------------
    bool MenuMark() const { return menuMark; }
    void SetMenuMark(bool on) { menuMark = on; }
    // Set on every node when the base takes a checkpoint; a rollback removes the nodes without it.
    bool KeepMark() const { return keepMark; }
    void SetKeepMark(bool on) { keepMark = on; }
    // The node's item in the template menus while they are built (not owned).
    TemplateMenuItem* MenuItem() const { return menuItem; }
    void SetMenuItem(TemplateMenuItem* item) { menuItem = item; }

    // --- Definition -------------------------------------------------------------------------------
    // Reads a definition whose header line the reader has just passed: Reset, then every line up to
    // the next header line ("#" in today's files; "T" or a bullet in the older forms) goes to
    // ReadKeyLine with its field cursor at the line start; lines without a field are skipped; the end
    // of input and the cancel flag also stop it; then FinishRead. The line that stopped the reading
    // is left current (restarted) for the section reader.
    // In today's files a line is noted as not taken as written (TextReader::NoteFieldNotAsWritten)
    // when no reader of the kind knows its key (unknownKey), when its key was given before and
    // KeyRepeats does not allow it (givenTwice: one of the two would be lost), when a field is left
    // after the key reader took the key's own fields (extraField), and where the kind's reader notes
    // it. A noted line is kept as written (KeptLines) and the template is what the definition gives
    // without it: its setting keeps its default. Where a kept line narrows what the template admits
    // (NarrowsAdmission), the template admits nothing (AdmitNothing) until it is read again.
    void ReadDefinition(TextReader& reader, const TemplateReadContext& context);
    // The lines of the last definition read that were not taken as written, as they stood.
    const vek::KeptLines& KeptLines() const { return keptLines; }
    // The definition as stored: WriteDefinition, then the kept lines unchanged. Every road that
    // stores a definition (a base's sections, a duplicate, a window's comparison) writes through it.
    void WriteStoredDefinition(TextWriter& writer) const;
    // The header line: "#", the kind's letter, a tab and the path name (nothing for a group).
    void WriteHeaderLine(TextWriter& writer) const;

    // --- Virtual operations -------------------------------------------------------------------------
    virtual void OnBaseChange(const ChangeRecord& record);
    // The program's date style changed: a template that writes its dates in the style it had takes
    // the new one, unless it keeps a style of its own (KeepsOwnDateStyle). Templates without dates of
    // their own ignore it.
    virtual void FollowDateStyle(int32_t from, int32_t to);
    // Whether the template's dates keep their style when the program's changes: a template of the
    // tree whose definition stores its style. One outside the tree (a default, a new analysis) and
    // one that stores none (read again, it would take the program's) follow the program.
    virtual bool KeepsOwnDateStyle() const { return false; }
    // Back to the state a definition is read into.
    virtual void Reset();
    // One key line, the reader's field cursor at the start of the line. Unknown keys are ignored:
    // false for a line whose key is none of the kind's (a value that cannot be taken as written is
    // noted on the reader, TextReader::NoteFieldNotAsWritten).
    virtual bool ReadKeyLine(TextReader& reader, const TemplateReadContext& context);
    // True for a key (the first field of a key line, as written) that a definition may give more than
    // once, each line adding to a list (a subset reference's lines, a kind's rows). Every other key
    // stands once in a definition. Kinds that keep such lists answer for their keys and hand the
    // others to their base class; Template answers false.
    virtual bool KeyRepeats(std::string_view key) const;
    // After the last key line of a definition.
    virtual void FinishRead(const TemplateReadContext& context);
    // A new template of this one's class for the same base, as its constructor makes it, which a
    // definition is read into first (ReadDefinition); null where none can be made. Template: the
    // registry's template of the kind, when it is of this class.
    virtual std::unique_ptr<Template> MakeEmpty() const;
    // True for a key (as written) whose line narrows which cards or lines the template admits: a
    // selection line, a subset reference, a condition. Template answers false.
    virtual bool NarrowsAdmission(std::string_view key) const;
    // A line that narrows what the template admits was kept unread: every selection of the template
    // admits nothing. Template has none.
    virtual void AdmitNothing();
    // Whether a key's line (as written) starts a record of lines, such as a row of the function kinds,
    // or is one of a record's further lines. When a record's first line is kept unread, its further
    // lines belong to no record read and are kept with it (NotAsWritten::noRecord). Template: None.
    enum class RecordLine { None, Starts, Continues };
    virtual RecordLine RecordLineOf(std::string_view key) const;
    // A line of the record being read (RecordLineOf Continues, after a record's first line read) that
    // was kept unread: a kind that writes its records keeps it with the record the reader is in, so
    // that the record writes it back among its own lines and a second read finds it in the same
    // record (after the definition it would belong to the last record). False where the kind keeps it
    // with the definition's other kept lines. Template: false.
    virtual bool KeepInRecord(std::string_view line);
    // The header line, then the keys.
    virtual void WriteDefinition(TextWriter& writer) const;
    virtual void ClearSettings();
    // The XML-like text of a template (the kinds read theirs).
    virtual void ReadXml(TextReader& reader);
    // Marks the components the template's selection names (per dimension, in the pool's numbering).
    virtual void CollectSelectionComponents(BitSet& components);
    // Marks the lines (pool indices) the template's selection takes.
    virtual void CollectSelectedLines(BitSet& lines);
    // A named option of the command language and the XML interface; unknown names are ignored.
    virtual void SetOption(const char* optionName, const char* value);
    // The template a drill-down link of the web pages opens for its drill text: while a web request
    // is answered, the one MakeDerivedTemplate makes, owned by the request's DerivedTemplates until the
    // request ends; the template itself outside a request and when nothing is derived from the text.
    Template* DeriveTemplate(std::string_view drillText);
    // The kind's template for a drill text, made whether or not a request is answered; null when the
    // kind derives nothing from it (here: always).
    virtual std::unique_ptr<Template> MakeDerivedTemplate(std::string_view drillText) const;
    // The bytes the template takes, by the documented record sizes.
    virtual int64_t StoredSize() const;

private:
    friend class TemplateLinks;

    // Bullet files: every line up to the next header goes to ReadKeyLine as it comes.
    void ReadBulletDefinition(TextReader& reader, const TemplateReadContext& context);
    // Today's files: reads the definition's lines into this template, notes on the file's reader those
    // not taken as written (`narrowingKept` set when one of them NarrowsAdmission); which of the
    // lines those are, and which of them stand in a record read (KeepInRecord).
    enum class LineRead : uint8_t { taken, kept, keptInRecord };
    // `repeated`: for each key given twice, the places of its first line and of the repeat.
    std::vector<LineRead> ReadKeyLines(TextReader& fileReader, const DefinitionLines& lines,
                                       const TemplateReadContext& context, bool& narrowingKept,
                                       std::vector<std::pair<size_t, size_t>>& repeated);

    TemplateKind kind;
    Base& base;
    Template* parent = nullptr;
    std::unique_ptr<Template> firstChild;
    std::unique_ptr<Template> nextSibling;
    Template* previousSibling = nullptr;
    OwnedText name;
    vek::KeptLines keptLines;
    TemplateMenuItem* menuItem = nullptr;
    bool menuMark = false;
    bool keepMark = false;
};

// A template group (kind 0): a node that only holds members.
class TemplateGroup final : public Template {
public:
    explicit TemplateGroup(Base& base);
    ~TemplateGroup() override;
};

// What a TemplateNameFilter does with a pattern the text matcher refuses (nested too deep, too long).
enum class RefusedNamePattern {
    PassesEvery,  // as if there were none: what to list or to write, where the caller tells the refusal
    PassesNone,   // a right: a pattern that cannot be read grants nothing
};

// An optional compiled name pattern over template path names (the text matcher's language).
class TemplateNameFilter {
public:
    TemplateNameFilter();
    ~TemplateNameFilter();
    TemplateNameFilter(const TemplateNameFilter&) = delete;
    TemplateNameFilter& operator=(const TemplateNameFilter&) = delete;

    // An empty or null pattern makes the filter pass every node. Returns 0, or the matcher's refusal
    // (message::kConditionTooDeep or kConditionTooLarge). A refused pattern, and one that reads as no
    // condition at all, leave the filter passing every node or none as `refused` says; with PassesNone
    // so does a pattern the matcher completed with an empty-text term ("¬" read as "¬\").
    int32_t SetPattern(const char* pattern, RefusedNamePattern refused = RefusedNamePattern::PassesEvery);
    // True when the filter passes every node.
    bool IsEmpty() const;
    // True when a pattern that could not be read leaves the filter passing no node.
    bool PassesNone() const { return passesNone; }
    // True when the filter is empty, or the pattern matches the node's path name, or failing that the
    // path name with every ": " written ":".
    bool Matches(const Template& node) const;
    // The same for a subset, by its name.
    bool MatchesName(const char* name) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled;
    bool passesNone = false;
};

}  // namespace vek
