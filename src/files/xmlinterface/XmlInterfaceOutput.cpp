// Answers to XML request files, and the handler that writes messages into an answer.
#include "files/xmlinterface/XmlInterface.h"

#include <memory>

#include "files/ProgramVersion.h"
#include "files/format/BaseFileType.h"
#include "files/xmlinterface/XmlErrorReports.h"
#include "files/xmlinterface/XmlInterfaceSupport.h"
#include "foundation/memory/BitSet.h"
#include "foundation/messages/ExportSeparators.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/dimensions/Component.h"
#include "model/dimensions/Dimension.h"
#include "model/expressions/TextMatcher.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// Number of XmlErrorHandler objects alive at once: each constructor adds one and each destructor
// takes it back, so ActiveCount tells how many are in scope, nested ones included.
int32_t activeXmlErrorHandlers = 0;

// The text matcher of a "filter" attribute, compiled as typed (case kept).
void CompileFilter(TextMatcher& matcher, const String& typed)
{
    String text;
    text.Assign(typed);
    (void)matcher.Compile(text, kTextMatcherKeepCase);
}

// --- "version" ----------------------------------------------------------------------------------

void AnswerVersion(TextWriter& writer)
{
    // Writes one line such as <version date="..." code="...">text</version>; only the version text
    // between the tags goes through PutEscapedText, the two attributes go through PutAttribute.
    writer.PutText("<version");
    writer.PutAttribute("date", kProgramDateText);
    writer.PutAttribute("code", kPlatformNameText);
    writer.PutText(">");
    writer.PutEscapedText(kProgramVersionText);
    writer.WriteLine("</version>");
    writer.EndRow();
}

// --- "dimensions" -------------------------------------------------------------------------------

// Non-root components of dimension d whose bits are set.
int32_t CountMarked(const Base& base, int32_t d, const BitSet& set)
{
    int32_t count = 0;
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(d);
    // The walk starts at the first component after the root and ends when it comes back to the
    // root, so the root itself is never counted.
    for (Component* c = root->NextInSubtree(pool, root); c != root; c = c->NextInSubtree(pool, root)) {
        if (set.GetBit(int32_t(c->number)))
            ++count;
    }
    return count;
}

void WriteUsageCounts(Base& base, TextWriter& writer, int32_t d)
{
    BitSet used;
    // Marking can fail with an error pending; then no counts are written, yet the caller still
    // closes the element with "/>", and its loop stops before the next dimension.
    base.MarkUsedComponents(used, d);
    if (IsErrorPending())
        return;
    // Counted before the ancestors are marked: "inuse" counts only the components used directly,
    // "active" those plus their non-root ancestors. For example, one used leaf under a non-root
    // parent gives inuse 1 and active 2.
    int32_t inUse = CountMarked(base, d, used);
    base.MarkAncestors(used, d);
    writer.PutIntAttribute("total", base.CountComponents(d));
    writer.PutIntAttribute("active", CountMarked(base, d, used));
    writer.PutIntAttribute("inuse", inUse);
}

void AnswerDimensions(Base& base, TextWriter& writer, TextReader& reader)
{
    // -1 lists every dimension in use; otherwise it holds the zero-based index, so num="2" gives
    // 1.
    int32_t only = -1;
    String name;
    TextMatcher filter;
    bool hasName = false;
    bool hasFilter = false;
    bool usage = false;
    bool badUsage = false;
    String attribute;
    String value;
    while (reader.NextAttribute(attribute, value)) {
        if (CStrEqualNoCase(attribute.CStr(), "num")) {
            // A number that names no dimension lists every dimension in use, as an absent one does,
            // and is told.
            int32_t number = 0;
            if (ReadXmlNumberAttribute(base, attribute.CStr(), value.CStr(), 1, int32_t(kDimensionCount), number))
                only = number - 1;
        } else if (CStrEqualNoCase(attribute.CStr(), "name")) {
            name.Assign(value);
            hasName = true;
        } else if (CStrEqualNoCase(attribute.CStr(), "filter")) {
            // A second filter attribute compiles over the first, so the last one given is the one
            // applied.
            CompileFilter(filter, value);
            hasFilter = true;
        } else if (CStrEqualNoCase(attribute.CStr(), "usage")) {
            if (CStrEqualNoCase(value.CStr(), "on"))
                usage = true;
            else if (CStrEqualNoCase(value.CStr(), "off"))
                usage = false;
            else
                badUsage = true;
        } else {
            ReportUnknownXmlWord(base, attribute.CStr());
        }
    }
    // Told in the answer before the list; usage keeps whatever an earlier "on" or "off" set, and
    // is off when neither was given.
    if (badUsage)
        writer.WriteLine("<error>unknown usage attribute value</error>");
    writer.WriteLine("<dimensionlist>");
    String singular;
    String plural;
    for (int32_t d = 0; d < int32_t(kDimensionCount) && !IsErrorPending(); ++d) {
        // A dimension not in use is skipped even when num names it, so the list is then empty.
        if ((only >= 0 && d != only) || !base.IsDimensionInUse(d))
            continue;
        base.DimensionSingularName(d, singular);
        base.DimensionPluralName(d, plural);
        // The name must equal the singular or the plural, ignoring case; the filter in turn must
        // match at least one of the two.
        if (hasName && !CStrEqualNoCase(name.CStr(), singular.CStr()) && !CStrEqualNoCase(name.CStr(), plural.CStr()))
            continue;
        if (hasFilter && !filter.MatchesString(singular) && !filter.MatchesString(plural))
            continue;
        writer.PutText("<dimension");
        writer.PutIntAttribute("num", d + 1);
        writer.PutAttribute("singular", singular.CStr());
        writer.PutAttribute("plural", plural.CStr());
        if (usage)
            WriteUsageCounts(base, writer, d);
        writer.WriteLine("/>");
    }
    writer.WriteLine("</dimensionlist>");
    writer.EndRow();
}

