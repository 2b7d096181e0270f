// The told-or-identical check of the base-file readers: a base text is opened as a file (plain text
// or put into a block container first), saved as text, and every line of it either comes back as it
// was, or comes back in one of the few canonical forms listed below, or was named by a message (its
// line number among the message's texts), or the file was refused. A line that changed or vanished
// with no word is a reader that completed, clamped, merged or dropped it in silence.
//
// Shared by the test that mutates every fixture line by line and by the fuzz entry that meets the
// fuzzer's mutations with it.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileFormat.h"
#include "files/format/BaseFileRecord.h"
#include "files/format/BaseFileType.h"
#include "files/format/BlockContainer.h"
#include "files/sections/BaseSectionWriter.h"
#include "files/setups/ImportSetup.h"
#include "files/setups/ImportSetupSettings.h"
#include "files/setups/SaveSettings.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/named/NamedObjects.h"
#include "model/selections/KeyPattern.h"
#include "model/selections/SubsetFormula.h"
#include "platform/FilePath.h"

namespace vek::test {

enum class BaseFileForm { text, container };

// One line of a base text, with the section it stands in ("Cards" for a line under "##Cards").
struct BaseTextLine {
    std::string section;
    std::string text;
    int64_t marker = 0;  // the line (from 1) of its section's marker, 0 before the first
    std::string record;  // "#" and the kind letter (upper case) of the "#" line its record starts with, or empty
    int64_t recordLine = 0;     // the line (from 1) of the "#" line its record starts with, 0 for none
    bool holdsNothing = false;  // a marker with no line but empty ones before the next marker
    bool component = false;     // a line of a dimension after its options: a component, whatever its code
};

// The first canonical form, applied to every line on both sides: a field is read without its
// trailing blanks (the format's rule for every field), and empty fields at a line's end are no
// fields (the writer leaves out an empty last field, or writes one where the next may follow).
inline std::string FieldsAsRead(std::string line)
{
    std::string read;
    for (size_t start = 0; start <= line.size();) {
        const size_t end = std::min(line.find('\t', start), line.size());
        size_t last = end;
        while (last > start && line[last - 1] == ' ')
            --last;
        read.append(line, start, last - start);
        if (end < line.size())
            read += '\t';
        start = end + 1;
    }
    while (!read.empty() && read.back() == '\t')
        read.pop_back();
    return read;
}

// A section marker's field as the writer writes it (markers are read in any case, without the blanks
// after them, as every field); none for a field that names no section.
inline std::optional<std::string_view> MarkerAsWritten(std::string_view field)
{
    while (!field.empty() && field.back() == ' ')
        field.remove_suffix(1);
    BaseFileSection section = BaseFileSection::End;
    if (field.size() < 3 || field.substr(0, 2) != "##" || !FindSectionOfField(field, section) ||
        SectionMarker(section).size() != field.size())
        return std::nullopt;
    return SectionMarker(section);
}

// Whether a dimension's line states one of its options at the default the writer leaves out.
inline bool IsDefaultDimensionOption(std::string_view text)
{
    static const std::set<std::string> kDefaults = {"-C\tU", "-T\tN", "-H\tN", "-S\tCT", "-I\tS", "-X\t-"};
    return kDefaults.count(FieldsAsRead(std::string(text))) != 0;
}

// The lines as the readers split them (CR, LF, CR LF or LF CR), each with its section; the UTF-8 mark of
// the first line is not part of it.
inline std::vector<BaseTextLine> SplitBaseText(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<BaseTextLine> lines;
    std::string section;
    int64_t marker = 0;
    std::string record;
    int64_t recordLine = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        // After "##End" the reader knows no sections: what follows is told by that line.
        if (line.size() > 2 && line[0] == '#' && line[1] == '#' && section != "End") {
            // A marker as the reader knows it (in any case, its trailing blanks no part of it).
            std::string field = line.substr(0, line.find('\t'));
            field.erase(field.find_last_not_of(' ') + 1);
            if (const std::optional<std::string_view> known = MarkerAsWritten(field))
                field = *known;
            section = field.substr(2);
            marker = int64_t(lines.size()) + 1;
            record.clear();
            recordLine = 0;
        } else if (!line.empty() && line[0] == '#') {
            record = {'#', line.size() > 1 ? char(std::toupper(static_cast<unsigned char>(line[1]))) : '\0'};
            recordLine = int64_t(lines.size()) + 1;
        }
        lines.push_back({section, std::move(line), marker, record});
        lines.back().recordLine = recordLine;
        // CR LF and LF CR are one break each; CR CR is two.
        const bool pair = end + 1 < text.size() && text[end] != text[end + 1] &&
                          (text[end + 1] == '\r' || text[end + 1] == '\n');
        start = end + (pair ? 2 : 1);
    }
    // A dimension's options end at its first line that is none ("-" and a key, or one after blanks),
    // or after a "--".
    bool options = false;
    for (BaseTextLine& line : lines) {
        if (line.text.rfind("##", 0) == 0) {
            options = true;
            continue;
        }
        if (line.section != "Dimension" || line.text.empty())
            continue;
        const size_t first = line.text.find_first_not_of(' ');
        const bool option = first != std::string::npos && line.text[first] == '-';
        line.component = !options || !option;
        options = options && option && line.text.substr(0, line.text.find('\t')) != "--";
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // A marker, or the first line of a record of the defaults (nothing after it but the next one).
        const bool defaultsRecord = lines[i].section == "Defaults" && lines[i].recordLine == int64_t(i) + 1;
        if (lines[i].marker != int64_t(i) + 1 && !defaultsRecord)
            continue;
        // (A bare "##" is nothing either, nor a dimension's option at its default.)
        auto nothing = [&lines, i](const std::string& text) {
            return text.empty() || (text.rfind("##", 0) == 0 && text.find_first_not_of(" \t", 2) == std::string::npos) ||
                   (lines[i].section == "Dimension" && IsDefaultDimensionOption(text));
        };
        size_t next = i + 1;
        while (next < lines.size() && nothing(lines[next].text))
            ++next;
        lines[i].holdsNothing = next == lines.size() || lines[next].marker == int64_t(next) + 1 ||
                                (defaultsRecord && lines[next].recordLine == int64_t(next) + 1);
    }
    return lines;
}

// The kind of a line within its section: a section marker, a cards line by its key letter, a
// component of a dimension, else its key (the first field while it is a short word).
inline std::string LineKind(const BaseTextLine& line)
{
    const std::string& text = line.text;
    if (text.rfind("##", 0) == 0)
        return "marker";
    if (line.section == "Cards")
        return text.substr(0, text[0] == '-' ? 3 : 1);
    const std::string key = text.substr(0, text.find('\t'));
    if (line.section == "Dimension" && (key.empty() || key[0] != '-' || line.component))
        return "component";
    bool word = !key.empty() && key.size() <= 4;
    for (char c : key)
        word = word && (std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '#');
    return word ? key : "value";
}

// A display line of a time-functions row ("#T") or a component-functions column ("#R") as the writer
// writes it back: every item in the writer's order, an item left out as its default. (A line with
// an item the reader does not know, a value it cannot take or an item given twice is told.)
inline std::optional<std::string> DisplayLineAsWritten(const BaseTextLine& line)
{
    const bool timeFunctions = line.record == "#T";
    if (line.section != "Templates" || !(timeFunctions || line.record == "#R") ||
        !(line.text.rfind("VZ", 0) == 0 || line.text.rfind("FZ", 0) == 0) ||
        (line.text.size() > 2 && line.text[2] != '\t'))
        return std::nullopt;
    // The items in the writer's order, each with its default ("" for one written only when set: the
    // width above 15, a selection row's own chart style). "CU": the first series colour.
    static const std::vector<std::pair<char, std::string>> kTimeFunctionItems = {
        {'D', "D0"}, {'C', "CU"}, {'W', ""}, {'w', "w1"}, {'V', "V+"}, {'B', "B-"}, {'R', "R-"}, {'S', "S-"}, {'L', ""}};
    static const std::vector<std::pair<char, std::string>> kComponentFunctionItems = {
        {'D', "D0"}, {'C', "CU"}, {'W', ""}, {'c', "cD"}, {'V', "V+"}, {'B', "B-"}, {'R', "R-"}};
    std::map<char, std::string> items;
    size_t start = 2;
    while (start < line.text.size()) {
        const size_t end = std::min(line.text.find('\t', start + 1), line.text.size());
        const std::string item = line.text.substr(start + 1, end - start - 1);
        if (!item.empty())
            items.emplace(item[0], item);
        start = end;
    }
    std::string written = line.text.substr(0, 2);
    for (const auto& [letter, fallback] : timeFunctions ? kTimeFunctionItems : kComponentFunctionItems) {
        const auto found = items.find(letter);
        const std::string& item = found != items.end() ? found->second : fallback;
        if (!item.empty())
            written += '\t' + item;
    }
    return written;
}

