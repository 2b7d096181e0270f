// TimeScaleWindow: the editor of one named time scale of a base.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docwindows/table/GridBodyView.h"
#include "docwindows/table/TableWindow.h"
#include "editors/NamedObjectEditor.h"
#include "foundation/numbers/CardKey.h"

namespace vek {

class Base;
class TextField;
class TextReader;
class TimeScale;

// One row of the editor: the period's start and its text. A row with neither is empty.
struct TimeScaleRow {
    CardKey start;
    std::string text;

    bool IsEmpty() const { return start.date == 0 && text.empty(); }
};

// The editor of a time scale (window kind 15): each period a row of two columns, start and text,
// edited in place in row mode. It edits a working copy: the base changes only when the window closes
// with saving, as NamedObjectEditor asks. Its save name is the name field's text, made unique among
// the base's time scales without regard to case: an empty name becomes text 7000, and while the name
// is taken its trailing number is raised by one.
class TimeScaleWindow final : public TableWindow, public NamedObjectEditor {
public:
    // A time scale of the base, or null for a new one.
    TimeScaleWindow(Base& base, TimeScale* timeScale, WindowOpen flags);
    ~TimeScaleWindow() override;

    void BaseChanged(const ChangeNotification& notification) override;
    int32_t DoCommand(MenuItem& item) override;
    int32_t CanClose(CloseMode mode) override;
    void Resized(int32_t dw, int32_t dh) override;
    void Draw() override;
    // The start column shows its starts as card keys in the base's card-number digits, the form they
    // are edited and copied in too (the table's own cell text), which reads back the same in every
    // language.
    void FormatRow(int32_t row, RowRecord& record) override;
    int32_t GridKeyDown(InputEvent& event) override;
    void CommitCellEdit(int32_t row, int32_t column, std::string_view text) override;
    // "New Period", "Clear Period" while a row is current, the paste item as "Import Periods from
    // Clipboard" (enabled while the clipboard holds text), and Save As for importing from a file.
    void UpdateMenus() override;
    // The window offers Delete Time Scale (2538), enabled while it shows a stored time scale; deleting
    // is DeleteTimeScale.
    int32_t DeleteObjectCommand() const override;
    bool CanDeleteShownObject() const override { return timeScale != nullptr; }
    [[nodiscard]] bool DeleteShownObject() override;

    TimeScale* ShownTimeScale() const { return timeScale; }
    const std::vector<TimeScaleRow>& Rows() const { return rows; }
    TextField& NameField() const { return *nameField; }

    // A new empty row after the current one (at the end without one), edited at its start.
    void AddRowAfterCurrent();
    // The current row goes; the last row left is only emptied.
    void DeleteCurrentRow();
    // One period per line: a card key, a tab and a text (cut to 64 bytes at a character boundary). A
    // line with a key and a text fills the last row when that one is empty, else a new row. Answers
    // how many lines were taken.
    int32_t ImportPeriods(TextReader& reader);
    int32_t ImportPeriodsFromClipboard();
    // The same from a text file (its encoding detected); a file that cannot be read sets the pending
    // error 2111 with its name and imports nothing (-1).
    int32_t ImportPeriodsFromFile(const char* path);
    // The open dialog for a text file, then ImportPeriodsFromFile; true when periods were taken.
    bool ImportPeriodsFromChosenFile();
    // Empty rows go (one row always stays) and the rows are put in key order; true when anything
    // changed.
    bool TidyRows();

protected:
    const char* StoredName() const override;
    std::string TypedName() const override;
    bool ContentDiffers() const override;
    std::string UniqueName(std::string name) const override;
    // Renames a stored time scale when the name changed, and when the periods changed puts the rows
    // in it and posts change 51; a new one is created with the name and the rows.
    [[nodiscard]] bool Store(const std::string& name) override;
    void ForgetStoredObject() override;
    // The rows are tidied before they are compared.
    void SettleEdit() override;

private:
    void LoadRows();
    void FitTextColumn();

    Base& base;
    TimeScale* timeScale;
    std::vector<TimeScaleRow> rows;
    TextField* nameField = nullptr;
    ColumnHeader* startColumn = nullptr;
    ColumnHeader* textColumn = nullptr;
    int32_t startWidth = 0;
};

// An open editor of the time scale is brought forward and returned; otherwise a new one is made when
// 16384 bytes of memory can be had (null when not). Null opens an editor of a new time scale.
TimeScaleWindow* OpenTimeScaleEditor(Base& base, TimeScale* timeScale, WindowOpen flags);
// Asks (message 3208) and deletes the editor's stored time scale once the window agreed to close
// without saving; false when it was kept.
bool DeleteTimeScale(TimeScaleWindow& window);

}  // namespace vek
