// ImportPreviewWindow: the sample file, its format guess, the modes, the counting and the idle handler.
#include "editors/importpreview/ImportPreviewWindow.h"

#include <algorithm>
#include <cmath>

#include "editors/importpreview/FieldPartRow.h"
#include "editors/importpreview/ImportFileDropBox.h"
#include "files/preview/ImportFormatGuess.h"
#include "files/setups/ImportSetupSettings.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/services/Clock.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "gui/CommandTarget.h"
#include "gui/TransferData.h"
#include "platform/FileKindSniffer.h"

namespace vek {

namespace {

// The text of a numbered text with its "@0" filled.
std::string TextWithArgument(int32_t number, std::string_view argument)
{
    // The argument goes in as bytes with an explicit length, so a string_view without a
    // terminating null can be passed; Format then writes the numbered text with the argument in
    // place.
    Message message;
    message.code = number;
    message.AddTextBytes(argument.data(), int32_t(argument.size()));
    String text;
    message.Format(text);
    return std::string(text.View());
}

// How the question names a terminator or separator character.
std::string CharacterName(uint16_t character)
{
    // Carriage return, line feed, tab and space would be invisible between quotes, so they get
    // names. Any other character is quoted as its UTF-8 encoding; for example ';' gives “;”.
    switch (character) {
    case '\r': return "CR";
    case '\n': return "LF";
    case '\t': return "Tab";
    case ' ': return "“ ”";
    default: break;
    }
    // Four bytes hold the UTF-8 form of any 16-bit character, which takes at most three; the
    // returned length cuts the string.
    char bytes[4];
    return "“" + std::string(bytes, size_t(Utf8EncodeChar(bytes, character))) + "”";
}

// A count with its thousands grouped by the user's separator, or a blank where there is none.
std::string GroupedCount(int64_t value)
{
    // The locale's thousands separator, or a blank where it has none.
    const char16_t separator = GetSeparators().thousandsSeparator;
    String text;
    // For example, 1234567 with a ',' separator gives "1,234,567"; with none it gives "1 234 567".
    text.AssignInt64Grouped(value, separator != 0 ? separator : u' ');
    return std::string(text.View());
}

}  // namespace

// The reader is built from the same working settings that `setup` refers to. Because `setup` is a
// reference, those settings must outlive the window.
ImportPreviewWindow::ImportPreviewWindow(DocumentKind kind, const OriginSize& frame, Base* base,
                                         ImportReaderSettings& workingSetup, WindowOpen flags)
    : TableWindow(kind, frame, nullptr, base, flags), setup(workingSetup), reader(workingSetup)
{
}

ImportPreviewWindow::~ImportPreviewWindow()
{
    // The counter is stopped first, so no count is running while the rest of the window is torn
    // down.
    counter.Stop();
    // The pages (and the box on one of them) go after this part of the window.
    if (dropBox != nullptr)
        dropBox->ForgetWindow();
    // The rows are detached so that their later deletion by the page does not call back into this
    // window.
    for (FieldPartRow* row : partRows)
        row->ForgetWindow();
    partRows.clear();
    byteColumns.clear();
    recordColumns.clear();
}

CommandTarget* ImportPreviewWindow::Notify(int32_t code)
{
    // A closing window lets its counter go first: nothing is counted for a window that is going.
    if (code == kNotifyClosing) {
        // Clearing the pending reload keeps a tick that arrives after closing from reopening the
        // file and counting it again.
        counter.Stop();
        reloadPending = false;
    }
    // The base class answers first, and the idle handler runs after it on every tick.
    CommandTarget* answer = TableWindow::Notify(code);
    if (code == kNotifyTick)
        RunIdle(false);
    return answer;
}

int32_t ImportPreviewWindow::GetClickTool(const InputEvent& event)
{
    // In the byte modes every press selects cells, whatever the event.
    if (IsBytePreviewMode(mode))
        return kSelectCellsTool;
    return TableWindow::GetClickTool(event);
}

int32_t ImportPreviewWindow::GridAcceptDrop(TransferData& package)
{
    // Only a transferred file is taken. Any other package, or an item without a file, goes to the
    // base class.
    TransferItem* item = package.FindItem(kTransferFile);
    if (item == nullptr || item->file == nullptr)
        return TableWindow::GridAcceptDrop(package);
    // The drop is accepted even when the load fails; a failed load leaves the window in mode none.
    LoadFile(item->file->CStr());
    return 1;
}

int32_t ImportPreviewWindow::AcceptDrop(TransferData& package)
{
    // A sample file, not a base to read into the window's base.
    TransferItem* item = package.FindItem(kTransferFile);
    if (item == nullptr || item->file == nullptr)
        return TableWindow::AcceptDrop(package);
    LoadFile(item->file->CStr());
    return 1;
}

void ImportPreviewWindow::ImportSampleFile(const FilePath&) {}

void ImportPreviewWindow::FileLoaded()
{
    // This clears the widths of the previous file, so the new file's record columns start without
    // stored widths.
    recordColumnWidths.clear();
}

void ImportPreviewWindow::FormatFieldCell(ColumnHeader&, TextImportReader&, std::string& out)
{
    out.clear();
}

// --- the sample file --------------------------------------------------------------------------------

void ImportPreviewWindow::LoadFile(const char* path)
{
    // The counter reads the file on its own thread, so it is stopped before the file or the reader
    // change.
    counter.Stop();
    bool loaded = false;
    // While an error is pending, nothing is loaded and the window unloads instead.
    if (path != nullptr && path[0] != 0 && !IsErrorPending()) {
        file = FilePath(path);
        // Mode none clears the old file's columns and count while the new file is opened and its
        // format guessed.
        SetPreviewMode(PreviewMode::none);
        fileSize = file.GetDataSize();
        modificationTime = file.GetModificationTime();
        // Because the check time is reset, WatchFile waits a full kFileCheckMs before it first
        // looks at the new file.
        lastCheck = CurrentTimeMs();
        // The first open only gives GuessFormat its sample. Accepting the guess changes the setup,
        // so the reader is opened a second time with the setup as it then stands.
        if (ReopenReader()) {
            GuessFormat();
            (void)ReopenReader();  // with the format the user took
            FileLoaded();
            String name;
            file.GetFileName(name);
            fileName = std::string(name.View());
            loaded = true;
            SetPreviewMode(defaultMode);
        }
    }
    // Every piece of file state is cleared, so HasFile is false and InformationLines shows only an
    // empty name.
    if (!loaded) {
        reader.Close();
        file.Clear();
        fileName.clear();
        fileSize = 0;
        SetPreviewMode(PreviewMode::none);
    }
    InvalidateGrid();
    UpdateDropBox();
}

bool ImportPreviewWindow::ChooseFile()
{
    // The dialog starts at the present file. Cancelling unloads that file as well.
    FilePath chosen = file;
    if (!chosen.AskOpenFile(kFileKindsText)) {
        LoadFile(nullptr);
        return false;
    }
    LoadFile(chosen.CStr());
    // LoadFile can still fail for a chosen file, so the result is read back from HasFile.
    return HasFile();
}

bool ImportPreviewWindow::ReopenReader()
{
    if (file.IsEmpty())
        return false;
    return reader.Open(file.CStr());
}

void ImportPreviewWindow::GuessFormat()
{
    // At most kFormatGuessSampleBytes are read. A shorter file shrinks the sample, and a negative
    // read count leaves it empty.
    std::vector<uint8_t> sample(static_cast<size_t>(kFormatGuessSampleBytes));
    int64_t got = reader.ReadAt(sample.data(), 0, int64_t(sample.size()));
    sample.resize(size_t(std::max<int64_t>(got, 0)));
    ImportFileFormat present{setup.encoding, setup.terminator, setup.separator, setup.fixedPositions};
    ImportFileFormat guess = GuessImportFileFormat(sample, present);
    // When the guess equals the present format, no question is asked.
    if (guess == present)
        return;
    const char* encodingName = EncodingDisplayName(guess.encoding);
    std::string layout = guess.fixedPositions ? std::string(LoadText(text::kGuessFixedPositions))
                                              : TextWithArgument(text::kGuessSeparatedFields, CharacterName(guess.separator));
    std::string terminatorName = CharacterName(guess.terminator);
    Message message;
    message.code = message::kUseGuessedFormat;
    message.AddFileName(file.CStr());
    message.AddText(encodingName != nullptr ? encodingName : "");
    message.AddText(terminatorName.c_str());
    message.AddText(layout.c_str());
    message.AddNumber(text::kSaveObject);
    message.AddNumber(text::kCloseWithoutSaving);
    message.owner = this;
    // The default keeps the user's work: the file just chosen is read as it is written. Declining
    // would read it in a format it is not in; taking the guess changes only the working copy, which
    // the setup takes when the window is saved.
    message.answer = 0;
    // Only an answer of 0, the default, writes the guess into the working setup; any other answer
    // leaves the setup as it was.
    if (ReportMessage(message) != 0)
        return;
    setup.encoding = guess.encoding;
    setup.terminator = guess.terminator;
    setup.separator = guess.separator;
    setup.fixedPositions = guess.fixedPositions;
    widthsReset = true;
    ReselectOutlineNode();
}

void ImportPreviewWindow::WatchFile(bool force)
{
    if (file.IsEmpty())
        return;
    // Unforced checks are throttled. For example, with lastCheck at 1000 and now at 5000, the gap
    // is 4000, below 8000, and nothing is checked.
    int64_t now = CurrentTimeMs();
    if (!force && now - lastCheck < kFileCheckMs)
        return;
    lastCheck = now;
    // The check time has already moved, so while records are counted the next look waits a full
    // interval.
    if (IsRecordPreviewMode(mode) && counter.IsRunning())
        return;  // the counter has the file; look again when it is done
    PreservedErrorState quiet;
    if (!ReopenReader()) {
        counter.Stop();
        SetPreviewMode(PreviewMode::none);
        InvalidateGrid();
        UpdateDropBox();
        return;
    }
    double modified = file.GetModificationTime();
    int64_t size = file.GetDataSize();
    // A newer modification time, or any change of size, marks a reload. An older time with the
    // same size marks nothing.
    if (modified > modificationTime || size != fileSize) {
        modificationTime = modified;
        fileSize = size;
        reloadPending = true;
    }
}

// --- modes and rows ---------------------------------------------------------------------------------

void ImportPreviewWindow::SetPreviewMode(PreviewMode newMode)
{
    // Any count in progress belongs to the old mode and is stopped. Record columns are not built
    // here; the idle handler builds them once columnsPending is set.
    counter.Stop();
    RemoveModeColumns();
    ClearCellSelection();
    mode = newMode;
    if (IsBytePreviewMode(mode))
        BuildByteColumns();
    else if (IsRecordPreviewMode(mode))
        columnsPending = true;
    CountRows();
}

void ImportPreviewWindow::ChooseDefaultMode(PreviewMode chosen)
{
    defaultMode = chosen;
    if (HasFile())
        SetPreviewMode(chosen);
}

void ImportPreviewWindow::CountRows()
{
    counter.Stop();
    offsetDigits = HexOffsetDigits(fileSize);
    rowCount = 0;
    // The starting width is 30 characters for fixed positions and 1 field for separated records;
    // the counter raises it later.
    widest = setup.fixedPositions ? 30 : 1;
    if (IsBytePreviewMode(mode)) {
        // Byte rows follow at once from the file size. Records start at 0 and grow as the counter
        // reports them.
        rowCount = ByteRowCount(fileSize, mode);
    } else if (IsRecordPreviewMode(mode) && HasFile()) {
        RecordCounter::Request request;
        request.path = file.CStr();
        request.settings = setup;
        request.mode = mode;
        if (mode == PreviewMode::fields)
            request.prepare = FieldRecordPreparer();
        PreservedErrorState quiet;  // a file that went away shows no rows
        (void)counter.Start(std::move(request));
    }
    // The grid never shows more than kPreviewRowLimit rows, even when more have been counted.
    SetRowCount(int32_t(std::min<int64_t>(rowCount, kPreviewRowLimit)));
    redrawPending = true;
}

int32_t ImportPreviewWindow::CountedPercent() const
{
    if (!counter.IsRunning() || fileSize <= 0)
        return -1;
    // For example, 250,000 bytes scanned of 1,000,000 gives 25.
    return int32_t(std::lround(double(counter.ScanPosition()) / double(fileSize) * 100.0));
}

std::vector<std::string> ImportPreviewWindow::InformationLines() const
{
    std::vector<std::string> lines;
    lines.push_back(fileName);
    if (fileSize <= 0)
        return lines;
    std::string line = TextWithArgument(text::kPreviewByteSize, GroupedCount(fileSize));
    if (IsRecordPreviewMode(mode)) {
        // The record count is added only once it is above zero, and the progress only while the
        // counter runs.
        if (rowCount > 0)
            line += ", " + TextWithArgument(text::kPreviewRecordCount, GroupedCount(rowCount));
        int32_t percent = CountedPercent();
        if (percent >= 0)
            line += ", " + TextWithArgument(text::kPreviewCounting, std::to_string(percent));
    }
    lines.push_back(line);
    return lines;
}

void ImportPreviewWindow::SetSkipRecords(int32_t n)
{
    // Refusing an unchanged count keeps the fields mode from counting again for nothing.
    if (n < 0 || n > 999 || n == setup.skipRecords)
        return;
    int32_t old = setup.skipRecords;
    setup.skipRecords = n;
    MarkFieldsChanged();
    // For example, going from 3 skipped records to 5 redraws rows 3 to 5.
    if (mode == PreviewMode::records)
        InvalidateRowRange(std::min(old, n), std::max(old, n));
}

void ImportPreviewWindow::MarkReload()
{
    if (IsBytePreviewMode(mode))
        reloadPending = true;
}

void ImportPreviewWindow::MarkRecordsChanged()
{
    if (mode == PreviewMode::records)
        reloadPending = true;
}

void ImportPreviewWindow::MarkFieldsChanged()
{
    if (mode == PreviewMode::fields)
        reloadPending = true;
}

void ImportPreviewWindow::MarkAllModes()
{
    if (mode != PreviewMode::none)
        reloadPending = true;
}

bool ImportPreviewWindow::IsSeparatedLayout() const
{
    return !setup.fixedPositions;
}

void ImportPreviewWindow::TakeCounterChanges()
{
    // The changes come back as bits that are gathered until taken; zero means nothing happened
    // since the last turn.
    uint32_t changes = counter.TakeChanges();
    if (changes == 0)
        return;
    if (changes & RecordCounter::needsRedraw)
        redrawPending = true;
    if (changes & RecordCounter::columnsChanged) {
        columnsPending = true;
        // While counting goes on, the widest record and the row count are the values found so far.
        widest = counter.Widest();
    }
    if (changes & RecordCounter::rowsChanged) {
        rowCountPending = true;
        rowCount = counter.RowCount();
    }
    if (changes & RecordCounter::countFinished) {
        counter.Stop();  // joins the finished thread; its rows stay
        widest = counter.Widest();
        rowCount = counter.RowCount();
        rowCountPending = true;
    }
}

void ImportPreviewWindow::RunIdle(bool forceFileCheck)
{
    // Part changes are handled at the start of the turn, outside any control's own handler.
    if (partsPending) {
        partsPending = false;
        FieldPartsChanged();
    }
    // The counter's changes set the pending flags below, so they must be taken before those flags
    // are read.
    TakeCounterChanges();
    if (redrawPending) {
        redrawPending = false;
        InvalidateGrid();
        UpdateDropBox();
    }
    if (columnsPending) {
        columnsPending = false;
        // The none mode and the byte modes have no columns to rebuild here.
        if (mode == PreviewMode::records) {
            RebuildRecordColumns();
        } else if (mode == PreviewMode::fields) {
            RemoveFieldColumns();
            BuildFieldColumns();
        }
        InvalidateGrid();
    }
    if (rowCountPending) {
        rowCountPending = false;
        SetRowCount(int32_t(std::min<int64_t>(rowCount, kPreviewRowLimit)));
        UpdateDropBox();
    }
    // The file check comes last, so that a reload it marks is handled in the same turn.
    WatchFile(forceFileCheck);
    if (reloadPending) {
        reloadPending = false;
        PreservedErrorState quiet;
        if (ReopenReader()) {
            // The setup may have changed the record layout, so the record columns are rebuilt at
            // the next turn.
            if (mode == PreviewMode::records)
                columnsPending = true;
            CountRows();
        } else {
            SetPreviewMode(PreviewMode::none);
        }
        InvalidateGrid();
        UpdateDropBox();
    }
}

void ImportPreviewWindow::UpdateDropBox()
{
    if (dropBox != nullptr)
        dropBox->Update();
}

// --- the part editor --------------------------------------------------------------------------------

void ImportPreviewWindow::BuildPartRows(Pane& page, int32_t controlId, FieldDefinition& definition, bool showTextT,
                                        bool showTextS)
{
    // An empty definition gets one default part, so there is always at least one row.
    RemovePartRows();
    if (definition.parts.empty())
        definition.parts.emplace_back();
    int32_t count = int32_t(definition.parts.size());
    for (int32_t i = 0; i < count; ++i) {
        // `i == count - 1` marks the last row, and `count > 1` tells whether the definition has
        // more than one part.
        FieldPartRow::Place place{controlId, i, i == count - 1, count > 1, IsSeparatedLayout(), showTextT, showTextS};
        partRows.push_back(new FieldPartRow(*this, page, definition, place));
    }
}

// The loop ends only because each row's destructor removes it from partRows through ForgetPartRow.
void ImportPreviewWindow::RemovePartRows()
{
    // Each row takes itself out of the list as it goes.
    while (!partRows.empty())
        delete partRows.back();
}

void ImportPreviewWindow::ForgetPartRow(FieldPartRow* row)
{
    // std::erase removes every entry equal to the row, and does nothing when the row is absent.
    std::erase(partRows, row);
}

}  // namespace vek
