// DefinitionBlocks: the kind of definition on the clipboard, pasted-text cleaning, and HTML rows.
#include "docwindows/DefinitionBlocks.h"

#include "docwindows/DocumentWindow.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/services/Clipboard.h"
#include "foundation/streams/TextWriter.h"
#include "gui/Application.h"
#include "gui/CommandTarget.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/MenuRequest.h"
#include "model/selections/SubsetList.h"

namespace vek {

namespace {

enum class DefinitionHeader { None, Selection, Formula, Subset, WebUser, Authorizations };

// A field matches when it starts with a header's text, so "## Selections" counts as a Selection
// header; the first matching entry wins.
DefinitionHeader HeaderOfField(std::string_view field)
{
    struct Known {
        std::string_view header;
        DefinitionHeader kind;
    };
    static constexpr Known kHeaders[] = {
        {"## Selection", DefinitionHeader::Selection}, {"## Formula", DefinitionHeader::Formula},
        {"## Subset", DefinitionHeader::Subset},       {"## WebUser", DefinitionHeader::WebUser},
        {"## Authorizations", DefinitionHeader::Authorizations},
    };
    for (const Known& known : kHeaders) {
        if (field.substr(0, known.header.size()) == known.header)
            return known.kind;
    }
    return DefinitionHeader::None;
}

// The state table of the paste title: from the current state and a header, the next state.
int32_t NextDefinitionState(int32_t state, DefinitionHeader header)
{
    // From 0 the first header picks the single kind; a second header of that kind makes it plural,
    // a Selection and a Formula in either order give kPasteSelectionsAndFormulas, and any other
    // header keeps the state. kPasteSubsets, kPasteWebUsers, the mixed state and Authorizations
    // never change again.
    switch (state) {
    case 0:
        switch (header) {
        case DefinitionHeader::Selection: return kPasteSelection;
        case DefinitionHeader::Formula: return kPasteFormula;
        case DefinitionHeader::Subset: return kPasteSubset;
        case DefinitionHeader::WebUser: return kPasteWebUser;
        case DefinitionHeader::Authorizations: return kPasteAuthorizations;
        case DefinitionHeader::None: return 0;
        }
        return 0;
    case kPasteSelection:
    case kPasteSelections:
        if (header == DefinitionHeader::Selection)
            return kPasteSelections;
        return header == DefinitionHeader::Formula ? kPasteSelectionsAndFormulas : state;
    case kPasteFormula:
    case kPasteFormulas:
        if (header == DefinitionHeader::Formula)
            return kPasteFormulas;
        return header == DefinitionHeader::Selection ? kPasteSelectionsAndFormulas : state;
    case kPasteSubset:
        return header == DefinitionHeader::Subset ? kPasteSubsets : state;
    case kPasteWebUser:
        return header == DefinitionHeader::WebUser ? kPasteWebUsers : state;
    default:
        return state;
    }
}

}  // namespace

int32_t GetDefinitionKindOfText(std::string_view text)
{
    // The text is split at every CR or LF, so a CRLF end yields an empty line that matches
    // nothing, and only the part of each line before its first tab is checked. Lines "##
    // Selection\tx" then "## Formula" give kPasteSelection, then kPasteSelectionsAndFormulas.
    int32_t state = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        std::string_view field = line.substr(0, line.find('\t'));
        DefinitionHeader header = HeaderOfField(field);
        if (header != DefinitionHeader::None)
            state = NextDefinitionState(state, header);
        at = end + 1;
    }
    return state;
}

int32_t GetClipboardSectionKind()
{
    std::string text = Service<ClipboardService>::Get().GetText();
    // An empty clipboard is kind 0 without parsing.
    return text.empty() ? 0 : GetDefinitionKindOfText(text);
}

bool ListContainsKind(int32_t kind, const int16_t* acceptedKinds)
{
    // The list ends at its first 0 entry; kind 0 or a null list never matches, so text without a
    // header never makes Paste available.
    if (kind == 0 || acceptedKinds == nullptr)
        return false;
    for (const int16_t* entry = acceptedKinds; *entry != 0; ++entry) {
        if (*entry == kind)
            return true;
    }
    return false;
}

