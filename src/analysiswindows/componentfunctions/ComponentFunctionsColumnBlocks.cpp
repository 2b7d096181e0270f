// ComponentFunctionsWindow's column blocks: the "## Selection" and "## Formula" blocks of its columns,
// as the clipboard holds them, written and read back as new columns.
#include "analysiswindows/componentfunctions/ComponentFunctionsWindow.h"

#include <string>
#include <string_view>

#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/templates/Template.h"

namespace vek {

namespace {

// The head of a column block and the key of the template line that stands for it.
struct ColumnBlockHead {
    std::string_view block;
    std::string_view key;
    const char* firstName;
};
constexpr ColumnBlockHead kSelectionColumnBlock{"## Selection", "VN", "A"};
constexpr ColumnBlockHead kFormulaColumnBlock{"## Formula", "FN", "F1"};

}  // namespace

std::string ComponentFunctionsWindow::ColumnBlocks(const ComponentFunctionColumnDefinition* only) const
{
    // The template's own lines of the column, its first line under the block's head.
    TextWriter writer;
    writer.SetLineEnd("\r");
    for (const auto& column : shownTemplate->Columns()) {
        if (only != nullptr && column.get() != only)
            continue;
        TextWriter lines;
        lines.SetLineEnd("\r");
        column->Write(lines);
        std::string text(lines.BufferedBytes());
        const ColumnBlockHead& head = column->IsFormula() ? kFormulaColumnBlock : kSelectionColumnBlock;
        if (text.compare(0, head.key.size(), head.key) == 0)
            text.replace(0, head.key.size(), head.block);
        writer.PutText(text.c_str());
    }
    return std::string(writer.BufferedBytes());
}

int32_t ComponentFunctionsWindow::ReadColumnBlocks(std::string_view text, ColumnBlockRead mode)
{
    // What the user typed in the strip is the column's before a block replaces it.
    CaptureStripSelection();
    TextReader reader(text.data(), int64_t(text.size()));
    const TemplateReadContext context;
    // The pane's column may take the first block of its kind, once.
    ComponentFunctionColumnDefinition* replaceable =
        mode == ColumnBlockRead::Replace && PanelPage() >= 0 && PanelPage() < kLevelsPage ? paneColumn : nullptr;
    ComponentFunctionColumnDefinition* firstRead = nullptr;
    int32_t read = 0;
    bool inBlock = false;
    while (reader.ReadLine()) {
        if (!reader.NextField())
            continue;
        const std::string_view first(reader.Token(), size_t(reader.TokenLength()));
        const ColumnBlockHead* head = first.substr(0, kSelectionColumnBlock.block.size()) == kSelectionColumnBlock.block
                                          ? &kSelectionColumnBlock
                                      : first.substr(0, kFormulaColumnBlock.block.size()) == kFormulaColumnBlock.block
                                          ? &kFormulaColumnBlock
                                          : nullptr;
        if (head == nullptr && !first.empty() && first[0] == '#') {
            inBlock = false;
            continue;
        }
        if (head != nullptr) {
            String name;
            String label;
            (void)reader.NextFieldToString(name);
            (void)reader.NextFieldToString(label);
            const bool formula = head == &kFormulaColumnBlock;
            ComponentFunctionColumnDefinition* replaced =
                replaceable != nullptr && replaceable->IsFormula() == formula ? replaceable : nullptr;
            if (replaced != nullptr) {
                replaceable = nullptr;
                // Read afresh: what the block leaves out (a mode S up the tree) is the cleared column's.
                shownTemplate->ClearColumnDefinition(*replaced);
                replaced->SetName(nullptr);
            }
            // A name another column has is stepped.
            String unique;
            unique.AssignBytes(name.View());
            MakeIdentifier(unique, head->firstName, kIdentifierStart);
            if (unique.IsEmpty())
                unique.AssignCStr(head->firstName);
            const int64_t steps = int64_t(shownTemplate->Columns().size()) + 2;
            (void)MakeNameUnique(unique, NameVariantStep::Suffix, steps, [this](const String& candidate) {
                return shownTemplate->FindColumnNoCase(candidate.View()) != nullptr;
            });
            if (replaced != nullptr)
                replaced->SetName(unique.CStr());
            const std::string line = std::string(head->key) + "\t" + std::string(unique.View()) + "\t" + std::string(label.View());
            TextReader headLine(line.data(), int64_t(line.size()));
            if (headLine.ReadLine())
                shownTemplate->ReadKeyLine(headLine, context);
            if (firstRead == nullptr)
                firstRead = replaced != nullptr ? replaced : shownTemplate->FindColumnNoCase(unique.View());
            inBlock = true;
            ++read;
            continue;
        }
        if (!inBlock)
            continue;
        reader.RestartLine();
        shownTemplate->ReadKeyLine(reader, context);
    }
    // Every column read counts once: the result is computed again.
    if (read > 0) {
        Commit();
        ColumnListChanged();
        if (mode == ColumnBlockRead::Replace && firstRead != nullptr)
            RevealColumn(firstRead);
    }
    return read;
}

}  // namespace vek
