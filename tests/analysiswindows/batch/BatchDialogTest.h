// BatchDialogTest: what the aggregate and transform dialog tests share: the batch fixture's base and
// computation, a headless screen with injected input, and the application the dialogs run in.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "analysis/batch/BatchTestSupport.h"
#include "foundation/messages/PendingError.h"
#include "gui/Application.h"
#include "platform/events/CooperativeThreads.h"
#include "platform/events/WindowSystem.h"
#include "support/HeadlessInput.h"
#include "support/PinnedFonts.h"
#include "support/Watchdog.h"

namespace vek::test {

class BatchDialogTest : public ::testing::Test {
protected:
    explicit BatchDialogTest(const char* name) : watchdog{name, 120} {}

    void SetUp() override
    {
        PinTestFonts();
        ASSERT_TRUE(fixture.ok);
        application = std::make_unique<Application>(true);
    }
    void TearDown() override
    {
        application.reset();
        ClearError();
        EXPECT_EQ(LiveThreadCount(), 0);
    }

    Watchdog watchdog;
    batchtest::BatchFixtureBase fixture;
    HeadlessWindowSystem system;
    ScopedService<WindowSystem> systemScope{&system};
    HeadlessInput input{system};
    std::unique_ptr<Application> application;
};

}  // namespace vek::test
