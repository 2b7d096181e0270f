// SaveSetup and SaveSetupList: named save settings of a base, their sections and change notices.
#include "files/setups/SaveSetup.h"

#include <set>
#include <string>

#include "files/sections/BaseSectionWriter.h"
#include "foundation/strings/CString.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/named/NamedObjects.h"

namespace vek {

// --- SaveSetup ---------------------------------------------------------------------------------------

SaveSetup::SaveSetup(SaveSetupList& owner, const char* text) : list(owner)
{
    SetName(text);
    // A text that cleans to nothing leaves no name, so the localized default save-setup name is
    // taken instead.
    if (name == nullptr)
        SetName(LoadText(text::kSaveSetupName));
    // The name must be set first, because Add places the setup in the chain by name order.
    list.Add(this);
    Post(kChangeSaveSetupAdded);
}

SaveSetup::~SaveSetup()
{
    list.Remove(this);
    Post(kChangeSaveSetupDeleted);
    // The name is freed only after the deleted change is posted, so receivers of that change can
    // still read it.
    SetHeapText(name, nullptr);
}

void SaveSetup::SetName(const char* text)
{
    String clean;
    CleanObjectName(clean, text);
    std::string read = TextAsRead(std::string_view(clean.CStr(), size_t(clean.Length())));
    SetHeapTextFromBytes(name, read.data(), int32_t(read.size()));
}

void SaveSetup::Rename(const char* newName)
{
    String clean;
    CleanObjectName(clean, newName);
    std::string read = TextAsRead(std::string_view(clean.CStr(), size_t(clean.Length())));
    // A null name compares as empty text, so an unnamed setup given any non-empty name always goes
    // on to be re-sorted.
    if (read.empty() || CStrEqual(name != nullptr ? name : "", read.c_str()))
        return;
    // The setup leaves the chain before its name changes and rejoins after, so the chain stays in
    // name order.
    list.Remove(this);
    SetHeapTextFromBytes(name, read.data(), int32_t(read.size()));
    list.Add(this);
    Post(kChangeSaveSetupRenamed);
}

void SaveSetup::NotifyChanged()
{
    Post(kChangeSaveSetupChanged);
}

void SaveSetup::Post(int32_t code)
{
    Base* base = list.GetBase();
    // No change is posted without a base, or while the list is releasing all its setups.
    if (base == nullptr || list.releasing)
        return;
    base->HandleChange(ChangeRecord(code, base, SaveSetupPayload{this}));
}

void SaveSetup::Read(TextReader& reader)
{
    settings.Reset();
    std::set<std::string> given;
    while (!IsErrorPending() && reader.ReadLine()) {
        if (!settings.ReadKeyLine(reader, list.GetBase(), given)) {
            // The line that ReadKeyLine refused, such as the next section marker, is restarted so
            // the caller reads it again.
            reader.RestartLine();
            break;
        }
    }
    Post(kChangeSaveSetupChanged);
}

void SaveSetup::Write(TextWriter& writer) const
{
    PutSectionMarker(writer, BaseFileSection::SaveSetup);
    writer.PutSeparator();
    // The name field follows the marker on the same row, and the settings lines start on the next
    // row.
    writer.PutFieldHeapText(name);
    writer.EndRow();
    settings.WriteKeyLines(writer, list.GetBase());
    writer.EndRow();
}

// --- SaveSetupList -----------------------------------------------------------------------------------

SaveSetupList::SaveSetupList(Base* owner) : NamedList(owner) {}

SaveSetupList::~SaveSetupList()
{
    Release();
}

void SaveSetupList::Add(SaveSetup* setup)
{
    InsertInNamedChain(first, setup);
    ++count;
}

void SaveSetupList::Remove(SaveSetup* setup)
{
    // The count drops only when RemoveFromNamedChain reports a removal.
    if (RemoveFromNamedChain(first, setup))
        --count;
}

SaveSetup* SaveSetupList::ReadSection(TextReader& reader)
{
    SaveSetup* setup = SectionObject(reader, text::kSaveSetupName);
    setup->Read(reader);
    return setup;
}

void SaveSetupList::WriteSections(TextWriter& writer) const
{
    WriteEachSection(writer, EmptyListSections::Nothing);
}

}  // namespace vek
