// TableWindow: exports to files as text, HTML and XML, the clipboard copy, and the window as the
// HTML writers' table source.
#include "docwindows/table/TableWindow.h"

#include <iterator>
#include <string>

#include "docwindows/html/HtmlTableWriter.h"
#include "docwindows/table/ExportFileName.h"
#include "docwindows/table/ExportOptionsPanel.h"
#include "docwindows/table/TableTextWriter.h"
#include "drawing/ClipboardText.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/messages/ExportSeparators.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/links/BaseLinkRegistry.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// The memory an export or a copy must be able to have before it starts.
constexpr int32_t kExportMemoryReserve = 20480;

bool ExportMemoryAvailable()
{
    void* probe = MemAlloc(kExportMemoryReserve);
    if (probe == nullptr)
        return false;
    MemFree(probe);
    return true;
}

// The stream's line end from a line-end code: 0 this platform's (LF), 2 CR LF, another the character.
void SetExportLineEnd(TextWriter& stream, int32_t code)
{
    if (code == 0)
        stream.SetLineEnd("\n");
    else if (code == 2)
        stream.SetLineEndCrLf();
    else if (code != 0)
        stream.SetLineEndChar(uint32_t(code));
}

// Every CR-separated line of a text.
template <typename Each>
void ForEachExportNotesLine(const std::string& text, Each&& each)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string::npos)
            end = text.size();
        each(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::string_view TableWindow::GetExportExtension() const
{
    // A chart view exports its picture.
    if (viewMode != 0)
        return "png";
    switch (exportOptions.format) {
    case kExportFormatHtml: return "html";
    case kExportFormatXml: return "xml";
    default: return "txt";
    }
}

void TableWindow::MakeExportFilePath()
{
    exportPath = std::make_unique<FilePath>();
    const ExportFileName made = MakeExportFileName(Title(), GetExportExtension());
    std::string folder;
    Base* base = GetBase();
    if (base != nullptr && !base->Path().IsEmpty())
        folder = base->Path().FolderPart();
    else
        folder = HomeFolder() + "/";
    std::string text = folder + made.name;
    if (!made.extension.empty())
        text += "." + made.extension;
    exportPath->SetFromSystemPath(text);
}

void TableWindow::SetExportFormat(int32_t format)
{
    exportOptions.format = format;
    if (exportPanel != nullptr)
        exportPanel->FormatChanged();
    if (exportPath == nullptr)
        return;
    // A title with an extension of its own keeps naming the file.
    if (!MakeExportFileName(Title(), "x").extension.empty())
        exportPath->SetExtension(GetExportExtension());
}

bool TableWindow::Export(const FilePath* file, int32_t flags)
{
    if (file != nullptr)
        return ExportToFile(*file, flags);
    RecalculateIfNeeded(false);
    if (IsErrorPending() || !ExportMemoryAvailable())
        return false;
    if (exportPath == nullptr) {
        MakeExportFilePath();
    } else if (MakeExportFileName(Title(), "x").extension.empty()) {
        // The name suggested again follows the view: a chart's picture (PNG, or a PDF the user named
        // before) or the table's format.
        String extension;
        exportPath->GetExtension(extension);
        const bool picture = CStrEqualNoCase(extension.CStr(), "png") != 0 || CStrEqualNoCase(extension.CStr(), "pdf") != 0;
        if (viewMode == 0 || !picture)
            exportPath->SetExtension(GetExportExtension());
    }
    if (!exportPath->AskSaveFile())
        return false;
    return ExportToFile(*exportPath, 0);
}

bool TableWindow::ExportToFile(const FilePath& file, int32_t flags)
{
    if (viewMode != 0) {
        // A chart view exports the picture it shows; a picture cannot be added to another file.
        if ((flags & kExportAppend) != 0 || IsErrorPending())
            return false;
        return SaveAsPicture(file);
    }
    if ((flags & kExportAppend) != 0) {
        if (file.GetDataSize() >= kExportContinueMinimumBytes)
            flags |= kExportContinue;
        else if ((flags & kExportContinue) == 0)
            flags &= ~kExportAppend;
    }
    if (exportOptions.format == kExportFormatXml) {
        // An XML file holds one root element: a second result after the first would make the file
        // unreadable, so the old file is left as it was and the user is told.
        if ((flags & kExportAppend) != 0) {
            Message message;
            message.code = message::kXmlExportNotAppended;
            String name;
            file.GetDisplayFileName(name);
            message.AddText(name.CStr());
            message.owner = this;
            (void)ReportMessage(message);
            return false;
        }
        flags &= ~kExportContinue;
    }
    if (IsErrorPending())
        return false;
    FileTextWriter writer;
    if (!writer.SetEncoding(exportOptions.encoding))
        return false;
    // A file for people and other programs ends its lines as this platform does; the text export
    // sets the line end its options ask for.
    writer.SetLineEnd("\n");
    // UTF-8 needs no mark; a UTF-16 file keeps the one that tells its byte order.
    int32_t openFlags = exportOptions.encoding == kEncodingUtf8 ? kTextFileNoByteOrderMark : 0;
    if ((flags & kExportAppend) != 0)
        openFlags |= kTextFileAppend;
    if ((flags & kExportContinue) != 0)
        openFlags |= kTextFileNoByteOrderMark;
    if (!writer.Open(file.CStr(), openFlags))
        return false;
    if ((flags & kExportContinue) != 0) {
        // The empty line between the old text and the new ends as the export's lines do.
        if (exportOptions.format == kExportFormatText)
            SetExportLineEnd(writer, exportOptions.lineEnd);
        writer.EndRow();
    }
    WriteExport(writer, flags);
    if (!writer.Close())
        return false;
    ReportUnmappedCharacters(writer, file.CStr());
    return true;
}

void TableWindow::WriteExport(TextWriter& stream, int32_t flags)
{
    if (columnCount == 0)
        return;
    // The XML form is read by programs: the same numbers and dates in every language.
    const ExportReaders readers = exportOptions.format == kExportFormatXml ? ExportReaders::Programs : ExportReaders::People;
    const ScopedExportSeparators separators(exportOptions.decimalSeparator, exportOptions.thousandsSeparator, true, readers);
    switch (exportOptions.format) {
    case kExportFormatHtml:
        if ((flags & kExportContinue) == 0)
            stream.WriteHtmlDoctype();
        stream.EndRow();
        WriteHtmlExport(stream);
        break;
    case kExportFormatXml:
        if ((flags & kExportContinue) == 0) {
            stream.WriteXmlDeclaration();
            stream.EndRow();
        }
        stream.SetDialect(MarkupDialect::xml);
        WriteXml(stream);
        break;
    default:
        WriteTextExport(stream);
        break;
    }
}

void TableWindow::WriteTextExport(TextWriter& stream)
{
    const ExportOptions& options = exportOptions;
    TableTextWriter writer(stream, uint32_t(options.quote), options.flagK, options.flagU);
    SetExportLineEnd(stream, options.lineEnd);
    if (options.fieldSeparator > 0)
        stream.SetSeparator(uint32_t(options.fieldSeparator));
    WriteTextHeader(stream);
    if (options.windowTitle) {
        writer.PutField(Title());
        stream.EndRow();
        stream.EndRow();
    }
    // The notes as every export of the window writes them (a kind may keep them elsewhere).
    const std::string shownNotes = options.notes ? HtmlNotes() : std::string();
    if (!shownNotes.empty()) {
        ForEachExportNotesLine(shownNotes, [&](std::string_view line) {
            writer.PutField(line);
            stream.EndRow();
        });
        stream.EndRow();
    }
    if (options.definition)
        WriteTextDefinition(stream);
    if (options.columnTitles) {
        WriteTextTable(writer, -1);
        for (ColumnHeader* column = FindColumn(1); column != nullptr; column = column->next) {
            stream.PutSeparator();
            writer.PutField(column->ShownTitle());
        }
        stream.EndRow();
    }
    const int32_t first = std::min(firstDataRow, rowCount);
    WriteTextExportRows(stream, writer, options.headers ? 0 : first, options.dataRows ? rowCount : first);
}

void TableWindow::WriteTextExportRows(TextWriter& stream, TableTextWriter& writer, int32_t from, int32_t to)
{
    for (int32_t row = from; row < to && !IsErrorPending(); ++row)
        WriteTextExportRow(stream, writer, row);
}

void TableWindow::WriteTextExportRow(TextWriter& stream, TableTextWriter& writer, int32_t row)
{
    FormatRowCells(row);
    const int32_t last = LastFilledColumn();
    WriteTextTable(writer, row);
    for (ColumnHeader* column = FindColumn(1); column != nullptr && column->index <= last; column = column->next) {
        stream.PutSeparator();
        writer.PutField(column->cell.text);
    }
    stream.EndRow();
}

int32_t TableWindow::LastFilledColumn() const
{
    int32_t last = -1;
    for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next) {
        if (!column->cell.text.empty())
            last = column->index;
    }
    return last;
}

