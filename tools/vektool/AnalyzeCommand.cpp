// vek-tool analyze: the result rows of a template of a base, in display order.
#include "VekToolCommands.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "analysis/AnalysisHost.h"
#include "foundation/messages/ExportSeparators.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/String.h"
#include "model/dates/DateExpression.h"
#include "model/templates/Template.h"

namespace vektool {

namespace {

// A text as one field: tabs become blanks and line breaks the two characters "\r".
void PrintField(const char* text)
{
    std::putchar('\t');
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\t')
            std::putchar(' ');
        else if (*p == '\r' || *p == '\n')
            std::fputs("\\r", stdout);
        else
            std::putchar(*p);
    }
}

// Each row as one line: its cells separated by tabs, texts as fields, numbers as column sums.
class PrintedRows final : public vek::ResultRowReader {
public:
    void Row(std::span<const vek::ResultCell> cells) override
    {
        bool first = true;
        for (const vek::ResultCell& cell : cells) {
            if (first && cell.kind == vek::ResultCell::Kind::Text)
                std::fputs(cell.text.c_str(), stdout);
            else if (cell.kind == vek::ResultCell::Kind::Text)
                PrintField(cell.text.c_str());
            else if (!first)
                std::putchar('\t');
            if (cell.kind == vek::ResultCell::Kind::Number && cell.style != vek::ResultCell::kNoStyle) {
                // As the window shows it, so that this road gives the window's figures.
                vek::String text;
                vek::FormatScaledNumber(text, cell.number, cell.style);
                std::fputs(text.CStr(), stdout);
            } else if (cell.kind == vek::ResultCell::Kind::Number) {
                PrintColumnSum(cell.number, 7);
            }
            first = false;
        }
        std::putchar('\n');
    }
};

}  // namespace

int Analyze(Arguments arguments)
{
    using namespace vek;
    const char* password = TakePassword(arguments);
    const char* fromText = nullptr;
    const char* toText = nullptr;
    std::vector<const char*> positional;
    for (size_t i = 0; i < arguments.size(); ++i) {
        bool isFrom = std::strcmp(arguments[i], "--from") == 0;
        if (isFrom || std::strcmp(arguments[i], "--to") == 0) {
            if (i + 1 >= arguments.size())
                return ReportUsage();
            // A second one would silently replace what the first said.
            if ((isFrom ? fromText : toText) != nullptr)
                return PrintMessage(kExitUsage, message::kUsageOptionTwice, arguments[i]);
            (isFrom ? fromText : toText) = arguments[++i];
            continue;
        }
        positional.push_back(arguments[i]);
    }
    if (positional.size() != 2)
        return ReportUsage();
    const char* file = positional[0];
    const char* path = positional[1];
    OpenedBase base = LoadFile(CommandLinePath(file), password);
    if (!base)
        return ReportFailure(message::kCannotOpen, file);
    // Read as the commands read a date expression, exactly as written ("240301", "Month-1", a period
    // label): a text that is none is bad usage, never another day. A period is of whole days, so a
    // key with its card number is none either.
    AnalysisPeriod period;
    for (const char* text : {fromText, toText}) {
        if (text == nullptr)
            continue;
        const bool isFrom = text == fromText;
        DateExpression date(base.get(), isFrom ? -1 : 1);
        if (!date.ParseAsWritten(text) || date.Value().date == 0 ||
            (date.Unit() == DateUnit::Absolute && std::strchr(text, '-') != nullptr))
            return PrintMessage(kExitUsage, message::kDateNotAsWritten, text);
        (isFrom ? period.from : period.to) = date.Value().date;
    }
    std::unique_ptr<AnalysisComputation> computation = TemplateComputation(*base, path);
    if (!computation)
        return kExitFailed;
    computation->SetPeriod(period);
    AnalysisHost host;
    computation->Compute(host);
    // A run that could not complete says so on stderr; the rows it has are printed all the same.
    int status = IsErrorPending() ? ReportUnfinished(path) : kExitDone;
    // The rows are read by programs: the window's figures, with "." and no grouping in any language.
    const ScopedExportSeparators forms(kKeepProgramSeparator, kNoSeparator, true, ExportReaders::Programs);
    PrintedRows printed;
    computation->ReadRows(printed);
    return status;
}

}  // namespace vektool
