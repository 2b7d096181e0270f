// Diagnostic commands on files, one command per run:
//
//   vek-tool import-summary FILE   imports an SIE (or base) file into a new base and prints, one item a
//                                  line and tab-separated: "cards N", "lines N", then "account HOST SUM"
//                                  for every account the voucher lines use (sums over every card but
//                                  the opening-balance card, sorted by host code), then "ib HOST SUM"
//                                  for the opening balances. Sums have two decimals and a ".".
//   vek-tool import-text-summary DATA --into FILE --setup NAME [--save OUT]
//                                  opens the base FILE, imports the text file DATA through its import
//                                  setup NAME (nothing of a failed import stays) and prints what
//                                  import-summary prints; with --save the base is saved to OUT. The
//                                  older spelling "import-summary DATA --into ..." still works.
//   vek-tool export-sie FILE OUT   reads FILE as import-summary does and writes the base as SIE 4.
//                                  With "--selection NAME" (save too) only the cards, groups and lines
//                                  that the base's subset NAME admits are written.
//   vek-tool summary FILE          opens a base file and prints, tab-separated: "dimension", its number,
//                                  its plural name and its component count for every dimension in
//                                  use; "cards N"; "lines N"; then "sum", the column number, its name
//                                  and the sum of every line's value in that column, with the column's
//                                  decimals (all of them for a full-precision column) and a ".".
//   vek-tool run FILE SCRIPT [--save OUT]
//                                  opens a base file as vek opens it (its "##Commands" run) and runs
//                                  the command text SCRIPT against it as a macro runs (messages on
//                                  stderr, or in the error file the script names); with --save the
//                                  base is then saved to OUT, in the form OUT's extension names. A
//                                  run in which a command failed saves nothing (8960) and gives
//                                  exit status 1.
//   vek-tool save FILE OUT         opens a base file and saves it to OUT, in the form OUT's extension
//                                  names ("vkx" a text base, "vek" a block container). With
//                                  "--selection NAME" only what the base's subset NAME admits is saved.
//   vek-tool xml [FILE] REQUEST OUT
//                                  answers the XML request file REQUEST into OUT ("VEK-xml-output"),
//                                  for the base FILE (any file a base opens from, an XML base input
//                                  file too) or, without one, only what needs no base ("version").
//                                  Messages of the answer are written into OUT.
//   vek-tool subsets FILE          opens a base file and prints, for every subset of the base in order,
//                                  "subset" and its name, then what summary prints of the cards
//                                  ("cards N", "lines N", the "sum" rows) for the lines the subset
//                                  admits; then for each of its selections "selection" and its name
//                                  and the same rows for the lines the selection admits.
//   vek-tool analyze FILE TEMPLATE [--from DATE] [--to DATE]
//                                  computes the template of that path name over the period (the whole
//                                  base by default; DATE is a date expression as the commands read
//                                  it: "240301", "2403", "Month-1", a period label, without a card
//                                  number) and prints a header and its result rows in display
//                                  order, tab-separated. For a cards analysis: the row kind (card,
//                                  group, line, notes, signatures), the card key, the group key, the
//                                  line's number in its card, the text (title, group, line text, notes
//                                  or signatures) and the shown value columns of line rows as stored.
//                                  A result that could not be completed is printed with its message
//                                  on stderr and exit status 1.
//                                  With the chart choice "xtgh" a lines analysis is followed by an
//                                  empty row and its histogram: a header, then per bin "bin", its
//                                  lower and upper bound and its count of line rows.
//   vek-tool aggregate FILE TEMPLATE WORD... --save OUT [--user CODE]
//   vek-tool transform FILE TEMPLATE WORD... --save OUT [--user CODE]
//                                  computes the template over the whole base and aggregates (words of
//                                  the command "aggregate": "-months", "-dim Accounts 1", ...) or
//                                  transforms (words of "transform": "CF=240201", "VA=A*2", ...) the
//                                  card lines its result shows, then saves the base to OUT. The
//                                  words are read as the command's are: one not taken as written
//                                  (3820) refuses the run.
//                                  CODE is the user's initials for the change stamp (nobody is asked
//                                  for them). An operation that fails changes nothing and saves
//                                  nothing.
//
// Every command that opens a file opens block containers, packed and bullet-format bases too; a
// trailing "--password TEXT" answers the password question of a file that has one (nobody is asked
// otherwise, and such a file is not opened). For save it is also the password of the saved base.
//
// Every command that writes a base (save, and every --save) passes one check of what it may replace
// (CheckSaveTarget): never a folder, a pipe, a file that holds no base (the script, a text import's
// data, notes: 3884) or the input in another form; it is made before any work.
//
// Only run acts on what a base file says to do: every other command reads the base without running
// its "##Commands" or start-up macros (they stay in what save writes).
//
// Every message vek-tool writes itself is numbered and in the user's language: "vek-tool: 605: ...".
//
// Every command takes "--threads N" (anywhere after the command word): the threads that share out
// the work (default: the "Threads" preference, else one per processor); the results are the same on
// any number.
//
// "vek-tool --help" prints the usage, then what each command does with an example, on stdout.
//
// Exit status: 0 done (notices and counts alone are no failures), 1 the file could not be read or
// written, something in it was passed over, or a command failed (the message on stderr), 2 usage (the
// message and the usage on stderr).
#include "VekToolCommands.h"

