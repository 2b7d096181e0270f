// Fuzzes the reading of base files: kind detection over the bytes, then the section reader over
// them as a text base. A text that reads completely holds finite amounts only, and round-trips, even
// with raw bytes of the input put into its texts: whatever the reader accepts the writer writes, and
// the reader accepts what the writer wrote, telling nothing the input did not tell, and reads it
// back to the same base; with raw bytes of the input in its texts, it writes the same bytes again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/format/BaseFileFormat.h"
#include "files/format/BaseFileRecord.h"
#include "files/format/BaseFileType.h"
#include "files/basefiles/BaseFiles.h"
#include "files/sections/BaseSectionReader.h"
#include "files/sections/BaseSectionWriter.h"
#include "files/setups/SaveSettings.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/BaseProtection.h"
#include "model/cards/Card.h"
#include "model/dates/TimeScale.h"
#include "model/selections/SubsetList.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"

namespace {

using namespace vek;

// Reads the text into the base as a text base of this version; true when it read to "##End".
bool ReadText(Base& base, const char* bytes, int64_t n)
{
    BaseFileRecord& record = BaseFileRecord::Of(base);
    record.state.kind = kFileText;
    record.state.version = kBaseFileVersion;
    int32_t bom = 0;
    int32_t encoding = DetectCharSet(bytes, int32_t(n < 4000 ? n : 4000), bom);
    // As the file reader does: a text base with a NUL character is damaged (in UTF-16, a code unit
    // of two zero bytes).
    NulByteScan nul(encoding);
    nul.Feed(bytes, n);
    if (nul.Found())
        return false;
    TextReader reader(bytes + bom, n - bom);
    if (encoding >= 0)
        reader.SetEncoding(encoding);
    BaseProtection work(&base);
    FilePath file("/fuzz.vkx");
    bool read = ReadBaseSections(base, reader, file, work);
    ClearError();
    return read;
}

void Write(Base& base, TextWriter& writer)
{
    SaveSettings settings;
    settings.FromBase(base);
    settings.SetFormat(kSaveFormatText);
    base.SetupDimensionOrder();
    WriteBaseSections(base, writer, settings);
    ClearError();
}

// The messages a read shows (a damaged file's, unknown components' and templates'...).
class ToldCodes final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    int32_t IsUnattended() override { return 1; }
    std::vector<int32_t> codes;
};

// What a base holds, as far as the writer writes it: cards with their keys, titles, groups and
// lines (amounts by value, bit for bit), components, templates, time scales and subsets.
std::string Summary(const Base& base)
{
    std::string text;
    auto add = [&text](const void* bytes, size_t n) { text.append(static_cast<const char*>(bytes), n); };
    auto addText = [&text](ConstHeapText field) {
        if (field != nullptr)
            text.append(field, size_t(HeapTextLength(field)));
        text += '\0';
    };
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        CardKey key;
        base.GetCardKey(card, key);
        add(&key, sizeof key);
        addText(card->title);
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            text += 'G';
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                text += 'L';
                for (int32_t i = 0; i < base.ValueCount(); ++i) {
                    // -0 and 0 are one amount (the writer writes both as "0").
                    const double value = base.GetLineValue(line, i) + 0.0;
                    add(&value, sizeof value);
                }
            }
        }
    }
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        text += std::to_string(base.CountComponents(d)) + ",";
    text += std::to_string(base.Templates().Count()) + "," +
            std::to_string(base.Templates().UnknownDefinitions().Lines().size()) + ",";
    for (TimeScale* scale = base.TimeScales().First(); scale != nullptr; scale = scale->Next()) {
        addText(scale->GetName());
        for (int32_t i = 0; i < scale->PeriodCount(); ++i) {
            const CardKey start = scale->PeriodStart(i);
            add(&start, sizeof start);
            addText(scale->PeriodLabel(i));
        }
    }
    text += std::to_string(base.Subsets().Count());
    return text;
}

// Amounts read are finite: one that is not refuses the file.
void CheckAmounts(const Base& base)
{
    for (Card* card = base.FirstCard(); card != base.ChainEnd(); card = base.NextCard(card)) {
        for (CardGroup* group = base.FirstGroup(card); group != nullptr; group = base.NextGroup(group)) {
            for (CardLine* line = base.FirstLine(group); line != nullptr; line = base.NextLine(line)) {
                for (int32_t i = 0; i < base.ValueCount(); ++i) {
                    if (!std::isfinite(base.GetLineValue(line, i)))
                        std::abort();
                }
            }
        }
    }
}

// Puts bytes of the input (NUL bytes, tabs, line breaks and all) where the writer must keep its
// fields whole: a card title, a line text, and a new component.
void PutRawTexts(Base& base, const char* input, size_t size)
{
    // Texts in a base are UTF-8 (what comes from outside is decoded first): bytes above 127 become
    // "?", control bytes stay as they are.
    std::string copy(input, size);
    for (char& c : copy) {
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    }
    const char* bytes = copy.data();
    int32_t n = int32_t(size < 48 ? size : 48);
    if (n == 0)
        return;
    Card* card = base.FirstCard();
    if (card != base.ChainEnd()) {
        SetHeapText(card->title, nullptr);
        card->title = NewHeapTextFromBytes(bytes, n);
        CardGroup* group = base.FirstGroup(card);
        if (CardLine* line = group != nullptr ? base.FirstLine(group) : nullptr)
            base.SetLineTextField(line, NewHeapTextFromBytes(bytes + size - size_t(n), n));
    }
    std::string code(bytes, size_t(n < 12 ? n : 12));
    code.resize(std::strlen(code.c_str()));
    // Through the base, which keeps a component's texts by its rules (one line, trimmed, its case).
    std::string text(bytes, size_t(n));
    text.resize(std::strlen(text.c_str()));
    base.AddComponent(1, code.c_str(), text.c_str(), text.c_str());
    base.NotifyChangedDimensions();
    base.FlushCardChanges();
    ClearError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClearError();
    const char* bytes = reinterpret_cast<const char*>(data);
    BaseFileState state;
    DetectBaseFileTypeInBytes(state, bytes, int64_t(size));

    Base base(FilePath(), 0);
    std::vector<int32_t> toldFirst;
    {
        ToldCodes told;
        if (!ReadText(base, bytes, int64_t(size)))
            return 0;
        toldFirst = told.codes;
    }
    CheckAmounts(base);
    {
        // Whatever the reader accepts the writer writes, and what it wrote reads back whole to the
        // same base, telling nothing the input did not tell (what is kept as written, a template
        // of an unknown kind or a reference to a component that is not there, is told again).
        TextWriter written;
        Write(base, written);
        Base back(FilePath(), 0);
        ToldCodes told;
        if (!ReadText(back, written.BufferedBytes().data(), int64_t(written.BufferedBytes().size())))
            std::abort();
        for (int32_t code : told.codes) {
            if (std::find(toldFirst.begin(), toldFirst.end(), code) == toldFirst.end())
                std::abort();
        }
        if (Summary(back) != Summary(base))
            std::abort();
    }
    // With raw bytes of the input in its texts the base saves stably.
    PutRawTexts(base, bytes, size);
    TextWriter first;
    Write(base, first);
    Base again(FilePath(), 0);
    if (!ReadText(again, first.BufferedBytes().data(), int64_t(first.BufferedBytes().size())))
        std::abort();  // what the program wrote must read back
    TextWriter second;
    Write(again, second);
    if (first.BufferedBytes() != second.BufferedBytes())
        std::abort();
    return 0;
}
