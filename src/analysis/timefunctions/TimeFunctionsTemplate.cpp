// TimeFunctionsTemplate: the keyed lines, options and rows of the time-functions template.
#include "analysis/timefunctions/TimeFunctionsTemplate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "foundation/memory/BitSet.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "text/TableOptions.h"
#include "analysis/AnalysisCodeLetters.h"
#include "analysis/EntryNameLine.h"
#include "analysis/TemplateKeyFields.h"
#include "analysis/TableTemplatePart.h"
#include "analysis/lines/LinesTemplate.h"

namespace vek {

// Reading state of the bullet-marked files: their formula rows are numbered, their widths come in
// one "xW" line, and whether a "W" line was read decides the rows' visibility.
struct TimeFunctionsTemplate::LegacyState {
    static constexpr int32_t kFormulaWidthCount = 12;
    std::array<int32_t, kFormulaWidthCount> formulaWidths{};
    bool widthsRead = false;
    int32_t formulaNumber = -1;
    bool chartKeyRead = false;
};

namespace {

// Widths up to this are the window's default and are not written.
constexpr int32_t kLargestDefaultPeriodWidth = 23;
// Base files up to this date write the display line in its legacy form.
constexpr int32_t kLegacyDisplayLineUntil = 19970416;
// Selection rows named in files after the first and before this date count per period.
constexpr int32_t kPerPeriodRowsBefore = 19970626;
// Formula rows in files up to this date take their chart style from the display line's "L" item,
// and "WB" still means bars for every row.
constexpr int32_t kRowChartStyleFromDisplayUntil = 19970713;
constexpr int32_t kDefaultLayoutCode = 1;

std::string_view ReaderToken(const TextReader& reader) { return {reader.Token(), size_t(reader.TokenLength())}; }

void PutScaleNumber(TextWriter& writer, const char* key, double number)
{
    writer.PutText(key);
    writer.PutSeparator();
    PutTemplateNumber(writer, number);
    writer.EndRow();
}

// The display lines of a file: the legacy form until mid-April 1997, then items, which the files of
// today hold as the writer writes them (the older ones left items out and took the chart style there).
DisplayLineForm DisplayFormOf(const TemplateReadContext& context)
{
    if (context.version <= kLegacyDisplayLineUntil)
        return DisplayLineForm::Legacy;
    if (context.IsBulletFile() || context.version <= kRowChartStyleFromDisplayUntil)
        return DisplayLineForm::Items;
    return DisplayLineForm::AsWritten;
}

// "+" or "-", one zero or more, then a unit letter of "YMWD": a counted shift of no units.
bool IsZeroShiftText(std::string_view text)
{
    if (text.empty() || (text[0] != '+' && text[0] != '-'))
        return false;
    text.remove_prefix(1);
    if (text.size() < 2 || std::string_view(kPeriodShiftUnitLetters).find(text.back()) == std::string_view::npos)
        return false;
    text.remove_suffix(1);
    return text.find_first_not_of('0') == std::string_view::npos;
}

// A date expression's field as the writer writes it, or a day's date in eight digits where the
// writer writes six (every reader of six digits takes eight: "20241231" is 241231).
bool IsAxisSpelling(const DateExpression& axis, std::string_view text)
{
    if (axis.IsWrittenAs(text))
        return true;
    if (axis.Unit() != DateUnit::Absolute || axis.UnreadDate() != nullptr || text.size() < 8 ||
        !axis.IsWrittenAs(text.substr(2)))
        return false;
    CardKey key;
    return text.find_first_not_of("0123456789") >= 8 && ReadCardKeyAsWritten(text, 0, key) &&
           key.date == axis.Value().date;
}

bool IsValidDate(PackedDate date)
{
    return date != 0 && date <= kLastPackedDate &&
           PackDateClamped(PackedDateYear(date), PackedDateMonth(date), PackedDateDay(date)) == date;
}

}  // namespace

TimeFunctionsTemplate::TimeFunctionsTemplate(Base& base)
    : AnalysisTemplate(TemplateKind::TimeFunctions, base), axisFrom(&base, -1), axisTo(&base, 1)
{
    SetDefaults();
}

TimeFunctionsTemplate::~TimeFunctionsTemplate() = default;

void TimeFunctionsTemplate::SetDefaults()
{
    ClearRows();
    axisFrom.SetUnit(DateUnit::File, kDefaultAxisFromOffset);
    axisTo.SetUnit(DateUnit::File, kDefaultAxisToOffset);
    periodKind = TimeFunctionPeriodKind::CardDates;
    timeScaleName.Set(nullptr);
    periodWidth = 0;
    layoutCode = kDefaultLayoutCode;
    scaleM = std::nan("");
    scaleN = std::nan("");
    sortCode = 0;
    sortQualifier = 0;
    sortRow.Set(nullptr);
    chartCode = 0;
    chart = ChartOptions();
    chartFlags = ChartOptionFlags();
    zcText.Set(nullptr);
    flagB = true;
    flagT = false;
    flagN = false;
    titleMode = kTitleModeAll;
    headingMode = kHeadingModePlus;
    legacy.reset();
}

void TimeFunctionsTemplate::ClearRows()
{
    currentSelection = nullptr;
    currentFormula = nullptr;
    selectionRows.clear();
    formulaRows.clear();
    rows.clear();
    names.stale = true;
}

// --- Rows ---------------------------------------------------------------------------------------------

void TimeFunctionsTemplate::RowNames::Add(TimeFunctionRowDefinition& row)
{
    // The first row of a name is the one found, as in a search of the list from its start.
    (row.IsSelection() ? selection : formula).try_emplace(std::string(row.NameCStr()), &row);
}

const TimeFunctionsTemplate::RowNames& TimeFunctionsTemplate::Names() const
{
    if (names.stale) {
        names.selection.clear();
        names.formula.clear();
        for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows)
            names.Add(*row);
        names.stale = false;
    }
    return names;
}

