// The commands that open, compute, export and print the windows of templates: `export`,
// `openTemplate`, `print`, and the card operations `aggregate`, `transform` and `deleteData` over a
// template's shown lines.
// They reach the windows through the model's window factory (ModelServices::OpenTemplateWindow), so
// that a run without windows (the tools) opens none: such a template is reported as not available.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/commands/CommandInterpreter.h"
#include "files/commands/CommandOptions.h"
#include "files/format/BaseFileType.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/named/CommandSource.h"
#include "model/selections/SubsetList.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// Open modes of the window factory: hidden and without looking for an open window (a window opened
// only to compute, export or print), and the flags of `openTemplate`.
constexpr int32_t kOpenForCommand = 9;
constexpr int32_t kOpenCurrent = 2;
constexpr int32_t kOpenAnew = 4;
constexpr int32_t kOpenSkipEmpty = 16;

// A window opened by a command only to work on it; it closes when the command is done with it.
using CommandWindow = std::unique_ptr<TemplateWindowLink>;

// The template's path name with every ": " written "/": the file a template exports to when the
// command names none.
std::string ExportNameOfTitle(const std::string& title)
{
    std::string name;
    for (size_t i = 0; i < title.size(); ++i) {
        if (title[i] == ':' && i + 1 < title.size() && title[i + 1] == ' ') {
            name += '/';
            ++i;
        } else {
            name += title[i];
        }
    }
    return name;
}

}  // namespace

// What `export` was asked for, and where the next member of a group goes.
struct CommandInterpreter::ExportRequest {
    std::string file;
    std::string folder;
    bool hasFile = false;
    bool hasFolder = false;
    bool append = false;
    TemplateNameFilter filter;
    int32_t matched = 0;  // templates the filter passed
};

void CommandInterpreter::Export(CommandWords& words)
{
    ExportRequest request;
    std::string name;
    bool hasName = false;
    bool hasFilter = false;
    std::string pattern;
    const CommandOption options[] = {
        {"-append", CommandOptionValue::None, [&](const std::string&) { request.append = true; }},
        {"-file", CommandOptionValue::NextWord, [&](const std::string& value) {
             request.file = value;
             request.hasFile = true;
         }},
        {"-dir", CommandOptionValue::NextWord, [&](const std::string& value) {
             request.folder = value;
             request.hasFolder = true;
         }},
        {"-filter", CommandOptionValue::NextWord, [&](const std::string& value) {
             if (!IsReadableNamePattern(value)) {
                 Refuse(value);
                 return;
             }
             pattern = value;
             hasFilter = true;
         }},
    };
    const bool taken = ReadOptions(words, options, [&](const std::string& word) {
        if (!hasName) {
            name = word;
            hasName = true;
            return true;
        }
        if (!request.hasFile) {
            request.file = word;
            request.hasFile = true;
            return true;
        }
        return false;
    });
    if (!taken || IsErrorPending())
        return;
    request.filter.SetPattern(pattern.c_str());
    if (hasName) {
        CommandObject found = ResolveObject(kObjectTemplate | kObjectGroup, name);
        if (found.templateNode == nullptr)
            return;
        ExportNode(*found.templateNode, request);
    } else if (request.hasFile || request.hasFolder || hasFilter) {
        ExportNode(base.Templates().Root(), request);
    } else {
        RefuseIncomplete();
        return;
    }
    // A pattern that passed no template exported nothing of what was asked.
    if (hasFilter && request.matched == 0 && !IsErrorPending())
        ReportError(message::kExportNothingMatched, pattern);
}

CommandWindow CommandInterpreter::OpenWindowOfCommand(Template& node)
{
    CommandWindow window(base.Templates().Open(&node, nullptr, kOpenForCommand));
    if (window == nullptr && !IsErrorPending())
        ReportError(message::kCommandNotAvailable, commandWord);
    return window;
}

