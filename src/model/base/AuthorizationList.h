// AuthorizationList: the authorizations of a base, entries of a user, a computer and a code, kept with
// the base's password.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

class TextReader;
class TextWriter;

// Bytes the texts of an entry keep (cut at a character boundary).
constexpr int32_t kAuthorizationUserBytes = 63;
constexpr int32_t kAuthorizationComputerBytes = 255;
// An authorization code: two letters, two digits, one of "S", "N", "P", three digits.
constexpr int32_t kAuthorizationCodeLength = 8;

// One authorization. Texts are stored as the normalisers below leave them.
struct Authorization {
    std::string userName;
    std::string computer;  // may hold several lines, separated by CR
    std::string code;      // empty or kAuthorizationCodeLength characters

    // All three fields empty.
    bool IsEmpty() const { return userName.empty() && computer.empty() && code.empty(); }
    bool operator==(const Authorization& other) const = default;
};

// The code form of a typed text: trimmed, it must have 5-9 characters, letters at 1-2 and digits at
// 3-4 (the letters upper-cased); the fifth becomes itself when it is "S", "N" or "P" (either case),
// else "N"; the characters after it must be digits, cut or filled with "0" to 8 characters. Any other
// text gives the empty text.
std::string NormalizeAuthorizationCode(std::string_view text);
// A computer text: each line trimmed, empty lines dropped, the lines joined by CR, cut to
// kAuthorizationComputerBytes at a character boundary.
std::string NormalizeAuthorizationComputer(std::string_view text);
// A user name: control characters dropped, trimmed, cut to kAuthorizationUserBytes.
std::string NormalizeAuthorizationUser(std::string_view text);

// The entries in list order. Text form of an entry (one line; the base's "##Protection" section, the
// "## Authorizations" clipboard block and exported text files all use it):
//
//   | field | content                                                        |
//   |-------|----------------------------------------------------------------|
//   | 1     | "A"                                                            |
//   | 2     | user name                                                      |
//   | 3     | computer text, long-text form (a line break as byte 3)        |
//   | 4     | code                                                           |
//
// Readers skip other lines, so that what a later version adds reads as nothing here.
class AuthorizationList {
public:
    // The header line of the clipboard block and of exported files.
    static constexpr const char* kBlockHeader = "## Authorizations";

    int32_t Count() const { return static_cast<int32_t>(entries.size()); }
    bool IsEmpty() const { return entries.empty(); }
    // Null outside 0..Count()-1.
    Authorization* At(int32_t i);
    const Authorization* At(int32_t i) const;

    // Appends an empty entry; answers its index.
    int32_t AddEmpty();
    // Appends an entry as it is (the reader normalises first).
    void Add(Authorization entry);
    // Removes entry i; later entries move up. Nothing outside the list.
    void RemoveAt(int32_t i);
    void Clear() { entries.clear(); }
    // Entries that are empty in every field go.
    void DropEmpty();

    bool operator==(const AuthorizationList& other) const { return entries == other.entries; }

    // The line of entry i (nothing outside the list).
    void WriteEntry(TextWriter& writer, int32_t i) const;
    // Every entry, in order.
    void Write(TextWriter& writer) const;
    // The header line and every entry.
    void WriteBlock(TextWriter& writer) const;
    // Lines from the reader's next one: each "A" line appends its entry (fields normalised; an entry
    // empty in every field is not added), a "## Authorizations" header is passed over, any other
    // section marker ends the reading (left as the current line, restarted); other lines are
    // skipped. Answers how many entries were added.
    int32_t Read(TextReader& reader);
    // The entry of the reader's current line, the field cursor after the key "A"; false when it is
    // empty in every field (nothing added). A field the normalisers change, an empty entry and a
    // field after the code are noted on the reader (TextReader::NoteFieldNotAsWritten), for the
    // reader of a file to tell.
    bool ReadEntry(TextReader& reader);

private:
    std::vector<Authorization> entries;
};

}  // namespace vek
