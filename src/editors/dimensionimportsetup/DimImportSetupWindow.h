// DimImportSetupWindow: the editor of a dimension's import setup, over the preview of a sample file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editors/importpreview/ImportReaderPages.h"
#include "files/setups/ImportSetupSettings.h"

namespace vek {

class Base;
class Control;

// The dimension import setup window (kind 12): how a text file of components is read into one
// dimension (code, text, host code and the hierarchy), edited on the pages of its outline over the
// preview of a sample file. It edits a working copy, written into the dimension's setup when the
// window closes with saving (change 26); a dimension has at most one such window.
// The working copy stands before the preview in the window, so that the preview is handed a setup
// that already exists.
struct DimImportSetupWorkingCopy {
    DimImportSettings settings;
};

class DimImportSetupWindow final : private DimImportSetupWorkingCopy, public ImportReaderPages {
public:
    DimImportSetupWindow(Base& base, int32_t dimension, WindowOpen flags);
    ~DimImportSetupWindow() override;

    // A renamed dimension retitles the window.
    void BaseChanged(const ChangeNotification& notification) override;
    // Unchanged closes; else message 3203 (save, cancel, close without saving).
    int32_t CanClose(CloseMode mode) override;
    CommandTarget* PopupNotify(PopupItemRecord& record) override;
    // Imports the sample file into the dimension's editor through the working copy.
    void ImportSampleFile(const FilePath& file) override;

    int32_t Dimension() const { return dimension; }
    DimImportSettings& WorkingCopy() { return settings; }
    // Whether saving would change the dimension's setup.
    bool HasChanges() const;
    // Writes the working copy into the dimension's setup (change 26).
    void StoreSetup();

protected:
    void BuildPage() override;
    const char* OutlineNodeText(int32_t node) override;
    void FieldPartsChanged() override;
    // A load sets the columns' widths back to theirs (kDimImportFieldColumnWidths).
    void FileLoaded() override;
    int32_t FieldWidthSlot(int32_t node) const override;
    void BuildFieldColumns() override;
    void FormatFieldCell(ColumnHeader& column, TextImportReader& current, std::string& out) override;

private:
    void Retitle();
    void RebuildOutline();

    Base& base;
    int32_t dimension;
};

// The dimension's open window brought forward, else a new one (null when none can be made).
DimImportSetupWindow* OpenDimImportSetupWindow(Base& base, int32_t dimension, WindowOpen flags);

}  // namespace vek