#include "foundation/messages/HelpText.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/FailureWatch.h"
#include "foundation/messages/TextIds.h"
#include "platform/WorkerThreads.h"
#include "startup/StartServices.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One row a command: its word, the fewest and most arguments after it, its usage line (none for an
// older spelling that is kept working but no longer shown), the number of the text that says what it
// does, and a run of it on the example base.
struct Command {
    const char* word;
    int minArguments;
    int maxArguments;
    int (*run)(vektool::Arguments);
    const char* usage;
    int32_t helpText;
    const char* example;
};

constexpr Command kCommands[] = {
    {"import-summary", 1, 3, vektool::ImportSummary, "import-summary FILE [--password TEXT]",
     vek::text::kHelpToolImportSummary, "vek-tool import-summary tools/examples/example.vkx"},
    {"import-text-summary", 5, 7, vektool::TextImportSummary,
     "import-text-summary DATA --into FILE --setup NAME [--save OUT]", vek::text::kHelpToolImportText,
     "vek-tool import-text-summary tests/fixtures/textimport/delimited.csv --into "
     "tests/fixtures/textimport/setups.vkx --setup Delimited --save imported.vkx"},
    // Scripts written before the text import had its own word give it five to seven arguments.
    {"import-summary", 5, 7, vektool::TextImportSummary, nullptr, 0, nullptr},
    {"export-sie", 2, 6, vektool::ExportSie, "export-sie FILE OUT [--selection NAME] [--password TEXT]",
     vek::text::kHelpToolExportSie, "vek-tool export-sie tools/examples/example.vkx example.se"},
    {"summary", 1, 3, vektool::Summary, "summary FILE [--password TEXT]", vek::text::kHelpToolSummary,
     "vek-tool summary tools/examples/example.vkx"},
    {"analyze", 2, 7, vektool::Analyze, "analyze FILE TEMPLATE [--from DATE] [--to DATE] [--password TEXT]",
     vek::text::kHelpToolAnalyze,
     "vek-tool analyze tools/examples/example.vkx \"Sales by month\" --from 240101 --to 240630"},
    {"aggregate", 4, 64, vektool::Aggregate,
     "aggregate FILE TEMPLATE WORD... --save OUT [--user CODE] [--password TEXT]", vek::text::kHelpToolAggregate,
     "vek-tool aggregate tools/examples/example.vkx \"Sales by card\" -cards -keeplinetexts -dim Projects none "
     "--save no-projects.vkx --user ABC"},
    {"transform", 4, 64, vektool::Transform,
     "transform FILE TEMPLATE WORD... --save OUT [--user CODE] [--password TEXT]", vek::text::kHelpToolTransform,
     "vek-tool transform tools/examples/example.vkx \"Sales by card\" D4=P2 --save city-bikes.vkx --user ABC"},
    {"templates", 1, 3, vektool::Templates, "templates FILE [--password TEXT]", vek::text::kHelpToolTemplates,
     "vek-tool templates tools/examples/example.vkx"},
    {"run", 2, 6, vektool::RunScript, "run FILE SCRIPT [--save OUT] [--password TEXT]", vek::text::kHelpToolRun,
     "vek-tool run tools/examples/example.vkx tools/examples/script.txt --save changed.vkx"},
    {"xml", 2, 5, vektool::XmlRequest, "xml [FILE] REQUEST OUT [--password TEXT]", vek::text::kHelpToolXml,
     "vek-tool xml tools/examples/example.vkx tests/fixtures/xml/version.request.xml answer.xml"},
    {"save", 2, 6, vektool::SaveCopy, "save FILE OUT [--selection NAME] [--password TEXT]",
     vek::text::kHelpToolSave, "vek-tool save tools/examples/example.vkx example.vek"},
    {"subsets", 1, 3, vektool::Subsets, "subsets FILE [--password TEXT]", vek::text::kHelpToolSubsets,
     "vek-tool subsets tools/examples/example.vkx"},
    {"expr", 2, 64, vektool::Expr,
     "expr KIND TEXT [--base FILE] [--dimension N] [--var NAME=VALUE]... [--test VALUE]...",
     vek::text::kHelpToolExpr, "vek-tool expr condition \">100\" --test 150 --test 50"},
};

