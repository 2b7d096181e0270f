// BaseLinkRegistry: finding, opening and writing the targets of a base's card, macro and template links.
#include "model/links/BaseLinkRegistry.h"

#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/templates/TemplateTree.h"
#include "model/base/ModelServices.h"
#include "model/templates/Template.h"
#include "model/named/Macro.h"

namespace vek {

// --- Services --------------------------------------------------------------------------------------------

NoteLinkServices::~NoteLinkServices() = default;

// The base services open no file, so a link to a base that is not yet open finds nothing through
// them.
Base* NoteLinkServices::OpenBaseFile(const FilePath&)
{
    return nullptr;
}

// The base services open no window and run no macro: links only act where other services are
// installed.
void NoteLinkServices::OpenCardWindow(Base&, Card&, int32_t) {}

void NoteLinkServices::RunMacro(Macro&) {}

// Leaves the href open after "?", so the caller writes the query and EndWebLink closes it; for
// example, cssClass "x" gives `<a class="x" href="?`.
void NoteLinkServices::BeginWebLink(TextWriter& writer, const char* cssClass)
{
    writer.PutText("<a");
    if (cssClass != nullptr && *cssClass != 0) {
        writer.PutText(" class=\"");
        writer.PutEscapedText(cssClass);
        writer.PutText("\"");
    }
    writer.PutText(" href=\"?");
}

// False by default: card and template links are written as gateway links unless the services say
// plain links are wanted during a web request.
bool NoteLinkServices::WebLinksPlain()
{
    return false;
}

// The file name is written markup-escaped and otherwise unchanged.
void NoteLinkServices::PutWebImagePath(TextWriter& writer, const char* file) { writer.PutMarkupEscaped(file); }

// One function-local static instance, made on the first call and shared by every later call.
template <>
NoteLinkServices& Service<NoteLinkServices>::Headless()
{
    static NoteLinkServices services;
    return services;
}

namespace {

NoteLinkServices& LinkServices()
{
    return Service<NoteLinkServices>::Get();
}

// Only ASCII digits, whatever the locale.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of a base prefix at the start of the text ("[", a name, "]" and the blanks after it), 0
// when there is none; `name` gets the name.
int32_t BasePrefixLength(std::string_view text, std::string_view& name)
{
    // Needs "[" at the very start and a "]" somewhere after it, and skips only spaces; for
    // example, "[notes.db] 210304-7" gives the name "notes.db" and the length 11, and "[]x" gives
    // an empty name and the length 2.
    if (text.empty() || text[0] != '[')
        return 0;
    size_t close = text.find(']');
    if (close == std::string_view::npos)
        return 0;
    name = text.substr(1, close - 1);
    size_t end = close + 1;
    while (end < text.size() && text[end] == ' ')
        ++end;
    return int32_t(end);
}

// Writes the closing part of a gateway link: the quote, ">", the escaped text and "</a>".
void EndWebLink(TextWriter& writer, const String& text)
{
    // The quote ends the href that BeginWebLink opened.
    writer.PutText("\">");
    writer.PutEscapedText(text);
    writer.PutText("</a>");
}

void SetMissingTargetError(int32_t code, const String& target)
{
    // The code is set first, then the target is added to the pending error's message, so the
    // message names the link as written.
    SetErrorCode(code);
    GetPendingError().message.AddText(target.CStr());
}

}  // namespace

// --- NoteLinkType ----------------------------------------------------------------------------------------

NoteLinkType::NoteLinkType(Base& base, const char* attribute, int32_t labelTextId)
    : LinkKind(attribute, labelTextId), base(base)
{
}

NoteLinkType::~NoteLinkType() = default;

// Without a prefix, returns the linking base and leaves the target alone; with one, removes the
// prefix and then compares the name exactly with the file name of each open base.
Base* NoteLinkType::FindBase(String& target, bool open) const
{
    std::string_view name;
    int32_t prefix = BasePrefixLength(target.View(), name);
    if (prefix == 0)
        return &base;
    String fileName;
    fileName.AssignBytes(name);
    // The prefix goes before the search, so callers read the key, macro name or path from `target`
    // even when no base is found.
    target.Delete(0, prefix);
    String other;
    for (Base* each = Base::FirstBase(); each != nullptr; each = each->NextBase()) {
        each->GetFileName(other);
        if (other.View() == fileName.View())
            return each;
    }
    // A base is named by its file name alone and is looked for beside the linking base: a name with a
    // "/" would let a text open files anywhere.
    if (!open || fileName.IsEmpty() || fileName.Find(0, "/") >= 0)
        return nullptr;
    FilePath file;
    file.SetPathRelativeTo(fileName.View(), &base.Path());
    return LinkServices().OpenBaseFile(file);
}

// Only a prefix naming this base itself is dropped, and from the text only when it names the same
// base; for example, own file "a.db", target "[a.db] 210304-7" and text "[a.db] Note" become
// "210304-7" and "Note"; a prefix naming another base stays.
void NoteLinkType::SplitTarget(String& target, String& text)
{
    std::string_view name;
    int32_t prefix = BasePrefixLength(target.View(), name);
    if (prefix > 0) {
        String own;
        base.GetFileName(own);
        if (own.View() == name) {
            std::string_view textName;
            int32_t textPrefix = BasePrefixLength(text.View(), textName);
            if (textPrefix > 0 && textName == name)
                text.Delete(0, textPrefix);
            target.Delete(0, prefix);
        }
    }
    // Both are trimmed whether or not a prefix went.
    target.Trim();
    text.Trim();
}

// The text is ignored: a link resolves when its target exists.
bool NoteLinkType::Resolve(String& target, String&)
{
    return TargetExists(target);
}

void NoteLinkType::Open(const String& target)
{
    OpenTarget(target);
}

void NoteLinkType::Normalize(String& target, String& text)
{
    SplitTarget(target, text);
}

// --- CardLinkType ----------------------------------------------------------------------------------------

CardLinkType::CardLinkType(Base& base) : NoteLinkType(base, "card", text::kCardName) {}

CardLinkType::~CardLinkType() = default;

// The key is the part before "#"; it must be longer than 7 characters, have its dash at index 6 or
// 8, and hold only digits elsewhere, so "210304-7" passes and a second dash fails the digit check.
Card* CardLinkType::FindCard(const String& target, bool open, Base*& owner, int32_t& line) const
{
    line = 0;
    String rest;
    rest.Assign(target);
    owner = FindBase(rest, open);
    if (owner == nullptr)
        return nullptr;
    std::string_view text = rest.View();
    size_t hash = text.find('#');
    std::string_view key = text.substr(0, hash);
    // YYMMDD-number, or YYYYMMDD-number for the years that need eight digits.
    size_t dash = key.find('-');
    if (key.size() <= 7 || (dash != 6 && dash != 8))
        return nullptr;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i != dash && !IsDigit(key[i]))
            return nullptr;
    }
    if (hash != std::string_view::npos) {
        std::string_view number = text.substr(hash + 1);
        // At most 9 digits keeps `line` below 10^9, within int32_t.
        if (number.empty() || number.size() > 9)
            return nullptr;
        for (char c : number) {
            if (!IsDigit(c))
                return nullptr;
            line = line * 10 + (c - '0');
        }
        // "#0" and "#000" are refused.
        if (line < 1)
            return nullptr;
    }
    CardKey wanted;
    ParseCardKey(wanted, key.data(), int32_t(key.size()), 0);
    // A date of 0 is taken as a key that did not parse.
    if (wanted.date == 0)
        return nullptr;
    // The lookup gives the nearest card at or after the key; the chain's end counts as none, and
    // only an equal key is accepted below.
    Card* card = owner->FindCardAtOrAfter(wanted);
    if (card == nullptr || card == owner->ChainEnd())
        return nullptr;
    CardKey found;
    owner->GetCardKey(card, found);
    return CardKeyEquals(found, wanted) ? card : nullptr;
}

