#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/strings/HeapText.h"
#include "foundation/memory/PagedArray.h"
#include "model/named/WebUserFilters.h"

namespace vek {

class Base;
class TextReader;
class TextWriter;

// The stored size of one user for the progress estimate of a save (its texts come on top).
constexpr int32_t kWebUserStoredSize = 44;

// The languages a web user may be given and the web pages offer, by their language indexes: English,
// Swedish and Finnish as the web first offered them, then the others of the catalogs.
constexpr int32_t kWebUserLanguages[] = {0, 12, 5, 1, 2, 7, 4, 11, 6, 8, 3, 9, 10};

// One account of the base's web service. A new record is all zero with both languages -1. The
// meanings of the options lie with the web service; the base only stores them. Texts hold no control
// characters and no blanks at either end (the form in which the section reads them back).
// `unreadLines` holds the lines of the user's record that the reader could not take as written, each
// ending in LF, kept so that the next save writes them back as they came; a user with any gets no
// access at all (WebUserMayEnter), since what a line left unread would have said is not known.
struct WebUser {
    HeapText name;      // unique within the base, compared without regard to case
    HeapText password;  // compared exactly at login
    int32_t sb;
    HeapText subsetName;      // a subset of the base; follows the subset when it gets a new name
    HeapText templateFilter;  // template name filter
    int32_t bi;
    int32_t cl;
    int32_t cn;
    int32_t bd;
    int32_t language;        // UI language index 0-12, -1 none
    int32_t secondLanguage;  // -1 none
    HeapText unreadLines;    // null: every line of the record was read as written
    // 1 when the first of `unreadLines` is the record's own "U" line (one with a field more, or a name
    // or password not as written): the writer writes it in place of its own while it still names this
    // user and password, so that it neither loses its fields nor becomes a second record of the name.
    int32_t headerUnread;
};

// How Read treats a "U" line naming a user that exists.
enum class WebUserReadMode {
    refill,  // a base file: a user named twice keeps its first record, and the second record's lines
             // are kept unread with it (so the user gets no access until one record is removed)
    rename,  // the new user gets a name made unique (the web-users window's import)
};

// Whether a user's text form carries its password (the base file) or leaves it empty (what leaves
// the program: the clipboard and exported files).
enum class WebUserPasswords {
    write,
    leaveOut,
};

// The web users of one base, one record per element of a paged array, in list order.
class WebUserList {
public:
    explicit WebUserList(Base* base);
    ~WebUserList();
    WebUserList(const WebUserList&) = delete;
    WebUserList& operator=(const WebUserList&) = delete;

    Base* GetBase() const { return base; }
    int32_t Count() const { return users.Count(); }
    bool HasUsers() const { return users.Count() > 0; }
    // Null outside 0..Count()-1.
    WebUser* At(int32_t i);
    const WebUser* At(int32_t i) const;
    // The user whose name equals the text without regard to case, or null.
    WebUser* Find(const char* name);
    const WebUser* Find(const char* name) const;
    // True when the user exists (its name compared without regard to case), may enter
    // (WebUserMayEnter) and its password equals the given one exactly. An empty password never logs in: a user without one cannot log in by a
    // password at all (only by the single-sign-on name, where its "SB" right allows it).
    bool CheckLogin(const char* name, const char* password) const;

    // Appends a new user with the name (cleaned as SetUserText does); null for an empty name, a name
    // that a user has already, or when memory runs short.
    WebUser* AddUser(const char* name);
    // Stores a text into a field of a user with control characters removed and blanks trimmed (null
    // when nothing is left).
    static void SetUserText(HeapText& field, const char* text);
    // Removes user i; later users move up.
    void RemoveAt(int32_t i);
    void FreeAll();

    // Replaces the users by copies of the other's users that have a name, in order. False, with the
    // list unchanged, when memory runs short.
    [[nodiscard]] bool CopyFrom(const WebUserList& other);
    // The users with a name, compared in order, every field equal.
    bool Equals(const WebUserList& other) const;
    // 44 bytes per user plus the lengths of its texts.
    int64_t StoredSize() const;
    // Sorts the users by name without regard to case (CompareTextsNoCaseNullLast).
    void SortByName();
    // Every user tied to the subset named oldName (without regard to case) follows it to newName.
    void RenameSubset(const char* oldName, const char* newName);

    // The section lines after the "##WebUsers" marker, up to the next section marker (left as the
    // reader's current line, restarted), the end of input or the cancel flag; empty lines are passed
    // over. A user's record is its "U" line and every line after it up to the next "U" line, and is
    // read whole here: a line is taken only when it is exactly what Write writes for what it sets
    // (a "U" line may also leave out its empty password field) and sets what the record has not set
    // yet; any other line is kept in the user's `unreadLines`. A line that belongs to no user's
    // record is applied to none. Afterwards the list is sorted by name without regard to case.
    // `textLines`, when given, learns the line of each user's "TF" and "SG"; `lineNotes` each line
    // that was not taken.
    void Read(TextReader& reader, WebUserReadMode mode = WebUserReadMode::refill,
              std::vector<WebUserTextLine>* textLines = nullptr, std::vector<WebUserLineNote>* lineNotes = nullptr);
    // Per user in list order: "U" line, then the option lines that differ from their defaults, then
    // the lines kept unread.
    void Write(TextWriter& writer) const;
    // The lines of user i (nothing for a user without a name or an index out of range).
    void WriteUser(TextWriter& writer, int32_t i, WebUserPasswords passwords) const;
    // The "##WebUsers" marker line, the users and an empty line; nothing when there are no users.
    void WriteSection(TextWriter& writer) const;

private:
    int32_t FindIndex(const char* name) const;

    Base* base;
    PagedArray users;
};

}  // namespace vek