// A line of a "##SaveSetup" section that its reader takes without a note, as the writer writes that
// setting back (read alone into default settings); empty when the writer leaves the setting out at
// its default. Nothing for another line.
inline std::optional<std::string> SaveSetupLineAsWritten(const BaseTextLine& line)
{
    if (line.section != "SaveSetup" || line.text.rfind("##", 0) == 0)
        return std::nullopt;
    SaveSettings settings;
    std::set<std::string> given;
    TextReader reader(line.text.data(), int64_t(line.text.size()));
    if (!reader.ReadLine() || !settings.ReadKeyLine(reader, nullptr, given) || reader.NotAsWrittenCount() != 0)
        return std::nullopt;
    auto keyOf = [](std::string_view text) { return SaveSettings::SettingOfKey(text.substr(0, text.find('\t'))); };
    const std::string setting = keyOf(line.text);
    TextWriter writer;
    settings.WriteKeyLines(writer);
    const std::vector<BaseTextLine> written = SplitBaseText(writer.BufferedBytes());
    for (const BaseTextLine& back : written) {
        if (!back.text.empty() && keyOf(back.text) == setting)
            return back.text;
    }
    return std::string();
}

// A field definition line of a "##ImportSetup" section (a card field "LX" ... "La", a dimension's
// "L" n, the line text "LZ", an amount "LV" and its column) that its reader takes without a note, as
// the writer writes that definition back (read alone into default settings): its items in the
// writer's order ("F", "B", "E", "T", "S" in each part), a "+" n as the suffix it adds, a part of
// only a suffix joined to the one before, an amount column by its letter; empty for an empty one
// the writer leaves out. Nothing for another line ("Lt" of old files joins "LT").
inline std::optional<std::string> ImportSetupFieldLineAsWritten(const BaseTextLine& line)
{
    const std::string key = line.text.substr(0, line.text.find('\t'));
    if (line.section != "ImportSetup" || key.size() < 2 || key[0] != 'L' || key == "Lt")
        return std::nullopt;
    // After a line that gives its line-field record a field: a record of none is dropped, and told.
    const std::string text = (key == "L32" ? "L31\tF1\r" : "L32\tF1\r") + line.text;
    ImportSetupSettings settings;
    TextReader reader(text.data(), int64_t(text.size()));
    ReadImportSetupLines(reader, settings, SetupReadContext{});
    if (reader.NotAsWrittenCount() != 0 || settings.HoldsKeptLines())
        return std::nullopt;
    // An amount column of old files by its digit ("LV2") is written by its letter ("LVB").
    const std::string writtenKey = key.size() == 3 && key.rfind("LV", 0) == 0 && key[2] >= '1' && key[2] <= '9'
                                       ? std::string("LV") + char('A' + key[2] - '1')
                                       : key;
    TextWriter writer;
    WriteImportSetupLines(writer, settings, nullptr);
    for (const BaseTextLine& back : SplitBaseText(writer.BufferedBytes())) {
        if (back.text.substr(0, back.text.find('\t')) == writtenKey)
            return back.text;
    }
    // An empty definition the writer leaves out (an amount column beyond the base's).
    return std::string();
}

inline bool IsSaveSetupLettersLine(const BaseTextLine& line)
{
    const std::string key = line.text.substr(0, line.text.find('\t'));
    return line.section == "SaveSetup" && (key == "DF" || key == "DL" || key == "RF");
}

// The fields of a line (TAB-separated; the key is field 0).
inline std::vector<std::string_view> LineFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// A line of an analysis template's own keys (a definition of the five kinds, in either section).
inline bool IsAnalysisTemplateLine(const BaseTextLine& line)
{
    return (line.section == "Templates" || line.section == "Defaults") && line.record.size() == 2 &&
           std::string_view("CLPTR").find(line.record[1]) != std::string_view::npos;
}

// The shown columns of a table kind ("P"): a set of column codes, each in the writer's spelling ("I"
// for "C", a value field by its letter, a dimension by its number).
inline std::multiset<std::string> ShownColumnCodes(std::string_view value)
{
    std::multiset<std::string> codes;
    while (!value.empty()) {
        const size_t comma = value.find(',');
        std::string code(value.substr(0, comma));
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        if (code == "C")
            code = "I";
        else if (code.size() == 2 && code[0] == 'V' && code[1] >= '1' && code[1] <= '9')
            code = std::string("V") + char('A' + code[1] - '1');
        else if (code.size() == 2 && code[0] == 'D' && code[1] >= 'A' && code[1] <= 'W')
            code = "D" + std::to_string(10 + code[1] - 'A');
        codes.insert(code);
    }
    return codes;
}

