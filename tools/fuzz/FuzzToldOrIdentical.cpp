// The told-or-identical check over the fuzzer's inputs: a base text opened as a file and saved, in
// which every line that does not come back as written was told with its line (or the file
// refused), and what was saved reopens to itself. Each input is then met by one of the test's
// mutations of its lines (ToldOrIdentical.h), the one its bytes pick, and checked the same way.
// Inputs that are not UTF-8, or hold characters beyond U+FFFF, are left to FuzzBaseFile: the reader
// decodes them by its own documented rules.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/ToldOrIdentical.h"
#include "foundation/strings/Utf8.h"

namespace {

// `kind`: the mutation's kind of change, or empty for the input as it came.
void Check(const vek::test::ScratchFolder& folder, std::string_view text, const std::string& kind, const char* what)
{
    const vek::test::ToldOrIdenticalOutcome outcome =
        vek::test::CheckToldOrIdentical(folder, text, vek::test::BaseFileForm::text);
    // A fault of a class the test's table excuses (being mended) is passed over here too.
    // (A line of the input that a row excuses is excused whichever line the mutation changed.)
    auto excused = [&](const vek::test::BaseTextLine& line, const std::string& shown) {
        const std::string asInput = line.section + "|" + vek::test::LineKind(line) + "|input";
        for (const std::string& lineKind : {asInput, kind.empty() ? asInput : kind}) {
            if (vek::test::Excused({"vkx", lineKind, lineKind.substr(0, lineKind.find('|')), shown, what}, "edit"))
                return true;
        }
        return false;
    };
    for (int64_t line : outcome.untold) {
        const vek::test::BaseTextLine& changed = outcome.lines[size_t(line - 1)];
        if (excused(changed, changed.text))
            continue;
        std::fprintf(stderr, "%s: line %lld (%s|%s) changed with no word: %s\n", what, static_cast<long long>(line),
                     changed.section.c_str(), vek::test::LineKind(changed).c_str(), changed.text.c_str());
        std::abort();
    }
    if (!outcome.unstable.empty() && !(kind.empty() ? false : excused(outcome.lines.front(), outcome.unstable))) {
        std::fprintf(stderr, "%s: saved and reopened, the save changed: %s\n", what, outcome.unstable.c_str());
        std::abort();
    }
}

// Text the reader reads as it stands: UTF-8 of no character beyond U+FFFF (those, as bytes that are no
// UTF-8, it reads as U+FFFD by rule).
bool ReadAsItStands(std::string_view text)
{
    return vek::Utf8IsValid(text) && text.find_first_of("\xF0\xF1\xF2\xF3\xF4") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const vek::test::ScratchFolder folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size > 1 << 16 || !ReadAsItStands(text))
        return 0;
    Check(folder, text, std::string(), "the input");
    // The mutation the input's bytes pick (FNV-1a), so that one input always meets the same one.
    uint64_t pick = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
        pick = (pick ^ data[i]) * 1099511628211ull;
    // (A mutation inside a character leaves the text no UTF-8: that is FuzzBaseFile's too.)
    const std::optional<vek::test::Mutation> mutation = vek::test::LineMutator(text).Pick(pick);
    if (mutation && ReadAsItStands(mutation->text)) {
        const std::string what = "the input with " + mutation->kind + " at line " + std::to_string(mutation->line);
        Check(folder, mutation->text, mutation->kind, what.c_str());
    }
    return 0;
}
