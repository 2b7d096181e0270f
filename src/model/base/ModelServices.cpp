// HeadlessModelServices: the answers the model gets when no window layer has registered.
#include "model/base/ModelServices.h"

#include "model/base/Base.h"
#include "model/base/BaseFileHooks.h"
#include "model/dates/TimeScale.h"

namespace vek {

// Supplies the do-nothing bodies of the window links, the progress display and the optional
// ModelServices calls, and the headless services that answer every model request without a
// display. The headless answers destroy nothing: no window opens, a password prompt counts as
// cancelled, saving fails and the unknown-component dialog picks the root. Posted tasks are only
// queued, and RunDeferredTasks later closes bases through DeleteBaseIfOpen or records a quit.
// RegisterModelLayerServices installs the lookup from a base to its time scales, and the free
// GetUserStamp and PostDeferredTask forward to Service<ModelServices>::Get().
BaseWindowLink::~BaseWindowLink() = default;

void BaseWindowLink::Activate(int32_t) {}

bool BaseWindowLink::RunCardOperation(CardOperation, const std::vector<std::string>&,
                                      const std::function<void(const std::string&)>&)
{
    return false;
}

TemplateWindowLink::~TemplateWindowLink() = default;

ProgressDisplay::~ProgressDisplay() = default;

void ProgressDisplay::SetStep(int32_t) {}

void ProgressDisplay::SetTotal(int64_t) {}

void ProgressDisplay::SetCount(int64_t) {}

ModelServices::~ModelServices() = default;

bool ModelServices::OpenSubsetWindow(Subset&, int32_t) { return false; }

bool ModelServices::RunSubsetCardOperation(Subset&, CardOperation, const std::vector<std::string>&,
                                           const std::function<void(const std::string&)>&)
{
    return false;
}

// True because with no card windows none can refuse, so the caller may go on closing.
bool ModelServices::CloseCardWindows(Base&, const std::function<bool(const Card&)>&) { return true; }

HeadlessModelServices::~HeadlessModelServices() = default;

std::unique_ptr<BaseWindowLink> HeadlessModelServices::CreateStatusWindow(Base&)
{
    // A window that shows nothing, so that a base behaves the same with and without a display.
    return std::make_unique<BaseWindowLink>();
}

BaseWindowLink* HeadlessModelServices::OpenBaseInfoWindow(Base&, int32_t)
{
    return nullptr;
}

bool HeadlessModelServices::CanCloseBaseWindows(Base&, CloseMode)
{
    return true;
}

void HeadlessModelServices::NotifyBaseWindows(const ChangeRecord&, Base&) {}

void HeadlessModelServices::NotifyAllWindows(const ChangeRecord&) {}

std::unique_ptr<ProgressDisplay> HeadlessModelServices::OpenProgress(int32_t, Base*)
{
    // Never null, as the interface promises; its setters ignore every value.
    return std::make_unique<ProgressDisplay>();
}

TemplateWindowLink* HeadlessModelServices::OpenTemplateWindow(Template&, Template*, int32_t)
{
    return nullptr;
}

int32_t HeadlessModelServices::PrintTemplateWindow(TemplateWindowLink&)
{
    return -1;
}

uint32_t HeadlessModelServices::RunUnknownComponentDialog(Base&, int32_t d, const char*, int32_t)
{
    // The dimension's own number stands for its root: d = 3 answers 3.
    return uint32_t(d);
}

int32_t HeadlessModelServices::AskPassword(Base*, String&, int32_t)
{
    // 0 reads as a cancelled dialog, and `out` is left as it was.
    return 0;
}

void HeadlessModelServices::EnableBaseMenus(Base&, bool) {}

void HeadlessModelServices::CurrentBaseChanged(Base*) {}

bool HeadlessModelServices::GetUserStamp(StampedText&)
{
    return false;
}

bool HeadlessModelServices::SetUserCode(std::string_view)
{
    return false;
}

void HeadlessModelServices::PostDeferredTask(int32_t kind, void* argument)
{
    // Kind and argument are stored unchecked; nothing runs until RunDeferredTasks.
    tasks.push_back(Task{kind, argument});
}

bool HeadlessModelServices::ControlWebService(int32_t, int32_t) { return false; }

bool HeadlessModelServices::IsWebRequestActive()
{
    return false;
}

DerivedTemplates* HeadlessModelServices::WebDerivedTemplates()
{
    return nullptr;
}

DimensionImportResult HeadlessModelServices::ImportDimensionFile(Base&, int32_t, const char*)
{
    return DimensionImportResult::NotAvailable;
}

bool HeadlessModelServices::OpenBaseWindow(Base&, BaseWindowKind, int32_t)
{
    return false;
}

bool HeadlessModelServices::DeleteFrontWindowObject(Base&, int32_t)
{
    return false;
}

bool HeadlessModelServices::SaveBase(Base&)
{
    return false;
}

std::unique_ptr<DimensionImportSetupBase> HeadlessModelServices::NewDimensionImportSetup(Base&, int32_t)
{
    return nullptr;
}

void HeadlessModelServices::RunDeferredTasks()
{
    // Tasks posted while these run wait for the next call.
    std::vector<Task> running;
    // Swapping empties the queue first, so a task that posts another appends to the fresh vector
    // and never to the one being iterated.
    running.swap(tasks);
    // Tasks run in posting order; a kind other than quit or close document is passed over.
    for (const Task& task : running) {
        if (task.kind == kTaskQuit) {
            quitRequested = true;
        } else if (task.kind == kTaskCloseDocument) {
            DeleteBaseIfOpen(task.argument);
        }
    }
}

template <>
ModelServices& Service<ModelServices>::Headless()
{
    // Built on first use and kept to program end, so every call shares one queue and one quit
    // flag.
    static HeadlessModelServices services;
    return services;
}

static TimeScaleList* TimeScalesOfBase(const Base* base)
{
    // Every base is made as a mutable object; the lookup takes it as const only because date
    // expressions hold their base that way.
    return base != nullptr ? &const_cast<Base*>(base)->TimeScales() : nullptr;
}

void RegisterModelLayerServices()
{
    // Static so the registered pointer stays valid for the whole run.
    static TimeScaleListLookup lookup(TimeScalesOfBase);
    Service<TimeScaleLookup>::Register(&lookup);
}

bool DeleteBaseIfOpen(void* base)
{
    for (Base* open = Base::FirstBase(); open != nullptr; open = open->NextBase()) {
        if (open == base) {
            // Return straight after the delete: `open` is gone, so NextBase must not be called on
            // it.
            delete open;
            return true;
        }
    }
    return false;
}

bool GetUserStamp(StampedText& stamp)
{
    return Service<ModelServices>::Get().GetUserStamp(stamp);
}

void PostDeferredTask(int32_t kind, void* argument)
{
    Service<ModelServices>::Get().PostDeferredTask(kind, argument);
}

}  // namespace vek
