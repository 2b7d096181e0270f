#include "model/selections/SelectionTexts.h"

#include <string>

#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/CString.h"
#include "foundation/strings/OptionLetters.h"
#include "foundation/strings/String.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/dimensions/ComponentCodeRewriter.h"
#include "model/expressions/ValueCondition.h"
#include "model/selections/Selection.h"

namespace vek {

namespace {

// A text is kept whole, however long: cut short, its last word could ask for other components or texts
// than the ones written. Each compiler refuses a text beyond its own limit, and the selection then
// admits nothing.
void SetWholeText(OwnedText& field, std::string_view text)
{
    std::string copy(text);
    field.Set(copy.empty() ? nullptr : copy.c_str());
}

// "name" followed by digits: the number, 0 when there are none, -1 when anything else follows.
int32_t NumberAfter(std::string_view name, std::string_view prefix)
{
    return CStrNumberAfterPrefixNoCase(name, prefix, 3);
}

bool NameIs(std::string_view name, std::string_view word)
{
    return CStrCompareNoCase(name, word) == 0;
}

// The reader's token is an end tag ("</x>").
bool IsEndTag(const TextReader& reader)
{
    const char* p = reader.Token() + 1;
    while (*p == ' ')
        ++p;
    return *p == '/';
}

// What a selection element holds that cannot be read as written (the text, and the attribute or
// element it stands in): the template is refused, the error pending, since a selection that passed
// it over would take more than was asked for.
void RefuseSelectionXml(std::string_view text, std::string_view where)
{
    if (IsErrorPending())
        return;
    SetErrorCode(message::kXmlSelectionUnreadable);
    Message& message = GetPendingError().message;
    message.AddTextBytes(text.data(), int32_t(text.size()));
    message.AddTextBytes(where.data(), int32_t(where.size()));
}

// A value condition that cannot be read as written (ValueCondition::Compile: "12x5", ">>5", ">")
// admits no line where it is compiled; the roads that read it tell it where it stands.
bool ValueConditionRefused(std::string_view text)
{
    String work;
    work.AssignBytes(text);
    ValueCondition condition;
    return condition.Compile(work) != 0;
}

// Whether the reader's line after its key holds the two dates as WriteDateRange writes them (a plain
// "File" `to`, which the writer leaves out, may stand spelled as its word; a key's number may stand
// padded to the base's width, DateExpression::IsStoredAs).
bool DateRangeAsWritten(const TextReader& reader, const DateExpression& from, const DateExpression& to)
{
    if (from.IsPlainFile() && to.IsPlainFile())
        return false;  // the whole range: the writer writes no line
    std::string_view line(reader.LineStart(), size_t(reader.LineLength()));
    const size_t tab = line.find('\t');
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    while (!line.empty() && line.back() == '\t')
        line.remove_suffix(1);
    const size_t split = line.find('\t');
    const std::string_view fromField = line.substr(0, split);
    const std::string_view toField = split == std::string_view::npos ? std::string_view() : line.substr(split + 1);
    auto asWritten = [](std::string_view field, const DateExpression& date) {
        return date.IsPlainFile() ? field.empty() : date.IsStoredAs(field);
    };
    return asWritten(fromField, from) && (asWritten(toField, to) || (to.IsPlainFile() && toField == "File"));
}

// The reader's current field as a view (valid until the next field).
std::string_view ReaderField(const TextReader& reader)
{
    return {reader.Token(), size_t(reader.TokenLength())};
}

}  // namespace

SelectionTexts::SelectionTexts(Base& base) : base(base), from(&base, -1), to(&base, +1)
{
    from.SetUnit(DateUnit::File);
    to.SetUnit(DateUnit::File);
}

SelectionTexts::~SelectionTexts() = default;

void SelectionTexts::Clear()
{
    for (OwnedText& text : dimensions)
        text.Set(nullptr);
    from.SetUnit(DateUnit::File);
    to.SetUnit(DateUnit::File);
    cardTitle.Set(nullptr);
    lineText.Set(nullptr);
    notes.Set(nullptr);
    for (OwnedText& text : values)
        text.Set(nullptr);
    subset.Set(nullptr);
    admitsNothing = false;
}

void SelectionTexts::Assign(const SelectionTexts& other)
{
    if (&other == this)
        return;
    for (size_t d = 0; d < dimensions.size(); ++d)
        dimensions[d].Set(other.dimensions[d].Get());
    from.Assign(other.from);
    to.Assign(other.to);
    cardTitle.Set(other.cardTitle.Get());
    lineText.Set(other.lineText.Get());
    notes.Set(other.notes.Get());
    for (size_t i = 0; i < values.size(); ++i)
        values[i].Set(other.values[i].Get());
    subset.Set(other.subset.Get());
    admitsNothing = other.admitsNothing;
}

void SelectionTexts::Capture(const Selection& selection)
{
    String text;
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        selection.Components().FormatDimension(d, text, "");
        dimensions[size_t(d)].Set(text.IsEmpty() ? nullptr : text.CStr());
    }
    from.Assign(selection.From());
    to.Assign(selection.To());
    cardTitle.Set(selection.CardTitleText());
    lineText.Set(selection.LineTextText());
    notes.Set(selection.NotesText());
    for (int32_t i = 0; i < kMaxValueCount; ++i)
        values[size_t(i)].Set(selection.ValueText(i));
    subset.Set(selection.SubsetText());
    admitsNothing = selection.TextsAdmitNothing();
}