// --- "components" -------------------------------------------------------------------------------

struct ComponentFilter {
    // Each flag records only that the attribute was given, so an empty value still counts as a
    // criterion to compare against.
    bool hasText = false;
    bool hasHost = false;
    bool hasFilter = false;
    String text;
    String host;
    TextMatcher filter;
    int32_t levels = -1;  // -1: every level
};

bool PassesComponentFilter(const ComponentFilter& filter, const Dimension& dimension, const Component& component,
                           int32_t depth)
{
    // With levels -1 every depth passes; otherwise any depth above levels fails.
    if (filter.levels >= 0 && depth > filter.levels)
        return false;
    // Text and host must compare equal under the dimension's own comparison mode, while the filter
    // passes a component when it matches any one of code, text or host.
    if (filter.hasText && CompareHeapTextByKind(component.text, filter.text.CStr(), dimension.TextMode()) != 0)
        return false;
    if (filter.hasHost && CompareHeapTextByKind(component.host, filter.host.CStr(), dimension.HostMode()) != 0)
        return false;
    if (filter.hasFilter && !filter.filter.MatchesHeapText(component.code) &&
        !filter.filter.MatchesHeapText(component.text) && !filter.filter.MatchesHeapText(component.host))
        return false;
    return true;
}

void WriteComponentsOf(Base& base, TextWriter& writer, int32_t d, const char* code, const ComponentFilter& filter)
{
    const Dimension& dimension = base.GetDimension(d);
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(d);
    Component* start = root;
    // With a code the walk starts at that component and includes it; a code that names none in
    // this dimension writes nothing for it, not even the dimension element. Without a code the
    // root is passed over and the walk starts at its first successor.
    if (code != nullptr) {
        start = dimension.FindByCode(code);
        if (start == nullptr)
            return;
    }
    // The dimension element is opened only at the first component that passes, so a dimension
    // without matches leaves nothing in the answer.
    bool opened = false;
    int32_t depth = 0;
    Component* c = start == root ? start->NextInSubtreeWithDepth(pool, start, depth) : start;
    while (c != nullptr && (c != start || !opened) && !IsErrorPending()) {
        // The root is never written: reaching it ends the walk.
        if (c == root)
            break;
        if (PassesComponentFilter(filter, dimension, *c, depth)) {
            if (!opened) {
                String singular;
                String plural;
                base.DimensionSingularName(d, singular);
                base.DimensionPluralName(d, plural);
                writer.PutText("<dimension");
                writer.PutIntAttribute("num", d + 1);
                writer.PutAttributeAllowEmpty("singular", singular.CStr());
                writer.PutAttributeAllowEmpty("plural", plural.CStr());
                writer.WriteLine(">");
                opened = true;
            }
            writer.PutText("<component");
            writer.PutAttributeAllowEmpty("code", c->code != nullptr ? c->code : "");
            writer.PutAttributeAllowEmpty("text", c->text != nullptr ? c->text : "");
            writer.PutAttributeAllowEmpty("host", c->host != nullptr ? c->host : "");
            // "level" is only written when more than one level may be listed; with levels -1, 0 or
            // 1 it is left out.
            if (filter.levels > 1)
                writer.PutIntAttribute("level", depth);
            writer.WriteLine("/>");
        }
        // Carries the depth along with the walk; coming back to start means the subtree is done.
        Component* next = c->NextInSubtreeWithDepth(pool, start, depth);
        if (next == start)
            break;
        c = next;
    }
    if (opened)
        writer.WriteLine("</dimension>");
}

