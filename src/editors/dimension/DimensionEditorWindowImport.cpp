// DimensionEditorWindow: components imported into the editor's tree from a text file or the
// clipboard, and the command language's dimension import through a quietly opened editor.
#include "editors/dimension/DimensionEditorWindow.h"

#include <algorithm>
#include <unordered_map>

#include "drawing/ClipboardText.h"
#include "files/setups/DimImportSetup.h"
#include "foundation/messages/LogFileHandler.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"
#include "platform/FileKindSniffer.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// Verb of the "duplicate component" log line (Skipped).
constexpr int32_t kLogSkippedComponent = 8;

// Cuts blanks from both ends only, keeping inner ones: "  ab c " gives "ab c", and a field of
// nothing but blanks gives an empty string.
std::string TrimmedComponentField(const String& field)
{
    std::string text(field.View());
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

// Reads one component per line until the reader ends or an error is pending, then returns how many
// rows were added. A line's first field is its code, the second its text and the third its host
// code. Codes that fold to one already in the tree or read earlier are logged and skipped.
int32_t DimensionEditorWindow::ImportComponents(TextReader& reader)
{
    BeginCellEdit(-1, -1);
    const int64_t start = CurrentTimeMs();
    int32_t count = 0;
    const bool finished = CatchOutOfMemory(false, [&] {
        // Seeded from the tree and folded by the dimension's case modes, so a code differing only
        // in letter case counts as a duplicate unless the mode is exact.
        std::unordered_map<std::string, uint32_t> codes;
        std::unordered_map<std::string, uint32_t> hosts;
        for (uint32_t n : NodesInPreorder()) {
            if (!nodes[n].codePart.empty())
                codes.emplace(CodeKey(FullCode(n)), n);
            if (!nodes[n].host.empty())
                hosts.emplace(HostKey(nodes[n].host), n);
        }
        String field;
        while (!IsErrorPending() && reader.ReadLine()) {
            // A line without even a first field adds nothing.
            if (!reader.NextFieldToString(field))
                continue;
            std::string code(field.View());
            // Every blank is removed, inner ones too: "A 1" is stored as "A1".
            code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
            if (code.empty())
                continue;
            if (codes.count(CodeKey(code)) != 0) {
                if (base.LogHandler() != nullptr)
                    base.LogOperation("duplicate component", code.c_str(), kLogSkippedComponent);
                continue;
            }
            reader.NextFieldToString(field);
            const std::string text = TrimmedComponentField(field);
            field.SetLength(0);
            reader.NextFieldToString(field);
            std::string host = TrimmedComponentField(field);
            // The parent: the longest leading part of the code that is a full code already, cut
            // between characters only.
            uint32_t parent = RootNode();
            std::string parentCode;
            // Tries ever shorter leading parts, starting one short of the whole code, and cuts
            // only at UTF-8 character boundaries. With "A" and "A1" known, "A12" hangs under "A1"
            // with code part "2"; with only "A" known, it hangs under "A" with part "12"; with
            // neither, it goes under the root.
            for (int32_t length = Utf8SafeCut(code, int32_t(code.size()) - 1); length > 0;
                 length = Utf8SafeCut(code, length - 1)) {
                const auto found = codes.find(CodeKey(std::string_view(code).substr(0, size_t(length))));
                if (found != codes.end()) {
                    parent = found->second;
                    parentCode = code.substr(0, size_t(length));
                    break;
                }
            }
            // A duplicate host does not drop the line: it is reported, and the component is still
            // imported without a host.
            if (!host.empty() && hosts.count(HostKey(host)) != 0) {
                Message message;
                message.code = message::kDuplicateHost;
                message.AddText(host.c_str());
                message.AddText(Title().c_str());
                base.ShowErrorAlert(message);
                host.clear();
            }
            const uint32_t node = TakeNode();
            // The node keeps only what follows its parent's full code, so its full code comes out
            // as the line's code again.
            nodes[node].codePart = code.substr(parentCode.size());
            nodes[node].text = text;
            nodes[node].host = host;
            AppendChild(node, parent);
            // Every row up to the root is opened, so the new row is visible.
            for (uint32_t n = parent; n != kNoNode; n = nodes[n].parent)
                nodes[n].open = true;
            // Registering the code here lets later lines in the same import hang under this one.
            codes.emplace(CodeKey(code), node);
            if (!host.empty())
                hosts.emplace(HostKey(host), node);
            ++count;
        }
        return true;
    });
    // Running out of memory keeps the rows already added; count still includes them.
    if (!finished)
        ReportPendingError();
    base.LogLoadTime("components", count, start);
    FinishImport(count);
    return count;
}

void DimensionEditorWindow::FinishImport(int32_t count)
{
    // With nothing imported, the placeholder row stays.
    if (count <= 0)
        return;
    // The empty row the editor keeps for typing into gives way to what was imported.
    const uint32_t first = nodes[RootNode()].firstChild;
    // Only the root's first child is checked. It goes only when it is still wholly empty and
    // stands for no component.
    const ComponentNode& placeholder = nodes[first];
    if (placeholder.codePart.empty() && placeholder.text.empty() && placeholder.host.empty() &&
        placeholder.firstChild == kNoNode && placeholder.component == ComponentNode::kNoComponent)
        ReleaseNode(first);
    RebuildRows();
    InvalidateGrid();
}

int32_t DimensionEditorWindow::ImportComponentsFromClipboard()
{
    std::optional<std::string> text = GetClipboardText();
    // An empty or unreadable clipboard leaves the tree untouched and reports nothing.
    if (!text || text->empty())
        return 0;
    TextReader reader(text->data(), static_cast<int64_t>(text->size()));
    return ImportComponents(reader);
}

int32_t DimensionEditorWindow::ImportComponentsFromFile(const char* path)
{
    FileTextReader reader;
    // An unreadable file gives -1 with a pending error naming it, which callers tell apart from 0
    // rows read.
    if (!reader.Open(path)) {
        SetErrorCode(message::kImportFileUnreadable);
        GetPendingError().message.AddFileName(path);
        return -1;
    }
    const int32_t count = ImportComponents(reader);
    reader.Close();
    return count;
}

int32_t DimensionEditorWindow::ImportComponentsFromChosenFile()
{
    FilePath path;
    // A cancelled file chooser counts as zero rows, not as an error.
    if (!path.AskOpenFile(kFileKindsText))
        return 0;
    return ImportComponentsFromFile(path.CStr());
}

DimensionEditorWindow* OpenDimensionEditorAndImport(Base& base, int32_t dimension, const char* path,
                                                    const DimImportSettings* settings)
{
    // The editor opens shown and is returned unapplied, whatever the import gave.
    DimensionEditorWindow* editor = OpenDimensionEditor(base, dimension, WindowOpen::Shown);
    if (editor == nullptr)
        return nullptr;
    if (settings != nullptr)
        (void)editor->ImportComponentsWithSetup(path, *settings);
    else
        (void)editor->ImportComponentsFromFile(path);
    return editor;
}

bool ImportComponentsByCommand(Base& base, int32_t dimension, const char* path)
{
    // Hidden and quiet, so messages go to error alerts and no question waits for an answer.
    DimensionEditorWindow* editor = OpenDimensionEditor(base, dimension, WindowOpen::Hidden);
    if (editor == nullptr)
        return false;
    editor->SetQuiet(true);
    const DimImportSetup* setup = DimImportSetup::Find(base, dimension);
    const int32_t read = setup != nullptr ? editor->ImportComponentsWithSetup(path, setup->Settings())
                                          : editor->ImportComponentsFromFile(path);
    // WindowsOnly closes without the duplicate check or the apply, so a failed read writes nothing
    // into the base.
    if (read < 0 || IsErrorPending()) {
        (void)CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
        return false;
    }
    // Applied when clean; a duplicate was reported and the edit is given up; an editor that could
    // not apply closes without applying too, so no hidden window stays behind.
    if (!CommandTarget::CloseIfAllowed(editor, CloseMode::PressDefault))
        (void)CommandTarget::CloseIfAllowed(editor, CloseMode::WindowsOnly);
    // True also when a duplicate made the editor close without applying.
    return true;
}

}  // namespace vek