bool SelectionTexts::Equals(const SelectionTexts& other) const
{
    auto same = [](const OwnedText& a, const OwnedText& b) { return CompareHeapText(a.Get(), b.CStr()) == 0 && a.IsNull() == b.IsNull(); };
    for (size_t d = 0; d < dimensions.size(); ++d)
        if (!same(dimensions[d], other.dimensions[d]))
            return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (!same(values[i], other.values[i]))
            return false;
    return from.Equals(other.from) && to.Equals(other.to) && same(cardTitle, other.cardTitle) &&
           same(lineText, other.lineText) && same(notes, other.notes) && same(subset, other.subset) &&
           admitsNothing == other.admitsNothing;
}

bool SelectionTexts::IsRestricted() const
{
    for (const OwnedText& text : dimensions)
        if (!text.IsNull())
            return true;
    for (const OwnedText& text : values)
        if (!text.IsNull())
            return true;
    return !from.IsPlainFile() || !to.IsPlainFile() || !cardTitle.IsNull() || !lineText.IsNull() ||
           !notes.IsNull() || !subset.IsNull() || admitsNothing;
}

void SelectionTexts::CollectNamedComponents(BitSet& components) const
{
    Selection compiled(base, base.GlobalSubsetOperands());
    compiled.ApplyTexts(*this);
    compiled.Components().CollectNamedComponents(components);
}

void SelectionTexts::MarkSelectedLines(BitSet& lines) const
{
    Selection compiled(base, base.GlobalSubsetOperands());
    compiled.ApplyTexts(*this);
    if (compiled.Prepare(SelectionCheck::None))
        (void)compiled.MarkMatchingLines(lines);
}

int64_t SelectionTexts::StoredSize() const
{
    int64_t size = 0;
    auto add = [&size](const OwnedText& text) { size += text.IsNull() ? 0 : text.Length() + 1; };
    for (const OwnedText& text : dimensions)
        add(text);
    for (const OwnedText& text : values)
        add(text);
    add(cardTitle);
    add(lineText);
    add(notes);
    add(subset);
    return size;
}

ConstHeapText SelectionTexts::DimensionText(int32_t d) const
{
    return d >= 0 && d < int32_t(kDimensionCount) ? dimensions[size_t(d)].Get() : nullptr;
}

void SelectionTexts::SetDimensionText(int32_t d, const char* text)
{
    if (d >= 0 && d < int32_t(kDimensionCount))
        SetWholeText(dimensions[size_t(d)], text != nullptr ? text : "");
}

bool SelectionTexts::RewriteComponentCodes(int32_t d, const ComponentCodeRewriter& rewriter)
{
    const char* old = DimensionText(d);
    if (old == nullptr)
        return false;
    std::string text(old);
    if (!rewriter.RewriteComponentCodes(text))
        return false;
    SetDimensionText(d, text.c_str());
    return true;
}

bool SelectionTexts::FollowRenamedCodes(const ChangeRecord& record)
{
    const ComponentCodeRewriter* rewriter = record.GetCodeRewriter();
    if (rewriter == nullptr || record.base != &base || !RewriteComponentCodes(record.dimension, *rewriter))
        return false;
    base.SetModified(true);
    return true;
}