TimeFunctionSelectionDefinition* TimeFunctionsTemplate::FindSelectionRow(std::string_view name) const
{
    const auto& byName = Names().selection;
    auto found = byName.find(std::string(name));
    return found != byName.end() ? static_cast<TimeFunctionSelectionDefinition*>(found->second) : nullptr;
}

TimeFunctionFormulaDefinition* TimeFunctionsTemplate::FindFormulaRow(std::string_view name) const
{
    const auto& byName = Names().formula;
    auto found = byName.find(std::string(name));
    return found != byName.end() ? static_cast<TimeFunctionFormulaDefinition*>(found->second) : nullptr;
}

TimeFunctionSelectionDefinition& TimeFunctionsTemplate::AppendSelectionRow(const char* name)
{
    auto row = std::make_unique<TimeFunctionSelectionDefinition>(*this);
    row->SetName(name);
    row->Display().colour = DefaultSeriesColor(0);
    return static_cast<TimeFunctionSelectionDefinition&>(AdoptRow(std::move(row)));
}

TimeFunctionFormulaDefinition& TimeFunctionsTemplate::AppendFormulaRow(const char* name)
{
    auto row = std::make_unique<TimeFunctionFormulaDefinition>(*this);
    row->SetName(name);
    row->Display().colour = DefaultSeriesColor(FormulaRowCount());
    return static_cast<TimeFunctionFormulaDefinition&>(AdoptRow(std::move(row)));
}

TimeFunctionRowDefinition& TimeFunctionsTemplate::AdoptRow(std::unique_ptr<TimeFunctionRowDefinition> row)
{
    // Room first, so that a failure leaves the three lists as they were; grown by half again at a time,
    // so that reading a template of many rows stays linear.
    auto roomForOne = [](auto& list) {
        if (list.size() == list.capacity())
            list.reserve(list.size() + list.size() / 2 + 8);
    };
    roomForOne(selectionRows);
    roomForOne(formulaRows);
    rows.push_back(std::move(row));
    TimeFunctionRowDefinition& added = *rows.back();
    if (added.IsSelection())
        selectionRows.push_back(static_cast<TimeFunctionSelectionDefinition*>(&added));
    else
        formulaRows.push_back(static_cast<TimeFunctionFormulaDefinition*>(&added));
    if (!names.stale)
        names.Add(added);
    return added;
}

void TimeFunctionsTemplate::RemoveRow(const TimeFunctionRowDefinition& row)
{
    if (&row == currentSelection)
        currentSelection = nullptr;
    if (&row == currentFormula)
        currentFormula = nullptr;
    std::erase_if(selectionRows, [&row](const TimeFunctionSelectionDefinition* r) { return r == &row; });
    std::erase_if(formulaRows, [&row](const TimeFunctionFormulaDefinition* r) { return r == &row; });
    names.stale = true;
    std::erase_if(rows, [&row](const std::unique_ptr<TimeFunctionRowDefinition>& r) { return r.get() == &row; });
}

// --- Reading ------------------------------------------------------------------------------------------

void TimeFunctionsTemplate::Reset()
{
    AnalysisTemplate::Reset();
    SetDefaults();
}

bool TimeFunctionsTemplate::ReadKeyLine(TextReader& reader, const TemplateReadContext& context)
{
    std::string_view key = PeekKey(reader);
    if (context.IsBulletFile() && !legacy)
        legacy = std::make_unique<LegacyState>();
    if (!key.empty() && ReadOwnKey(key, reader, context)) {
        if (!legacy)
            NoteFieldsLeftOver(reader);
        return true;
    }
    reader.RestartLine();  // an own key's reader may have passed fields before it gave the line up
    return AnalysisTemplate::ReadKeyLine(reader, context);
}

