// ExportSeparators: the number separators an export, a copy or a web table uses for its own time.
#pragma once

#include <cstdint>

#include "foundation/messages/TextSettings.h"

namespace vek {

class TextWriter;

// Whether a separator code keeps the program's separator: 0, 2, 3 and 0xFEFF do; 1 means none, and
// any other value is the separator character itself.
[[nodiscard]] bool KeepsProgramSeparator(int32_t code);
constexpr int32_t kKeepProgramSeparator = 0;
constexpr int32_t kNoSeparator = 1;
// Whether a code may stand for the decimal mark or the grouping of numbers: the codes that keep the
// program's separator and "none" may, and any character but a digit, a sign, "e" and "E", which
// would read as part of the number ("-123500400" for -12 500.00 grouped by "3"). The readers of
// settings refuse another code; the writers of numbers keep the program's separator for one.
[[nodiscard]] bool IsNumberSeparatorCode(int32_t code);

// The date style programs read (the XML forms): ISO 8601, "W" of the display styles (PackedDate.h),
// 2006-03-01 and 2006-03.
constexpr int32_t kIsoDateStyle = 2;

// Who reads what is written: people (a text or HTML export, a copy, a web page: the separators and
// dates the display shows) or programs (the XML forms: "." with no grouping and ISO dates, whatever
// the language).
enum class ExportReaders : int32_t { People, Programs };

// Sets the program's decimal and thousands separators from two codes for the life of the object, and
// with `unscaled` switches the scaling of amounts off; the whole number-format state is put back at
// its end. A decimal code of 1 ("none") keeps a point: an amount written without its decimal mark
// would read back a hundred times larger. For programs, a code that keeps the program's separator
// takes "." and no grouping instead of the display's, and dates take the ISO style (kIsoDateStyle);
// a separator a code sets explicitly holds for both.
class ScopedExportSeparators {
public:
    ScopedExportSeparators(int32_t decimalCode, int32_t thousandsCode, bool unscaled,
                           ExportReaders readers = ExportReaders::People);
    ~ScopedExportSeparators();
    ScopedExportSeparators(const ScopedExportSeparators&) = delete;
    ScopedExportSeparators& operator=(const ScopedExportSeparators&) = delete;

private:
    FormatSettings saved;
};

// The field separator and the line end of the copy settings on a writer: a field separator above 8 is
// that character; a line end of 2 is CR LF, one above 8 that character, any other the writer's own
// (rows must stay apart).
void ApplyCopyLayout(TextWriter& writer, const CopyTableSettings& copy);

}  // namespace vek
