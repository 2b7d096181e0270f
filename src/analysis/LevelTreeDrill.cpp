/*
 * Turns a drill-down link of a level-tree analysis into a narrowed selection. ApplyDrillPath reads
 * the path one fixed-length entry per level, resolves each entry to a component of that level's
 * dimension, adds a condition to that dimension's text and builds a title. DeriveFromValueKind
 * then sets a lines template's period dates, sign condition, main value field and shown statistic
 * for one value kind. New conditions are joined to any existing text as "(" old ")&" new, so
 * earlier conditions are never dropped.
 */
#include "analysis/LevelTreeDrill.h"

#include "analysis/LevelDefinition.h"
#include "analysis/lines/LinesTemplate.h"
#include "foundation/numbers/CardKey.h"
#include "foundation/streams/LinkCode.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/selections/ComponentSelection.h"
#include "model/selections/SelectionTexts.h"

namespace vek {

namespace {

// One path entry: a long link code followed by a single mark character.
constexpr size_t kDrillEntryLength = kLongLinkCodeLength + 1;

// The value kinds as the lines template derives them (the positions in "BNPR%KCEAT").
constexpr int32_t kDrillBefore = 0;
constexpr int32_t kDrillNegative = 1;
constexpr int32_t kDrillPositive = 2;
constexpr int32_t kDrillCardCount = 5;
constexpr int32_t kDrillLineCount = 6;
constexpr int32_t kDrillAtEnd = 7;
constexpr int32_t kDrillAfter = 8;
constexpr int32_t kDrillTotal = 9;

// Tests whether the entry starts with the component's code turned into a long link code. The
// trailing mark is not compared.
bool DrillEntryNames(const Component& component, std::string_view entry)
{
    String code;
    code.AssignCStr(component.code);
    MakeLongLinkCode(code);
    return entry.starts_with(code.View());
}

// The component of d an entry names, searched in pre-order below what the dimension's text admits.
const Component* FindDrillComponent(const SelectionTexts& texts, int32_t d, std::string_view entry)
{
    Base& base = texts.GetBase();
    ComponentSelection admitted(base);
    if (ConstHeapText text = texts.DimensionText(d))
        (void)admitted.SetDimensionText(d, text, RefusedDimensionText::AdmitNothing);
    // Lookups start at the deepest component holding everything the dimension's current text
    // admits, so conditions already on that text limit where an entry can match.
    const Component* top = base.CommonAncestorOfMarked(admitted.Admitted(), d);
    if (top == nullptr)
        return nullptr;
    if (DrillEntryNames(*top, entry))
        return top;
    const RecordPool& pool = base.ComponentPool();
    // Walks the subtree in pre-order until it comes back to top. The first match wins, so an
    // earlier component sharing the same link-code prefix hides a later one.
    for (const Component* c = top->NextInSubtree(pool, top); c != top; c = c->NextInSubtree(pool, top)) {
        if (DrillEntryNames(*c, entry))
            return c;
    }
    return nullptr;
}

// Joins conditions the same way as AddDimensionCondition, but on a value field's text.
void AddValueCondition(SelectionTexts& texts, int32_t field, const char* condition)
{
    String text;
    if (ConstHeapText old = texts.ValueText(field)) {
        text.AppendCStr("(");
        text.AppendCStr(old);
        text.AppendCStr(")&");
    }
    text.AppendCStr(condition);
    texts.SetValueText(field, text.CStr());
}

}  // namespace

void AddDimensionCondition(SelectionTexts& texts, int32_t d, std::string_view text)
{
    String combined;
    if (ConstHeapText old = texts.DimensionText(d)) {
        combined.AppendCStr("(");
        combined.AppendCStr(old);
        combined.AppendCStr(")&");
    }
    combined.AppendBytes(text);
    texts.SetDimensionText(d, combined.CStr());
}

void ApplyDrillPath(SelectionTexts& texts, String& title, const LevelDefinition& levels, std::string_view path)
{
    title.SetLength(0);
    Base& base = texts.GetBase();
    int32_t level = 0;
    // Each pass takes one whole entry. A shorter remainder, such as "x" or nothing, ends the
    // entries.
    while (path.size() >= kDrillEntryLength) {
        // Returns early without undoing the conditions and title parts added for earlier levels.
        if (level >= levels.levelCount || level >= kMaxLevels)
            return;
        const int32_t d = levels.dimension[size_t(level)];
        if (d < 0 || d >= int32_t(kDimensionCount))
            return;
        std::string_view entry = path.substr(0, kDrillEntryLength);
        const Component* found = FindDrillComponent(texts, d, entry);
        if (found == nullptr)
            return;
        if (title.Length() > 0)
            title.AppendCStr(" / ");
        if (found->IsRoot()) {
            String name;
            base.DimensionPluralName(d, name);
            title.Append(name);
            // The root alone (an expanded top row's own lines): the lines without a component of d.
            if (entry.back() == '!')
                AddDimensionCondition(texts, d, "\\");
        } else {
            String condition;
            condition.AssignCStr(found->code);
            if (entry.back() == '!')
                condition.AppendCStr("!");
            AddDimensionCondition(texts, d, condition.View());
            title.AppendCStr(found->text != nullptr && *found->text != 0 ? found->text : found->code);
        }
        path.remove_prefix(kDrillEntryLength);
        ++level;
    }
    // Example: a three-level definition with path entry+"x" narrows level 0 by the entry, then
    // adds "\" to the dimensions of levels 1 and 2.
    if (path.starts_with("x")) {
        for (; level < levels.levelCount && level < kMaxLevels; ++level) {
            const int32_t d = levels.dimension[size_t(level)];
            if (d >= 0 && d < int32_t(kDimensionCount))
                AddDimensionCondition(texts, d, "\\");
        }
    }
}

void DeriveFromValueKind(LinesTemplate& lines, int32_t valueKind, int32_t valueField)
{
    SelectionTexts& selection = lines.Selection();
    DateExpression& from = selection.From();
    DateExpression& to = selection.To();
    switch (valueKind) {
    case kDrillAtEnd: from.SetUnit(DateUnit::File); break;
    // The new end is computed from from.Value() before from is moved to the file start, so this
    // order matters. The period becomes the file start up to the key just before the old start.
    case kDrillBefore: {
        CardKey end = from.Value();
        PreviousCardKey(end);
        to.SetValue(end);
        from.SetUnit(DateUnit::File);
        break;
    }
    // Mirrors the Before case: the new start is one key after the old end, computed before to is
    // moved to the file end.
    case kDrillAfter: {
        CardKey start = to.Value();
        NextCardKey(start);
        from.SetValue(start);
        to.SetUnit(DateUnit::File);
        break;
    }
    case kDrillTotal:
        from.SetUnit(DateUnit::File);
        to.SetUnit(DateUnit::File);
        break;
    default: break;
    }
    // Keeps the period from running backwards by clamping from to to.
    if (CardKeyGreater(from.Value(), to.Value()))
        from.SetValue(to.Value());
    if (valueKind == kDrillNegative)
        AddValueCondition(selection, valueField, "<0");
    else if (valueKind == kDrillPositive)
        AddValueCondition(selection, valueField, ">0");
    // Runs before the range check, so an unknown kind still changes the main value field.
    lines.SelectMainValueField(valueField);
    if (valueKind < 0 || valueKind > kDrillTotal)
        return;
    // The lines template's statistics by the time-functions value modes: 1 the card count, 0 the line
    // count, 3 the period.
    lines.ShowSingleStatistic(valueKind == kDrillCardCount ? 1 : valueKind == kDrillLineCount ? 0 : 3);
}

}  // namespace vek
