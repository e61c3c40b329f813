#pragma once
// Puts one emulated interface behind the kernel's /dev/uhid, so the real hidraw code
// reaches the firmware model through the kernel (the real-kernel test in a VM).
//
// Create() opens a channel to the emulated device, reads its hello and creates the
// kernel device from it (UHID_CREATE2: identity, descriptor, phys ".../inputN" for the
// interface number, USB bus). The bridge's thread ("sim:uhid") then carries reports
// both ways: the kernel's output reports (and SET_REPORT requests) into the channel,
// the device's input reports out as UHID_INPUT2. When the emulated device is pulled
// out (its channel hangs up, e.g. a fault in the middle of a transfer), the thread
// destroys the kernel device and ends. Destroy() does the same from outside.
//
// One thread calls Create and Destroy; the bridge's own thread owns the fds while it runs.

#include <atomic>
#include <memory>
#include <string>

#include "hid/emulated_hid_endpoint.h"
#include "platform/worker_thread.h"

namespace lumora {

class UhidBridge {
public:
    explicit UhidBridge(std::shared_ptr<EmulatedHidEndpoint> device, std::string uhid_node = "/dev/uhid");
    ~UhidBridge();
    UhidBridge(const UhidBridge&) = delete;
    UhidBridge& operator=(const UhidBridge&) = delete;

    // Creates the kernel device; false (nothing left open) when the emulated device is
    // unplugged, /dev/uhid cannot be opened or the kernel refuses the device.
    bool Create();
    // Removes the kernel device (UHID_DESTROY) if it is still there and joins the thread.
    void Destroy();
    // The kernel device exists (false again once the emulated device hung up).
    bool Alive() const { return alive_.load(); }
    const std::string& Error() const { return error_; }

private:
    void Run(const StopEvent& stop);
    void Close();
    bool WriteEvent(const void* event, size_t size);

    std::shared_ptr<EmulatedHidEndpoint> device_;
    std::string uhid_node_;
    std::string error_;
    int uhid_fd_ = -1;
    int channel_fd_ = -1;
    std::atomic<bool> alive_{false};
    WorkerThread thread_{"sim:uhid"};
};

}  // namespace lumora