ConstHeapText SelectionTexts::ValueText(int32_t i) const
{
    return i >= 0 && i < kMaxValueCount ? values[size_t(i)].Get() : nullptr;
}

void SelectionTexts::SetValueText(int32_t i, const char* text)
{
    if (i >= 0 && i < kMaxValueCount)
        SetWholeText(values[size_t(i)], text != nullptr ? text : "");
}

bool SelectionTexts::SetOption(std::string_view name, std::string_view value)
{
    if (int32_t n = NumberAfter(name, "dim"); n >= 1 && n <= int32_t(kDimensionCount)) {
        SetWholeText(dimensions[size_t(n - 1)], value);
        return true;
    }
    if (int32_t n = NumberAfter(name, "value"); n >= 0) {
        int32_t field = n == 0 ? 0 : n - 1;
        if (field >= base.ValueCount())
            return false;
        SetWholeText(values[size_t(field)], value);
        return true;
    }
    if (NameIs(name, "cardtitle")) {
        SetWholeText(cardTitle, value);
    } else if (NameIs(name, "linetext")) {
        SetWholeText(lineText, value);
    } else if (NameIs(name, "notes")) {
        SetWholeText(notes, value);
    } else if (NameIs(name, "cardfrom") || NameIs(name, "cardto")) {
        // Narrows the range only: a later start or an earlier end.
        bool isFrom = NameIs(name, "cardfrom");
        DateExpression date(&base, isFrom ? -1 : +1);
        DateExpression& target = isFrom ? from : to;
        if (!date.ParseAsWritten(value)) {
            // A bound that cannot be read narrows to nothing rather than leave the range wide.
            from.SetValue(CardKey{kLastPackedDate, kOpenEndNumber});
            to.SetValue(CardKey{kFirstPackedDate, 1});
            return true;
        }
        if (isFrom ? CardKeyGreater(date.Value(), target.Value()) : CardKeyLess(date.Value(), target.Value()))
            target.Assign(date);
    } else {
        return false;
    }
    return true;
}

bool SelectionTexts::ReadKeyLine(std::string_view key, TextReader& reader, SelectionKeyForm form)
{
    if (key.empty())
        return false;
    // The writer writes no line for an empty text: a line that holds none would be lost.
    auto readText = [&reader, form](OwnedText& field) {
        reader.NextFieldRaw();
        SetWholeText(field, ReaderField(reader));
        if (field.IsNull() && form == SelectionKeyForm::Prefixed)
            reader.NoteFieldNotAsWritten();
        return true;
    };
    auto readValue = [&](OwnedText& field) {
        readText(field);
        if (!field.IsNull() && ValueConditionRefused(field.View()))
            reader.NoteFieldNotAsWritten();
        return true;
    };
    // A date that is no expression or no calendar day, or a dimension or value field that no key
    // names, would take another range or drop the condition: the line is not as written, and the
    // selection keeps what it had.
    auto readDates = [&] {
        DateExpression readFrom(&base, -1);
        DateExpression readTo(&base, +1);
        readFrom.Assign(from);
        readTo.Assign(to);
        const bool fromRead = readFrom.Read(reader, DateFieldStyle::Sections, CalendarCheck::Refuse);
        if (!(readTo.Read(reader, DateFieldStyle::Sections, CalendarCheck::Refuse) && fromRead))
            return false;
        from.Assign(readFrom);
        to.Assign(readTo);
        // The fields after the key are what the writer writes for the two dates (none for the whole
        // range of two plain "File" dates), or the line is not as written.
        if (form == SelectionKeyForm::Prefixed && !DateRangeAsWritten(reader, from, to))
            reader.NoteFieldNotAsWritten();
        return true;
    };
    auto refuse = [&reader] {
        reader.NoteFieldNotAsWritten();
        return false;
    };
    char letter = key[0];
    if (form == SelectionKeyForm::Old) {
        switch (letter) {
        case 'C':
        case 'K': return readDates();
        case 'L': return readText(lineText);
        case 'V': return readValue(values[0]);
        case 'Y': return readText(cardTitle);
        default:
            if (letter >= '1' && letter <= '6' && key.size() == 1)
                return readText(dimensions[size_t(letter - '1')]);
            return false;
        }
    }
    // Each key as the writer spells it: one letter, a dimension's number without leading zeros, a
    // value field's letter (not its digit) of a field the base has; any other spelling would be
    // written back otherwise, or not at all.
    const bool oneLetter = key.size() == 1;
    switch (letter) {
    case 'A': return oneLetter ? readText(notes) : refuse();
    case 'C': return oneLetter ? readDates() : refuse();
    case 'D': {
        const int32_t n = NumberAfter(key, "D");
        if (n < 1 || n > int32_t(kDimensionCount) || key.substr(1) != std::to_string(n))
            return refuse();
        return readText(dimensions[size_t(n - 1)]);
    }
    case 'L': return oneLetter ? readText(lineText) : refuse();
    case 'S': return oneLetter ? readText(subset) : refuse();
    case 'V': {
        const int32_t i = key.size() == 2 ? IndexFromDigitOrLetter(key[1]) : -1;
        if (i < 0 || i >= kMaxValueCount || i >= base.ValueCount() || key[1] != LetterFromIndex(i))
            return refuse();
        return readValue(values[size_t(i)]);
    }
    case 'Y': return oneLetter ? readText(cardTitle) : refuse();
    default: return false;
    }
}

