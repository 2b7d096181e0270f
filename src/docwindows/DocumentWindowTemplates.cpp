// DocumentWindow: the window's template: the template commands 2552-2554, storing the window into a
// template, and what the template dialogs ask of a window.
#include "docwindows/DocumentWindow.h"

#include <memory>
#include <optional>
#include <utility>

#include "docwindows/dialogs/TemplateConfirmDialog.h"
#include "docwindows/dialogs/TemplatePropertiesDialog.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "gui/Control.h"
#include "gui/MenuItem.h"
#include "gui/MenuRefresh.h"
#include "model/base/Base.h"
#include "model/templates/AnalysisTemplate.h"
#include "model/templates/KindTable.h"
#include "model/templates/TemplateTree.h"
#include "platform/events/ActionThreads.h"

namespace vek {

namespace {

// Removes a window's template from its base's tree at the next idle pass. The window that asked closes
// with its template (a window never outlives it), which it must not do inside its own command; by
// the time the task runs the base or the template may be gone, so both are looked up again.
class DeleteWindowTemplateTask final : public Task {
public:
    DeleteWindowTemplateTask(Base& base, Template& doomed) : base(&base), doomed(&doomed) {}
    ~DeleteWindowTemplateTask() override = default;

    void Run() override
    {
        Base* open = Base::FirstBase();
        while (open != nullptr && open != base)
            open = open->NextBase();
        if (open == nullptr)
            return;
        Template& root = open->Templates().Root();
        for (Template* node = root.NextInTree(); node->Parent() != nullptr; node = node->NextInTree()) {
            if (node != doomed)
                continue;
            String path;
            node->GetPathName(path);
            open->Templates().Remove(node);
            if (open->LogHandler() != nullptr)
                open->LogOperation("template", path.CStr(), kLogTemplateDeleted);
            return;
        }
    }

private:
    static constexpr int32_t kLogTemplateDeleted = 13;  // "Deleted"
    Base* base;
    const Template* doomed;
};

bool IsAnalysisWindowKind(DocumentKind kind)
{
    const std::optional<TemplateKind> shown = TemplateKindOfWindow(kind);
    return shown.has_value() && IsAnalysisKind(*shown);
}

// The analysis kind that the n-th command from kCommandNewCardsFromWindow opens: the n-th analysis
// kind of the kind table.
std::optional<TemplateKind> AnalysisKindOfCommand(int32_t command)
{
    int32_t index = command - kCommandNewCardsFromWindow;
    for (const KindRow& row : KindRows()) {
        if (row.templateKind.has_value() && IsAnalysisKind(*row.templateKind) && index-- == 0)
            return row.templateKind;
    }
    return std::nullopt;
}

// The edit in progress belongs to the settings the dialogs store.
void CommitFocusedEdit(Window& window)
{
    if (Control* focused = window.FocusedControl())
        focused->CommitEdit();
}

}  // namespace

void DocumentWindow::StoreInTemplate(Template&) {}

bool DocumentWindow::HasPageSetup() const
{
    return KeepsPageSetup(dynamic_cast<const AnalysisTemplate*>(shownTemplate));
}

Template* DocumentWindow::NamedTemplate() const
{
    // Only the tree's templates have a parent: defaults and templates made by windows have none.
    return shownTemplate != nullptr && shownTemplate->Parent() != nullptr ? shownTemplate : nullptr;
}

bool DocumentWindow::OpenAnalysisOfKind(TemplateKind) { return false; }

void DocumentWindow::KeepTemplate(std::unique_ptr<Template> kept)
{
    keptTemplate = std::move(kept);
}

bool DocumentWindow::AdoptTemplate(Template& saved)
{
    SetShownObject(&saved, &saved);
    SetWindowTitle(nullptr);
    RebuildPlatformTitle();
    return true;
}

void DocumentWindow::UpdateMenus()
{
    Window::UpdateMenus();
    if (base == nullptr)
        return;
    if (IsAnalysisWindowKind(kind)) {
        if (NamedTemplate() != nullptr)
            EnableMenuItem(FindMenuItemByText(kCommandDeleteTemplate));
        EnableMenuItem(FindMenuItemByText(kCommandTemplateProperties));
        EnableMenuItem(FindMenuItemByText(kCommandSaveTemplate));
    } else if (kind == DocumentKind::Card) {
        EnableMenuItem(FindMenuItemByText(kCommandSaveTemplate));
    }
}

bool DocumentWindow::DoTemplateCommand(int32_t command)
{
    switch (command) {
    case kCommandSaveTemplate:
        if (!IsAnalysisWindowKind(kind) && kind != DocumentKind::Card)
            return false;
        CommitFocusedEdit(*this);
        (void)RunTemplateConfirmDialog(*this);
        return true;
    case kCommandTemplateProperties:
        if (!IsAnalysisWindowKind(kind))
            return false;
        CommitFocusedEdit(*this);
        (void)RunTemplatePropertiesDialog(*this);
        return true;
    case kCommandDeleteTemplate:
        if (!IsAnalysisWindowKind(kind))
            return false;
        (void)DeleteWindowTemplate();
        return true;
    default:
        if (command < kCommandNewCardsFromWindow || command > kCommandNewComponentFunctionsFromWindow)
            return false;
        const std::optional<TemplateKind> opened = AnalysisKindOfCommand(command);
        return opened.has_value() && OpenAnalysisOfKind(*opened);
    }
}

bool DocumentWindow::DeleteWindowTemplate()
{
    Template* named = NamedTemplate();
    Application* application = Application::Get();
    if (base == nullptr || named == nullptr || application == nullptr)
        return false;
    Message question;
    question.code = message::kDeleteWindowTemplate;
    question.AddText(Title().c_str());
    question.AddNumber(text::kDeleteTemplateButton);
    question.AddNumber(text::kCancel);
    question.owner = this;
    question.answer = 1;  // unattended: the template stays
    if (ReportMessage(question) != 0)
        return false;
    application->PostTask(std::make_unique<DeleteWindowTemplateTask>(*base, *named));
    return true;
}

}  // namespace vek
