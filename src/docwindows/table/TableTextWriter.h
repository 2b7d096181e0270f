// TableTextWriter: the fields of a plain-text table export or copy, escaped so that columns and rows
// read back where they were written.
#pragma once

#include <cstdint>
#include <string_view>

namespace vek {

class TextWriter;

// Writes one text field of an exported table through a TextWriter whose field separator and line end
// are already set. A field must never shift the columns or rows after it, for the program's own text
// import nor for a reader that takes the file line by line:
// - CR, LF and the stream's line end become blanks in every field (as the text import makes them
//   inside quotes);
// - with the quote character '"', which the text import reads, every quote inside the text is doubled
//   and the field quoted, so an embedded separator stays;
// - with another quote character the same, but an embedded separator becomes a blank, since the text
//   import would split there; without a quote character too, and the field is not quoted.
// Strip quotes removes every double and single quotation mark first.
class TableTextWriter {
public:
    // quoteCharacter: 0 for none (the options' code 1 also means none).
    TableTextWriter(TextWriter& stream, uint32_t quoteCharacter, bool stripQuotes, bool textOption);

    TextWriter& Stream() { return stream; }
    uint32_t QuoteCharacter() const { return quote; }
    bool TextOption() const { return textOption; }

    void PutField(std::string_view text);

private:
    TextWriter& stream;
    uint32_t quote;
    bool stripQuotes;
    bool textOption;
};

}  // namespace vek