bool TimeFunctionsTemplate::ReadOwnKey(std::string_view key, TextReader& reader, const TemplateReadContext& context)
{
    if (legacy && ReadLegacyKey(key, reader))
        return true;
    char first = key[0];
    char second = key.size() > 1 ? key[1] : '\0';
    if (first == 'V')
        return ReadSelectionKey(key, reader, context);
    if (first == 'F' && key.size() == 2)
        return ReadFormulaKey(key, reader, context);
    auto skipKey = [&reader] { (void)reader.NextFieldRaw(); };
    auto nextLetter = [&reader] {
        char letter = 0;
        (void)reader.NextFieldChar(letter);
        return letter;
    };
    if (key == "K") {
        skipKey();
        // A field left empty or out stands for the plain "File", not for the default one-day offsets.
        // A date that is no calendar day is kept as written, for computing to refuse: moved to the
        // nearest day it would give an axis nobody asked for ("20241301" started on 2020-12-13).
        axisFrom.SetUnit(DateUnit::File);
        axisTo.SetUnit(DateUnit::File);
        // Each date as the writer writes it, or left empty or out for "File" (as a date range's
        // writer leaves a side that is "File": "K 240101"); a date written otherwise ("24011") would
        // come back changed.
        for (DateExpression* axis : {&axisFrom, &axisTo}) {
            const bool field = reader.NextFieldRaw() && reader.TokenLength() > 0;
            if (!field)
                continue;
            const std::string_view text = ReaderToken(reader);
            TextReader one(text.data(), int64_t(text.size()));
            if (!one.ReadLine())
                continue;
            axis->Read(one, DateFieldStyle::Sections, CalendarCheck::KeepUnread);
            if (!legacy && !IsAxisSpelling(*axis, text))
                reader.NoteFieldNotAsWritten();
        }
    } else if (key == "PL" || key == "P") {
        // One letter of the period kinds (a time scale is "PX" or "P" with the letter "X" and its
        // name): any other field is not as written, and the period stays.
        skipKey();
        (void)reader.NextFieldRaw();
        const int32_t kind = ReadCodeLetter(ReaderToken(reader), kPeriodKindLetters);
        const bool scale = kind == int32_t(TimeFunctionPeriodKind::TimeScale);
        if (kind < 0 || (scale && key == "PL")) {
            reader.NoteFieldNotAsWritten();
        } else {
            periodKind = TimeFunctionPeriodKind(kind);
            if (scale)
                (void)reader.NextFieldRawToHeapText(timeScaleName.Field());
        }
    } else if (key == "PX") {
        skipKey();
        periodKind = TimeFunctionPeriodKind::TimeScale;
        (void)reader.NextFieldRawToHeapText(timeScaleName.Field());
    } else if (key == "PW") {
        skipKey();
        // Only a width the writer writes, or 0 for the default (which it leaves out).
        (void)ReadWrittenWidthField(reader, kLargestDefaultPeriodWidth + 1, periodWidth);
    } else if (first == 'L' && key.size() <= 2 && (legacy || key.size() == 1)) {
        skipKey();
        if (key.size() == 2)
            ParseLKeyLetter(layoutCode, second);
        else if (legacy)
            ParseLKeyLetter(layoutCode, nextLetter());
        else
            (void)ReadLetterFieldOf(reader, kLKeyLetters, layoutCode);
    } else if (key == "Gx" || key == "Gy") {
        skipKey();
        chart.ReadKeyLine(key, reader);
    } else if (key == "SM" || key == "SN") {
        skipKey();
        (void)ReadWrittenNumberField(reader, second == 'M' ? scaleM : scaleN);
    } else if (key == "SV") {
        skipKey();
        // The order and the qualifier, each of its set (the qualifier may be left out, keeping its
        // setting), then the row's name (left out for none).
        int32_t order = -1;
        int32_t qualifier = sortQualifier;
        const std::string_view letters = reader.NextFieldRaw() ? ReaderToken(reader) : std::string_view();
        if (!letters.empty() && letters.size() <= 2) {
            ParseValueSortCode(order, letters[0]);
            if (letters.size() == 2) {
                qualifier = -1;
                ParseSvQualifierCode(qualifier, letters[1]);
            }
        }
        if (order < 0 || qualifier < 0) {
            reader.NoteFieldNotAsWritten();
        } else {
            sortCode = order;
            sortQualifier = qualifier;
        }
        if (!reader.NextFieldRawToHeapText(sortRow.Field()) || sortRow.Length() == 0)
            sortRow.Set(nullptr);
        // An order without a row and a qualifier is none the writer writes: it would be lost.
        if (!legacy && sortCode != 0 && sortRow.IsNull() && sortQualifier == 0)
            reader.NoteFieldNotAsWritten();
    } else if (first == 'W' && key.size() == 2) {
        skipKey();  // a key of no field: what follows it is left over
        if (legacy)
            legacy->chartKeyRead = true;
        int32_t code = -1;
        ParseLetterOf("NLBPR", code, second);
        if (code == 2 && (legacy || context.version <= kRowChartStyleFromDisplayUntil)) {
            // Bars for every row, as older files meant it.
            for (TimeFunctionFormulaDefinition* row : formulaRows)
                row->SetChartStyle(RowChartStyle::Bar);
            for (TimeFunctionSelectionDefinition* row : selectionRows)
                row->SetBasis(PeriodBasis::PerPeriod);
            code = 1;
        }
        // "WN" is no chart, the default (for which the writer writes no line).
        if (code < 0)
            return false;
        chartCode = code;
    } else if (first == 'Z') {
        skipKey();
        if (key == "ZC") {
            // An empty text is the default, none (for which the writer writes no "ZC" line).
            if (!reader.NextLongTextField(zcText.Field()) || zcText.Length() == 0)
                zcText.Set(nullptr);
        } else if (key == "ZB") {
            flagB = false;
        } else if (key == "ZT") {
            flagT = true;
        } else if (key == "ZN") {
            flagN = true;
        } else if (!chartFlags.ReadKey(key)) {
            return false;
        }
    } else if (key == "xtna" || key == "xtnh" || key == "xtg+" || key == "xtg-" || key == "xtgh") {
        skipKey();
        if (key == "xtna")
            titleMode = kTitleModeAll;
        else if (key == "xtnh")
            titleMode = kTitleModeHeaders;
        else if (key == "xtg+")
            headingMode = kHeadingModePlus;
        else if (key == "xtg-")
            headingMode = kHeadingModeMinus;
        else
            headingMode = kHeadingModeHeaders;
    } else {
        return false;
    }
    return true;
}

