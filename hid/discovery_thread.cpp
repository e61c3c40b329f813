/*
 * Runs device discovery on a worker thread: each pass claims matching HID interfaces into the
 * shared InterfaceSlots, then drops claimed ones whose connection has gone, and reports every
 * change to the sink. Paths the user may not open are marked with the instance behind them, so
 * access denial is reported once per connection rather than every pass.
 */
#include "hid/discovery_thread.h"

#include <cstring>

#include "hid/hid_device.h"
#include "hid/hid_hang_ups.h"
#include "hid/hid_path.h"
#include "platform/logger.h"

namespace lumora {

DiscoveryThread::DiscoveryThread(InterfaceSlots& slots, DiscoverySink& sink) : slots_(slots), sink_(sink) {}

DiscoveryThread::~DiscoveryThread() { Stop(); }

bool DiscoveryThread::Start() {
    return worker_.Start([this](const StopEvent& stop) { Body(stop); });
}

void DiscoveryThread::Stop() { worker_.Stop(); }

void DiscoveryThread::Body(const StopEvent& stop) {
    for (;;) {
        // One wake-up a pass: the stop event is looked at, not waited on, before it.
        if (stop.IsSet()) {
            LOG_DEBUG("discovery", "抓取设备线程设定退出");
            return;
        }
        // A failed enumeration ends the thread for good; it is not retried next period.
        if (!Pass()) {
            LOG_ERROR("discovery", "HID enumeration failed; device discovery stopped");
            return;
        }
        if (stop.Wait(kPeriod)) {
            LOG_DEBUG("discovery", "抓取设备线程设定退出");
            return;
        }
    }
}

bool DiscoveryThread::Pass() {
    // With every slot taken there is nothing to claim, so enumeration is skipped, though the first
    // pass is still reported.
    if (slots_.AnyFree()) {
        HidDevice scanner;
        if (!scanner.EnumeratePaths()) return false;
        std::vector<std::string> listed;
        while (const char* raw = scanner.NextPath()) {
            const std::string path = raw;
            listed.push_back(path);
            const uint16_t vendor = PathVendorId(path), product = PathProductId(path);
            const uint16_t interface_number = PathInterfaceNumber(path), collection = PathCollectionNumber(path);
            if (!slots_.Wanted(vendor, product, interface_number, collection)) continue;
            // A mark whose instance differs means a new connection under the same path, so the
            // mark is dropped and the path is probed again.
            if (const auto mark = slots_.UnusableMark(path)) {
                if (*mark == HidDevice::PathInstance(path)) continue;  // still the one we may not use
                slots_.ClearUnusable(path);
            }
            HidDevice probe;
            if (!probe.Open(path, true, false, true, false)) {
                if (HidDevice::IsAccessDenied(probe.OpenError())) {
                    LOG_WARNING("discovery", "%s: no permission to open it (%s); the udev rule is missing",
                                path.c_str(), std::strerror(probe.OpenError()));
                    slots_.MarkUnusable(path, HidDevice::PathInstance(path));
                    sink_.AccessDenied(path);
                }
                continue;  // anything else is tried again next pass
            }
            InterfaceSlot identity;
            identity.vendorId = probe.Attributes().vendor_id;
            identity.productId = probe.Attributes().product_id;
            identity.interfaceNumber = interface_number;
            identity.collectionNumber = collection;
            identity.usagePage = probe.Caps().usage_page;
            identity.usage = probe.Caps().usage;
            // The instance is read before closing the probe so the claim records the connection it
            // was made for.
            const std::string instance = probe.Instance();
            probe.Close();
            if (auto slot = slots_.Claim(identity, path, instance)) sink_.DeviceArrived(*slot);
        }
        // Passes every path listed this pass, whether claimed or not, for the marks to be checked
        // against.
        slots_.KeepUnusableMarks(listed);
        if (!first_pass_reported_) {
            first_pass_reported_ = true;
            sink_.FirstPassDone();
        }
        // Each listed path was copied into a string above, before the list is freed here.
        scanner.FreePaths();
    } else if (!first_pass_reported_) {
        first_pass_reported_ = true;
        sink_.FirstPassDone();
    }
    // The command and event interfaces of a device share its connection: a hang-up seen
    // on one removes both, so the record of it is forgotten only once all are handled.
    std::vector<InterfaceSlots::Claimed> gone;
    for (InterfaceSlots::Claimed& claimed : slots_.Connected()) {
        // A slot goes when its path no longer shows the same instance or a hang-up was recorded
        // for that instance.
        if (HidDevice::IsPathPresent(claimed.path, claimed.instance) && !HidHangUps::Seen(claimed.instance)) continue;
        gone.push_back(std::move(claimed));
    }
    for (const InterfaceSlots::Claimed& claimed : gone) {
        // Freed before DeviceRemoved so the sink already sees the slot free.
        slots_.Free(claimed.index);
        sink_.DeviceRemoved(claimed.index);
    }
    for (const InterfaceSlots::Claimed& claimed : gone) HidHangUps::Forget(claimed.instance);
    return true;
}

}  // namespace lumora
