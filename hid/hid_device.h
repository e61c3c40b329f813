#pragma once
// One HID interface in use: the enumerator (path list) and the open interface with
// its capabilities, report buffers and time-limited, abortable reads and writes.
//
// Threads: one thread reads and one thread writes a record at a time; Open, Close,
// Abort and Cancel may come from any thread while a transfer waits: the transfer
// returns 0 at once, and Close waits until it has left before the node is closed.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "hid/hid_connection.h"
#include "hid/hid_types.h"
#include "hid/report_descriptor.h"

namespace lumora {

class HidDevice {
public:
    static constexpr size_t kMaxPath = 260;  // including the terminator

    HidDevice();
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    // Path list.
    bool EnumeratePaths();
    // Next path of the list, or null at its end; valid until the list is rebuilt or freed.
    const char* NextPath();
    void FreePaths();
    uint32_t PathCount() const { return static_cast<uint32_t>(paths_.size()); }

    bool Open(std::string_view path, bool read, bool write, bool overlapped, bool exclusive);
    // Why the last Open failed, as an errno value (EACCES: the user may not open the node
    // with that access; EBUSY: another record of ours holds it exclusively); 0 after success.
    int OpenError() const { return open_error_; }
    // An open that failed for this reason fails again until the device is plugged in anew.
    static bool IsAccessDenied(int open_error);
    void Close();
    // Interrupts a read or write waiting right now; no effect on later ones.
    void Abort();
    // Interrupts the transfers under way and refuses every later one until the record is
    // closed or opened again: a transfer about to start cannot slip past a closing owner.
    void Cancel();
    bool IsOpen() const;

    // 1 when a report was read (zero-padded to the input report length), 0 otherwise.
    int Read(uint8_t* buffer, uint32_t length, uint32_t* bytes_read, uint32_t timeout_ms);
    // 1 when the whole report was written, 0 otherwise. The first byte is the report ID.
    int Write(const uint8_t* buffer, uint32_t length, uint32_t* bytes_written, uint32_t timeout_ms);
    // Sends an output report the way HidD_SetOutputReport does: through the node's
    // HIDIOCSOUTPUT where the kernel has it, else as a plain write() (older kernels, and the
    // emulator's channel). The first byte is the report ID; true when the report went out.
    bool SetOutputReport(const uint8_t* buffer, uint32_t length, uint32_t timeout_ms);
    // Bytes of the collection's output report with that ID, the ID byte included; 0 when
    // the collection has no such report.
    uint32_t OutputReportLength(uint8_t id) const;

    // Fills the data array of that report type from one report; false when a value usage failed.
    static bool UnpackReport(const uint8_t* report, uint32_t length, HidReportType type, HidUsageData* data,
                             uint32_t data_length, const HidCollectionInfo& preparsed);
    // Same, for this record's own data array of the type.
    bool UnpackReport(const uint8_t* report, uint32_t length, HidReportType type);

    // The path still leads to the same present device (discovery's probe); with an
    // instance, also to that very connection of it.
    static bool IsPathPresent(std::string_view path, const std::string& instance = {});
    // The connection behind the path right now (HidBackend::Instance); empty when none.
    static std::string PathInstance(std::string_view path);

    // Times a read of this record woke up for nothing of its own (another collection's
    // report, a look whether command traffic has ended).
    uint64_t IdleWakes() const { return reader_.idle_wakes.load(std::memory_order_relaxed); }
    // The device hung up under a transfer of this record (it is gone, whatever its path
    // says); cleared by the next Open or Close. The hang-up is also reported to HidHangUps.
    bool HungUp() const;
    // The connection this record opened (HidBackend::Instance); empty when closed.
    const std::string& Instance() const { return instance_; }

    const std::string& Path() const { return path_; }
    const HidCaps& Caps() const { return caps_; }
    const HidAttributes& Attributes() const { return attributes_; }
    uint32_t InterfaceNumber() const { return interface_number_; }
    uint32_t CollectionNumber() const { return collection_number_; }
    const HidCollectionInfo& Preparsed() const { return preparsed_; }
    const std::vector<HidUsageData>& Data(HidReportType type) const { return types_[Index(type)].data; }
    std::vector<HidUsageData>& Data(HidReportType type) { return types_[Index(type)].data; }
    const std::vector<HidButtonCaps>& ButtonCaps(HidReportType type) const { return types_[Index(type)].button_caps; }
    const std::vector<HidValueCaps>& ValueCaps(HidReportType type) const { return types_[Index(type)].value_caps; }
    std::vector<uint8_t>& ReportBuffer(HidReportType type) { return types_[Index(type)].report_buffer; }

private:
    struct PerType {
        std::vector<uint8_t> report_buffer;
        std::vector<HidButtonCaps> button_caps;
        std::vector<HidValueCaps> value_caps;
        std::vector<HidUsageData> data;
    };
    static size_t Index(HidReportType type) { return static_cast<size_t>(type); }

    bool LoadCapabilities(const HidConnection& connection);
    void ClearCapabilities();
    // Interrupts the transfers in flight and waits until they left; optionally takes the node.
    std::shared_ptr<HidConnection> StopTransfers(bool take_connection);
    // Registers a transfer; null when the record is closed.
    std::shared_ptr<HidConnection> BeginTransfer();
    void EndTransfer();
    // Waits for the fd or the abort signal; true when the fd is ready.
    bool WaitReady(int fd, short events, uint32_t timeout_ms, const struct timespec& start, short* revents);
    void NoteHangUp(HidConnection& connection);

    std::vector<std::string> paths_;
    uint32_t cursor_ = 0;

    bool open_read_ = false;
    bool open_write_ = false;
    bool open_overlapped_ = false;
    bool open_exclusive_ = false;

    mutable std::mutex state_mutex_;
    std::condition_variable idle_;
    std::shared_ptr<HidConnection> connection_;  // guarded by state_mutex_
    int active_transfers_ = 0;                   // guarded by state_mutex_
    bool aborting_ = false;                      // guarded by state_mutex_
    bool cancelled_ = false;                     // guarded by state_mutex_
    int abort_fd_ = -1;                          // eventfd; readable while an abort is pending
    HidConnection::Reader reader_;               // this record's share of the node's input reports

    std::string path_;
    std::string instance_;
    int open_error_ = 0;
    std::string share_node_;
    HidCaps caps_{};
    HidAttributes attributes_{};
    HidCollectionInfo preparsed_;
    bool uses_report_ids_ = false;
    PerType types_[3];
    std::vector<uint8_t> read_scratch_;  // the raw report as the node delivers it
    uint32_t interface_number_ = 0;
    uint32_t collection_number_ = 0;
    std::atomic<bool> read_in_progress_{false};
    std::atomic<bool> write_in_progress_{false};
    // The node refused HIDIOCSOUTPUT once: write() from then on.
    std::atomic<bool> output_ioctl_refused_{false};
};

}  // namespace lumora
