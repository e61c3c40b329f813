#pragma once
// What the records of this process that open the same node share. Share modes: an
// exclusive opener lets others read but not write, and cannot open while another
// record writes (what the Windows share flags gave; the kernel offers nothing of the
// kind). And the node's connection: records that read and write it use one (see
// HidConnection), as long as it is the same device and it has not hung up.

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace lumora {

class HidConnection;

class HidShareTable {
public:
    static HidShareTable& Instance();
    // False when the requested access conflicts with the records already open.
    bool Acquire(const std::string& node, bool write, bool exclusive);
    void Release(const std::string& node, bool write, bool exclusive);
    // The connection records use for the node's device `instance` now; null when none.
    std::shared_ptr<HidConnection> Connection(const std::string& node, const std::string& instance);
    void KeepConnection(const std::string& node, const std::shared_ptr<HidConnection>& connection);

private:
    struct Use {
        int writers = 0;
        int exclusive = 0;
    };
    std::mutex mutex_;
    std::map<std::string, Use> uses_;
    std::map<std::string, std::weak_ptr<HidConnection>> connections_;
};

}  // namespace lumora
