// AnalysisTemplate: what the five analysis kinds share (window place, display settings, notes, subset
// references, export and page options), with the keyed lines that store it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory/BlockPtr.h"
#include "foundation/strings/OwnedText.h"
#include "model/selections/SubsetRefList.h"
#include "model/templates/Template.h"

namespace vek {

class SelectionTexts;

// How an analysis is exported: the block is copied as one unit between templates and into table
// windows. Separator codes: 0 the system's separator, 1 none, 2 CR LF, 160 a no-break space, any
// other value the character itself.
//
//   | field                     | default | key                                |
//   |---------------------------|---------|------------------------------------|
//   | encoding (encoding id)    | 0 UTF-8 | "xeE" short name, always written   |
//   | format 0 text 1 HTML 2 XML| 0       | "xew" (1), "xex" (2)               |
//   | decimalSeparator          | 0       | "xed" char code, when nonzero      |
//   | thousandsSeparator        | 1       | "xem" char code, always written    |
//   | fieldSeparator            | 9       | "xef" char code, when not 9        |
//   | quote                     | 1       | "xeq" char code, when not 1        |
//   | lineEnd                   | 0       | "xen" char code, when nonzero      |
//   | flags k t s e r u & l     | 0       | "xek" "xet" ... alone, when set    |
//   | flags h a                 | 1       | "xeh" "xea" alone, when clear      |
//   | width W, height H         | 0       | "xeW" "xeH" int, when nonzero      |
struct ExportOptions {
    int32_t encoding = 0;
    int32_t format = 0;
    int32_t decimalSeparator = 0;
    int32_t thousandsSeparator = 1;
    int32_t fieldSeparator = 9;
    int32_t quote = 1;
    int32_t lineEnd = 0;
    bool flagK = false;
    bool windowTitle = false;  // flag t ("wintitle")
    bool notes = false;        // flag s ("notes")
    bool definition = false;   // flag e ("definition")
    bool columnTitles = false; // flag r ("coltitles")
    bool headers = true;       // flag h ("headers")
    bool dataRows = true;      // flag a ("datarows")
    bool flagU = false;
    int32_t width = 0;   // W
    int32_t height = 0;  // H
    bool flagAmpersand = false;  // &
    bool flagL = false;

    // The attributes of an "export-options" element ("format", "wintitle", "notes", "definition",
    // "coltitles", "headers", "datarows", "decsep", "thousep"; names without regard to case), read
    // from the reader's current tag to its end. A value that means nothing for its attribute (a
    // format other than "text", "html" and "xml", an on/off value other than "on" and "off", a
    // separator that cannot separate numbers: IsNumberSeparatorCode) leaves its field and is reported
    // as a bad value (ReportBadXmlValue); unknown attributes are passed over.
    void ReadXmlAttributes(TextReader& reader, Base& base);

    bool operator==(const ExportOptions&) const = default;
};

// The notes of an analysis in its XML result: "<notes>", the escaped text, "</notes>" and an empty
// line; nothing for empty notes.
void WriteXmlNotesElement(TextWriter& writer, const char* notes);

// A layout block of the page options: bytes owned by the options (null for none).
using PageLayoutBlock = BlockPtr<uint8_t>;

// How an analysis is printed. The three layout blocks are opaque bytes of the printing layer.
//
//   | field             | default | key                                         |
//   |-------------------|---------|---------------------------------------------|
//   | t u c d a         | 1       | "xpt" "xpu" "xpc" "xpd" "xpa", when 0       |
//   | m n h i           | 0       | "xpm" "xpn" "xph" "xpi", when set           |
//   | mode (in "-asp")  | 3       | "xpp" with its character, when not 3        |
//   | layout c m w      | none    | "xLc" "xLm" "xLw" blob                      |
struct PageOptions {
    bool flagT = true;
    bool flagU = true;
    bool flagM = false;
    bool flagN = false;
    bool flagC = true;
    bool flagD = true;
    bool flagA = true;
    bool flagH = false;
    bool flagI = false;
    int32_t mode = 3;
    PageLayoutBlock layoutC;
    PageLayoutBlock layoutM;
    PageLayoutBlock layoutW;

    PageOptions() = default;
    ~PageOptions();
    PageOptions(PageOptions&&) noexcept = default;
    PageOptions& operator=(PageOptions&&) noexcept = default;
    PageOptions(const PageOptions&) = delete;
    PageOptions& operator=(const PageOptions&) = delete;
    // The words and copies of the three blocks; false, with the blocks that could not be copied
    // null, when memory runs short.
    [[nodiscard]] bool CopyFrom(const PageOptions& other);
};

// The chart keys shared by the kinds that draw charts: "Gx" with one character of "-1235Xalu" (its
// index; written when not 0) and "Gy" with "+" for the flag.
struct ChartOptions {
    int32_t chartIndex = 0;
    bool flagY = false;

