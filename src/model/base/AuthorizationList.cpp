#include "model/base/AuthorizationList.h"

#include <utility>

#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/HeapText.h"
#include "foundation/strings/OwnedText.h"
#include "foundation/strings/String.h"
#include "foundation/strings/Utf8.h"
#include "model/named/NamedObjects.h"

namespace vek {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string CutAt(std::string text, int32_t limit)
{
    if (text.size() > static_cast<size_t>(limit))
        text.resize(static_cast<size_t>(Utf8SafeCut(text, limit)));
    return text;
}

// The text without its control characters. A combining mark that one of them stood before joins
// the letter before it then, as a reader joins it (TextReader): the next reading of the saved text
// would join it otherwise.
std::string WithoutControlChars(std::string_view text)
{
    String kept;
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 32)
            kept.AppendChar(c);
    }
    kept.ComposeAccents();
    return std::string(kept.View());
}

}  // namespace

std::string NormalizeAuthorizationCode(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.size() < 5 || text.size() > 9)
        return {};
    if (!IsAsciiLetter(text[0]) || !IsAsciiLetter(text[1]) || !IsAsciiDigit(text[2]) || !IsAsciiDigit(text[3]))
        return {};
    for (size_t i = 5; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i]))
            return {};
    }
    std::string code;
    code += UpperAscii(text[0]);
    code += UpperAscii(text[1]);
    code += text.substr(2, 2);
    const char kind = UpperAscii(text[4]);
    code += kind == 'S' || kind == 'N' || kind == 'P' ? kind : 'N';
    code += text.substr(5, 3);
    code.resize(kAuthorizationCodeLength, '0');
    return code;
}

std::string NormalizeAuthorizationComputer(std::string_view text)
{
    std::string joined;
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Control characters go before the blanks are trimmed: a blank before one would otherwise
        // stay at the line's end, and the next reading would trim it.
        const std::string kept = WithoutControlChars(line);
        const std::string_view trimmed = TrimBlanks(kept);
        if (trimmed.empty())
            continue;
        if (!joined.empty())
            joined += '\r';
        joined += trimmed;
    }
    joined = CutAt(std::move(joined), kAuthorizationComputerBytes);
    // The cut may end the text in a blank or a line break, which the next reading would drop.
    while (!joined.empty() && (joined.back() == ' ' || joined.back() == '\r'))
        joined.pop_back();
    return joined;
}

std::string NormalizeAuthorizationUser(std::string_view text)
{
    std::string kept = WithoutControlChars(text);
    kept = std::string(TrimBlanks(kept));
    kept = CutAt(std::move(kept), kAuthorizationUserBytes);
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    return kept;
}

Authorization* AuthorizationList::At(int32_t i)
{
    return i >= 0 && i < Count() ? &entries[static_cast<size_t>(i)] : nullptr;
}

const Authorization* AuthorizationList::At(int32_t i) const
{
    return i >= 0 && i < Count() ? &entries[static_cast<size_t>(i)] : nullptr;
}

int32_t AuthorizationList::AddEmpty()
{
    entries.emplace_back();
    return Count() - 1;
}

void AuthorizationList::Add(Authorization entry) { entries.push_back(std::move(entry)); }

void AuthorizationList::RemoveAt(int32_t i)
{
    if (i >= 0 && i < Count())
        entries.erase(entries.begin() + i);
}

void AuthorizationList::DropEmpty()
{
    std::erase_if(entries, [](const Authorization& entry) { return entry.IsEmpty(); });
}

void AuthorizationList::WriteEntry(TextWriter& writer, int32_t i) const
{
    const Authorization* entry = At(i);
    if (entry == nullptr)
        return;
    writer.PutRawChar('A');
    writer.PutSeparator();
    writer.PutFieldText(entry->userName);
    writer.PutSeparator();
    // The long-text form codes the computer's line breaks; it writes from a heap text.
    const OwnedText computer(NewHeapTextFromBytes(entry->computer.data(), static_cast<int32_t>(entry->computer.size())));
    writer.PutLongText(computer.Get());
    writer.PutSeparator();
    writer.PutFieldText(entry->code);
    writer.EndRow();
}

void AuthorizationList::Write(TextWriter& writer) const
{
    for (int32_t i = 0; i < Count(); ++i)
        WriteEntry(writer, i);
}

void AuthorizationList::WriteBlock(TextWriter& writer) const
{
    writer.WriteLine(kBlockHeader);
    Write(writer);
}

bool AuthorizationList::ReadEntry(TextReader& reader)
{
    Authorization entry;
    String field;
    // What the normalisers change, an entry empty in every field (never written) and a field beyond
    // the code would not come back as written: the line is noted on the reader.
    bool asWritten = true;
    if (reader.NextFieldRawToString(field)) {
        entry.userName = NormalizeAuthorizationUser(field.View());
        asWritten = entry.userName == field.View();
    }
    std::string computer;
    if (reader.NextLongTextField(computer)) {
        entry.computer = NormalizeAuthorizationComputer(computer);
        asWritten = asWritten && entry.computer == computer;
    }
    if (reader.NextFieldRawToString(field)) {
        entry.code = NormalizeAuthorizationCode(field.View());
        asWritten = asWritten && entry.code == field.View();
    }
    if (!asWritten || entry.IsEmpty() || reader.NextField())
        reader.NoteFieldNotAsWritten();
    if (entry.IsEmpty())
        return false;
    entries.push_back(std::move(entry));
    return true;
}

int32_t AuthorizationList::Read(TextReader& reader)
{
    int32_t added = 0;
    const std::string_view header = kBlockHeader;
    while (reader.ReadLine()) {
        if (!reader.NextField())
            continue;
        const std::string_view key(reader.Token(), static_cast<size_t>(reader.TokenLength()));
        if (IsSectionMarker(reader.Token(), reader.TokenLength())) {
            if (key == header)
                continue;
            reader.RestartLine();
            break;
        }
        if (key == "A" && ReadEntry(reader))
            ++added;
    }
    return added;
}

}  // namespace vek
