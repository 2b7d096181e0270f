// Told or identical: every line of every fixture base is changed by each hostile edit in turn (one
// edit of one field of one line a file), the file is opened as text and as a block container and
// saved, and every line that did not come back as written must have been told (ToldOrIdentical.h).
// Each kind of change (section, kind of line, field, edit) is tried on its first line across the
// fixtures, so that the whole runs in seconds and a kind is still met wherever a fixture holds it.
#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/ToldOrIdentical.h"

namespace vek {
namespace {

using test::BaseFileForm;
using test::BaseTextLine;
using test::ScratchFolder;

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

std::string JoinFields(const std::vector<std::string>& fields)
{
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? "\t" : "") + fields[i];
    return line;
}

// An edit of one field (or of the whole line): the new line, or nothing where the edit does not
// change this one. Field -1 is the whole line.
struct HostileEdit {
    const char* name;
    bool wholeLine;
    std::function<bool(std::string& field)> apply;
};

bool HasDigit(const std::string& text)
{
    return text.find_first_of("0123456789") != std::string::npos;
}

const std::vector<HostileEdit>& HostileEdits()
{
    static const std::vector<HostileEdit> edits = {
        {"key in lower case", true,
         [](std::string& line) {
             std::string before = line;
             for (size_t i = 0; i < line.size() && line[i] != '\t'; ++i)
                 line[i] = char(std::tolower(static_cast<unsigned char>(line[i])));
             return line != before;
         }},
        {"a blank for a TAB", true,
         [](std::string& line) {
             size_t tab = line.find('\t');
             if (tab == std::string::npos)
                 return false;
             line[tab] = ' ';
             return true;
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
         [](std::string& field) { return !field.empty() && std::isalpha(static_cast<unsigned char>(field[0])) && field[0] != 'Q' && (field[0] = 'Q', true); }},
    };
    return edits;
}

// One mutated file: the text and the kind of change it stands for.
struct Mutation {
    std::string kind;
    std::string text;
    int64_t line;  // from 1
};

std::string JoinLines(const std::vector<BaseTextLine>& lines, size_t replaced, const std::vector<std::string>& with)
{
    std::string text = "\xEF\xBB\xBF";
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

// Every edit of every line, each kind of change only the first time it is met in `tried`.
void AddMutations(const std::string& base, std::set<std::string>& tried, std::vector<Mutation>& out)
{
    const std::vector<BaseTextLine> lines = test::SplitBaseText(base);
    for (size_t i = 0; i < lines.size(); ++i) {
        const BaseTextLine& line = lines[i];
        if (line.text.empty() || line.text.rfind("##VEK-Text", 0) == 0 || line.text == "##End")
            continue;
        const std::string prefix = line.section + "|" + test::LineKind(line) + "|";
        auto add = [&](const std::string& kind, std::vector<std::string> with) {
            // An edit that leaves nothing of the line removes it: that is no edit of the line.
            if (std::any_of(with.begin(), with.end(), [](const std::string& line) { return line.empty(); }))
                return;
            if (!tried.insert(prefix + kind).second)
                return;
            out.push_back({prefix + kind, JoinLines(lines, i, with), int64_t(i) + 1});
        };
        add("line given twice", {line.text, line.text});
        const std::vector<std::string> fields = SplitFields(line.text);
        for (const HostileEdit& edit : HostileEdits()) {
            if (edit.wholeLine) {
                std::string changed = line.text;
                if (edit.apply(changed))
                    add(edit.name, {changed});
                continue;
            }
            for (size_t f = 0; f < fields.size(); ++f) {
                std::vector<std::string> changed = fields;
                if (edit.apply(changed[f]))
                    add("field " + std::to_string(f) + " " + edit.name, {JoinFields(changed)});
            }
        }
        for (size_t f = 1; f < fields.size(); ++f) {
            std::vector<std::string> changed = fields;
            changed.erase(changed.begin() + long(f));
            add("field " + std::to_string(f) + " dropped", {JoinFields(changed)});
        }
    }
}

// Every base text among the fixtures and the example.
std::vector<std::filesystem::path> FixtureBases()
{
    std::vector<std::filesystem::path> paths;
    const std::filesystem::path source(VEK_SOURCE_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "tests" / "fixtures")) {
        if (entry.path().extension() == ".vkx" && entry.path().parent_path().filename() != "fuzz" &&
            entry.path().parent_path().parent_path().filename() != "fuzz")
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    paths.push_back(source / "tools" / "examples" / "example.vkx");
    return paths;
}

class ToldOrIdenticalTest : public ::testing::Test {
protected:
    void SetUp() override { ClearError(); }
    void TearDown() override
    {
        for (Base* base : test::OpenBases())
            delete base;
        ClearError();
    }

    ScratchFolder folder;
};

// Each fixture is read and saved first: the lines of its own that do not come back (a key written
// at its default, which the writer leaves out) are no edit's doing and are not looked at again.
// The container form is tried where it can differ from the text form: a whole fixture, and every
// edit that puts a NUL into a line (which the text form refuses).
TEST_F(ToldOrIdenticalTest, EveryHostileEditOfEveryLineIsToldOrComesBackAsWritten)
{
    std::set<std::string> tried;
    std::map<std::string, std::string> silent;
    size_t count = 0;
    for (const std::filesystem::path& path : FixtureBases()) {
        const std::string base = ScratchFolder::ReadFileBytes(path.string());
        if (base.rfind("\xEF\xBB\xBF##VEK-Text", 0) != 0)
            continue;  // the bullet form and other encodings are read by their own fixtures' tests
        const std::string name = path.filename().string();
        std::set<std::string> own;
        for (BaseFileForm form : {BaseFileForm::text, BaseFileForm::container}) {
            test::ToldOrIdenticalOutcome whole = test::CheckToldOrIdentical(folder, base, form);
            EXPECT_FALSE(whole.refused) << name << ": " << (whole.told.empty() ? "" : whole.told.front());
            for (int64_t line : whole.untold)
                own.insert(whole.lines[size_t(line - 1)].text);
        }
        std::vector<Mutation> mutations;
        AddMutations(base, tried, mutations);
        count += mutations.size();
        for (const Mutation& mutation : mutations) {
            // The container once for each kind of line, with a NUL in its first field that has one.
            const bool nul = mutation.text.find('\0') != std::string::npos &&
                             tried.insert("container " + mutation.kind.substr(0, mutation.kind.rfind('|'))).second;
            for (BaseFileForm form : {BaseFileForm::text, BaseFileForm::container}) {
                if (form == BaseFileForm::container && !nul)
                    continue;
                test::ToldOrIdenticalOutcome outcome = test::CheckToldOrIdentical(folder, mutation.text, form);
                for (int64_t line : outcome.untold) {
                    const BaseTextLine& text = outcome.lines[size_t(line - 1)];
                    if (own.count(text.text) != 0)
                        continue;
                    std::string shown = text.text;
                    for (char& c : shown)
                        c = c == '\t' ? ' ' : c == '\0' ? '@' : c;
                    silent.emplace((form == BaseFileForm::text ? "vkx " : "vek ") + mutation.kind,
                                   name + " line " + std::to_string(line) + " (" + text.section + "|" +
                                       test::LineKind(text) + ") " + shown);
                }
            }
        }
    }
    for (const auto& [kind, example] : silent)
        ADD_FAILURE() << kind << ": " << example;
    EXPECT_GT(count, 1000u);  // every fixture was read and mutated
}

}  // namespace
}  // namespace vek
