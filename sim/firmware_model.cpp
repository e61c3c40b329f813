/*
 * Models the firmware side of the 64-byte command protocol. Handle takes the model's lock and
 * sends 64-byte reports with the command ID to HandleLocked, which checks the checksum, carries
 * out the read or write on FirmwareMemory and returns a sealed reply; every other report goes to
 * HandleOtherReportLocked. The accessors, WriteRegion and Describe take the same mutex_, while
 * event reports go out through the sink under their own sink_mutex_. Derived devices change
 * FillInfo's block, DescribeLocked and the other-report hook.
 */
#include "sim/firmware_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lumora {
namespace {

// The largest page one command carries: the 64-byte report minus the 8-byte header.
constexpr size_t kMaxPage = 56;

// Copies between a memory area and a page, refusing anything outside the area.
bool InRange(const std::vector<uint8_t>& area, size_t offset, size_t length) {
    // Comparing against `size - offset` after the first test avoids the overflow that `offset +
    // length` could cause.
    return offset <= area.size() && length <= area.size() - offset;
}

}  // namespace

FirmwareModel::FirmwareModel(bool behind_receiver) : behind_receiver_(behind_receiver) {}

uint16_t FirmwareModel::Checksum(const uint8_t* report) {
    uint32_t sum = 0;
    // Bytes 1 and 2 hold the checksum itself and byte 0 the report ID, so the sum covers bytes
    // 3..63; the caller passes all 64 bytes.
    for (size_t i = 3; i < 64; ++i) sum += report[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

void FirmwareModel::Seal(Report& report) {
    const uint16_t sum = Checksum(report.data());
    report[1] = static_cast<uint8_t>(sum & 0xFF);
    report[2] = static_cast<uint8_t>(sum >> 8);
}

FirmwareModel::Report FirmwareModel::ReplyTo(const uint8_t* request, uint8_t status) {
    Report reply{};
    reply[0] = kReportId;
    // Bytes 3..6 are the command, the page length and the little-endian offset, echoed so that the
    // host can match the reply to its request.
    reply[3] = request[3];
    reply[4] = request[4];
    reply[5] = request[5];
    reply[6] = request[6];
    reply[7] = status;
    Seal(reply);
    return reply;
}

std::string FirmwareModel::HexRows(const uint8_t* data, size_t size, size_t base_offset) {
    std::string out;
    char cell[16];
    for (size_t row = 0; row < size; row += 16) {
        // The offset prints in at least four hex digits; a short last row holds only the bytes
        // that remain.
        std::snprintf(cell, sizeof cell, "  %04zx:", base_offset + row);
        out += cell;
        for (size_t i = row; i < size && i < row + 16; ++i) {
            std::snprintf(cell, sizeof cell, " %02x", data[i]);
            out += cell;
        }
        out += '\n';
    }
    return out;
}

bool FirmwareModel::InConfig() const {
    std::lock_guard lock(mutex_);
    return in_config_;
}

uint32_t FirmwareModel::FramesStreamed() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

uint32_t FirmwareModel::WritesOutsideConfig() const {
    std::lock_guard lock(mutex_);
    return writes_outside_config_;
}

const char* const FirmwareModel::kRegionNames = "info, settings, keys, leds, status";

bool FirmwareModel::WriteRegion(std::string_view region, size_t offset, const std::vector<uint8_t>& bytes,
                                std::string* error) {
    std::lock_guard lock(mutex_);
    uint8_t* area = nullptr;
    size_t size = 0;
    if (region == "info") {
        area = memory_.info.data();
        size = memory_.info.size();
    } else if (region == "settings") {
        area = memory_.settings.data();
        size = memory_.settings.size();
    } else if (region == "keys") {
        area = memory_.key_slots.data();
        size = memory_.key_slots.size();
    } else if (region == "leds") {
        area = memory_.key_leds.data();
        size = memory_.key_leds.size();
    } else if (region == "status") {
        area = memory_.status.data();
        size = memory_.status.size();
    } else {
        if (error) *error = "unknown region '" + std::string(region) + "' (" + kRegionNames + ")";
        return false;
    }
    // Written as a subtraction so that a huge offset cannot wrap around; writing zero bytes at
    // offset == size is accepted.
    if (offset > size || bytes.size() > size - offset) {
        if (error) *error = std::string(region) + " holds " + std::to_string(size) + " bytes";
        return false;
    }
    std::memcpy(area + offset, bytes.data(), bytes.size());
    return true;
}

void FirmwareModel::SetEventSink(EventSink sink) {
    std::lock_guard lock(sink_mutex_);
    sink_ = std::move(sink);
}

FirmwareModel::SentEvent FirmwareModel::SendEvent(uint16_t usage) {
    // The event report is the report ID followed by the usage, low byte first: usage 0x402 becomes
    // 03 02 04.
    const std::vector<uint8_t> report = {kEventReportId, static_cast<uint8_t>(usage & 0xFF),
                                         static_cast<uint8_t>(usage >> 8)};
    std::lock_guard lock(sink_mutex_);
    // With no sink set, the event counts as not delivered.
    return {usage, sink_ ? sink_(report) : false};
}

void FirmwareModel::SetCableAttached(bool) {}

void FirmwareModel::FillInfo(FirmwareMemory& memory, const InfoFields& fields) {
    // The fill zeroes bytes 9..15 and pads the name; a name as long as the space is copied with no
    // terminating zero.
    memory.info.fill(0);
    memory.info[0] = static_cast<uint8_t>(fields.product_id & 0xFF);
    memory.info[1] = static_cast<uint8_t>(fields.product_id >> 8);
    memory.info[2] = static_cast<uint8_t>(kFirmwareVersion & 0xFF);
    memory.info[3] = static_cast<uint8_t>(kFirmwareVersion >> 8);
    memory.info[4] = fields.kind;
    memory.info[5] = fields.key_slots;
    memory.info[6] = fields.macro_units;
    memory.info[7] = fields.profiles;
    memory.info[8] = fields.leds;
    // The name is cut to the bytes left after offset 16 in the information block.
    const size_t name_length = std::min(std::strlen(fields.name), FirmwareMemory::kInfoSize - kInfoNameOffset);
    std::memcpy(memory.info.data() + kInfoNameOffset, fields.name, name_length);
}

void FirmwareModel::HandleOtherReportLocked(const uint8_t*, size_t) {}

std::string FirmwareModel::Describe() const {
    std::string out;
    std::lock_guard lock(mutex_);
    char line[96];
    std::snprintf(line, sizeof line,
                  "in config: %s, light frames streamed: %u, writes outside BeginConfig/EndConfig: %u\n",
                  in_config_ ? "yes" : "no", frames_, writes_outside_config_);
    out += line;
    // DescribeLocked runs under the lock, so a derived device's part sees the same memory as the
    // counters above it.
    DescribeLocked(out, memory_);
    return out;
}

void FirmwareModel::DescribeLocked(std::string& out, const FirmwareMemory& memory) const {
    out += "device information:\n" + HexRows(memory.info.data(), memory.info.size());
    // Only the first 64 settings bytes are shown, or fewer if the area is smaller.
    const size_t settings = std::min<size_t>(64, memory.settings.size());
    out += "settings (first 64 bytes):\n" + HexRows(memory.settings.data(), settings);
    out += "status:\n" + HexRows(memory.status.data(), memory.status.size());
}

std::optional<FirmwareModel::Report> FirmwareModel::Handle(const uint8_t* request, size_t length) {
    if (request == nullptr || length == 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    // Any other length or report ID, such as a headset's light report, goes to the device hook,
    // still under the lock, and gets no reply.
    if (length == 64 && request[0] == kReportId) return HandleLocked(request);
    HandleOtherReportLocked(request, length);
    return std::nullopt;
}

std::optional<FirmwareModel::Report> FirmwareModel::HandleLocked(const uint8_t* request) {
    const uint8_t command = request[3];
    const size_t length = request[4];
    // The page offset is a little-endian 16-bit value in bytes 5 and 6, so a page can start
    // anywhere up to 65535.
    const size_t offset = static_cast<size_t>(request[5]) | (static_cast<size_t>(request[6]) << 8);
    Report reply = ReplyTo(request, kStatusOk);
    uint8_t status = kStatusOk;
    const uint8_t* data = request + 8;
    uint8_t* out = reply.data() + 8;

    auto read_area = [&](const uint8_t* area, size_t size) {
        // Refused when the page is longer than 56 bytes or runs past the area; the reply then
        // carries no payload and the status becomes an error.
        if (length > kMaxPage || offset > size || length > size - offset) return false;
        std::memcpy(out, area + offset, length);
        return true;
    };
    auto write_area = [&](std::vector<uint8_t>& area) {
        if (length > kMaxPage || !InRange(area, offset, length)) return false;
        std::memcpy(area.data() + offset, data, length);
        return true;
    };

    const uint16_t sum = static_cast<uint16_t>(request[1] | (request[2] << 8));
    // While the wireless link is down, only the 0xAA link query gets through. For any other
    // command the echoed command byte becomes kLinkDown, the status stays OK and memory does not
    // change.
    if (behind_receiver_ && !memory_.wireless_link_up && command != 0xAA) {
        reply[3] = kLinkDown;  // the receiver cannot reach the device
    } else if (sum != Checksum(request)) {
        // A bad checksum changes nothing; the command is not carried out at all.
        status = kStatusError;
    } else {
        bool ok = true;
        const bool config_write = command == 0x06 || command == 0x09 || command == 0x15 || command == 0x17;
        // Counted before the switch, so a config write that is then refused for its range still
        // counts.
        if (config_write && !in_config_) ++writes_outside_config_;
        switch (command) {
            case 0x01: in_config_ = true; break;
            case 0x02: in_config_ = false; break;
            case 0x1C: break;
            case 0x03: ok = read_area(memory_.info.data(), memory_.info.size()); break;
            case 0x05: ok = read_area(memory_.settings.data(), memory_.settings.size()); break;
            case 0x06: ok = write_area(memory_.settings); break;
            case 0x07: ok = read_area(memory_.key_slots.data(), memory_.key_slots.size()); break;
            case 0x09: ok = write_area(memory_.key_slots); break;
            case 0x0B: ok = write_area(memory_.light); break;
            case 0x12:
                ok = write_area(memory_.frame);
                // A page at offset 0 counts as the start of a new light frame.
                if (ok && offset == 0) ++frames_;
                break;
            case 0x15:
                // Macro memory ends where the information block says.
                ok = offset + length <= static_cast<size_t>(memory_.info[6]) * 128 && write_area(memory_.macro);
                break;
            case 0x17: ok = write_area(memory_.block56); break;
            case 0x1A: ok = read_area(memory_.status.data(), memory_.status.size()); break;
            case 0x1B: ok = read_area(memory_.key_leds.data(), memory_.key_leds.size()); break;
            // The payload's first byte reports the link: 0xFF when the device can be reached, 0x00
            // when not.
            case 0xAA: out[0] = (!behind_receiver_ || memory_.wireless_link_up) ? 0xFF : 0x00; break;
            default: ok = false; break;
        }
        if (!ok) status = kStatusError;
    }
    reply[7] = status;
    // Resealed because the status, the command echo or the payload may have changed since ReplyTo
    // sealed the reply.
    Seal(reply);
    return reply;
}

}  // namespace lumora
