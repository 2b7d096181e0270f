#include "model/named/WebUser.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/streams/RecordKeys.h"
#include "foundation/strings/CString.h"
#include "foundation/memory/CallbackSort.h"
#include "foundation/strings/Identifiers.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/named/NamedObjects.h"
#include "model/named/WebUserRights.h"

namespace vek {

namespace {

// Section lines:
//   "U" TAB name TAB password    starts a user (or refills the user of that name)
//   "SB", "BI", "CL", "CN", "BD"  set that option of the current user
//   "SG" TAB subset name, "TF" TAB template filter
//   "LG" TAB language code, "FR" TAB second language code ("US", "CZE", ... see LanguageCode)
// Each key once per user, each line exactly as above (the writer's form): a record holding any other
// line is kept whole and grants its user nothing (see Read).

void NewUser(WebUser& user)
{
    user = WebUser{};
    user.language = -1;
    user.secondLanguage = -1;
}

void FreeUserTexts(WebUser& user)
{
    SetHeapText(user.name, nullptr);
    SetHeapText(user.password, nullptr);
    SetHeapText(user.subsetName, nullptr);
    SetHeapText(user.templateFilter, nullptr);
    SetHeapText(user.unreadLines, nullptr);
}

void CleanText(String& text)
{
    RemoveControlChars(text);
    text.Trim(' ');
}

bool SameText(ConstHeapText a, ConstHeapText b)
{
    return CompareHeapText(a, b != nullptr ? b : "") == 0;
}

bool SameUser(const WebUser& a, const WebUser& b)
{
    for (const WebUserRightRow& right : WebUserRightRows()) {
        if (HasWebUserRight(a, right.right) != HasWebUserRight(b, right.right))
            return false;
    }
    return SameText(a.name, b.name) && SameText(a.password, b.password) &&
           SameText(a.subsetName, b.subsetName) && SameText(a.templateFilter, b.templateFilter) &&
           SameText(a.unreadLines, b.unreadLines) && a.headerUnread == b.headerUnread && a.language == b.language &&
           a.secondLanguage == b.secondLanguage;
}

// The text a field is written as: what SetUserText would store, so that nothing a caller put into a
// record can break the line.
void PutUserText(TextWriter& writer, ConstHeapText text)
{
    String clean;
    clean.AssignHeapText(text);
    CleanText(clean);
    writer.PutString(clean);
}

void WriteOptionalText(TextWriter& writer, const char* key, ConstHeapText text)
{
    String clean;
    clean.AssignHeapText(text);
    CleanText(clean);
    if (clean.IsEmpty())
        return;
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutString(clean);
    writer.EndRow();
}

void WriteRight(TextWriter& writer, const WebUser& user, WebUserRight right)
{
    if (!HasWebUserRight(user, right))
        return;
    writer.PutText(GetWebUserRightRow(right).key);
    writer.EndRow();
}

void WriteLanguage(TextWriter& writer, const char* key, int32_t language)
{
    if (language == -1)
        return;
    writer.WriteKeyTextLine(key, LanguageCode(language));
}

// The lines kept unread, as they came; where passwords are left out, a kept "U" line (a record of a
// name given twice) is written without its fields after the name.
void WriteUnreadLines(TextWriter& writer, std::string_view rest, WebUserPasswords passwords)
{
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (passwords == WebUserPasswords::leaveOut && line.starts_with("U\t")) {
            const size_t password = line.find('\t', 2);
            if (password != std::string_view::npos)
                line = line.substr(0, password + 1);
        }
        writer.PutTextBytes(line.data(), int32_t(line.size()));
        writer.EndRow();
    }
}

// The fields of a line split at every TAB, empty ones kept (a line "CL" TAB has two).
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// Whether the text is one a user's field stores as it stands: not empty, no control characters, no
// blanks at either end.
bool IsCleanText(std::string_view text)
{
    String clean;
    clean.AssignBytes(text);
    CleanText(clean);
    return !text.empty() && clean.View() == text;
}

// Takes one line of a user's record (not its "U" line) when it is exactly what the writer writes for
// it and sets a key for the first time; false, the user unchanged, otherwise.
bool TakeRecordLine(WebUser& user, std::span<const std::string_view> fields, RecordKeys& keys)
{
    const std::string_view key = fields[0];
    if (const WebUserRightRow* right = FindWebUserRightByKey(key)) {
        // A value after a flag ("CL" TAB "0") is not read as granting it, nor as refusing it.
        if (fields.size() != 1 || !keys.FirstTime(key))
            return false;
        SetWebUserRight(user, right->right, true);
        return true;
    }
    if (fields.size() != 2)
        return false;
    const std::string_view value = fields[1];
    if (key == "SG" || key == "TF") {
        // An empty text would grant every line or template, where the line was written to narrow them.
        if (!IsCleanText(value) || !keys.FirstTime(key))
            return false;
        String text;
        text.AssignBytes(value);
        SetHeapTextFromString(key == "SG" ? user.subsetName : user.templateFilter, text);
        return true;
    }
    if (key == "LG" || key == "FR") {
        const int32_t language = LanguageFromCode(value);
        if (language < 0 || value != LanguageCode(language) || !keys.FirstTime(key))
            return false;
        (key == "LG" ? user.language : user.secondLanguage) = language;
        return true;
    }
    return false;
}

// Kept without its trailing TABs, as every line of a base file is written (TextWriter::EndRow).
void KeepUnreadLine(WebUser& user, std::string_view line)
{
    while (line.ends_with('\t'))
        line.remove_suffix(1);
    String lines;
    lines.AssignHeapText(user.unreadLines);
    lines.AppendBytes(line);
    lines.AppendChar('\n');
    SetHeapTextFromString(user.unreadLines, lines);
}

// The record's own "U" line kept as it came (WebUser::headerUnread), or empty.
std::string_view KeptHeader(const WebUser& user)
{
    const std::string_view lines(user.unreadLines != nullptr ? user.unreadLines : "");
    if (user.headerUnread == 0 || !lines.starts_with("U\t"))
        return {};
    return lines.substr(0, lines.find('\n'));
}

// Whether a kept "U" line still names the user and the password the record holds, as the reader
// takes them from it.
bool KeptHeaderNames(std::string_view header, const WebUser& user)
{
    const std::vector<std::string_view> fields = SplitFields(header);
    String name;
    name.AssignBytes(fields.size() > 1 ? fields[1] : std::string_view());
    String password;
    password.AssignBytes(fields.size() > 2 ? fields[2] : std::string_view());
    CleanText(name);
    CleanText(password);
    return SameText(user.name, name.CStr()) && SameText(user.password, password.CStr());
}

// The writer's own "U" line: the name and, where passwords are written, the password.
void WriteHeader(TextWriter& writer, const String& name, ConstHeapText password, WebUserPasswords passwords)
{
    writer.PutRawChar('U');
    writer.PutSeparator();
    writer.PutString(name);
    writer.PutSeparator();
    if (passwords == WebUserPasswords::write)
        PutUserText(writer, password);
    writer.EndRow();
}

int32_t CompareUsersByName(void* context, int32_t i, int32_t j)
{
    auto* users = static_cast<PagedArray*>(context);
    return CompareTextsNoCaseNullLast(static_cast<const WebUser*>(users->At(i))->name,
                                      static_cast<const WebUser*>(users->At(j))->name);
}

void SwapUsers(void* context, int32_t i, int32_t j)
{
    static_cast<PagedArray*>(context)->SwapElements(i, j);
}

}  // namespace

