// CommandInterpreter: the command language that automates a base, one command a line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/messages/TextIds.h"

namespace vek {

class Template;
class Base;
class FilePath;
class Subset;
class TemplateNameFilter;
class TemplateWindowLink;
class TextReader;
struct CommandOption;
enum class CardOperation : int32_t;

// The tokenizer of command texts: "//" and "/*" ... "*/" comments skipped where a word starts (inside
// a word, as in "http://host/" or the line break "a//b" of `message`, they are part of it, and a quoted
// word is never one), single and double quotes, a backslash at the end of a line joins the next line.
constexpr uint32_t kCommandTokenFlags = 0x5C003;
// The longest command line that runs; a longer one is passed over with message 3882.
constexpr int32_t kMaxCommandLineBytes = 1 << 20;

// Kinds of the objects a command names by one word (masks of ResolveObject).
constexpr int32_t kObjectBase = 1;
constexpr int32_t kObjectSubset = 2;
constexpr int32_t kObjectTemplate = 4;
constexpr int32_t kObjectGroup = 8;

// What a word of a command names: kind 0 when nothing.
struct CommandObject {
    int32_t kind = 0;
    Subset* subset = nullptr;
    Template* templateNode = nullptr;  // a template or a template group
};

// The words of a command line after the command word, copied out of the reader (a token lives only
// until the next one); a comment that ends the line is none of them.
class CommandWords {
public:
    CommandWords() = default;
    explicit CommandWords(std::vector<std::string> given) : words(std::move(given)) {}
    void Add(std::string word) { words.push_back(std::move(word)); }
    bool More() const { return next < words.size(); }
    size_t Left() const { return words.size() - next; }
    const std::string& Take() { return words[next++]; }
    // The words after the current one, as given.
    const std::vector<std::string>& All() const { return words; }

private:
    std::vector<std::string> words;
    size_t next = 0;
};

// The command line as the log shows it: the word after each "-pw" option (a password) is replaced
// by "****".
std::string CommandLineWithoutPasswords(std::string_view line);

// A word that begins with "-" and has more: an option.
bool IsCommandOption(const std::string& word);
// The option word equals the name without regard to case.
bool CommandOptionIs(const std::string& word, std::string_view name);

// One run of a command text for a base: reads the reader's lines from the current position, runs one
// command a line and reports every bad word as a numbered message through the base's error alert
// (Base::ReportError). A line that begins with "##" or "•••" starts the next base-file section: the
// run stops there and leaves that line to be read again. The run ends early when an error is pending
// (the cancel flag) or after `quit`. It owns nothing; the base and the reader outlive it.
//
// Failures: a command failed when it told a numbered message (other than a notice, IsNoticeMessage:
// the text of `message`, an import's counts; and other than a question that a user was there to answer), or when it left an error pending that
// nobody chose (a numbered error, or a stop while nobody attends). The run goes on after a failure
// that leaves nothing pending. One that stops it is told first, then message 3886 names the line that
// failed and the lines of the commands left unrun; a cancellation stays pending, so that the texts
// that started this one stop as well.
//
// Safety: the text is untrusted. Paths are taken relative to the base's folder and checked as every
// path is; a line longer than kMaxCommandLineBytes is refused (3882); closing the base and quitting
// are only queued (PostDeferredTask), so the base outlives the run; `quit` also ends the run.
class CommandInterpreter {
public:
    CommandInterpreter(Base& base, TextReader& reader);
    CommandInterpreter(const CommandInterpreter&) = delete;
    CommandInterpreter& operator=(const CommandInterpreter&) = delete;

    void Run();
    // The commands of the run that failed (see above).
    int32_t FailedCommands() const { return failedCommands; }

    // The object a word names among the kinds of the mask, tried in the order base, subset, then
    // template or group; message 3824 with the word and kind 0 when none.
    CommandObject ResolveObject(int32_t mask, std::string_view word);
    // Message `code` with the text as its one argument, through the base's error alert.
    void ReportError(int32_t code, std::string_view text);

    // `quit` ran: the program is to quit once the run has ended.
    bool QuitRequested() const { return quitRequested; }

private:
    using Handler = void (CommandInterpreter::*)(CommandWords&);
    struct Command {
        const char* name;
        Handler handler;
    };
    static const Command kCommands[];

