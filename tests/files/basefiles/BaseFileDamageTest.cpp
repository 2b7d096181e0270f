// Damaged and foreign files: each is refused with a numbered message that names the file and the
// line, and nothing of it is left in the open bases; damage that loses nothing (a missing end, a
// section that belongs nowhere) is reported the same way and the rest of the file is loaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "files/BaseFileTestSupport.h"
#include "files/ToldOrIdentical.h"
#include "files/basefiles/BaseFiles.h"
#include "files/sections/BaseSectionReader.h"
#include "foundation/memory/BlockAllocator.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "model/dimensions/Dimension.h"
#include "model/selections/SubsetList.h"
#include "model/dates/TimeScale.h"
#include "platform/FilePath.h"
#include "platform/ForkByteFile.h"
#include "platform/WorkerThreads.h"


namespace vek {
namespace {

using test::ScratchFolder;
using test::TextBase;

// Whether the file opens despite the message (its damage is reported and what it holds is loaded).
// refused: nothing opens; loaded: the base opens, told; kept: a named object's line that is not read
// as written is told, the base opens, and its save writes the line back as it stood.
enum class Outcome { refused, loaded, kept };

struct DamageCase {
    const char* name;
    std::string bytes;
    int32_t message;
    int32_t line;
    Outcome outcome = Outcome::refused;
    const char* loadedCode = nullptr;  // loaded: a code of dimension 2 that the base holds; kept: the line
};

std::vector<DamageCase> DamageCases()
{
    std::string sie = "#FLAGGA 0\r\n#PROGRAM \"x\" 1\r\n#SIETYP 4\r\n";
    std::string binary;
    for (int i = 0; i < 600; ++i)
        binary += char((i * 7919 + 13) % 256);
    // A test's text base of ASCII lines in UTF-16 with its byte order mark.
    auto utf16 = [](const std::string& utf8Base, bool bigEndian) {
        std::string text = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : utf8Base.substr(3)) {
            text += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return text;
    };
    return {
        // Regression: a file without "##End" was refused, and the data it held could not be rescued.
        {"truncated in a section", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\tAlpha", "##Cards",
                                             "C240101-001\tFirst", "G", "L12.5\t\tA"}).substr(0, 77),
         message::kBaseFileIncomplete, 8, Outcome::loaded, "A"},
        {"no end section", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\tAlpha", ""}),
         message::kBaseFileIncomplete, 5, Outcome::loaded, "A"},
        {"line without amount", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "G", "L", "", "##End"}),
         message::kBaseFileDamaged, 6},
        {"card without key", TextBase({"##VEK-Text\t121122", "", "##Cards", "C\tTitle", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"line before any card", TextBase({"##VEK-Text\t121122", "", "##Cards", "L5", "", "##End"}),
         message::kBaseFileDamaged, 4},
        // Regression: a dimension section numbered outside 1-32 refused the whole file; it is skipped.
        {"dimension 40", TextBase({"##VEK-Text\t121122", "", "##Dimension\t40", "A\tAlpha", "", "##Dimension\t2",
                                   "B\tBeta", "", "##End"}), message::kDimensionOutOfRange, 3, Outcome::loaded, "B"},
        {"dimension 0", TextBase({"##VEK-Text\t121122", "", "##Dimension\t0", "##Dimension\t2", "B\tBeta", "##End"}),
         message::kDimensionOutOfRange, 3, Outcome::loaded, "B"},
        {"dimension import 33", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "B\tBeta", "", "##DimImport\t33",
                                          "A\tUTF-8", "", "##End"}), message::kDimensionOutOfRange, 6, Outcome::loaded, "B"},
        {"reference mode of dimension 33", TextBase({"##VEK-Text\t121122", "", "##Cards", "-DH\t33", "##End"}),
         message::kBaseFileDamaged, 4},
        {"25 amount columns", TextBase({"##VEK-Text\t121122", "", "##Cards", "-LN\t25", "##End"}),
         message::kBaseFileDamaged, 4},
        // Codes that start a section once their blanks are gone were refused here; the writer now
        // keeps them codes, and BaseFileRoundTripTest.TextsComeBackAsTheyWereOrAreReported reads them.
        // Regression: a NUL byte cut a text short where it stood, and the text saved differently each time.
        {"NUL byte", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "-N\tAccount\tA " + std::string(3, '\0') + "ccounts",
                               "", "##End"}), message::kBaseFileDamaged, 4},
        // Regression: in a UTF-16 base a NUL character was read, and cut a name, a label or a web
        // user's password short where it stood; the save wrote the shorter text in silence.
        {"NUL character in UTF-16", utf16(TextBase({"##VEK-Text\t121122", "", "##Dimension\t2",
                                                    std::string("-N\tAccount\tA\0ccounts", 20), "", "##End"}), false),
         message::kBaseFileDamaged, 4},
        {"NUL character in UTF-16, big-endian",
         utf16(TextBase({"##VEK-Text\t121122", "", "##TimeScale\tQuarters", std::string("240101-1\tQ\0" "1", 12),
                         "", "##WebUsers", std::string("U\tanna\tsec\0ret", 14), "##End"}), true),
         message::kBaseFileDamaged, 4},
        // Fault 3: amounts that are no finite number were stored as infinity ("1e309", "inf") or read
        // as 0 ("NaN"); the file is refused, naming the line and the amount.
        {"amount beyond a double", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "G", "L1e309", "",
                                             "##End"}), message::kBaseAmountNotFinite, 6},
        {"amount inf", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "G", "L5", "L-inf\t\tA", "",
                                 "##End"}), message::kBaseAmountNotFinite, 7},
        {"NaN in the second column", TextBase({"##VEK-Text\t121122", "", "##Cards", "-LN\t2", "C240101-001", "G",
                                               "L1\tNaN", "", "##End"}), message::kBaseAmountNotFinite, 7},
        // Regression: a code with a blank was looked up without it, and the line moved to that
        // component ("19 10" to 1910): a code is read as written or the file refused, in the
        // group's reference as in a line's.
        {"code with a blank", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "1910\tCash", "##Cards",
                                        "C240101-001", "G", "L5\t\t19 10", "", "##End"}),
         message::kCardCodeWithBlank, 8},
        {"group code with a blank", TextBase({"##VEK-Text\t121122", "", "##Dimension\t1", "AB\tAlpha", "##Cards",
                                              "C240101-001", "GA B", "L5", "", "##End"}),
         message::kCardCodeWithBlank, 7},
        // Regression: finite amounts near the largest double were read, then their sums overflowed and
        // the components analysis left them out in silence (wrong totals); they are refused as well.
        {"amount too large to be summed", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "G", "L1",
                                                    "L-1.5e305", "", "##End"}), message::kBaseAmountTooLarge, 7},
        // Regression: a field after "##End" was passed over.
        {"field after the end", TextBase({"##VEK-Text\t121122", "", "##End\tx"}), message::kBaseFileDamaged, 3},
        // Regression: a subset's selection line before any "VN" line had no selection to go to.
        {"subset line before its selection", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "Vk\t240101", "F\tA",
                                                       "##End"}), message::kSubsetLineWithoutSelection, 4},
        {"subset line after a deletion before any selection", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "V-",
                                                                        "Vc\t2401\tABC", "##End"}),
         message::kSubsetLineWithoutSelection, 5},
        {"subset pattern nested too deep", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA",
                                                     "Vk\t" + std::string(200, '(') + "240101", "##End"}),
         message::kSubsetPatternRefused, 5},
        // Regression: a stamp condition's date that gives no time was dropped, and the condition passed
        // every stamp; a subset's line that the save would write otherwise, or not at all, went in
        // silence (an unknown key, a key given twice, a selection named twice, a number clamped, a
        // value field by its digit, a condition that cannot be read, bad UTF-8 bytes).
        {"subset stamp date march", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "Vc\tmarch\tABC",
                                              "##End"}), message::kSubsetStampNotTime, 5},
        {"subset stamp date 2403|abc", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "Vm\t2403|abc",
                                                 "##End"}), message::kSubsetStampNotTime, 5},
        // A subset's line that is not read as written is kept (and the subset admits nothing).
        {"subset key unknown", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "Vq\t1", "##End"}),
         message::kLineKeptNotRead, 5, Outcome::kept, "Vq\t1"},
        {"subset line of no key", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "xq", "##End"}),
         message::kLineKeptNotRead, 4, Outcome::kept, "xq"},
        {"subset notes twice", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "N\ta", "N\tb", "##End"}),
         message::kLineKeptNotRead, 5, Outcome::kept, "N\tb"},
        {"subset selection named twice", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "Vk\t2401",
                                                   "VN\ta", "##End"}), message::kLineKeptNotRead, 6, Outcome::kept, "VN\ta"},
        {"subset selection key twice", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "VL\tx", "VL\ty",
                                                 "##End"}), message::kLineKeptNotRead, 6, Outcome::kept, "VL\ty"},
        {"subset field left over", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "VD2\t1910\tx",
                                             "##End"}), message::kLineKeptNotRead, 5, Outcome::kept, "VD2\t1910\tx"},
        {"subset view pair out of range", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "xp\t99999999999\t20",
                                                    "##End"}), message::kLineKeptNotRead, 4, Outcome::kept, "xp\t99999999999\t20"},
        {"subset value field by its digit", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "VV1\t>5",
                                                      "##End"}), message::kLineKeptNotRead, 5, Outcome::kept, "VV1\t>5"},
        {"subset value condition 12x5", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "VVA\t>12x5",
                                                  "##End"}), message::kLineKeptNotRead, 5, Outcome::kept, "VVA\t>12x5"},
        {"subset dates 24010", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA", "VC\t24010\t240131",
                                         "##End"}), message::kLineKeptNotRead, 5, Outcome::kept, "VC\t24010\t240131"},
        {"subset bad UTF-8 bytes", TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA",
                                             "Vk\t2401\xE2\x80\xA6\xE2x\x80\xA6" "2412", "##End"}),
         message::kLineKeptNotRead, 5, Outcome::kept, "Vk\t2401\xE2\x80\xA6"},
        // Regression: base options and a header version that are not as written were taken as others
        // ("CN 99" as 9, "CD 2 x" as "CD 2 2", "##VEK-Text 999999" saved as today's version).
        {"card number width 99", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t99", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"decimals letter x", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CD\t2\tx", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"decimals of two letters", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CD\t22", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"code case letter Q", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t3", "DQ", "", "##End"}),
         message::kBaseFileDamaged, 5},
        // Regression: lines that a reader took otherwise than written, or dropped, were saved so in
        // silence. A card line of an unknown kind left its card summing to something else.
        {"card line of an unknown kind", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "G",
                                                   "L12500", "l12500\tRent", "", "##End"}),
         message::kBaseFileDamaged, 7},
        {"group line in lower case", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "gNB", "", "##End"}),
         message::kBaseFileDamaged, 5},
        {"notes stamp of month 13", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "N2413011200ABC\tx",
                                              "", "##End"}), message::kBaseFileDamaged, 5},
        {"stamp code of four letters", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001",
                                                 "S2401011200ABCD", "", "##End"}), message::kBaseFileDamaged, 5},
        {"base option key unknown", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "cn\t3", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"base option given twice", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t3", "CN\t4", "", "##End"}),
         message::kBaseFileDamaged, 5},
        {"reference date 240230", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "R\t240230", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"reference date abc", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t3", "R\tabc", "", "##End"}),
         message::kBaseFileDamaged, 5},
        {"caption of 64 bytes", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CT\t" + std::string(64, 'c'), "",
                                          "##End"}), message::kBaseFileDamaged, 4},
        {"component code twice", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "1910\tCash", "1910\tBank",
                                           "", "##End"}), message::kBaseFileDamaged, 5},
        {"component without its code", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "\tCash", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"component code with a blank", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "15 10\tCash", "",
                                                  "##End"}), message::kBaseFileDamaged, 4},
        {"dimension option unknown", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "-ZZ\t1", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"dimension names without a field", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "-N", "", "##End"}),
         message::kBaseFileDamaged, 4},
        // Each of these was taken in silence and came back otherwise, or not at all, at the next save.
        {"section marker with more to its name", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\tAlpha",
                                                          "##BaseOptionsd", "CN\t3", "##End"}),
         message::kUnknownSection, 5, Outcome::loaded, "A"},
        {"line outside any section", TextBase({"##VEK-Text\t121122", "stray", "##End"}), message::kBaseFileDamaged, 2},
        {"dimension names given twice", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "-N\tA\tAs",
                                                  "-N\tB\tBs", "", "##End"}), message::kBaseFileDamaged, 5},
        // Regression: it was a component "-C", and the option it set was lost.
        {"dimension option after a blank", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", " -C\tU",
                                                     "A\tAlpha", "", "##End"}), message::kBaseFileDamaged, 4},
        {"options ended before a code without a dash", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "--",
                                                                 "A\tAlpha", "", "##End"}), message::kBaseFileDamaged, 4},
        {"code index smaller than its components", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "-EC\t1",
                                                             "A\tAlpha", "B\tBeta", "C\tGamma", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"column widths of 0", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "-W\t0", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"card title with a field after it", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001\tTitle\tx",
                                                       "G", "L5", "", "##End"}), message::kBaseFileDamaged, 4},
        // The fields past those a line is first taken apart into (an "L" line's most) are looked at too.
        {"card title with a field far after it", TextBase({"##VEK-Text\t121122", "", "##Cards",
                                                           "C240101-001\tTitle" + std::string(40, '\t') + "x", "G",
                                                           "L5", "", "##End"}), message::kBaseFileDamaged, 4},
        {"group line with a field after it", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001\tTitle",
                                                       "G\t \tx", "L5", "", "##End"}), message::kBaseFileDamaged, 5},
        {"group given twice in a card", TextBase({"##VEK-Text\t121122", "", "##Dimension\t1", "A\tAlpha", "",
                                                  "##Cards", "C240101-001", "GA", "L5", "GA", "L6", "", "##End"}),
         message::kBaseFileDamaged, 10},
        {"group without lines", TextBase({"##VEK-Text\t121122", "", "##Dimension\t1", "A\tAlpha", "", "##Cards",
                                          "C240101-001", "GA", "C240102-001", "G", "L5", "", "##End"}),
         message::kBaseFileDamaged, 8},
        {"notes given twice", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "N2401011200ABC\tx",
                                        "N2401011200ABC\ty", "G", "L5", "", "##End"}), message::kBaseFileDamaged, 6},
        {"notes line without notes", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "N2401011200ABC",
                                               "G", "L5", "", "##End"}), message::kBaseFileDamaged, 5},
        {"column count given twice", TextBase({"##VEK-Text\t121122", "", "##Cards", "-LN\t2", "-LN\t2", "##End"}),
         message::kBaseFileDamaged, 5},
        // Regression: lines read in fewer columns than the base has were saved with a 0 more, a field
        // after the last dimension's was dropped, and reference modes the writer does not write
        // (between cards, twice, for a dimension with no component) were dropped or held for other
        // lines.
        {"column count below the base's", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "LN\t3", "",
                                                    "##Cards", "-LN\t2", "C240101-001", "G", "L1\t2", "",
                                                    "##End"}), message::kBaseFileDamaged, 7},
        {"lines read before the options give more columns", TextBase({"##VEK-Text\t121122", "", "##Cards",
                                                                      "C240101-001", "G", "L1\t2", "",
                                                                      "##BaseOptions", "LN\t2", "", "##End"}),
         message::kBaseFileDamaged, 3},
        {"line with a field after the last dimension's", TextBase({"##VEK-Text\t121122", "", "##Cards",
                                                                   "C240101-001", "G",
                                                                   "L1" + std::string(33, '\t') + "X", "", "##End"}),
         message::kBaseFileDamaged, 6},
        {"reference mode between cards", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\tAlpha\tHA", "",
                                                   "##Cards", "C240101-001", "G", "L1\t\tA", "-DH\t2",
                                                   "C240101-002", "G", "L2\t\tHA", "", "##End"}),
         message::kBaseFileDamaged, 10},
        {"reference mode of a dimension twice", TextBase({"##VEK-Text\t121122", "", "##Cards", "-DH\t2", "-DT\t2",
                                                          "", "##End"}), message::kBaseFileDamaged, 5},
        {"options of a cards section without cards", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2",
                                                               "A\tAlpha", "", "##Cards", "-DC\t3", "-LN\t2", "",
                                                               "##End"}), message::kBaseFileDamaged, 8},
        {"reference mode of a dimension with no component", TextBase({"##VEK-Text\t121122", "", "##Cards",
                                                                      "-DH\t5", "", "C240101-001", "G", "L1", "",
                                                                      "##End"}), message::kBaseFileDamaged, 4},
        // Regression: a second section of a kind the base reads once was merged into the first.
        {"cards section twice", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "G", "L1", "",
                                          "##Cards", "C240102-001", "G", "L2", "", "##End"}),
         message::kBaseFileDamaged, 8},
        {"dimension section twice", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\tAlpha", "",
                                              "##Dimension\t2", "B\tBeta", "", "##End"}), message::kBaseFileDamaged, 6},
        {"base options section twice", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t3", "",
                                                 "##BaseOptions", "LH", "", "##End"}), message::kBaseFileDamaged, 6},
        // Regression: the header after a blank was read as a line of the template before it, and the
        // lines after it were merged into that template.
        {"template header after a blank", TextBase({"##VEK-Text\t121122", "", "##Templates", "#C\tSales", "xM\t120",
                                                    " #L\tLines", "", "##End"}), message::kBaseFileDamaged, 6},
        {"templates section twice", TextBase({"##VEK-Text\t121122", "", "##Templates", "#C\tSales", "",
                                              "##Templates", "#L\tLines", "", "##End"}), message::kBaseFileDamaged, 6},
        {"defaults section twice", TextBase({"##VEK-Text\t121122", "", "##Defaults", "#C", "xM\t120", "",
                                             "##Defaults", "#L", "", "##End"}), message::kBaseFileDamaged, 7},
        {"dimension import section twice", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "B\tBeta", "",
                                                     "##DimImport\t2", "MI", "", "##DimImport\t2", "MI", "",
                                                     "##End"}), message::kBaseFileDamaged, 9},
        {"source line of a card given twice", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "LH", "", "##Cards",
                                                        "C240101-001", "G", "L5", "H\ta.txt\t3", "H\ta.txt\t4", "",
                                                        "##End"}), message::kBaseFileDamaged, 11},
        {"source number with a leading zero", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "LH", "", "##Cards",
                                                        "C240101-001", "G", "L5", "H\ta.txt\t03", "", "##End"}),
         message::kBaseFileDamaged, 10},
        {"time-scale start twice", TextBase({"##VEK-Text\t121122", "", "##TimeScale\tQ", "240101-1\tQ1",
                                             "240101-1\tQ2", "", "##End"}), message::kLineKeptNotRead, 5, Outcome::kept, "240101-1\tQ2"},
        // Regression: a start was measured against the width of the base options read so far, so a
        // file whose "##BaseOptions" come after its time scale read otherwise once saved.
        {"time-scale start wider than the options after it", TextBase({"##VEK-Text\t121122", "", "##TimeScale\tQ",
                                                                       "240101-11\tQ1", "", "##BaseOptions", "CN\t1",
                                                                       "", "##End"}),
         message::kLineKeptNotRead, 4, Outcome::kept, "240101-11\tQ1"},
        {"time-scale period without a start", TextBase({"##VEK-Text\t121122", "", "##TimeScale\tQ", "\tQ1", "",
                                                        "##End"}), message::kLineKeptNotRead, 4, Outcome::kept, "\tQ1"},
        {"time scale without a name", TextBase({"##VEK-Text\t121122", "", "##TimeScale\t", "240101-1\tQ1", "",
                                                "##End"}), message::kBaseFileDamaged, 3},
        {"macro flag A?", TextBase({"##VEK-Text\t121122", "", "##Macro\tM", "M\tsave", "A?", "", "##End"}),
         message::kLineKeptNotRead, 5, Outcome::kept, "A?"},
        {"two macros of one name", TextBase({"##VEK-Text\t121122", "", "##Macro\tM", "M\tsave", "", "##Macro\tm",
                                             "M\tquit", "", "##End"}), message::kBaseFileDamaged, 6},
        // Regression: the second was read into the first, and one of the two was lost at the save.
        {"two import setups of one name in other cases", TextBase({"##VEK-Text\t121122", "", "##ImportSetup\t\xC3\x85r",
                                                                    "L2\tF1", "", "##ImportSetup\t\xC3\xA5r", "L2\tF2",
                                                                    "", "##End"}), message::kBaseFileDamaged, 6},
        {"save setup key given twice", TextBase({"##VEK-Text\t121122", "", "##SaveSetup\tS", "SP-", "FT", "SP-", "",
                                                 "##End"}), message::kLineKeptNotRead, 6, Outcome::kept, "SP-"},
        // Regression: values of the base's own sections that the writer never writes were completed,
        // raised or dropped, and the save wrote another line in silence.
        {"card number width empty", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"card number width 03", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t03", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"card number width 0", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t0", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"card number width the cards raise", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t2", "",
                                                        "##Cards", "C240101-100", "G", "L5", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"decimals field empty", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CD\t\t2", "LN\t2", "",
                                           "##End"}), message::kBaseFileDamaged, 4},
        {"decimals for fewer columns", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CD\t2", "LN\t2", "",
                                                 "##End"}), message::kBaseFileDamaged, 4},
        {"titles for more columns", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "LV\tA\tB", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"amount columns the cards raise", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CD\t2\t2",
                                                     "LN\t2", "", "##Cards", "-LN\t3", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"caption empty", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CT\t", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"base option line without its key", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "\t3", "",
                                                       "##End"}), message::kBaseFileDamaged, 4},
        {"reference date empty", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "R", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"reference date Month-", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "R\tMonth-", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"reference date mon-1", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "R\tmon-1", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"reference date with its open end", TextBase({"##VEK-Text\t121122", "", "##BaseOptions",
                                                       "R\t240101-2147483647", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"character row empty", TextBase({"##VEK-Text\t121122", "", "##Characters", "U", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"character line without its key", TextBase({"##VEK-Text\t121122", "", "##Characters", "\tx", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"macro commands and a field more", TextBase({"##VEK-Text\t121122", "", "##Macro\tM", "M\tsave\tx", "",
                                                      "##End"}), message::kLineKeptNotRead, 4, Outcome::kept, "M\tsave\tx"},
        {"macro line without its key", TextBase({"##VEK-Text\t121122", "", "##Macro\tM", "\tsave", "", "##End"}),
         message::kLineKeptNotRead, 4, Outcome::kept, "\tsave"},
        {"time-scale start without its number", TextBase({"##VEK-Text\t121122", "", "##TimeScale\tQ", "240101-\tQ1",
                                                          "", "##End"}), message::kLineKeptNotRead, 4, Outcome::kept, "240101-\tQ1"},
        {"protection line unknown", TextBase({"##VEK-Text\t121122", "", "##Protection\tpw", "Z\tx", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"authorization code in lower case", TextBase({"##VEK-Text\t121122", "", "##Protection\tpw",
                                                       "A\tanna\t\tab12s345", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"authorization user with a blank after", TextBase({"##VEK-Text\t121122", "", "##Protection\tpw",
                                                            "A\tanna \thost\tAB12S345", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"authorization empty", TextBase({"##VEK-Text\t121122", "", "##Protection\tpw", "A", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"template key unknown", TextBase({"##VEK-Text\t121122", "", "##Templates", "#T\tMonthly",
                                           "k\t240101\t241231", "", "##End"}), message::kLineKeptNotRead, 5, Outcome::kept, "k\t240101\t241231"},
        {"two templates of one name", TextBase({"##VEK-Text\t121122", "", "##Templates", "#L\tSales", "#L\tsales",
                                                "", "##End"}), message::kBaseFileDamaged, 5},
        {"two templates of one name and two kinds", TextBase({"##VEK-Text\t121122", "", "##Templates",
                                                             "#L\tSales by card", "#C\tSales by card", "", "##End"}),
         message::kBaseFileDamaged, 5},
        {"template without a name", TextBase({"##VEK-Text\t121122", "", "##Templates", "#C\t", "xo", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"template path written otherwise", TextBase({"##VEK-Text\t121122", "", "##Templates", "#C\tReports:Sales",
                                                      "", "##End"}), message::kBaseFileDamaged, 4},
        {"template header with a field after its path", TextBase({"##VEK-Text\t121122", "", "##Templates",
                                                                  "#C\tSales\tx9", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"template key given twice", TextBase({"##VEK-Text\t121122", "", "##Templates", "#C\tSales", "xM\t120",
                                               "xM\t80", "", "##End"}), message::kLineKeptNotRead, 6, Outcome::kept, "xM\t80"},
        {"template key with a field left over", TextBase({"##VEK-Text\t121122", "", "##Templates", "#C\tSales",
                                                          "xo\tx9", "", "##End"}), message::kLineKeptNotRead, 5, Outcome::kept, "xo\tx9"},
        {"template line before the first definition", TextBase({"##VEK-Text\t121122", "", "##Templates", "xo",
                                                                "#C\tSales", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"defaults of one kind twice", TextBase({"##VEK-Text\t121122", "", "##Defaults", "#C", "xM\t120", "#C",
                                                 "xE\t3", "", "##End"}), message::kBaseFileDamaged, 6},
        {"defaults with a name", TextBase({"##VEK-Text\t121122", "", "##Defaults", "#C\tSales", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"defaults of no kind", TextBase({"##VEK-Text\t121122", "", "##Defaults", "#c", "xo", "", "##End"}),
         message::kBaseFileDamaged, 4},
        {"character key unknown", TextBase({"##VEK-Text\t121122", "", "##Characters", "E\tUTF-9", "", "##End"}),
         message::kBaseFileDamaged, 4},
        // Regression: the second component was made without its host code, which the save lost.
        {"host code given twice", TextBase({"##VEK-Text\t121122", "", "##Dimension\t1", "-EH\t10",
                                            "A\tOne\tH1", "B\tTwo\tH1", "", "##End"}), message::kBaseFileDamaged, 6},
        // Regression: the field after a bare "##" was lost in silence.
        {"field after a bare marker", TextBase({"##VEK-Text\t121122", "", "##\tF3", "", "##End"}),
         message::kBaseFileDamaged, 3},
        // Regression: the name was kept without its control character, in silence.
        {"time scale named with a control character", TextBase({"##VEK-Text\t121122", "", "##TimeScale\tQ\x01",
                                                              "240101-1\tQ1", "", "##End"}), message::kBaseFileDamaged, 3},
        {"header version 999999", TextBase({"##VEK-Text\t999999", "", "##End"}), message::kDamagedBase, 1},
        {"empty file", "", message::kNotABase, 1},
        {"garbage bytes", binary, message::kNotABase, 1},
        {"garbage with a base mark", "\x01\x02#VEK\x7f\x80garbage" + binary, message::kDamagedBase, 1},
        {"comma-separated text", "account,amount\r\n1910,12.50\r\n", message::kNotABase, 1},
        {"base too old", TextBase({"##VEK-Text\t950101", "##End"}), message::kBaseTooOld, 1},
        {"base text on line 3", TextBase({"", "", "##VEK-Text\t960101", "##End"}), message::kBaseTooOld, 3},
        // XML input files are read now (XmlInterfaceTest); a container of a variant no version wrote
        // is the kind that stays unreadable.
        {"container of an unknown variant", std::string("\x05\x13Uxe121122omQ") + "Z6" + std::string(40, '\0'),
         message::kKindNotReadable, 1},
        {"block container of zeros", std::string("\x05\x13Uxe121122om") + "NZ6" + std::string(40, '\0'), message::kDamagedBase, 1},
    };
}

class BaseFileDamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearError();
        bystander = std::make_unique<Base>(FilePath(folder.Path("open.vkx")), 0);
        bystander->AddComponent(1, "KEEP", "Kept", nullptr);
    }
    void TearDown() override
    {
        bystander.reset();
        ClearError();
    }

    ScratchFolder folder;
    std::unique_ptr<Base> bystander;
};

TEST_F(BaseFileDamageTest, DamagedFilesAreRefusedByNumberFileAndLine)
{
    for (const DamageCase& damage : DamageCases()) {
        SCOPED_TRACE(damage.name);
        std::string path = folder.Write("damaged file.vkx", damage.bytes);
        std::vector<Base*> before = test::OpenBases();
        test::MessageLog messages;
        std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), nullptr, 0));
        if (damage.outcome == Outcome::refused) {
            EXPECT_EQ(opened, nullptr);
            EXPECT_EQ(test::OpenBases(), before);
        } else if (damage.outcome == Outcome::kept) {
            ASSERT_NE(opened, nullptr);
            std::string saved;
            ASSERT_TRUE(test::ReadAndWriteText(damage.bytes, saved));
            // (Bytes that are no UTF-8 are read as U+FFFD: the line comes back from there on so.)
            EXPECT_NE(saved.find(std::string("\r") + damage.loadedCode), std::string::npos) << saved;
        } else {
            ASSERT_NE(opened, nullptr);
            EXPECT_NE(opened->GetDimension(1).FindByCode(damage.loadedCode), nullptr);
        }
        // (A kept line is told again by the read the save check makes.)
        // (A kept line is told again by the read the save check makes; a refused file tells its other
        // lines that cannot be read before the one it is refused for.)
        if (damage.outcome == Outcome::kept) {
            ASSERT_GE(messages.codes.size(), 2u);
        } else {
            ASSERT_GE(messages.codes.size(), 1u);
            while (messages.codes.size() > 1 && messages.codes[0] == message::kLineNotRead) {
                messages.codes.erase(messages.codes.begin());
                messages.texts.erase(messages.texts.begin());
            }
            ASSERT_EQ(messages.codes.size(), 1u);
        }
        EXPECT_EQ(messages.codes[0], damage.message);
        EXPECT_NE(messages.texts[0].find("damaged file.vkx"), std::string::npos) << messages.texts[0];
        EXPECT_NE(messages.texts[0].find((damage.outcome == Outcome::kept ? "Line " : "line ") +
                                         std::to_string(damage.line)),
                  std::string::npos)
            << messages.texts[0];
        EXPECT_FALSE(IsErrorPending());
    }
}

// Regression: one open told one line not read as written, never its key or why, so that finding
// every such line of a setup took an open each. The first lines are told one by one, the rest listed
// in one message by line and key, with their count; each is kept, and the base opens.
TEST_F(BaseFileDamageTest, EveryLineNotReadIsToldByLineAndKeyWithinABound)
{
    std::string text = TextBase({"##VEK-Text\t121122", "", "##Subset\tX", "VN\tA"});
    for (int32_t i = 1; i <= 8; ++i)
        text += "q" + std::to_string(i) + "\r";
    text += "##End\r";
    test::MessageLog messages;
    std::unique_ptr<Base> opened(OpenBaseFile(FilePath(folder.Write("many.vkx", text)), nullptr, 0));
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(messages.codes.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(messages.codes[i], message::kLineKeptNotRead);
        EXPECT_NE(messages.texts[i].find("Line " + std::to_string(i + 5) + " "), std::string::npos) << messages.texts[i];
        EXPECT_NE(messages.texts[i].find("its key is not known here (“q" + std::to_string(i + 1) + "”)"),
                  std::string::npos)
            << messages.texts[i];
    }
    EXPECT_EQ(messages.codes[5], message::kLinesNotReadMore);
    EXPECT_NE(messages.texts[5].find("3 more lines"), std::string::npos) << messages.texts[5];
    EXPECT_NE(messages.texts[5].find("lines 10 (q6), 11 (q7), 12 (q8)."), std::string::npos) << messages.texts[5];
    std::string saved;
    ASSERT_TRUE(test::ReadAndWriteText(text, saved));
    EXPECT_NE(saved.find("VN\tA\rq1\rq2\rq3\rq4\rq5\rq6\rq7\rq8\r"), std::string::npos) << saved;
}

// Lines after "##End" are no part of the base: told once, by the line of "##End", the base opened
// without them. Regression: a save dropped them with no word.
TEST_F(BaseFileDamageTest, LinesAfterTheEndAreToldByItsLine)
{
    const std::string text = TextBase({"##VEK-Text\t121122", "", "##End", "", "##Dimension\t2", "1910\tCash"});
    test::MessageLog messages;
    std::unique_ptr<Base> opened(OpenBaseFile(FilePath(folder.Write("after.vkx", text)), nullptr, 0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->CountComponents(1), 0);
    ASSERT_EQ(messages.codes, std::vector<int32_t>{message::kLinesAfterEnd});
    EXPECT_NE(messages.texts[0].find("ends at line 3 "), std::string::npos) << messages.texts[0];
}

// A key stated at what the writer leaves out, then given again, in each kind of object that keeps
// the second: the second, kept alone, was the first at the next open, where it set what the first
// had not (a factor of 100, a formula) or was lost. Both lines are told and kept in their order, and
// the save reopens to the same bytes.
TEST_F(BaseFileDamageTest, AKeyLeftOutAtItsDefaultAndGivenAgainKeepsBothLines)
{
    struct Case {
        const char* name;
        std::string text;
        const char* kept;  // both lines, as the save writes them
    };
    const Case cases[] = {
        {"template", TextBase({"##VEK-Text\t121122", "", "##Templates", "#C\tSales", "S\tS", "S\tAA", "", "##End"}),
         "S\tS\rS\tAA\r"},
        {"subset", TextBase({"##VEK-Text\t121122", "", "##Subset\tS", "VN\tA", "VY\tx", "F", "F\tA", "", "##End"}),
         "F\rF\tA\r"},
        {"import setup", TextBase({"##VEK-Text\t121122", "", "##ImportSetup\tI", "A\tUTF-8", "CC", "PX", "L2\tF1",
                                   "LVA\tF2", "V\t1", "V\t100", "", "##End"}),
         "V\t1\rV\t100\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageLog messages;
        std::string saved;
        ASSERT_TRUE(test::ReadAndWriteText(c.text, saved));
        EXPECT_NE(saved.find(c.kept), std::string::npos) << saved;
        EXPECT_GE(messages.codes.size(), 2u);
        std::string again;
        ASSERT_TRUE(test::ReadAndWriteText(saved, again));
        EXPECT_EQ(again, saved);
    }
}

// Regression: a base of no component saved without its dimension import setups, kept lines and all,
// though the open had told those lines kept and saved back.
TEST_F(BaseFileDamageTest, ADimensionImportSetupOfABaseOfNoComponentIsSaved)
{
    const std::string text =
        TextBase({"##VEK-Text\t121122", "", "##DimImport\t9", "A\tMacRoman", "CC", "QQ", "", "##End"});
    test::MessageLog messages;
    std::string saved;
    ASSERT_TRUE(test::ReadAndWriteText(text, saved));
    EXPECT_NE(saved.find("##DimImport\t9\r"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\rQQ\r"), std::string::npos) << saved;
}

// A data section's lines refuse the file at the first; the others are told before it, the list too.
TEST_F(BaseFileDamageTest, ARefusedFileTellsItsOtherLinesFirst)
{
    std::string text = TextBase({"##VEK-Text\t121122", "", "##Dimension\t2"});
    for (int32_t i = 0; i < 8; ++i)
        text += "-N\tA\r";
    text += "1\tx\r\r##End\r";
    test::MessageLog messages;
    std::unique_ptr<Base> opened(OpenBaseFile(FilePath(folder.Write("twice.vkx", text)), nullptr, 0));
    EXPECT_EQ(opened, nullptr);
    ASSERT_EQ(messages.codes, (std::vector<int32_t>{message::kLineNotRead, message::kLineNotRead, message::kLineNotRead,
                                                    message::kLineNotRead, message::kLineNotRead,
                                                    message::kLinesNotReadMore, message::kBaseFileDamaged}));
    EXPECT_NE(messages.texts[5].find("1 more lines that are not read as written, besides the 5 told: lines 11 (-N)."), std::string::npos) << messages.texts[5];
    EXPECT_NE(messages.texts[6].find("line 5 and was not read: its key was given before"), std::string::npos)
        << messages.texts[6];
}

// Imported into an open base, a damaged file takes back everything it had added.
TEST_F(BaseFileDamageTest, DamagedImportLeavesTheOpenBaseAsItWas)
{
    std::string path = folder.Write("import.vkx", TextBase({"##VEK-Text\t121122", "", "##TimeScale\tQuarters",
                                                           "240101-1\tQ1", "", "##Subset\tImported", "VN\tA",
                                                           "Vk\t2401", "F\tA", "##Dimension\t2", "NEW\tNew one", "",
                                                           "##Cards", "C240101-001\tImported", "G", "L5\t\tNEW",
                                                           "C240102-001", "L"}));
    int32_t cards = bystander->CardCount();
    int32_t components = bystander->CountComponentsInUse();
    EXPECT_FALSE(ImportBaseFile(*bystander, FilePath(path), nullptr, 0));
    EXPECT_EQ(GetPendingError().message.code, message::kBaseFileDamaged);
    ClearError();
    EXPECT_EQ(bystander->CardCount(), cards);
    EXPECT_EQ(bystander->CountComponentsInUse(), components);
    EXPECT_EQ(bystander->GetDimension(1).FindByCode("NEW"), nullptr);
    EXPECT_EQ(bystander->TimeScales().Count(), 0);
    EXPECT_EQ(bystander->Subsets().Count(), 0);
}

// A file whose reading fails half-way (the disk gives an error after some blocks).
class FailingReadFile final : public ForkByteFile {
public:
    int64_t Read(void* buffer, int64_t n) override
    {
        if (consumed >= kFailAfter) {
            SetErrorCode(message::kReadFailed);
            return 0;
        }
        int64_t got = ForkByteFile::Read(buffer, n < 4096 ? n : 4096);
        consumed += got;
        return got;
    }
    static constexpr int64_t kFailAfter = 20000;

private:
    int64_t consumed = 0;
};

TEST_F(BaseFileDamageTest, ReadFailingHalfWayLeavesNoBase)
{
    std::string text = TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\tAlpha", "", "##Cards"});
    for (int32_t i = 1; i <= 2000; ++i) {
        const std::string number = std::to_string(i);  // in the base's width, four digits for 2000
        text += "C240101-" + std::string(4 - number.size(), '0') + number + "\rG\rL1\t\tA\r\r";
    }
    text += "##End\r";
    std::string path = folder.Write("big.vkx", text);
    ASSERT_NE(OpenBaseFile(FilePath(path), nullptr, 0), nullptr);  // readable as it is
    delete test::OpenBases().back();

    ScopedService<ByteFileMaker> failing([]() -> std::unique_ptr<ByteFile> { return std::make_unique<FailingReadFile>(); });
    std::vector<Base*> before = test::OpenBases();
    test::MessageLog messages;
    EXPECT_EQ(OpenBaseFile(FilePath(path), nullptr, 0), nullptr);
    EXPECT_EQ(test::OpenBases(), before);
    EXPECT_EQ(messages.codes, std::vector<int32_t>{message::kReadFailed});
}

// Regression: a card's title or notes there was no memory for were left out without a word, and the
// file opened without them. Memory that runs short anywhere in the read refuses the file or leaves
// every title, notes and line text as written, on one thread and on several (in pieces of a card
// each).
TEST_F(BaseFileDamageTest, ATitleNotesOrLineTextMemoryCannotHoldRefusesTheFile)
{
    std::string path = folder.Write("titles.vkx", TextBase({"##VEK-Text\t121122", "", "##Dimension\t2", "A\tAlpha", "",
                                                           "##Cards", "C240101-001\tFirst title", "G",
                                                           "L1\tLine text\tA", "", "C240102-001\tSecond title", "G",
                                                           "L2\t\tA", "S2401011000ab \t2401021000c  ",
                                                           "N2401011200on \tThe last card's notes", "",
                                                           "##End"}));
    for (int32_t threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        SetWorkerThreadCount(threads);
        SetCardsPieceBytes(threads > 1 ? 1 : 0);
        std::unique_ptr<Base> base;
        int32_t refused = 0;
        // The base is made first: only its read meets the failing allocations.
        for (int32_t allocations = 0; allocations < 100000 && base == nullptr; ++allocations) {
            auto reading = std::make_unique<Base>(FilePath(path), 0);
            test::MessageLog messages;
            ClearError();
            MemFailAllocationsAfter(allocations);
            const bool read = ReadBaseFile(*reading, FilePath(path), nullptr, 0);
            MemFailAllocationsAfter(-1);
            if (read)
                base = std::move(reading);
            else
                refused += 1;
        }
        SetCardsPieceBytes(0);
        SetWorkerThreadCount(0);
        ClearError();
        ASSERT_NE(base, nullptr);
        EXPECT_GT(refused, 0);
        std::vector<std::string> titles;
        for (Card* card = base->FirstCard(); card != base->ChainEnd(); card = base->NextCard(card))
            titles.emplace_back(card->title != nullptr ? card->title : "(none)");
        EXPECT_EQ(titles, (std::vector<std::string>{"First title", "Second title"}));
        const HeapText text = base->LineText(base->FirstLine(base->FirstGroup(base->FirstCard())));
        EXPECT_EQ(std::string(text != nullptr ? text : "(none)"), "Line text");
        const char* notes = base->LastCard()->Notes();
        EXPECT_EQ(std::string(notes != nullptr ? notes : "(none)"), "The last card's notes");
    }
}

// Regression: numbers were read by dropping what is not a digit ("1.2.3" as 12.3, "0x10" as 10, "(5)"
// as 5, "--5" and "5-" as -5): every number field of a base file, its templates' too, refuses the file,
// naming the line (and an amount), on one thread and in pieces of a line each.
TEST_F(BaseFileDamageTest, AFieldThatIsNotOneNumberRefusesTheFile)
{
    struct Place {
        const char* name;
        std::string (*file)(const std::string& field);
        int32_t message;
        int32_t line;
    };
    const Place places[] = {
        {"amount",
         [](const std::string& field) {
             return TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "G", "L1", "L" + field, "", "##End"});
         },
         message::kBaseAmountNotFinite, 7},
        {"second amount",
         [](const std::string& field) {
             return TextBase({"##VEK-Text\t121122", "", "##Cards", "-LN\t2", "C240101-001", "G", "L1\t" + field + "\tT",
                              "", "##End"});
         },
         message::kBaseAmountNotFinite, 7},
        {"amount of the bullet-marked form",
         [](const std::string& field) {
             return "\xA5\xA5\xA5VEK-Text\t970315\r\r\xA5\xA5\xA5" "Dim2\tKonto\tKonton\t\r1000\tKassa\t\r"
                    "\xA5\xA5\xA5" "Cards\rC970101-1\tT\rG\rL1000\tText\t" + field + "\r\xA5\xA5\xA5" "End\r";
         },
         message::kBaseAmountNotFinite, 8},
        {"amount columns",
         [](const std::string& field) {
             return TextBase({"##VEK-Text\t121122", "", "##Cards", "-LN\t" + field, "", "C240101-001", "G", "L1",
                              "##End"});
         },
         message::kBaseFileDamaged, 4},
        {"reference mode's dimension",
         [](const std::string& field) {
             return TextBase({"##VEK-Text\t121122", "", "##Cards", "-DH\t" + field, "", "C240101-001", "G", "L1",
                              "", "##Dimension\t2", "A\tAlpha", "", "##Dimension\t12", "B\tBeta", "", "##End"});
         },
         message::kBaseFileDamaged, 4},
        {"card number width",
         [](const std::string& field) {
             return TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "CN\t" + field, "", "##End"});
         },
         message::kBaseFileDamaged, 4},
        {"card's source line",
         [](const std::string& field) {
             return TextBase({"##VEK-Text\t121122", "", "##BaseOptions", "LH", "", "##Cards", "C240101-001",
                              "H\tsource.txt\t" + field, "G", "L1", "", "##End"});
         },
         message::kBaseFileDamaged, 8},
        // A template's line is kept as written and told; the base opens.
        {"number inside a template",
         [](const std::string& field) {
             return TextBase({"##VEK-Text\t121122", "", "##Templates", "#T\tQuarterly", "SM\t" + field, "",
                              "##End"});
         },
         message::kLineKeptNotRead, 5},
    };
    const char* fields[] = {"1.2.3", "0x10", "(5)", "12abc", "--5", "5-", "1_000", "1,5", "2 3", "+-2"};
    for (int32_t threads : {1, 4}) {
        SetWorkerThreadCount(threads);
        SetCardsPieceBytes(threads > 1 ? 1 : 0);
        for (const Place& place : places) {
            for (const char* field : fields) {
                SCOPED_TRACE(testing::Message() << place.name << " \"" << field << "\", " << threads << " threads");
                std::string path = folder.Write("numbers.vkx", place.file(field));
                std::vector<Base*> before = test::OpenBases();
                test::MessageLog messages;
                std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), nullptr, 0));
                const bool kept = place.message == message::kLineKeptNotRead;
                EXPECT_EQ(opened == nullptr, !kept);
                if (!kept)
                    EXPECT_EQ(test::OpenBases(), before);
                ASSERT_EQ(messages.codes.size(), 1u);
                EXPECT_EQ(messages.codes[0], place.message);
                EXPECT_NE(messages.texts[0].find((kept ? "Line " : "line ") + std::to_string(place.line)),
                          std::string::npos)
                    << messages.texts[0];
                if (place.message == message::kBaseAmountNotFinite) {
                    EXPECT_NE(messages.texts[0].find(std::string("“") + field + "”"), std::string::npos)
                        << messages.texts[0];
                }
                EXPECT_FALSE(IsErrorPending());
            }
        }
        // The same places hold numbers in every form the writers use.
        for (const Place& place : places) {
            for (const char* field : {"2", "12", "-0.5", "1.25e3", "3E+002", "+4"}) {
                if (place.message != message::kBaseAmountNotFinite && std::string(field) != "2" &&
                    std::string(field) != "12")
                    continue;  // counts are whole numbers
                if (std::string(place.name) == "card number width" && std::string(field) == "12")
                    continue;  // widths run to 9 ("card number width 99" is damage)
                SCOPED_TRACE(testing::Message() << place.name << " \"" << field << "\", " << threads << " threads");
                std::string path = folder.Write("numbers.vkx", place.file(field));
                test::MessageLog messages;
                std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), nullptr, 0));
                EXPECT_NE(opened, nullptr);
                EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();
                ClearError();
            }
        }
    }
    SetCardsPieceBytes(0);
    SetWorkerThreadCount(0);
}

// Regression: a card key or a time scale's period start that is no key as written was moved to
// another date or number ("240230" read and saved as 240229, "241315" as 241215, "2401XX" as 240131,
// "-abc" as number 1; a start "abc" dropped its period): each is damage at its line, on one thread
// and in pieces, and the keys the writer writes read without a word.
TEST_F(BaseFileDamageTest, AKeyThatIsNotAsWrittenRefusesTheFile)
{
    struct Place {
        const char* name;
        std::string (*file)(const std::string& key);
        int32_t line;
        int32_t message = message::kBaseFileDamaged;  // a time scale keeps its line, told, and opens
    };
    const Place places[] = {
        {"card key",
         [](const std::string& key) {
             return TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001", "G", "L1", "C" + key + "\tT", "G",
                              "L2", "", "##End"});
         },
         7},
        {"time scale's period start",
         [](const std::string& key) {
             return TextBase({"##VEK-Text\t121122", "", "##TimeScale\tQuarters", "240101-1\tQ1", key + "\tQ2", "",
                              "##End"});
         },
         5, message::kLineKeptNotRead},
    };
    const char* keys[] = {"240230-003", "241315-001", "2401XX-003", "240110-abc", "240110-0",
                          "240110-2.5", "abc", "240230-1", "2401103", "24011 0-3"};
    for (int32_t threads : {1, 4}) {
        SetWorkerThreadCount(threads);
        SetCardsPieceBytes(threads > 1 ? 1 : 0);
        for (const Place& place : places) {
            for (const char* key : keys) {
                SCOPED_TRACE(testing::Message() << place.name << " \"" << key << "\", " << threads << " threads");
                std::string path = folder.Write("keys.vkx", place.file(key));
                std::vector<Base*> before = test::OpenBases();
                test::MessageLog messages;
                std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), nullptr, 0));
                const bool kept = place.message == message::kLineKeptNotRead;
                EXPECT_EQ(opened == nullptr, !kept);
                if (!kept)
                    EXPECT_EQ(test::OpenBases(), before);
                ASSERT_EQ(messages.codes, std::vector<int32_t>{place.message});
                EXPECT_NE(messages.texts[0].find((kept ? "Line " : "line ") + std::to_string(place.line)),
                          std::string::npos)
                    << messages.texts[0];
                EXPECT_FALSE(IsErrorPending());
            }
            for (const char* key : {"240229-003", "20280301-012", "240110-001"}) {
                SCOPED_TRACE(testing::Message() << place.name << " \"" << key << "\", " << threads << " threads");
                std::string path = folder.Write("keys.vkx", place.file(key));
                test::MessageLog messages;
                std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), nullptr, 0));
                EXPECT_NE(opened, nullptr);
                EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();
                ClearError();
            }
        }
    }
    SetCardsPieceBytes(0);
    SetWorkerThreadCount(0);
}

// Regression: a shortened card key was completed to the last day of its period ("C2401-001" became
// 240131), a key without its number was given number 1, and a key given twice was renumbered: each
// refuses the file with its own message, the key and the line, on one thread and in pieces.
TEST_F(BaseFileDamageTest, AShortenedOrRepeatedCardKeyRefusesTheFile)
{
    struct Case {
        const char* secondKey;
        int32_t message;
    };
    const Case cases[] = {
        {"2-001", message::kCardKeyNotWhole},       {"24-001", message::kCardKeyNotWhole},
        {"2401-001", message::kCardKeyNotWhole},    {"24011-001", message::kCardKeyNotWhole},
        {"2024011-001", message::kCardKeyNotWhole}, {"240110", message::kCardKeyNotWhole},
        {"240110-", message::kCardKeyNotWhole},     {"240101-001", message::kCardKeyTwice},
        {"20240101-1", message::kCardKeyTwice},
    };
    for (int32_t threads : {1, 4}) {
        SetWorkerThreadCount(threads);
        SetCardsPieceBytes(threads > 1 ? 1 : 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.secondKey << ", " << threads << " threads");
            std::string path = folder.Write("keys.vkx", TextBase({"##VEK-Text\t121122", "", "##Cards", "C240101-001",
                                                                  "G", "L1", std::string("C") + c.secondKey + "\tT",
                                                                  "G", "L2", "", "##End"}));
            test::MessageLog messages;
            std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), nullptr, 0));
            EXPECT_EQ(opened, nullptr);
            ASSERT_EQ(messages.codes, std::vector<int32_t>{c.message});
            EXPECT_NE(messages.texts[0].find("line 7"), std::string::npos) << messages.texts[0];
            EXPECT_NE(messages.texts[0].find(c.message == message::kCardKeyTwice ? "240101-1" : c.secondKey),
                      std::string::npos)
                << messages.texts[0];
            ClearError();
        }
    }
    SetCardsPieceBytes(0);
    SetWorkerThreadCount(0);
}