// The template lines whose fields the readers take as what they are, in whatever order and number the
// Parts read them, and the writer writes back completed in its own form ("identical in value"):
//   - a field left empty or out keeps its default, which the writer writes (the axis's "File", a
//     level's options, a column's flags, width and decimals);
//   - a letter row ("D", "R", "T" of the table kinds) is one letter per value field or dimension of
//     the base: the writer completes a shorter row with the defaults and leaves out letters for
//     fields the base lacks, so that one row is the start of the other;
//   - the options of a level the definition lacks ("K" of the hierarchical kinds) wait unwritten, and
//     a level's letters left out at its field's end keep their defaults;
//   - a sort key's fields ("C", "D", "T", "V"), a components column's flags and the shown columns of
//     the table kinds ("P", which the table shows in its own column order) are sets: each read comes
//     back, in the writer's order.
// True when `saved` is `read` so completed.
inline bool CompletedAsWritten(const BaseTextLine& read, std::string_view saved)
{
    if (!IsAnalysisTemplateLine(read))
        return false;
    // Empty fields at a line's end are no fields.
    std::vector<std::string_view> fields = LineFields(read.text);
    std::vector<std::string_view> back = LineFields(saved);
    while (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
    while (back.size() > 1 && back.back().empty())
        back.pop_back();
    const std::string_view key = fields[0];
    const char kind = read.record[1];
    const bool table = kind == 'C' || kind == 'L';
    // A sort key's column in any spelling of its code ("S1C" is "S1I").
    const bool sortKey = key.size() >= 3 && key[0] == (kind == 'C' ? 'Q' : 'S') && key[1] >= '1' && key[1] <= '8';
    const bool sameSortKey = table && sortKey && back[0].size() >= 3 && key.substr(0, 2) == back[0].substr(0, 2) &&
                             ShownColumnCodes(key.substr(2)) == ShownColumnCodes(back[0].substr(2));
    if (key.empty() || (key != back[0] && !sameSortKey))
        return false;
    if (table && (key == "D" || key == "R" || key == "T")) {
        const std::string_view letters = fields.size() > 1 ? fields[1] : std::string_view();
        const std::string_view written = back.size() > 1 ? back[1] : std::string_view();
        return fields.size() <= 2 && back.size() <= 2 &&
               (written.substr(0, letters.size()) == letters || letters.substr(0, written.size()) == written);
    }
    if (table && key == "P")
        return fields.size() <= 2 && back.size() <= 2 &&
               ShownColumnCodes(fields.size() > 1 ? fields[1] : std::string_view()) ==
                   ShownColumnCodes(back.size() > 1 ? back[1] : std::string_view());
    if (table && sortKey) {
        // Each item by its letter, its option letter left out taking its default.
        for (size_t i = 1; i < fields.size(); ++i) {
            const std::string_view item = fields[i];
            if (!item.empty() && std::none_of(back.begin() + 1, back.end(), [item](std::string_view written) {
                    return written == item || (item.size() == 1 && written.size() == 2 && written[0] == item[0]);
                }))
                return false;
        }
        return true;
    }
    const bool levelOptions = (kind == 'P' || kind == 'R') && key == "K";
    if (!levelOptions && fields.size() > back.size())
        return false;
    const bool column = kind == 'P' && key.size() == 2 && key[0] == 'Q';
    for (size_t i = 1; i < fields.size() && i < back.size(); ++i) {
        if (fields[i].empty() || fields[i] == back[i])
            continue;
        // A components column's width of 0 is its default, which the writer leaves empty.
        if (column && i == 2 && fields[i] == "0" && back[i].empty())
            continue;
        // A level's letters left out at the field's end keep their defaults, which the writer writes.
        if (levelOptions && back[i].substr(0, fields[i].size()) == fields[i])
            continue;
        if (!(column && i == 1 && fields[i].find_first_not_of(back[i]) == std::string_view::npos))
            return false;
    }
    return true;
}

// A template line that states only defaults (every field after its key empty or left out) of a key
// the writer leaves out at its default: statistics, colourings and item displays, widths, notes and
// the ZC text, the period width, a sort of none. The numbers whose readers take 0 for the default
// (widths, the export sizes and margins, the interest rates) state it by 0 as well, and a formula
// row's combination ("FD") by its letter for none, "x", and a cards template's content ("S") by its
// letters of the default.
inline bool StatesOnlyDefaults(const BaseTextLine& line)
{
    static const std::vector<std::string_view> kLeftOutAtDefault = {"H",  "R",  "T",  "wC", "wY", "wL", "wH", "wV",
                                                                    "wD", "ZC", "xN", "PW", "S",  "SV"};
    static const std::vector<std::string_view> kZeroIsDefault = {"wC", "wY", "wL", "wH", "wV", "wD", "PW", "xE",
                                                                 "xT", "xM", "xP", "xS", "xeW", "xeH", "+", "-"};
    if (!IsAnalysisTemplateLine(line))
        return false;
    const std::vector<std::string_view> fields = LineFields(line.text);
    if (line.record == "#T" && fields.size() == 2 && fields[0] == "FD" && fields[1] == "x")
        return true;
    // A cards template's content of groups and lines, both the selected ones ("S", the lines' left
    // out), is the default.
    if (line.record == "#C" && fields.size() == 2 && fields[0] == "S" && (fields[1] == "S" || fields[1] == "SS"))
        return true;
    auto among = [&fields](const std::vector<std::string_view>& keys) {
        return std::find(keys.begin(), keys.end(), fields[0]) != keys.end();
    };
    const bool zero = among(kZeroIsDefault);
    return (among(kLeftOutAtDefault) || zero) &&
           std::all_of(fields.begin() + 1, fields.end(),
                       [zero](std::string_view field) { return field.empty() || (zero && field == "0"); });
}

// The factors of an import setup's "V" line as numbers (an empty field 1), or none when the line is
// no such line or a field is no number.
inline std::optional<std::vector<double>> ImportSetupFactors(std::string_view section, std::string_view text)
{
    if (section != "ImportSetup" || text.rfind("V\t", 0) != 0)
        return std::nullopt;
    std::vector<double> factors;
    for (std::string_view field : LineFields(text.substr(2))) {
        if (field.empty()) {
            factors.push_back(1.0);
            continue;
        }
        if (field.find_first_not_of("0123456789.-+eE") != std::string_view::npos)
            return std::nullopt;
        const std::string number(field);
        char* end = nullptr;
        factors.push_back(std::strtod(number.c_str(), &end));
        if (end != number.c_str() + number.size())
            return std::nullopt;
    }
    return factors;
}

// The canonical forms: what the writer always writes in place of what was read, each a decision.
// Given a line as read, the forms it may come back in, any one of which will do ("" for a line that
// the writer writes from its own state, whatever the file said), or none where the form does not
// apply.
struct CanonicalForm {
    const char* why;
    std::vector<std::string> (*forms)(const BaseTextLine& line);
    // The line comes back as a line that begins with the form (and goes on in its own defaults).
    bool asBeginning = false;
    // For the forms that compare: whether a saved line is the one the read line came back as.
    bool (*accepts)(const BaseTextLine& line, std::string_view saved) = nullptr;
};

inline constexpr CanonicalForm kCanonicalForms[] = {
    {"the header names the writer's format version (its marker, as every marker, in any case)",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::string_view header = "##vek-text";
         const bool isHeader = line.text.size() >= header.size() &&
                               std::equal(header.begin(), header.end(), line.text.begin(), [](char a, char b) {
                                   return a == std::tolower(static_cast<unsigned char>(b));
                               });
         return isHeader ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"a section marker in the case the writer writes it (markers are read without regard to case, and "
     "without the blanks after them, as every field)",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const size_t end = std::min(line.text.find('\t'), line.text.size());
         const std::optional<std::string_view> marker = MarkerAsWritten(std::string_view(line.text).substr(0, end));
         return marker ? std::vector<std::string>{std::string(*marker) + line.text.substr(end)} : std::vector<std::string>{};
     }},
    {"a code in a card line in the upper case its dimension keeps codes in",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if (line.section != "Cards" || !(line.text.rfind("L", 0) == 0 || line.text.rfind("G", 0) == 0))
             return {};
         // The key letter stays.
         std::string upper = line.text;
         for (size_t i = 1; i < upper.size(); ++i)
             upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
         return {upper};
     }},
    {"a component line's code in the case its dimension keeps codes in, without the blank the writer "
     "puts before a code that would start a section, and its text and host code in the case the "
     "dimension keeps them in (its \"-C\", \"-T\" and \"-H\" options)",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::string kind = LineKind(line);
         if (line.section != "Dimension" || line.text.empty() || (kind != "component" && kind != "value"))
             return {};
         const size_t start = std::min(line.text.find_first_not_of(' '), line.text.size());
         const size_t tab = std::min(line.text.find('\t'), line.text.size());
         if (start > tab)
             return {};
         // The dimension's case modes (upper, lower, capitalized, title case), or none.
         auto cased = [](std::string text, int32_t mode) {
             CStrChangeCase(text.data(), mode);
             return text;
         };
         const std::string code = line.text.substr(start, tab - start);
         // The text, and the host code and what follows it, each in its own case.
         const size_t hostTab = std::min(line.text.find('\t', tab + 1), line.text.size());
         const std::string text = line.text.substr(tab, hostTab - tab);
         const std::string host = line.text.substr(hostTab);
         std::vector<std::string> forms;
         // A code that would start a section is written after a blank (one that starts with "-" after
         // a "--" line, which ends the options).
         const std::string lead = IsSectionMarker(code.data(), int32_t(code.size())) ? " " : "";
         for (int32_t codeMode : {-1, 0, 1}) {
             for (int32_t textMode : {-1, 0, 1, 2, 3}) {
                 for (int32_t hostMode : {-1, 0, 1, 2, 3})
                     forms.push_back(lead + cased(code, codeMode) + cased(text, textMode) + cased(host, hostMode));
             }
         }
         return forms;
     }},
    {"a named object's name in its section marker is read without blanks around it",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::vector<std::string_view> fields = LineFields(line.text);
         if (line.text.rfind("##", 0) != 0 || fields.size() < 2 || fields[1].empty() ||
             (fields[1].front() != ' ' && fields[1].back() != ' '))
             return {};
         const size_t from = fields[1].find_first_not_of(' ');
         if (from == std::string_view::npos)
             return {};
         const std::string_view name = fields[1].substr(from, fields[1].find_last_not_of(' ') - from + 1);
         // The marker as the writer writes it too.
         std::string trimmed = std::string(MarkerAsWritten(fields[0]).value_or(fields[0])) + "\t" + std::string(name);
         for (size_t f = 2; f < fields.size(); ++f)
             trimmed += "\t" + std::string(fields[f]);
         return {trimmed};
     }},
    {"an empty amount of a card line is 0, as the format defines it, and the writer writes every amount "
     "as its number",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if (line.section != "Cards" || line.text.rfind("L", 0) != 0)
             return {};
         // The amounts lead the line (the first after the key letter); the first field that is
         // neither empty nor a number is its text.
         auto amount = [](std::string_view field) {
             return !field.empty() && field.find_first_not_of("0123456789.-+eE") == std::string_view::npos;
         };
         std::string written = "L";
         bool completed = false;
         size_t start = 1;
         bool amounts = true;
         while (true) {
             const size_t end = std::min(line.text.find('\t', start), line.text.size());
             const std::string_view field = std::string_view(line.text).substr(start, end - start);
             amounts = amounts && (field.empty() || amount(field));
             if (amounts && field.empty()) {
                 written += "0";
                 completed = true;
             } else {
                 written += field;
             }
             if (end == line.text.size())
                 break;
             written += '\t';
             start = end + 1;
         }
         return completed ? std::vector<std::string>{written} : std::vector<std::string>{};
     }},
    {"a card line's amounts are numbers: the writer writes each in its own form (an empty one as 0), "
     "its text as read and its codes in the case their dimension keeps them in",
     [](const BaseTextLine&) -> std::vector<std::string> { return {}; }, false,
     [](const BaseTextLine& line, std::string_view saved) {
         if (line.section != "Cards" || line.text.rfind("L", 0) != 0 || saved.substr(0, 1) != "L")
             return false;
         // Each field as it is read.
         const std::string readText = FieldsAsRead(line.text.substr(1));
         const std::string backText = FieldsAsRead(std::string(saved.substr(1)));
         std::vector<std::string_view> read = LineFields(readText);
         std::vector<std::string_view> back = LineFields(backText);
         auto number = [](std::string_view field, double& value) {
             if (field.empty())
                 return value = 0, true;
             if (field.find_first_not_of("0123456789.-+eE") != std::string_view::npos)
                 return false;
             const std::string text(field);
             char* end = nullptr;
             value = std::strtod(text.c_str(), &end);
             return end == text.c_str() + text.size();
         };
         while (!read.empty() && read.back().empty())
             read.pop_back();
         while (!back.empty() && back.back().empty())
             back.pop_back();
         // Fields left out at the end are empty (amounts 0, which the writer writes for every column).
         read.resize(std::max(read.size(), back.size()));
         back.resize(read.size());
         bool amounts = true;
         bool textRead = false;
         // The field before, the same text in both: the line's text, if it was no amount (an empty
         // one, or one that reads as a number).
         bool lastSame = false;
         for (size_t i = 0; i < read.size(); ++i) {
             double a = 0;
             double b = 0;
             amounts = amounts && number(read[i], a) && number(back[i], b);
             if (amounts) {
                 if (a != b)
                     return false;
                 lastSame = read[i] == back[i];
                 continue;
             }
             // The text (the first field after the amounts) as read, the codes (after it, whether they
             // are numbers, empty or words) in the case their dimension keeps them in. The field before
             // the first word may have been the text.
             const bool text = !textRead;
             textRead = true;
             const bool asCode = CStrEqualNoCase(read[i], back[i]);
             if (text ? read[i] != back[i] && !(lastSame && asCode) : !asCode)
                 return false;
         }
         return true;
     }},
    {"\"##Characters\" tells the encoding the text was read in and who saved the file for the save "
     "that writes it (its character rows come back as they are, or the file is refused)",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         // (Who saved it, with no value, is no one: the save names its own.)
         const bool saver = line.text.size() == 1 && std::string_view("vtsmuc").find(line.text[0]) != std::string_view::npos;
         if (line.section == "Characters" && (saver || (line.text.size() >= 2 && line.text[1] == '\t' &&
             std::string_view("Evtsmuc").find(line.text[0]) != std::string_view::npos)))
             return {std::string()};
         return {};
     }},
    {"a whole number written with leading zeros or a zero fraction (\"05\", \"5.0\") is the number the "
     "writer writes plain",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         // Not a card line's fields nor a component's: codes are texts.
         if (line.section == "Cards" || (line.section == "Dimension" && !line.text.empty() && line.text[0] != '-'))
             return {};
         std::vector<std::string_view> fields = LineFields(line.text);
         std::string plain(fields[0]);
         bool changed = false;
         for (size_t i = 1; i < fields.size(); ++i) {
             std::string field(fields[i]);
             const size_t point = field.find('.');
             const std::string whole = field.substr(0, point);
             const bool zeros = point == std::string::npos || field.find_first_not_of('0', point + 1) == std::string::npos;
             if (zeros && !whole.empty() && whole.size() < 10 &&
                 whole.find_first_not_of("0123456789") == std::string::npos &&
                 (whole.size() > 1 && whole[0] == '0' || point != std::string::npos)) {
                 field = std::to_string(std::stol(whole));
                 changed = true;
             }
             plain += '\t' + field;
         }
         return changed ? std::vector<std::string>{plain} : std::vector<std::string>{};
     }},
    {"a display line of the function kinds is a set of settings: its items are read in any order, one "
     "left out takes its default, and the writer writes every item in its own order",
     [](const BaseTextLine& line) {
         const std::optional<std::string> written = DisplayLineAsWritten(line);
         return written ? std::vector<std::string>{*written} : std::vector<std::string>{};
     }},
    {"a subset formula's blanks next to its operators and brackets are no part of it, and the writer "
     "writes it spaced its way",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const bool formula = (line.section == "Subset" && line.text.rfind("F\t", 0) == 0) ||
                              (line.section == "Templates" && line.text.rfind("sf\t", 0) == 0);
         if (!formula)
             return {};
         const size_t tab = line.text.find('\t');
         const std::string_view given = std::string_view(line.text).substr(tab + 1);
         return {line.text.substr(0, tab + 1) + SubsetFormula::SpacedAsWritten(given)};
     }},
    {"a card number written plain within the base's width is the number the writer pads to it",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if (line.section != "Cards" || line.text.rfind("C", 0) != 0)
             return {};
         const size_t end = std::min(line.text.find('\t'), line.text.size());
         CardKey read;
         CardNumberForm form;
         if (!ReadStoredCardKey(std::string_view(line.text).substr(1, end - 1), read, &form) || form.padded)
             return {};
         std::vector<std::string> padded;
         for (int32_t width = form.digits + 1; width <= 9; ++width) {
             char text[kCardKeyTextCapacity];
             FormatCardKey(text, read, width);
             padded.push_back("C" + std::string(text) + line.text.substr(end));
         }
         return padded;
     }},
    {"a card number padded to the base's width is the number the writers of periods, selections and "
     "the reference date write plain",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if (line.section == "Cards")
             return {};
         // Every field that is a key, and the word before a blank in one (a period's key before its
         // label).
         std::string plain;
         bool changed = false;
         for (size_t start = 0; start <= line.text.size();) {
             const size_t end = std::min(line.text.find_first_of("\t ", start), line.text.size());
             const std::string_view word = std::string_view(line.text).substr(start, end - start);
             CardKey read;
             CardNumberForm form;
             if (ReadStoredCardKey(word, read, &form) && form.padded) {
                 char text[kCardKeyTextCapacity];
                 FormatCardKeyPlain(text, read);
                 plain += text;
                 changed = true;
             } else {
                 plain += word;
             }
             if (end < line.text.size())
                 plain += line.text[end];
             start = end + 1;
         }
         return changed ? std::vector<std::string>{plain} : std::vector<std::string>{};
     }},
    {"a time scale's period start shortened as the table of shortened dates completes it (\"4\" is the "
     "earliest day of 2040, \"2404-1\" is 240401-1) is that start, which the writer writes whole",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if (line.section != "TimeScale" || line.text.rfind("##", 0) == 0)
             return {};
         const size_t end = std::min(line.text.find('\t'), line.text.size());
         const std::string_view start = std::string_view(line.text).substr(0, end);
         CardKey read;
         if (start.empty() || start.back() == '-' || !ReadCardKeyAsWritten(start, -1, read))
             return {};
         char text[kCardKeyTextCapacity];
         FormatCardKeyPlain(text, read);
         return start == text ? std::vector<std::string>{} : std::vector<std::string>{text + line.text.substr(end)};
     }},
    {"a save setup line in a spelling its key takes to a value the writer writes in its own form (\"M\" n "
     "with a dimension out of range shows none): it comes back as the writer's line of that setting",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::optional<std::string> written = IsSaveSetupLettersLine(line) ? std::nullopt : SaveSetupLineAsWritten(line);
         return written ? std::vector<std::string>{*written} : std::vector<std::string>{};
     }},
    {"the letters of a save setup's \"DF\", \"DL\" and \"RF\" go on with a letter at its default for each "
     "dimension up to the highest one the base uses",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::optional<std::string> written = IsSaveSetupLettersLine(line) ? SaveSetupLineAsWritten(line) : std::nullopt;
         return written ? std::vector<std::string>{*written} : std::vector<std::string>{};
     },
     true},
    {"an export encoding (\"xeE\") is read by any of its whole names, with or without blanks, \"-\" and "
     "capitals, and the writer writes its short name",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::vector<std::string_view> fields = LineFields(line.text);
         if (!IsAnalysisTemplateLine(line) || fields.size() != 2 || fields[0] != "xeE")
             return {};
         const int32_t encoding = EncodingFromExactName(fields[1]);
         return encoding >= 0 ? std::vector<std::string>{"xeE\t" + std::string(EncodingShortName(encoding))}
                              : std::vector<std::string>{};
     }},
    {"a section of no named object (the cards, the templates, the web users) is what its lines hold, each "
     "checked on its own: where none holds anything the writer writes none; a dimension's section that "
     "holds no line states the dimension as it is without one, and a kind's defaults of no line its defaults",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         static const std::set<std::string_view> kUnnamed = {"Cards", "Templates", "WebUsers", "BaseOptions",
                                                             "Defaults", "Commands"};
         const bool marker = line.text.rfind("##", 0) == 0 && line.text.find_first_not_of(" \t", line.text.find('\t')) ==
                                                                  std::string::npos;
         const bool empty = (marker && kUnnamed.count(line.section) != 0) ||
                            (line.holdsNothing && line.section == "Dimension" && line.text.rfind("##", 0) == 0) ||
                            (line.holdsNothing && line.section == "Defaults" && line.text.rfind("#", 0) == 0);
         return empty ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"a dimension's option stated at its default (codes in upper case, texts and host codes kept, the "
     "display \"CT\", \"-I S\", \"-X -\") is the line the writer leaves out",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const bool stated = line.section == "Dimension" && !line.component && IsDefaultDimensionOption(line.text);
         return stated ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"a dimension's index sizes (\"-EC\", \"-EH\") are written as the sizes its indexes have once its "
     "components are in them, and none for an index no component made (a size that differs in a file "
     "of the writer's order refuses it; one given after the cards made the components is passed over)",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const bool hosts = line.section == "Dimension" && !line.component &&
                            (line.text.rfind("-EH\t", 0) == 0 || line.text.rfind("-EC\t", 0) == 0);
         return hosts ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"a lines template's main value field (\"Q\") by its digit is the field the writer writes by its letter",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::string read = FieldsAsRead(line.text);
         const std::vector<std::string_view> fields = LineFields(read);
         const bool digit = line.record == "#L" && fields.size() == 2 && fields[0] == "Q" && fields[1].size() == 1 &&
                            fields[1][0] >= '1' && fields[1][0] <= '9';
         return digit ? std::vector<std::string>{std::string("Q\t") + char('A' + fields[1][0] - '1')}
                      : std::vector<std::string>{};
     }},
    {"a value field's format \"T\" or \"M\" in \"CD\" is the \"0\" a base keeps of it",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if (line.section != "BaseOptions" || line.text.rfind("CD\t", 0) != 0)
             return {};
         std::string kept = "CD";
         bool changed = false;
         for (std::string_view field : LineFields(std::string_view(line.text).substr(3))) {
             const bool other = field == "T" || field == "M";
             changed = changed || other;
             kept += "\t" + std::string(other ? std::string_view("0") : field);
         }
         return changed ? std::vector<std::string>{kept} : std::vector<std::string>{};
     }},
    {"a template's export character (\"xed\", \"xem\", \"xef\", \"xeq\", \"xen\") by \"#\" and its number is the "
     "character the writer writes in its own spelling (\"#F\" for 2, \"#B\" for 160, \"##\" for 35, the "
     "character itself from 33 to 127)",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         static const std::set<std::string_view> kKeys = {"xed", "xem", "xef", "xeq", "xen"};
         const std::vector<std::string_view> fields = LineFields(line.text);
         if (!IsAnalysisTemplateLine(line) || fields.size() != 2 || kKeys.count(fields[0]) == 0 ||
             fields[1].size() < 2 || fields[1].size() > 6 || fields[1][0] != '#' ||
             fields[1].find_first_not_of("0123456789", 1) != std::string_view::npos)
             return {};
         const int code = std::stoi(std::string(fields[1].substr(1)));
         const std::string written = code == 35 ? "##" : code == 160 ? "#B" : code == 2 ? "#F"
                                     : code >= 33 && code <= 127 ? std::string(1, char(code))
                                                                  : "#" + std::to_string(code);
         return {std::string(fields[0]) + "\t" + written};
     }},
    {"a bare \"##\" (blanks and empty fields after it no part of it) is nothing of its own",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const bool bare = line.text.rfind("##", 0) == 0 && line.text.find_first_not_of(" \t", 2) == std::string::npos;
         return bare ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"a \"##Protection\" line without a password states no protection, which the writer writes as no "
     "section where the base has no authorization either",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::vector<std::string_view> fields = LineFields(line.text);
         const bool empty = line.section == "Protection" && line.text.rfind("##", 0) == 0 && fields.size() <= 2 &&
                            (fields.size() < 2 || fields[1].empty());
         return empty ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"a selection's card-key pattern (\"Vk\") is kept in the normal form its compiler gives it (blanks "
     "removed, typing shortcuts and comparisons in one spelling), and written so",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::vector<std::string_view> fields = LineFields(line.text);
         if (line.section != "Subset" || fields.size() != 2 || fields[0] != "Vk")
             return {};
         String text;
         text.AssignBytes(fields[1]);
         CardKeyPattern pattern;
         if (pattern.Compile(text, nullptr) != 0 || text.View() == fields[1])
             return {};
         return {"Vk\t" + std::string(text.View())};
     }},
    {"an empty subset formula stated is the formula the writer leaves out",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const bool empty = line.section == "Subset" && line.text.rfind("F", 0) == 0 &&
                            line.text.find_first_not_of(" \t", 1) == std::string::npos;
         return empty ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"a template line that states only defaults is the line the writer leaves out",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         return StatesOnlyDefaults(line) ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"an import setup's number in a spelling its reader documents: a default stated (\"RX\" 0, \"RC\" and "
     "\"RL\" 1, the terminator 13, the separator 9, the decimal character 46), which the writer leaves out, "
     "and a character code of old 8-bit files below 0 (\"T\", \"S\", \"D\"), which is 256 more",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         static const std::map<std::string_view, int> kDefaults = {{"RX", 0}, {"RC", 1}, {"RL", 1},
                                                                   {"T", 13}, {"S", 9},  {"D", 46}};
         const std::vector<std::string_view> fields = LineFields(line.text);
         const auto found = kDefaults.find(fields[0]);
         if (line.section != "ImportSetup" || found == kDefaults.end() || fields.size() != 2 || fields[1].empty() ||
             fields[1].size() > 4 || fields[1].find_first_not_of("-0123456789", 0) != std::string_view::npos ||
             fields[1].find('-', 1) != std::string_view::npos ||
             fields[1].find_first_of("0123456789") == std::string_view::npos)
             return {};
         int value = std::stoi(std::string(fields[1]));
         const bool code = fields[0].size() == 1;
         if (code && value < 0)
             value += 256;
         if (value == found->second)
             return {std::string()};
         return code ? std::vector<std::string>{std::string(fields[0]) + "\t" + std::to_string(value)}
                     : std::vector<std::string>{};
     }},
    {"an import setup's old \"H\" line (every not-found action is \"H\") is written as the records' own "
     "not-found lines",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const bool old = line.section == "ImportSetup" && line.text.rfind("H", 0) == 0 &&
                          line.text.find_first_not_of('\t', 1) == std::string::npos;
         return old ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"an import setup's not-found action (\"ZN\" n) in a setup with the old \"H\" line is \"H\", which that line "
     "makes every record's",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::vector<std::string_view> fields = LineFields(line.text);
         const bool action = line.section == "ImportSetup" && fields.size() == 2 && fields[0].starts_with("ZN");
         return action ? std::vector<std::string>{std::string(fields[0]) + "\tH"} : std::vector<std::string>{};
     }},
    {"an import setup's encoding in the old form of \"A\" and a letter is the encoding the writer writes by its "
     "short name",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if ((line.section != "ImportSetup" && line.section != "DimImport") || line.text.size() != 2 || line.text[0] != 'A')
             return {};
         const char letter = line.text[1];
         const int32_t encoding = letter == '7' || letter == 'E' ? kEncodingSystem
                                  : letter == 'M'                ? kEncodingMacRoman
                                  : letter == 'P'                ? kEncodingPc8
                                  : letter == 'W'                ? kEncodingLatin1
                                                                 : -1;
         const char* name = encoding >= 0 ? EncodingShortName(encoding) : nullptr;
         return name != nullptr ? std::vector<std::string>{"A\t" + std::string(name)} : std::vector<std::string>{};
     }},
    {"an import setup's factors (\"V\") are numbers, an empty one or one left out 1: a line of factors 1 "
     "alone is the line the writer leaves out",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::optional<std::vector<double>> factors = ImportSetupFactors(line.section, line.text);
         const bool ones = factors && std::all_of(factors->begin(), factors->end(), [](double f) { return f == 1; });
         return ones ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"an import setup's factors come back as the same numbers, each in the writer's form, as many as the "
     "base has columns or the last that is not 1 needs",
     [](const BaseTextLine&) -> std::vector<std::string> { return {}; }, false,
     [](const BaseTextLine& line, std::string_view saved) {
         const std::optional<std::vector<double>> read = ImportSetupFactors(line.section, line.text);
         std::optional<std::vector<double>> back = ImportSetupFactors(line.section, saved);
         if (!read || !back)
             return false;
         for (size_t i = 0; i < std::max(read->size(), back->size()); ++i) {
             if ((i < read->size() ? (*read)[i] : 1.0) != (i < back->size() ? (*back)[i] : 1.0))
                 return false;
         }
         return true;
     }},
    {"an import setup's field definition in a spelling its reader takes to one value (the items of a part "
     "in any order, a \"+\" with a character code, a part of only a suffix, an old column digit) comes back in "
     "the writer's form",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const std::optional<std::string> written = ImportSetupFieldLineAsWritten(line);
         return written ? std::vector<std::string>{*written} : std::vector<std::string>{};
     }},
    {"a template line's fields left out take their defaults, its letter rows follow the base's fields, "
     "and its sets of letters and fields come back in the writer's order",
     [](const BaseTextLine&) -> std::vector<std::string> { return {}; }, false,
     [](const BaseTextLine& line, std::string_view saved) { return CompletedAsWritten(line, saved); }},
};

