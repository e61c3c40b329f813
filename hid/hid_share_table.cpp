/*
 * Holds one process-wide table, keyed by node name, used by records opening the same hidraw node.
 * Acquire and Release count writers and exclusive openers to enforce share modes, while Connection
 * and KeepConnection hold weak references to the node's connection so records reuse one connection
 * only while it lives, belongs to the same instance and has not hung up.
 */
#include "hid/hid_share_table.h"

#include "hid/hid_connection.h"

namespace lumora {

HidShareTable& HidShareTable::Instance() {
    static HidShareTable table;
    return table;
}

bool HidShareTable::Acquire(const std::string& node, bool write, bool exclusive) {
    std::lock_guard lock(mutex_);
    Use& use = uses_[node];
    // For example, an exclusive request while one record writes is refused.
    if ((write && use.exclusive > 0) || (exclusive && use.writers > 0)) {
        // Removes the entry that operator[] may have just created, so a refusal leaves no empty
        // entry behind.
        if (use.writers == 0 && use.exclusive == 0) uses_.erase(node);
        return false;
    }
    if (write) ++use.writers;
    if (exclusive) ++use.exclusive;
    return true;
}

void HidShareTable::Release(const std::string& node, bool write, bool exclusive) {
    std::lock_guard lock(mutex_);
    auto it = uses_.find(node);
    if (it == uses_.end()) return;
    // Counts never go below zero, and the entry disappears once both reach zero.
    if (write && it->second.writers > 0) --it->second.writers;
    if (exclusive && it->second.exclusive > 0) --it->second.exclusive;
    if (it->second.writers == 0 && it->second.exclusive == 0) uses_.erase(it);
}

std::shared_ptr<HidConnection> HidShareTable::Connection(const std::string& node, const std::string& instance) {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(node);
    if (it == connections_.end()) return nullptr;
    // Locking fails once every record has dropped the connection; the stale entry is removed.
    std::shared_ptr<HidConnection> connection = it->second.lock();
    if (!connection) {
        connections_.erase(it);
        return nullptr;
    }
    // Another device under the node's name, or one that went away: a connection of its own.
    if (instance.empty() || connection->Identity().instance != instance || connection->HungUp()) return nullptr;
    return connection;
}

void HidShareTable::KeepConnection(const std::string& node, const std::shared_ptr<HidConnection>& connection) {
    std::lock_guard lock(mutex_);
    // Prunes every expired entry before storing the new one, so nodes whose connections died do
    // not pile up.
    for (auto it = connections_.begin(); it != connections_.end();)
        it = it->second.expired() ? connections_.erase(it) : std::next(it);
    connections_[node] = connection;
}

}  // namespace lumora