// `open` is false, so testing a link never opens a base file.
bool CardLinkType::TargetExists(const String& target)
{
    Base* owner = nullptr;
    int32_t line = 0;
    return FindCard(target, false, owner, line) != nullptr;
}

void CardLinkType::OpenTarget(const String& target)
{
    Base* owner = nullptr;
    int32_t line = 0;
    // `line` is 0 when the target has no "#".
    if (Card* card = FindCard(target, true, owner, line))
        LinkServices().OpenCardWindow(*owner, *card, line);
}

void CardLinkType::WriteHtml(TextWriter& writer, const String& target, const String& text)
{
    // Plain links are chosen only while a web request is active and the services ask for them.
    bool plain = Service<ModelServices>::Get().IsWebRequestActive() && LinkServices().WebLinksPlain();
    Base* owner = nullptr;
    int32_t line = 0;
    // A plain link or a missing card falls back to the generic output of LinkKind.
    if (plain || FindCard(target, false, owner, line) == nullptr) {
        LinkKind::WriteHtml(writer, target, text);
        return;
    }
    String code;
    owner->GetLinkCode(code);
    String key;
    key.Assign(target);
    std::string_view ignored;
    // With no prefix the length is 0 and the key is left as it was.
    key.Delete(0, BasePrefixLength(key.View(), ignored));
    // The line number is dropped, so "[a.db] 210304-7#3" is written as "card=CODE:210304-7".
    int32_t hash = key.Find(0, "#");
    if (hash >= 0)
        key.Truncate(hash);
    LinkServices().BeginWebLink(writer, nullptr);
    writer.PutText("card=");
    writer.PutEscapedText(code);
    writer.PutText(":");
    writer.PutEscapedText(key);
    EndWebLink(writer, text);
}

