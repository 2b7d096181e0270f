// LoginThrottle: the failure counts and the growing wait after them.
#include "app/web/LoginThrottle.h"

#include "foundation/services/Clock.h"

namespace vek {

int64_t LoginThrottle::WaitAfter(int32_t failures)
{
    if (failures <= kFreeFailures)
        return 0;
    int64_t wait = kFirstWaitMs;
    for (int32_t i = kFreeFailures + 1; i < failures && wait < kMostWaitMs; ++i)
        wait *= 2;
    return wait < kMostWaitMs ? wait : kMostWaitMs;
}

int64_t LoginThrottle::WaitMs(const std::string& key)
{
    auto found = records.find(key);
    if (found == records.end())
        return 0;
    const int64_t now = CurrentTimeMs();
    const Record& record = found->second;
    if (now - record.lastFailureMs > kForgetMs) {
        records.erase(found);
        return 0;
    }
    int64_t left = record.lastFailureMs + WaitAfter(record.failures) - now;
    return left > 0 ? left : 0;
}

void LoginThrottle::Failed(const std::string& key)
{
    const int64_t now = CurrentTimeMs();
    auto found = records.find(key);
    if (found == records.end()) {
        if (records.size() >= kMostKeys)
            MakeRoom(now);
        found = records.emplace(key, Record{}).first;
    } else if (now - found->second.lastFailureMs > kForgetMs) {
        found->second.failures = 0;
    }
    Record& record = found->second;
    if (record.failures < INT32_MAX)
        ++record.failures;
    record.lastFailureMs = now;
}

void LoginThrottle::Succeeded(const std::string& key) { records.erase(key); }

void LoginThrottle::MakeRoom(int64_t now)
{
    std::erase_if(records, [now](const auto& entry) { return now - entry.second.lastFailureMs > kForgetMs; });
    if (records.size() < kMostKeys)
        return;
    // The key with the fewest failures goes (of those, the one quiet longest): dropping the oldest
    // instead would let anyone free a guessed-at name of its wait by failing at enough made-up names.
    auto cheapest = records.begin();
    for (auto it = records.begin(); it != records.end(); ++it) {
        const Record& candidate = it->second;
        const Record& kept = cheapest->second;
        if (candidate.failures < kept.failures ||
            (candidate.failures == kept.failures && candidate.lastFailureMs < kept.lastFailureMs))
            cheapest = it;
    }
    records.erase(cheapest);
}

}  // namespace vek
