// DimensionEditorWindow: components imported into the editor's tree through the dimension's import
// setup (its reader settings, its field definitions and its structure mode).
#include "editors/dimension/DimensionEditorWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "basewindows/progress/ProgressWindow.h"
#include "files/setups/ImportSetupSettings.h"
#include "files/setups/SetupFields.h"
#include "files/textimport/TextImportReader.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// Verbs of the setup import's log lines: "Skipped" and "Changed".
constexpr int32_t kLogSetupSkipped = 8;
constexpr int32_t kLogSetupChanged = 14;
// Structure modes (positions in "CILP") and lookup modes of the parent field ("CTH").
constexpr int32_t kStructureByCode = 0;
constexpr int32_t kStructureByIndent = 1;
constexpr int32_t kStructureByLevel = 2;
constexpr int32_t kLookupByText = 1;
constexpr int32_t kLookupByHost = 2;
// What an existing component's line does ("r" modes) and what a taken host code does ("H" modes).
constexpr int32_t kExistingSkip = 1;
constexpr int32_t kExistingReplace = 2;
constexpr int32_t kHostSkipLine = 1;
constexpr int32_t kHostDrop = 2;
constexpr int32_t kHostTakeOver = 3;
// The "RP" value that reads level codes separated by tabs from the code field.
constexpr int32_t kLevelCodesInTabs = 9;
constexpr int32_t kDeepestImportLevel = 63;

}  // namespace

