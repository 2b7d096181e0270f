// What every vek-tool command shares: command-line paths, opening a base, reporting a failure, printing sums.
#pragma once

#include "foundation/messages/Message.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vek {
class AnalysisComputation;
class SaveSettings;
}  // namespace vek

namespace vektool {

// The arguments after the command word.
using Arguments = std::span<char* const>;

// Exit statuses: done, a file could not be read or written (or a command failed), bad usage.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Every message of vek-tool goes to stderr as a line of "vek-tool: ", the message's number, ": " and
// its text in the user's language, as vek's numbered messages read: its own, and (through
// ToolMessages) those a base tells while it is read or its commands run.
void PrintMessage(const vek::Message& message);
// The message of `code` with its one argument (may be null), printed; returns `status`.
int PrintMessage(int status, int32_t code, const char* argument = nullptr);

// The pending error's message on stderr (message `fallback` naming the file of `path` when no numbered
// one is pending: 605 could not be opened, 606 read, 607 written); returns kExitFailed.
int ReportFailure(int32_t fallback, const char* path);
// The same for work on a template or a subset that stopped (7461 naming it when nothing is pending).
int ReportUnfinished(const char* name);

// The handler for the whole run: every message is printed (PrintMessage) and takes its preset answer,
// so that no question waits for a user who is not there.
class ToolMessages final : public vek::MessageHandler {
public:
    ToolMessages() = default;
    ~ToolMessages() override;
    int32_t ShowMessage(const vek::Message& message) override;
    int32_t IsUnattended() override { return 1; }
};

// Holds back the messages told while it lives, in order, so that a command tells them as its own.
class HeldMessages : public vek::MessageHandler {
public:
    HeldMessages() = default;
    ~HeldMessages() override;
    int32_t ShowMessage(const vek::Message& message) override;

    std::vector<vek::Message> held;
};

// A path given on the command line is taken against the current folder, as a shell user means it.
vek::FilePath CommandLinePath(const char* text);

// Closes a base that OpenBaseFile opened.
struct BaseCloser {
    void operator()(vek::Base* base) const;
};
using OpenedBase = std::unique_ptr<vek::Base, BaseCloser>;

// Whether a base opened by a command acts on its "##Commands": only `run` lets them run, as vek does;
// every other command reads the base and leaves the world as it was (the commands stay in the base
// and in what it saves).
enum class FileCommands { Keep, Run };

// A new base holding the file, whose kind detection tells (an SIE file is imported, a base file read).
// The password (may be null) answers the question of a file that has one. Start-up macros never run.
// A file read only as far as it went (3829) is marked so in the base's file record.
OpenedBase LoadFile(const vek::FilePath& path, const char* password = nullptr,
                    FileCommands commands = FileCommands::Keep);

// The kind of file an input is (a BaseFileKind), as opening tells it, taken before it is read: what a
// command writes may not replace it with another form (MayWriteOverInput).
int32_t InputKind(const char* file);

// The one check of every command that writes a base to a file the command line names (`save`, every
// `--save`): not over the file it was read from in another form (3851), a folder, a pipe or a device
// (8150), a file that is there and holds no base (3884: a script, a text import's data, notes), nor the
// file of a base read incomplete (8605). kExitDone when it may, else the refusal told and kExitFailed.
// `input` and `inputKind` name the file the base was read from; `format` is the form to be written,
// by default the one OUT's extension names.
constexpr int32_t kFormatOfTarget = -1;
int CheckSaveTarget(vek::Base& base, const char* input, int32_t inputKind, const char* out,
                    int32_t format = kFormatOfTarget);
// CheckSaveTarget, then the save; the exit status. Without settings, in the form OUT's extension names.
int SaveToTarget(vek::Base& base, const char* input, int32_t inputKind, const char* out,
                 const vek::SaveSettings* settings = nullptr);

// Arguments that fit no form of the command: message 7453 on stderr; returns kExitUsage.
int ReportUsage();

// The one base that a command of the form "COMMAND FILE [--password TEXT]" names. Null, with the exit
// status in `status`, after the usage or the failure (605 when none is pending) is printed.
OpenedBase OpenOnlyBase(Arguments& arguments, int& status);

// The computation of the base's template of that path name: null, with 3824 (no such template) or
// 3890 (a kind that cannot be computed) printed, when there is none.
std::unique_ptr<vek::AnalysisComputation> TemplateComputation(vek::Base& base, const char* path);

// Takes a trailing option (its name, e.g. "--selection", and a text) off the arguments: the text, or
// null when they end otherwise.
const char* TakeOption(Arguments& arguments, const char* name);
// Takes a trailing "--password TEXT" off the arguments: the text, or null when they end otherwise.
const char* TakePassword(Arguments& arguments);

// Two decimals with "." whatever the locale; a sum that rounds to zero prints as 0.00.
void PrintAmount(double value);

// A sum with the decimals of its column (0-6; a full-precision column in general form).
void PrintColumnSum(double value, int32_t decimals);

}  // namespace vektool