bool TimeFunctionsTemplate::ReadSelectionKey(std::string_view key, TextReader& reader,
                                             const TemplateReadContext& context)
{
    (void)reader.NextFieldRaw();
    if (key == "VN") {
        currentSelection = &ReadEntryNameLine(reader, *this, &TimeFunctionsTemplate::FindSelectionRow,
                                              &TimeFunctionsTemplate::AppendSelectionRow);
        if (context.version > kLegacyDisplayLineUntil && context.version < kPerPeriodRowsBefore)
            currentSelection->SetBasis(PeriodBasis::PerPeriod);
        selectionKeys.Start();
        return true;
    }
    TimeFunctionSelectionDefinition* row = currentSelection;
    if (!row)
        return false;  // a row's key before any row: nothing it could set
    if (!legacy)
        selectionKeys.Take(key, reader);
    if (key == "V-") {
        RemoveRow(*row);
    } else if (key == "VT") {
        // A shift the writer writes back as read, or one of no units ("+0M"), which is no shift, the
        // default; any other text is none of this row's.
        const std::string_view text = reader.NextFieldRaw() ? ReaderToken(reader) : std::string_view();
        const PeriodShift shift = PeriodShift::Parse(text);
        String written;
        shift.AppendText(written);
        if (shift.IsSet() && written.View() == text)
            row->SetShift(shift);
        else if (IsZeroShiftText(text))
            row->SetShift(PeriodShift());
        else
            reader.NoteFieldNotAsWritten();
    } else if (key == "VZ") {
        ReadTimeFunctionSelectionDisplayLine(reader, row->Display(), row->Basis(),
                                             DisplayFormOf(context));
    } else {
        const PeriodBasis before = row->Basis();
        const bool taken = row->ReadSelectionColumnKey(key, reader);
        row->FollowBasis(before);
        return taken;
    }
    return true;
}

bool TimeFunctionsTemplate::ReadFormulaKey(std::string_view key, TextReader& reader,
                                           const TemplateReadContext& context)
{
    char second = key[1];
    if (std::strchr("N-FDGZ", second) == nullptr)
        return false;
    (void)reader.NextFieldRaw();
    if (second == 'N') {
        currentFormula = &ReadEntryNameLine(reader, *this, &TimeFunctionsTemplate::FindFormulaRow,
                                            &TimeFunctionsTemplate::AppendFormulaRow);
        formulaKeys.Start();
        return true;
    }
    TimeFunctionFormulaDefinition* row = currentFormula;
    if (!row)
        return false;  // a row's key before any row: nothing it could set
    if (!legacy)
        formulaKeys.Take(key, reader);
    switch (second) {
    case '-': RemoveRow(*row); break;
    case 'F': {
        HeapText formula = nullptr;
        (void)reader.NextLongTextField(formula);
        row->SetFormulaText(formula);
        SetHeapText(formula, nullptr);
        break;
    }
    case 'D': {
        int32_t combination = int32_t(row->Combination());
        if (ReadLetterFieldOf(reader, kFormulaCombinationLetters, combination))
            row->SetCombination(FormulaCombination(combination));
        break;
    }
    case 'G': {
        int32_t style = int32_t(row->ChartStyle());
        if (ReadLetterFieldOf(reader, kRowChartStyleLetters, style))
            row->SetChartStyle(RowChartStyle(style));
        break;
    }
    case 'Z':
        ReadTimeFunctionDisplayLine(reader, row->Display(),
                                    DisplayFormOf(context));
        if (context.version <= kRowChartStyleFromDisplayUntil)
            row->SetChartStyle(row->Display().legacyChartStyle);
        break;
    default: break;
    }
    return true;
}

