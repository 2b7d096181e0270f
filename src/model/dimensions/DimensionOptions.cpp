// The option lines of a dimension in the dimension section of a base file.
//
//   key    values                                         written when
//   "-N"   singular name, plural name                      either name is set
//   "-C"   one letter of "ULDWSN"                          codeMode not 0
//   "-T"   one letter                                      textMode not 5
//   "-H"   one letter                                      hostMode not 5
//   "-S"   combination text ("C" ... "CHT")                display not 3
//   "-I"   one letter of "FSD"                             optionI not 1
//   "-X"   "+"                                             optionX set
//   "-W"   code, text, host width (empty field for 0)      any width set
//   "-EC"  entries in the code index                       the code index exists
//   "-EH"  entries in the host index                       the host index exists
#include "model/dimensions/Dimension.h"

#include <string_view>

#include "foundation/strings/CString.h"
#include "foundation/memory/HashTable.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/IntegerText.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"

namespace vek {

namespace {

std::string_view TokenView(const TextReader& reader)
{
    return {reader.Token() != nullptr ? reader.Token() : "", size_t(reader.TokenLength())};
}

void WriteLetterLine(TextWriter& writer, const char* key, char letter)
{
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutChar(uint32_t(static_cast<unsigned char>(letter)));
    writer.EndRow();
}

void PutWidthField(TextWriter& writer, int32_t width)
{
    writer.PutSeparator();
    if (width != 0)
        writer.PutInt(width);
}

// A width field as PutWidthField writes it: empty for 0, else the width in decimal digits (a "-"
// before them, no leading zero, at most six). False, the width 0, for any other text, which would
// come back otherwise.
bool ReadWidthField(TextReader& reader, int32_t& width)
{
    width = 0;
    if (!reader.NextField() || reader.TokenLength() == 0)
        return true;
    std::string_view text = TokenView(reader);
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > 6 || text.front() == '0')
        return false;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    width = negative ? -value : value;
    return true;
}

}  // namespace

void Dimension::WriteOptions(TextWriter& writer) const
{
    if (!options.singularName.IsNull() || !options.pluralName.IsNull()) {
        writer.PutText("-N");
        writer.PutSeparator();
        writer.PutFieldHeapText(options.singularName.Get());
        writer.PutSeparator();
        writer.PutFieldHeapText(options.pluralName.Get());
        writer.EndRow();
    }
    if (options.codeMode != kCaseUpper)
        WriteLetterLine(writer, "-C", kCaseModeLetters[options.codeMode]);
    if (options.textMode != kCaseKeep)
        WriteLetterLine(writer, "-T", kCaseModeLetters[options.textMode]);
    if (options.hostMode != kCaseKeep)
        WriteLetterLine(writer, "-H", kCaseModeLetters[options.hostMode]);
    if (options.display != 3) {
        writer.PutText("-S");
        writer.PutSeparator();
        writer.PutText(kDisplayCombinations[options.display]);
        writer.EndRow();
    }
    if (options.optionI != 1)
        WriteLetterLine(writer, "-I", "FSD"[options.optionI]);
    if (options.optionX)
        WriteLetterLine(writer, "-X", '+');
    if (options.codeWidth != 0 || options.textWidth != 0 || options.hostWidth != 0) {
        writer.PutText("-W");
        PutWidthField(writer, options.codeWidth);
        PutWidthField(writer, options.textWidth);
        PutWidthField(writer, options.hostWidth);
        writer.EndRow();
    }
    if (codeIndex)
        writer.WriteKeyIntLine("-EC", options.codeIndexSize);
    if (hostIndex)
        writer.WriteKeyIntLine("-EH", options.hostIndexSize);
}

