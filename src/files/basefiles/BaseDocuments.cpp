// Opening, saving and closing bases by path.
#include <memory>

#include "files/format/BaseFileRecord.h"
#include "files/basefiles/BaseFileSettings.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/ImportSetup.h"
#include "files/setups/SaveSettings.h"
#include "files/textimport/TextImport.h"
#include "foundation/streams/ByteFile.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/OutOfMemory.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "foundation/messages/TextIds.h"
#include "model/base/Base.h"
#include "model/base/BaseCheckpoint.h"
#include "model/base/ModelServices.h"
#include "platform/FileKindSniffer.h"
#include "platform/FilePath.h"

namespace vek {

namespace {

// A question whose buttons are `first` and Cancel; the preset answer, taken when nobody can be
// asked, is Cancel (1), which changes nothing.
int32_t AskWithCancel(int32_t code, const FilePath& path, int32_t first)
{
    Message message;
    message.code = code;
    message.AddFileName(path.CStr());
    message.AddNumber(first);
    message.AddNumber(text::kCancel);
    message.answer = 1;
    return ReportMessage(message);
}

// A base read incomplete saved over its own file leaves a file the next open no longer knows to be
// damaged, and loses what lay beyond the damage: no road may do it (the commands, vek-tool, and the
// desktop's Save and Save As alike).
bool SavesOverIncomplete(const Base& base, const FilePath& path)
{
    const BaseFileRecord* record = BaseFileRecord::Find(base);
    return record != nullptr && record->readIncomplete && !base.Path().IsEmpty() && path.IsSameFile(base.Path());
}

// SavesOverIncomplete, with the refusal pending (8605) when it does.
bool RefusedOverIncomplete(const Base& base, const FilePath& path)
{
    if (!SavesOverIncomplete(base, path))
        return false;
    if (!IsErrorPending()) {
        SetErrorCode(message::kSaveOverIncomplete);
        GetPendingError().message.AddFileName(path.CStr());
    }
    return true;
}

}  // namespace

// What a base takes from a save to its own file: an untitled base, or one saved under another
// path, takes the path and its name (and gives up its untitled number).
void TakeSavedFile(Base& base, const FilePath& path, int32_t format)
{
    BaseFileRecord& record = BaseFileRecord::Of(base);
    if (base.UntitledNumber() != 0 || base.Path().Text() != path.Text()) {
        base.SetPath(path);
        base.Notify(kChangeBaseRenamed);
    }
    base.SetSaveKind(format);
    record.Info().FillForThisProgram();
    base.SetModified(false);
    record.fileTime = path.GetModificationTime();
    // The file the base came from incomplete is no longer its file, or is whole now.
    record.readIncomplete = false;
}

Base* NewBase()
{
    for (int32_t number = 1;; ++number) {
        bool used = false;
        for (Base* base = Base::FirstBase(); base != nullptr && !used; base = base->NextBase())
            used = base->UntitledNumber() == number;
        if (!used) {
            Base* made = CatchOutOfMemory<Base*>(nullptr, [number] { return new Base(FilePath(), number); });
            if (made == nullptr)
                ReportPendingError();
            return made;
        }
    }
}

Base* FindOpenBase(const FilePath& path)
{
    for (Base* base = Base::FirstBase(); base != nullptr; base = base->NextBase()) {
        if (!base->Path().IsEmpty() && base->Path().IsSameFile(path))
            return base;
    }
    return nullptr;
}

Base* OpenBaseFile(const FilePath& path, const char* password, int32_t flags)
{
    Base* open = (flags & kOpenSecondCopy) != 0 ? nullptr : FindOpenBase(path);
    if (open != nullptr) {
        if ((flags & kOpenReturnOpenBase) != 0)
            return open;
        if (open->StatusWindow() != nullptr)
            open->StatusWindow()->Activate(0);
        if (AskWithCancel(message::kAlreadyOpen, path, text::kOpenAgain) == 1)
            return open;
    }
    // The file layer reports a missing or unreadable file.
    std::unique_ptr<ByteFile> file = NewByteFile();
    if (file == nullptr || !file->OpenForRead(path.CStr())) {
        if (file == nullptr)
            SetOutOfMemoryError();
        ReportPendingError();
        return nullptr;
    }
    file->Close();
    if (IsErrorPending()) {
        ReportPendingError();
        return nullptr;
    }
    std::unique_ptr<Base> base;
    bool loaded = CatchOutOfMemory(false, [&] {
        base = std::make_unique<Base>(path, 0);
        return LoadOwnFile(*base, password, flags & ~(kOpenReturnOpenBase | kOpenSecondCopy));
    });
    if (!loaded) {
        // Nothing of a failed load stays: the new base goes, and with it everything it read.
        ReportPendingError();
        return nullptr;
    }
    return base.release();
}

Base* OpenBaseWithDialog()
{
    FilePath path;
    if (!path.AskOpenFile(kFileKindsBaseAndInterchange))
        return nullptr;
    return OpenBaseFile(path, nullptr, 0);
}

bool CloseBase(Base* base, CloseMode mode)
{
    if (base == nullptr)
        return true;
    if (!base->CanClose(mode))
        return false;
    delete base;
    return true;
}

bool CloseBaseAtExit(Base* base, CloseMode mode)
{
    if (base == nullptr)
        return true;
    if (!base->CanClose(mode))
        return false;
    LeaveBaseToProcessEnd(*base);
    return true;
}

void LeaveBaseToProcessEnd(Base& base)
{
    // The log's closing entry and the error file are written by the base's destructor.
    if (base.LogHandler() != nullptr || base.HasErrorFile()) {
        delete &base;
        return;
    }
    base.FlushAlerts(true);
}

bool LoadOwnFile(Base& base, const char* password, int32_t flags)
{
    FilePath path;
    path.Assign(base.Path());
    return ReadBaseFile(base, path, password, flags);
}

bool ImportBaseFile(Base& base, const FilePath& path, const char* password, int32_t flags)
{
    // The record must exist before the checkpoint, so that the checkpoint marks its save setups.
    BaseFileRecord::Of(base);
    BaseCheckpoint checkpoint;
    base.TakeCheckpoint(checkpoint);
    if (CatchOutOfMemory(false, [&] { return ReadBaseFile(base, path, password, flags | kReadImport); }))
        return true;
    // The rollback must run to its end: the reason the import stopped waits meanwhile.
    PreservedErrorState reason;
    base.RollBack(checkpoint);
    return false;
}

bool ImportWithDialog(Base& base)
{
    // With exactly one import setup, any text file can be chosen and is read through it.
    const ImportSetupList& setups = BaseFileRecord::Of(base).ImportSetups();
    bool oneSetup = setups.Count() == 1;
    FilePath path;
    if (!path.AskOpenFile(oneSetup ? kFileKindsBaseAndInterchange | kFileKindNotApplication : kFileKindsBaseAndInterchange))
        return false;
    if (oneSetup) {
        BaseFileState state;
        DetectBaseFileType(state, path);
        if (state.kind == kFileOtherText)
            return ImportTextFileWithUndo(base, path, *setups.First());
    }
    return ImportBaseFile(base, path, nullptr, 0);
}

bool SaveBaseAs(Base& base)
{
    FilePath path;
    path.Assign(base.Path());
    if (path.IsEmpty()) {
        String name;
        base.GetFileName(name);
        MakeHomeFilePath(path, name.CStr());
    }
    if (!path.AskSaveFile())
        return false;
    return SaveBaseToPath(base, path, nullptr);
}

bool SaveBase(Base& base)
{
    BaseFileRecord& record = BaseFileRecord::Of(base);
    FilePath target;
    target.Assign(base.Path());
    bool untitled = base.UntitledNumber() != 0 || target.IsEmpty();
    if (untitled) {
        if (!target.AskSaveFile())
            return false;
    } else {
        double now = target.GetModificationTime();
        if (record.fileTime != 0.0 && now != 0.0 && now != record.fileTime &&
            AskWithCancel(message::kChangedOnDisk, target, text::kSaveAnyway) == 1) {
            MarkBaseCancelled(base);
            return false;
        }
    }
    if (RefusedOverIncomplete(base, target))
        return false;
    std::unique_ptr<SaveSettings> settings = MakeSaveSettingsFromBase(base);
    if (target.Exists()) {
        BaseFileState state;
        DetectBaseFileType(state, target);
        int32_t kind = state.newer ? kFileNewerRefused : state.kind == kFilePacked ? kFileContainerN : state.kind;
        int32_t question = 0;
        if (kind != settings->Format()) {
            if (kind == kFileNothing || kind == kFileXml || kind == kFileSie || kind == kFileOtherText || kind == kFileDamaged)
                question = message::kReplaceNotBase;
            else if (kind == kFilePackedBullets || kind == kFileTextBullets)
                question = message::kReplaceOldBase;
        }
        if (question != 0 && AskWithCancel(question, target, text::kReplace) == 1) {
            MarkBaseCancelled(base);
            return false;
        }
        if (IsErrorPending())
            return false;
    }
    base.BeginBusy();
    bool saved = CatchOutOfMemory(false, [&] { return SaveBaseFile(base, target, settings.get()); });
    if (saved)
        TakeSavedFile(base, target, settings->Format());
    base.Notify(kChangeBaseSaved);
    base.EndBusy();
    return saved;
}

int32_t SaveFormatForPath(Base& base, const FilePath& path)
{
    std::unique_ptr<SaveSettings> settings = MakeSaveSettingsFromBase(base);
    settings->ApplyFileExtension(path);
    return settings->Format();
}

int32_t SaveTargetRefusal(const Base& base, const FilePath& path, int32_t format)
{
    if (SavesOverIncomplete(base, path))
        return message::kSaveOverIncomplete;
    if (path.IsFolder())
        return message::kCommandPathRefused;
    std::unique_ptr<ByteFile> file = NewByteFile();
    if (file != nullptr && file->StatusOf(path.CStr()).kind == ByteFileKind::other)
        return message::kNotRegularFile;
    if (!path.Exists())
        return 0;
    const bool pendingBefore = IsErrorPending();
    BaseFileState state;
    DetectBaseFileType(state, path);
    if (!pendingBefore)
        ClearError();  // a file that cannot be read is no base either: told as refused
    const bool notBase = state.kind == kFileNothing || state.kind == kFileXml || state.kind == kFileSie ||
                         state.kind == kFileOtherText || state.kind == kFileDamaged;
    const bool sieOverSie = state.kind == kFileSie && format == kSaveFormatSie;
    return notBase && !sieOverSie ? message::kCommandPathRefused : 0;
}

bool MayWriteOverInput(const FilePath& input, int32_t inputKind, const FilePath& output, int32_t outputFormat)
{
    if (!input.IsSameFile(output))
        return true;
    bool baseKind = inputKind == kFileContainerN || inputKind == kFileContainerB || inputKind == kFileContainerU ||
                    inputKind == kFileText;
    if (baseKind && outputFormat == inputKind)
        return true;
    if (!IsErrorPending()) {
        SetErrorCode(message::kWriteOverInput);
        GetPendingError().message.AddFileName(output.CStr());
    }
    return false;
}

bool SaveBaseToPath(Base& base, const FilePath& path, const SaveSettings* settings)
{
    if (RefusedOverIncomplete(base, path))
        return false;
    std::unique_ptr<SaveSettings> own;
    if (settings == nullptr) {
        own = MakeSaveSettingsFromBase(base);
        own->ApplyFileExtension(path);
    }
    base.BeginBusy();
    const SaveSettings& used = settings != nullptr ? *settings : *own;
    bool saved = CatchOutOfMemory(false, [&] { return SaveBaseFile(base, path, &used); });
    if (saved && settings == nullptr)
        TakeSavedFile(base, path, own->Format());
    base.Notify(kChangeBaseSaved);
    base.EndBusy();
    return saved;
}

}  // namespace vek