void AnswerComponents(Base& base, TextWriter& writer, TextReader& reader)
{
    int32_t only = -1;
    bool badDimension = false;
    String code;
    bool hasCode = false;
    ComponentFilter filter;
    String attribute;
    String value;
    while (reader.NextAttribute(attribute, value)) {
        const char* word = attribute.CStr();
        if (CStrEqualNoCase(word, "dim")) {
            // An unknown dimension name is told and then empties the whole list, instead of
            // falling back to every dimension.
            only = base.FindDimensionByName(value.CStr());
            if (only < 0) {
                ReportBadXmlValue(base, value.CStr(), word);
                badDimension = true;
            }
        } else if (CStrEqualNoCase(word, "code")) {
            code.Assign(value);
            hasCode = true;
        } else if (CStrEqualNoCase(word, "text")) {
            filter.text.Assign(value);
            filter.hasText = true;
        } else if (CStrEqualNoCase(word, "host")) {
            filter.host.Assign(value);
            filter.hasHost = true;
        } else if (CStrEqualNoCase(word, "filter")) {
            CompileFilter(filter.filter, value);
            filter.hasFilter = true;
        } else if (CStrEqualNoCase(word, "levels")) {
            int32_t levels = 0;
            // When the value cannot be taken, levels stays -1, so every level is listed.
            if (ReadXmlNumberAttribute(base, word, value.CStr(), 0, INT32_MAX, levels))
                filter.levels = levels;
        } else {
            ReportUnknownXmlWord(base, word);
        }
    }
    writer.WriteLine("<componentlist>");
    for (int32_t d = 0; d < int32_t(kDimensionCount) && !badDimension && !IsErrorPending(); ++d) {
        // Dimensions without components are passed over.
        if ((only >= 0 && d != only) || !base.DimensionHasComponents(d))
            continue;
        WriteComponentsOf(base, writer, d, hasCode ? code.CStr() : nullptr, filter);
    }
    writer.WriteLine("</componentlist>");
    writer.EndRow();
}

// --- The walk over the requests -----------------------------------------------------------------

void ReportNeedsBase(TextReader& reader)
{
    String name;
    // The message names the request's tag.
    reader.TagName(name);
    Message message;
    message.code = message::kXmlRequestNeedsBase;
    message.AddText(name.CStr());
    ReportMessage(message);
}

// An unknown tag of a request file: reported through the base (its XML-error flag is on) or, with
// no base, directly.
void SkipUnknownRequest(Base* base, TextReader& reader)
{
    if (base != nullptr) {
        SkipUnknownXmlElement(*base, reader);
        return;
    }
    Message message;
    message.code = message::kXmlUnknownElement;
    // The unknown token is quoted byte for byte as it was read.
    message.AddTextBytes(reader.Token(), reader.TokenLength());
    ReportMessage(message);
    reader.SkipElement();
}

void AnswerRequests(Base* base, TextWriter& writer, TextReader& reader, const char* requestName)
{
    // Whether the root element was opened and not closed: a file that ends then was cut short (a
    // request element that is not closed takes the root's end tag as its own).
    bool rootOpen = false;
    // The walk ends at the file's end or at the first pending error; the answers written before it
    // stay in the output.
    while (!IsErrorPending() && reader.NextMarkupToken()) {
        // Text between tags is ignored.
        if (reader.Token()[0] != '<')
            continue;
        if (reader.IsTag("?xml")) {
            TakeDeclaredEncoding(reader);
        } else if (reader.IsTag("VEK-xml-input")) {
            // An empty root tag opens nothing, so a file that ends after it is not taken as cut
            // short.
            rootOpen = !reader.IsEmptyOrEndTag();
        } else if (reader.IsTag("/VEK-xml-input")) {
            rootOpen = false;
        } else if (SkipElementHoldingNul(base, reader)) {
            // Told and passed over: what it asks would be read changed.
        } else if (reader.IsTag("version")) {
            AnswerVersion(writer);
            reader.SkipElement();
        } else if (!reader.IsTagInList("dimensions components templates template")) {
            SkipUnknownRequest(base, reader);
        } else if (base == nullptr) {
            ReportNeedsBase(reader);
            reader.SkipElement();
        } else if (reader.IsTag("dimensions")) {
            AnswerDimensions(*base, writer, reader);
            reader.SkipElement();
        } else if (reader.IsTag("components")) {
            AnswerComponents(*base, writer, reader);
            reader.SkipElement();
        } else if (reader.IsTag("templates")) {
            AnswerTemplateList(*base, writer, reader);
            reader.SkipElement();
        } else {
            // Reads the element's content itself, up to its end tag.
            AnswerTemplate(*base, writer, reader);
        }
    }
    // Told only when no other error ended the walk, naming the request file and the root tag.
    if (rootOpen && !IsErrorPending()) {
        Message message;
        message.code = message::kXmlFileCutShort;
        message.AddText(requestName);
        message.AddText("VEK-xml-input");
        ReportMessage(message);
    }
}

}  // namespace

