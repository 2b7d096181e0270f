// TimeFunctionRowDefinition: what selection and formula rows share.
#include "analysis/TimeFunctionRowDefinition.h"

#include "foundation/memory/BlockAllocator.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/ChangeRecord.h"
#include "model/links/LinkRename.h"
#include "analysis/timefunctions/TimeFunctionsTemplate.h"

namespace vek {

namespace {

// The documented size of a row record without its texts: links, kind, name and label pointers and
// the display settings.
constexpr int64_t kRowRecordSize = 56;

}  // namespace

TimeFunctionRowDefinition::TimeFunctionRowDefinition(TimeFunctionsTemplate& owner, TimeFunctionRowKind kind)
    : owner(owner), kind(kind)
{
}

TimeFunctionRowDefinition::~TimeFunctionRowDefinition() = default;

// A row keeps no base of its own and reaches it through its owning template.
Base& TimeFunctionRowDefinition::GetBase() const { return owner.GetBase(); }

const char* TimeFunctionRowDefinition::DisplayName() const
{
    // An empty label falls back to the name.
    return label.Length() > 0 ? label.CStr() : name.CStr();
}

void TimeFunctionRowDefinition::OnBaseChange(const ChangeRecord& record)
{
    // Only link renames are handled, and only the label is rewritten. The name and any other
    // change record are left alone.
    if (const LinkRename* rename = record.GetLinkRename(); rename != nullptr)
        rename->ApplyToText(label.Field());
}

void TimeFunctionRowDefinition::CopyCommonFrom(const TimeFunctionRowDefinition& other)
{
    name.Set(other.name.Get());
    label.Set(other.label.Get());
    display = other.display;
    // Kept lines are copied too, so a copied row writes back the same unread lines. Owner and kind
    // are not copied.
    keptLines = other.keptLines;
}

void TimeFunctionRowDefinition::WriteNameLine(TextWriter& writer, const char* key) const
{
    // The line is the key, then the name, then the label, each separated, and ends the row.
    writer.PutText(key);
    writer.PutSeparator();
    writer.PutFieldHeapText(name.Get());
    writer.PutSeparator();
    writer.PutLongText(label.Get());
    writer.EndRow();
}

int64_t TimeFunctionRowDefinition::CommonStoredSize() const
{
    // The 56-byte record, plus the memory footprint of the name text and of the label text.
    return kRowRecordSize + MemBlockFootprint(name.Get()) + MemBlockFootprint(label.Get());
}

}  // namespace vek
