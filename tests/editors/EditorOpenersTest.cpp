// EditorOpenersTest: the one table of the windows that a base's menus open on its objects.
#include "editors/EditorOpeners.h"

#include <gtest/gtest.h>

#include <iterator>

#include "docwindows/DocumentWindow.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "model/dates/TimeScale.h"
#include "model/named/Macro.h"
#include "model/selections/SubsetList.h"
#include "platform/FilePath.h"
#include "platform/events/WindowSystem.h"

namespace vek {
namespace {

// Every row of the table opens a window of its own kind, and a kind without a row opens nothing.
TEST(EditorOpeners, EachOpenerOpensAWindowOfItsKind)
{
    // A headless window system is installed as the WindowSystem service for this scope, so every
    // editor can open without a display. The application is built after it.
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    Application application(true);
    // A blank base gets one time scale and one macro, the two kinds whose rows must be handed an
    // object to show.
    Base base(FilePath(), 1);
    TimeScale* quarters = base.TimeScales().Create("Quarters");
    Macro* report = base.Macros().Create("Report");
    // Each case holds the kind asked for, the object handed to the opener (null where none is
    // needed), and the document kind the new window must report.
    struct Case {
        BaseWindowKind kind;
        void* object;
        DocumentKind shown;
    };
    const Case cases[] = {
        {BaseWindowKind::Subset, nullptr, DocumentKind::Subset},
        {BaseWindowKind::Card, nullptr, DocumentKind::Card},
        {BaseWindowKind::DimensionEditor, nullptr, DocumentKind::DimensionEditor},
        {BaseWindowKind::TimeScale, quarters, DocumentKind::TimeScale},
        {BaseWindowKind::Macro, report, DocumentKind::Macro},
        {BaseWindowKind::Authorizations, nullptr, DocumentKind::Authorizations},
        {BaseWindowKind::SaveSetup, nullptr, DocumentKind::SaveSetup},
        {BaseWindowKind::WebUsers, nullptr, DocumentKind::WebUsers},
        {BaseWindowKind::ImportSetup, nullptr, DocumentKind::ImportSetup},
        {BaseWindowKind::XmlInterface, nullptr, DocumentKind::XmlInterface},
    };
    // The opener table and these cases must have the same size, so an opener added without a case
    // fails here.
    ASSERT_EQ(EditorOpeners().size(), std::size(cases)) << "a row without a case here";
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.kind));
        ASSERT_TRUE(OpenEditor(c.kind, base, c.object, 1));
        DocumentWindow* opened = nullptr;
        // Walks every open window and keeps the last one of the expected kind.
        for (DocumentWindow* w = DocumentWindow::First(); w != nullptr; w = w->NextOpenWindow())
            opened = w->WindowKind() == c.shown ? w : opened;
        ASSERT_NE(opened, nullptr);
        // Only windows opened on an object are checked to show that same object.
        if (c.object != nullptr) {
            EXPECT_EQ(opened->ShownObject(), c.object);
        }
        // Each window is deleted before the next case, so a later search cannot find a window left
        // over from an earlier row.
        delete opened;
    }
    // Only the subset row adds anything to the base: one global subset.
    EXPECT_EQ(base.Subsets().Count(), 1) << "a new global subset came with its window";
    // BaseInfo has no row in the table, so opening it returns false.
    EXPECT_FALSE(OpenEditor(BaseWindowKind::BaseInfo, base));
}

}  // namespace
}  // namespace vek