std::string SelectionTexts::KeyLines(char prefix) const
{
    TextWriter writer;
    writer.SetLineEnd("\n");
    Write(writer, prefix);
    return std::string(writer.BufferedBytes());
}

void SelectionTexts::Write(TextWriter& writer, char prefix) const
{
    char key[4] = {prefix, 0, 0, 0};
    auto line = [&](char letter, const OwnedText& text) {
        if (text.IsNull())
            return;
        key[1] = letter;
        key[2] = 0;
        writer.WriteKeyHeapTextLine(key, text.Get());
    };
    auto dimensionLine = [&](int32_t number, int32_t d) {
        writer.PutRawChar(uint8_t(prefix));
        writer.PutRawChar('D');
        writer.PutInt(number);
        writer.PutSeparator();
        writer.PutFieldHeapText(dimensions[size_t(d)].Get());
        writer.EndRow();
    };
    std::array<bool, kDimensionCount> written{};
    std::array<bool, kDimensionCount> positionTaken{};
    for (int32_t i = 0; i < base.DimensionOrderCount(); ++i) {
        int32_t d = base.DimensionOrderAt(i);
        if (d < 0 || d >= int32_t(kDimensionCount))
            continue;
        positionTaken[size_t(i)] = true;
        if (dimensions[size_t(d)].IsNull())
            continue;
        dimensionLine(i + 1, d);
        written[size_t(d)] = true;
    }
    // A dimension outside the order (no components yet) keeps its expression under its own number,
    // which is what the reader takes, wherever the order leaves that position free.
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (!written[size_t(d)] && !positionTaken[size_t(d)] && !dimensions[size_t(d)].IsNull())
            dimensionLine(d + 1, d);
    }
    key[1] = 'C';
    WriteDateRange(writer, key, from, to);
    line('Y', cardTitle);
    line('L', lineText);
    line('A', notes);
    for (int32_t i = 0; i < base.ValueCount() && i < kMaxValueCount; ++i) {
        if (values[size_t(i)].IsNull())
            continue;
        key[1] = 'V';
        key[2] = LetterFromIndex(i);
        writer.WriteKeyHeapTextLine(key, values[size_t(i)].Get());
    }
    line('S', subset);
}

void SelectionTexts::WriteXml(TextWriter& writer) const
{
    writer.WriteLine("<selection>");
    String text;
    from.ToStoredText(text);
    writer.WriteElementLineOptional("from", text.CStr());
    to.ToStoredText(text);
    writer.WriteElementLineOptional("to", text.CStr());
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (dimensions[size_t(d)].IsNull())
            continue;
        base.DimensionSingularName(d, text);
        writer.PutText("<dim");
        writer.PutIntAttribute("num", d + 1);
        writer.PutAttribute("name", text.CStr());
        writer.PutText(">");
        writer.PutMarkupEscaped(dimensions[size_t(d)].CStr());
        writer.WriteLine("</dim>");
    }
    writer.WriteElementLine("cardtitle", cardTitle.Get());
    writer.WriteElementLine("linetext", lineText.Get());
    writer.WriteElementLine("notes", notes.Get());
    for (int32_t i = 0; i < kMaxValueCount; ++i) {
        if (values[size_t(i)].IsNull())
            continue;
        std::string name = i == 0 ? "value" : "value" + std::to_string(i + 1);
        writer.WriteElementLine(name.c_str(), values[size_t(i)].Get());
    }
    writer.WriteElementLine("subset", subset.Get());
    writer.WriteLine("</selection>");
}

