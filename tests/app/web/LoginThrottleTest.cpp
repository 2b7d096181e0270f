// LoginThrottleTest: the wait after failed logins grows per key, on a clock the test moves, so that no
// test ever sleeps.
#include "app/web/LoginThrottle.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/services/Clock.h"

namespace vek {
namespace {

class LoginThrottleTest : public testing::Test {
protected:
    void SetUp() override { clock.SetMs(5000000); }

    ManualClock clock;
    ScopedService<Clock> registeredClock{&clock};
    LoginThrottle throttle;
};

TEST_F(LoginThrottleTest, TheWaitDoublesAfterTheFreeFailuresUpToItsMost)
{
    struct Case {
        int32_t failures;
        int64_t waitMs;
    } cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1000}, {5, 2000}, {6, 4000}, {12, 256000}, {13, 300000}, {40, 300000}};
    int32_t failed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        while (failed < c.failures) {
            throttle.Failed("anna");
            ++failed;
        }
        EXPECT_EQ(throttle.WaitMs("anna"), c.waitMs);
        EXPECT_EQ(throttle.WaitMs("bertil"), 0) << "another key pays nothing";
    }
    clock.AdvanceMs(300000 - 1);
    EXPECT_EQ(throttle.WaitMs("anna"), 1);
    clock.AdvanceMs(1);
    EXPECT_EQ(throttle.WaitMs("anna"), 0);
    // The next failure costs the largest wait again: the count stays until it is forgotten.
    throttle.Failed("anna");
    EXPECT_EQ(throttle.WaitMs("anna"), 300000);
}

TEST_F(LoginThrottleTest, SuccessAndAQuietHourForgetTheFailures)
{
    for (int32_t i = 0; i < 5; ++i)
        throttle.Failed("anna");
    throttle.Succeeded("anna");
    EXPECT_EQ(throttle.WaitMs("anna"), 0);
    throttle.Failed("anna");
    EXPECT_EQ(throttle.WaitMs("anna"), 0) << "counted from the start again";

    for (int32_t i = 0; i < 5; ++i)
        throttle.Failed("bertil");
    clock.AdvanceMs(LoginThrottle::kForgetMs + 1);
    throttle.Failed("bertil");
    EXPECT_EQ(throttle.WaitMs("bertil"), 0);
    EXPECT_EQ(throttle.WaitMs("anna"), 0);
    EXPECT_EQ(throttle.Count(), 1u) << "a forgotten key that is asked about goes";
}

// Guesses at made-up names must not grow the memory without bound, nor free a guessed-at name of
// its wait: the keys that failed least make room, of those the one quiet longest.
TEST_F(LoginThrottleTest, TheKeysAreBoundedAndTheLeastFailedGoFirst)
{
    for (int32_t i = 0; i < 5; ++i)
        throttle.Failed("target");
    clock.AdvanceMs(1);
    for (size_t i = 0; i < LoginThrottle::kMostKeys + 10; ++i)
        throttle.Failed("name" + std::to_string(i));
    EXPECT_EQ(throttle.Count(), LoginThrottle::kMostKeys);
    EXPECT_GT(throttle.WaitMs("target"), 0) << "made-up names never evict a name under guessing";

    throttle.Clear();
    for (size_t i = 0; i < LoginThrottle::kMostKeys; ++i)
        throttle.Failed("name" + std::to_string(i));
    clock.AdvanceMs(LoginThrottle::kForgetMs + 1);
    throttle.Failed("new");
    EXPECT_EQ(throttle.Count(), 1u) << "at the bound the forgotten keys go";
}

}  // namespace
}  // namespace vek
