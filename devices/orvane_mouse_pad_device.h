#pragma once
// The lighted mouse pad's page (15 LEDs, no keys) and its model: its on-board lighting
// settings block, its power status with the phone lying on its charging surface, and
// its events (the pad's light button changed the block; a phone was put on or taken
// off).
//
// UI thread: every operation here. The event thread only arms the page's tab timers:
// 1002 reads the block again 500 ms after the light button, 1005 reads the status after
// a phone event. Connecting reads the block before anything is written, so the bytes
// that go back as read are the pad's own; a block is never written before one was read.

#include <cstdint>
#include <vector>

#include "devices/mouse_pad_light_effects.h"
#include "devices/mouse_pad_settings_block.h"
#include "devices/orvane_usb_device.h"
#include "profiles/basic_profiledata.h"

namespace lumora {

class COrvaneMousePadDevice : public COrvaneUSBDevice {
public:
    // Told to the owner window: the profile number the pad reported (wParam), and the
    // phone charging flag of its status (wParam).
    static constexpr std::uint32_t kProfileReadMessage = 3328;
    static constexpr std::uint32_t kPhoneMessage = 3329;
    // Event usages of the pad.
    static constexpr std::uint16_t kEventSettingsChanged = 0x0401;
    static constexpr std::uint16_t kEventPhone = 0x0404;
    static constexpr unsigned kReloadDelayMs = 500;

    COrvaneMousePadDevice();
    // Stops the workers while the whole object still stands.
    ~COrvaneMousePadDevice() override;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    void InitPage() override;
    // The profile's light settings, zone records and light sequence; the sequence and the
    // zones start again from their beginning.
    int ApplyProfileLighting() override;
    // Device information, the settings block, the profile, the page, the power status
    // (the phone), and the lighting thread.
    void ConnectDevice() override;
    // Reads the settings block and tells the owner the pad's profile; after a failed read
    // the block read before stays.
    void ReloadFromDevice() override;
    // The status block to the power panel (shown: it holds the phone), byte 3 the
    // wireless flag; the phone charging flag to the owner. Nothing while the reads are paused.
    void ReadPowerStatus() override;
    void RefreshPage() override;
    // The default profile's lighting into the current profile.
    void ReloadProfile() override;
    // The 21 bytes of the block at 64 × bank; the first failing result, else 1.
    int WriteDeviceSettings(int bank, int profile, int x, int width, int height) override;
    // The light lists, and the codes the block carries for each mode position.
    void LoadLightFiles() override;
    // As the base, and the profile data starts again at its first entry and learns the kind index.
    void SetKindIndex(int index) override;
    // As the base, and the profile data and the block keep the settings too.
    void SetLightSettings(const LightInfo& settings) override;
    // The wave, the reactive effect by LED pairs and the one per LED.
    void RenderExtra1() override;
    void RenderExtra2() override;
    void RenderExtra3() override;

    CBasicProfiledata& Profile() { return profile_; }
    const MousePadSettingsBlock& SettingsBlock() const { return block_; }
    const MousePadSettingsBlock& PreviousSettingsBlock() const { return previous_; }
    // The pad's code of each mode position, from its mode list (empty without one).
    const std::vector<int32_t>& ModeCodes() const { return mode_codes_; }
    // Reports of the pad's event interface, by usage (tests, diagnostics).
    uint32_t PhoneEvents() const { return phone_events_.load(); }

protected:
    // On the event thread: 0x0401 arms the reload, 0x0404 the status read.
    void OnDeviceEvent(uint16_t device_kind, uint16_t usage) override;

private:
    int ReadSettingsBlock();

    // Before the profile data and the engine's use of it; the destructor stops the light
    // thread first.
    MousePadLightEffects light_effects_;
    CBasicProfiledata profile_;
    MousePadSettingsBlock block_;
    MousePadSettingsBlock previous_;
    bool block_read_ = false;  // since the last connect
    std::vector<int32_t> mode_codes_;
    std::atomic<uint32_t> phone_events_{0};
};

}  // namespace lumora