int32_t DimensionEditorWindow::ImportComponentsWithSetup(const char* path, const DimImportSettings& settings)
{
    // A setup that keeps lines it could not read would import by settings its file did not say: it
    // is refused before the tree is touched.
    if (!settings.keptLines.empty()) {
        SetErrorCode(message::kDimImportSetupNotAsWritten);
        String name;
        base.DimensionPluralName(dimension, name);
        AddSetupNotRunTexts(GetPendingError().message, name.View(), settings.keptLines.front());
        return -1;
    }
    BeginCellEdit(-1, -1);
    TextImportReader reader(settings);
    if (!reader.Open(path)) {
        ClearError();
        SetErrorCode(message::kImportFileUnreadable);
        GetPendingError().message.AddFileName(path);
        return -1;
    }
    const int64_t start = CurrentTimeMs();
    int32_t count = 0;
    // The counts the import tells: records read after those skipped, records that gave a component
    // (added or changed), and components changed.
    int32_t records = 0;
    int32_t taken = 0;
    int32_t changed = 0;
    bool givenBack = false;
    // The window shows itself only when the import lasts, and never headless. Its Cancel gives the
    // tree back as it was before the import; its Stop (like the Cancel of an error alert) ends the
    // import and keeps what came so far.
    const FilePath file(path);
    std::unique_ptr<ProgressWindow> progress = OpenProgressWindowOnFile(ProgressKind::Importing, &base, file);
    if (progress)
        progress->Start(file.GetDataSize(), false);
    std::vector<ComponentNode> nodesBefore;
    std::vector<uint32_t> freeNodesBefore;
    // A stop asked for during an earlier operation is not this import's.
    base.ClearStopRequested();
    const bool finished = CatchOutOfMemory(false, [&] {
        if (progress) {
            nodesBefore = nodes;
            freeNodesBefore = freeNodes;
        }
        std::unordered_map<std::string, uint32_t> codes;
        std::unordered_map<std::string, uint32_t> hosts;
        // The last node at each level (index 0: the top level), existing nodes in tree order and
        // imported ones as they come.
        std::vector<uint32_t> lastAtLevel;
        auto noteLevel = [&](uint32_t node) {
            const size_t level = size_t(Depth(node));
            lastAtLevel.resize(level);
            lastAtLevel.push_back(node);
        };
        for (uint32_t n : NodesInPreorder()) {
            if (!nodes[n].codePart.empty())
                codes.emplace(CodeKey(FullCode(n)), n);
            if (!nodes[n].host.empty())
                hosts.emplace(HostKey(nodes[n].host), n);
            noteLevel(n);
        }
        auto addNode = [&](uint32_t parent, const std::string& code, const std::string& text, const std::string& host) {
            const std::string parentCode = FullCode(parent);
            const uint32_t node = TakeNode();
            nodes[node].codePart =
                code.size() > parentCode.size() && SameCode(std::string_view(code).substr(0, parentCode.size()), parentCode)
                    ? code.substr(parentCode.size())
                    : code;
            nodes[node].text = text;
            nodes[node].host = host;
            AppendChild(node, parent);
            for (uint32_t n = parent; n != kNoNode; n = nodes[n].parent)
                nodes[n].open = true;
            codes.emplace(CodeKey(FullCode(node)), node);
            if (!host.empty())
                hosts.emplace(HostKey(host), node);
            noteLevel(node);
            ++count;
            return node;
        };
        auto lastAbove = [&](int32_t level) {
            // The parent of a node at `level` (1 = top): the last node one level up, else the root.
            return level > 1 && size_t(level - 1) <= lastAtLevel.size() ? lastAtLevel[size_t(level - 2)] : RootNode();
        };
        auto log = [&](const char* what, const std::string& name, int32_t verb) {
            if (base.LogHandler() != nullptr)
                base.LogOperation(what, name.c_str(), verb);
        };

        for (int32_t skipped = 0; skipped < settings.skipRecords; ++skipped) {
            if (!reader.NextRecord())
                return true;
        }
        std::string code;
        std::string text;
        std::string host;
        std::string structure;
        while (!IsErrorPending() && reader.NextRecord()) {
            ++records;
            if (progress)
                progress->Report(reader.Tell());
            if (settings.rpValue == kLevelCodesInTabs && settings.structureMode == kStructureByCode)
                reader.GetTabbedText(code, settings.codeField);
            else if (settings.structureMode == kStructureByIndent)
                reader.GetTextWithSuffixes(code, settings.codeField);  // untrimmed: its blanks are the depth
            else
                reader.GetText(code, settings.codeField);
            reader.GetText(text, settings.textField);
            reader.GetText(host, settings.hostField);
            structure.clear();
            if (!settings.structureField.IsEmpty())
                reader.GetText(structure, settings.structureField);
            const size_t indent = std::min<size_t>(code.find_first_not_of(' ') == std::string::npos ? 0 : code.find_first_not_of(' '), 62);
            for (std::string* field : {&text, &host}) {
                const size_t first = field->find_first_not_of(' ');
                const size_t last = field->find_last_not_of(' ');
                *field = first == std::string::npos ? std::string() : field->substr(first, last - first + 1);
            }

            uint32_t parent = RootNode();
            if (settings.structureMode == kStructureByCode && settings.rpValue == kLevelCodesInTabs) {
                // Level codes, one per tab-separated part: each missing level is made under the
                // one before, and the last is the component of the line.
                std::vector<std::string> levels;
                size_t from = 0;
                while (from <= code.size()) {
                    const size_t tab = std::min(code.find('\t', from), code.size());
                    std::string level = code.substr(from, tab - from);
                    level.erase(std::remove(level.begin(), level.end(), ' '), level.end());
                    if (!level.empty())
                        levels.push_back(level);
                    from = tab + 1;
                }
                if (levels.empty())
                    continue;
                for (size_t i = 0; i + 1 < levels.size(); ++i) {
                    const auto found = codes.find(CodeKey(levels[i]));
                    parent = found != codes.end() ? found->second : addNode(parent, levels[i], std::string(), std::string());
                }
                code = levels.back();
            } else {
                code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
                code.erase(std::remove(code.begin(), code.end(), '\t'), code.end());
            }
            if (code.empty())
                continue;

            if (settings.structureMode == kStructureByCode && settings.rpValue != kLevelCodesInTabs) {
                size_t parentLength = 0;
                for (size_t length = code.size() - 1; length > 0; --length) {
                    const auto found = codes.find(CodeKey(std::string_view(code).substr(0, length)));
                    if (found != codes.end()) {
                        parent = found->second;
                        parentLength = length;
                        break;
                    }
                }
                // A fixed number of characters per level: the missing levels are made, one per
                // character, up to that many characters.
                if (settings.rpValue != 0 && codes.count(CodeKey(code)) == 0) {
                    for (size_t length = parentLength + 1; length < code.size() && length <= size_t(settings.rpValue); ++length)
                        parent = addNode(parent, code.substr(0, length), std::string(), std::string());
                }
            } else if (settings.structureMode == kStructureByIndent) {
                parent = lastAbove(static_cast<int32_t>(indent) + 1);
            } else if (settings.structureMode == kStructureByLevel) {
                const double value = std::strtod(structure.c_str(), nullptr);
                const double level = std::isfinite(value) ? std::round(value) : 0;
                if (level < 1 || level > kDeepestImportLevel)
                    continue;
                parent = lastAbove(static_cast<int32_t>(level));
            } else if (!structure.empty()) {
                uint32_t named = kNoNode;
                if (settings.lookupMode == kLookupByText || settings.lookupMode == kLookupByHost) {
                    for (uint32_t n : NodesInPreorder()) {
                        const std::string& field = settings.lookupMode == kLookupByText ? nodes[n].text : nodes[n].host;
                        if (!field.empty() && SameCode(field, structure)) {
                            named = n;
                            break;
                        }
                    }
                } else {
                    std::string parentCode = structure;
                    parentCode.erase(std::remove(parentCode.begin(), parentCode.end(), ' '), parentCode.end());
                    const auto found = codes.find(CodeKey(parentCode));
                    named = found != codes.end() ? found->second : kNoNode;
                }
                if (named == kNoNode)
                    continue;
                parent = named;
            }

            const auto existingAt = codes.find(CodeKey(code));
            const uint32_t existing = existingAt != codes.end() ? existingAt->second : kNoNode;
            if (!host.empty() && settings.zeroPad > 0 && host.size() < size_t(settings.zeroPad))
                host.insert(0, size_t(settings.zeroPad) - host.size(), '0');
            if (!host.empty() && (existing == kNoNode || settings.rMode == kExistingReplace)) {
                const auto holder = hosts.find(HostKey(host));
                if (holder != hosts.end() && holder->second != existing) {
                    if (settings.hMode == kHostSkipLine) {
                        log("duplicate host code", host, kLogSetupSkipped);
                        continue;
                    }
                    if (settings.hMode == kHostTakeOver) {
                        log("host code", host, kLogSetupChanged);
                        nodes[holder->second].host.clear();
                        hosts.erase(holder);
                    } else {
                        if (settings.hMode == kHostDrop) {
                            log("duplicate host code", host, kLogSetupSkipped);
                        } else {
                            Message message;
                            message.code = message::kDuplicateHost;
                            message.AddText(host.c_str());
                            message.AddText(Title().c_str());
                            base.ShowErrorAlert(message);
                        }
                        host.clear();
                    }
                }
            }
            if (existing == kNoNode) {
                addNode(parent, code, text, host);
                ++taken;
            } else if (settings.rMode == kExistingSkip) {
                log("duplicate component", code, kLogSetupSkipped);
            } else if (settings.rMode == kExistingReplace) {
                if (!nodes[existing].host.empty())
                    hosts.erase(HostKey(nodes[existing].host));
                nodes[existing].text = text;
                nodes[existing].host = host;
                if (!host.empty())
                    hosts[HostKey(host)] = existing;
                ++count;
                ++changed;
                ++taken;
            } else {
                Message message;
                message.code = message::kDuplicateComponentCode;
                message.AddText(FullCode(existing).c_str());
                message.AddText(Title().c_str());
                base.ShowErrorAlert(message);
            }
        }
        return true;
    });
    reader.Close();
    if (!finished)
        ReportPendingError();
    if (base.StopRequested()) {
        // The stop was this import's: the flag must not end the next operation of the base.
        base.ClearStopRequested();
        if (progress && progress->DiscardRequested() && finished) {
            nodes = std::move(nodesBefore);
            freeNodes = std::move(freeNodesBefore);
            count = 0;
            givenBack = true;
            RebuildRows();
            InvalidateGrid();
        }
    }
    progress.reset();
    base.LogLoadTime("components", count, start);
    FinishImport(count);
    // Told as a text import tells its counts: the tree changes in the editor, which the setup window
    // that ran the import may cover. An import that failed or was given back tells nothing.
    if (finished && !givenBack && !IsErrorPending()) {
        Message message;
        message.code = message::kDimImportCounts;
        message.AddText(std::to_string(records).c_str());
        message.AddText(std::to_string(count - changed).c_str());
        message.AddText(std::to_string(changed).c_str());
        message.AddText(std::to_string(records - taken).c_str());
        (void)ReportMessage(message);
    }
    return count;
}

}  // namespace vek
