/*
 * Emulates the wireless mouse firmware. FillFresh builds the memory of a fresh mouse: device
 * information with sensor and DPI limits, the key slot table, one settings record per profile with
 * its DPI stages, the status block, and empty recoil and macro images. The button methods change
 * the active profile or DPI stage inside WithMemory and then send the matching event. Byte 0 of
 * the settings is both the active profile and byte 0 of profile 0's record.
 */
#include "sim/mouse_model.h"

#include <algorithm>
#include <cstdio>

#include "sim/firmware_dump.h"

namespace lumora {
namespace {

// Slot order of the mouse: by button bit, then the DPI and special buttons.
constexpr uint8_t kSlotCodes[MouseModel::kKeySlots][3] = {
    {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x08, 0x00},
    {0x10, 0x10, 0x00}, {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00}, {0x13, 0x03, 0x00},
    {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01}, {0x14, 0x78, 0x02},
};
// Maps a button index to its key slot. Buttons 3 and 4 swap their slots; the rest keep their own
// index.
constexpr uint8_t kButtonSlots[MouseModel::kKeySlots] = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10};

struct Stage {
    uint16_t dpi;
    uint8_t red, green, blue;
};
constexpr Stage kStageDefaults[MouseModel::kStages] = {
    {400, 0xFF, 0x00, 0x00}, {800, 0x00, 0xFF, 0x00}, {1600, 0x00, 0x00, 0xFF},
    {3200, 0xFF, 0xFF, 0x00}, {6400, 0xFF, 0x00, 0xFF}};

struct Look {
    uint8_t mode, multicolour, red, green, blue;
};
// Wave, breathing, static, colour cycle, off.
constexpr Look kProfileLooks[MouseModel::kProfiles] = {
    {0, 1, 0xFF, 0x00, 0x00}, {2, 0, 0x00, 0xFF, 0x00}, {3, 0, 0x00, 0x80, 0xFF},
    {1, 1, 0xFF, 0xFF, 0xFF}, {9, 0, 0x00, 0x00, 0x00}};

constexpr uint16_t kScreenWidth = 1920;
constexpr uint16_t kScreenHeight = 1080;

// Stores the value little-endian, so 1920 (0x0780) becomes 0x80, 0x07.
void Put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

MouseModel::MouseModel() {
    WithMemory([](FirmwareMemory& m) { FillFresh(m, false); });
}

uint8_t MouseModel::ButtonSlot(size_t button_index) {
    return button_index < kKeySlots ? kButtonSlots[button_index] : 0xFF;
}

void MouseModel::FillFresh(FirmwareMemory& m, bool cable) {
    FillInfo(m, {kProductId, 2, kKeySlots, kMacroUnits, kProfiles, kLeds, "Orvane M1 Wireless"});
    Put16(&m.info[9], kSensor);
    m.info[11] = kDpiStep;
    Put16(&m.info[12], kHighestSlider);
    Put16(&m.info[14], kLowestDpi);

    m.key_slots.assign(512, 0);
    for (size_t s = 0; s < kKeySlots; ++s)
        for (size_t b = 0; b < 3; ++b) m.key_slots[s * 3 + b] = kSlotCodes[s][b];
    m.key_leds.assign(kKeySlots, 0xFF);

    m.settings.assign(kProfiles * kRecordStride, 0);
    for (size_t p = 0; p < kProfiles; ++p) {
        uint8_t* r = m.settings.data() + p * kRecordStride;
        const Look& look = kProfileLooks[p];
        r[0] = static_cast<uint8_t>(p);
        r[1] = look.mode;
        r[2] = 4;      // brightness
        r[3] = 4 - 2;  // speed 2, inverted
        r[4] = 1;
        r[5] = look.multicolour;
        r[6] = look.red;
        r[7] = look.green;
        r[8] = look.blue;
        r[11] = 0;  // polling rate option 0
        // Every profile starts on stage index 1, the second entry of kStageDefaults.
        r[kActiveStage] = 1;
        for (size_t i = 0; i < kStages; ++i) {
            uint8_t* stage = r + kStageOffset + i * kStageSize;
            // A stage's DPI is stored as a slider position, (dpi - kLowestDpi) / kDpiStep, using
            // integer division. DescribeLocked turns it back as slider * kDpiStep + kLowestDpi, so
            // a DPI off the step grid comes back rounded down.
            const uint16_t slider = static_cast<uint16_t>((kStageDefaults[i].dpi - kLowestDpi) / kDpiStep);
            stage[0] = 1;  // enabled
            stage[1] = 0;  // X and Y together
            Put16(stage + 2, slider);
            Put16(stage + 4, slider);
            stage[6] = kStageDefaults[i].red;
            stage[7] = kStageDefaults[i].green;
            stage[8] = kStageDefaults[i].blue;
        }
        r[59] = 1;
        Put16(r + 60, kScreenWidth);
        Put16(r + 62, kScreenHeight);
        r[64] = 0;  // angle correction off
        r[65] = 0;
        r[66] = 2;  // lift-off distance, mm
        r[67] = 4;  // debounce, ms
        r[68] = 5;  // sleep after minutes
    }
    // Sets the active profile. This is the same byte as r[0] of profile 0, which already holds 0.
    m.settings[0] = 0;  // active profile

    m.status = {kBattery, static_cast<uint8_t>(cable ? 1 : 2), 0, 0, 0, 0};

    // Recoil image: header, four offsets, four empty records.
    m.block56.assign(4096, 0);
    m.block56[0] = 0xAA;
    m.block56[1] = 0x55;
    // Image size: 16 header bytes plus, per pattern, a 2-byte offset and a 4-byte record, giving
    // 16 + 4 * 6 = 40. The pattern count 4 follows at byte 4.
    Put16(&m.block56[2], 16 + 4 * 6);
    Put16(&m.block56[4], 4);
    // The offsets at bytes 16, 18, 20 and 22 point to 24, 28, 32 and 36, the four records that
    // follow the offset table.
    for (uint16_t i = 0; i < 4; ++i) Put16(&m.block56[16 + 2 * i], static_cast<uint16_t>(24 + 4 * i));

    m.macro.assign(static_cast<size_t>(kMacroUnits) * 128, 0);
    m.macro[0] = 0xAA;
    m.macro[1] = 0x55;
    m.macro[2] = 16;
    m.light.assign(8 * FirmwareMemory::kLightBlockSize, 0);
    m.frame.assign(1024, 0);
}

FirmwareModel::SentEvent MouseModel::PressProfileButton() {
    const uint8_t profile = WithMemory([](FirmwareMemory& m) {
        // Cycles through the profiles, wrapping to 0 after the last. The new value goes into the
        // event's low bits.
        m.settings[0] = static_cast<uint8_t>((m.settings[0] + 1) % kProfiles);
        return m.settings[0];
    });
    return SendEvent(static_cast<uint16_t>(kEventProfile | profile));
}

FirmwareModel::SentEvent MouseModel::PressDpiButton() {
    const uint16_t usage = WithMemory([](FirmwareMemory& m) {
        const size_t p = m.settings[0] % kProfiles;
        uint8_t* r = m.settings.data() + p * kRecordStride;
        // A stored stage outside the range is reduced first, so the search starts from a valid
        // index.
        const size_t current = r[kActiveStage] % kStages;
        // Tries each following stage in turn, wrapping, and takes the first enabled one. Step
        // kStages returns to current, so a lone enabled stage stays selected. With no enabled
        // stage, the stored byte is left unchanged.
        for (size_t step = 1; step <= kStages; ++step) {
            const size_t next = (current + step) % kStages;
            if (r[kStageOffset + next * kStageSize] != 0) {
                r[kActiveStage] = static_cast<uint8_t>(next);
                break;
            }
        }
        // Event code: stage in bits 4-7 and profile in bits 0-3. For example, stage 3 of profile 2
        // adds 0x32.
        return static_cast<uint16_t>(kEventProfileAndMode | ((r[kActiveStage] & 0x0F) << 4) | (p & 0x0F));
    });
    return SendEvent(usage);
}

FirmwareModel::SentEvent MouseModel::Click() { return SendEvent(kEventClick); }

uint8_t MouseModel::ActiveProfile() const {
    return WithMemory([](const FirmwareMemory& m) { return m.settings[0]; });
}

uint8_t MouseModel::ActiveStage() const {
    return WithMemory([](const FirmwareMemory& m) {
        // Returns the stored stage byte as is, without the reduction modulo kStages that
        // DescribeLocked applies.
        return m.settings[(m.settings[0] % kProfiles) * kRecordStride + kActiveStage];
    });
}

void MouseModel::SetCableAttached(bool attached) {
    WithMemory([&](FirmwareMemory& m) {
        cable_ = attached;
        m.status[1] = attached ? 1 : 2;
    });
}

void MouseModel::DescribeLocked(std::string& out, const FirmwareMemory& m) const {
    const size_t active = m.settings[0];
    // The slot count comes from the information block, capped by the table's size so the dump
    // stays inside key_slots.
    const size_t slots = std::min<size_t>(m.info[5], m.key_slots.size() / 3);
    const size_t stage = m.settings[(active % kProfiles) * kRecordStride + kActiveStage] % kStages;
    const uint8_t* s = m.settings.data() + (active % kProfiles) * kRecordStride + kStageOffset + stage * kStageSize;
    const unsigned slider = s[2] | (s[3] << 8);
    char line[160];
    std::snprintf(line, sizeof line,
                  "active profile: %zu, DPI stage: %zu (%u DPI), cable: %s, key slots: %u, macro memory: %u bytes\n",
                  active, stage, slider * kDpiStep + kLowestDpi, cable_ ? "in" : "out", m.info[5], m.info[6] * 128u);
    out += line;
    out += "device information:\n" + HexRows(m.info.data(), m.info.size());
    // Prints the active record, then record 0. When the active profile is 0, the break stops after
    // one pass. A record whose kRecordRead bytes would run past the settings is skipped.
    for (const size_t p : {active, size_t{0}}) {
        if (p * kRecordStride + kRecordRead > m.settings.size()) continue;
        std::snprintf(line, sizeof line, "settings record %zu (offset %zu):\n", p, p * kRecordStride);
        out += line + FirmwareDump::MouseRecord(m.settings.data() + p * kRecordStride);
        if (p == 0) break;
    }
    out += "key slot table:\n" + FirmwareDump::KeySlots(m.key_slots.data(), slots);
    out += "status:\n" + HexRows(m.status.data(), m.status.size());
    out += "recoil image:\n" + FirmwareDump::Image(m.block56.data(), m.block56.size(), "pattern");
    // The macro dump is limited to the size the information block reports: info[6] units of 128
    // bytes.
    out += "macro image:\n" + FirmwareDump::Image(m.macro.data(), std::min<size_t>(m.macro.size(), m.info[6] * 128u), "macro");
}

}  // namespace lumora