// Regression: a card number padded to another width than the base's (more digits, or fewer) was read
// and saved in the base's width. Each refuses the file at its line, on one thread and in pieces; the
// width the base options give, or the cards need, reads without a word, and so does a number written
// plain within it (the same number, which the save pads).
TEST_F(BaseFileDamageTest, ACardNumberNotInTheBasesWidthRefusesTheFile)
{
    struct Case {
        const char* width;  // the "CN" line's, or none
        const char* first;
        const char* second;
        int32_t line;  // of the message; 0: the file opens
    };
    const Case cases[] = {
        {"4", "240105-0001", "240105-00011", 10}, {"4", "240105-00011", "240105-0012", 7},
        {"4", "240105-0001", "240105-011", 10},   {"", "240105-001", "240105-0002", 10},
        {"", "240105-01", "240105-002", 7},       {"4", "240105-0001", "240105-0011", 0},
        {"", "240105-001", "240105-999", 0},      {"", "240105-1000", "240105-1001", 0},
        {"2", "240105-01", "240105-100", 4},  // the cards raise the width the options give
        // Regression: a plain card number with fewer digits than "CN" gives refused the base.
        {"3", "240105-9", "240105-010", 0},       {"4", "240105-0001", "240105-12", 0},
        {"4", "240105-9", "240105-012", 10},      {"3", "240105-9", "240105-1234", 4},
        {"", "240105-5", "240105-1000", 0},
    };
    for (int32_t threads : {1, 4}) {
        SetWorkerThreadCount(threads);
        SetCardsPieceBytes(threads > 1 ? 1 : 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << " " << c.first << " " << c.second << ", " << threads
                                            << " threads");
            const std::string options = *c.width != '\0' ? std::string("CN\t") + c.width : std::string("LT\tLine");
            std::string path = folder.Write("widths.vkx", TextBase({"##VEK-Text\t121122", "", "##BaseOptions", options,
                                                                    "", "##Cards", std::string("C") + c.first, "G", "L1",
                                                                    std::string("C") + c.second, "G", "L2", "",
                                                                    "##End"}));
            test::MessageLog messages;
            std::unique_ptr<Base> opened(OpenBaseFile(FilePath(path), nullptr, 0));
            if (c.line == 0) {
                EXPECT_NE(opened, nullptr);
                EXPECT_TRUE(messages.codes.empty()) << messages.texts.front();
            } else {
                EXPECT_EQ(opened, nullptr);
                ASSERT_EQ(messages.codes, std::vector<int32_t>{message::kBaseFileDamaged});
                EXPECT_NE(messages.texts[0].find("line " + std::to_string(c.line)), std::string::npos)
                    << messages.texts[0];
            }
            ClearError();
        }
    }
    SetCardsPieceBytes(0);
    SetWorkerThreadCount(0);
}

// An unknown section is reported with its name, file and line, and skipped; the file still loads.
TEST_F(BaseFileDamageTest, UnknownSectionIsReportedAndSkipped)
{
    std::string path = folder.Write("later.vkx", TextBase({"##VEK-Text\t121122", "", "##Sparkles\tx", "ZZ\t1", "",
                                                          "##Dimension\t2", "A\tAlpha", "", "##End"}));
    test::MessageLog messages;
    Base* base = OpenBaseFile(FilePath(path), nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(base->GetDimension(1).FindByCode("A"), nullptr);
    ASSERT_EQ(messages.codes, std::vector<int32_t>{message::kUnknownSection});
    EXPECT_NE(messages.texts[0].find("Sparkles"), std::string::npos);
    EXPECT_NE(messages.texts[0].find("line 3"), std::string::npos);
    delete base;
}

}  // namespace
}  // namespace vek