XmlErrorHandler::XmlErrorHandler(TextWriter& writer) : writer(writer)
{
    ++activeXmlErrorHandlers;
}

XmlErrorHandler::~XmlErrorHandler()
{
    --activeXmlErrorHandlers;
}

int32_t XmlErrorHandler::ShowMessage(const Message& message)
{
    // Code 0 and a cancellation write nothing; in every case the message's own answer is returned
    // unchanged.
    if (message.code == 0 || message.code == kMessageCancelled)
        return message.answer;
    String text;
    message.Format(text);
    writer.WriteElementLineOptional("error", text.CStr());
    return message.answer;
}

// Shared by all handlers: how many are alive, nested ones included.
int32_t XmlErrorHandler::ActiveCount()
{
    return activeXmlErrorHandlers;
}

void WriteXmlInterfaceOutput(Base* base, TextWriter& writer, TextReader& requests, const char* requestName)
{
    // An answer is read by another program: its numbers and dates are the same whatever the user's
    // language shows on the display ("." without grouping, ISO dates).
    const ScopedExportSeparators formats(kKeepProgramSeparator, kNoSeparator, true, ExportReaders::Programs);
    // The handler and the flag's scope last until the end tag is written, so the messages of the
    // walk and the pending error reported after it land inside the answer.
    XmlErrorHandler handler(writer);
    // Without a base this does nothing.
    ScopedXmlErrorReports reports(base);
    writer.WriteXmlDeclaration();
    writer.EndRow();
    writer.WriteLine("<VEK-xml-output>");
    writer.EndRow();
    AnswerRequests(base, writer, requests, requestName);
    // The reason the walk stopped goes in before the end tag: after it, the answer would not be a
    // well-formed document.
    ReportPendingError();
    // Cleared once written: the reason lives on only in the answer, and the caller's result then
    // rests on closing the output.
    ClearError();
    writer.WriteLine("</VEK-xml-output>");
    writer.EndRow();
}

bool WriteXmlInterfaceOutputFile(Base* base, TextReader& requests, const FilePath& requestFile, const FilePath& output)
{
    // An answer is another program's text: written over the base, the request or any other base, it
    // would destroy what it answers for.
    if (WritesOverBase(output, {base != nullptr ? &base->Path() : nullptr, &requestFile})) {
        // Nothing is opened or written in that case; the output stays as it was.
        SetErrorCode(message::kExportOverBase);
        GetPendingError().message.AddFileName(output.CStr());
        return false;
    }
    String requestName;
    // Only the file name goes into a cut-short message, not its folder.
    requestFile.GetFileName(requestName);
    FileTextWriter writer;
    // Lines end in a single newline on every platform, so every program writes the same answer.
    writer.SetLineEnd("\n");
    if (!writer.Open(output.CStr()))
        return false;
    WriteXmlInterfaceOutput(base, writer, requests, requestName.CStr());
    // Errors of the requests are in the answer, not in this result, which tells whether the output
    // file was closed successfully.
    return writer.Close();
}

bool OpenXmlRequestFile(FileTextReader& reader, const FilePath& requests)
{
    std::unique_ptr<ByteFile> file = NewByteFile();
    // An existing path that is not a regular file, such as a folder, is refused before opening;
    // when no byte file can be made or the path does not exist, Open alone decides.
    if (file != nullptr && requests.Exists() && file->StatusOf(requests.CStr()).kind != ByteFileKind::regular) {
        SetErrorCode(message::kNotRegularFile);
        GetPendingError().message.AddFileName(requests.CStr());
        return false;
    }
    if (reader.Open(requests.CStr()))
        return true;
    // The general cannot-open reason is set only when Open left no reason of its own.
    if (!IsErrorPending()) {
        SetErrorCode(message::kCannotOpen);
        GetPendingError().message.AddFileName(requests.CStr());
    }
    return false;
}

bool WriteXmlInterfaceOutputFile(Base* base, const FilePath& requests, const FilePath& output)
{
    // Without its requests there is nothing to answer: the output stays as it was.
    FileTextReader reader;
    if (!OpenXmlRequestFile(reader, requests))
        return false;
    bool written = WriteXmlInterfaceOutputFile(base, reader, requests, output);
    // Closed whether or not the answer was written.
    reader.Close();
    return written;
}

}  // namespace vek
