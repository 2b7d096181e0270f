// TemplateFromWindow: the template of a new analysis filled from a window, and its window opened.
#include "analysiswindows/TemplateFromWindow.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "analysis/cards/CardsTemplate.h"
#include "analysiswindows/AnalysisWindows.h"
#include "analysiswindows/cards/CardsAnalysisWindow.h"
#include "docwindows/DocumentWindow.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/selections/Subset.h"
#include "model/selections/SubsetList.h"
#include "model/selections/SubsetRefList.h"
#include "model/templates/TemplateTree.h"

namespace vek {

namespace {

bool IsSubsetNameByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the subset formula names the subset: its name as a whole word, without regard to case.
bool FormulaNamesSubset(std::string_view formula, std::string_view name)
{
    if (name.empty() || formula.size() < name.size())
        return false;
    for (size_t at = 0; at + name.size() <= formula.size(); ++at) {
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(formula[at + i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (!same)
            continue;
        const bool startsWord = at == 0 || !IsSubsetNameByte(formula[at - 1]);
        const bool endsWord = at + name.size() == formula.size() || !IsSubsetNameByte(formula[at + name.size()]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// The window's subsets that its selection names, and only those: as the window holds them (a subset
// made or changed in the window counts), else as its template stores them.
void CopyNamedSubsets(const SubsetList* windowSubsets, const AnalysisTemplate& from, const SelectionTexts& selection,
                      AnalysisTemplate& to)
{
    to.SubsetRefs().Clear();
    const char* formula = selection.SubsetText();
    if (formula == nullptr || *formula == '\0')
        return;
    if (windowSubsets != nullptr) {
        for (int32_t i = 0; i < windowSubsets->Count(); ++i) {
            const Subset* subset = windowSubsets->GetAt(i);
            const char* name = subset->GetName();
            if (name != nullptr && FormulaNamesSubset(formula, name))
                to.SubsetRefs().Add(name)->Capture(*subset);
        }
        return;
    }
    const SubsetRefList& refs = from.SubsetRefs();
    for (int32_t i = 0; i < refs.Count(); ++i) {
        const SubsetRef* ref = refs.At(i);
        const char* name = ref->GetName();
        if (name != nullptr && FormulaNamesSubset(formula, name))
            to.SubsetRefs().Add(nullptr)->Assign(*ref);
    }
}

// A new template of the kind with the base's defaults of the kind: the shared part as every new
// analysis takes it, and the kind's own settings as the defaults template holds them.
std::unique_ptr<Template> NewTemplateWithDefaults(Base& base, TemplateKind kind)
{
    const Template* defaults = base.Templates().GetDefault(kind);
    std::unique_ptr<Template> made = defaults != nullptr ? base.Templates().Duplicate(*defaults) : base.NewTemplate(kind);
    auto* analysis = dynamic_cast<AnalysisTemplate*>(made.get());
    if (analysis == nullptr)
        return nullptr;
    // What ApplyKindDefaults leaves as a new template has it.
    analysis->top = 0;
    analysis->left = 0;
    analysis->autoOpen = false;
    analysis->flagW = true;
    analysis->ApplyKindDefaults();
    return made;
}

}  // namespace

std::unique_ptr<Template> MakeTemplateFromSelection(const SubsetList* windowSubsets, const AnalysisTemplate& shown,
                                                    const SelectionTexts& selection, TemplateKind kind)
{
    if (!IsAnalysisKind(kind))
        return nullptr;
    std::unique_ptr<Template> made = NewTemplateWithDefaults(shown.GetBase(), kind);
    if (made == nullptr) {
        SetOutOfMemoryError();
        return nullptr;
    }
    auto& analysis = static_cast<AnalysisTemplate&>(*made);
    CopyNamedSubsets(windowSubsets, shown, selection, analysis);
    analysis.TakeSelection(selection);
    return made;
}

std::unique_ptr<Template> MakeTemplateFromCardsWindow(const CardsAnalysisWindow& window, TemplateKind kind)
{
    const CardsTemplate& shown = window.ShownTemplate();
    std::unique_ptr<Template> made = MakeTemplateFromSelection(window.WindowSubsets(), shown, shown.Selection(), kind);
    if (made == nullptr)
        return nullptr;
    // A new window of the window's own kind also takes its settings and export options.
    if (made->Kind() == shown.Kind()) {
        auto& cards = static_cast<CardsTemplate&>(*made);
        cards.Settings() = window.Engine().Settings();
        cards.Export() = window.GetExportOptions();
    }
    return made;
}

bool OpenAnalysisFromWindow(DocumentWindow& from, std::unique_ptr<Template> made)
{
    if (made == nullptr)
        return false;
    const WindowOpen flags = WindowOpen::NewWindow | (from.IsVisible() ? WindowOpen::Shown : WindowOpen::Hidden);
    auto* opened = dynamic_cast<DocumentWindow*>(OpenAnalysisWindow(*made, WindowOpenBits(flags)));
    if (opened == nullptr)
        return false;
    opened->KeepTemplate(std::move(made));
    return true;
}

}  // namespace vek
