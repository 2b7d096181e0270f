// TimeScaleWindow: the working copy of a time scale's periods, its editing, import, tidying and saving.
#include "editors/timescale/TimeScaleWindow.h"

#include <algorithm>

#include "drawing/ClipboardText.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/DrawingRoutines.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "gui/editing/TextField.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dates/TimeScale.h"
#include "model/links/LinkRename.h"
#include "platform/FileKindSniffer.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

constexpr int32_t kWindowHeight = 255;
constexpr int32_t kPanelHeight = 30;
constexpr int32_t kHeaderHeight = 16;
constexpr int32_t kMinimumTextColumn = 60;
// Bytes an imported period text keeps; the time scale itself keeps kMaxPeriodLabelBytes.
constexpr int32_t kImportedTextBytes = 64;
// Bytes a time scale's name keeps (it must fit its marker line and the menus).
constexpr int32_t kMaxTimeScaleNameBytes = 63;
constexpr int32_t kCommandAddRow = 20;

// The start as the rows show it and as it is edited and copied: the card key in the form every window
// shows keys in (YYMMDD, "-" and the number in the base's card-number digits). One form for both, so
// that the cell and its edit never show one key two ways; it reads back as itself whatever the
// language's date style (a day-first date would not).
std::string PeriodStartText(const CardKey& key, int32_t digits)
{
    // A zero date marks a row without a start, so its start cell shows nothing; MeasureStartColumn
    // always passes a real date.
    if (key.date == 0)
        return {};
    String text;
    FormatCardKey(text, key, digits);
    return std::string(text.View());
}

// Wide enough for the longest start in the base's card-number digits.
int32_t MeasureStartColumn(int32_t digits)
{
    // The sample key has a two-digit month and day and the largest number the digits allow, so no
    // real key in this form is wider; 12 pixels of margin are added.
    const std::string widest = PeriodStartText(CardKey{MakePackedDate(2028, 12, 28), MaxForDigits(digits)}, digits);
    return MeasureTextWidthInStyle(TextStyle{}, widest.c_str()) + 12;
}

}  // namespace

// The window opens kWindowHeight tall and as wide as the start column, measured for the base's
// card-number digits, plus 120.
TimeScaleWindow::TimeScaleWindow(Base& forBase, TimeScale* shown, WindowOpen flags)
    : TableWindow(DocumentKind::TimeScale,
                  OriginSize{0, 0, kWindowHeight, int16_t(MeasureStartColumn(forBase.CardNumberDigits()) + 120)},
                  nullptr, &forBase, flags),
      NamedObjectEditor(*this, Naming{text::kTimeScaleName, kMaxTimeScaleNameBytes}),
      base(forBase), timeScale(shown)
{
    SetShownObject(shown, nullptr);
    // startWidth keeps the width the start column opens with; a later change of digits resizes the
    // column through SetColumnWidth instead.
    startWidth = MeasureStartColumn(base.CardNumberDigits());
    const int32_t width = bounds.Width();
    // The name field ends 78 pixels short of the window's width; Resized widens it by the same dw
    // the window grows by.
    nameField = new TextField(*this, OriginSize{7, 50, 16, ClampCoordinate(width - 78)}, 0, true, true);
    // A new time scale (null) or one without a name gets an empty field and the generic title
    // text.
    if (timeScale != nullptr && timeScale->GetName() != nullptr)
        nameField->SetText(timeScale->GetName());
    if (timeScale != nullptr && timeScale->GetName() != nullptr)
        SetTitle(timeScale->GetName());
    else
        SetTitleById(text::kTimeScaleName);
    startColumn = new ColumnHeader(*this, text::kPeriodStartColumn, startWidth);
    textColumn = new ColumnHeader(*this, text::kPeriodTextColumn, kMinimumTextColumn);
    textColumn->ownWidth = true;
    SetKeyMode(GridKeyMode::Rows);
    // The grid views must exist before FitTextColumn measures BodyView and before LoadRows sets
    // the row count.
    CreateGridViews(kPanelHeight, kHeaderHeight, 0);
    FitTextColumn();
    LoadRows();
    FinishConstruction();
    // LoadRows leaves at least one row, so row 0 always exists for the first edit.
    BeginCellEdit(0, 0);
}

