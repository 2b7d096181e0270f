// Base64: the groups of three, the padding of the last group, and every byte value.
#include <gtest/gtest.h>

#include <string>

#include "foundation/strings/Base64.h"

namespace vek {
namespace {

TEST(Base64Test, EncodesGroupsAndPadsTheLast)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // Bytes above 127 are not sign-extended into the neighbouring characters.
        {std::string("\xFF\xFF\xFF", 3), "////"},
        {std::string("\x00\x10\x83", 3), "ABCD"},
        {std::string("\xFB\xFF", 2), "+/8="},
        {std::string("\x89PNG", 4), "iVBORw=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeBase64(c.bytes), c.text);
    }
}

TEST(Base64Test, FourCharactersForEveryThreeBytesOfAnyValue)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const std::string text = EncodeBase64(all);
    EXPECT_EQ(text.size(), (all.size() + 2) / 3 * 4);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
}

}  // namespace
}  // namespace vek
