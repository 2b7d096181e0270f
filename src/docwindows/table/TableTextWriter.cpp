// TableTextWriter: fields of text exports, quoted with doubled quotes or cleaned of structure bytes.
#include "docwindows/table/TableTextWriter.h"

#include <string>

#include "foundation/streams/TextWriter.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

// The UTF-8 form of a code point (the quote and separator characters are single characters).
std::string TableTextUtf8(uint32_t codePoint)
{
    char buffer[4];
    return std::string(buffer, size_t(Utf8EncodeChar(buffer, codePoint)));
}

// Replaces every occurrence of `what` (a whole UTF-8 character) by `with`.
void TableTextReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

TableTextWriter::TableTextWriter(TextWriter& stream, uint32_t quoteCharacter, bool stripQuotes, bool textOption)
    : stream(stream), quote(quoteCharacter == 1 ? 0 : quoteCharacter), stripQuotes(stripQuotes),
      textOption(textOption)
{
}

void TableTextWriter::PutField(std::string_view text)
{
    std::string field(text);
    if (stripQuotes)
        std::erase_if(field, [](char c) { return c == '"' || c == '\''; });
    // No field holds a line break: the text import would make it a blank inside quotes anyway, and a
    // reader that takes the file line by line would split the record there.
    const std::string blank = " ";
    TableTextReplaceAll(field, std::string(stream.LineEnd()), blank);
    for (char& c : field) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    // The text import reads a separator inside a field quoted with '"' as text; with any other quote
    // character, or none, it would split the field there.
    if (quote != '"')
        TableTextReplaceAll(field, std::string(stream.SeparatorUtf8()), blank);
    if (quote != 0) {
        const std::string mark = TableTextUtf8(quote);
        TableTextReplaceAll(field, mark, mark + mark);
        field = mark + field + mark;
    }
    stream.PutTextBytes(field.data(), int32_t(field.size()));
}

}  // namespace vek