void SelectionTexts::ReadXml(TextReader& reader)
{
    Clear();
    String content;
    String tag;
    while (!IsErrorPending() && reader.NextMarkupToken()) {
        if (reader.Token()[0] != '<')
            continue;
        if (reader.IsTag("/selection"))
            return;
        if (IsEndTag(reader))
            continue;
        reader.TagName(tag);
        bool isDim = NameIs(tag.View(), "dim");
        int32_t valueNumber = NumberAfter(tag.View(), "value");
        if (isDim || valueNumber >= 0) {
            if (!ReadConditionElement(reader, tag, isDim, valueNumber))
                return;
            continue;
        }
        OwnedText* field = nullptr;
        DateExpression* date = nullptr;
        if (reader.IsTag("from"))
            date = &from;
        else if (reader.IsTag("to"))
            date = &to;
        else if (reader.IsTag("cardtitle"))
            field = &cardTitle;
        else if (reader.IsTag("linetext"))
            field = &lineText;
        else if (reader.IsTag("notes"))
            field = &notes;
        else if (reader.IsTag("subset"))
            field = &subset;
        if (field == nullptr && date == nullptr) {
            // A condition under a name this reader does not know would be lost.
            RefuseSelectionXml(tag.View(), "selection");
            return;
        }
        reader.ReadElementContent(content);
        if (field != nullptr) {
            SetWholeText(*field, content.View());
            continue;
        }
        // No text is the whole file; any other text must be a date expression as written: one that
        // cannot be read, or a date moved into the calendar, would widen or shift the range.
        const std::string_view text = content.View();
        if (text.empty()) {
            date->SetUnit(DateUnit::File);
        } else if (!date->ParseAsWritten(text)) {
            date->SetUnit(DateUnit::File);
            RefuseSelectionXml(text, tag.View());
            return;
        }
    }
}

bool SelectionTexts::ReadConditionElement(TextReader& reader, const String& tag, bool isDim, int32_t valueNumber)
{
    // "value" is the first field, "value2" the second; attributes name it otherwise. "num" is exact
    // and wins over "name": a default name written out ("Dimension 1") does not name its dimension
    // when read back, and its digit would name another one.
    const int32_t limit = isDim ? int32_t(kDimensionCount) : base.ValueCount();
    int32_t index = isDim ? -1 : (valueNumber == 0 ? 0 : valueNumber - 1);
    int32_t numbered = -1;
    // The first attribute that cannot be read: its value (none for an unknown attribute) and name.
    std::string refused;
    std::string refusedName;
    std::string unknownName;  // a name that names nothing, a fault only without a "num"
    String attribute;
    String value;
    while (reader.NextAttribute(attribute, value)) {
        if (!refusedName.empty())
            continue;
        if (NameIs(attribute.View(), "num")) {
            int32_t n = 0;
            if (ParseXmlInteger(value.View(), n) && n >= 1 && n <= limit) {
                numbered = n - 1;
            } else {
                refused = value.View();
                refusedName = attribute.View();
            }
        } else if (NameIs(attribute.View(), "name")) {
            index = isDim ? base.FindDimensionByName(value.CStr()) : base.FindValueFieldByName(value.CStr());
            if (index < 0)
                unknownName = value.View();
        } else {
            refusedName = attribute.View();
        }
    }
    if (numbered >= 0)
        index = numbered;
    if (refusedName.empty() && index < 0 && !unknownName.empty()) {
        refused = unknownName;
        refusedName = "name";
    }
    if (!refusedName.empty()) {
        if (refused.empty())
            RefuseSelectionXml(refusedName, tag.View());
        else
            RefuseSelectionXml(refused, refusedName);
        return false;
    }
    if (index < 0 || index >= limit) {
        // A dimension element that names none, or a value element of a field the base does not have.
        RefuseSelectionXml(tag.View(), "selection");
        return false;
    }
    String content;
    reader.ReadElementContent(content);
    if (!isDim && ValueConditionRefused(content.View())) {
        RefuseSelectionXml(content.View(), tag.View());
        return false;
    }
    SetWholeText(isDim ? dimensions[size_t(index)] : values[size_t(index)], content.View());
    return true;
}

}  // namespace vek
