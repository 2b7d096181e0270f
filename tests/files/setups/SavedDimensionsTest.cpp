// A save that names components by host code or by text, or that orders the dimensions otherwise
// ("M" lines of a save setup), writes the same data: reopened, every card line names the same
// components by dimension, and every template shows the same rows by the dimensions it named.
// Guards against two faults: host codes that were missing and texts that two components share were
// written as they stood, so a line lost its component or read back as another one; and a reordered
// save renumbered the selections but not the levels of components and component-functions
// templates nor the columns of lines templates, which then showed other dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisComputation.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFileSettings.h"
#include "files/basefiles/BaseFiles.h"
#include "files/format/BaseFileType.h"
#include "files/setups/SaveSettings.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/cards/Card.h"
#include "model/dimensions/Component.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"
#include "support/AnalysisResults.h"

namespace vek {
namespace {

// The example base with a second account of the text "Rent" that a line uses: by text the two
// cannot be told apart.
std::string ExampleWithSharedText()
{
    std::string bytes = test::ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx");
    const std::string account = "5460\tSmall tools\t5460\r";
    const std::string line = "L-12500\t0\tBank\t1930\r";
    bytes.insert(bytes.find(account) + account.size(), "5470\tRent\t5470\r");
    bytes.insert(bytes.find(line) + line.size(), "L0\t1\tStorage rent\t5470\r");
    return bytes;
}

std::string ComponentsFixture()
{
    return test::ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/components/components.vkx");
}

std::string CodeOf(const Base& base, uint32_t number)
{
    const Component* component = number >= kDimensionCount ? base.ComponentAt(number) : nullptr;
    return component != nullptr && component->code != nullptr ? component->code : "";
}

// Every line as its card, values, text and the code of its component in each dimension, the
// dimensions by name: the same however the file numbers them.
std::vector<std::string> CardLines(const Base& base)
{
    std::vector<std::string> names;
    for (int32_t d = 0; d <= base.DimsInUse(); ++d) {
        String name;
        base.DimensionPluralName(d, name);
        names.emplace_back(name.CStr());
    }
    std::vector<std::string> lines;
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        CardKey key;
        base.GetCardKey(card, key);
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                double values[kValueFieldCount] = {};
                base.GetLineValues(line, values);
                std::vector<std::string> named = {names[0] + "=" + CodeOf(base, uint32_t(group->key))};
                for (int32_t d = 1; d <= base.DimsInUse(); ++d)
                    named.push_back(names[size_t(d)] + "=" + CodeOf(base, base.GetLineComponent(line, d - 1)));
                std::sort(named.begin(), named.end());
                std::string text = std::to_string(key.date) + "-" + std::to_string(key.number);
                for (int32_t i = 0; i < base.ValueCount(); ++i)
                    text += " " + std::to_string(values[i]);
                const char* lineText = base.LineText(line);
                text += " " + std::string(lineText != nullptr ? lineText : "");
                for (const std::string& part : named)
                    text += " " + part;
                lines.push_back(text);
            }
        }
    }
    return lines;
}

// The rows of every template over the whole time, each row's cells in sorted order: a table shows
// its dimension columns in the order of the dimensions' numbers.
std::vector<std::string> TemplateRows(Base& base)
{
    std::vector<std::string> results;
    for (Template* node = base.Templates().Root().NextInTree(); node->Parent() != nullptr; node = node->NextInTree()) {
        std::unique_ptr<AnalysisComputation> computation = node->IsGroup() ? nullptr : MakeAnalysisComputation(*node);
        if (computation == nullptr)
            continue;
        computation->SetPeriod(AnalysisPeriod{});
        test::RecordingHost host;
        computation->Compute(host);
        test::CollectedRows rows;
        computation->ReadRows(rows);
        results.push_back(std::string(node->GetName() != nullptr ? node->GetName() : "") + " ended " +
                          std::to_string(int32_t(host.end)));
        for (const std::string& row : rows.rows) {
            std::vector<std::string> cells;
            size_t at = 0;
            for (size_t tab = row.find('\t'); tab != std::string::npos; at = tab + 1, tab = row.find('\t', at))
                cells.push_back(row.substr(at, tab - at));
            cells.push_back(row.substr(at));
            std::sort(cells.begin(), cells.end());
            std::string sorted;
            for (const std::string& cell : cells)
                sorted += cell + "|";
            results.push_back(sorted);
        }
    }
    ClearError();
    return results;
}

