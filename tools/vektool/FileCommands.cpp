// vek-tool's commands on whole files: summary, import-summary of an SIE or base file, export-sie, save.
#include "VekToolCommands.h"

#include "files/format/BaseFileType.h"
#include "files/basefiles/BaseFiles.h"
#include "files/setups/SaveSettings.h"
#include "files/sie/SieExport.h"
#include "files/sie/SieSummary.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "model/base/BaseProtection.h"
#include "model/selections/SelectionTexts.h"
#include "model/selections/SubsetList.h"
#include "model/templates/TemplateTree.h"
#include "foundation/strings/String.h"

#include <cstdio>

namespace vektool {

namespace {

// A command that reads FILE and writes OUT: the input's kind, taken before the load, and its base.
struct Rewrite {
    const char* file = nullptr;
    const char* out = nullptr;
    const char* password = nullptr;
    const char* selection = nullptr;  // the subset whose lines alone are written, or null
    int32_t kind = 0;
    OpenedBase base;
};

// Opens the input of a rewrite; 0 when its base is open, else the exit status to return.
int OpenRewrite(Arguments arguments, Rewrite& rewrite)
{
    // The options in either order.
    rewrite.password = TakePassword(arguments);
    rewrite.selection = TakeOption(arguments, "--selection");
    if (rewrite.password == nullptr)
        rewrite.password = TakePassword(arguments);
    if (arguments.size() != 2)
        return ReportUsage();
    rewrite.file = arguments[0];
    rewrite.out = arguments[1];
    rewrite.kind = InputKind(rewrite.file);
    rewrite.base = LoadFile(CommandLinePath(rewrite.file), rewrite.password, FileCommands::Keep);
    if (!rewrite.base)
        return ReportFailure(vek::message::kCannotOpen, rewrite.file);
    if (rewrite.selection != nullptr && rewrite.base->Subsets().FindByName(rewrite.selection) == nullptr)
        return PrintMessage(kExitFailed, vek::message::kNoSuchObject, rewrite.selection);
    return kExitDone;
}

// Save settings of the base in `format` that write only the cards, groups and lines the subset
// admits: a card selection whose subset formula names the subset, filtering down to lines.
void SelectSubset(vek::Base& base, const char* subset, int32_t format, vek::SaveSettings& settings)
{
    settings.FromBase(base);
    settings.SetFormat(format);
    vek::SelectionTexts& selection = settings.EditCardSelection(base);
    selection.SetSubsetText(subset);
    settings.SetFilterLevel(vek::kFilterLines);
}

}  // namespace

int ImportSummary(Arguments arguments)
{
    int status = 0;
    OpenedBase base = OpenOnlyBase(arguments, status);
    if (!base)
        return status;
    PrintImportSummary(*base);
    return 0;
}

void PrintImportSummary(const vek::Base& base)
{
    vek::SieSummary summary = vek::SummarizeSieBase(base);
    std::printf("cards\t%d\n", summary.voucherCards);
    std::printf("lines\t%d\n", summary.voucherLines);
    for (const auto& [host, sum] : summary.accountSums) {
        std::printf("account\t%s\t", host.c_str());
        PrintAmount(sum);
        std::fputc('\n', stdout);
    }
    for (const auto& [host, sum] : summary.openingBalances) {
        std::printf("ib\t%s\t", host.c_str());
        PrintAmount(sum);
        std::fputc('\n', stdout);
    }
}

int ExportSie(Arguments arguments)
{
    Rewrite rewrite;
    if (int status = OpenRewrite(arguments, rewrite); status != 0)
        return status;
    vek::FilePath output = CommandLinePath(rewrite.out);
    vek::SaveSettings settings;
    if (rewrite.selection != nullptr)
        SelectSubset(*rewrite.base, rewrite.selection, vek::kSaveFormatSie, settings);
    // SIE text is an export: it never goes over a base, as the command `export` and the XML answers
    // never do.
    if (vek::WritesOverBase(output, {}))
        return PrintMessage(kExitFailed, vek::message::kExportOverBase, rewrite.out);
    if (int status = CheckSaveTarget(*rewrite.base, rewrite.file, rewrite.kind, rewrite.out, vek::kSaveFormatSie);
        status != kExitDone)
        return status;
    if (!vek::SaveSieFile(*rewrite.base, output, rewrite.selection != nullptr ? &settings : nullptr))
        return ReportFailure(vek::message::kWriteFailed, rewrite.out);
    return kExitDone;
}

int Summary(Arguments arguments)
{
    int status = 0;
    OpenedBase base = OpenOnlyBase(arguments, status);
    if (!base)
        return status;
    for (int32_t d = 0; d < int32_t(vek::kDimensionCount); ++d) {
        if (!base->IsDimensionInUse(d))
            continue;
        vek::String name;
        base->DimensionPluralName(d, name);
        std::printf("dimension\t%d\t%s\t%d\n", d + 1, name.CStr(), base->CountComponents(d));
    }
    std::printf("cards\t%d\n", base->CardCount());
    std::printf("lines\t%d\n", base->LineCount());
    int32_t columns = base->ValueCount();
    double sums[vek::kValueFieldCount] = {};
    double values[vek::kValueFieldCount];
    for (vek::Card* card = base->FirstCard(); card != base->ChainEnd(); card = base->NextCard(card)) {
        for (vek::CardGroup* group = base->FirstGroup(card); group != nullptr; group = base->NextGroup(group)) {
            for (vek::CardLine* line = base->FirstLine(group); line != nullptr; line = base->NextLine(line)) {
                base->GetLineValues(line, values);
                for (int32_t i = 0; i < columns; ++i)
                    sums[i] += values[i];
            }
        }
    }
    for (int32_t i = 0; i < columns; ++i) {
        vek::String name;
        base->GetValueFieldName(i, name);
        std::printf("sum\t%d\t%s\t", i + 1, name.CStr());
        PrintColumnSum(sums[i], base->ValueFormat(i));
        std::fputc('\n', stdout);
    }
    return 0;
}

int Templates(Arguments arguments)
{
    int status = 0;
    OpenedBase base = OpenOnlyBase(arguments, status);
    if (!base)
        return status;
    vek::String path;
    for (vek::Template* node = base->Templates().Root().NextInTree(); node->Parent() != nullptr;
         node = node->NextInTree()) {
        node->GetPathName(path);
        const char* kind = node->IsGroup() ? "Group" : vek::TemplateKindName(node->Kind());
        if (kind[0] == '\0')
            kind = "Card";
        std::printf("%s\t%s\n", path.CStr(), kind);
    }
    return 0;
}

int SaveCopy(Arguments arguments)
{
    Rewrite rewrite;
    if (int status = OpenRewrite(arguments, rewrite); status != 0)
        return status;
    vek::Base& base = *rewrite.base;
    // The password given is the saved base's: it keys a container and goes into its protection. One
    // that is the base's own (passwords compare without regard to case) leaves it as the file wrote it.
    vek::BaseProtection& protection = base.Protection();
    if (rewrite.password != nullptr &&
        protection.PasswordHash() != vek::BaseProtection::PasswordHashOf(rewrite.password) &&
        !protection.SetPassword(rewrite.password))
        return ReportFailure(vek::message::kWriteFailed, rewrite.out);
    vek::SaveSettings settings;
    if (rewrite.selection != nullptr) {
        const vek::FilePath output = CommandLinePath(rewrite.out);
        SelectSubset(base, rewrite.selection, vek::SaveFormatForPath(base, output), settings);
        settings.ApplyFileExtension(output);
    }
    // As the command `save`: never over a folder, a pipe, a file that holds no base or the file of a
    // base read incomplete.
    return SaveToTarget(base, rewrite.file, rewrite.kind, rewrite.out, rewrite.selection != nullptr ? &settings : nullptr);
}

}  // namespace vektool