void CommandInterpreter::ExportNode(Template& node, ExportRequest& request)
{
    if (node.IsGroup() || node.Parent() == nullptr) {
        for (Template* member = node.FirstChild(); member != nullptr && !IsErrorPending(); member = member->NextSibling())
            ExportNode(*member, request);
        return;
    }
    if (!request.filter.Matches(node))
        return;
    ++request.matched;
    CommandWindow window(OpenWindowOfCommand(node));
    if (window == nullptr)
        return;
    window->Recalculate(true);
    const std::string title = window->WindowTitle();
    if (IsErrorPending()) {
        // The computation's message becomes the reason of 3904; nothing is written.
        String reason;
        GetPendingError().message.Format(reason);
        ClearError();
        std::string text(reason.View());
        while (!text.empty() && text.back() == '.')
            text.pop_back();
        Message message;
        message.code = message::kExportFailed;
        message.AddText(text.c_str());
        message.AddText(title.c_str());
        base.ShowErrorAlert(message);
        return;
    }
    // A template's name makes a file name here: a "/" in it would lead into other folders.
    if (CommandsCameWithFile() && std::string_view(node.NameCStr()).find('/') != std::string_view::npos &&
        !(request.hasFile && !request.hasFolder)) {
        ReportError(message::kCommandPathOutsideBase, node.NameCStr());
        return;
    }
    std::string target;
    if (request.hasFolder)
        target = request.folder + "/" + (request.hasFile ? request.file : std::string(node.NameCStr()));
    else if (request.hasFile)
        target = request.file;
    else
        target = ExportNameOfTitle(title);
    FilePath path;
    if (!ResolveWritePath(target, path))
        return;
    // An export is text for people and other programs: written over a base (this one included) it
    // would destroy the base.
    if (WritesOverBase(path, {&base.Path()})) {
        ReportError(message::kExportOverBase, target);
        return;
    }
    if (!window->ExportToFile(path, request.append ? 1 : 0))
        return;
    // The members after one exported into a named file are added to that file.
    if (request.hasFile && !request.hasFolder)
        request.append = true;
}

void CommandInterpreter::Print(CommandWords& words)
{
    std::string name;
    bool hasName = false;
    const bool taken = ReadOptions(words, {}, [&](const std::string& word) {
        if (hasName)
            return false;
        name = word;
        hasName = true;
        return true;
    });
    if (!taken || !hasName || IsErrorPending())
        return;
    CommandObject found = ResolveObject(kObjectTemplate | kObjectGroup, name);
    if (found.templateNode != nullptr)
        PrintNode(*found.templateNode);
}

void CommandInterpreter::PrintNode(Template& node)
{
    if (node.IsGroup() || node.Parent() == nullptr) {
        for (Template* member = node.FirstChild(); member != nullptr && !IsErrorPending(); member = member->NextSibling())
            PrintNode(*member);
        return;
    }
    CommandWindow window(OpenWindowOfCommand(node));
    if (window == nullptr)
        return;
    window->Recalculate(true);
    // A computation that failed or was cancelled left its message pending, which ends the text.
    if (IsErrorPending())
        return;
    const int32_t printed = Service<ModelServices>::Get().PrintTemplateWindow(*window);
    if (printed < 0)
        ReportError(message::kCommandNotAvailable, commandWord);
    else if (printed == 0 && !IsErrorPending())
        ReportError(message::kNothingToPrint, window->WindowTitle());
}

void CommandInterpreter::OpenTemplate(CommandWords& words)
{
    int32_t flags = 0;
    std::string name;
    bool templates = false;
    bool subsets = false;
    bool hasFilter = false;
    std::string pattern;
    const CommandOption options[] = {
        {"-current", CommandOptionValue::None, [&](const std::string&) { flags |= kOpenCurrent; }},
        {"-reopen", CommandOptionValue::None, [&](const std::string&) { flags |= kOpenAnew; }},
        {"-skipEmpty", CommandOptionValue::None, [&](const std::string&) { flags |= kOpenSkipEmpty; }},
        {"-filter", CommandOptionValue::NextWord, [&](const std::string& value) {
             if (!IsReadableNamePattern(value)) {
                 Refuse(value);
                 return;
             }
             pattern = value;
             hasFilter = true;
         }},
        {"-templates", CommandOptionValue::None, [&](const std::string&) { templates = true; }},
        {"-subsets", CommandOptionValue::None, [&](const std::string&) { subsets = true; }},
    };
    // One name: a second would be opened in place of the first.
    const bool taken = ReadOptions(words, options, [&](const std::string& word) {
        if (!name.empty())
            return false;
        name = word;
        return true;
    });
    if (!taken || IsErrorPending())
        return;
    if (templates || subsets)
        name.clear();
    if (hasFilter && name.empty() && !templates && !subsets)
        templates = subsets = true;
    TemplateNameFilter filter;
    filter.SetPattern(pattern.c_str());
    if (!name.empty()) {
        CommandObject found = ResolveObject(kObjectSubset | kObjectTemplate | kObjectGroup, name);
        if (found.templateNode != nullptr)
            OpenTemplateNode(*found.templateNode, filter, flags);
        else if (found.subset != nullptr)
            OpenSubsetOfCommand(*found.subset, filter, flags);
        return;
    }
    if (!templates && !subsets) {
        ReportError(message::kNoSuchObject, name);
        return;
    }
    if (templates)
        OpenTemplateNode(base.Templates().Root(), filter, flags);
    if (subsets) {
        // In list order; a window that opens may not change the list, but an error ends the walk.
        for (int32_t i = 0; i < base.Subsets().Count() && !IsErrorPending(); ++i)
            OpenSubsetOfCommand(*base.Subsets().GetAt(i), filter, flags);
    }
}