void TableWindow::WriteTextHeader(TextWriter&) {}

void TableWindow::WriteTextDefinition(TextWriter&) {}

void TableWindow::WriteTextTable(TableTextWriter& writer, int32_t row)
{
    if (firstColumn == nullptr)
        return;
    if (row < 0)
        writer.PutField(firstColumn->ShownTitle());
    else
        writer.PutField(firstColumn->cell.text);
}

void TableWindow::WriteHtmlExport(TextWriter& stream)
{
    HtmlTableWriter(stream, *this).WriteExport();
}

void TableWindow::WriteXmlNotes(TextWriter& stream)
{
    HtmlTableWriter(stream, *this).WriteXmlNotes();
}

void TableWindow::WriteXmlStart(TextWriter& stream, const char* rootName)
{
    stream.PutText("<");
    stream.PutText(rootName);
    if (exportOptions.windowTitle)
        stream.PutAttribute("title", Title().c_str());
    stream.PutText(">");
    stream.EndRow();
    WriteXmlNotes(stream);
    if (exportOptions.definition)
        WriteXmlDefinition(stream);
}

void TableWindow::WriteXmlDefinition(TextWriter&) {}

void TableWindow::WriteXmlEnd(TextWriter& stream, const char* rootName)
{
    stream.PutText("</");
    stream.PutText(rootName);
    stream.PutText(">");
    stream.EndRow();
}

