// AnalysisWindowsTest: every analysis kind reaches its window through the opener the window layer
// registered for it, as the window kind the kind table gives; a kind whose window is still to come
// opens nothing.
#include "analysiswindows/AnalysisWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/templates/KindTable.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateKindRegistry.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

using test::ScratchFolder;

// Both open bits are folded into the one int32_t that OpenAnalysisWindow takes; with Hidden the
// window must come up invisible, which the loop checks for every window that opens.
constexpr int32_t kHiddenNewWindow = WindowOpenBits(WindowOpen::Hidden | WindowOpen::NewWindow);

TEST(AnalysisWindowsTest, EachKindOpensThroughTheOpenerItsWindowRegistered)
{
    // Clears any error left pending by an earlier test, so a failure here belongs to this test
    // alone.
    ClearError();
    ScratchFolder folder;
    const std::string bytes =
        ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tests/fixtures/cardswindow/base.vkx");
    // The fixture's bytes are written to a scratch folder and opened from there, so the fixture in
    // the source tree is never touched.
    Base* base = OpenBaseFile(FilePath(folder.Write("base.vkx", bytes)), nullptr, 0);
    ASSERT_NE(base, nullptr);
    const TemplateKindRegistry& registry = Service<TemplateKindRegistry>::Get();
    int32_t opened = 0;
    // Only rows that carry a template kind which IsAnalysisKind accepts are tried; the other rows
    // of the kind table are skipped.
    for (const KindRow& row : KindRows()) {
        if (!row.templateKind.has_value() || !IsAnalysisKind(*row.templateKind))
            continue;
        SCOPED_TRACE(row.typeName);
        // Each kind gets a fresh template over the base, made by the registry and owned by this
        // iteration, so it is gone before the next kind is tried.
        std::unique_ptr<Template> node = registry.Make(*row.templateKind, *base);
        ASSERT_NE(node, nullptr);
        std::unique_ptr<TemplateWindowLink> link(OpenAnalysisWindow(*node, kHiddenNewWindow));
        // Ties the result to the registry: a window opens exactly when an opener is registered for
        // the kind, and a kind without one must yield null rather than some default window.
        EXPECT_EQ(link != nullptr, registry.WindowOpener(*row.templateKind) != nullptr);
        if (link == nullptr)
            continue;
        ++opened;
        // The returned link has to be a DocumentWindow, or its window kind and visibility could
        // not be compared with the row.
        auto* window = dynamic_cast<DocumentWindow*>(link.get());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(row.windowKind == window->WindowKind());
        EXPECT_FALSE(window->IsVisible());
    }
    // Without this, a registry with no openers at all would pass, since every kind would correctly
    // open nothing.
    EXPECT_GE(opened, 1) << "the cards window registers its opener at start-up";
    // The base is deleted only after the loop, when each window and template made over it has
    // already been released by its unique_ptr.
    delete base;
    ClearError();
}

}  // namespace
}  // namespace vek