bool Dimension::ReadOption(TextReader& reader, const char* key)
{
    // A key not in the table, a letter not of its set, a field missing or one too many is not taken
    // as written: the reader of the file refuses the file at this line.
    const std::string_view name(key != nullptr ? key : "");
    auto letter = [&reader](std::string_view letters) {
        const int32_t value = reader.NextField() ? ReadCodeLetter(TokenView(reader), letters) : -1;
        if (value < 0)
            reader.NoteFieldNotAsWritten();
        return value;
    };
    bool tooLarge = false;
    if (name == "-C" || name == "-T" || name == "-H") {
        const int32_t mode = letter(kCaseModeLetters);
        if (name == "-C")
            SetCodeMode(mode);
        else if (name == "-T")
            SetTextMode(mode);
        else
            SetHostMode(mode);
        // A code mode that codes cannot have is no mode of this dimension.
        if (mode >= 0 && mode != (name == "-C" ? options.codeMode : name == "-T" ? options.textMode : options.hostMode))
            reader.NoteFieldNotAsWritten();
    } else if (name == "-I") {
        if (const int32_t value = letter(kFsdLetters); value >= 0)
            SetOptionI(value);
    } else if (name == "-X") {
        if (const int32_t value = letter("-+"); value >= 0)
            SetOptionX(value == 1);
    } else if (name == "-S") {
        String text;
        if (!reader.NextFieldToString(text) || !SetDisplayText(text.CStr()))
            reader.NoteFieldNotAsWritten();
    } else if (name == "-N") {
        String singular;
        String plural;
        if (!reader.NextFieldToString(singular))
            reader.NoteFieldNotAsWritten();
        reader.NextFieldToString(plural);
        SetSingularName(singular.CStr());
        SetPluralName(plural.CStr());
        // A name the dimension has by default is kept as none, and a line of no name is never written.
        const bool singularKept = singular.IsEmpty() || !options.singularName.IsNull();
        const bool pluralKept = plural.IsEmpty() || !options.pluralName.IsNull();
        if (!singularKept || !pluralKept || (options.singularName.IsNull() && options.pluralName.IsNull()))
            reader.NoteFieldNotAsWritten();
    } else if (name == "-W") {
        // Widths are stored as read (one outside 24..500 is shown at the default); a line of no
        // width at all is never written.
        bool read = ReadWidthField(reader, options.codeWidth);
        read = ReadWidthField(reader, options.textWidth) && read;
        read = ReadWidthField(reader, options.hostWidth) && read;
        if (!read || (options.codeWidth == 0 && options.textWidth == 0 && options.hostWidth == 0))
            reader.NoteFieldNotAsWritten();
    } else if (name == "-EC" || name == "-EH") {
        // The size as the writer writes it, digits only: a fraction or an exponent (1.5, 1e301) was
        // rounded or read digit by digit as another size. Digits beyond any size are a size too large.
        const std::string_view text = reader.NextField() ? TokenView(reader) : std::string_view();
        if (text.empty() || text[0] < '1' || text[0] > '9' || text.find_first_not_of("0123456789") != std::string_view::npos) {
            reader.NoteFieldNotAsWritten();
            return true;
        }
        int32_t value = INT32_MAX;
        if (!ReadWholeNumber(text, value))
            value = INT32_MAX;
        tooLarge = value > kMaxIndexSize;
        (name == "-EC" ? options.codeIndexSize : options.hostIndexSize) = tooLarge ? kMaxIndexSize : value;
    } else {
        reader.NoteFieldNotAsWritten();
    }
    if (reader.NextField())
        reader.NoteFieldNotAsWritten();
    return !tooLarge;
}

bool DimensionOptions::CopyFrom(const DimensionOptions& other)
{
    codeMode = other.codeMode;
    textMode = other.textMode;
    hostMode = other.hostMode;
    display = other.display;
    optionX = other.optionX;
    optionI = other.optionI;
    codeWidth = other.codeWidth;
    textWidth = other.textWidth;
    hostWidth = other.hostWidth;
    codeIndexSize = other.codeIndexSize;
    hostIndexSize = other.hostIndexSize;
    bool singular = singularName.CopyFrom(other.singularName.Get());
    return pluralName.CopyFrom(other.pluralName.Get()) && singular;
}

bool Dimension::TakeOptions(DimensionCheckpoint& out) const
{
    out.hasCodeIndex = codeIndex != nullptr;
    out.hasHostIndex = hostIndex != nullptr;
    return out.options.CopyFrom(options);
}

void Dimension::RestoreOptions(const DimensionCheckpoint& taken)
{
    const DimensionOptions& old = taken.options;
    bool codeModeChanged = old.codeMode != options.codeMode;
    bool textModeChanged = old.textMode != options.textMode;
    bool hostModeChanged = old.hostMode != options.hostMode;
    bool displayChanged = old.display != options.display;
    bool optionXChanged = old.optionX != options.optionX;
    bool optionIChanged = old.optionI != options.optionI;
    bool widthsChanged = old.codeWidth != options.codeWidth || old.textWidth != options.textWidth ||
                         old.hostWidth != options.hostWidth;
    bool singularChanged = !CStrEqualNullAsEmpty(options.singularName.CStr(), old.singularName.Get());
    bool pluralChanged = !CStrEqualNullAsEmpty(options.pluralName.CStr(), old.pluralName.Get());
    if (!options.CopyFrom(old))
        SetOutOfMemoryError();
    // The indexes take the restored modes and sizes; one that did not exist goes again.
    if (!taken.hasCodeIndex)
        codeIndex.reset();
    else
        RebuildIndex(codeIndex, options.codeIndexSize, false, false);
    if (!taken.hasHostIndex)
        hostIndex.reset();
    else
        RebuildIndex(hostIndex, options.hostIndexSize, false, true);
    if (codeModeChanged)
        Notify(kChangeCodeMode);
    if (textModeChanged)
        Notify(kChangeTextMode);
    if (hostModeChanged)
        Notify(kChangeHostMode);
    if (displayChanged)
        Notify(kChangeDisplayCombination);
    if (codeModeChanged || textModeChanged || hostModeChanged || displayChanged)
        Notify(kChangeComponentDisplay);
    if (optionXChanged)
        Notify(kChangeOptionX);
    if (optionIChanged)
        Notify(kChangeOptionI);
    if (widthsChanged)
        Notify(kChangeColumnWidths);
    if (singularChanged)
        Notify(kChangeSingularName);
    if (pluralChanged)
        Notify(kChangePluralName);
}

}  // namespace vek