// Records every message shown and the texts it was given.
class ToldLines final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        for (int32_t i = 0; i < message.textCount && i < Message::kMaxArguments; ++i)
            texts.emplace_back(message.texts[i]);
        // The lines beyond those a count message lists ("N more lines ..., lines 10 (q6), ...") are
        // told by its count.
        if (message.code == message::kLinesNotReadMore && message.textCount >= 4) {
            const std::string list(message.texts[3]);
            int64_t listed = 0;
            for (size_t at = 0; at < list.size();) {
                const size_t end = std::min(list.find(" (", at), list.size());
                const std::string number = list.substr(at, end - at);
                if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
                    break;
                ++listed;
                at = list.find("), ", end);
                at = at == std::string::npos ? list.size() : at + 3;
            }
            countedBeyond += std::max<int64_t>(0, std::atoll(message.texts[1]) - listed);
        }
        String text;
        message.FormatNumbered(text);
        shown.emplace_back(text.CStr());
        return message.answer;
    }
    int32_t IsUnattended() override { return 1; }
    bool Names(int64_t line) const
    {
        const std::string number = std::to_string(line);
        // A text of the line's number alone, or the line in a list of lines by number and key
        // ("10 (q6), 11 (q7)") that tells the lines beyond the first few.
        return std::any_of(texts.begin(), texts.end(), [&number](const std::string& text) {
            if (text == number)
                return true;
            for (size_t at = text.find(number + " ("); at != std::string::npos; at = text.find(number + " (", at + 1)) {
                if (at == 0 || (at >= 2 && text.compare(at - 2, 2, ", ") == 0))
                    return true;
            }
            return false;
        });
    }

    // Whether a line no message names may be among those a count message counts beyond its list
    // (each such line takes one of the count).
    bool CountedBeyondList()
    {
        if (countedBeyond == 0)
            return false;
        --countedBeyond;
        return true;
    }

    std::vector<int32_t> codes;
    std::vector<std::string> texts;
    std::vector<std::string> shown;
    int64_t countedBeyond = 0;
};

