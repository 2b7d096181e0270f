// Told or identical: every line of every fixture base is changed by each hostile edit and each value
// of its field's kind in turn (one change of one line a file), the file is opened and saved, and
// every line that did not come back as written must have been told (ToldOrIdentical.h); what was
// saved must reopen to itself. Lines of one shape (section, kind, place, kinds of fields) meet each
// change once, so that the whole runs in about a minute and every shape of every fixture is met.
// Then the save roads: every reference mode, a save setup that reorders the dimensions, and the
// user codes of change stamps, each saved, reopened and compared with the base as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/ToldOrIdentical.h"
#include "files/basefiles/BaseFileSettings.h"
#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileType.h"
#include "files/setups/SaveSettings.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/numbers/StampCode.h"
#include "model/cards/Card.h"

namespace vek {
namespace {

using test::BaseFileForm;
using test::BaseTextLine;
using test::Has;
using test::KnownFaults;
using test::Silent;
using test::ScratchFolder;

std::string Shown(std::string text)
{
    for (char& c : text)
        c = c == '\t' ? ' ' : c == '\0' ? '@' : c;
    return text;
}

// Faults not excused; each row used counted.
std::vector<Silent> NotExcused(const std::vector<Silent>& found, const char* road, std::vector<int>& used)
{
    used.assign(KnownFaults().size(), 0);
    std::vector<std::set<std::string>> kinds(KnownFaults().size());
    std::vector<Silent> left;
    for (const Silent& silent : found) {
        bool excused = false;
        for (size_t i = 0; i < KnownFaults().size(); ++i) {
            if (std::strcmp(KnownFaults()[i].road, road) == 0 && KnownFaults()[i].matches(silent)) {
                ++used[i];
                excused = true;
                if (kinds[i].insert(silent.kind).second)
                    std::printf("  excused: %s: %s: %s\n", silent.kind.c_str(), silent.where.c_str(), Shown(silent.line).c_str());
            }
        }
        if (!excused)
            left.push_back(silent);
    }
    for (size_t i = 0; i < KnownFaults().size(); ++i) {
        if (std::strcmp(KnownFaults()[i].road, road) != 0)
            continue;
        if (used[size_t(i)] == 0)
            std::printf("known fault matches nothing here: %s\n", KnownFaults()[i].why);
        else
            std::printf("known fault (%d changes): %s\n", used[i], KnownFaults()[i].why);
    }
    return left;
}

// Every base text among the fixtures (with the UTF-8 mark or without) and the example; the bullet
// form of older versions is read by its own tests.
std::vector<std::filesystem::path> FixtureBases()
{
    std::vector<std::filesystem::path> paths;
    const std::filesystem::path source(VEK_SOURCE_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "tests" / "fixtures")) {
        if (!entry.is_regular_file() || Has(entry.path().string(), "/fuzz/"))
            continue;
        std::string start = ScratchFolder::ReadFileBytes(entry.path().string()).substr(0, 13);
        if (start.rfind("\xEF\xBB\xBF", 0) == 0)
            start.erase(0, 3);
        if (start.rfind("##VEK-Text", 0) == 0)
            paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    paths.push_back(source / "tools" / "examples" / "example.vkx");
    return paths;
}

std::string FixtureName(const std::filesystem::path& path)
{
    return path.parent_path().filename().string() + "/" + path.filename().string();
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
// edit that puts a NUL into a line (which the text form refuses), once for each kind of line.
TEST_F(ToldOrIdenticalTest, EveryHostileEditOfEveryLineIsToldOrComesBackAsWritten)
{
    std::set<std::string> tried;
    std::set<std::string> kinds;
    std::vector<Silent> found;
    size_t count = 0;
    const std::vector<std::filesystem::path> fixtures = FixtureBases();
    for (const std::filesystem::path& path : fixtures) {
        const std::string base = ScratchFolder::ReadFileBytes(path.string());
        const std::string name = FixtureName(path);
        std::set<std::string> own;
        for (BaseFileForm form : {BaseFileForm::text, BaseFileForm::container}) {
            test::ToldOrIdenticalOutcome whole = test::CheckToldOrIdentical(folder, base, form);
            EXPECT_FALSE(whole.refused) << name << ": " << (whole.told.empty() ? "" : whole.told.front());
            EXPECT_EQ(whole.unstable, "") << name;
            for (int64_t line : whole.untold)
                own.insert(whole.lines[size_t(line - 1)].text);
        }
        std::vector<test::Mutation> mutations;
        test::LineMutator(base).AddMutations(tried, mutations);
        count += mutations.size();
        for (const test::Mutation& mutation : mutations) {
            kinds.insert(mutation.kind);
            const bool nul = mutation.text.find('\0') != std::string::npos &&
                             tried.insert("container " + mutation.kind.substr(0, mutation.kind.rfind('|'))).second;
            for (BaseFileForm form : {BaseFileForm::text, BaseFileForm::container}) {
                if (form == BaseFileForm::container && !nul)
                    continue;
                const std::string road = form == BaseFileForm::text ? "vkx" : "vek";
                test::ToldOrIdenticalOutcome outcome = test::CheckToldOrIdentical(folder, mutation.text, form);
                const BaseTextLine& changed = outcome.lines[size_t(mutation.line - 1)];
                for (int64_t line : outcome.untold) {
                    const BaseTextLine& text = outcome.lines[size_t(line - 1)];
                    if (own.count(text.text) == 0)
                        found.push_back({road, mutation.kind, changed.section, text.text,
                                         name + " line " + std::to_string(line) + " (" + text.section + "|" +
                                             test::LineKind(text) + ")"});
                }
                if (!outcome.unstable.empty())
                    found.push_back({road, mutation.kind, changed.section, changed.text,
                                     name + " line " + std::to_string(mutation.line) +
                                         ", saved and reopened: " + outcome.unstable});
            }
        }
    }
    std::vector<int> used;
    const std::vector<Silent> left = NotExcused(found, "edit", used);
    // The measure: the kinds of change that were told or came back identical wherever met.
    std::set<std::string> silentKinds;
    for (const Silent& silent : found)
        silentKinds.insert(silent.kind);
    std::printf("told or identical: %zu of %zu kinds of change (%zu changes of %zu fixtures)\n",
                kinds.size() - silentKinds.size(), kinds.size(), count, fixtures.size());
    std::map<std::string, const Silent*> firstOfKind;
    for (const Silent& silent : left)
        firstOfKind.emplace(silent.road + " " + silent.kind, &silent);
    for (const auto& [kind, silent] : firstOfKind)
        ADD_FAILURE() << kind << ": " << silent->where << ": " << Shown(silent->line);
    EXPECT_GE(fixtures.size(), 30u);  // every text fixture was found
    EXPECT_GT(count, 10000u);         // and mutated
}

// An import setup's field definition in a spelling its reader takes to one value comes back in the
// writer's form, which the check must know (the fuzz entry stopped on the first two); one the reader
// does not take is told. Each row replaces one line of the text import's setups.
TEST_F(ToldOrIdenticalTest, ImportSetupFieldSpellingsComeBackInTheWritersFormOrAreTold)
{
    struct Row {
        const char* line;  // of the fixture
        const char* with;
        bool told;
    };
    const Row rows[] = {
        {"L2\tB8\tE11", "L2\tE8\tB11", false},         // the items of a part in any order
        {"LI\tF2", "LI\tT2403\tF1", false},
        {"LT\tF2\tS-\t+\tF3", "LT\tF2\t+45\tF3", false},  // "+" n adds character n to the suffix
        {"L3\tF4", "L3\tF4\t+\tS-", false},            // a part of only a suffix joins the one before
        {"LVA\tB12\tE21", "LV1\tE21\tB12", false},      // an old column digit is its letter
        {"L3\tF4", "LV2", false},                       // an empty column beyond the base's is left out
        {"L3\tF4", "L3\tF4\tF5", true},                 // a letter given twice in a part
    };
    const std::filesystem::path path = std::filesystem::path(VEK_SOURCE_DIR) / "tests" / "fixtures" / "textimport" / "setups.vkx";
    const test::LineMutator mutator(ScratchFolder::ReadFileBytes(path.string()));
    for (const Row& row : rows) {
        const auto& lines = mutator.Lines();
        const auto found = std::find_if(lines.begin(), lines.end(), [&row](const BaseTextLine& line) {
            return line.section == "ImportSetup" && line.text == row.line;
        });
        ASSERT_NE(found, lines.end()) << row.line;
        const test::ToldOrIdenticalOutcome outcome =
            test::CheckToldOrIdentical(folder, mutator.With(size_t(found - lines.begin()), {row.with}), BaseFileForm::text);
        EXPECT_FALSE(outcome.refused) << Shown(row.with);
        EXPECT_TRUE(outcome.untold.empty()) << Shown(row.with);
        EXPECT_EQ(outcome.unstable, "") << Shown(row.with);
        EXPECT_EQ(!outcome.told.empty(), row.told) << Shown(row.with);
    }
}

// --- The save roads ------------------------------------------------------------------------------------

// A save in the writer's own form: text, every dimension by code, in the dimensions' own order
// unless `order` moves them ("M" position, dimension, from 1).
std::string SavedByCode(Base& base, const ScratchFolder& folder, const std::vector<std::pair<int, int>>& order)
{
    std::unique_ptr<SaveSettings> settings = MakeSaveSettingsFromBase(base);
    settings->SetFormat(kSaveFormatText);
    for (int32_t d = 0; d <= base.DimsInUse(); ++d)
        settings->SetCardsReferenceMode(d, 0);
    for (const auto& [position, dimension] : order)
        settings->SetDimensionOrderEntry(position - 1, dimension - 1);
    if (!SaveBaseFile(base, FilePath(folder.Path("by-code.vkx")), settings.get()))
        return "not saved";
    ClearError();
    return folder.Read("by-code.vkx");
}

// A save road: the settings it saves with, and the order that puts the dimensions back (a save
// that moves one dimension to another's place swaps the two, so the same order again undoes it).
struct SaveRoad {
    std::string name;
    std::vector<std::string> options;
    std::vector<std::pair<int, int>> order;
};

std::vector<SaveRoad> SaveRoads(const Base& base)
{
    std::vector<SaveRoad> roads;
    for (char mode : {'C', 'H', 'T'}) {
        SaveRoad road{std::string("every dimension by ") + mode, {}, {}};
        for (int32_t d = 0; d <= base.DimsInUse(); ++d)
            road.options.push_back("C" + std::to_string(d + 1) + mode);
        roads.push_back(road);
        for (int32_t d = 0; d <= base.DimsInUse() && mode != 'C'; ++d)
            roads.push_back({"C" + std::to_string(d + 1) + mode, {"C" + std::to_string(d + 1) + mode}, {}});
    }
    if (base.DimsInUse() >= 2) {
        roads.push_back({"M2 3", {}, {{2, 3}}});
        roads.push_back({"M3 2", {}, {{3, 2}}});
        roads.push_back({"M2 3 by text", {"C2T", "C3T"}, {{2, 3}}});
    }
    return roads;
}

// The user codes a change stamp is given on the command line (`--user`): those the road takes are
// saved with every card stamped and must reopen as given; the others are refused where they are given.
const std::vector<std::string_view> kUserCodes = {"A", "ABC", "abc", " A", "A B", "A ", "1", "123", "-", "-A", "\u00e9", "\u00c5\u00e4"};

TEST_F(ToldOrIdenticalTest, EverySaveRoadReopensToTheSameData)
{
    std::vector<Silent> found;
    size_t roadsTried = 0;
    for (const std::filesystem::path& path : FixtureBases()) {
        const std::string name = FixtureName(path);
        ClearError();
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(path.string()), nullptr, kReadSkipCommands | kReadSkipOpenDirect | kOpenSecondCopy));
        ASSERT_NE(base, nullptr) << name;
        ClearError();
        const std::string before = SavedByCode(*base, folder, {});
        for (const SaveRoad& road : SaveRoads(*base)) {
            ++roadsTried;
            std::unique_ptr<SaveSettings> settings = MakeSaveSettingsFromBase(*base);
            settings->SetFormat(kSaveFormatText);
            for (const std::string& option : road.options)
                ASSERT_TRUE(settings->ApplyOption(option, nullptr)) << option;
            for (const auto& [position, dimension] : road.order)
                settings->SetDimensionOrderEntry(position - 1, dimension - 1);
            const FilePath saved(folder.Path("road.vkx"));
            test::MessageLog log;
            if (!SaveBaseFile(*base, saved, settings.get())) {
                ClearError();
                continue;  // refused, and told
            }
            std::unique_ptr<Base> reopened(OpenBaseFile(saved, nullptr, kReadSkipCommands | kReadSkipOpenDirect | kOpenSecondCopy));
            ClearError();
            const std::string after = reopened != nullptr ? SavedByCode(*reopened, folder, road.order) : "not reopened";
            if (const std::string difference = test::FirstDataDifference(before, after); !difference.empty())
                found.push_back({"save", road.name, "", difference, name});
        }
        if (base->CardCount() == 0)
            continue;
        for (std::string_view code : kUserCodes) {
            ++roadsTried;
            if (!IsUserCodeAsWritten(code))
                continue;  // refused where it is given (8601)
            std::unique_ptr<Base> stamped(OpenBaseFile(FilePath(path.string()), nullptr, kReadSkipCommands | kReadSkipOpenDirect | kOpenSecondCopy));
            ASSERT_NE(stamped, nullptr);
            StampedText stamp;
            stamp.timestamp = MakePackedTimestamp(2026, 12, 17, 0, 0);
            std::memcpy(stamp.code, code.data(), code.size());
            for (Card* card = stamped->FirstCard(); card != stamped->ChainEnd(); card = stamped->NextCard(card))
                ASSERT_GE(card->SetChangeStamp(stamp), 0);
            const std::string withStamps = SavedByCode(*stamped, folder, {});
            std::unique_ptr<Base> reopened(OpenBaseFile(FilePath(folder.Path("by-code.vkx")), nullptr, kReadSkipCommands | kReadSkipOpenDirect | kOpenSecondCopy));
            ClearError();
            const std::string after = reopened != nullptr ? SavedByCode(*reopened, folder, {}) : "not reopened";
            if (const std::string difference = test::FirstDataDifference(withStamps, after); !difference.empty())
                found.push_back({"save", "--user \"" + std::string(code) + "\"", "", difference, name});
        }
    }
    std::vector<int> used;
    const std::vector<Silent> left = NotExcused(found, "save", used);
    std::set<std::string> silentKinds;
    for (const Silent& silent : found)
        silentKinds.insert(silent.kind);
    std::printf("save roads that reopen to the same data: %zu of %zu tried, %zu kinds silent\n",
                roadsTried - found.size(), roadsTried, silentKinds.size());
    for (const Silent& silent : left)
        ADD_FAILURE() << silent.kind << ": " << silent.where << ": " << silent.line;
}

}  // namespace
}  // namespace vek