TimeScaleWindow::~TimeScaleWindow()
{
    // The column headers are deleted here after PrepareDestruction; the window made them in its
    // constructor.
    PrepareDestruction();
    delete textColumn;
    delete startColumn;
}

void TimeScaleWindow::LoadRows()
{
    // Row i mirrors period i; a null label becomes empty text, the same way ContentDiffers reads
    // labels.
    rows.clear();
    if (timeScale != nullptr) {
        for (int32_t i = 0; i < timeScale->PeriodCount(); ++i) {
            ConstHeapText label = timeScale->PeriodLabel(i);
            rows.push_back(TimeScaleRow{timeScale->PeriodStart(i), label != nullptr ? label : ""});
        }
    }
    // A time scale without periods, or a new one, shows a single empty row; ContentDiffers counts
    // that lone empty row as no periods.
    if (rows.empty())
        rows.push_back(TimeScaleRow{});
    SetRowCount(static_cast<int32_t>(rows.size()));
}

void TimeScaleWindow::FitTextColumn()
{
    // The text column fills what the start column leaves, at least 60 wide.
    const int32_t body = BodyView() != nullptr ? BodyView()->Bounds().Width() : bounds.Width();
    // Example: a body 300 wide with a start column of 110 gives 300 - 110 - 1 = 189; a body 150
    // wide would give 39, which is raised to 60.
    textColumn->SetWidth(std::max(body - startColumn->Width() - 1, kMinimumTextColumn));
}

void TimeScaleWindow::Resized(int32_t dw, int32_t dh)
{
    // Only the width change reaches the name field; the text column is refit so the two columns
    // keep filling the body.
    TableWindow::Resized(dw, dh);
    // The null checks cover a call to Resized before the constructor has made the field and the
    // columns.
    if (nameField != nullptr)
        nameField->ResizeBy(dw, 0);
    if (textColumn != nullptr)
        FitTextColumn();
}

void TimeScaleWindow::Draw()
{
    TableWindow::Draw();
    DrawTextById(Rect{7, 6, 23, 48}, text::kNameLabel);
}

void TimeScaleWindow::FormatRow(int32_t row, RowRecord&)
{
    // A row number outside the working copy leaves the cells as the table prepared them.
    if (row < 0 || row >= static_cast<int32_t>(rows.size()))
        return;
    startColumn->cell.text = PeriodStartText(rows[static_cast<size_t>(row)].start, base.CardNumberDigits());
    textColumn->cell.text = rows[static_cast<size_t>(row)].text;
}

void TimeScaleWindow::UpdateMenus()
{
    TableWindow::UpdateMenus();
    // The row commands name what they act on: "New Period", and "Clear Period" while a row is current.
    const bool rowCurrent = EditPosition().row >= 0;
    if (auto* add = dynamic_cast<ListMenu*>(FindMenuItemByCommand(kCommandAddRow)))
        add->SetTitle(text::kPeriodMenu, true);
    if (auto* clear = dynamic_cast<ListMenu*>(FindMenuItemByCommand(kCommandClear)))
        clear->SetTitle(rowCurrent ? text::kPeriodMenu : 0, rowCurrent);
    if (MenuItem* paste = FindMenuItemByCommand(kCommandPaste)) {
        paste->SetText(text::kImportPeriods);
        paste->SetEnabled(ClipboardHasText());
    }
    // Save As stays enabled whatever the state, since DoCommand turns it into an import from a
    // file.
    if (MenuItem* importFile = FindMenuItemByCommand(kCommandSaveAs))
        importFile->SetEnabled(true);
}

bool TimeScaleWindow::ImportPeriodsFromChosenFile()
{
    FilePath path;
    if (!path.AskOpenFile(kFileKindsText))
        return false;
    // An unreadable file (-1) and a file with no usable lines (0) both give false.
    return ImportPeriodsFromFile(path.CStr()) > 0;
}

