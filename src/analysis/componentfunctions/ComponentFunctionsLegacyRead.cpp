// The older key set of component-functions templates in the bullet-marked base files, and its conversion
// into today's columns when the definition ends.
#include "analysis/componentfunctions/ComponentFunctionsTemplate.h"

#include <algorithm>
#include <vector>

#include "analysis/AnalysisCodeLetters.h"
#include "foundation/streams/TextReader.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "text/TableOptions.h"

namespace vek {

namespace {

// Stored in a formula column's display rMode when the third code letter of its "X" line is "A";
// the next constant is stored for "B".
constexpr int32_t kLegacyRModeA = 2;  // "A" in an "X" line
constexpr int32_t kLegacyRModeB = 0;  // "B"
// FinishLegacyRead clamps each width read from an "xW" line into 0..998, so a stored 1200 becomes
// 998 and -5 becomes 0.
constexpr int32_t kLargestLegacyColumnWidth = 998;

std::string_view LegacyReaderToken(const TextReader& reader)
{
    // Wraps the reader's current token pointer and length as a view; callers use it before they
    // read the next field.
    return {reader.Token(), size_t(reader.TokenLength())};
}

bool IsLegacySelectionName(char c)
{
    // Single letters A to F name the legacy selection columns, both in their own keys and inside
    // formula texts.
    return c >= 'A' && c <= 'F';
}

}  // namespace

// Reads the key lines of the older bullet files: selection keys (A-F, then C or a digit), formula
// keys (a digit, then T, F or X), and "S", "P" and "xW". Each branch first skips the key field. A
// false return lets ReadKeyLine try today's keys. The key is never empty here because ReadKeyLine
// checks that before calling.
bool ComponentFunctionsTemplate::ReadLegacyKey(std::string_view key, TextReader& reader)
{
    const char first = key[0];
    const char second = key.size() > 1 ? key[1] : '\0';
    // For example, "B3" reads dimension text 3 of selection column "B", and "AC" reads its dates.
    if (IsLegacySelectionName(first) && key.size() == 2 && (second == 'C' || (second >= '1' && second <= '9'))) {
        (void)reader.NextFieldRaw();
        const char name[2] = {first, 0};
        ComponentFunctionSelectionDefinition* column = FindSelectionColumn(name);
        // A column first met here starts hidden. FinishLegacyRead shows it again when wOption is
        // 0.
        if (column == nullptr) {
            column = &AppendSelectionColumn(name);
            column->Display().visible = false;
        }
        // The selection reads the dates and the dimension texts under today's keys ("C", "D" and the
        // dimension number + 1).
        const char selectionKey[3] = {second == 'C' ? 'C' : 'D', second == 'C' ? '\0' : second, 0};
        (void)column->Selection().ReadKeyLine(selectionKey, reader);
        return true;
    }
    // The digit picks the formula, so "3T" is the label of formula number 2, counted from zero.
    if (first >= '1' && first <= '9' && key.size() == 2 && (second == 'T' || second == 'F' || second == 'X')) {
        (void)reader.NextFieldRaw();
        const int32_t number = first - '1';
        // A new column starts whenever the digit differs from the previous formula key. So "1T",
        // "1F", "2T" gives two columns, but "1T", "2T", "1F" appends a third column rather than
        // returning to the first.
        if (number != legacy->formulaNumber || currentFormula == nullptr) {
            currentFormula = &AppendFormulaColumn("");
            legacy->formulaNumber = number;
        }
        ComponentFunctionFormulaDefinition& column = *currentFormula;
        if (second == 'X') {
            // Up to three code letters: decimals, colour, then A or B for rMode. Letters that are
            // missing leave the display as it was.
            if (reader.NextFieldRaw()) {
                std::string_view codes = LegacyReaderToken(reader);
                ComponentFunctionColumnDisplay& display = column.Display();
                if (!codes.empty())
                    ParseDigitFtmCodeLetter(display.decimals, codes[0]);
                if (codes.size() > 1)
                    ParseColorLetter(display.colour, codes[1]);
                if (codes.size() > 2 && codes[2] == 'A')
                    display.rMode = kLegacyRModeA;
                else if (codes.size() > 2 && codes[2] == 'B')
                    display.rMode = kLegacyRModeB;
            }
            return true;
        }
        HeapText text = nullptr;
        (void)reader.NextLongTextField(text);
        // "T" carries the column's label and "F" its formula text.
        if (second == 'T')
            column.SetLabel(text);
        else
            column.SetFormulaText(text);
        SetHeapText(text, nullptr);
        return true;
    }
    // The sort number is a 1-based column position. FinishLegacyRead resolves it once all columns
    // exist.
    if (key == "S") {
        (void)reader.NextFieldRaw();
        if (reader.NextFieldRaw()) {
            std::string_view letters = LegacyReaderToken(reader);
            if (!letters.empty())
                ParseValueSortCode(sortValueOrder, letters[0]);
        }
        int32_t number = 0;
        if (reader.NextFieldInt(number))
            legacy->sortNumber = number;
        return true;
    }
    if (key == "P") {
        (void)reader.NextFieldRaw();
        int32_t number = 0;
        // "P 3" makes a single level on dimension index 2. Numbers outside 1..kDimensionCount
        // leave the levels unchanged.
        if (reader.NextFieldInt(number) && number >= 1 && number <= int32_t(kDimensionCount)) {
            Levels().levelCount = 1;
            Levels().dimension[0] = number - 1;
        }
        return true;
    }
    // The line holds the template width, then one width per legacy slot. A slot the line does not
    // reach keeps its value, and widthsRead tells FinishLegacyRead to apply the widths.
    if (key == "xW") {
        (void)reader.NextFieldRaw();
        int32_t read = 0;
        if (reader.NextFieldInt(read))
            width = read;
        for (int32_t& columnWidth : legacy->widths) {
            if (reader.NextFieldInt(read))
                columnWidth = read;
        }
        legacy->widthsRead = true;
        return true;
    }
    return false;
}

// Runs after every key line has been read. It turns the collected legacy state into today's
// columns, and the order matters: the sort number becomes a pointer before any column is added,
// swapped or removed, so that each step can carry the pointer along. Only at the end does it
// become a name.
void ComponentFunctionsTemplate::FinishLegacyRead()
{
    if (legacy->widthsRead) {
        size_t next = 0;
        // Widths go to columns by display position. Columns past the last width read keep their
        // own.
        for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns) {
            if (next < legacy->widths.size())
                column->Display().width = std::clamp(legacy->widths[next++], 0, kLargestLegacyColumnWidth);
        }
    }
    if (Levels().filter[0] == LevelFilter::InUse)
        Levels().filter[0] = LevelFilter::NonZero;
    // For example, a sort number of 2 with three columns points at columns[1]. A number out of
    // range leaves no sort column.
    if (legacy->sortNumber >= 1 && size_t(legacy->sortNumber) <= columns.size())
        legacy->sortColumnAt = columns[size_t(legacy->sortNumber - 1)].get();
    // Every column takes the zsFlag that a "ZD" or "ZS" line set.
    for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns)
        column->Display().cFlag = zsFlag;

    // Letters A-F that the formulas use name selection columns, even those the file never described.
    std::vector<char> missing;
    // Every character A-F in every formula counts, so "A+B" with only A described adds a hidden
    // column B. Each letter is added only once.
    for (const ComponentFunctionFormulaDefinition* column : formulaColumns) {
        for (char c : std::string_view(column->FormulaCStr())) {
            const char name[2] = {c, 0};
            if (IsLegacySelectionName(c) && FindSelectionColumn(name) == nullptr &&
                std::find(missing.begin(), missing.end(), c) == missing.end())
                missing.push_back(c);
        }
    }
    for (char c : missing) {
        const char name[2] = {c, 0};
        AppendSelectionColumn(name).Display().visible = false;
    }
    auto isBlank = [](const ComponentFunctionFormulaDefinition* column) {
        return column->LabelCStr()[0] == 0 && column->FormulaCStr()[0] == 0;
    };
    // Only trailing blank formulas are removed, last first; a blank formula between filled ones
    // stays. The sort pointer is cleared before its column goes.
    while (!formulaColumns.empty() && isBlank(formulaColumns.back())) {
        if (legacy->sortColumnAt == formulaColumns.back())
            legacy->sortColumnAt = nullptr;
        RemoveColumn(*formulaColumns.back());
    }
    // With no "W" view, every column is shown, including the hidden ones added above.
    if (wOption == 0) {
        for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns)
            column->Display().visible = true;
    }
    // A formula that only names a hidden selection column stood for that column's display.
    const std::vector<ComponentFunctionFormulaDefinition*> formulas = formulaColumns;
    // Walks a copy because RemoveColumn erases from formulaColumns inside the loop.
    for (ComponentFunctionFormulaDefinition* formula : formulas) {
        // The whole formula text is looked up as a name, so only a formula that is exactly one
        // selection's name, such as "C", matches.
        ComponentFunctionSelectionDefinition* target = FindSelectionColumn(formula->FormulaCStr());
        if (target == nullptr || target->Display().visible || formula->FormulaCStr()[0] == 0)
            continue;
        // The selection column takes the formula's whole display, its visibility included.
        target->Display() = formula->Display();
        auto at = [this](const ComponentFunctionColumnDefinition* column) {
            return std::find_if(columns.begin(), columns.end(),
                                [column](const auto& c) { return c.get() == column; });
        };
        // The selection column takes the formula's place; the formula (now where the selection column
        // was) goes.
        std::iter_swap(at(formula), at(target));
        if (legacy->sortColumnAt == formula)
            legacy->sortColumnAt = target;
        RemoveColumn(*formula);
        // Rebuilt from columns because the swap changed the display order, which the kind list
        // must follow.
        selectionColumns.clear();
        for (const std::unique_ptr<ComponentFunctionColumnDefinition>& column : columns) {
            if (column->IsSelection())
                selectionColumns.push_back(static_cast<ComponentFunctionSelectionDefinition*>(column.get()));
        }
    }
    for (ComponentFunctionFormulaDefinition* column : formulaColumns) {
        if (column->NameCStr()[0] != 0)
            continue;
        // Takes the first free name: with F1 used, the first unnamed formula becomes F2 and the
        // next F3, since each name is set before the next search.
        for (int32_t n = 1;; ++n) {
            String name;
            name.AppendChar('F');
            name.AppendInt(n);
            if (FindFormulaColumn(name.View()) == nullptr) {
                column->SetName(name.CStr());
                break;
            }
        }
    }
    // The sort number names a column; its name is known only now.
    if (legacy->sortColumnAt != nullptr)
        sortColumn.Set(legacy->sortColumnAt->NameCStr());
}

}  // namespace vek
