// TableTextWriter: the fields of a plain-text table export or copy, escaped so that columns and rows
// read back where they were written.
#pragma once

#include <cstdint>
#include <string_view>

namespace vek {

class TextWriter;

// Writes one text field of an exported table through a TextWriter whose field separator and line end
// are already set. A field must never shift the columns or rows after it:
// - with a quote character, every quote character inside the text is doubled, so a reader that
//   splits at unquoted separators gets the text back whole (embedded separators and line ends stay);
// - without one, an embedded separator, CR or LF (and the stream's own line-end character) becomes a
//   blank, since nothing else could tell it from the structure.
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