    void RunLine();
    CommandWords ReadWords();
    // The current line as a log or a message shows it: without the password of `password` or "-pw".
    std::string ShownLine() const;
    // The run stopped on the failure of the command on `line`: what stopped it, then 3886 naming the
    // lines of the commands after it (read up to the next section, which is left to be read).
    void TellCommandsNotRun(int64_t line, const std::string& shown);
    void Refuse(const std::string& word)
    {
        ++refusedWords;
        ReportError(kWordRefused, word);
    }
    // The command lacks a word it needs to act (a code, a new name, what to export): 8604 with the
    // line as shown, and the command does nothing.
    void RefuseIncomplete() { ReportError(message::kCommandIncomplete, ShownLine()); }
    // The command's remaining words against its option table (ReadCommandOptions), refused through
    // Refuse. False when a word of the line was refused: the command then does nothing.
    [[nodiscard]] bool ReadOptions(CommandWords& words, std::span<const CommandOption> options,
                                   const std::function<bool(const std::string& word)>& plain);
    // The command takes no more words: each one left is refused. False when there was one.
    [[nodiscard]] bool NoWordsLeft(CommandWords& words);
    // The dimension a word names (names or number 1-32), reporting 3821 unless silent; -1 when none.
    int32_t FindDimension(const std::string& word, bool silent);
    // The path a command names, relative to the folder of the base's file; false (reported) when it
    // cannot be one.
    bool ResolvePath(const std::string& text, FilePath& out);
    // The path of a file a command writes (`export`, `save`, `errorFile`): as ResolvePath, and, for
    // the commands that came with a base file, inside the base's folder (3885 otherwise) and a
    // file that is no pipe or device (8150 otherwise).
    bool ResolveWritePath(const std::string& text, FilePath& out);

    // Handlers, in the order of the command table (CommandInterpreter.cpp, CommandHandlers.cpp and
    // TemplateWindowCommands.cpp).
    void NotAvailable(CommandWords& words);
    void Aggregate(CommandWords& words);
    void Beep(CommandWords& words);
    void Close(CommandWords& words);
    void DeleteCards(CommandWords& words);
    void DeleteComponent(CommandWords& words);
    void DeleteData(CommandWords& words);
    void DeleteMacro(CommandWords& words);
    void DeleteSaveSetup(CommandWords& words);
    void DeleteSubset(CommandWords& words);
    void DeleteTemplate(CommandWords& words);
    void DimOptions(CommandWords& words);
    void DuplicateTemplate(CommandWords& words);
    void ErrorFile(CommandWords& words);
    void Execute(CommandWords& words);
    void Export(CommandWords& words);
    void Import(CommandWords& words);
    void Notice(CommandWords& words);
    void Modify(CommandWords& words);
    void NewComponent(CommandWords& words);
    void OpenFile(CommandWords& words);
    void OpenTemplate(CommandWords& words);
    void OpenUrl(CommandWords& words);
    void Password(CommandWords& words);
    void Print(CommandWords& words);
    void Quit(CommandWords& words);
    void Save(CommandWords& words);
    void Signature(CommandWords& words);
    void WebVekServer(CommandWords& words);
    void SortComponents(CommandWords& words);
    void Transform(CommandWords& words);

    // The windows of templates (TemplateWindowCommands.cpp): a group's members in order, recursively.
    struct ExportRequest;
    void ExportNode(Template& node, ExportRequest& request);
    void PrintNode(Template& node);
    void OpenTemplateNode(Template& node, const TemplateNameFilter& filter, int32_t flags);
    void OpenSubsetOfCommand(Subset& subset, const TemplateNameFilter& filter, int32_t flags);
    void RunCardOperation(CommandWords& words, CardOperation operation);
    // The template's window opened for the command, closed when the command is done with it; null
    // (3880 reported, or the reason pending) when it could not be opened.
    std::unique_ptr<TemplateWindowLink> OpenWindowOfCommand(Template& node);

    static constexpr int32_t kWordRefused = 3820;

    Base& base;
    TextReader& reader;
    std::string commandWord;
    bool quitRequested = false;
    int32_t failedCommands = 0;
    // The words of the running command refused so far (Refuse): a command that refused one of its
    // words does nothing, since what it would do is not what its line says.
    int32_t refusedWords = 0;
};

// A "-filter" name pattern (export, openTemplate, the delete commands) that the text matcher reads as
// written; the empty pattern is none. A command refuses any other: it would admit nothing, or all.
bool IsReadableNamePattern(const std::string& pattern);

// The path names something that is neither a regular file nor a folder: a pipe, a device or a socket,
// which opening may wait on for ever.
bool IsPipeOrDevice(const FilePath& path);

// Runs the reader's lines as a command text for the base (CommandInterpreter::Run).
void RunCommandText(Base& base, TextReader& reader);
// The same over a text in memory (UTF-8; lines end in CR, LF or CR LF).
void RunCommandText(Base& base, std::string_view text);

// The files layer's start-up step: registers the command interpreter as the model's
// CommandTextRunner, so that macros and base-file commands run through it.
void RegisterFilesLayerServices();

}  // namespace vek