WebUserList::WebUserList(Base* owner) : base(owner), users(int32_t(sizeof(WebUser))) {}

WebUserList::~WebUserList()
{
    FreeAll();
}

WebUser* WebUserList::At(int32_t i)
{
    return static_cast<WebUser*>(users.At(i));
}

const WebUser* WebUserList::At(int32_t i) const
{
    return static_cast<const WebUser*>(users.At(i));
}

int32_t WebUserList::FindIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < users.Count(); ++i) {
        const WebUser* user = At(i);
        if (user != nullptr && user->name != nullptr && CStrEqualNoCase(user->name, name))
            return i;
    }
    return -1;
}

WebUser* WebUserList::Find(const char* name)
{
    return At(FindIndex(name));
}

const WebUser* WebUserList::Find(const char* name) const
{
    return At(FindIndex(name));
}

bool WebUserList::CheckLogin(const char* name, const char* password) const
{
    const WebUser* user = Find(name);
    if (user == nullptr || !WebUserMayEnter(*user) || password == nullptr || *password == 0)
        return false;
    // Exactly: a password compared without case would accept far more guesses than its owner chose.
    return CStrEqual(user->password != nullptr ? user->password : "", password != nullptr ? password : "");
}

void WebUserList::SetUserText(HeapText& field, const char* text)
{
    String clean;
    clean.AssignCStr(text);
    CleanText(clean);
    SetHeapTextFromString(field, clean);
}

WebUser* WebUserList::AddUser(const char* name)
{
    String clean;
    clean.AssignCStr(name);
    CleanText(clean);
    if (clean.IsEmpty() || FindIndex(clean.CStr()) >= 0)
        return nullptr;
    HeapText copy = clean.NewHeapText();
    if (copy == nullptr)
        return nullptr;
    auto* user = static_cast<WebUser*>(users.AtGrow(users.Count()));
    if (user == nullptr) {
        SetHeapText(copy, nullptr);
        return nullptr;
    }
    NewUser(*user);
    user->name = copy;
    return user;
}