// Keys of the bullet-marked files:
//   A..F then B        the selection row of that letter starts at the axis start
//   A..F then D        ... counts per period
//   A..F then 1..9     ... the expression of dimension digit - 1 (next field)
//   1..9, c0..c2 then T, F or X   formula rows 0-11: label, formula, display codes (column code letter,
//                      colour letter, decimals digit); a new row starts whenever the number changes
//   xW                 period width and twelve formula widths
bool TimeFunctionsTemplate::ReadLegacyKey(std::string_view key, TextReader& reader)
{
    if (key.size() < 2)
        return false;
    char first = key[0];
    char second = key[1];
    bool selectionKey = second == 'B' || second == 'D' || (second >= '1' && second <= '9');
    if (first >= 'A' && first <= 'F' && key.size() == 2 && selectionKey) {
        (void)reader.NextFieldRaw();
        char name[2] = {first, 0};
        TimeFunctionSelectionDefinition* row = FindSelectionRow(name);
        if (!row) {
            row = &AppendSelectionRow(name);
            row->Display().visible = false;
        }
        if (second == 'B') {
            row->SetStartsAtAxisStart(true);
        } else if (second == 'D') {
            row->SetBasis(PeriodBasis::PerPeriod);
        } else {
            char dimensionKey[3] = {'D', second, 0};
            (void)row->Selection().ReadKeyLine(dimensionKey, reader);
        }
        return true;
    }
    if (key == "xW") {
        (void)reader.NextFieldRaw();
        int32_t width = 0;
        if (reader.NextFieldInt(width))
            periodWidth = width;
        for (int32_t& formulaWidth : legacy->formulaWidths) {
            int32_t read = 0;
            if (reader.NextFieldInt(read))
                formulaWidth = read;
        }
        legacy->widthsRead = true;
        return true;
    }
    int32_t number = -1;
    char what = 0;
    if (first >= '1' && first <= '9' && key.size() == 2) {
        number = first - '1';
        what = second;
    } else if (first == 'c' && second >= '0' && second <= '2' && key.size() == 3) {
        number = 9 + (second - '0');
        what = key[2];
    }
    if (number < 0 || (what != 'T' && what != 'F' && what != 'X'))
        return false;
    (void)reader.NextFieldRaw();
    if (number != legacy->formulaNumber || !currentFormula) {
        currentFormula = &AppendFormulaRow("");
        legacy->formulaNumber = number;
    }
    TimeFunctionFormulaDefinition& row = *currentFormula;
    if (what == 'X') {
        if (reader.NextFieldRaw()) {
            std::string_view codes = ReaderToken(reader);
            TimeFunctionRowDisplay& display = row.Display();
            if (!codes.empty())
                ParseDigitFtmCodeLetter(display.columnCode, codes[0]);
            if (codes.size() > 1)
                ParseColorLetter(display.colour, codes[1]);
            if (codes.size() > 2 && codes[2] >= '1' && codes[2] <= '6')
                display.decimals = codes[2] - '0';
        }
        return true;
    }
    HeapText text = nullptr;
    (void)reader.NextLongTextField(text);
    if (what == 'T')
        row.SetLabel(text);
    else
        row.SetFormulaText(text);
    SetHeapText(text, nullptr);
    return true;
}

bool TimeFunctionsTemplate::NarrowsAdmission(std::string_view key) const
{
    return key == "K" || IsSelectionColumnSelectionKey(key) || AnalysisTemplate::NarrowsAdmission(key);
}

void TimeFunctionsTemplate::AdmitNothing()
{
    for (TimeFunctionSelectionDefinition* row : selectionRows)
        row->Selection().SetAdmitsNothing(true);
}

void TimeFunctionsTemplate::FinishRead(const TemplateReadContext& context)
{
    AnalysisTemplate::FinishRead(context);
    currentSelection = nullptr;
    currentFormula = nullptr;
    if (context.IsBulletFile()) {
        if (!legacy)
            legacy = std::make_unique<LegacyState>();
        FinishLegacyRead();
    }
    legacy.reset();
}

void TimeFunctionsTemplate::FinishLegacyRead()
{
    // An axis start kept unread (no calendar day) is not handed on: a selection reads its dates back
    // as the nearest day, so the saved template would start the row elsewhere once opened again.
    // Computing refuses that axis anyway.
    for (TimeFunctionSelectionDefinition* row : selectionRows) {
        if (row->StartsAtAxisStart() && axisFrom.UnreadDate() == nullptr)
            row->Selection().From().Assign(axisFrom);
    }
    chartFlags.flags[0] = chartFlags.flags[0] != 0 ? 0 : 1;
    if (legacy->widthsRead) {
        size_t next = 0;
        for (TimeFunctionFormulaDefinition* row : formulaRows) {
            if (next < legacy->formulaWidths.size())
                row->Display().width = std::clamp(legacy->formulaWidths[next++], 0, kMaxRowWidth);
        }
    }
    // Letters A-F that the formulas use name selection rows, even those the file never described.
    std::vector<char> missing;
    for (const TimeFunctionFormulaDefinition* row : formulaRows) {
        for (char c : std::string_view(row->FormulaCStr())) {
            char name[2] = {c, 0};
            if (c >= 'A' && c <= 'F' && !FindSelectionRow(name) &&
                std::find(missing.begin(), missing.end(), c) == missing.end())
                missing.push_back(c);
        }
    }
    for (char c : missing) {
        char name[2] = {c, 0};
        AppendSelectionRow(name).Display().visible = false;
    }
    auto isBlank = [](const TimeFunctionFormulaDefinition* row) {
        return row->LabelCStr()[0] == 0 && row->FormulaCStr()[0] == 0;
    };
    while (!formulaRows.empty() && isBlank(formulaRows.back()))
        RemoveRow(*formulaRows.back());
    if (!legacy->chartKeyRead) {
        for (TimeFunctionFormulaDefinition* row : formulaRows)
            row->Display().visible = true;
    }
    // A formula that only names a hidden selection row stood for that row's display.
    std::vector<TimeFunctionFormulaDefinition*> formulas = formulaRows;
    for (TimeFunctionFormulaDefinition* formula : formulas) {
        TimeFunctionSelectionDefinition* target = FindSelectionRow(formula->FormulaCStr());
        if (!target || target->Display().visible || formula->FormulaCStr()[0] == 0)
            continue;
        target->Display() = formula->Display();
        auto at = [this](const TimeFunctionRowDefinition* row) {
            return std::find_if(rows.begin(), rows.end(),
                                [row](const std::unique_ptr<TimeFunctionRowDefinition>& r) { return r.get() == row; });
        };
        auto formulaPlace = at(formula);
        auto targetPlace = at(target);
        // The selection row takes the formula row's place; the formula row (now where the selection
        // row was) goes.
        std::iter_swap(formulaPlace, targetPlace);
        names.stale = true;
        selectionRows.clear();
        for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows) {
            if (row->IsSelection())
                selectionRows.push_back(static_cast<TimeFunctionSelectionDefinition*>(row.get()));
        }
        RemoveRow(*formula);
    }
    for (TimeFunctionFormulaDefinition* row : formulaRows) {
        if (row->NameCStr()[0] != 0)
            continue;
        for (int32_t n = 1;; ++n) {
            String name;
            name.AppendChar('F');
            name.AppendInt(n);
            if (!FindFormulaRow(name.View())) {
                row->SetName(name.CStr());
                names.stale = true;
                break;
            }
        }
    }
}