    // The current line's key (field cursor after it) is "Gx" or "Gy"; a value not in its list leaves
    // the setting and is noted on the reader (TextReader::NoteFieldNotAsWritten). The defaults the
    // writer leaves out ("-" for both) read as stated.
    void ReadKeyLine(std::string_view key, TextReader& reader);
    void Write(TextWriter& writer) const;
};

// The char-code value form: 35 "##", 160 "#B", 2 "#F", other codes 33-127 the character itself,
// every other code "#" and its decimal number.
void WriteCharCode(TextWriter& writer, const char* key, int32_t code);
// The next field (at most 8 bytes) read back: "#B" 160, "#F" 2, "##" 35, "#" and a number that
// number modulo 65536 (0 when it does not parse), any other field its first byte; 0 for no field.
// Each spelling of a code reads to it ("#44" and "," alike); a field that holds more than the code
// it gives or none ("#2x", "é", "ab", "#70000", "#044", none) is noted on the reader
// (TextReader::NoteFieldNotAsWritten).
int32_t ReadCharCode(TextReader& reader);
// The next field as a whole number from `least` to `most` in the form the writer writes it (no "+",
// no leading zeros, no "-0"): true with the value. False, the value left and the line noted on the
// reader (TextReader::NoteFieldNotAsWritten), for no field, an empty one and any other text.
[[nodiscard]] bool ReadWholeField(TextReader& reader, int32_t least, int32_t most, int32_t& value);
// The next field as one character of `letters`: its index. -1, the line noted on the reader, for
// no field and for any other text.
[[nodiscard]] int32_t ReadLetterOf(TextReader& reader, std::string_view letters);
// "W" followed by the letter at `index` in "NLBPR" and the line end (nothing for an index outside).
void WriteViewLetter(TextWriter& writer, int32_t index);
// The index of a view letter of "NLBPR" as WriteViewLetter writes it, or -1 for another character.
int32_t ViewLetterIndex(char letter);

// True when the reader's current line holds a key of the
// shared part: 'x' keys and 's' subset references.
bool IsSharedTemplateKey(const TextReader& reader);

// What the five analysis kinds share. Its key lines (every key starts with 'x', subset references
// with 's') are written by WriteDefinition after the header line, in a fixed order; the kinds write
// their own keys after these and read them first, handing the rest to this class.
class AnalysisTemplate : public Template {
public:
    AnalysisTemplate(TemplateKind kind, Base& base);
    ~AnalysisTemplate() override;

    // --- Window and display ----------------------------------------------------------------------
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
    int16_t displayE = 0;
    int16_t displayT = 0;
    int16_t widthM = 0;
    bool autoOpen = false;  // "xo": opened when the base is read
    bool flagC = false;
    bool flagZ = false;
    bool flagW = true;

    ConstHeapText NotesText() const { return notes.Get(); }
    void SetNotesText(const char* text) { notes.Set(text); }

    ExportOptions& Export() { return exportOptions; }
    const ExportOptions& Export() const { return exportOptions; }
    PageOptions& Page() { return pageOptions; }
    const PageOptions& Page() const { return pageOptions; }

    // The stored form of the subsets a window of this template starts with ('s' keys).
    SubsetRefList& SubsetRefs() { return subsetRefs; }
    const SubsetRefList& SubsetRefs() const { return subsetRefs; }

    // Copies from the base's defaults template of the same kind: bottom and right, E, T and M, the
    // export and page options; sets flag c and clears flag z.
    void ApplyKindDefaults();
    // The width M when it lies in 32..800, else the fallback.
    int32_t GetWidthM(int32_t fallback) const;

    // --- Virtual operations ------------------------------------------------------------------------
    // Change 63 rewrites the links in the notes text.
    void OnBaseChange(const ChangeRecord& record) override;
    // Clears auto-open, flags c and z; sets flag w.
    void Reset() override;
    // Keys beginning with 's' (subset references) and 'x'; others are ignored.
    bool ReadKeyLine(TextReader& reader, const TemplateReadContext& context) override;
    // The subset references' lines ('s' keys) repeat: each reference and each of its selections has
    // its own (SubsetRefList tells a key given twice in one). So do the rows' and columns' lines of
    // the function kinds ('V' and 'F' keys), each row telling a key given twice in it.
    bool KeyRepeats(std::string_view key) const override;
    // The rows and columns of the function kinds: "VN" and "FN" start one, their other "V" and "F"
    // keys continue it.
    RecordLine RecordLineOf(std::string_view key) const override;
    // Subset references ('s' keys): the template's own subsets, which its selections may name.
    bool NarrowsAdmission(std::string_view key) const override;
    // Definitions of the bullet-form files have export flag t inverted.
    void FinishRead(const TemplateReadContext& context) override;
    // The header line and the shared keys.
    void WriteDefinition(TextWriter& writer) const override;
    // The export format becomes XML.
    void ClearSettings() override;
    // "notestext" (exact) sets the notes text.
    void SetOption(const char* optionName, const char* value) override;
    int64_t StoredSize() const override;
    // A new analysis made over another window's data takes that window's selection where its
    // definition keeps one (AnalysisTemplate: nowhere).
    virtual void TakeSelection(const SelectionTexts& selection);

protected:
    // The shared keys without the header line (WriteDefinition writes both).
    void WriteSharedKeys(TextWriter& writer) const;

private:
    // The keys "xL", "xp" and "xe" and a third letter; false for a letter that is none of theirs.
    bool ReadLayoutKey(char letter, TextReader& reader);
    bool ReadExportKey(char letter, TextReader& reader);
    bool ReadPageKey(char letter, TextReader& reader);

    OwnedText notes;
    SubsetRefList subsetRefs;
    ExportOptions exportOptions;
    PageOptions pageOptions;
};

}  // namespace vek
