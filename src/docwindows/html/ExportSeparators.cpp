// ExportSeparators: the separators set from their codes, and put back.
#include "docwindows/html/ExportSeparators.h"

#include "foundation/numbers/NumberFormat.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

// Codes 0, 2, 3 and 0xFEFF leave the program's separator; 1 and every other code change it.
bool KeepsProgramSeparator(int32_t code) { return code == 0 || code == 2 || code == 3 || code == 0xFEFF; }

// The settings are saved before any change, so the destructor restores the separators and the
// scaled display together. Code 1 means a decimal point, or no thousands separator; any other code
// is the character itself, so 44 gives a comma.
ScopedExportSeparators::ScopedExportSeparators(int32_t decimalCode, int32_t thousandsCode, bool unscaled)
{
    SaveFormatSettings(saved);
    SeparatorPair separators = GetSeparators();
    if (!KeepsProgramSeparator(decimalCode))
        separators.decimalSeparator = decimalCode == 1 ? u'.' : char16_t(decimalCode);
    if (!KeepsProgramSeparator(thousandsCode))
        separators.thousandsSeparator = thousandsCode == 1 ? 0 : char16_t(thousandsCode);
    SetSeparators(separators);
    if (unscaled)
        SetScaledDisplay(false);
}

ScopedExportSeparators::~ScopedExportSeparators() { RestoreFormatSettings(saved); }

void ApplyCopyLayout(TextWriter& writer, const CopyTableSettings& copy)
{
    // A row end above 8 is the line-end character itself, and 2 means CR LF; other values keep the
    // writer's own. The field separator likewise needs a code above 8.
    if (copy.rowEnd > 8)
        writer.SetLineEndChar(copy.rowEnd);
    else if (copy.rowEnd == 2)
        writer.SetLineEndCrLf();
    if (copy.fieldSeparator > 8)
        writer.SetSeparator(copy.fieldSeparator);
}

}  // namespace vek
