/*
 * Create turns the emulated device's hello (identity and report descriptor) into a UHID_CREATE2
 * request on /dev/uhid, then starts Run on the bridge thread. Run polls three fds at once: the
 * stop event, the uhid fd and the device channel. Channel packets become UHID_INPUT2, and kernel
 * OUTPUT and SET_REPORT events are sent into the channel. SET_REPORT and GET_REPORT are answered
 * with a reply carrying the request's id. alive_ makes sure UHID_DESTROY is written only once,
 * whether the thread (on hang-up) or Close gets there first.
 */
#include "sim/uhid_bridge.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hid/emulated_hello.h"
#include "platform/logger.h"

namespace lumora {
namespace {

constexpr const char* kTag = "sim";
// If no hello arrives within this time, Create fails with "did not introduce itself".
constexpr int kHelloTimeoutMs = 1000;
constexpr uint16_t kBusUsb = 0x03;

}  // namespace

UhidBridge::UhidBridge(std::shared_ptr<EmulatedHidEndpoint> device, std::string uhid_node)
    : device_(std::move(device)), uhid_node_(std::move(uhid_node)) {}

UhidBridge::~UhidBridge() { Destroy(); }

// EINTR is retried. Since uhid_fd_ is non-blocking, EAGAIN, a short write or any other error is
// logged and returns false.
bool UhidBridge::WriteEvent(const void* event, size_t size) {
    for (;;) {
        const ssize_t n = ::write(uhid_fd_, event, size);
        if (n == static_cast<ssize_t>(size)) return true;
        if (n < 0 && errno == EINTR) continue;
        LOG_WARNING(kTag, "uhid write of %s failed: errno %d", device_->Node().c_str(), n < 0 ? errno : 0);
        return false;
    }
}

bool UhidBridge::Create() {
    // Tears down any earlier kernel device, thread and fds, so Create can be called again without
    // leaking them.
    Destroy();
    error_.clear();
    channel_fd_ = device_->Connect();
    if (channel_fd_ < 0) {
        error_ = device_->Node() + " is not plugged in";
        return false;
    }
    std::vector<uint8_t> packet(8192);
    pollfd pfd{channel_fd_, POLLIN, 0};
    ssize_t n = -1;
    if (::poll(&pfd, 1, kHelloTimeoutMs) == 1 && (pfd.revents & POLLIN))
        n = ::recv(channel_fd_, packet.data(), packet.size(), MSG_DONTWAIT);
    // A poll timeout, a recv error or an empty packet leaves n at -1 or 0, so no hello is decoded.
    const auto hello = n > 0 ? EmulatedHello::Decode(packet.data(), static_cast<size_t>(n)) : std::nullopt;
    // rd_data in the create request holds at most HID_MAX_DESCRIPTOR_SIZE bytes, so a larger
    // descriptor cannot be copied in.
    if (!hello || hello->descriptor.size() > HID_MAX_DESCRIPTOR_SIZE) {
        error_ = device_->Node() + " did not introduce itself";
        Close();
        return false;
    }
    uhid_fd_ = ::open(uhid_node_.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (uhid_fd_ < 0) {
        error_ = "cannot open " + uhid_node_ + ": " + std::strerror(errno);
        Close();
        return false;
    }
    // uhid_event holds a multi-kilobyte union, so it is zeroed on the heap instead of the stack.
    auto event = std::make_unique<uhid_event>();
    std::memset(event.get(), 0, sizeof *event);
    event->type = UHID_CREATE2;
    uhid_create2_req& create = event->u.create2;
    // snprintf cuts values that are too long for the fixed name, phys and uniq fields and always
    // terminates them.
    std::snprintf(reinterpret_cast<char*>(create.name), sizeof create.name, "%s", hello->identity.name.c_str());
    // hidraw learns the interface number from the phys's "/inputN", as for real USB devices.
    std::snprintf(reinterpret_cast<char*>(create.phys), sizeof create.phys, "lumora-%s/input%d",
                  device_->Node().c_str(), hello->identity.interface_number < 0 ? 0 : hello->identity.interface_number);
    std::snprintf(reinterpret_cast<char*>(create.uniq), sizeof create.uniq, "%s", device_->Node().c_str());
    create.rd_size = static_cast<uint16_t>(hello->descriptor.size());
    create.bus = kBusUsb;
    create.vendor = hello->identity.vendor_id;
    create.product = hello->identity.product_id;
    create.version = hello->identity.version_number;
    std::memcpy(create.rd_data, hello->descriptor.data(), hello->descriptor.size());
    if (!WriteEvent(event.get(), sizeof *event)) {
        error_ = "the kernel refused " + device_->Node();
        Close();
        return false;
    }
    // This is set before the thread starts, so Close still sends UHID_DESTROY if the start fails,
    // and the thread's hang-up path sends it otherwise.
    alive_ = true;
    if (!thread_.Start([this](const StopEvent& stop) { Run(stop); })) {
        error_ = "cannot start the bridge thread";
        Close();
        return false;
    }
    return true;
}

void UhidBridge::Destroy() {
    // The thread is joined first so it is never polling fds that Close is closing.
    thread_.Stop();
    Close();
}

// Closing /dev/uhid also destroys the kernel device; the explicit event says so first.
void UhidBridge::Close() {
    if (uhid_fd_ >= 0) {
        if (alive_.exchange(false)) {
            uhid_event event{};
            event.type = UHID_DESTROY;
            // UHID_DESTROY has no payload, so only the type field is written.
            WriteEvent(&event, sizeof event.type);
        }
        ::close(uhid_fd_);
        uhid_fd_ = -1;
    }
    alive_ = false;
    if (channel_fd_ >= 0) {
        ::close(channel_fd_);
        channel_fd_ = -1;
    }
}

void UhidBridge::Run(const StopEvent& stop) {
    auto event = std::make_unique<uhid_event>();
    // One byte larger than UHID_DATA_MAX, so an oversized packet shows up as n > UHID_DATA_MAX and
    // is dropped rather than cut short.
    std::vector<uint8_t> packet(UHID_DATA_MAX + 1);
    while (!stop.IsSet()) {
        pollfd fds[3] = {{stop.PollFd(), POLLIN, 0}, {uhid_fd_, POLLIN, 0}, {channel_fd_, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            LOG_ERROR(kTag, "uhid poll failed: errno %d", errno);
            return;
        }
        // Any activity on the stop fd ends the thread without destroying the kernel device;
        // Destroy's Close does that afterwards.
        if (fds[0].revents) return;
        // A hang-up only counts when no data is pending, so queued input reports are forwarded
        // first; the next recv then returns 0.
        bool hung_up = (fds[2].revents & (POLLHUP | POLLERR)) && !(fds[2].revents & POLLIN);
        if (fds[2].revents & POLLIN) {
            const ssize_t n = ::recv(channel_fd_, packet.data(), packet.size(), MSG_DONTWAIT);
            if (n > 0 && static_cast<size_t>(n) <= UHID_DATA_MAX) {
                std::memset(event.get(), 0, sizeof *event);
                event->type = UHID_INPUT2;
                event->u.input2.size = static_cast<uint16_t>(n);
                std::memcpy(event->u.input2.data, packet.data(), static_cast<size_t>(n));
                // Only the header up to the data and the n report bytes are written, not the whole
                // struct.
                WriteEvent(event.get(), offsetof(uhid_event, u.input2.data) + static_cast<size_t>(n));
            } else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                hung_up = true;
            }
        }
        if (hung_up) {
            // The emulated device was pulled out: so is the kernel's.
            LOG_INFO(kTag, "%s unplugged: destroying its uhid device", device_->Node().c_str());
            if (alive_.exchange(false)) {
                uhid_event destroy{};
                destroy.type = UHID_DESTROY;
                WriteEvent(&destroy, sizeof destroy.type);
            }
            // The thread ends here, but both fds stay open until Destroy calls Close.
            return;
        }
        if (!(fds[1].revents & POLLIN)) continue;
        const ssize_t got = ::read(uhid_fd_, event.get(), sizeof *event);
        // Reads too short to hold even the type are skipped.
        if (got < static_cast<ssize_t>(sizeof event->type)) continue;
        switch (event->type) {
            case UHID_OUTPUT: {
                // Clamped so send never reads past the data buffer.
                const size_t size = std::min<size_t>(event->u.output.size, UHID_DATA_MAX);
                ::send(channel_fd_, event->u.output.data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
                break;
            }
            case UHID_SET_REPORT: {
                // HIDIOCSOUTPUT and feature writes arrive here; the device takes them as reports.
                const uint32_t id = event->u.set_report.id;
                const size_t size = std::min<size_t>(event->u.set_report.size, UHID_DATA_MAX);
                const bool sent =
                    ::send(channel_fd_, event->u.set_report.data, size, MSG_DONTWAIT | MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(size);
                uhid_event reply{};
                reply.type = UHID_SET_REPORT_REPLY;
                reply.u.set_report_reply.id = id;
                // A failed or partial send is reported to the kernel as EIO for this request id.
                reply.u.set_report_reply.err = sent ? 0 : EIO;
                WriteEvent(&reply, sizeof reply);
                break;
            }
            case UHID_GET_REPORT: {
                // The devices have no feature or readable input reports.
                uhid_event reply{};
                reply.type = UHID_GET_REPORT_REPLY;
                reply.u.get_report_reply.id = event->u.get_report.id;
                reply.u.get_report_reply.err = EIO;
                WriteEvent(&reply, sizeof reply);
                break;
            }
            default:  // start, stop, open, close: nothing to do
                break;
        }
    }
}

}  // namespace lumora