void TimeScaleWindow::CommitCellEdit(int32_t row, int32_t column, std::string_view text)
{
    if (row < 0 || row >= static_cast<int32_t>(rows.size()))
        return;
    TimeScaleRow& edited = rows[static_cast<size_t>(row)];
    // Column 0 is the start; any other column is the period's text.
    if (column == 0) {
        // A shortened date means the earliest date it can: "2404" is 1 April 2024.
        const std::string entry = TrimAndCut(text, 64);
        CardKey key{};
        // An empty entry leaves the key at zero, so the row loses its start; the row itself stays,
        // possibly empty, until TidyRows removes it.
        if (!entry.empty())
            ParseCardKey(key, entry.data(), static_cast<int32_t>(entry.size()), -1);
        edited.start = key;
    } else {
        // The text is cut to the same limit the time scale keeps for period labels.
        edited.text = TrimAndCut(text, kMaxPeriodLabelBytes);
    }
    InvalidateRowRange(row, row);
}

int32_t TimeScaleWindow::GridKeyDown(InputEvent& event)
{
    // Either of these key codes adds a row after the current one instead of the table's own
    // handling; returning 1 marks the key as taken.
    if (event.key == 13 || event.key == 3) {
        AddRowAfterCurrent();
        return 1;
    }
    return TableWindow::GridKeyDown(event);
}

void TimeScaleWindow::AddRowAfterCurrent()
{
    const int32_t current = EditPosition().row;
    // No cell is edited while the vector changes; editing resumes at the new row's start.
    BeginCellEdit(-1, -1);
    // Example: with row 2 of 5 current the new row goes in at 3; with no current row it is
    // appended at 5.
    const int32_t at = current >= 0 ? current + 1 : static_cast<int32_t>(rows.size());
    rows.insert(rows.begin() + at, TimeScaleRow{});
    SetRowCount(static_cast<int32_t>(rows.size()));
    BeginCellEdit(at, 0);
    ScrollCellIntoView(at, 0);
}

void TimeScaleWindow::DeleteCurrentRow()
{
    const int32_t current = EditPosition().row;
    if (current < 0)
        return;
    BeginCellEdit(-1, -1);
    // The last row is emptied rather than removed, which keeps the rule that at least one row
    // exists.
    if (rows.size() > 1)
        rows.erase(rows.begin() + current);
    else
        rows[0] = TimeScaleRow{};
    SetRowCount(static_cast<int32_t>(rows.size()));
    // Example: deleting row 4 of 5 continues at row 3, the new last row; deleting row 1 continues
    // at the row that moved up into 1.
    BeginCellEdit(std::min(current, static_cast<int32_t>(rows.size()) - 1), 0);
}

int32_t TimeScaleWindow::ImportPeriods(TextReader& reader)
{
    BeginCellEdit(-1, -1);
    int32_t taken = 0;
    String field;
    while (reader.ReadLine()) {
        // A line without a first field is skipped and not counted.
        if (!reader.NextFieldToString(field))
            continue;
        CardKey key{};
        ParseCardKey(key, field.CStr(), field.Length(), -1);
        reader.NextFieldToString(field);
        const std::string text = TrimAndCut(field.View(), kImportedTextBytes);
        // Lines with no parseable key or no text are skipped; neither counts toward the answer.
        if (key.date == 0 || text.empty())
            continue;
        // Only the last row is reused, as with the lone empty row of a new scale; an empty row
        // elsewhere stays. Rows are not sorted here; TidyRows orders them when the edit settles.
        if (rows.back().IsEmpty())
            rows.back() = TimeScaleRow{key, text};
        else
            rows.push_back(TimeScaleRow{key, text});
        ++taken;
    }
    // The row count and the grid are refreshed only when at least one line was taken.
    if (taken > 0) {
        SetRowCount(static_cast<int32_t>(rows.size()));
        InvalidateGrid();
    }
    return taken;
}

int32_t TimeScaleWindow::ImportPeriodsFromClipboard()
{
    std::optional<std::string> text = GetClipboardText();
    // With no text on the clipboard nothing is imported and the answer is 0, which keeps Paste
    // unhandled in DoCommand.
    if (!text)
        return 0;
    TextReader reader(text->data(), static_cast<int64_t>(text->size()));
    return ImportPeriods(reader);
}

