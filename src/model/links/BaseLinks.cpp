// The base's side of links in notes texts: its link code and the renames of its cards, macros and
// templates, and rewriting the links in its cards' texts.
#include "model/base/Base.h"

#include "foundation/messages/Assert.h"
#include "foundation/messages/PendingError.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/numbers/PackedTimestamp.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/String.h"
#include "model/links/LinkRename.h"
#include "model/base/ModelServices.h"

namespace vek {

namespace {

// Between a base's link code and its long link code when another open base shares the first.
constexpr char kLongLinkCodeMark = '.';

void ShortLinkCode(const Base& base, String& out)
{
    base.GetFileName(out);
    MakeLinkCode(out);
}

// Another open base's file name has the link code (two files of one name in two folders).
bool LinkCodeShared(const Base& base, std::string_view code)
{
    for (const Base* other = Base::FirstBase(); other != nullptr; other = other->NextBase()) {
        String otherCode;
        ShortLinkCode(*other, otherCode);
        if (other != &base && otherCode.View() == code)
            return true;
    }
    return false;
}

}  // namespace

void Base::GetLinkCode(String& out) const
{
    ShortLinkCode(*this, out);
    if (!LinkCodeShared(*this, out.View()))
        return;
    String longCode;
    GetLongLinkCode(longCode);
    out.AppendChar(kLongLinkCodeMark);
    out.Append(longCode);
}

void Base::GetLongLinkCode(String& out) const
{
    // An untitled base has no path; its file name (its untitled number) tells it apart then.
    out.AssignBytes(path.Text().data(), int32_t(path.Text().size()));
    if (out.Length() == 0)
        GetFileName(out);
    MakeLongLinkCode(out);
}

bool Base::MatchesLinkCode(std::string_view text) const
{
    String code;
    ShortLinkCode(*this, code);
    if (!text.starts_with(code.View()))
        return false;
    text.remove_prefix(size_t(code.Length()));
    if (text.empty() || text.front() != kLongLinkCodeMark)
        return !LinkCodeShared(*this, code.View());
    String longCode;
    GetLongLinkCode(longCode);
    return text.substr(1).starts_with(longCode.View());
}

void Base::RenameTemplateLinks(const char* oldPath, const char* newPath)
{
    if (oldPath == nullptr || *oldPath == 0 || CStrEqualNoCaseNullAsEmpty(oldPath, newPath))
        return;
    LinkRename::Begin(*this, LinkRenameKind::Template, oldPath, newPath != nullptr ? newPath : "");
}

void Base::RenameMacroLinks(const char* oldName, const char* newName)
{
    if (oldName == nullptr || *oldName == 0 || CStrEqualNoCaseNullAsEmpty(oldName, newName))
        return;
    LinkRename::Begin(*this, LinkRenameKind::Macro, oldName, newName != nullptr ? newName : "");
}

void Base::RenameCardLinks(const CardKey& oldKey, const CardKey& newKey)
{
    String oldText;
    String newText;
    FormatCardKeyPlain(oldText, oldKey);
    FormatCardKeyPlain(newText, newKey);
    if (oldText.IsEmpty() || oldText.View() == newText.View())
        return;
    LinkRename::Begin(*this, LinkRenameKind::Card, oldText.View(), newText.View());
}

void Base::RewriteCardLinks(const LinkRename& rename)
{
    StampedText stamp;
    bool stamped = GetUserStamp(stamp);
    bool anyChanged = false;
    Card* end = ChainEnd();
    for (Card* card = FirstCard(); card != end; card = NextCard(card)) {
        bool changed = rename.ApplyToText(card->title);
        HeapText notes = card->TakeNotes();
        changed = rename.ApplyToText(notes) || changed;
        // The notes go back where they were taken from: that needs no memory.
        bool notesBack = card->SetNotes(notes);
        VEK_ASSERT(notesBack);
        for (CardGroup* group = FirstGroup(card); group != nullptr; group = NextGroup(group)) {
            for (CardLine* line = FirstLine(group); line != nullptr; line = NextLine(line)) {
                HeapText text = LineText(line);
                if (rename.ApplyToText(text)) {
                    SetLineTextField(line, text);
                    changed = true;
                }
            }
        }
        if (changed) {
            if (stamped && card->SetChangeStamp(stamp) < 0)
                SetOutOfMemoryError();
            anyChanged = true;
        }
    }
    if (anyChanged)
        Notify(kChangeCards);
}

}  // namespace vek