// --- Writing ------------------------------------------------------------------------------------------

bool TimeFunctionsTemplate::KeepInRecord(std::string_view line)
{
    TimeFunctionRowDefinition* row = nullptr;
    if (line.starts_with('V'))
        row = currentSelection;
    else if (line.starts_with('F'))
        row = currentFormula;
    if (row == nullptr)
        return false;
    row->KeptLines().Keep(line);
    return true;
}

void TimeFunctionsTemplate::WriteDefinition(TextWriter& writer) const
{
    AnalysisTemplate::WriteDefinition(writer);
    for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows)
        row->Write(writer);
    // Always, both fields, the default axis too.
    writer.PutText("K");
    axisFrom.Write(writer);
    axisTo.Write(writer);
    writer.EndRow();
    if (periodKind == TimeFunctionPeriodKind::TimeScale) {
        writer.PutText("PX");
        writer.PutSeparator();
        writer.PutFieldHeapText(timeScaleName.Get());
        writer.EndRow();
    } else if (periodKind != TimeFunctionPeriodKind::CardDates) {
        writer.WriteKeyCharLine("PL", uint8_t(kPeriodKindLetters[int32_t(periodKind)]));
    }
    if (periodWidth > kLargestDefaultPeriodWidth)
        writer.WriteKeyIntLine("PW", periodWidth);
    if (layoutCode != kDefaultLayoutCode && LKeyLetter(layoutCode) != 0)
        writer.WriteKeyCharLine("L", uint8_t(LKeyLetter(layoutCode)));
    chart.Write(writer);
    if (std::isfinite(scaleM))
        PutScaleNumber(writer, "SM", scaleM);
    if (std::isfinite(scaleN))
        PutScaleNumber(writer, "SN", scaleN);
    // A name that its field cannot hold (NUL bytes, say) reads back as none, so it counts as none here.
    if (FieldTextLength(sortRow.View()) > 0 || sortQualifier != 0) {
        char sortLetter = ValueSortCode(sortCode);
        char qualifierLetter = SvQualifierCode(sortQualifier);
        writer.PutText("SV");
        writer.PutSeparator();
        writer.PutChar(uint8_t(sortLetter != 0 ? sortLetter : 'D'));
        writer.PutChar(uint8_t(qualifierLetter != 0 ? qualifierLetter : 'N'));
        writer.PutSeparator();
        writer.PutFieldHeapText(sortRow.Get());
        writer.EndRow();
    }
    if (chartCode != 0)
        WriteViewLetter(writer, chartCode);
    chartFlags.Write(writer);
    if (zcText.Length() > 0) {
        writer.PutText("ZC");
        writer.PutSeparator();
        writer.PutLongText(zcText.Get());
        writer.EndRow();
    }
    if (!flagB)
        writer.WriteLine("ZB");
    if (flagT)
        writer.WriteLine("ZT");
    if (flagN)
        writer.WriteLine("ZN");
    writer.WriteLine(titleMode == kTitleModeHeaders ? "xtnh" : "xtna");
    writer.WriteLine(headingMode == kHeadingModeMinus    ? "xtg-"
                     : headingMode == kHeadingModeHeaders ? "xtgh"
                                                          : "xtg+");
    writer.EndRow();
}

// --- Drill-down ---------------------------------------------------------------------------------------

