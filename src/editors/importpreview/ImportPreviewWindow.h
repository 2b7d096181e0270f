// ImportPreviewWindow: the grid of a sample file under the import-setup editors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docwindows/table/TableWindow.h"
#include "files/preview/PreviewRows.h"
#include "files/preview/RecordCounter.h"
#include "files/textimport/TextImportReader.h"
#include "platform/FilePath.h"

namespace vek {

class FieldPartRow;
class ImportFileDropBox;
struct FieldDefinition;
struct ImportReaderSettings;

// The common base of the import setup window and the dimension import setup window: a table window
// whose grid shows a sample file as the text import will cut it while the setup is edited. It owns
// the sample file, a reader over it, the preview mode (bytes in hex or decimal, records cut into
// fields, or the fields the import takes), the record counter, the watch on the file, the guess of a
// new file's format, the ruler of fixed-position records and the part editor of one field definition.
//
// How a subclass uses it:
// - Construct with the window kind, frame and the working copy's reader settings (which outlive the
//   window); then make the grid views (CreateGridViews), the pages, an ImportFileDropBox on one of
//   them, and FinishConstruction. Its destructor calls StopCounting before its own members go.
// - Call the Mark... operations (or SetSkipRecords) when a control changes the setup; the idle
//   handler (the window's tick) rebuilds what is marked. LoadFile and ChooseFile load a sample.
// - Override the fields-mode operations (BuildFieldColumns, RemoveFieldColumns, FormatFieldCell,
//   FieldRecordPreparer), FieldPartsChanged for the part editor, and ImportSampleFile.
//
// The record counter runs on a thread of its own and touches no window: the window takes its
// changes in the idle handler. A file that cannot be read shows no rows (mode none); its message is
// pending for the event loop.
class ImportPreviewWindow : public TableWindow {
public:
    // The grid's header height, for the subclasses' CreateGridViews.
    static constexpr int32_t kHeaderHeight = 12;
    // How often the idle handler looks whether the file changed.
    static constexpr int64_t kFileCheckMs = 8000;

    ImportPreviewWindow(DocumentKind kind, const OriginSize& frame, Base* base, ImportReaderSettings& setup,
                        WindowOpen flags);
    ~ImportPreviewWindow() override;

    // The tick (kNotifyTick) runs the idle handler, closing stops the counter; the rest as every
    // table window.
    CommandTarget* Notify(int32_t code) override;
    void FormatRow(int32_t row, RowRecord& record) override;
    // The hex and decimal modes select cells by dragging (kSelectCellsTool).
    int32_t GetClickTool(const InputEvent& event) override;
    // In the records mode of a fixed layout a press drags over the ruler; else as every table window.
    int32_t GridClick(InputEvent& event) override;
    // A dropped file loads it.
    int32_t GridAcceptDrop(TransferData& package) override;
    int32_t AcceptDrop(TransferData& package) override;
    // While the ruler is dragged: its range inverted over the rows, and its text at the panel's right.
    void DrawGridOverlay(const Rect& area) override;
    void Draw() override;

    // --- the sample file ------------------------------------------------------------------------------
    // Loads the file (guessing its format, then the default mode and its rows); null or empty, or a
    // file that cannot be opened, unloads: mode none, no rows.
    void LoadFile(const char* path);
    // The open dialog on the current file; a cancelled dialog unloads. True when a file was loaded.
    bool ChooseFile();
    // The import of the sample file with the setup; nothing here (the subclasses import).
    virtual void ImportSampleFile(const FilePath& file);
    bool HasFile() const { return !file.IsEmpty(); }
    const FilePath& File() const { return file; }
    const std::string& FileName() const { return fileName; }
    int64_t FileSize() const { return fileSize; }

    // --- modes and rows --------------------------------------------------------------------------------
    // Switches the grid to the mode (its columns) and counts its rows; none removes every column.
    void SetPreviewMode(PreviewMode mode);
    PreviewMode Mode() const { return mode; }
    // The mode a loaded file starts in (records at first); the drop box's popup sets it.
    PreviewMode DefaultMode() const { return defaultMode; }
    void ChooseDefaultMode(PreviewMode chosen);
    // Rows in the grid: byte rows, or records counted so far.
    int64_t PreviewRowCount() const { return rowCount; }
    bool IsCounting() const { return counter.IsRunning(); }
    // Stops the record counter and waits for its thread; the rows counted stay.
    void StopCounting() { counter.Stop(); }
    // The percentage of the file the counter has scanned, -1 when none counts.
    int32_t CountedPercent() const;
    int32_t OffsetDigits() const { return offsetDigits; }
    // The widest record the counter met: fields (separated) or characters (fixed positions).
    int32_t Widest() const { return widest; }
    // The drop box's information lines: the file name, then its size, the records and the progress.
    std::vector<std::string> InformationLines() const;

