/*
 * Represents one opened HID top-level collection on Linux: how it is reached, what its reports
 * contain, and its reads and writes. Open gets a HidConnection from a backend or, for a record
 * that both reads and writes without exclusive use, the one the share table already keeps for the
 * node. LoadCapabilities then parses the node's report descriptor and picks the collection the
 * path names. From that it builds capability lists and one HidUsageData slot per button page or
 * value usage for each report type, which UnpackReport later fills from a report's bits. Every
 * transfer runs between BeginTransfer and EndTransfer, counted under state_mutex_. StopTransfers,
 * used by Abort, Cancel and Close, blocks new transfers, signals abort_fd_ to the ones in flight
 * and waits until none is left.
 */
#include "hid/hid_device.h"

#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <ctime>

#include "hid/hid_backends.h"
#include "hid/hid_hang_ups.h"
#include "hid/hid_path.h"
#include "hid/hid_share_table.h"
#include "hid/hid_trace.h"
#include "platform/logger.h"

namespace lumora {
namespace {

// The raw read buffer is sized for the longest report the node may deliver.
constexpr size_t kMaxRawReport = ReportDescriptor::kMaxReportBits / 8 + 1;
// Upper bound on HidUsageData entries built per report type in LoadCapabilities, however many
// usages the descriptor declares.
constexpr uint32_t kMaxDataElements = 4096;

// What a node answers once its device is gone: hidraw says EIO or ENODEV, a socket
// channel whose far end closed says EPIPE or ECONNRESET.
bool IsHangUpError(int error) {
    // Any other errno, EAGAIN and EINTR included, is left to the caller to retry or treat as a
    // plain failure.
    return error == EIO || error == ENODEV || error == EPIPE || error == ECONNRESET || error == ENOTCONN;
}

// The nanosecond difference may be negative and the seconds term absorbs it: start 1.9 s and now
// 2.1 s give 1000 + (-800) = 200 ms.
long ElapsedMs(const timespec& start) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

// Bits are taken least significant first within each byte, bit i of the result being bit
// (bit_offset + i) of data; bits past data_bytes read as 0. Offset 4, size 8 over {0xF0, 0x0A}
// gives 0xAF.
uint32_t ExtractBits(const uint8_t* data, size_t data_bytes, uint32_t bit_offset, uint32_t bit_size) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < bit_size; ++i) {
        const uint32_t bit = bit_offset + i;
        if (bit / 8 >= data_bytes) break;
        if (data[bit / 8] & (1u << (bit % 8))) value |= 1u << i;
    }
    return value;
}