void WebUserList::RemoveAt(int32_t i)
{
    WebUser* user = At(i);
    if (user == nullptr)
        return;
    FreeUserTexts(*user);
    int32_t count = users.Count();
    for (int32_t j = i; j + 1 < count; ++j)
        users.CopyElement(j, j + 1);
    users.Truncate(count - 1);
}

void WebUserList::FreeAll()
{
    for (int32_t i = 0; i < users.Count(); ++i) {
        if (WebUser* user = At(i))
            FreeUserTexts(*user);
    }
    users.Free();
}

bool WebUserList::CopyFrom(const WebUserList& other)
{
    if (&other == this)
        return true;
    PagedArray copy(int32_t(sizeof(WebUser)));
    int32_t kept = 0;
    bool failed = false;
    for (int32_t i = 0; i < other.Count(); ++i) {
        const WebUser* source = other.At(i);
        if (source == nullptr || source->name == nullptr)
            continue;
        auto* target = static_cast<WebUser*>(copy.AtGrow(kept));
        if (target == nullptr) {
            failed = true;
            break;
        }
        ++kept;
        *target = *source;
        target->name = CopyHeapBlock(source->name);
        target->password = CopyHeapBlock(source->password);
        target->subsetName = CopyHeapBlock(source->subsetName);
        target->templateFilter = CopyHeapBlock(source->templateFilter);
        target->unreadLines = CopyHeapBlock(source->unreadLines);
        if (target->name == nullptr || (source->password != nullptr && target->password == nullptr) ||
            (source->subsetName != nullptr && target->subsetName == nullptr) ||
            (source->templateFilter != nullptr && target->templateFilter == nullptr) ||
            (source->unreadLines != nullptr && target->unreadLines == nullptr)) {
            failed = true;
            break;
        }
    }
    if (failed) {
        for (int32_t i = 0; i < kept; ++i)
            FreeUserTexts(*static_cast<WebUser*>(copy.At(i)));
        return false;
    }
    FreeAll();
    users = std::move(copy);
    return true;
}

bool WebUserList::Equals(const WebUserList& other) const
{
    int32_t i = 0;
    int32_t j = 0;
    while (true) {
        while (i < Count() && At(i)->name == nullptr)
            ++i;
        while (j < other.Count() && other.At(j)->name == nullptr)
            ++j;
        if (i >= Count() || j >= other.Count())
            return i >= Count() && j >= other.Count();
        if (!SameUser(*At(i), *other.At(j)))
            return false;
        ++i;
        ++j;
    }
}

int64_t WebUserList::StoredSize() const
{
    int64_t bytes = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const WebUser* user = At(i);
        bytes += kWebUserStoredSize + HeapTextLength(user->name) + HeapTextLength(user->password) +
                 HeapTextLength(user->subsetName) + HeapTextLength(user->templateFilter) +
                 HeapTextLength(user->unreadLines);
    }
    return bytes;
}

void WebUserList::RenameSubset(const char* oldName, const char* newName)
{
    if (oldName == nullptr || oldName[0] == 0)
        return;
    for (int32_t i = 0; i < Count(); ++i) {
        WebUser* user = At(i);
        if (user->subsetName != nullptr && CStrEqualNoCase(user->subsetName, oldName))
            SetUserText(user->subsetName, newName);
    }
}

void WebUserList::SortByName()
{
    SortCallbacks callbacks;
    callbacks.compare = CompareUsersByName;
    callbacks.compareContext = &users;
    callbacks.swap = SwapUsers;
    callbacks.swapContext = &users;
    SortWithCallbacks(callbacks, users.Count());
}