struct ToldOrIdenticalOutcome {
    bool refused = false;              // the file was not read (a message told why)
    std::vector<std::string> told;     // the texts of the messages shown
    std::vector<int64_t> untold;       // numbers (from 1) of the lines changed or gone with no word
    std::vector<BaseTextLine> lines;   // the lines read
    // The save read again and saved does not give the same text (the first line that differs, or
    // why it was refused): a save that wrote what its reader takes otherwise or refuses.
    std::string unstable;
};

// Reads the text as the file reader reads a text base of this version (a NUL refuses it), in
// memory, and gives what a save as text writes; false when it was refused.
inline bool ReadAndWriteText(std::string_view text, std::string& saved)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    Base base(FilePath(), 0);
    BaseFileRecord& record = BaseFileRecord::Of(base);
    record.state.kind = kFileText;
    record.state.version = kBaseFileVersion;
    const size_t bom = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    TextReader reader(text.data() + bom, int64_t(text.size() - bom));
    reader.SetEncoding(kEncodingUtf8);
    BaseProtection protection(&base);
    const bool read = ReadBaseSections(base, reader, FilePath("/told.vkx"), protection);
    if (!read) {
        // Shown as the file reader shows it, so that the check sees what was told.
        if (IsErrorPending())
            ReportMessage(GetPendingError().message);
        ClearError();
        return false;
    }
    ClearError();
    SaveSettings settings;
    settings.FromBase(base);
    settings.SetFormat(kSaveFormatText);
    base.SetupDimensionOrder();
    TextWriter writer;
    WriteBaseSections(base, writer, settings);
    ClearError();
    saved = std::string(writer.BufferedBytes());
    return true;
}

