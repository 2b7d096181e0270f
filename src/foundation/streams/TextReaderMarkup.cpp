// Markup of TextReader (tags, text runs, attributes, elements), the name=value pairs of a plain line,
// and AttributeList.
#include "foundation/streams/TextReader.h"

#include <cstring>

#include "foundation/numbers/IntegerText.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/HeapText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"

namespace vek {

namespace {

bool IsBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

// The end of the start of [p, end) that equals the name without regard to case, or null.
const char* MatchNoCase(const char* p, const char* end, const char* name)
{
    // Each helper gives the next character of its text upper-cased and moves its pointer past it,
    // so the loop walks both texts one character at a time. The range running out first is no
    // match, and an empty name matches at p itself. For the name svg and the range `SVG
    // width="2">`, the result points at the blank.
    while (*name != 0) {
        if (p >= end)
            return nullptr;
        if (Utf8NextUpperChar(name) != Utf8NextUpperCharIn(p, end))
            return nullptr;
    }
    return p;
}

void DecodeEntitiesInPlace(String& text)
{
    text.SetLength(CStrDecodeEntities(text.Data()));
}

}  // namespace

// Reads one name=value pair from tokenCursor on the plain line and leaves the cursor after it, so
// repeated calls walk the line. Both outputs are emptied first, so a false result leaves them
// empty. A name without '=' comes with an empty value, and a quoted value runs to the next quote
// (no escape) or the line end. For `size = "12 pt" bold` the calls give size and 12 pt, then bold
// and an empty value, then false.
bool TextReader::NextLineAttribute(String& name, String& value)
{
    name.AssignCStr("");
    value.AssignCStr("");
    const char* p = tokenCursor;
    const char* end = lineEnd;
    if (p == nullptr)
        return false;
    while (p < end && IsBlank(*p))
        ++p;
    const char* nameStart = p;
    while (p < end && !IsBlank(*p) && *p != '=')
        ++p;
    // When nothing stands before a blank or '=' (the line is used up, or '=' comes first), the
    // cursor stays there, so every later call returns false too.
    if (p == nameStart) {
        tokenCursor = p;
        return false;
    }
    name.AssignBytes(nameStart, int32_t(p - nameStart));
    const char* q = p;
    while (q < end && IsBlank(*q))
        ++q;
    if (q < end && *q == '=') {
        ++q;
        while (q < end && IsBlank(*q))
            ++q;
        const char* valueStart = q;
        if (q < end && *q == '"') {
            valueStart = ++q;
            while (q < end && *q != '"')
                ++q;
            value.AssignBytes(valueStart, int32_t(q - valueStart));
            if (q < end)
                ++q;
        } else {
            // An unquoted value ends at the first blank: `a=b c` gives b and leaves c for the next
            // call.
            while (q < end && !IsBlank(*q))
                ++q;
            value.AssignBytes(valueStart, int32_t(q - valueStart));
        }
        DecodeEntitiesInPlace(value);
        p = q;
    }
    tokenCursor = p;
    return true;
}

// Markup.

bool TextReader::NextMarkupToken()
{
    // The token is emptied and attributeOffset set to -1 first, so a false return leaves no token
    // and no attributes. tokenNulBytes counts only the NUL bytes of the token about to be read.
    SetToken(nullptr, nullptr);
    attributeOffset = -1;
    tokenNulBytes = 0;
    for (;;) {
        const char* p = tokenCursor;
        if (p == nullptr) {
            if (!ReadLine())
                return false;
            continue;
        }
        // Bytes below 33 before a token are passed over, and a line with nothing else leads to the
        // next one. A failed ReadLine is the input end.
        while (p < lineEnd && uint8_t(*p) < 33)
            ++p;
        if (p >= lineEnd) {
            if (!ReadLine())
                return false;
            continue;
        }
        if (*p != '<')
            return MarkupText(p);
        // A comment yields no token: the loop reads on from where MarkupTag left the cursor after
        // it. On failure attributeOffset is cleared again, since MarkupTag may have set it on a
        // blank.
        switch (MarkupTag(p)) {
        case MarkupTagResult::tag:
            return true;
        case MarkupTagResult::comment:
            continue;
        case MarkupTagResult::failed:
            SetToken(nullptr, nullptr);
            attributeOffset = -1;
            return false;
        }
    }
}

void TextReader::CountMarkupNul()
{
    ++markupNulBytes;
    ++tokenNulBytes;
    markupNulLine = lineCount;
}

// Copies a tag to the token buffer (bytes below 32 and line breaks as blanks), reading on across
// lines. A comment is passed over without being copied; the cursor then stands after it.
TextReader::MarkupTagResult TextReader::MarkupTag(const char* p)
{
    // attributeOffset stays -1 until the tag's first blank, so `<br/>` has no attributes to read.
    tokenUsed = 0;
    attributeOffset = -1;
    bool comment = false;
    char previous = 0;
    char beforePrevious = 0;
    for (;;) {
        const char* end = lineEnd;
        // Room for the rest of the line is reserved before copying, so the loop below writes
        // without checks. Inside a comment nothing is copied, so nothing is reserved.
        if (!comment && !ReserveTokenBytes(end - p))
            return MarkupTagResult::failed;
        while (p < end) {
            char byte = *p++;
            if (comment) {
                // previous and beforePrevious live outside the line loop, so the dashes may end
                // one line and the '>' start the next.
                if (byte == '>' && previous == '-' && beforePrevious == '-') {
                    tokenCursor = p;
                    tokenUsed = 0;
                    return MarkupTagResult::comment;
                }
                beforePrevious = previous;
                previous = byte;
                continue;
            }
            if (byte == 0)
                CountMarkupNul();
            if (uint8_t(byte) < 32)
                byte = ' ';
            if (byte == ' ' && attributeOffset < 0)
                attributeOffset = int32_t(tokenUsed);
            tokenBuffer[tokenUsed++] = byte;
            // The tag ends at its first '>', even inside quotes: `<a title="x>y">` gives the token
            // `<a title="x>`.
            if (byte == '>') {
                tokenCursor = p;
                return TokenFromBuffer() ? MarkupTagResult::tag : MarkupTagResult::failed;
            }
            // `<!--` is known only at the very start of a tag, when exactly four bytes are stored.
            // Both bytes are set to '-' so the opening dashes count, and `<!-->` already closes.
            if (tokenUsed == 4 && std::memcmp(tokenBuffer, "<!--", 4) == 0) {
                comment = true;
                previous = beforePrevious = '-';
            }
        }
        // The tag goes on in the next line; the line break between is white space, as a blank is
        // (`<components` and `dim="2"/>` on two lines are a name and an attribute). The input may
        // end first.
        if (!ReadLine())
            return MarkupTagResult::failed;
        // The blank for the line break needs its own byte of room, as the reservation above
        // covered only the old line.
        p = lineStart;
        if (!comment) {
            if (!ReserveTokenBytes(1))
                return MarkupTagResult::failed;
            if (attributeOffset < 0)
                attributeOffset = int32_t(tokenUsed);
            tokenBuffer[tokenUsed++] = ' ';
        }
    }
}

bool TextReader::MarkupText(const char* p)
{
    tokenUsed = 0;
    for (;;) {
        const char* end = lineEnd;
        const char* stop = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (stop == nullptr)
            stop = end;
        int64_t start = tokenUsed;
        if (!AppendTokenBytes(p, stop - p))
            return false;
        for (int64_t i = start; i < tokenUsed; ++i) {
            if (tokenBuffer[i] == 0)
                CountMarkupNul();
            if (uint8_t(tokenBuffer[i]) < 32)
                tokenBuffer[i] = ' ';
        }
        if (stop < end) {
            tokenCursor = stop;
            break;
        }
        // The run goes on in the next line, with nothing put between.
        if (!ReadLine())
            break;
        p = lineStart;
    }
    // Only the end needs trimming, as NextMarkupToken already passed the bytes below 33 at the
    // start.
    while (tokenUsed > 0 && uint8_t(tokenBuffer[tokenUsed - 1]) < 33)
        --tokenUsed;
    if (tokenUsed == 0)
        return false;
    return TokenFromBuffer();
}

bool TextReader::IsTag(const char* name) const
{
    // The name must follow '<' at once and be followed by '>', '/' or a byte below 33, without
    // regard to case. For svg, `<SVG/>` and `<svg width="2">` match, but `<svgx>`, `< svg>` and
    // `</svg>` do not.
    if (name == nullptr || token == nullptr || tokenLength < 1 || token[0] != '<')
        return false;
    const char* end = token + tokenLength;
    const char* after = MatchNoCase(token + 1, end, name);
    return after != nullptr && after < end && (*after == '>' || *after == '/' || uint8_t(*after) < 33);
}

bool TextReader::IsTagInList(const char* names) const
{
    if (names == nullptr)
        return false;
    String word;
    const char* cursor = names;
    while (word.TakeTrimmedField(cursor, ' ')) {
        if (IsTag(word.CStr()))
            return true;
    }
    return false;
}

// True for a '/' after '<' and any blanks, or for a last byte '/' before the closing '>' and
// blanks, as in `<br/>` or `<br / >`.
bool TextReader::IsEmptyOrEndTag() const
{
    if (token == nullptr || tokenLength < 1 || token[0] != '<')
        return false;
    const char* p = token + 1;
    const char* end = token + tokenLength;
    while (p < end && *p == ' ')
        ++p;
    if (p < end && *p == '/')
        return true;
    const char* last = end;
    while (last > token + 1 && (last[-1] == '>' || last[-1] == ' '))
        --last;
    return last > token + 1 && last[-1] == '/';
}

// For an end tag such as `</item>` the scan stops at the slash at once, so the name is empty.
void TextReader::TagName(String& name) const
{
    name.AssignCStr("");
    if (token == nullptr || tokenLength < 1 || token[0] != '<')
        return;
    const char* p = token + 1;
    const char* end = token + tokenLength;
    while (p < end && *p == ' ')
        ++p;
    const char* start = p;
    while (p < end && *p != '>' && *p != '/' && uint8_t(*p) >= 33)
        ++p;
    name.AssignBytes(start, int32_t(p - start));
}

// Reads from attributeOffset and moves it past the attribute, so repeated calls give the
// attributes in order. Only a tag copied to the token buffer has an offset. For `<img src="a.png"
// alt=x hidden/>` the calls give src and a.png, alt and an empty value, hidden and an empty value,
// then false at the '/'.
bool TextReader::NextAttribute(String& name, String& value)
{
    name.AssignCStr("");
    value.AssignCStr("");
    if (attributeOffset < 0 || token != tokenBuffer || attributeOffset > tokenLength)
        return false;
    const char* p = tokenBuffer + attributeOffset;
    const char* end = tokenBuffer + tokenLength;
    while (p < end && *p == ' ')
        ++p;
    const char* nameStart = p;
    while (p < end && *p != ' ' && *p != '=' && *p != '/' && *p != '>')
        ++p;
    // The offset is stored before the empty-name check, so once '/' or '>' is reached every later
    // call returns false.
    attributeOffset = int32_t(p - tokenBuffer);
    if (p == nameStart)
        return false;
    name.AssignBytes(nameStart, int32_t(p - nameStart));
    const char* q = p;
    while (q < end && *q == ' ')
        ++q;
    if (q < end && *q == '=') {
        ++q;
        while (q < end && *q == ' ')
            ++q;
        if (q < end && *q == '"') {
            const char* valueStart = ++q;
            while (q < end && *q != '"' && *q != '>')
                ++q;
            value.AssignBytes(valueStart, int32_t(q - valueStart));
            DecodeEntitiesInPlace(value);
            if (q < end && *q == '"')
                ++q;
        } else {
            // Only quoted values are read; an unquoted one is passed over, not taken for a name.
            while (q < end && *q != ' ' && *q != '>')
                ++q;
        }
        attributeOffset = int32_t(q - tokenBuffer);
    }
    return true;
}

// +1 for a start tag, -1 for an end tag, 0 for an empty tag, a declaration or processing instruction
// and for text.
int32_t TextReader::TagDepthChange() const
{
    // Text, "<?" and "<!" tokens and a lone '<' give 0. Any other tag is a start tag unless
    // IsEmptyOrEndTag says otherwise, and then a '/' after '<' tells an end tag from an empty one.
    if (token == nullptr || tokenLength < 2 || token[0] != '<' || token[1] == '?' || token[1] == '!')
        return 0;
    if (!IsEmptyOrEndTag())
        return 1;
    const char* p = token + 1;
    while (p < token + tokenLength && *p == ' ')
        ++p;
    return p < token + tokenLength && *p == '/' ? -1 : 0;
}

// Reads on until the depth falls back to 0, leaving the matching end tag as the token. Only text
// tokens are kept, joined with nothing between, and entities are decoded once on the whole:
// `<a>x<b>y</b>z</a>` gives xyz. If the input ends first, the result is still true with the text
// so far.
bool TextReader::ReadElementContent(String& text)
{
    text.AssignCStr("");
    if (TagDepthChange() != 1)
        return false;
    int32_t depth = 1;
    while (NextMarkupToken()) {
        if (token[0] != '<') {
            text.AppendBytes(token, tokenLength);
            continue;
        }
        depth += TagDepthChange();
        if (depth == 0)
            break;
    }
    DecodeEntitiesInPlace(text);
    return true;
}

bool TextReader::ReadElementText(String& text, const char* name)
{
    if (!IsTag(name)) {
        text.AssignCStr("");
        return false;
    }
    return ReadElementContent(text);
}

bool TextReader::ReadElementContentToHeapText(HeapText& field)
{
    String text;
    bool found = ReadElementContent(text);
    // The heap text is replaced in either case, with an empty text when the token was not a start
    // tag.
    SetHeapTextFromString(field, text);
    return found;
}

void TextReader::SkipElement()
{
    if (TagDepthChange() != 1)
        return;
    int32_t depth = 1;
    // A pending error ends the skip as well as the input end, leaving the token where it stopped.
    while (depth > 0 && !IsErrorPending() && NextMarkupToken())
        depth += TagDepthChange();
}

bool TextReader::SkipElementAndNext()
{
    SkipElement();
    return NextMarkupToken();
}

// AttributeList.

AttributeList::~AttributeList()
{
    Clear();
}

void AttributeList::Clear()
{
    for (int32_t i = 0; i < count; ++i) {
        SetHeapText(names[i], nullptr);
        SetHeapText(values[i], nullptr);
    }
    count = 0;
}

// Attributes past kCapacity are still read, so the reader passes them, but they are dropped. If
// the name gets no heap text, its value is released and the slot goes to the next pair. Duplicate
// names are all kept.
void AttributeList::ReadAll(TextReader& reader)
{
    Clear();
    String name;
    String value;
    while (reader.NextAttribute(name, value)) {
        if (count == kCapacity)
            continue;
        names[count] = name.NewHeapText();
        values[count] = value.NewHeapText();
        if (names[count] != nullptr)
            ++count;
        else
            SetHeapText(values[count], nullptr);
    }
}

// Of duplicate names the earliest read wins. A null name is looked for as the empty text.
int32_t AttributeList::IndexOf(const char* name) const
{
    for (int32_t i = 0; i < count; ++i) {
        if (CompareHeapTextNoCase(names[i], name == nullptr ? "" : name) == 0)
            return i;
    }
    return -1;
}

// i must lie in [0, count). Later pairs move down in order, and the last slot is set to null so no
// pointer is held twice.
void AttributeList::RemoveAt(int32_t i)
{
    SetHeapText(names[i], nullptr);
    SetHeapText(values[i], nullptr);
    for (int32_t j = i + 1; j < count; ++j) {
        names[j - 1] = names[j];
        values[j - 1] = values[j];
    }
    --count;
    names[count] = nullptr;
    values[count] = nullptr;
}

bool AttributeList::PopFirstName(String& name)
{
    if (count == 0)
        return false;
    name.AssignHeapText(names[0]);
    RemoveAt(0);
    return true;
}

bool AttributeList::PopFirst(String& name, String& value)
{
    if (count == 0)
        return false;
    name.AssignHeapText(names[0]);
    value.AssignHeapText(values[0]);
    RemoveAt(0);
    return true;
}

bool AttributeList::Has(const char* name) const
{
    return IndexOf(name) >= 0;
}

bool AttributeList::Get(const char* name, String& value) const
{
    int32_t i = IndexOf(name);
    // When the name is missing, the value is still assigned, from a null heap text.
    value.AssignHeapText(i >= 0 ? values[i] : nullptr);
    return i >= 0;
}

void AttributeList::Remove(const char* name)
{
    int32_t i = IndexOf(name);
    if (i >= 0)
        RemoveAt(i);
}

bool AttributeList::Take(const char* name, String& value)
{
    int32_t i = IndexOf(name);
    value.AssignHeapText(i >= 0 ? values[i] : nullptr);
    if (i < 0)
        return false;
    RemoveAt(i);
    return true;
}


// Only spaces are trimmed, not tabs: "  42 " reads as 42.
bool ParseXmlInteger(std::string_view text, int32_t& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return ReadWholeNumber(text, value);
}

}  // namespace vek