struct Saving {
    const char* name;
    char referenceLetter;              // every dimension's reference mode: "C", "H" or "T"
    std::vector<std::pair<int, int>> order;  // "M" position, dimension (1-based)
};

const Saving kSavings[] = {
    {"by code", 'C', {}},
    {"by host code", 'H', {}},
    {"by text", 'T', {}},
    {"second and third swapped", 'C', {{2, 3}, {3, 2}}},
    {"third moved to second", 'C', {{2, 3}}},
    {"fourth moved to second, by text", 'T', {{2, 4}}},
    {"fourth and second swapped, by host code", 'H', {{2, 4}, {4, 2}}},
};

TEST(SavedDimensionsTest, EveryReferenceModeAndDimensionOrderKeepsTheLinesAndTheTemplateRows)
{
    struct Fixture {
        const char* name;
        std::string bytes;
        bool textsNameAlone;  // every component a line uses has a text of its own
    } fixtures[] = {{"example", ExampleWithSharedText(), false}, {"components", ComponentsFixture(), true}};
    for (const Fixture& fixture : fixtures) {
        test::ScratchFolder scratch;
        ClearError();
        std::unique_ptr<Base> base(OpenBaseFile(FilePath(scratch.Write("base.vkx", fixture.bytes)), nullptr, kReadSkipOpenDirect));
        ASSERT_NE(base, nullptr) << fixture.name;
        ASSERT_GE(base->DimsInUse(), 3) << fixture.name;
        const std::vector<std::string> lines = CardLines(*base);
        const std::vector<std::string> rows = TemplateRows(*base);
        ASSERT_FALSE(lines.empty());
        for (const Saving& saving : kSavings) {
            SCOPED_TRACE(std::string(fixture.name) + ", " + saving.name);
            std::unique_ptr<SaveSettings> settings = MakeSaveSettingsFromBase(*base);
            settings->SetFormat(kSaveFormatText);
            for (int32_t d = 0; d <= base->DimsInUse(); ++d) {
                const std::string word = "C" + std::to_string(d + 1) + saving.referenceLetter;
                ASSERT_TRUE(settings->ApplyOption(word, nullptr));
            }
            for (const auto& [position, dimension] : saving.order)
                settings->SetDimensionOrderEntry(position - 1, dimension - 1);
            const std::string saved = scratch.Path(std::string(saving.name) + ".vkx");
            test::MessageLog log;
            ASSERT_TRUE(SaveBaseFile(*base, FilePath(saved), settings.get()));
            // Named by code where host codes or texts do not name every component alone (both
            // fixtures have dimensions without host codes): told once.
            const bool byCode = saving.referenceLetter == 'C' || (saving.referenceLetter == 'T' && fixture.textsNameAlone);
            EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), message::kCardsNamedByCode), byCode ? 0 : 1);
            std::unique_ptr<Base> reopened(OpenBaseFile(FilePath(saved), nullptr, kReadSkipOpenDirect));
            ASSERT_NE(reopened, nullptr);
            EXPECT_FALSE(std::count(log.codes.begin(), log.codes.end(), message::kImportTextUnknown) +
                         std::count(log.codes.begin(), log.codes.end(), message::kImportHostUnknown));
            EXPECT_EQ(CardLines(*reopened), lines);
            EXPECT_EQ(TemplateRows(*reopened), rows);
        }
    }
}

}  // namespace
}  // namespace vek