void PrintUsage(std::FILE* out)
{
    std::vector<std::string_view> synopses;
    for (const Command& command : kCommands) {
        if (command.usage != nullptr)
            synopses.emplace_back(command.usage);
    }
    synopses.emplace_back("--help");
    std::fputs(vek::FormatUsage("vek-tool", synopses).c_str(), out);
}

// The usage, then what every command does with a run of it.
void PrintHelp(std::FILE* out)
{
    PrintUsage(out);
    std::vector<vek::HelpEntry> entries;
    std::vector<std::string> synopses;
    synopses.reserve(std::size(kCommands));
    for (const Command& command : kCommands) {
        if (command.usage != nullptr)
            synopses.push_back(std::string("vek-tool ") + command.usage);
    }
    size_t next = 0;
    for (const Command& command : kCommands) {
        if (command.usage != nullptr)
            entries.push_back({synopses[next++].c_str(), command.helpText, command.example});
    }
    entries.push_back({"vek-tool --help", vek::text::kHelpVekHelp, "vek-tool --help"});
    // Written a part at a time: joining them with operator+ set off GCC 12's false -Wrestrict.
    std::fputc('\n', out);
    std::fputs(vek::WrapHelpText(vek::LoadText(vek::text::kHelpToolIntro), 0, 78).c_str(), out);
    std::fputc('\n', out);
    std::fputs(vek::FormatHelpEntries(entries).c_str(), out);
    std::fputc('\n', out);
    std::fputs(vek::WrapHelpText(vek::LoadText(vek::text::kHelpToolExitStatus), 0, 78).c_str(), out);
}

}  // namespace

int main(int argc, char** argv)
{
    vek::StartServices();
    // Its messages speak the user's language (the locale's), from the first fault in the arguments on.
    vek::MarkBuiltInLanguagesAvailable();
    vek::SetLanguageAndCodePage();
    const vek::ThreadsOptionFault threads = vek::SetWorkerThreadsAtStartup(argc, argv);
    // Messages go to stderr, and no question waits for an answer.
    vektool::ToolMessages messages;
    if (threads.message != 0)
        return vektool::PrintMessage(vektool::kExitUsage, threads.message, threads.word);
    // Asked for, the usage is the answer: on stdout, and the run succeeds.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp(stdout);
        return 0;
    }
    if (argc >= 2) {
        int count = argc - 2;
        bool known = false;
        for (const Command& command : kCommands) {
            if (std::strcmp(argv[1], command.word) != 0)
                continue;
            known = true;
            if (count >= command.minArguments && count <= command.maxArguments) {
                vek::FailureWatch told;
                const int status = command.run(vektool::Arguments(argv + 2, size_t(count)));
                // Something refused or passed over and told (a record of a file, a word) is a
                // failure, whatever the command made of the rest.
                return status == vektool::kExitDone && told.Failed() ? vektool::kExitFailed : status;
            }
        }
        // What is wrong comes first, then what would be right.
        if (known)
            (void)vektool::ReportUsage();
        else
            (void)vektool::PrintMessage(vektool::kExitUsage, vek::message::kToolUnknownCommand, argv[1]);
    }
    PrintUsage(stderr);
    return vektool::kExitUsage;
}