// The first line by which two saves differ in what they hold ("line N was -> is"), leaving out the
// header and who saved the file when; empty when none.
inline std::string FirstDataDifference(std::string_view before, std::string_view after)
{
    auto data = [](std::string_view text) {
        std::vector<std::string> lines;
        for (const BaseTextLine& line : SplitBaseText(text)) {
            const bool saver = line.section == "Characters" && line.text.size() >= 2 && line.text[1] == '\t' &&
                               std::string_view("vtsmuc").find(line.text[0]) != std::string_view::npos;
            if (!saver && line.text.rfind("##VEK-Text", 0) != 0 && !(lines.empty() && line.text.empty()))
                lines.push_back(line.text);
        }
        return lines;
    };
    const std::vector<std::string> a = data(before);
    const std::vector<std::string> b = data(after);
    for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
        std::string was = i < a.size() ? a[i] : "(none)";
        std::string is = i < b.size() ? b[i] : "(none)";
        if (was == is)
            continue;
        for (std::string* text : {&was, &is}) {
            for (char& c : *text)
                c = c == '\t' ? ' ' : c;
        }
        return "line " + std::to_string(i + 1) + " " + was + " -> " + is;
    }
    return std::string();
}

// Reads a saved text again and saves it: empty when that holds the same, else the first line that
// differs (or the refusal). What is told meanwhile is no part of the first read's outcome.
inline std::string SavedTextReopened(std::string_view saved)
{
    ToldLines told;
    std::string again;
    if (!ReadAndWriteText(saved, again))
        return "refused: " + (told.shown.empty() ? std::string() : told.shown.front());
    return FirstDataDifference(saved, again);
}

