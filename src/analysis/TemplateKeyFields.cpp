/*
 * Strict readers for the fields of template key lines. Each reader takes the next raw field from
 * the TextReader and accepts it only when the writers would spell the parsed value the same way,
 * by writing it back with std::to_string or PutTemplateNumber and comparing. A field that fails is
 * noted on the reader through NoteFieldNotAsWritten, and the caller's value is left as it was.
 * Number readers report that no number was taken with NotAsWritten::number, and
 * ReadWholeNumberFieldIn reports a number outside its range with the default note.
 */
#include "analysis/TemplateKeyFields.h"

#include <cmath>
#include <string>
#include <string_view>

#include "foundation/numbers/IntegerText.h"
#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/OptionLetters.h"

namespace vek {

namespace {

// The current field as a view, so it can be parsed and compared with the text the writers would
// produce.
std::string_view FieldView(const TextReader& reader)
{
    return {reader.Token(), size_t(reader.TokenLength())};
}

// A number as the writers write it: no sign but "-", no leading zero ("+16" and "016" are 16 written
// otherwise).
bool ReadNumberAsWritten(std::string_view field, int32_t& value)
{
    int32_t read = 0;
    // The round trip rejects other spellings of a valid number: "016" and "+16" both parse to 16,
    // but to_string gives "16", so they fail, while "-5" is accepted.
    if (!ReadWholeNumber(field, read) || std::to_string(read) != field)
        return false;
    value = read;
    return true;
}

}  // namespace

bool ReadWholeNumberFieldIn(TextReader& reader, int32_t least, int32_t most, int32_t& value)
{
    int32_t read = 0;
    // A missing field and a field that is not a number as written are both noted as
    // NotAsWritten::number.
    if (!reader.NextFieldRaw() || !ReadNumberAsWritten(FieldView(reader), read)) {
        reader.NoteFieldNotAsWritten(NotAsWritten::number);
        return false;
    }
    // With least 1 and most 9, a field of "12" is noted with the default kind and leaves the value
    // unchanged.
    if (read < least || read > most) {
        reader.NoteFieldNotAsWritten();
        return false;
    }
    value = read;
    return true;
}

bool ReadWrittenWidthField(TextReader& reader, int32_t smallestWritten, int32_t& width)
{
    // A missing or empty field returns false without a note, and the width keeps its value.
    if (!reader.NextFieldRaw() || reader.TokenLength() == 0)
        return false;
    int32_t read = 0;
    if (!ReadNumberAsWritten(FieldView(reader), read)) {
        reader.NoteFieldNotAsWritten(NotAsWritten::number);
        return false;
    }
    // 0 states the default width, which the writer leaves out.
    if (read != 0 && (read < smallestWritten || read > kLargestWrittenWidth)) {
        reader.NoteFieldNotAsWritten();
        return false;
    }
    width = read;
    return true;
}

bool ReadDecimalsLetterField(TextReader& reader, int32_t& decimals)
{
    // Starting at -1 means a missing field, or one longer or shorter than a single byte, leaves
    // read negative, so it is noted.
    int32_t read = -1;
    if (reader.NextFieldRaw() && reader.TokenLength() == 1)
        ParseDigitFtmCodeLetter(read, reader.Token()[0]);
    if (read < 0) {
        reader.NoteFieldNotAsWritten();
        return false;
    }
    decimals = read;
    return true;
}

void ReadEmptyField(TextReader& reader)
{
    if (reader.NextFieldRaw() && reader.TokenLength() > 0)
        reader.NoteFieldNotAsWritten();
}

void PutTemplateNumber(TextWriter& writer, double value)
{
    NumberFormat format;
    // A fixed point and no grouping make the output independent of the defaults that NumberFormat
    // would otherwise use.
    format.decimalSeparator = u'.';
    format.thousandsSeparator = 0;
    writer.PutDouble(value, format);
}

bool ReadWrittenNumberField(TextReader& reader, double& value)
{
    const bool field = reader.NextFieldRaw();
    double read = 0.0;
    // std::isfinite rejects infinities and NaN even when they parse.
    bool taken = field && ReadDecimalNumber(FieldView(reader), read) && std::isfinite(read);
    if (taken) {
        TextWriter written;
        PutTemplateNumber(written, read);
        // The field is accepted only if writing the number back gives the same bytes: "1.50"
        // parses to 1.5, is written as "1.5", and is noted.
        taken = written.BufferedBytes() == FieldView(reader);
    }
    if (!taken) {
        reader.NoteFieldNotAsWritten();
        return false;
    }
    value = read;
    return true;
}

void NoteFieldsLeftOver(TextReader& reader)
{
    // Empty fields are skipped. Only the first non-empty field is noted, as extraField, and
    // reading stops there.
    while (reader.NextFieldRaw()) {
        if (reader.TokenLength() > 0) {
            reader.NoteFieldNotAsWritten(NotAsWritten::extraField);
            return;
        }
    }
}

}  // namespace vek
