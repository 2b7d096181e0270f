// LoginThrottle: slows password guessing down, per user name, after a few failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vek {

// Counts the failed logins of each key (a user name of a base, or a browser's device mark of one of
// its users) and says how long the key must wait before its next attempt is even checked. The first
// kFreeFailures failures cost nothing; each one after them doubles the wait, from kFirstWaitMs up to
// kMostWaitMs. A key that fails no more for kForgetMs is forgotten. Nothing ever sleeps: an attempt
// inside the wait is refused unchecked, so no request holds up the service. Times are those of the
// registered clock (CurrentTimeMs, Clock.h).
class LoginThrottle {
public:
    static constexpr int32_t kFreeFailures = 3;
    static constexpr int64_t kFirstWaitMs = 1000;
    static constexpr int64_t kMostWaitMs = 300000;  // 5 minutes
    static constexpr int64_t kForgetMs = 3600000;   // an hour
    // A bound on the memory that guesses at made-up names can take: at the bound the keys that are
    // forgotten go, then the one with the fewest failures (of those, the one that failed longest ago).
    static constexpr size_t kMostKeys = 10000;

    // How long the key must still wait before an attempt, 0 when it may try now.
    [[nodiscard]] int64_t WaitMs(const std::string& key);
    // Counts a failure of the key, now.
    void Failed(const std::string& key);
    // Forgets the key's failures.
    void Succeeded(const std::string& key);
    void Clear() { records.clear(); }
    size_t Count() const { return records.size(); }

private:
    struct Record {
        int32_t failures = 0;
        int64_t lastFailureMs = 0;
    };
    static int64_t WaitAfter(int32_t failures);
    void MakeRoom(int64_t now);

    std::unordered_map<std::string, Record> records;
};

}  // namespace vek