// Puts the text into a block container in the folder, opens it as a file and gives what a save as
// text writes; false when it was refused.
inline bool ReadAndWriteContainer(const ScratchFolder& folder, std::string_view text, std::string& saved)
{
    const std::string path = folder.Path("told.vek");
    // A base with a password is kept in a container keyed by it, and opened with it.
    std::string password;
    if (const size_t marker = text.find("##Protection\t"); marker != std::string_view::npos) {
        const size_t start = marker + 13;
        password = std::string(text.substr(start, text.find_first_of("\r\n", start) - start));
    }
    BlockContainerWriter writer;
    if (!writer.Open(path.c_str(), 'N', true, password, 0))
        return false;
    // The text's own lines, as the file reader reads them after the UTF-8 mark of a text file.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    writer.PutTextBytes(text.data(), int32_t(text.size()));
    if (!writer.Close())
        return false;
    // Its "##Commands" are kept, not run: they would change the base (and write beside it).
    Base* base = OpenBaseFile(FilePath(path), password.empty() ? nullptr : password.c_str(),
                              kReadSkipCommands | kReadSkipOpenDirect);
    ClearError();
    if (base == nullptr)
        return false;
    const bool written = SaveBaseToPath(*base, FilePath(folder.Path("saved.vkx")), nullptr);
    delete base;
    ClearError();
    saved = folder.Read("saved.vkx");
    return written;
}

// Reads `text` in the form given, saves it as text and compares: the container is opened as a file
// from the folder, the text form is read in memory (as the file reader reads it).
inline ToldOrIdenticalOutcome CheckToldOrIdentical(const ScratchFolder& folder, std::string_view text, BaseFileForm form)
{
    ToldOrIdenticalOutcome outcome;
    outcome.lines = SplitBaseText(text);
    ClearError();
    ToldLines told;
    std::string saved;
    const bool read = form == BaseFileForm::text ? ReadAndWriteText(text, saved) : ReadAndWriteContainer(folder, text, saved);
    outcome.told = told.shown;
    if (!read) {
        outcome.refused = true;
        return outcome;
    }
    outcome.unstable = SavedTextReopened(saved);
    // A line comes back first in its own section (the one under the same marker line, in any case),
    // then anywhere: so that of two equal lines in two sections, the one whose section lost it is the
    // one missing, and the message that named it is found.
    auto sectionOf = [](const std::vector<BaseTextLine>& lines, const BaseTextLine& line) {
        std::string marker = line.marker > 0 ? lines[size_t(line.marker - 1)].text : std::string();
        for (char& c : marker)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return marker + '\n' + FieldsAsRead(line.text);
    };
    std::map<std::string, int32_t> back;
    std::map<std::string, int32_t> backInSection;
    const std::vector<BaseTextLine> savedLines = SplitBaseText(saved);
    for (const BaseTextLine& line : savedLines) {
        ++back[FieldsAsRead(line.text)];
        ++backInSection[sectionOf(savedLines, line)];
    }
    // The container's own lines (its random line and its check line) come before the base's text.
    const int64_t shift = form == BaseFileForm::container ? 2 : 0;
    auto toldAt = [&](int64_t number) { return told.Names(number) || told.Names(number + shift); };
    // Lines that came back as written first, so that a line given twice needs both copies back. A
    // line that was told (or whose section was, at its marker) takes no copy: one of the same text
    // elsewhere may need it.
    std::vector<size_t> elsewhere;
    for (size_t i = 0; i < outcome.lines.size(); ++i) {
        const BaseTextLine& line = outcome.lines[i];
        // (A dimension's option at its default never comes back: it takes no copy of a component's
        // line of the same text.)
        if (line.text.empty() || toldAt(int64_t(i) + 1) ||
            (line.marker > 0 && line.marker != int64_t(i) + 1 && toldAt(line.marker)) ||
            (line.recordLine > 0 && line.recordLine != int64_t(i) + 1 && toldAt(line.recordLine)) ||
            (line.section == "Dimension" && !line.component && IsDefaultDimensionOption(line.text)))
            continue;
        auto found = backInSection.find(sectionOf(outcome.lines, line));
        if (found != backInSection.end() && found->second > 0) {
            --found->second;
            --back[FieldsAsRead(line.text)];
        } else {
            elsewhere.push_back(i);
        }
    }
    std::vector<int64_t> missing;
    for (size_t i : elsewhere) {
        auto found = back.find(FieldsAsRead(outcome.lines[i].text));
        if (found != back.end() && found->second > 0)
            --found->second;
        else
            missing.push_back(int64_t(i) + 1);
    }
    for (int64_t number : missing) {
        const BaseTextLine& line = outcome.lines[size_t(number - 1)];
        if (told.Names(number) || told.Names(number + shift))
            continue;
        // A section told at its marker (one that is not known, or not read) is told with its lines,
        // and a record told at its "#" line (a template of a kind not known) with its.
        if (line.marker > 0 && line.marker != number && (told.Names(line.marker) || told.Names(line.marker + shift)))
            continue;
        if (line.recordLine > 0 && line.recordLine != number &&
            (told.Names(line.recordLine) || told.Names(line.recordLine + shift)))
            continue;
        if (std::any_of(std::begin(kCanonicalForms), std::end(kCanonicalForms), [&](const CanonicalForm& form) {
                if (form.accepts != nullptr) {
                    for (auto& [text, count] : back) {
                        if (count > 0 && form.accepts(line, text)) {
                            --count;
                            return true;
                        }
                    }
                    return false;
                }
                for (const std::string& canonical : form.forms(line)) {
                    if (canonical.empty())
                        return true;
                    auto found = back.find(FieldsAsRead(canonical));
                    if (form.asBeginning) {
                        found = back.lower_bound(canonical);
                        while (found != back.end() && found->first.rfind(canonical, 0) == 0 && found->second == 0)
                            ++found;
                        if (found != back.end() && found->first.rfind(canonical, 0) != 0)
                            found = back.end();
                    }
                    if (found != back.end() && found->second > 0) {
                        --found->second;
                        return true;
                    }
                }
                return false;
            }))
            continue;
        if (told.CountedBeyondList())
            continue;
        outcome.untold.push_back(number);
    }
    return outcome;
}

// --- The mutations ------------------------------------------------------------------------------------
//
// Each changes one line of a base text (or gives it twice): an edit of the whole line, an edit of one
// field, or one field replaced by a value from the table of its field's kind. The test meets every
// line of every fixture with them, the fuzz entry meets the fuzzer's inputs with one of them.

// An edit of one field (or of the whole line): false where the edit does not change this one.
struct HostileEdit {
    const char* name;
    bool wholeLine;
    bool (*apply)(std::string& text);
};

inline bool HasDigit(std::string_view text)
{
    return text.find_first_of("0123456789") != std::string_view::npos;
}

inline const std::vector<HostileEdit>& HostileEdits()
{
    static const std::vector<HostileEdit> edits = {
        {"key in lower case", true,
         [](std::string& line) {
             const std::string before = line;
             for (size_t i = 0; i < line.size() && line[i] != '\t'; ++i)
                 line[i] = char(std::tolower(static_cast<unsigned char>(line[i])));
             return line != before;
         }},
        {"a blank for a TAB", true,
         [](std::string& line) {
             const size_t tab = line.find('\t');
             return tab != std::string::npos && (line[tab] = ' ', true);
         }},
        {"a field added", true, [](std::string& line) { return line += "\tx9", true; }},
        {"empty", false, [](std::string& field) { return !field.empty() && (field.clear(), true); }},
        {"shortened", false,
         [](std::string& field) { return field.size() > 1 && HasDigit(field) && (field.pop_back(), true); }},
        {"lengthened", false, [](std::string& field) { return HasDigit(field) && (field += field.back(), true); }},
        {"a letter inside", false,
         [](std::string& field) { return field.size() > 1 && HasDigit(field) && (field.insert(field.size() / 2, "x"), true); }},
        {"a NUL", false, [](std::string& field) { return field.insert(field.size() / 2, 1, '\0'), true; }},
        {"out of range", false, [](std::string& field) { return HasDigit(field) && (field = "99999999999", true); }},
        {"another letter", false,
         [](std::string& field) {
             return !field.empty() && std::isalpha(static_cast<unsigned char>(field[0])) && field[0] != 'Q' &&
                    (field[0] = 'Q', true);
         }},
        {"a blank before", false, [](std::string& field) { return !field.empty() && (field.insert(0, " "), true); }},
        {"a blank after", false, [](std::string& field) { return !field.empty() && (field += ' ', true); }},
        {"in the other case", false,
         [](std::string& field) {
             const std::string before = field;
             for (char& c : field) {
                 const auto u = static_cast<unsigned char>(c);
                 c = char(std::isupper(u) ? std::tolower(u) : std::toupper(u));
             }
             return field != before;
         }},
    };
    return edits;
}

