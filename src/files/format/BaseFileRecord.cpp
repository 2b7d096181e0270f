// Who saved a base file, and the record the files layer keeps per base.
#include "files/format/BaseFileRecord.h"

#include <sys/utsname.h>

#include <memory>

#include "files/setups/DimImportSetup.h"
#include "files/ProgramVersion.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/numbers/DateTime.h"
#include "foundation/strings/String.h"
#include "platform/SystemFacts.h"

namespace vek {

// The destructor releases every item's text through Clear.
BaseFileInfo::~BaseFileInfo()
{
    Clear();
}

// The item's value indexes texts directly, so it must be one of the Item values.
void BaseFileInfo::SetText(Item item, const char* text)
{
    SetHeapText(texts[size_t(item)], text);
}

// This returns the info to its empty state: each item's text is set to null and the save time to
// 0.0.
void BaseFileInfo::Clear()
{
    for (HeapText& text : texts)
        SetHeapText(text, nullptr);
    saveTime = 0.0;
}

// This records the current program as the saver. The platform is the system name plus the machine,
// and the system is the system name plus the release; both are set to null when uname fails. The
// save time is the current date and time in seconds.
void BaseFileInfo::FillForThisProgram()
{
    SetText(programVersion, kProgramVersionText);
    struct utsname names = {};
    if (uname(&names) == 0) {
        String platformText;
        platformText.AssignCStr(names.sysname);
        platformText.AppendChar(' ');
        platformText.AppendCStr(names.machine);
        SetText(platform, platformText.CStr());
        String systemText;
        systemText.AssignCStr(names.sysname);
        systemText.AppendChar(' ');
        systemText.AppendCStr(names.release);
        SetText(system, systemText.CStr());
    } else {
        SetText(platform, nullptr);
        SetText(system, nullptr);
    }
    // One String serves both names: the computer's text is set before GetUserNameString refills
    // it.
    String name;
    GetComputerNameString(name);
    SetText(computer, name.CStr());
    GetUserNameString(name);
    SetText(user, name.CStr());
    DateTime now;
    GetCurrentDateTime(now);
    saveTime = now.ToSeconds();
}

// Registering at the SecondDependents stage lets code renames reach the selections stored with the
// save setups. The destructor removes the registration.
BaseFileRecord::BaseFileRecord(Base& owner) : base(owner), saveSetups(&owner), importSetups(&owner)
{
    // Selection texts are stored with the setups; they follow renamed codes as the subsets' do.
    base.AddReceiver(ChangeStage::SecondDependents, this);
}

BaseFileRecord::~BaseFileRecord()
{
    base.RemoveReceiver(ChangeStage::SecondDependents, this);
}

// Only changes that carry a code rewriter rename codes, so any other change returns at once.
void BaseFileRecord::OnBaseChange(const ChangeRecord& record)
{
    if (record.GetCodeRewriter() == nullptr)
        return;
    for (SaveSetup* setup = saveSetups.First(); setup != nullptr; setup = setup->Next()) {
        // A selection read for another base is left alone (editing it would make it empty).
        const SelectionTexts* selection = setup->Settings().CardSelection();
        if (selection != nullptr && &selection->GetBase() == &base)
            (void)setup->Settings().EditCardSelection(base).FollowRenamedCodes(record);
    }
}

// The first call creates the record and hands its ownership to the base. Later calls cast the
// stored file data back, which assumes the base's file data is only ever a BaseFileRecord.
BaseFileRecord& BaseFileRecord::Of(Base& base)
{
    if (auto* record = static_cast<BaseFileRecord*>(base.FileData()))
        return *record;
    auto record = std::make_unique<BaseFileRecord>(base);
    BaseFileRecord& result = *record;
    base.SetFileData(std::move(record));
    return result;
}

// Unlike Of, this never creates a record and gives null when the base has none.
const BaseFileRecord* BaseFileRecord::Find(const Base& base)
{
    return static_cast<const BaseFileRecord*>(base.FileData());
}

// This marks the present setups and keeps copies of them, then writes each dimension's import
// setup to text. An empty text stands for a dimension that had no import setup. The call always
// reports success.
bool BaseFileRecord::TakeCheckpoint()
{
    saveSetups.SetKeepMarks();
    keptSetups.Clear();
    for (SaveSetup* setup = saveSetups.First(); setup != nullptr; setup = setup->Next())
        keptSetups.Keep(*setup);
    importSetups.SetKeepMarks();
    keptImportSetups.Clear();
    for (ImportSetup* setup = importSetups.First(); setup != nullptr; setup = setup->Next())
        keptImportSetups.Keep(*setup);
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        std::string& text = keptDimImports[size_t(d)];
        text.clear();
        if (const DimImportSetup* setup = DimImportSetup::Find(base, d)) {
            TextWriter writer;
            setup->Write(writer);
            text.assign(writer.BufferedBytes());
        }
    }
    keptAtCheckpoint = kept;
    return true;
}

// This deletes the setups made since the checkpoint and restores the changed ones. For each
// dimension it drops an import setup that did not exist then, leaves one whose written text still
// matches, and re-reads any other from the kept text.
void BaseFileRecord::RollBack()
{
    (void)saveSetups.DeleteUnmarked();
    keptSetups.RestoreChanged();
    (void)importSetups.DeleteUnmarked();
    keptImportSetups.RestoreChanged();
    for (int32_t d = 0; d < int32_t(kDimensionCount); ++d) {
        const std::string& text = keptDimImports[size_t(d)];
        const DimImportSetup* now = DimImportSetup::Find(base, d);
        if (text.empty()) {
            if (now != nullptr)
                base.DropDimensionImportSetup(d);
            continue;
        }
        if (now != nullptr) {
            TextWriter writer;
            now->Write(writer);
            if (writer.BufferedBytes() == text)
                continue;
        }
        TextReader reader(text.data(), int64_t(text.size()));
        // The kept text begins with the section's marker line, which is consumed before the setup
        // reads its body.
        if (reader.ReadLine())  // the marker line
            DimImportSetup::Of(base, d)->Read(reader);
    }
    // The checkpoint's copy becomes the kept data, and Clear leaves the moved-from copy empty.
    kept = std::move(keptAtCheckpoint);
    keptAtCheckpoint.Clear();
}

}  // namespace vek