// Flipping the sign bit and then subtracting it borrows through the upper bits: 4 bits, value 0xE
// gives (0xE ^ 8) - 8 = 6 - 8 = -2.
int32_t SignExtend(uint32_t value, uint32_t bits) {
    if (bits == 0 || bits >= 32) return static_cast<int32_t>(value);
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

// pmin + (v - lmin) * (pmax - pmin) / (lmax - lmin): with full 32-bit ranges the product
// needs 64 bits unsigned, so it is done in 128 bits, and the result kept within 32.
int32_t ScaleValue(int64_t v, int64_t lmin, int64_t lmax, int64_t pmin, int64_t pmax) {
    // __extension__ lets the compiler accept the 128-bit integer type under pedantic settings.
    __extension__ using Wide = __int128;
    // Callers pass lmin < lmax; the quotient truncates toward zero. Logical 0..255 onto physical
    // 0..1000 turns 128 into 128000 / 255 = 501.
    const Wide scaled = Wide(pmin) + Wide(v - lmin) * Wide(pmax - pmin) / Wide(lmax - lmin);
    return static_cast<int32_t>(std::clamp<Wide>(scaled, INT32_MIN, INT32_MAX));
}

// The field's last bit must fall inside the payload after the ID byte: offset 4, size 8, count 3
// ends at bit 28, so it needs 4 + 1 = 5 bytes.
bool FieldFits(const HidField& f, uint32_t length) {
    const uint64_t end_bits = static_cast<uint64_t>(f.bit_offset) + static_cast<uint64_t>(f.bit_size) * f.count;
    return length >= 1 && (end_bits + 7) / 8 + 1 <= length;
}

// Usages of one page that are "on" in the report, in field order.
uint32_t CollectUsages(const uint8_t* report, uint32_t length, HidReportType type, uint16_t page,
                       const HidCollectionInfo& info, std::vector<uint16_t>& out, size_t limit) {
    // The status stays "not found" unless some field of this ID and page exists, so a page with no
    // "on" usages still reports success once its field is found.
    uint32_t status = kHidpStatusUsageNotFound;
    // Byte 0 is the report ID; unnumbered reports carry 0 there.
    const uint8_t id = report[0];
    const uint8_t* payload = report + 1;
    const size_t payload_bytes = length - 1;
    for (const HidField& f : info.fields) {
        if (f.type != type || f.report_id != id || !f.is_button || f.usage_page != page) continue;
        if (!FieldFits(f, length)) return kHidpStatusInvalidReportLength;
        status = kHidpStatusSuccess;
        for (uint32_t slot = 0; slot < f.count; ++slot) {
            const uint32_t raw = ExtractBits(payload, payload_bytes, f.bit_offset + slot * f.bit_size, f.bit_size);
            uint16_t usage = 0;
            // An array slot holds an index into the field's usages offset by logical_min: with
            // logical_min 1, a raw 3 selects the third usage; values outside the logical range or
            // the list are skipped.
            if (f.is_array) {
                const int64_t v = f.logical_min < 0 ? SignExtend(raw, f.bit_size) : static_cast<int64_t>(raw);
                if (v < f.logical_min || v > f.logical_max) continue;
                const uint64_t index = static_cast<uint64_t>(v - f.logical_min);
                if (index >= f.UsageCount()) continue;
                usage = f.UsageAt(static_cast<uint32_t>(index));
            } else {
                if (raw == 0) continue;
                usage = f.UsageAt(slot);
            }
            if (usage == 0) continue;  // usage 0 is "no event"
            // Usages found so far stay in out; the rest of the report is not scanned.
            if (out.size() >= limit) return kHidpStatusBufferTooSmall;
            out.push_back(usage);
        }
    }
    // A field that does not fit returns early above, so success means every matching field lay
    // within the report.
    return status;
}

// Returns the first value field of this type, ID and page that declares the usage.
const HidField* FindValueField(const HidCollectionInfo& info, HidReportType type, uint8_t id, uint16_t page,
                               uint16_t usage, uint32_t* slot) {
    for (const HidField& f : info.fields) {
        if (f.type != type || f.report_id != id || f.is_button || f.usage_page != page) continue;
        // For a range the slot is the usage's distance from usage_min, for a list its position;
        // both are capped at the field's last element, so a range wider than count reads its final
        // slot.
        if (f.is_range) {
            if (usage >= f.usage_min && usage <= f.usage_max) {
                *slot = std::min<uint32_t>(usage - f.usage_min, f.count ? f.count - 1 : 0);
                return &f;
            }
        } else {
            for (size_t i = 0; i < f.usages.size(); ++i) {
                if (f.usages[i] == usage) {
                    *slot = std::min<uint32_t>(static_cast<uint32_t>(i), f.count ? f.count - 1 : 0);
                    return &f;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

// Both eventfds are non-blocking so they can be drained in a loop. A failure is only logged here;
// Open then refuses with EMFILE.
HidDevice::HidDevice() {
    abort_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    reader_.wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (abort_fd_ < 0 || reader_.wake_fd < 0) LOG_ERROR("hid", "eventfd failed: errno %d", errno);
}

// Close detaches reader_ before its wake_fd is closed, so the connection never signals a closed
// descriptor.
HidDevice::~HidDevice() {
    Close();
    FreePaths();
    if (abort_fd_ >= 0) ::close(abort_fd_);
    if (reader_.wake_fd >= 0) ::close(reader_.wake_fd);
}

// Every backend appends to one list; if any fails the list is left empty and false returned. The
// cursor restarts either way.
bool HidDevice::EnumeratePaths() {
    cursor_ = 0;
    paths_.clear();
    std::vector<std::string> found;
    for (const auto& backend : HidBackends::All()) {
        if (!backend->Enumerate(found)) {
            paths_.clear();
            return false;
        }
    }
    paths_ = std::move(found);
    return true;
}

// The pointer stays valid until paths_ is next changed by EnumeratePaths, FreePaths or
// destruction.
const char* HidDevice::NextPath() {
    if (cursor_ >= paths_.size()) return nullptr;
    return paths_[cursor_++].c_str();
}

// shrink_to_fit hands back the list's memory as well as its contents.
void HidDevice::FreePaths() {
    paths_.clear();
    paths_.shrink_to_fit();
    cursor_ = 0;
}

bool HidDevice::IsOpen() const {
    std::lock_guard lock(state_mutex_);
    return connection_ != nullptr;
}

// An empty instance accepts whatever device is at the path; otherwise the backend's instance
// string must match too.
bool HidDevice::IsPathPresent(std::string_view path, const std::string& instance) {
    auto backend = HidBackends::For(path);
    if (!backend || !backend->IsPresent(path)) return false;
    return instance.empty() || backend->Instance(path) == instance;
}

bool HidDevice::IsAccessDenied(int open_error) { return open_error == EACCES || open_error == EPERM; }

std::string HidDevice::PathInstance(std::string_view path) {
    auto backend = HidBackends::For(path);
    return backend ? backend->Instance(path) : std::string();
}

bool HidDevice::HungUp() const {
    std::lock_guard lock(state_mutex_);
    return connection_ && connection_->HungUp();
}

// Every call marks the connection hung up and so wakes its waiting readers, but the report to
// HidHangUps and the log line come once per connection, however many records share it.
void HidDevice::NoteHangUp(HidConnection& connection) {
    connection.MarkHungUp();
    if (!connection.FirstHangUpReport()) return;
    HidHangUps::Report(connection.Identity().instance);
    LOG_INFO("hid", "%s hung up", path_.c_str());
}

// Open records the flags and path before any check, and closes the previous connection first so
// its share and reader are released.
bool HidDevice::Open(std::string_view path, bool read, bool write, bool overlapped, bool exclusive) {
    // The path needs room for a terminating NUL within kMaxPath.
    if (path.size() + 1 > kMaxPath) return false;
    Close();
    open_read_ = read;
    open_write_ = write;
    open_overlapped_ = overlapped;
    open_exclusive_ = exclusive;
    path_.assign(path);
    // ENODEV stands for any refusal below that sets no more specific error.
    open_error_ = ENODEV;
    if (abort_fd_ < 0 || reader_.wake_fd < 0) {
        open_error_ = EMFILE;
        return false;
    }

    auto backend = HidBackends::For(path);
    if (!backend) return false;
    // Everything before the first '#' names the node, so the collections of one node share one
    // entry in the share table.
    const std::string node(path.substr(0, path.find('#')));
    if (!HidShareTable::Instance().Acquire(node, write, exclusive)) {
        LOG_DEBUG("hid", "%s is in exclusive use", node.c_str());
        open_error_ = EBUSY;
        return false;
    }
    int error = 0;
    // A record that reads and writes shares the node with the others that do (HidConnection).
    const bool shared = read && write && !exclusive;
    std::shared_ptr<HidConnection> connection;
    // An existing connection is looked up by node and by the backend's instance string for this
    // path.
    if (shared) connection = HidShareTable::Instance().Connection(node, backend->Instance(path));
    // The backend checks what the path says of the device; a shared connection is checked here.
    if (connection && (connection->Identity().vendor_id != PathVendorId(path) ||
                       connection->Identity().product_id != PathProductId(path))) {
        // The share taken by Acquire is given back on every failure path.
        HidShareTable::Instance().Release(node, write, exclusive);
        return false;
    }
    // With no kept connection the backend opens the node; a shared one is handed to the table so
    // the node's next read-write record reuses it.
    if (!connection) {
        connection = backend->Open(path, read, write, &error);
        if (connection && shared) HidShareTable::Instance().KeepConnection(node, connection);
    }
    if (!connection || !LoadCapabilities(*connection)) {
        HidShareTable::Instance().Release(node, write, exclusive);
        ClearCapabilities();
        // EINVAL means the node opened but its descriptor or collection was unusable.
        open_error_ = connection ? EINVAL : (error != 0 ? error : ENODEV);
        return false;
    }
    open_error_ = 0;
    instance_ = connection->Identity().instance;
    share_node_ = node;
    // Index 0 holds the input report IDs, so Receive routes reports with these IDs to this record.
    reader_.ids = preparsed_.report_ids[0];
    reader_.numbered = uses_report_ids_;
    // The reader is attached before connection_ is published under state_mutex_, so no transfer
    // can begin on a connection that does not yet route reports here.
    connection->Attach(reader_);
    std::lock_guard lock(state_mutex_);
    connection_ = std::move(connection);
    return true;
}

// Fills every capability member from the connection's descriptor; on false the caller clears them.
bool HidDevice::LoadCapabilities(const HidConnection& connection) {
    ReportDescriptor descriptor;
    if (!descriptor.Parse(connection.Descriptor())) {
        LOG_WARNING("hid", "%s: unusable report descriptor (%s)", path_.c_str(), descriptor.Error().c_str());
        return false;
    }
    collection_number_ = PathCollectionNumber(path_);
    interface_number_ = PathInterfaceNumber(path_);
    const auto& collections = descriptor.Collections();
    // Collection numbers in a path count from 1: number 2 selects index 1. Number 0 is accepted
    // only when the descriptor has exactly one collection.
    const size_t index = collection_number_ == 0 ? 0 : collection_number_ - 1;
    if (index >= collections.size() || (collection_number_ == 0 && collections.size() > 1)) {
        LOG_WARNING("hid", "%s: no such top-level collection", path_.c_str());
        return false;
    }
    preparsed_ = collections[index];
    uses_report_ids_ = descriptor.UsesReportIds();
    attributes_ = {connection.Identity().vendor_id, connection.Identity().product_id,
                   connection.Identity().version_number};

    caps_ = HidCaps{};
    caps_.usage_page = preparsed_.usage_page;
    caps_.usage = preparsed_.usage;
    caps_.number_link_collection_nodes = preparsed_.link_collections;
    caps_.input_report_byte_length = preparsed_.report_length[0];
    caps_.output_report_byte_length = preparsed_.report_length[1];
    caps_.feature_report_byte_length = preparsed_.report_length[2];

    // Index 0, 1 and 2 are input, output and feature reports, matching the caps counters set at
    // the end of the loop.
    for (int t = 0; t < 3; ++t) {
        const auto type = static_cast<HidReportType>(t);
        PerType& per = types_[t];
        per = PerType{};
        per.report_buffer.assign(preparsed_.report_length[t], 0);
        uint32_t count = 0;
        for (const HidField& f : preparsed_.fields) {
            if (f.type != type) continue;
            if (f.is_button) {
                // A button cap counts as a range whenever its field declares more than one usage,
                // even as a list.
                per.button_caps.push_back({f.usage_page, f.report_id, f.is_range || f.usages.size() > 1,
                                           f.usage_min, f.usage_max});
                ++count;
            } else {
                HidValueCaps v{f.usage_page, f.report_id, f.is_range, f.usage_min, f.usage_max,
                               static_cast<uint16_t>(f.bit_size), static_cast<uint16_t>(f.count),
                               f.logical_min, f.logical_max, f.physical_min, f.physical_max};
                // A value range or a single usage stays one cap; a list of several usages becomes
                // one cap per usage with usage_min equal to usage_max.
                if (f.is_range || f.usages.size() <= 1) {
                    per.value_caps.push_back(v);
                    count += f.is_range ? f.UsageCount() : 1;
                } else {
                    for (uint16_t u : f.usages) {
                        v.usage_min = v.usage_max = u;
                        per.value_caps.push_back(v);
                        ++count;
                    }
                }
            }
        }
        // The clamp also limits how many button and value entries the two loops below create.
        count = std::min(count, kMaxDataElements);
        per.data.reserve(count);
        // Each button cap gets one entry that can hold the longest usage list its page may
        // produce.
        for (const HidButtonCaps& b : per.button_caps) {
            if (per.data.size() >= count) break;
            // The longest usage list this page can produce in this report type.
            uint32_t max_len = 0;
            // The sum covers every button field of this page and type, across all report IDs.
            for (const HidField& f : preparsed_.fields)
                if (f.type == type && f.is_button && f.usage_page == b.usage_page)
                    max_len += f.is_array ? f.count : std::min(f.count, f.UsageCount() ? f.count : 0u);
            max_len = std::min<uint32_t>(max_len, ReportDescriptor::kMaxReportCount);
            HidUsageData d;
            d.is_button = true;
            d.usage_page = b.usage_page;
            d.report_id = b.report_id;
            d.usage_min = b.usage_min;
            d.usage_max = b.usage_max;
            d.max_usage_length = max_len;
            d.usages.assign(max_len, 0);
            per.data.push_back(std::move(d));
        }
        // u is 32 bits wide, so a usage_max of 0xFFFF still ends the loop.
        for (const HidValueCaps& v : per.value_caps) {
            for (uint32_t u = v.usage_min; u <= v.usage_max && per.data.size() < count; ++u) {
                HidUsageData d;
                d.usage_page = v.usage_page;
                d.report_id = v.report_id;
                d.usage = static_cast<uint16_t>(u);
                per.data.push_back(std::move(d));
            }
        }
        // The caps counters are 16 bits wide, so larger counts saturate at 0xFFFF.
        const auto nb = static_cast<uint16_t>(std::min<size_t>(per.button_caps.size(), 0xFFFF));
        const auto nv = static_cast<uint16_t>(std::min<size_t>(per.value_caps.size(), 0xFFFF));
        const auto nd = static_cast<uint16_t>(std::min<size_t>(per.data.size(), 0xFFFF));
        if (t == 0) { caps_.number_input_button_caps = nb; caps_.number_input_value_caps = nv; caps_.number_input_data_indices = nd; }
        if (t == 1) { caps_.number_output_button_caps = nb; caps_.number_output_value_caps = nv; caps_.number_output_data_indices = nd; }
        if (t == 2) { caps_.number_feature_button_caps = nb; caps_.number_feature_value_caps = nv; caps_.number_feature_data_indices = nd; }
    }
    // One byte more than the longest raw report leaves room for the 0 ID byte put in front of an
    // unnumbered report.
    read_scratch_.assign(kMaxRawReport + 1, 0);
    return true;
}

// Returns the record to its closed state so a failed Open leaves no capabilities from the previous
// device.
void HidDevice::ClearCapabilities() {
    for (auto& per : types_) per = PerType{};
    read_scratch_ = {};
    caps_ = HidCaps{};
    attributes_ = HidAttributes{};
    preparsed_ = HidCollectionInfo{};
    instance_.clear();
    interface_number_ = 0;
    collection_number_ = 0;
}

// Waits out any other stop first. With no transfer in flight and no connection to take it returns
// at once and touches nothing.
std::shared_ptr<HidConnection> HidDevice::StopTransfers(bool take_connection) {
    std::unique_lock lock(state_mutex_);
    idle_.wait(lock, [this] { return !aborting_; });
    if (active_transfers_ == 0 && !take_connection) return nullptr;
    // New transfers wait while this runs, so the ones in flight are the only ones to stop.
    aborting_ = true;
    // The abort eventfd is polled by Receive and WaitReady, so each transfer in flight returns and
    // calls EndTransfer.
    if (active_transfers_ > 0) {
        const uint64_t one = 1;
        if (::write(abort_fd_, &one, sizeof one) < 0) LOG_ERROR("hid", "abort signal failed: errno %d", errno);
        idle_.wait(lock, [this] { return active_transfers_ == 0; });
        // Draining the eventfd keeps the next transfer from seeing a stale abort and returning at
        // once.
        uint64_t drained = 0;
        while (::read(abort_fd_, &drained, sizeof drained) > 0) {
        }
    }
    std::shared_ptr<HidConnection> taken;
    // Once connection_ is empty, BeginTransfer refuses until Open succeeds again.
    if (take_connection) taken = std::move(connection_);
    aborting_ = false;
    // Wakes BeginTransfer callers and other StopTransfers callers that waited on aborting_.
    idle_.notify_all();
    return taken;
}

void HidDevice::Abort() { StopTransfers(false); }

// cancelled_ makes BeginTransfer refuse every later transfer until Close clears it; the transfers
// already running are then stopped.
void HidDevice::Cancel() {
    {
        std::lock_guard lock(state_mutex_);
        cancelled_ = true;
    }
    StopTransfers(false);
}

// StopTransfers hands over the connection only after all transfers have ended, so detaching and
// releasing cannot race with a read.
void HidDevice::Close() {
    std::shared_ptr<HidConnection> closing = StopTransfers(true);
    {
        std::lock_guard lock(state_mutex_);
        cancelled_ = false;  // nothing left to refuse: a closed record has no transfers
    }
    if (closing) {
        // Detaching drops the reports queued for this record and stops the connection from
        // signalling reader_.wake_fd.
        closing->Detach(reader_);
        HidShareTable::Instance().Release(share_node_, open_write_, open_exclusive_);
        share_node_.clear();
    }
    // The HidConnection destructor closes the node's descriptor once its last owner lets it go.
    closing.reset();
    ClearCapabilities();
}

// Every non-null result must be paired with EndTransfer, or StopTransfers waits forever.
std::shared_ptr<HidConnection> HidDevice::BeginTransfer() {
    std::unique_lock lock(state_mutex_);
    idle_.wait(lock, [this] { return !aborting_; });
    if (!connection_ || cancelled_) return nullptr;
    ++active_transfers_;
    // The caller's copy of the pointer keeps the connection alive for the whole transfer.
    return connection_;
}

// The notify lets StopTransfers see the count reach zero.
void HidDevice::EndTransfer() {
    std::lock_guard lock(state_mutex_);
    --active_transfers_;
    idle_.notify_all();
}

// Returns false on time-out, abort or a poll error other than EINTR; on true, revents may hold
// POLLHUP or POLLERR instead of the requested event.
bool HidDevice::WaitReady(int fd, short events, uint32_t timeout_ms, const timespec& start, short* revents) {
    for (;;) {
        int wait_ms = -1;
        if (timeout_ms != kInfinite) {
            // The time left is measured from start each pass, so EINTR retries never stretch the
            // limit: timeout 500 ms with 320 ms elapsed polls for 180 ms.
            const long left = static_cast<long>(timeout_ms) - ElapsedMs(start);
            if (left <= 0) return false;
            wait_ms = static_cast<int>(std::min<long>(left, 0x7FFFFFFF));
        }
        pollfd fds[2] = {{abort_fd_, POLLIN, 0}, {fd, events, 0}};
        const int n = ::poll(fds, 2, wait_ms);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        if (fds[0].revents & POLLIN) return false;  // aborted
        *revents = fds[1].revents;
        // abort_fd_ is not drained here; StopTransfers does that after all transfers end.
        return true;
    }
}

// Returns 1 with bytes_read set to the input report length; 0 when the record is closed or
// cancelled, on a bad buffer, time-out, abort, read error or hang-up.
int HidDevice::Read(uint8_t* buffer, uint32_t length, uint32_t* bytes_read, uint32_t timeout_ms) {
    if (bytes_read) *bytes_read = 0;
    auto connection = BeginTransfer();
    if (!connection) return 0;
    read_in_progress_ = true;
    const uint32_t report_length = caps_.input_report_byte_length;
    int result = 0;
    if (buffer == nullptr || report_length == 0 || length < report_length) {
        LOG_WARNING("hid", "%s: read buffer of %u bytes for %u-byte reports", path_.c_str(), length, report_length);
    } else {
        // Reports of the node's other collections are not ours: they go to their records, and
        // are traced there.
        const long received =
            connection->Receive(reader_, read_scratch_.data(), read_scratch_.size(), timeout_ms, abort_fd_);
        // A negative result means the node hung up.
        if (received < 0) NoteHangUp(*connection);
        if (received > 0) {
            const size_t got = static_cast<size_t>(received);
            HidTrace::Record(path_, 'R', read_scratch_.data(), got);
            // The caller's buffer always receives exactly one input report length: longer reports
            // are cut, shorter ones padded.
            const size_t copy = std::min<size_t>(got, report_length);
            std::memcpy(buffer, read_scratch_.data(), copy);
            // A 65-byte report length with 9 bytes received copies 9 bytes and zeroes 56.
            std::memset(buffer + copy, 0, report_length - copy);
            if (bytes_read) *bytes_read = report_length;
            result = 1;
        }
    }
    read_in_progress_ = false;
    EndTransfer();
    return result;
}

// Returns 1 only when the whole report went out in one write.
int HidDevice::Write(const uint8_t* buffer, uint32_t length, uint32_t* bytes_written, uint32_t timeout_ms) {
    if (bytes_written) *bytes_written = 0;
    auto connection = BeginTransfer();
    if (!connection) return 0;
    write_in_progress_ = true;
    int result = 0;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // A collection may declare output reports of several lengths: any report of ours up to
    // the longest goes, with its own ID (0 when unnumbered) in the first byte.
    const bool known_id = buffer != nullptr && length > 0 &&
                          std::find(preparsed_.report_ids[1].begin(), preparsed_.report_ids[1].end(), buffer[0]) !=
                              preparsed_.report_ids[1].end();
    // The first byte must be one of the collection's output report IDs, the length at most its
    // longest output report, and the record opened for writing.
    if (!known_id || length > caps_.output_report_byte_length || !open_write_) {
        LOG_WARNING("hid", "%s: write of %u bytes refused (output reports up to %u bytes)", path_.c_str(), length,
                    caps_.output_report_byte_length);
    } else {
        // Written at once where the node takes it; waited for only when it is full.
        for (;;) {
            // The node takes one report per write call.
            const ssize_t n = ::write(connection->Fd(), buffer, length);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                short revents = 0;
                if (!WaitReady(connection->Fd(), POLLOUT, timeout_ms, start, &revents)) break;
                // Ready without POLLOUT means POLLHUP or POLLERR, so the device is taken as gone.
                if (!(revents & POLLOUT)) {
                    NoteHangUp(*connection);
                    break;
                }
                continue;
            }
            // Other errors and short writes end the loop with result 0.
            if (n < 0 && IsHangUpError(errno)) NoteHangUp(*connection);
            if (n == static_cast<ssize_t>(length)) {
                HidTrace::Record(path_, 'W', buffer, length);
                if (bytes_written) *bytes_written = length;
                result = 1;
            }
            break;
        }
    }
    write_in_progress_ = false;
    EndTransfer();
    return result;
}

// Returns 0 for an ID the collection does not declare as output.
uint32_t HidDevice::OutputReportLength(uint8_t id) const {
    const auto& ids = preparsed_.report_ids[1];
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) return 0;
    // The report ends at the furthest bit of its fields: fields ending at bit 60 give 8 bytes plus
    // the ID byte, 9.
    uint64_t bits = 0;
    for (const HidField& f : preparsed_.fields)
        if (f.type == HidReportType::Output && f.report_id == id)
            bits = std::max<uint64_t>(bits, static_cast<uint64_t>(f.bit_offset) + static_cast<uint64_t>(f.bit_size) * f.count);
    // The first byte is the report ID (0 for unnumbered reports).
    return static_cast<uint32_t>((bits + 7) / 8 + 1);
}

// Returns true once the report has been sent, by ioctl or by write.
bool HidDevice::SetOutputReport(const uint8_t* buffer, uint32_t length, uint32_t timeout_ms) {
    auto connection = BeginTransfer();
    if (!connection) return false;
    bool sent = false;
    // The report must be one the collection declares, no longer than that report.
    const uint32_t declared = buffer != nullptr && length > 0 ? OutputReportLength(buffer[0]) : 0;
    // Unlike Write, the limit is the length of the report this ID declares, not the longest output
    // report.
    if (declared == 0 || length > declared || !open_write_) {
        LOG_WARNING("hid", "%s: output report 0x%02x of %u bytes refused (declared: %u bytes)", path_.c_str(),
                    buffer && length ? buffer[0] : 0, length, declared);
    } else {
        // Once the ioctl has been refused, this record sends every later report with write
        // straight away.
        bool fall_back = output_ioctl_refused_.load();
        if (!fall_back) {
            // The ioctl takes a writable buffer.
            uint8_t report[HID_MAX_DESCRIPTOR_SIZE];
            // HIDIOCSOUTPUT carries the size in its request code, so it is bounded by the local
            // copy.
            const uint32_t size = std::min<uint32_t>(length, sizeof report);
            std::memcpy(report, buffer, size);
            const int n = ::ioctl(connection->Fd(), HIDIOCSOUTPUT(size), report);
            if (n >= 0) {
                sent = true;
            } else if (errno == ENOTTY || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
                // A kernel before 5.11 (or no hidraw node at all): the report goes as a write.
                output_ioctl_refused_ = true;
                fall_back = true;
            } else {
                // Any other ioctl error leaves sent false and does not try a write.
                LOG_DEBUG("hid", "%s: HIDIOCSOUTPUT failed: errno %d", path_.c_str(), errno);
            }
        }
        if (fall_back) {
            timespec start{};
            clock_gettime(CLOCK_MONOTONIC, &start);
            for (;;) {
                const ssize_t n = ::write(connection->Fd(), buffer, length);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && errno == EAGAIN) {
                    short revents = 0;
                    // Here a ready node without POLLOUT simply ends the attempt; no hang-up is
                    // noted.
                    if (!WaitReady(connection->Fd(), POLLOUT, timeout_ms, start, &revents) || !(revents & POLLOUT))
                        break;
                    continue;
                }
                // A short write counts as not sent.
                sent = n == static_cast<ssize_t>(length);
                break;
            }
        }
        if (sent) HidTrace::Record(path_, 'W', buffer, length);
    }
    EndTransfer();
    return sent;
}

// Decodes into this record's own per-type entries with its own collection info.
bool HidDevice::UnpackReport(const uint8_t* report, uint32_t length, HidReportType type) {
    auto& data = types_[Index(type)].data;
    return UnpackReport(report, length, type, data.data(), static_cast<uint32_t>(data.size()), preparsed_);
}

// Only entries whose report_id equals report[0] are touched; others keep what they held.
bool HidDevice::UnpackReport(const uint8_t* report, uint32_t length, HidReportType type, HidUsageData* data,
                             uint32_t data_length, const HidCollectionInfo& preparsed) {
    // data may be null only when data_length is 0.
    if (report == nullptr || length == 0 || (data == nullptr && data_length > 0)) return false;
    const uint8_t id = report[0];
    // A report shorter than its type's declared length marks each matching entry invalid.
    const uint32_t required = preparsed.report_length[Index(type)];
    std::vector<uint16_t> found;
    for (uint32_t i = 0; i < data_length; ++i) {
        HidUsageData& d = data[i];
        if (d.report_id != id) continue;
        if (d.is_button) {
            found.clear();
            // Button entries carry their status and never stop the loop.
            d.status = length < required ? kHidpStatusInvalidReportLength
                                         : CollectUsages(report, length, type, d.usage_page, preparsed, found,
                                                         d.max_usage_length);
            // Only usages inside the entry's own range are kept, in report order, up to its buffer
            // size.
            size_t kept = 0;
            for (uint16_t u : found)
                if (u >= d.usage_min && u <= d.usage_max && kept < d.usages.size()) d.usages[kept++] = u;
            // A 0 after the last kept usage ends the list when there is room for it.
            if (kept < d.usages.size()) d.usages[kept] = 0;
        } else {
            uint32_t slot = 0;
            const HidField* f = FindValueField(preparsed, type, id, d.usage_page, d.usage, &slot);
            if (length < required) d.status = kHidpStatusInvalidReportLength;
            else if (!f) d.status = kHidpStatusUsageNotFound;
            else if (!FieldFits(*f, length)) d.status = kHidpStatusInvalidReportLength;
            else d.status = kHidpStatusSuccess;
            // A failing value entry returns at once; entries after it stay as they were.
            if (d.status != kHidpStatusSuccess) return false;
            d.value = ExtractBits(report + 1, length - 1, f->bit_offset + slot * f->bit_size, f->bit_size);
            // Scaled value: physical range when given, else the logical range itself.
            const int64_t lmin = f->logical_min, lmax = f->logical_max;
            int64_t pmin = f->physical_min, pmax = f->physical_max;
            // Physical bounds of 0 and 0 count as not given.
            if (pmin == 0 && pmax == 0) {
                pmin = lmin;
                pmax = lmax;
            }
            // Raw bits are sign-extended only when the logical range reaches below zero: 8 bits
            // 0x81 with logical -127..127 reads as -127.
            const int64_t v = lmin < 0 ? SignExtend(d.value, f->bit_size) : static_cast<int64_t>(d.value);
            // An empty or reversed range, or a value outside the logical range, gives a scaled
            // value of 0.
            if (lmin >= lmax || pmin > pmax) d.scaled_value = 0;
            else if (v < lmin || v > lmax) d.scaled_value = 0;
            else d.scaled_value = ScaleValue(v, lmin, lmax, pmin, pmax);
        }
        d.is_data_set = true;
    }
    return true;
}

}  // namespace lumora
