#pragma once
// Device connections (HidBackend::Instance names) that hung up under a transfer of some
// record: the device went away even where its path and name still look the same.
// Discovery's probe treats such a connection as removed. Any thread.

#include <deque>
#include <mutex>
#include <string>

namespace lumora {

class HidHangUps {
public:
    // Keeps the most recent ones: a connection is forgotten once its slot is freed, and
    // one that no slot claimed is never asked about.
    static constexpr size_t kMaxKept = 64;

    static void Report(const std::string& instance);
    static bool Seen(const std::string& instance);
    static void Forget(const std::string& instance);

private:
    static HidHangUps& Instance();
    std::mutex mutex_;
    std::deque<std::string> instances_;
};

}  // namespace lumora
