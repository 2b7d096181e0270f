// The catalogs compiled into the program: every language speaks for every number English has, and
// its texts keep what the program fills in or relies on (arguments, line breaks, the ellipsis of a
// command that opens a dialog, leading and trailing blanks).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/messages/LocalizedText.h"

namespace vek {
namespace {

constexpr int32_t kEnglish = 0;

// The arguments "@0".."@3" a text takes, sorted (a language may put them in another order).
std::string ArgumentsOf(std::string_view text)
{
    std::string found;
    for (size_t at = text.find('@'); at != std::string_view::npos && at + 1 < text.size(); at = text.find('@', at + 1)) {
        if (text[at + 1] >= '0' && text[at + 1] <= '3')
            found += text[at + 1];
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool EndsWithEllipsis(std::string_view text) { return text.ends_with("\xE2\x80\xA6"); }

class TextCatalogsTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(TextCatalogsTest, CoversEveryEnglishNumberAndKeepsWhatTheProgramFillsIn)
{
    const int32_t language = GetParam();
    const TextCatalog& texts = BuiltInTexts();
    const std::vector<int32_t> english = texts.Numbers(kEnglish);
    const std::vector<int32_t> own = texts.Numbers(language);
    ASSERT_FALSE(english.empty());

    std::vector<int32_t> missing;
    std::set_difference(english.begin(), english.end(), own.begin(), own.end(), std::back_inserter(missing));
    std::vector<int32_t> extra;
    std::set_difference(own.begin(), own.end(), english.begin(), english.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << LanguageName(language) << " lacks " << missing.size() << " texts, the first "
                                 << (missing.empty() ? 0 : missing.front());
    EXPECT_TRUE(extra.empty()) << LanguageName(language) << " has " << extra.size()
                               << " numbers English does not have, the first " << (extra.empty() ? 0 : extra.front());

    for (const int32_t number : english) {
        const std::string_view source = texts.Lookup(number, kEnglish);
        const char* found = texts.Lookup(number, language);
        if (found == nullptr)
            continue;  // counted above
        const std::string_view text = found;
        SCOPED_TRACE(std::string(LanguageName(language)) + " " + std::to_string(number) + ": " + found);
        EXPECT_EQ(source.empty(), text.empty());
        // A menu item that inserts a noun may take another of the noun's forms ("@1|Neu" for "New @0").
        const bool picksNounForm = ArgumentsOf(source) == "0" && text.find('|') != std::string_view::npos &&
                                   ArgumentsOf(text).size() == 1;
        if (!picksNounForm) {
            EXPECT_EQ(ArgumentsOf(source), ArgumentsOf(text));
        }
        EXPECT_EQ(std::count(source.begin(), source.end(), '\r'), std::count(text.begin(), text.end(), '\r'));
        EXPECT_EQ(EndsWithEllipsis(source), EndsWithEllipsis(text));
        if (!source.empty() && !text.empty()) {
            EXPECT_EQ(source.front() == ' ', text.front() == ' ');
            EXPECT_EQ(source.back() == ' ', text.back() == ' ');
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, TextCatalogsTest, ::testing::Range(1, kLanguageCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return std::string(LanguageCode(info.param)); });

}  // namespace
}  // namespace vek