int32_t TimeScaleWindow::ImportPeriodsFromFile(const char* path)
{
    FileTextReader reader;
    if (!reader.Open(path)) {
        SetErrorCode(message::kImportFileUnreadable);
        // The file's name goes into the pending error's message, so the report can name the file
        // that failed.
        GetPendingError().message.AddFileName(path);
        return -1;
    }
    const int32_t taken = ImportPeriods(reader);
    reader.Close();
    return taken;
}

bool TimeScaleWindow::TidyRows()
{
    const size_t before = rows.size();
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const TimeScaleRow& row) { return row.IsEmpty(); }), rows.end());
    // Removing empty rows alone counts as a change, even when the remaining rows were already in
    // order.
    bool changed = rows.size() != before;
    if (rows.empty())
        rows.push_back(TimeScaleRow{});
    // Each out-of-order row moves backwards past the larger keys; equal keys keep their order.
    const bool sorted = std::is_sorted(rows.begin(), rows.end(),
                                       [](const TimeScaleRow& a, const TimeScaleRow& b) { return CardKeyLess(a.start, b.start); });
    if (!sorted) {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const TimeScaleRow& a, const TimeScaleRow& b) { return CardKeyLess(a.start, b.start); });
        changed = true;
    }
    if (changed) {
        SetRowCount(static_cast<int32_t>(rows.size()));
        InvalidateGrid();
    }
    return changed;
}

std::string TimeScaleWindow::UniqueName(std::string name) const
{
    // The shown time scale is passed in, so its own name is not counted as taken by another time
    // scale.
    return UniqueNameIn(base.TimeScales(), static_cast<const TimeScale*>(timeScale), std::move(name), false);
}

const char* TimeScaleWindow::StoredName() const
{
    if (timeScale == nullptr)
        return nullptr;
    // A stored time scale without a name reports "" rather than null; null answers only "nothing
    // stored".
    return timeScale->GetName() != nullptr ? timeScale->GetName() : "";
}

std::string TimeScaleWindow::TypedName() const { return std::string(nameField->Text()); }

bool TimeScaleWindow::ContentDiffers() const
{
    // With nothing stored, any content beyond the lone empty row is a difference.
    if (timeScale == nullptr)
        return rows.size() > 1 || !rows.front().IsEmpty();
    // Example: a single empty row against a scale with 0 periods gives kept 0, so there is no
    // difference; rows are then compared with periods index by index, so the same periods in
    // another order count as different.
    const int32_t kept = rows.size() == 1 && rows.front().IsEmpty() ? 0 : static_cast<int32_t>(rows.size());
    if (kept != timeScale->PeriodCount())
        return true;
    for (int32_t i = 0; i < kept; ++i) {
        const TimeScaleRow& row = rows[static_cast<size_t>(i)];
        ConstHeapText label = timeScale->PeriodLabel(i);
        if (CardKeyDiffers(row.start, timeScale->PeriodStart(i)) || row.text != (label != nullptr ? label : ""))
            return true;
    }
    return false;
}

bool TimeScaleWindow::Store(const std::string& name)
{
    // For a new time scale this compares against nothing, so a new scale with any rows always
    // receives them.
    const bool periodsChanged = ContentDiffers();
    TimeScale* target = StoreUnderName(timeScale, name, [&] { return base.TimeScales().Create(name.c_str()); });
    if (target == nullptr)
        return false;
    SetTitle(name.c_str());
    // A rename alone leaves the stored periods as they were.
    if (!periodsChanged)
        return true;
    // The periods are rebuilt from the rows as a whole, not patched one by one.
    target->ClearPeriods();
    bool complete = true;
    const CardKey* previous = nullptr;
    for (const TimeScaleRow& row : rows) {
        // A row without a start cannot be a period, and of rows with the same start (the rows are in
        // key order) the first one counts, as when periods are copied.
        if (row.start.date == 0 || (previous != nullptr && CardKeyEquals(*previous, row.start)))
            continue;
        // previous points into rows, which this loop never changes.
        previous = &row.start;
        // A period the time scale refuses makes the result false, but the remaining rows are still
        // added and the change is still posted.
        if (!target->AddPeriod(row.start, row.text.c_str()))
            complete = false;
    }
    base.HandleChange(ChangeRecord(kChangeTimeScaleRead, &base, TimeScalePayload{target}));
    return complete;
}