void CommandInterpreter::OpenSubsetOfCommand(Subset& subset, const TemplateNameFilter& filter, int32_t flags)
{
    if (!filter.MatchesName(subset.GetName()))
        return;
    // Without subset windows (the tools), opening one is not available.
    if (!Service<ModelServices>::Get().OpenSubsetWindow(subset, flags) && !IsErrorPending())
        ReportError(message::kCommandNotAvailable, "openTemplate -subsets");
}

void CommandInterpreter::OpenTemplateNode(Template& node, const TemplateNameFilter& filter, int32_t flags)
{
    if (node.IsGroup() || node.Parent() == nullptr) {
        for (Template* member = node.FirstChild(); member != nullptr && !IsErrorPending(); member = member->NextSibling())
            OpenTemplateNode(*member, filter, flags);
        return;
    }
    if (!filter.Matches(node))
        return;
    // The window stays open: it belongs to the program's windows from here on.
    TemplateWindowLink* window = base.Templates().Open(&node, nullptr, flags);
    if (window == nullptr) {
        if (!IsErrorPending() && (flags & kOpenSkipEmpty) == 0)
            ReportError(message::kCommandNotAvailable, commandWord);
        return;
    }
    if (!IsErrorPending())
        window->Recalculate(true);
}

void CommandInterpreter::Aggregate(CommandWords& words)
{
    RunCardOperation(words, CardOperation::Aggregate);
}

void CommandInterpreter::Transform(CommandWords& words)
{
    RunCardOperation(words, CardOperation::Transform);
}

void CommandInterpreter::DeleteData(CommandWords& words)
{
    RunCardOperation(words, CardOperation::Delete);
}

void CommandInterpreter::RunCardOperation(CommandWords& words, CardOperation operation)
{
    if (!words.More())
        return;
    const std::string name = words.Take();
    std::vector<std::string> keywords;
    // `deleteData` takes the name only.
    if (operation == CardOperation::Delete && !NoWordsLeft(words))
        return;
    while (words.More())
        keywords.push_back(words.Take());
    CommandObject found = ResolveObject(kObjectBase | kObjectSubset | kObjectTemplate, name);
    if (found.kind == 0)
        return;
    const auto refuse = [this](const std::string& word) { Refuse(word); };
    // An operation that refused a word ran not at all, and said why.
    const auto notAvailable = [this] {
        if (!IsErrorPending() && refusedWords == 0)
            ReportError(message::kCommandNotAvailable, commandWord);
    };
    if (found.kind == kObjectBase) {
        // The base's status window stands for every card; without windows (the tools) it has none.
        BaseWindowLink* status = base.StatusWindow();
        if (status == nullptr || !status->RunCardOperation(operation, keywords, refuse))
            notAvailable();
        return;
    }
    if (found.kind == kObjectSubset && found.subset != nullptr) {
        if (!Service<ModelServices>::Get().RunSubsetCardOperation(*found.subset, operation, keywords, refuse))
            notAvailable();
        return;
    }
    if (found.templateNode == nullptr) {
        if (!IsErrorPending())
            ReportError(message::kCommandNotAvailable, commandWord);
        return;
    }
    CommandWindow window(OpenWindowOfCommand(*found.templateNode));
    if (window == nullptr)
        return;
    window->Recalculate(true);
    if (IsErrorPending())
        return;
    // A run that did not complete left its message pending, which ends the command text.
    (void)window->RunCardOperation(operation, keywords, refuse);
}

}  // namespace vek