void TableWindow::WriteXml(TextWriter& stream)
{
    constexpr const char* kRoot = "VEK-Table";
    WriteXmlStart(stream, kRoot);
    const int32_t first = std::min(firstDataRow, rowCount);
    const int32_t from = exportOptions.headers ? 0 : first;
    const int32_t to = exportOptions.dataRows ? rowCount : first;
    for (int32_t row = from; row < to && !IsErrorPending(); ++row) {
        FormatRowCells(row);
        const int32_t last = LastFilledColumn();
        stream.PutText("<row>");
        for (ColumnHeader* column = firstColumn; column != nullptr && column->index <= last; column = column->next)
            stream.WriteElementLineOptional("cell", column->cell.text.c_str());
        stream.PutText("</row>");
        stream.EndRow();
    }
    WriteXmlEnd(stream, kRoot);
}

int64_t CopyLimitBytes(int32_t limit)
{
    constexpr int64_t kLimits[] = {0, 102400, 30720, 10240, 3072};
    return limit > 0 && limit < int32_t(std::size(kLimits)) ? kLimits[limit] : 0;
}

void TableWindow::CopyTableAsText(ChunkedTextWriter& stream)
{
    const CopyTableSettings& copy = ProcessCopyTableSettings();
    const ScopedExportSeparators separators(copy.decimalMark, copy.thousandsMark, true);
    TableTextWriter writer(stream, copy.quoteMark, copy.flagK != 0, copy.flagM != 0);
    ApplyCopyLayout(stream, copy);
    if (copy.flagW != 0) {
        writer.PutField(Title());
        stream.EndRow();
        stream.EndRow();
    }
    if (copy.flagN != 0 && !notes.empty()) {
        ForEachExportNotesLine(notes, [&](std::string_view line) {
            writer.PutField(line);
            stream.EndRow();
        });
        stream.EndRow();
    }
    if (copy.flagE != 0)
        WriteTextDefinition(stream);
    if (copy.flagX != 0) {
        WriteTextTable(writer, -1);
        for (ColumnHeader* column = FindColumn(1); column != nullptr; column = column->next) {
            stream.PutSeparator();
            writer.PutField(column->ShownTitle());
        }
        stream.EndRow();
    }
    int32_t from = 0;
    int32_t to = rowCount;
    if (copy.charSetIndex == kCopyVisibleRows) {
        from = std::min(FirstVisibleRow(), rowCount);
        to = std::max(LastVisibleRow() + 1, from);
    }
    const int64_t limit = CopyLimitBytes(copy.charSetIndex);
    for (int32_t row = from; row < to && !IsErrorPending() && !stream.Failed(); ++row) {
        WriteTextExportRow(stream, writer, row);
        // The row at which the limit is reached is the last, and it is whole.
        if (limit > 0 && stream.TotalSize() >= limit)
            break;
    }
}