void TimeScaleWindow::ForgetStoredObject() { timeScale = nullptr; }

void TimeScaleWindow::SettleEdit() { TidyRows(); }

int32_t TimeScaleWindow::CanClose(CloseMode mode)
{
    // The cell edit ends before asking, so the last typed cell counts in ContentDiffers; if the
    // window stays open, editing resumes at the first cell.
    BeginCellEdit(-1, -1);
    if (AskBeforeClosing(mode) == EditorClosing::KeepOpen) {
        BeginCellEdit(0, 0);
        return 0;
    }
    return TableWindow::CanClose(mode);
}

void TimeScaleWindow::BaseChanged(const ChangeNotification& notification)
{
    TableWindow::BaseChanged(notification);
    const LinkRenamePayload* payload = notification.record.Get<LinkRenamePayload>();
    if (notification.record.code == kChangeLinkRename && payload != nullptr && payload->linkRename != nullptr) {
        bool changed = false;
        for (TimeScaleRow& row : rows) {
            // A rewritten text can grow longer, so it is cut again to the period-label limit.
            if (payload->linkRename->RewriteText(row.text)) {
                row.text = TrimAndCut(row.text, kMaxPeriodLabelBytes);
                changed = true;
            }
        }
        if (changed)
            InvalidateGrid();
    } else if (notification.record.code == kChangeCardNumberDigits) {
        // The start column shows card keys: their width follows the card-number digits.
        const int32_t wanted = MeasureStartColumn(base.CardNumberDigits());
        const int32_t delta = wanted - startColumn->Width();
        // Only a real change of width resizes the start column; the text column then takes up the
        // rest of the body.
        if (delta != 0) {
            SetColumnWidth(*startColumn, wanted);
            FitTextColumn();
        }
    }
}

int32_t TimeScaleWindow::DoCommand(MenuItem& item)
{
    // Commands the cell's edit field takes go to the table unchanged; only the others reach the
    // cases below.
    if (EditFieldTakes(item))
        return TableWindow::DoCommand(item);
    switch (item.Command()) {
    case kCommandAddRow: AddRowAfterCurrent(); return 1;
    case kCommandClear: DeleteCurrentRow(); return 1;
    // Paste counts as handled only when at least one period was imported.
    case kCommandPaste: return ImportPeriodsFromClipboard() > 0 ? 1 : 0;
    // Save As imports periods from a text file here: the time scale itself is saved on closing.
    case kCommandSaveAs: ImportPeriodsFromChosenFile(); return 1;
    default: return TableWindow::DoCommand(item);
    }
}

TimeScaleWindow* OpenTimeScaleEditor(Base& base, TimeScale* timeScale, WindowOpen flags)
{
    // An editor already open on this time scale is returned as it is; flags does not apply to it.
    if (DocumentWindow* open = BringEditorForward(DocumentKind::TimeScale, timeScale))
        return static_cast<TimeScaleWindow*>(open);
    if (!CanOpenEditor())
        return nullptr;
    return new TimeScaleWindow(base, timeScale, flags);
}

bool DeleteTimeScale(TimeScaleWindow& window)
{
    // The window and its members are gone once it agreed to close.
    TimeScale* timeScale = window.ShownTimeScale();
    // Both pointers are read before the window may be destroyed, so the delete below touches no
    // member of the window.
    Base* base = window.GetBase();
    if (!window.ConfirmDeleteAndClose())
        return false;
    // The time scale is deleted through the base's own list of time scales, after the window has
    // closed.
    if (base != nullptr)
        base->TimeScales().Delete(timeScale);
    return true;
}

int32_t TimeScaleWindow::DeleteObjectCommand() const { return text::kMenuDeleteTimeScale; }

bool TimeScaleWindow::DeleteShownObject() { return DeleteTimeScale(*this); }

}  // namespace vek
