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
#include "files/setups/SaveSettings.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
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
};

// The lines as the readers split them (CR, LF or CRLF), each with its section; the UTF-8 mark of
// the first line is not part of it.
inline std::vector<BaseTextLine> SplitBaseText(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<BaseTextLine> lines;
    std::string section;
    int64_t marker = 0;
    std::string record;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (line.size() > 2 && line[0] == '#' && line[1] == '#') {
            section = line.substr(2, line.find('\t') == std::string::npos ? std::string::npos : line.find('\t') - 2);
            marker = int64_t(lines.size()) + 1;
            record.clear();
        } else if (!line.empty() && line[0] == '#') {
            record = {'#', line.size() > 1 ? char(std::toupper(static_cast<unsigned char>(line[1]))) : '\0'};
        }
        lines.push_back({section, std::move(line), marker, record});
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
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
    if (line.section == "Dimension" && (key.empty() || key[0] != '-'))
        return "component";
    bool word = !key.empty() && key.size() <= 4;
    for (char c : key)
        word = word && (std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '#');
    return word ? key : "value";
}

// The first canonical form, applied to every line on both sides: empty fields at a line's end are
// no fields (the writer leaves out an empty last field, or writes one where the next may follow).
inline std::string WithoutEmptyLastFields(std::string line)
{
    while (!line.empty() && line.back() == '\t')
        line.pop_back();
    return line;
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
//   - the options of a level the definition lacks ("K" of the hierarchical kinds) wait unwritten;
//   - a sort key's fields ("C", "D", "T", "V"), a components column's flags and the shown columns of
//     the table kinds ("P", which the table shows in its own column order) are sets: each read comes
//     back, in the writer's order.
// True when `saved` is `read` so completed.
inline bool CompletedAsWritten(const BaseTextLine& read, std::string_view saved)
{
    if (!IsAnalysisTemplateLine(read))
        return false;
    const std::vector<std::string_view> fields = LineFields(read.text);
    const std::vector<std::string_view> back = LineFields(saved);
    const std::string_view key = fields[0];
    if (key.empty() || key != back[0])
        return false;
    const char kind = read.record[1];
    const bool table = kind == 'C' || kind == 'L';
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
    const bool sortKey = key.size() >= 3 && key[0] == (kind == 'C' ? 'Q' : 'S') && key[1] >= '1' && key[1] <= '8';
    if (table && sortKey) {
        for (size_t i = 1; i < fields.size(); ++i) {
            if (!fields[i].empty() && std::find(back.begin() + 1, back.end(), fields[i]) == back.end())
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
        if (!(column && i == 1 && fields[i].find_first_not_of(back[i]) == std::string_view::npos))
            return false;
    }
    return true;
}

// A template line that states only defaults (every field after its key empty or left out) of a key
// the writer leaves out at its default: statistics, colourings and item displays, widths, notes and
// the ZC text, the period width, a sort of none.
inline bool StatesOnlyDefaults(const BaseTextLine& line)
{
    static const std::vector<std::string_view> kLeftOutAtDefault = {"H",  "R",  "T",  "wC", "wY", "wL", "wH", "wV",
                                                                    "wD", "ZC", "xN", "PW", "S",  "SV"};
    if (!IsAnalysisTemplateLine(line))
        return false;
    const std::vector<std::string_view> fields = LineFields(line.text);
    return std::find(kLeftOutAtDefault.begin(), kLeftOutAtDefault.end(), fields[0]) != kLeftOutAtDefault.end() &&
           std::all_of(fields.begin() + 1, fields.end(), [](std::string_view field) { return field.empty(); });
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
    {"the header names the writer's format version",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if (line.text.rfind("##VEK-Text", 0) == 0)
             return {std::string()};
         return {};
     }},
    {"a section marker in the case the writer writes it (markers are read without regard to case)",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const size_t end = std::min(line.text.find('\t'), line.text.size());
         const std::string_view field = std::string_view(line.text).substr(0, end);
         BaseFileSection section = BaseFileSection::End;
         if (field.size() < 3 || field.substr(0, 2) != "##" || !FindSectionOfField(field, section) ||
             SectionMarker(section).size() != field.size())
             return {};
         return {std::string(SectionMarker(section)) + line.text.substr(end)};
     }},
    {"a code in a card line or a component line in the upper case its dimension keeps codes in",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const bool cards = line.section == "Cards" && (line.text.rfind("L", 0) == 0 || line.text.rfind("G", 0) == 0);
         const bool component = line.section == "Dimension" && !line.text.empty() && line.text[0] != '-';
         if (!cards && !component)
             return {};
         std::string upper = line.text;
         // The key letter of a card line stays; of a component line the code is all that changes.
         const size_t from = cards ? 1 : 0;
         const size_t to = cards ? upper.size() : std::min(upper.find('\t'), upper.size());
         for (size_t i = from; i < to; ++i)
             upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
         return {upper};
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
    {"\"##Characters\" tells the encoding the text was read in and who saved the file for the save "
     "that writes it (its character rows come back as they are, or the file is refused)",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         if (line.section == "Characters" && line.text.size() >= 2 && line.text[1] == '\t' &&
             std::string_view("Evtsmuc").find(line.text[0]) != std::string_view::npos)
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
    {"an empty subset formula stated is the formula the writer leaves out",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         const bool empty = line.section == "Subset" && (line.text == "F" || line.text.rfind("F\t", 0) == 0) &&
                            line.text.find_first_not_of(" \t", 1) == std::string::npos;
         return empty ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
     }},
    {"a template line that states only defaults is the line the writer leaves out",
     [](const BaseTextLine& line) -> std::vector<std::string> {
         return StatesOnlyDefaults(line) ? std::vector<std::string>{std::string()} : std::vector<std::string>{};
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

    std::vector<int32_t> codes;
    std::vector<std::string> texts;
    std::vector<std::string> shown;
};

struct ToldOrIdenticalOutcome {
    bool refused = false;              // the file was not read (a message told why)
    std::vector<std::string> told;     // the texts of the messages shown
    std::vector<int64_t> untold;       // numbers (from 1) of the lines changed or gone with no word
    std::vector<BaseTextLine> lines;   // the lines read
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
    Base* base = OpenBaseFile(FilePath(path), password.empty() ? nullptr : password.c_str(), 0);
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
    // A line comes back first in its own section (the one under the same marker line, in any case),
    // then anywhere: so that of two equal lines in two sections, the one whose section lost it is the
    // one missing, and the message that named it is found.
    auto sectionOf = [](const std::vector<BaseTextLine>& lines, const BaseTextLine& line) {
        std::string marker = line.marker > 0 ? lines[size_t(line.marker - 1)].text : std::string();
        for (char& c : marker)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return marker + '\n' + WithoutEmptyLastFields(line.text);
    };
    std::map<std::string, int32_t> back;
    std::map<std::string, int32_t> backInSection;
    const std::vector<BaseTextLine> savedLines = SplitBaseText(saved);
    for (const BaseTextLine& line : savedLines) {
        ++back[WithoutEmptyLastFields(line.text)];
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
        if (line.text.empty() || toldAt(int64_t(i) + 1) ||
            (line.marker > 0 && line.marker != int64_t(i) + 1 && toldAt(line.marker)))
            continue;
        auto found = backInSection.find(sectionOf(outcome.lines, line));
        if (found != backInSection.end() && found->second > 0) {
            --found->second;
            --back[WithoutEmptyLastFields(line.text)];
        } else {
            elsewhere.push_back(i);
        }
    }
    std::vector<int64_t> missing;
    for (size_t i : elsewhere) {
        auto found = back.find(WithoutEmptyLastFields(outcome.lines[i].text));
        if (found != back.end() && found->second > 0)
            --found->second;
        else
            missing.push_back(int64_t(i) + 1);
    }
    for (int64_t number : missing) {
        const BaseTextLine& line = outcome.lines[size_t(number - 1)];
        if (told.Names(number) || told.Names(number + shift))
            continue;
        // A section told at its marker (one that is not known, or not read) is told with its lines.
        if (line.marker > 0 && line.marker != number && (told.Names(line.marker) || told.Names(line.marker + shift)))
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
                    auto found = back.find(WithoutEmptyLastFields(canonical));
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
        outcome.untold.push_back(number);
    }
    return outcome;
}

}  // namespace vek::test
