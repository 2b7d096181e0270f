// ExportSeparators: the separators (and for programs the dates) set from their codes, and put back.
#include "foundation/messages/ExportSeparators.h"

#include "foundation/numbers/NumberFormat.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

bool KeepsProgramSeparator(int32_t code) { return code == 0 || code == 2 || code == 3 || code == 0xFEFF; }

bool IsNumberSeparatorCode(int32_t code)
{
    // Digits, signs and the exponent letters are refused because they would read back as part of
    // the number; every other code passes, including 0, 1 and the codes that keep the program's
    // separator.
    return !((code >= '0' && code <= '9') || code == '+' || code == '-' || code == 'e' || code == 'E');
}

ScopedExportSeparators::ScopedExportSeparators(int32_t decimalCode, int32_t thousandsCode, bool unscaled,
                                               ExportReaders readers)
{
    // Saved before anything changes, so that the destructor can put back the whole number-format
    // state, however the steps below leave it.
    SaveFormatSettings(saved);
    const bool programs = readers == ExportReaders::Programs;
    // For programs the starting pair is '.' with no grouping, whatever the display uses. A code
    // that keeps the program's separator, or one refused as a number character, leaves this start
    // as it is.
    SeparatorPair separators = programs ? SeparatorPair{u'.', 0} : GetSeparators();
    if (!KeepsProgramSeparator(decimalCode) && IsNumberSeparatorCode(decimalCode))
        separators.decimalSeparator = decimalCode == 1 ? u'.' : char16_t(decimalCode);
    if (!KeepsProgramSeparator(thousandsCode) && IsNumberSeparatorCode(thousandsCode))
        separators.thousandsSeparator = thousandsCode == 1 ? 0 : char16_t(thousandsCode);
    SetSeparators(separators);
    if (programs)
        SetDateStyle(kIsoDateStyle);
    if (unscaled)
        SetScaledDisplay(false);
}

ScopedExportSeparators::~ScopedExportSeparators() { RestoreFormatSettings(saved); }

void ApplyCopyLayout(TextWriter& writer, const CopyTableSettings& copy)
{
    if (copy.rowEnd > 8)
        writer.SetLineEndChar(copy.rowEnd);
    else if (copy.rowEnd == 2)
        writer.SetLineEndCrLf();
    if (copy.fieldSeparator > 8)
        writer.SetSeparator(copy.fieldSeparator);
}

}  // namespace vek
