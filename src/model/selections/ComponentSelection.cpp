// ComponentSelection: per-dimension expressions kept evaluated in one admitted set.
#include "model/selections/ComponentSelection.h"

#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/ChangeRecord.h"

namespace vek {

// Starts with every component of the pool admitted, as no dimension has an expression yet.
ComponentSelection::ComponentSelection(Base& base) : base(base), admitted(base.ComponentPool().ElementCount())
{
    admitted.SetAll(1);
}

ComponentSelection::~ComponentSelection() = default;

bool ComponentSelection::SetDimensionText(int32_t d, const char* text, RefusedDimensionText whenRefused)
{
    if (!IsDimension(d))
        return false;
    // A null text drops both the program and any refused text of d, so the dimension admits
    // everything again.
    bool compiled = true;
    if (text == nullptr) {
        expressions[size_t(d)].Reset();
        refused[size_t(d)].Set(nullptr);
    } else {
        // A stored text is taken whole: cut short, its last word could name another component.
        std::string_view view(text);
        if (expressions[size_t(d)].Compile(base, d, view)) {
            refused[size_t(d)].Set(nullptr);
        } else if (whenRefused == RefusedDimensionText::KeepFormer) {
            // Compile leaves the former program in place on failure, so with KeepFormer nothing
            // changes and no evaluation runs.
            return false;
        } else {
            compiled = false;
            expressions[size_t(d)].Reset();
            String kept;
            kept.AssignBytes(view);
            // The refused text is kept verbatim so that FormatDimension can show it back; while it
            // is set, AdmitsNothing makes the whole selection admit nothing.
            refused[size_t(d)].Set(kept.CStr());
        }
    }
    Evaluate(d);
    return compiled;
}

void ComponentSelection::Clear()
{
    // Only dimensions that hold a program or a refused text are reset and evaluated.
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (HasExpression(d)) {
            expressions[size_t(d)].Reset();
            refused[size_t(d)].Set(nullptr);
            Evaluate(d);
        }
    }
}

void ComponentSelection::ApplyTexts(std::span<const char* const, kDimensionCount> texts)
{
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d)
        (void)SetDimensionText(d, texts[size_t(d)], RefusedDimensionText::AdmitNothing);  // reported
}

void ComponentSelection::FormatDimension(int32_t d, String& out, std::string_view separator) const
{
    out.SetLength(0);
    if (IsRefused(d))
        out.AssignBytes(refused[size_t(d)].View());
    else if (IsDimension(d))
        expressions[size_t(d)].FormatText(base, d, out, separator);
}

void ComponentSelection::SetFromString(int32_t d, String& text)
{
    // Compiled whole: cut short, its last word could name other components than the ones typed; the
    // compiler refuses a text beyond its own limit, and says so.
    if (d >= 0)
        (void)SetDimensionText(d, text.CStr());  // a failed text keeps the former expression
    // Replaces the typed text with the canonical form, blanks around binary operators, or with the
    // refused text when the dimension was refused.
    FormatDimension(d, text, " ");
}

void ComponentSelection::WriteKeyLines(TextWriter& writer, const char* key) const
{
    String text;
    // One row per dimension in display order with a non-empty text: the key followed by the
    // 1-based position, for example key "S" and the third dimension in order give "S3".
    for (int32_t i = 0; i < base.DimensionOrderCount(); ++i) {
        int32_t d = base.DimensionOrderAt(i);
        if (!IsDimension(d))
            continue;
        FormatDimension(d, text, "");
        if (text.IsEmpty())
            continue;
        writer.PutText(key);
        writer.PutInt(i + 1);
        writer.PutSeparator();
        writer.PutString(text);
        writer.EndRow();
    }
}

bool ComponentSelection::HasAnyExpression() const
{
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        if (HasExpression(d))
            return true;
    }
    return false;
}

bool ComponentSelection::HasExpression(int32_t d) const
{
    return IsDimension(d) && (expressions[size_t(d)].HasProgram() || !refused[size_t(d)].IsNull());
}

void ComponentSelection::CollectNamedComponents(BitSet& set) const
{
    for (const ComponentExpression& expression : expressions) {
        for (const ComponentExpressionStep& step : expression.Steps()) {
            // Only subtree ops are collected; components named by ranges, by "^", "!", "?" or "¶"
            // suffixes are not.
            if (step.code == kExprSubtree)
                set.SetBit(int32_t(step.argument), true);
        }
    }
}

void ComponentSelection::Evaluate(int32_t d)
{
    if (!IsDimension(d))
        return;
    int32_t poolCount = base.ComponentPool().ElementCount();
    // Components added since the set was sized are admitted until their dimension is evaluated.
    if (admitted.Count() < poolCount && !admitted.ResizeFill(poolCount, true))
        return;
    if (AdmitsNothing()) {
        admitted.SetAll(0);
        cleared = true;
        return;
    }
    // Run touches only the bits of d's components, so when the set was not wiped, rerunning d
    // alone keeps the other dimensions' results.
    if (!cleared) {
        expressions[size_t(d)].Run(base, d, admitted);
        return;
    }
    // After a wipe every bit is zero, so all bits are set again and every dimension's expression
    // is rerun.
    cleared = false;
    admitted.SetAll(1);
    for (int32_t e = 0; e < int32_t(kDimensionCount); ++e)
        expressions[size_t(e)].Run(base, e, admitted);
}

bool ComponentSelection::AdmitsNothing() const
{
    if (otherPartRefused)
        return true;
    for (const OwnedText& text : refused) {
        if (!text.IsNull())
            return true;
    }
    return false;
}

void ComponentSelection::SetOtherPartRefused(bool on)
{
    if (on == otherPartRefused)
        return;
    otherPartRefused = on;
    // Dimension 0 only triggers the check: turning the flag on wipes the set, and turning it off
    // rebuilds every dimension after a wipe.
    Evaluate(0);
}

void ComponentSelection::HandleChange(const ChangeRecord& record)
{
    int32_t d = record.dimension;
    if (record.base != &base || !IsDimension(d))
        return;
    if (record.code == kChangeComponents) {
        Evaluate(d);
        return;
    }
    if (record.code != kChangeComponentsDeleted || record.DeletedComponents() == nullptr)
        return;
    const BitSet& going = *record.DeletedComponents();
    // Subtree ops naming a deleted component are moved to its nearest surviving ancestor, or to d
    // (the root, the whole dimension) when none survives; for example, when 1910 goes and 19
    // stays, the op names 19.
    for (ComponentExpressionStep& step : expressions[size_t(d)].MutableSteps()) {
        if (step.code != kExprSubtree || !going.GetBit(int32_t(step.argument)))
            continue;
        const Component* component = base.ComponentAt(step.argument);
        const Component* ancestor = component != nullptr ? base.NearestUnmarkedAncestor(component, going) : nullptr;
        step.argument = ancestor != nullptr ? ancestor->number : uint32_t(d);
    }
}

}  // namespace vek