    // --- what changes of the setup ask for ------------------------------------------------------------
    // The leading records to skip (0-999; others and the same count are ignored); the fields mode
    // counts again, and the records mode redraws the rows between the old and the new count.
    void SetSkipRecords(int32_t n);
    // The rows are counted again at the next idle turn when the present mode is one of those the
    // change touches: bytes (hex and decimal), records, fields.
    void MarkReload();
    void MarkRecordsChanged();
    void MarkFieldsChanged();
    // Every mode: the setup's encoding, terminator or separator changed.
    void MarkAllModes();
    bool IsSeparatedLayout() const;
    // The idle handler: takes the counter's changes, rebuilds columns, sets the row count, looks at
    // the file at most every kFileCheckMs (forced: now) and reloads what is marked.
    void RunIdle(bool forceFileCheck = false);

    // --- the part editor ------------------------------------------------------------------------------
    // One column of fields per part of the definition, side by side on the page from 75, 4, with
    // "+" and "-" after the last; `controlId` tells the rows of several definitions apart. The rows
    // are children of the page, and the definition must outlive them: remove them before either goes.
    void BuildPartRows(Pane& page, int32_t controlId, FieldDefinition& definition, bool showTextT, bool showTextS);
    void RemovePartRows();
    // A part row added or removed a part: FieldPartsChanged runs at the next idle turn, when no
    // control of the page is busy.
    void MarkPartsChanged() { partsPending = true; }
    const std::vector<FieldPartRow*>& PartRows() const { return partRows; }
    // A row going tells the window (FieldPartRow's destructor).
    void ForgetPartRow(FieldPartRow* row);

    // --- the ruler ------------------------------------------------------------------------------------
    // The ruler's text (fixed layout in the records mode), empty otherwise; and the characters the
    // present drag spans, 1-based ("12:30"), empty when none.
    const std::string& RulerTitle() const { return rulerTitle; }
    const std::string& RulerRangeText() const { return rulerRange; }
    // The ruler position (1-based) under a point of the grid (body-view x), 0 outside the ruler.
    int32_t RulerPositionAt(int32_t x) const;

    ImportReaderSettings& Setup() { return setup; }
    TextImportReader& Reader() { return reader; }
    void SetDropBox(ImportFileDropBox* box) { dropBox = box; }

protected:
    // A part was added to or removed from the definition shown: the page is rebuilt.
    virtual void FieldPartsChanged() {}
    // A file was loaded, before its mode is set: the stored record column widths are forgotten.
    virtual void FileLoaded();
    // The fields mode's counter joins records as the import will with this function, which runs on
    // the counter's thread: it must hold copies of what it needs and never touch the window. None by
    // default.
    virtual RecordCounter::PrepareRecord FieldRecordPreparer() { return {}; }
    // The columns of the fields mode, and their removal (remembering their widths).
    virtual void BuildFieldColumns() {}
    virtual void RemoveFieldColumns() {}
    // The text of a fields-mode column for the reader's current record.
    virtual void FormatFieldCell(ColumnHeader& column, TextImportReader& current, std::string& out);

private:
    // The rows of the present mode: byte rows at once, records by a new count.
    void CountRows();
    // The reader reopened on the file with the setup as it is now; false when the file is gone.
    bool ReopenReader();
    // Asks (7382) whether to take the format the file's first bytes suggest.
    void GuessFormat();
    void WatchFile(bool force);
    void BuildByteColumns();
    void RebuildRecordColumns();
    void RemoveRecordColumns();
    void RemoveModeColumns();
    void TakeCounterChanges();
    void UpdateDropBox();
    void TrackRuler(InputEvent& event);
    // The ruler's characters first..last (1-based, either order) as grid x, before the scroll.
    void RulerSpan(int32_t first, int32_t last, int32_t& left, int32_t& right) const;
    Rect RulerRangeRect() const;

    ImportReaderSettings& setup;
    TextImportReader reader;
    FilePath file;
    std::string fileName;
    PreviewMode mode = PreviewMode::none;
    PreviewMode defaultMode = PreviewMode::records;
    int64_t fileSize = 0;
    double modificationTime = 0;
    int64_t lastCheck = 0;
    int64_t rowCount = 0;
    int32_t offsetDigits = 4;
    int32_t widest = 1;
    RecordCounter counter;

    // What the idle handler does next; only the interface thread sets these.
    bool reloadPending = false;
    bool redrawPending = false;
    bool columnsPending = false;
    bool rowCountPending = false;
    bool partsPending = false;

    std::vector<std::unique_ptr<ColumnHeader>> byteColumns;
    std::vector<std::unique_ptr<ColumnHeader>> recordColumns;
    // The width the user gave each field column of the records mode (by field number - 1; 0: none).
    std::vector<int32_t> recordColumnWidths;
    bool widthsReset = false;
    std::string rulerTitle;
    std::string rulerRange;
    int32_t rulerFirst = 0;
    int32_t rulerCurrent = 0;

    std::vector<FieldPartRow*> partRows;  // children of their page
    ImportFileDropBox* dropBox = nullptr;
};

}  // namespace vek