namespace {

// A link range read back: a key with a real date, or the empty key.
CardKey DecodeLinkKey(std::string_view text, LinkRangeSide side)
{
    if (text.size() < 3)
        return {};
    LinkRange range = DecodeLinkRange(text, side);
    PackedDate date = PackedDate(range.first);
    if (!IsValidDate(date) || range.second < 1)
        return {};
    return {date, range.second};
}

// The range cut to a stated from and to (an empty key states no limit); false when nothing is left.
bool ClampDrillRange(CardKey& start, CardKey& end, const CardKey& from, const CardKey& to)
{
    if (from.date != 0 && CardKeyLess(start, from))
        start = from;
    if (to.date != 0 && CardKeyGreater(end, to))
        end = to;
    return !CardKeyLess(end, start);
}

}  // namespace

std::unique_ptr<Template> TimeFunctionsTemplate::MakeDerivedTemplate(std::string_view linkText) const
{
    size_t colon = linkText.find(':');
    if (colon == std::string_view::npos)
        return nullptr;
    std::string_view rowName = linkText.substr(0, colon);
    std::string_view rangeText = linkText.substr(colon + 1);
    size_t underscore = rangeText.find('_');
    CardKey start = DecodeLinkKey(rangeText.substr(0, underscore), LinkRangeSide::Start);
    CardKey end = underscore == std::string_view::npos
                      ? CardKey{start.date, kOpenEndNumber}
                      : DecodeLinkKey(rangeText.substr(underscore + 1), LinkRangeSide::End);
    if (start.date == 0 || end.date == 0 || CardKeyLess(end, start))
        return nullptr;
    const TimeFunctionRowDefinition* named = FindRowByLinkName(rowName);
    if (named == nullptr)
        return nullptr;
    // A drill text is the visitor's to write: its range never reaches beyond what the template's own
    // page counts. That is the axis, and before it only what a shown opening row or a balance sums:
    // the lines from the row's own start (a formula's from the file's).
    CardKey lowest = axisFrom.Value();
    const auto* selectionRow = named->IsFormula() ? nullptr : static_cast<const TimeFunctionSelectionDefinition*>(named);
    if (flagB || (selectionRow != nullptr && selectionRow->Basis() == PeriodBasis::Accumulated))
        lowest = selectionRow != nullptr ? selectionRow->Selection().From().Value() : CardKey{};
    if (!ClampDrillRange(start, end, lowest, axisTo.Value()))
        return nullptr;

    if (selectionRow != nullptr) {
        const TimeFunctionSelectionDefinition* row = selectionRow;
        auto lines = std::make_unique<LinesTemplate>(GetBase());
        lines->Selection().Assign(row->Selection());
        // The lines behind a shifted row's value lie in the shifted range, and within the row's own.
        CardKey shiftedStart = row->Shift().Apply(start, periodKind, ShiftedKeyEdge::RangeStart);
        CardKey shiftedEnd = row->Shift().Apply(end, periodKind, ShiftedKeyEdge::RangeEnd);
        if (!ClampDrillRange(shiftedStart, shiftedEnd, row->Selection().From().Value(), row->Selection().To().Value()))
            return nullptr;
        lines->Selection().From().SetValue(shiftedStart);
        lines->Selection().To().SetValue(shiftedEnd);
        lines->SelectMainValueField(row->ValueField());
        lines->ShowSingleStatistic(row->ValueMode());
        return lines;
    }
    const auto* formula = static_cast<const TimeFunctionFormulaDefinition*>(named);

    auto derived = std::make_unique<TimeFunctionsTemplate>(GetBase());
    derived->ApplyKindDefaults();
    derived->SubsetRefs().CopyFrom(SubsetRefs());
    derived->flagB = false;
    String notesText;
    notesText.AppendCStr(formula->DisplayName());
    notesText.AppendCStr(" = ");
    notesText.AppendCStr(formula->FormulaCStr());
    derived->SetNotesText(notesText.CStr());
    derived->AxisFrom().SetValue(start);
    derived->AxisTo().SetValue(end);
    derived->periodKind = periodKind;
    bool wholeAxis = CardKeyLessOrEqual(start, axisFrom.Value()) && CardKeyGreaterOrEqual(end, axisTo.Value());
    if (wholeAxis && periodKind != TimeFunctionPeriodKind::LineGroups && periodKind != TimeFunctionPeriodKind::Lines)
        derived->periodKind = TimeFunctionPeriodKind::Cards;
    if (derived->periodKind == TimeFunctionPeriodKind::TimeScale)
        derived->SetTimeScaleName(timeScaleName.Get());

    // The rows the formula depends on, directly or through other formula rows.
    std::vector<const TimeFunctionRowDefinition*> needed = {formula};
    std::vector<const TimeFunctionFormulaDefinition*> toWalk = {formula};
    std::vector<const TimeFunctionRowDefinition*> direct;
    for (size_t next = 0; next < toWalk.size(); ++next) {
        const TimeFunctionFormulaDefinition* walked = toWalk[next];
        for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows) {
            if (row.get() == walked || !walked->RefersTo(row->NameCStr()))
                continue;
            if (walked == formula)
                direct.push_back(row.get());
            if (std::find(needed.begin(), needed.end(), row.get()) != needed.end())
                continue;
            needed.push_back(row.get());
            if (row->IsFormula())
                toWalk.push_back(static_cast<const TimeFunctionFormulaDefinition*>(row.get()));
        }
    }
    for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows) {
        if (std::find(needed.begin(), needed.end(), row.get()) == needed.end())
            continue;
        TimeFunctionRowDefinition& copy = derived->AdoptRow(row->CopyFor(*derived));
        bool isFormulaRow = row.get() == formula;
        copy.Display().visible = isFormulaRow || std::find(direct.begin(), direct.end(), row.get()) != direct.end();
        if (!isFormulaRow)
            copy.SetLabel(nullptr);
        if (copy.IsFormula()) {
            static_cast<TimeFunctionFormulaDefinition&>(copy).SetChartStyle(RowChartStyle::Line);
            continue;
        }
        auto& selection = static_cast<TimeFunctionSelectionDefinition&>(copy);
        if (selection.Basis() == PeriodBasis::PerPeriod) {
            selection.SetBasis(PeriodBasis::Accumulated);
            selection.Display().flagS = false;
            // The accumulation starts at the drilled period, never before the row's own start.
            CardKey from = selection.Shift().Apply(start, derived->periodKind, ShiftedKeyEdge::RangeStart);
            const CardKey& own = selection.Selection().From().Value();
            if (own.date != 0 && CardKeyLess(from, own))
                from = own;
            selection.Selection().From().SetValue(from);
        }
    }
    return derived;
}

