// ImportSetupWindow: the editor of one import setup of a base, over the preview of a sample file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editors/NamedObjectEditor.h"
#include "editors/importpreview/ImportReaderPages.h"
#include "files/setups/ImportSetupSettings.h"

namespace vek {

class Base;
class Control;
class ImportSetup;
class OutlineNode;

// The import setup window (kind 18): an outline of the setup's pages at the top left, the page of the
// chosen node beside it, and the preview of a sample file below (ImportPreviewWindow), which reads
// through the working copy as it is edited. The base changes only when the window closes with saving
// (NamedObjectEditor: 3203 for a stored setup, 3205 for a new one) or when the setup is deleted.
//
// Line-field groups are edited as outline nodes of their own (ids group × 1024 + page); the edit
// commands copy, cut, paste, clear and duplicate the chosen group as "## Linefields" blocks.
// The working copy stands before the preview in the window, so that the preview is handed a setup
// that already exists.
struct ImportSetupWorkingCopy {
    ImportSetupSettings settings;
};

class ImportSetupWindow final : private ImportSetupWorkingCopy, public ImportReaderPages, public NamedObjectEditor {
public:
    // A setup of the base, or null for a new one.
    ImportSetupWindow(Base& base, ImportSetup* setup, WindowOpen flags);
    ~ImportSetupWindow() override;

    void BaseChanged(const ChangeNotification& notification) override;
    void UpdateMenus() override;
    int32_t DoCommand(MenuItem& item) override;
    int32_t CanClose(CloseMode mode) override;
    CommandTarget* FormatControlText(String& text, Control& control) override;
    CommandTarget* ControlCommand(Control& control) override;
    CommandTarget* ControlChanged(Control& control) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    void Draw() override;
    // Imports the sample file into the base through the working copy, as one step that a failure
    // undoes; a base, SIE or XML file is asked about first (2112).
    void ImportSampleFile(const FilePath& file) override;

    // The window offers Delete Import Setup (2512) while it shows a stored setup.
    int32_t DeleteObjectCommand() const override;
    bool CanDeleteShownObject() const override { return setup != nullptr; }
    [[nodiscard]] bool DeleteShownObject() override;

    ImportSetup* ShownSetup() const { return setup; }
    ImportSetupSettings& WorkingCopy() { return settings; }
    // The outline anew from the working copy, keeping the expanded groups and the chosen node.
    void RebuildOutline();

    // Line-field groups: a new empty one (chosen), the chosen one deleted, and the clipboard commands
    // on the chosen one. Each answers whether the groups changed.
    bool AddGroup();
    bool DeleteChosenGroup();
    bool CopyChosenGroup();
    bool PasteGroups();
    bool DuplicateChosenGroup();

protected:
    const char* StoredName() const override;
    // The name field's text while page 0 shows it, else the name last committed there.
    std::string TypedName() const override;
    bool ContentDiffers() const override;
    std::string UniqueName(std::string name) const override;
    // Creates or renames the stored setup and copies the working copy into it (change 47).
    [[nodiscard]] bool Store(const std::string& name) override;
    void ForgetStoredObject() override;

    void BuildPage() override;
    const char* OutlineNodeText(int32_t node) override;
    void FieldPartsChanged() override;
    // A load sets the card columns' widths back to theirs (kCardFieldColumnWidths).
    void FileLoaded() override;
    int32_t FieldWidthSlot(int32_t node) const override;
    // Joins records as the import will: a card record with the records per card, a line record after
    // a card with the records per line.
    RecordCounter::PrepareRecord FieldRecordPreparer() override;
    void BuildFieldColumns() override;
    void FormatFieldCell(ColumnHeader& column, TextImportReader& current, std::string& out) override;

private:
    void BuildDefinitionPage(FieldDefinition& definition);
    // The constant typed on the shown page in the form it is kept: a number on a value page, the text
    // elsewhere (a dimension page picks its component from a chooser instead). False (nothing to
    // store) when refused.
    bool AcceptConstant(std::string_view typed, std::string& constant) const;
    // The definition's constant, its first part's text; a definition that only held it is emptied.
    static void SetConstant(FieldDefinition& definition, const std::string& constant);
    int32_t ChosenGroup() const;
    void Retitle();
    void GroupsChanged(int32_t chosen);

    Base& base;
    ImportSetup* setup;
    std::string typedName;
    bool allDimensions = false;
    std::string outlineText;  // the node text last answered to the outline
};

// An open window of the setup is brought forward; otherwise one is made when 16384 bytes can be had
// (null when not). Null opens the window of a new setup.
ImportSetupWindow* OpenImportSetupWindow(Base& base, ImportSetup* setup, WindowOpen flags);

}  // namespace vek
