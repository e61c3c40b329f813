/*
 * Keeps a process-wide list of device instance names that hung up, shared by every caller through
 * one lazily built static object and one mutex. Report stores a name once and drops the oldest
 * entry when kMaxKept are held, Seen looks a name up, and Forget removes it.
 */
#include "hid/hid_hang_ups.h"

#include <algorithm>

namespace lumora {

HidHangUps& HidHangUps::Instance() {
    static HidHangUps hang_ups;
    return hang_ups;
}

void HidHangUps::Report(const std::string& instance) {
    // Empty names are never stored, which is why Seen answers false for them without a lookup.
    if (instance.empty()) return;
    HidHangUps& self = Instance();
    std::lock_guard lock(self.mutex_);
    auto& kept = self.instances_;
    if (std::find(kept.begin(), kept.end(), instance) != kept.end()) return;
    // With 64 names kept, a 65th distinct report evicts the oldest, so Seen may answer false for a
    // long-past hang-up.
    if (kept.size() >= kMaxKept) kept.pop_front();
    kept.push_back(instance);
}

bool HidHangUps::Seen(const std::string& instance) {
    if (instance.empty()) return false;
    HidHangUps& self = Instance();
    std::lock_guard lock(self.mutex_);
    return std::find(self.instances_.begin(), self.instances_.end(), instance) != self.instances_.end();
}

void HidHangUps::Forget(const std::string& instance) {
    HidHangUps& self = Instance();
    std::lock_guard lock(self.mutex_);
    auto& kept = self.instances_;
    kept.erase(std::remove(kept.begin(), kept.end(), instance), kept.end());
}

}  // namespace lumora