// --- MacroLinkType ---------------------------------------------------------------------------------------

MacroLinkType::MacroLinkType(Base& base) : NoteLinkType(base, "macro", text::kMacroName) {}

MacroLinkType::~MacroLinkType() = default;

bool MacroLinkType::TargetExists(const String& target)
{
    String name;
    name.Assign(target);
    // The name is looked up in the owner's macros after the base prefix has been removed.
    Base* owner = FindBase(name, false);
    return owner != nullptr && owner->Macros().Find(name.CStr()) != nullptr;
}

void MacroLinkType::OpenTarget(const String& target)
{
    String name;
    name.Assign(target);
    Base* owner = FindBase(name, true);
    Macro* macro = owner != nullptr ? owner->Macros().Find(name.CStr()) : nullptr;
    if (macro == nullptr) {
        // The error carries the target as written, prefix included.
        SetMissingTargetError(message::kNoSuchMacro, target);
        return;
    }
    LinkServices().RunMacro(*macro);
}

// --- TemplateLinkType ------------------------------------------------------------------------------------

TemplateLinkType::TemplateLinkType(Base& base) : NoteLinkType(base, "template", text::kTemplateName) {}

TemplateLinkType::~TemplateLinkType() = default;

bool TemplateLinkType::TargetExists(const String& target)
{
    String path;
    path.Assign(target);
    Base* owner = FindBase(path, false);
    return owner != nullptr && owner->FindTemplate(path.CStr()) != nullptr;
}

void TemplateLinkType::OpenTarget(const String& target)
{
    String path;
    path.Assign(target);
    Base* owner = FindBase(path, true);
    Template* node = owner != nullptr ? owner->FindTemplate(path.CStr()) : nullptr;
    if (node == nullptr) {
        SetMissingTargetError(message::kNoSuchObject, target);
        return;
    }
    owner->Templates().Open(node, nullptr, 4);  // 4: a window already open is opened anew
}

void TemplateLinkType::WriteHtml(TextWriter& writer, const String& target, const String& text)
{
    String path;
    path.Assign(target);
    Base* owner = FindBase(path, false);
    // The same test as the card link's `plain`, negated; without the gateway the template is not
    // looked up and the generic output is used.
    bool gateway = !Service<ModelServices>::Get().IsWebRequestActive() || !LinkServices().WebLinksPlain();
    const Template* node = owner != nullptr && gateway ? owner->FindTemplate(path.CStr()) : nullptr;
    if (node == nullptr) {
        LinkKind::WriteHtml(writer, target, text);
        return;
    }
    // The gateway names a template by its kind's short code and its link path.
    String address;
    node->GetLinkPath(address);
    LinkServices().BeginWebLink(writer, nullptr);
    // Writes `<a href="?CODE=PATH">text</a>`, with the path escaped.
    writer.PutText(node->GetTypeCode());
    writer.PutText("=");
    writer.PutEscapedText(address);
    EndWebLink(writer, text);
}

// --- BaseLinkRegistry ------------------------------------------------------------------------------------

BaseLinkRegistry::BaseLinkRegistry(Base& base) : LinkRegistry("data")
{
    // CleanLink acts only on targets that contain this host.
    mapHost.AssignCStr(kDefaultMapHost);
    // All three kinds link within the same base and share its file name for prefixes.
    AddKind(std::make_unique<CardLinkType>(base));
    AddKind(std::make_unique<MacroLinkType>(base));
    AddKind(std::make_unique<TemplateLinkType>(base));
}

BaseLinkRegistry::~BaseLinkRegistry() = default;

void BaseLinkRegistry::CleanLink(String& target, String& text) const
{
    // The host may appear anywhere in the target, not only at its start.
    if (mapHost.IsEmpty() || target.Find(0, mapHost.CStr()) < 0)
        return;
    for (const char* name : {"e", "n", "scale"}) {
        // The same parameters are removed from the text too, so a text that repeats the address
        // shows it cleaned.
        target.RemoveQueryParam(name);
        text.RemoveQueryParam(name);
    }
}

}  // namespace vek