namespace {

// The edit menu lists the clipboard commands in the order of their texts.
static_assert(kCommandSelectAll - kCommandCut == kClipboardSelectAll - kClipboardCut);

// The menu item a clipboard command of a context menu stands for; null when the menus have none.
MenuItem* ClipboardMenuItem(int32_t command)
{
    // Context commands map onto menu commands by the same offset from Cut, so kClipboardCut + 2
    // finds kCommandCut + 2; the static_assert keeps both ranges the same length.
    if (command >= kClipboardCut && command <= kClipboardSelectAll)
        return FindMenuItemByCommand(kCommandCut + (command - kClipboardCut));
    // The New item shows its text with the kind of object filled in, so it is found by its command.
    if (command == kClipboardNewObject)
        return FindMenuItemByCommand(kCommandNewObject);
    return nullptr;
}

}  // namespace

void AddPasteMenuCommands(MenuRequest& record, const int16_t* acceptedKinds, CommandTarget& target)
{
    // UpdateMenus runs first so the items' enabled states reflect this target. Only enabled items
    // are added, Paste only when the clipboard holds an accepted kind, and first is true just for
    // the first command added.
    target.UpdateMenus();
    bool first = true;
    for (int32_t command = kClipboardCut; command <= kClipboardSelectAll; ++command) {
        const MenuItem* item = ClipboardMenuItem(command);
        if (item == nullptr || !item->IsEnabled())
            continue;
        if (command == kClipboardPaste && !ListContainsKind(GetClipboardSectionKind(), acceptedKinds))
            continue;
        AddMenuCommand(record, command, first);
        first = false;
    }
}

bool DoClipboardCommand(int32_t command, CommandTarget& target)
{
    MenuItem* item = ClipboardMenuItem(command);
    if (item == nullptr)
        return false;
    // What the menu offered may have changed since: the item is asked again, as the menu bar would.
    target.UpdateMenus();
    if (!item->IsEnabled())
        return false;
    // True when the target's DoCommand answered nonzero.
    return target.DoCommand(*item) != 0;
}

void CleanPastedText(std::string& text)
{
    // Tabs become spaces, spaces before each CR and at the end are trimmed, and other bytes below
    // 32, LF among them, are dropped while bytes from 128 up are kept: "a\tb \r\n c\t" becomes "a
    // b\r c".
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t') {
            out.push_back(' ');
        } else if (c == '\r') {
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            out.push_back('\r');
        } else if (static_cast<uint8_t>(c) >= 32) {
            out.push_back(c);
        }
    }
    // The last line's end stays: a pasted line keeps its CR.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    text = std::move(out);
}

void WriteSubsetsToClipboard(const SubsetList& list)
{
    ClipboardWriter writer;
    list.WriteBlocks(writer);
}

bool ReadSubsetsFromClipboard(SubsetList& list)
{
    ClipboardReader reader;
    SubsetLineError error = SubsetLineError::None;
    list.ReadBlocks(reader, error);
    // True only when ReadBlocks reported no line error.
    return error == SubsetLineError::None;
}

void WriteHtmlTextCell(TextWriter& stream, const char* text, int32_t width)
{
    // A positive width opens the cell with a width attribute, zero or less opens it without one;
    // the text is escaped, and each cell is followed by EndRow.
    if (width > 0) {
        stream.PutText("<td width=\"");
        stream.PutInt(width);
        stream.PutText("\"> ");
    } else {
        stream.PutText("<td> ");
    }
    stream.PutEscapedText(text);
    stream.PutText(" </td>");
    stream.EndRow();
}

void WriteHtmlTwoCellRow(TextWriter& stream, const char* label, const char* value, int32_t width)
{
    stream.WriteLine("<tr>");
    // Only the label cell gets the width; the value cell is written without one.
    WriteHtmlTextCell(stream, label, width);
    WriteHtmlTextCell(stream, value, 0);
    stream.WriteLine("</tr>");
}

void WriteHtmlLabelRow(TextWriter& stream, const StampedText& stamp, int32_t labelText)
{
    // An empty stamp writes no row at all; otherwise it is formatted into a kStampedTextCapacity
    // buffer and the label cell is fixed at width 80.
    if (stamp.IsEmpty())
        return;
    char shown[kStampedTextCapacity];
    stamp.Format(shown);
    stream.PutText("<tr><td width=\"80\">");
    stream.PutEscapedText(LoadText(labelText));
    stream.PutText("</td><td>");
    stream.PutEscapedText(shown);
    stream.PutText("</td></tr>");
    stream.EndRow();
}

}  // namespace vek
