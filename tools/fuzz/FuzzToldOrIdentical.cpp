// The told-or-identical check over the fuzzer's inputs: a base text opened as a file and saved, in
// which every line that does not come back as written was told with its line (or the file
// refused). Inputs that are not UTF-8 are left to FuzzBaseFile: the reader decodes what is not
// UTF-8 by its own documented rules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "files/ToldOrIdentical.h"
#include "foundation/strings/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const vek::test::ScratchFolder folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size > 1 << 16 || !vek::Utf8IsValid(text))
        return 0;
    const vek::test::ToldOrIdenticalOutcome outcome =
        vek::test::CheckToldOrIdentical(folder, text, vek::test::BaseFileForm::text);
    for (int64_t line : outcome.untold) {
        const vek::test::BaseTextLine& text = outcome.lines[size_t(line - 1)];
        std::fprintf(stderr, "line %lld (%s|%s) changed with no word: %s\n", static_cast<long long>(line),
                     text.section.c_str(), vek::test::LineKind(text).c_str(), text.text.c_str());
        std::abort();
    }
    return 0;
}
