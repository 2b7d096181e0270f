// ImportFormatGuess: counting line ends and separators in a decoded sample.
#include "files/preview/ImportFormatGuess.h"

#include <algorithm>
#include <vector>

#include "foundation/streams/TextReader.h"
#include "foundation/strings/CodePages.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

// The characters of the sample in the encoding; each beyond U+FFFF (or a lone surrogate) is U+FFFD,
// as everywhere text comes in from outside.
std::vector<uint32_t> DecodeGuessSample(std::span<const uint8_t> bytes, int32_t encoding)
{
    std::vector<uint32_t> chars;
    chars.reserve(bytes.size());
    if (IsUtf16Encoding(encoding)) {
        bool little = encoding == kEncodingUtf16Le;
        // A trailing odd byte cannot form a unit and is dropped.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            uint32_t unit = little ? uint32_t(bytes[i] | (bytes[i + 1] << 8)) : uint32_t((bytes[i] << 8) | bytes[i + 1]);
            // A high surrogate followed by a low one takes four bytes and gives one U+FFFD. For
            // example, LE bytes 3D D8 00 DE give unit 0xD83D and low 0xDE00, so i advances by 4
            // and one character is pushed.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
                uint32_t low = little ? uint32_t(bytes[i + 2] | (bytes[i + 3] << 8)) : uint32_t((bytes[i + 2] << 8) | bytes[i + 3]);
                if (low >= 0xDC00 && low <= 0xDFFF)
                    i += 2;
            }
            chars.push_back(unit >= 0xD800 && unit <= 0xDFFF ? kReplacementChar : unit);
        }
        return chars;
    }
    if (IsCodePageEncoding(encoding)) {
        for (uint8_t byte : bytes)
            chars.push_back(CodePageCharToUnicode(byte, encoding));
        return chars;
    }
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const char* end = p + bytes.size();
    while (p < end) {
        uint32_t c = Utf8NextCharIn(p, end);
        chars.push_back(c > 0xFFFF ? kReplacementChar : c);
    }
    return chars;
}

bool IsDigitChar(uint32_t c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

ImportFileFormat GuessImportFileFormat(std::span<const uint8_t> sample, const ImportFileFormat& setup)
{
    ImportFileFormat guess = setup;
    // Only the first kFormatGuessSampleBytes bytes are used, so a long file costs no more than its
    // sample.
    sample = sample.first(std::min(sample.size(), size_t(kFormatGuessSampleBytes)));
    int32_t bomLength = 0;
    int32_t detected = DetectCharSet(reinterpret_cast<const char*>(sample.data()), int32_t(sample.size()), bomLength);
    // A negative or out-of-range result means the detector could not decide. A system code page
    // result also keeps the setup's encoding when the setup names an id above UTF-16 BE.
    bool keep = detected < 0 || detected >= kEncodingCount || (detected == kEncodingSystem && setup.encoding > kEncodingUtf16Be);
    if (!keep)
        guess.encoding = detected;
    // Decoding starts after the byte-order mark, so the mark is never counted as text.
    std::vector<uint32_t> chars = DecodeGuessSample(sample.subspan(size_t(bomLength)), guess.encoding);

    int64_t decodedBytes = 0;
    int64_t carriageReturns = 0;
    int64_t lineFeeds = 0;
    int64_t tabs = 0;
    int64_t semicolons = 0;
    int64_t commas = 0;
    int64_t terminators = 0;
    int64_t separators = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t c = chars[i];
        char bytes[4];
        // The sum is the sample's length in UTF-8, which sets the threshold below.
        decodedBytes += Utf8EncodeChar(bytes, c);
        carriageReturns += c == '\r';
        lineFeeds += c == '\n';
        tabs += c == '\t';
        semicolons += c == ';';
        if (c == ',') {
            bool digitBefore = i > 0 && IsDigitChar(chars[i - 1]);
            bool digitAfter = i + 1 < chars.size() && IsDigitChar(chars[i + 1]);
            // A comma with a digit on either side is taken as a decimal comma and not counted.
            // "3,14" adds nothing, while "a,b" adds one.
            commas += !digitBefore && !digitAfter;
        }
        terminators += c == setup.terminator;
        separators += c == setup.separator;
    }
    // For example, 200 decoded bytes give 6, a full 8080-byte sample gives 252 capped to 10, and
    // under 32 bytes give 0.
    int64_t threshold = std::min<int64_t>(decodedBytes / 32, 10);

    int64_t terminatorCount = terminators;
    if (terminators < threshold || terminators == 0) {
        if (carriageReturns > terminatorCount) {
            guess.terminator = '\r';
            terminatorCount = carriageReturns;
        }
        // LF must beat CR strictly. In a CRLF file both counts are equal, so CR stays the
        // terminator.
        if (lineFeeds > terminatorCount) {
            guess.terminator = '\n';
            terminatorCount = lineFeeds;
        }
    }

    int64_t separatorCount = separators;
    if (separators < terminatorCount) {
        // Ties keep the earlier candidate, so tab wins over ";" and ";" wins over ",".
        const std::pair<uint16_t, int64_t> candidates[] = {{'\t', tabs}, {';', semicolons}, {',', commas}};
        for (const auto& [character, occurrences] : candidates) {
            if (occurrences > separatorCount) {
                guess.separator = character;
                separatorCount = occurrences;
            }
        }
    }

    if (separatorCount >= terminatorCount && separatorCount > threshold) {
        guess.fixedPositions = false;
    } else if (separatorCount < terminatorCount) {
        // A separator rarer than the terminator is no separator, so any candidate picked above is
        // undone.
        guess.separator = setup.separator;
        if (separatorCount < threshold)
            guess.fixedPositions = true;
    }
    return guess;
}

}  // namespace vek
