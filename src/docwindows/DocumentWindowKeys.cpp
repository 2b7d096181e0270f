// DocumentWindow: the keys that step through the window's rows (Home, End, Page Up, Page Down).
#include "docwindows/DocumentWindow.h"

#include <memory>

#include "gui/Application.h"
#include "gui/Control.h"
#include "platform/events/ActionThreads.h"
#include "platform/events/InputEvent.h"

namespace vek {

namespace {

// The program's key codes of the row keys, and the steps they ask for.
enum DocumentRowKey : int32_t { kDocumentKeyHome = 1, kDocumentKeyEnd = 4, kDocumentKeyPageUp = 11, kDocumentKeyPageDown = 12 };
constexpr int32_t kStepFirstRow = -9;
constexpr int32_t kStepLastRow = 9;

bool IsOpenDocumentWindow(const DocumentWindow* window)
{
    for (const DocumentWindow* open = DocumentWindow::First(); open != nullptr; open = open->NextOpenWindow())
        if (open == window)
            return true;
    return false;
}

// The step runs from the event loop, after the key's own handling is over; a window closed meanwhile
// is no longer in the list and is left alone.
class AdjacentRowTask final : public Task {
public:
    AdjacentRowTask(DocumentWindow& target, int32_t rowStep, uint32_t keyModifiers)
        : window(&target), step(rowStep), modifiers(keyModifiers)
    {
    }
    void Run() override
    {
        if (IsOpenDocumentWindow(window))
            window->MoveToAdjacentRow(step, modifiers);
    }

private:
    DocumentWindow* window;
    int32_t step;
    uint32_t modifiers;
};

}  // namespace

uint32_t DocumentWindow::RowKeyModifiers(const InputEvent& event)
{
    return (event.command != 0 ? kModifierCommand : 0) | (event.shift != 0 ? kModifierShift : 0) |
           (event.option != 0 ? kModifierOption : 0) | (event.control != 0 ? kModifierControl : 0);
}

int32_t DocumentWindow::KeyDown(InputEvent& event, Pane* pane)
{
    if (int32_t taken = Window::KeyDown(event, pane))
        return taken;
    int32_t step = 0;
    switch (event.key) {
    case kDocumentKeyHome: step = kStepFirstRow; break;
    case kDocumentKeyEnd: step = kStepLastRow; break;
    case kDocumentKeyPageUp: step = -1; break;
    case kDocumentKeyPageDown: step = 1; break;
    default: return 0;
    }
    const uint32_t modifiers = RowKeyModifiers(event);
    // Home and End without modifiers move the caret of a text field.
    const Control* focused = FocusedControl();
    if ((step == kStepFirstRow || step == kStepLastRow) && modifiers == 0 && focused != nullptr &&
        focused->Kind() == kKindTextField)
        return 0;
    Application* application = Application::Get();
    if (application == nullptr)
        return 0;
    application->PostTask(std::make_unique<AdjacentRowTask>(*this, step, modifiers));
    return 1;
}

}  // namespace vek