// The kinds of field the table of values tells apart.
enum class FieldKind { empty, number, word, text };

inline FieldKind KindOfField(std::string_view field)
{
    if (field.empty())
        return FieldKind::empty;
    if (HasDigit(field) && field.find_first_not_of("0123456789.-+") == std::string_view::npos)
        return FieldKind::number;
    return field.find(' ') == std::string_view::npos ? FieldKind::word : FieldKind::text;
}

// The values a field of each kind is replaced by: the bounds and spellings a reader may complete,
// clamp or guess (a number of a comma, beyond what a base stores, not a number), and a character
// beyond ASCII.
inline const std::vector<std::string_view>& ValuesForField(FieldKind kind)
{
    static const std::vector<std::string_view> kNumber = {"0", "99", "-1", "1.5", "1,5", "1e301", "nan", "x", "\u00e9"};
    static const std::vector<std::string_view> kWord = {"0", "99", "-1", "1,5", "1e301", "x", "\u00e9"};
    static const std::vector<std::string_view> kText = {"0", "x", "\u00e9"};
    static const std::vector<std::string_view> kEmpty = {"0", "99", "1,5", "x", "\u00e9"};
    switch (kind) {
    case FieldKind::number:
        return kNumber;
    case FieldKind::word:
        return kWord;
    case FieldKind::text:
        return kText;
    case FieldKind::empty:
        break;
    }
    return kEmpty;
}

// One mutated file: the text, the kind of change it stands for (section, kind of line, field and
// edit) and the line changed.
struct Mutation {
    std::string kind;
    std::string text;
    int64_t line;  // from 1
};

// A base text's lines, each changed as given in turn, written back as the base was (its UTF-8 mark
// or none, its lines ending in CR).
class LineMutator {
public:
    explicit LineMutator(std::string_view base) : lines(SplitBaseText(base)), bom(base.substr(0, 3) == "\xEF\xBB\xBF") {}

    const std::vector<BaseTextLine>& Lines() const { return lines; }

    std::string With(size_t replaced, const std::vector<std::string>& with) const
    {
        std::string text = bom ? "\xEF\xBB\xBF" : "";
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i != replaced) {
                text += lines[i].text + "\r";
                continue;
            }
            for (const std::string& line : with)
                text += line + "\r";
        }
        return text;
    }

    // The shape of a line: what the readers decide on besides its text (its section, record and
    // kind, whether it opens its section or record, the kind of each field). Two lines of one shape
    // meet every edit alike, so each edit is tried on one of them.
    std::string Shape(size_t i) const
    {
        const BaseTextLine& line = lines[i];
        const bool first = i > 0 && (int64_t(i) == line.marker || (!line.record.empty() && lines[i - 1].record != line.record));
        std::string shape = line.section + "|" + line.record + "|" + LineKind(line) + (first ? "|first|" : "|");
        for (std::string_view field : LineFields(line.text))
            shape += "ENWT"[int(KindOfField(field))];
        return shape;
    }

    // Every mutation of line i: `add` gets the kind of change and the line's new lines.
    template <typename Add>
    void ForEachMutation(size_t i, Add&& add) const
    {
        const BaseTextLine& line = lines[i];
        if (line.text.empty() || line.text.rfind("##VEK-Text", 0) == 0 || line.text == "##End")
            return;
        const std::string prefix = line.section + "|" + LineKind(line) + "|";
        auto fields = [&line] {
            std::vector<std::string> all;
            for (std::string_view field : LineFields(line.text))
                all.emplace_back(field);
            return all;
        }();
        auto join = [](const std::vector<std::string>& parts) {
            std::string text;
            for (size_t f = 0; f < parts.size(); ++f)
                text += (f > 0 ? "\t" : "") + parts[f];
            return text;
        };
        auto offer = [&](const std::string& kind, std::vector<std::string> with) {
            // An edit that leaves nothing of the line removes it: that is no edit of the line.
            if (std::none_of(with.begin(), with.end(), [](const std::string& text) { return text.empty(); }))
                add(prefix + kind, std::move(with));
        };
        offer("line given twice", {line.text, line.text});
        for (const HostileEdit& edit : HostileEdits()) {
            if (edit.wholeLine) {
                std::string changed = line.text;
                if (edit.apply(changed))
                    offer(edit.name, {changed});
                continue;
            }
            for (size_t f = 0; f < fields.size(); ++f) {
                std::vector<std::string> changed = fields;
                if (edit.apply(changed[f]))
                    offer("field " + std::to_string(f) + " " + edit.name, {join(changed)});
            }
        }
        for (size_t f = 1; f < fields.size(); ++f) {
            std::vector<std::string> changed = fields;
            for (std::string_view value : ValuesForField(KindOfField(changed[f]))) {
                if (changed[f] == value)
                    continue;
                changed[f] = std::string(value);
                offer("field " + std::to_string(f) + " = " + std::string(value), {join(changed)});
            }
            changed = fields;
            changed.erase(changed.begin() + long(f));
            offer("field " + std::to_string(f) + " dropped", {join(changed)});
        }
    }

    // Every mutation of every line, an edit of a line's shape only the first time it is met in `tried`.
    void AddMutations(std::set<std::string>& tried, std::vector<Mutation>& out) const
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string shape = Shape(i);
            ForEachMutation(i, [&](const std::string& kind, const std::vector<std::string>& with) {
                if (tried.insert(shape + "|" + kind.substr(kind.rfind('|') + 1)).second)
                    out.push_back({kind, With(i, with), int64_t(i) + 1});
            });
        }
    }

    // The mutation a number picks among all of every line (the fuzz entry's), or none for a base of
    // no line to change.
    std::optional<Mutation> Pick(uint64_t number) const
    {
        std::vector<size_t> changeable;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].text.empty() && lines[i].text.rfind("##VEK-Text", 0) != 0 && lines[i].text != "##End")
                changeable.push_back(i);
        }
        if (changeable.empty())
            return std::nullopt;
        const size_t i = changeable[number % changeable.size()];
        std::vector<Mutation> all;
        ForEachMutation(i, [&](const std::string& kind, const std::vector<std::string>& with) {
            all.push_back({kind, With(i, with), int64_t(i) + 1});
        });
        if (all.empty())
            return std::nullopt;
        return all[(number / changeable.size()) % all.size()];
    }

private:
    std::vector<BaseTextLine> lines;
    bool bom;
};

// A change that was neither told nor came back identical: the road, the kind of change, where and
// what.
struct Silent {
    std::string road;     // "vkx"/"vek" (an edit read as text or as a container) or "save"
    std::string kind;     // section|kind of line|field and edit, or the save's setting
    std::string section;  // of the line changed
    std::string line;     // the line that came back changed (or the saved line that changed)
    std::string where;    // fixture and line
};

// The faults of classes being mended elsewhere now, and those found too large to mend with the
// check, one row for each, each matching the exact changes it excuses. The test prints a row that
// excuses nothing, so that it is deleted once its mend is in; the fuzz entry passes over what a row
// excuses.
struct KnownFault {
    const char* why;
    const char* road;  // "edit" or "save"
    bool (*matches)(const Silent& silent);
};

inline bool Has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

inline const std::vector<KnownFault>& KnownFaults()
{
    static const std::vector<KnownFault> faults = {
        // Found by this check, each too large to mend with it.
    };
    return faults;
}

inline bool Excused(const Silent& silent, const char* road)
{
    return std::any_of(KnownFaults().begin(), KnownFaults().end(), [&](const KnownFault& fault) {
        return std::string_view(fault.road) == road && fault.matches(silent);
    });
}

}  // namespace vek::test