void WebUserList::Read(TextReader& reader, WebUserReadMode mode, std::vector<WebUserTextLine>* textLines,
                       std::vector<WebUserLineNote>* lineNotes)
{
    WebUser* current = nullptr;  // the user whose record is being read; none before the first "U" line
    bool secondRecord = false;   // the record of a name read before: kept whole, unread
    RecordKeys keys;
    String name;
    String password;
    auto note = [&](std::string_view line, WebUserLineFault fault) {
        if (lineNotes != nullptr)
            lineNotes->push_back({fault == WebUserLineFault::NoUser ? std::string() : std::string(current->name),
                                  std::string(line), reader.LineCount(), fault});
    };
    while (!IsErrorPending() && reader.ReadLine()) {
        const std::string_view line(reader.LineStart(), size_t(reader.LineLength()));
        // Empty fields at a line's end are no fields, as the writer ends every line (a line kept
        // unread is kept without them, and would read as written at the next open); so a line of
        // TABs alone is an empty line, which is nothing.
        std::string_view given = line;
        while (given.ends_with('\t'))
            given.remove_suffix(1);
        if (given.empty())
            continue;
        if (reader.NextField() && IsSectionMarker(reader.Token(), reader.TokenLength())) {
            reader.RestartLine();
            break;
        }
        const std::vector<std::string_view> fields = SplitFields(given);
        if (fields[0] == "U") {
            keys.Start();
            secondRecord = false;
            current = nullptr;
            name.AssignBytes(fields.size() > 1 ? fields[1] : std::string_view());
            password.AssignBytes(fields.size() > 2 ? fields[2] : std::string_view());
            CleanText(name);
            CleanText(password);
            if (name.IsEmpty()) {
                // Its lines belong to no one: handed to the user before, they would widen that
                // user's rights (or, an empty "SG", clear them).
                note(line, WebUserLineFault::NoUser);
                continue;
            }
            const bool asWritten = fields.size() <= 3 && name.View() == fields[1] &&
                                   (fields.size() == 2 || password.View() == fields[2]);
            const int32_t existing = FindIndex(name.CStr());
            if (existing >= 0 && mode == WebUserReadMode::refill) {
                current = At(existing);
                secondRecord = true;
                KeepUnreadLine(*current, line);
                note(line, WebUserLineFault::NamedTwice);
                continue;
            }
            // A name that can no longer grow leaves the user out.
            bool free = MakeNameUnique(name, NameVariantStep::Suffix, Count() + 1,
                                       [this](const String& text) { return FindIndex(text.CStr()) >= 0; });
            current = free ? AddUser(name.CStr()) : nullptr;
            if (current == nullptr)
                continue;
            if (!password.IsEmpty())
                SetHeapTextFromString(current->password, password);
            if (!asWritten) {
                KeepUnreadLine(*current, line);
                current->headerUnread = 1;
                note(line, WebUserLineFault::NotAsWritten);
            }
            continue;
        }
        if (current == nullptr) {
            note(line, WebUserLineFault::NoUser);
            continue;
        }
        if (secondRecord || !TakeRecordLine(*current, fields, keys)) {
            KeepUnreadLine(*current, line);
            note(line, secondRecord ? WebUserLineFault::NamedTwice : WebUserLineFault::NotAsWritten);
            continue;
        }
        if (textLines != nullptr && (fields[0] == "SG" || fields[0] == "TF"))
            textLines->push_back({current->name, fields[0] == "SG" ? WebUserText::Subset : WebUserText::Templates,
                                  reader.LineCount()});
    }
    SortByName();
}

void WebUserList::Write(TextWriter& writer) const
{
    for (int32_t i = 0; i < Count(); ++i)
        WriteUser(writer, i, WebUserPasswords::write);
}

void WebUserList::WriteUser(TextWriter& writer, int32_t i, WebUserPasswords passwords) const
{
    const WebUser* user = At(i);
    if (user == nullptr)
        return;
    String name;
    name.AssignHeapText(user->name);
    CleanText(name);
    // A "U" line without a name would hand the options that follow to the user before.
    if (name.IsEmpty())
        return;
    std::string_view unread(user->unreadLines != nullptr ? user->unreadLines : "");
    const std::string_view header = KeptHeader(*user);
    if (!header.empty()) {
        unread.remove_prefix(std::min(unread.size(), header.size() + 1));
        // The user's name or password changed since: the line no longer says what the record holds.
        if (!KeptHeaderNames(header, *user))
            WriteHeader(writer, name, user->password, passwords);
        else
            WriteUnreadLines(writer, header, passwords);
    } else {
        WriteHeader(writer, name, user->password, passwords);
    }
    // The single sign-on right stands before the texts, the other rights after them.
    WriteRight(writer, *user, WebUserRight::SingleSignOn);
    WriteOptionalText(writer, "SG", user->subsetName);
    WriteOptionalText(writer, "TF", user->templateFilter);
    for (const WebUserRightRow& right : WebUserRightRows()) {
        if (right.right != WebUserRight::SingleSignOn)
            WriteRight(writer, *user, right.right);
    }
    WriteLanguage(writer, "LG", user->language);
    WriteLanguage(writer, "FR", user->secondLanguage);
    WriteUnreadLines(writer, unread, passwords);
}

void WebUserList::WriteSection(TextWriter& writer) const
{
    if (!HasUsers())
        return;
    writer.PutText("##WebUsers");
    writer.EndRow();
    Write(writer);
    writer.EndRow();
}

}  // namespace vek
