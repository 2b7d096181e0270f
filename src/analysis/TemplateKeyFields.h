// TemplateKeyFields: the strict readers of the fields of the analysis kinds' template key lines.
// Each takes the next field exactly as written or notes the line on the reader
// (TextReader::NoteFieldNotAsWritten), which the reader of a base file tells as damage at that line.
// The letter fields are read by ReadLetterFieldOf (AnalysisCodeLetters.h).
#pragma once

#include <cstdint>

namespace vek {

class TextReader;
class TextWriter;

// The widest column a template keeps (a width beyond it is no width any window can show).
inline constexpr int32_t kLargestWrittenWidth = 32767;

// The next field as a whole number written as the writers write it from `least` to `most`; false, the value as it
// was and the line noted for any other field, an empty one and none (NotAsWritten::number for a
// field that is no number as written, value for one out of the range).
bool ReadWholeNumberFieldIn(TextReader& reader, int32_t least, int32_t most, int32_t& value);

// A width field: empty (or none) or "0" for the window's default width, which the writers leave out
// (the width becomes 0 for "0" and stays for an empty field); else a whole number from
// `smallestWritten` to kLargestWrittenWidth. A width the writer would not write back (a nonzero one
// below smallestWritten, a larger one, not a number) is noted and leaves the width. True when a
// number was taken.
bool ReadWrittenWidthField(TextReader& reader, int32_t smallestWritten, int32_t& width);

// A field the writer leaves empty (the width of a column the base does not have): anything in it is
// noted.
void ReadEmptyField(TextReader& reader);

// The next field as a finite number written as the templates write their numbers (a point, no
// grouping, the fewest digits that give it back: "1.50" and "1e0" are written otherwise); false, the
// value as it was and the line noted for any other field (an empty or missing one too).
bool ReadWrittenNumberField(TextReader& reader, double& value);
// A number as ReadWrittenNumberField takes it back.
void PutTemplateNumber(TextWriter& writer, double value);

// The next field as one decimals letter of "0123456FTM"; false, the decimals as they were and the line
// noted for any other field.
bool ReadDecimalsLetterField(TextReader& reader, int32_t& decimals);

// After a key's own fields: a field left that is not empty is noted (a line the writer would write
// without it). Empty fields at the line's end are no fields.
void NoteFieldsLeftOver(TextReader& reader);

}  // namespace vek