const TimeFunctionRowDefinition* TimeFunctionsTemplate::FindRowByLinkName(std::string_view text) const
{
    if (const TimeFunctionSelectionDefinition* row = FindSelectionRow(text))
        return row;
    if (const TimeFunctionFormulaDefinition* row = FindFormulaRow(text))
        return row;
    for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows) {
        String code;
        code.AssignCStr(row->NameCStr());
        MakeLinkCode(code);
        if (!text.empty() && code.View() == text)
            return row.get();
    }
    return nullptr;
}

// --- Options, selections, base changes -----------------------------------------------------------------

void TimeFunctionsTemplate::SetOption(const char* optionName, const char* value)
{
    std::string_view name = optionName ? optionName : "";
    const char* text = value ? value : "";
    if (name == "sort") {
        const char* colon = std::strchr(text, ':');
        if (!colon)
            return;
        std::string_view rowPart(text, size_t(colon - text));
        char letter = colon[1];
        if (rowPart == "-") {
            sortRow.Set(nullptr);
            ParseSvQualifierCode(sortQualifier, letter);
            return;
        }
        for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows) {
            String code;
            code.AssignCStr(row->NameCStr());
            MakeLinkCode(code);
            if (code.View() == rowPart) {
                sortRow.Set(row->NameCStr());
                ParseValueSortCode(sortCode, letter);
                return;
            }
        }
        return;
    }
    if (name == "axisfrom" || name == "axisto") {
        bool isFrom = name == "axisfrom";
        DateExpression parsed(&GetBase(), isFrom ? -1 : 1);
        if (!parsed.ParseAsWritten(text))
            return;
        DateExpression& axis = isFrom ? axisFrom : axisTo;
        // The axis only narrows: a start moves later, an end earlier.
        if (isFrom ? CardKeyGreater(parsed.Value(), axis.Value()) : CardKeyLess(parsed.Value(), axis.Value()))
            axis.Assign(parsed);
        return;
    }
    if (optionName && value) {
        for (TimeFunctionSelectionDefinition* row : selectionRows)
            (void)row->Selection().SetOption(name, value);
    }
    AnalysisTemplate::SetOption(optionName, value);
}

void TimeFunctionsTemplate::CollectSelectionComponents(BitSet& components)
{
    for (TimeFunctionSelectionDefinition* row : selectionRows)
        row->Selection().CollectNamedComponents(components);
}

void TimeFunctionsTemplate::CollectSelectedLines(BitSet& lines)
{
    for (TimeFunctionSelectionDefinition* row : selectionRows) {
        SelectionTexts limited(GetBase());
        limited.Assign(row->Selection());
        if (CardKeyLess(axisTo.Value(), limited.To().Value()))
            limited.To().Assign(axisTo);
        limited.MarkSelectedLines(lines);
    }
}

void TimeFunctionsTemplate::OnBaseChange(const ChangeRecord& record)
{
    AnalysisTemplate::OnBaseChange(record);
    for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows)
        row->OnBaseChange(record);
    for (TimeFunctionSelectionDefinition* row : selectionRows)
        (void)row->Selection().FollowRenamedCodes(record);
}

int64_t TimeFunctionsTemplate::StoredSize() const
{
    // Axis, period and display settings, the row lists and the chart flags.
    constexpr int64_t kOwnFieldsSize = 176;
    int64_t size = AnalysisTemplate::StoredSize() + kOwnFieldsSize + MemBlockFootprint(timeScaleName.Get()) +
                   MemBlockFootprint(zcText.Get()) + MemBlockFootprint(sortRow.Get());
    for (const std::unique_ptr<TimeFunctionRowDefinition>& row : rows)
        size += row->StoredSize();
    return size;
}

void TimeFunctionsTemplate::TakeSelection(const SelectionTexts& taken)
{
    axisFrom.Assign(taken.From());
    axisTo.Assign(taken.To());
    if (!selectionRows.empty())
        selectionRows.front()->Selection().Assign(taken);
}

}  // namespace vek
