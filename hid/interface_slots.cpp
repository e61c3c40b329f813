/*
 * Keeps a locked list of slots copied from the supported-interface table, a parallel vector of
 * connection strings, and a map of paths marked unusable. Discovery can ask Wanted for a
 * four-number check and then call Claim, which takes the first free slot whose identity matches a
 * table row on six values. Free or MarkUnusable gives the slot back, and Get and Connected hand
 * out copies. Every method except the constructor takes mutex_, and Wanted and Claim scan the
 * table before locking.
 */
#include "hid/interface_slots.h"

#include <algorithm>

namespace lumora {

InterfaceSlots::InterfaceSlots() {
    const auto& table = SupportedInterfaces();
    slots_.assign(table.begin(), table.end());
    // instances_ is sized to match slots_ because every method indexes both with the same i.
    instances_.resize(slots_.size());
}

size_t InterfaceSlots::Count() const {
    std::lock_guard lock(mutex_);
    return slots_.size();
}

InterfaceSlot InterfaceSlots::Get(size_t index) const {
    std::lock_guard lock(mutex_);
    // An index past the end yields a default-constructed slot instead of failing.
    return index < slots_.size() ? slots_[index] : InterfaceSlot{};
}

bool InterfaceSlots::AnyFree() const {
    std::lock_guard lock(mutex_);
    for (const auto& s : slots_)
        if (s.Free()) return true;
    return false;
}

bool InterfaceSlots::Wanted(uint16_t vendor, uint16_t product, uint16_t interface_number,
                            uint16_t collection) const {
    auto same = [&](const InterfaceSlot& s) {
        return s.vendorId == vendor && s.productId == product && s.interfaceNumber == interface_number &&
               s.collectionNumber == collection;
    };
    bool in_table = false;
    // This scan reads only the table, not slots_, so it runs before the lock is taken.
    for (const auto& row : SupportedInterfaces()) in_table = in_table || same(row);
    // Only four numbers are compared here, not usage page and usage, so Claim can still refuse an
    // interface that Wanted accepted.
    if (!in_table) return false;
    std::lock_guard lock(mutex_);
    for (const auto& s : slots_)
        if (same(s) && s.Free()) return true;
    return false;
}

std::optional<size_t> InterfaceSlots::Claim(const InterfaceSlot& identity, const std::string& path,
                                            const std::string& instance) {
    // Kind and role come from the table row with these six values.
    InterfaceSlot wanted = identity;
    bool known = false;
    for (const auto& row : SupportedInterfaces()) {
        // The first row matching all six values wins, so if two rows share them, kind and role
        // come from the earlier row.
        if (row.vendorId == identity.vendorId && row.productId == identity.productId &&
            row.interfaceNumber == identity.interfaceNumber && row.collectionNumber == identity.collectionNumber &&
            row.usagePage == identity.usagePage && row.usage == identity.usage) {
            wanted.deviceKind = row.deviceKind;
            wanted.role = row.role;
            known = true;
            break;
        }
    }
    // An unknown identity changes nothing.
    if (!known) return std::nullopt;
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < slots_.size(); ++i) {
        InterfaceSlot& s = slots_[i];
        // The lowest free matching index is taken: with equal free slots at 3 and 7, the first
        // claim gets 3 and the next gets 7.
        if (s.Free() && s.SameIdentity(wanted)) {
            s.connected = 1;
            s.path = path;
            // The connection is stored beside the slot and is empty when the caller passes none.
            instances_[i] = instance;
            return i;
        }
    }
    return std::nullopt;
}

std::vector<InterfaceSlots::Claimed> InterfaceSlots::Connected() const {
    std::lock_guard lock(mutex_);
    std::vector<Claimed> out;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].connected) out.push_back(Claimed{i, slots_[i].path, instances_[i]});
    return out;
}

void InterfaceSlots::Free(size_t index) {
    std::lock_guard lock(mutex_);
    // An out-of-range index is ignored.
    if (index >= slots_.size()) return;
    slots_[index].connected = 0;
    slots_[index].path.clear();
    instances_[index].clear();
}

void InterfaceSlots::MarkUnusable(size_t index) {
    std::lock_guard lock(mutex_);
    if (index >= slots_.size()) return;
    // A slot with an empty path leaves no mark; otherwise any earlier mark for that path is
    // overwritten with this slot's connection.
    if (!slots_[index].path.empty()) unusable_[slots_[index].path] = instances_[index];
    slots_[index].connected = 0;
    slots_[index].path.clear();
    instances_[index].clear();
}

void InterfaceSlots::MarkUnusable(const std::string& path, const std::string& instance) {
    std::lock_guard lock(mutex_);
    // This overwrites any mark already held for the path.
    unusable_[path] = instance;
}

std::optional<std::string> InterfaceSlots::UnusableMark(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = unusable_.find(path);
    if (it == unusable_.end()) return std::nullopt;
    // An empty connection string still counts as a mark, since the optional holds a value.
    return it->second;
}

void InterfaceSlots::ClearUnusable(const std::string& path) {
    std::lock_guard lock(mutex_);
    unusable_.erase(path);
}

void InterfaceSlots::KeepUnusableMarks(const std::vector<std::string>& listed) {
    std::lock_guard lock(mutex_);
    // Each mark is searched for in the list: with listed {"a"} and marks for "a" and "b", only "a"
    // stays.
    std::erase_if(unusable_, [&](const auto& mark) {
        return std::find(listed.begin(), listed.end(), mark.first) == listed.end();
    });
}

bool InterfaceSlots::PartnerConnected(size_t index) const {
    std::lock_guard lock(mutex_);
    // An unpaired slot or a bad index gives false.
    if (index >= slots_.size() || !slots_[index].paired) return false;
    const size_t partner = slots_[index].partner;
    // The link must run both ways: if slot 2 names 5 but slot 5 names 4, the result is false; the
    // partner also needs a non-empty path.
    return partner < slots_.size() && slots_[partner].partner == index && slots_[partner].connected &&
           !slots_[partner].path.empty();
}

}  // namespace lumora