bool TableWindow::CopyTable()
{
    if (columnCount == 0)
        return false;
    if (!ExportMemoryAvailable()) {
        SetOutOfMemoryError();
        return false;
    }
    RecalculateIfNeeded(false);
    if (IsErrorPending())
        return false;
    // A chart view is copied as what it shows.
    if (ViewMode() != 0)
        return CopyAsPicture();
    ChunkedTextWriter writer;
    CopyTableAsText(writer);
    if (IsErrorPending())
        return false;
    // A write dropped for want of memory, or a text too large for one block, would put part of the
    // table on the clipboard as if it were all of it: the clipboard keeps what it held.
    char* joined = writer.Failed() ? nullptr : writer.JoinChunks();
    if (joined == nullptr) {
        SetOutOfMemoryError();
        return false;
    }
    const int64_t size = writer.TotalSize();
    PutClipboardText(std::string_view(joined, size_t(size)));
    MemFree(joined);
    return true;
}

// --- HtmlTableSource ----------------------------------------------------------------------------------

HtmlExportFlags TableWindow::HtmlFlags() const
{
    HtmlExportFlags flags;
    flags.windowTitle = exportOptions.windowTitle;
    flags.notes = exportOptions.notes;
    flags.definition = exportOptions.definition;
    flags.columnTitles = exportOptions.columnTitles;
    flags.headers = exportOptions.headers;
    flags.dataRows = exportOptions.dataRows;
    flags.stripQuotes = exportOptions.flagK;
    flags.namedEntities = exportOptions.flagAmpersand;
    flags.columnWidths = exportOptions.flagL;
    return flags;
}

std::string TableWindow::HtmlTitle() const { return Title(); }

std::string TableWindow::HtmlBaseFileName() const
{
    if (GetBase() == nullptr)
        return {};
    String name;
    GetBase()->GetFileName(name);
    return name.CStr();
}

std::string TableWindow::HtmlBasePath() const
{
    return GetBase() != nullptr ? std::string(GetBase()->Path().Text()) : std::string();
}

const LinkRegistry& TableWindow::HtmlLinks() const
{
    // A table window always shows an object of a base; the registry without links stands in for
    // the rare window made without one.
    static const LinkRegistry noLinks("");
    return GetBase() != nullptr ? static_cast<const LinkRegistry&>(GetBase()->GetLinkRegistry()) : noLinks;
}

HtmlColumn TableWindow::HtmlColumnAt(int32_t index) const
{
    HtmlColumn out;
    const ColumnHeader* column = FindColumn(index);
    if (column == nullptr)
        return out;
    out.title = column->ShownTitle();
    out.rightAligned = column->IsRightAligned();
    out.bold = column->IsBold();
    out.width = column->Width();
    out.sortState = column->sortState;
    return out;
}

int32_t TableWindow::FormatHtmlRow(int32_t row, std::vector<HtmlCell>& cells)
{
    FormatRowCells(row);
    cells.clear();
    for (ColumnHeader* column = firstColumn; column != nullptr; column = column->next)
        cells.push_back(HtmlCell{column->cell.text, column->cell.colour, (column->cell.flags & kCellBold) != 0});
    return LastFilledColumn();
}

int32_t TableWindow::HtmlRowTreeLevel(int32_t row) const { return const_cast<TableWindow*>(this)->GetRowTreeLevel(row); }

int32_t TableWindow::HtmlLevelCount() const { return const_cast<TableWindow*>(this)->GetLevelCount(); }

int32_t TableWindow::HtmlRowHeight(int32_t row) const { return const_cast<TableWindow*>(this)->GetRowHeight(row); }

bool TableWindow::IsHtmlPageBreakRow(int32_t row) const { return const_cast<TableWindow*>(this)->IsPageBreakRow(row); }

HtmlSeparatorCodes TableWindow::HtmlSeparators() const
{
    return HtmlSeparatorCodes{exportOptions.decimalSeparator, exportOptions.thousandsSeparator};
}

int32_t TableWindow::GetRowTreeLevel(int32_t) { return 0; }

int32_t TableWindow::GetLevelCount() { return 0; }

bool TableWindow::IsPageBreakRow(int32_t) { return true; }

}  // namespace vek
