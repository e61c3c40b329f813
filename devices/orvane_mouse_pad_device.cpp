#include "devices/orvane_mouse_pad_device.h"

#include "devices/device_owner.h"
#include "devices/mp_device_power_ui.h"
#include "platform/logger.h"

namespace lumora {
namespace {
constexpr const char* kTag = "mousepad";
}  // namespace

COrvaneMousePadDevice::COrvaneMousePadDevice() {
    AttachProfileData(&profile_);
    Engine().SetEffects(&light_effects_);
}

COrvaneMousePadDevice::~COrvaneMousePadDevice() {
    StopWorkers();
    // The table goes with this object; the engine outlives it by the base's destructor.
    Engine().SetEffects(nullptr);
}

std::string_view COrvaneMousePadDevice::GetClass() const { return "OrvaneMousePadDevice"; }

bool COrvaneMousePadDevice::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "OrvaneMousePadDevice") || COrvaneUSBDevice::IsA(kind);
}

void COrvaneMousePadDevice::InitPage() { BindPageControls(); }

// The light settings reach the block through SetLightSettings.
int COrvaneMousePadDevice::ApplyProfileLighting() {
    const int result = ApplyLightingFromProfile();
    // A new sequence plays from its first step.
    Engine().RestartEffect();
    return result;
}

// --- the device

void COrvaneMousePadDevice::ConnectDevice() {
    COrvaneUSBDevice::ConnectDevice();
    block_read_ = false;
    // The mode codes translate the block that is read next.
    LoadLightFiles();
    ReadSettingsBlock();
    LoadProfile();
    RefreshPage();
    ReadPowerStatus();
    StartWorker(Worker::Lighting);
}

int COrvaneMousePadDevice::ReadSettingsBlock() {
    previous_ = block_;
    uint8_t profile = 0;
    std::array<uint8_t, MousePadSettingsBlock::kWindow> window{};
    const int result = ReadRecordWindow(profile, window, &MousePadSettingsBlock::ReadOffset, "settings block");
    if (result != DeviceTransport::kSuccess) return result;
    block_ = MousePadSettingsBlock::FromDevice(profile, window, ModeCodes());
    block_read_ = true;
    return result;
}

void COrvaneMousePadDevice::ReloadFromDevice() {
    if (ReadSettingsBlock() != DeviceTransport::kSuccess) return;
    if (IDeviceOwner* owner = Owner()) owner->PostOwnerMessage(kProfileReadMessage, block_.Profile(), 0);
}

void COrvaneMousePadDevice::ReadPowerStatus() {
    DeviceTransport& transport = CommandTransport();
    if (!transport.Opened() || StatusReadsPaused()) return;
    uint8_t block[CMpDevicePowerUI::kStatusSize] = {};
    const int result = transport.ReadStatus(block, sizeof block, 0);
    if (result != DeviceTransport::kSuccess) {
        LOG_DEBUG(kTag, "power status not read (%d)", result);
        return;
    }
    block[3] = transport.Wireless() ? 1 : 0;
    if (CMpDevicePowerUI* panel = PowerPanel()) {
        panel->ShowPowerStatus(block, sizeof block);
        // The pad's panel is not polled, but it shows what lies on the pad.
        panel->ShowPowerLayout(1);
    }
    if (IDeviceOwner* owner = Owner()) owner->PostOwnerMessage(kPhoneMessage, block[4], 0);
}

int COrvaneMousePadDevice::WriteDeviceSettings(int bank, int /*profile*/, int /*x*/, int /*width*/, int /*height*/) {
    return WriteRecordAsRead(
        block_read_, [this] { return ReadSettingsBlock(); },
        [this](bool read_now) {
            // A block read just now carries the device's lighting; the page's replaces it.
            if (read_now) block_.ApplyLight(GetLightSettings());
            const MousePadSettingsBlock::Bytes bytes = block_.ToDevice(ModeCodes());
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        },
        MousePadSettingsBlock::WriteOffset(bank), "settings block");
}

void COrvaneMousePadDevice::OnDeviceEvent(uint16_t /*device_kind*/, uint16_t usage) {
    if (usage == kEventSettingsChanged) {
        LOG_DEBUG(kTag, "接收到自动添加设备的同步信息要求");
        ArmTabTimer(kTimerReload, kReloadDelayMs);
    } else if (usage == kEventPhone) {
        ++phone_events_;
        ArmTabTimer(kTimerPowerStatus, 0);
    }
}

// --- the profile

void COrvaneMousePadDevice::RefreshPage() {
    LoadLightFiles();
    ShowLightingPanel();
}

void COrvaneMousePadDevice::ReloadProfile() {
    profile_.LoadEntry(DefaultProfilePath());
    ApplyProfileLighting();
    SaveProfile();
    RefreshPage();
}

void COrvaneMousePadDevice::LoadLightFiles() {
    LoadLightLists(DeviceLightLists::kPadMacroListFile);
    // The block carries each mode position as the code the mode list gives it.
    mode_codes_ = ModeCodesOfList();
}

void COrvaneMousePadDevice::SetKindIndex(int index) {
    COrvaneUSBDevice::SetKindIndex(index);
    profile_.SetEntryIndex(0);
    profile_.SetKindIndex(index);
}

void COrvaneMousePadDevice::SetLightSettings(const LightInfo& settings) {
    COrvaneUSBDevice::SetLightSettings(settings);
    profile_.SetLightInfo(settings);
    block_.ApplyLight(settings);
}

void COrvaneMousePadDevice::RenderExtra1() { Engine().RenderMode(MousePadLightEffects::kWave, Now()); }

void COrvaneMousePadDevice::RenderExtra2() { Engine().RenderMode(MousePadLightEffects::kPairReactive, Now()); }

void COrvaneMousePadDevice::RenderExtra3() { Engine().RenderMode(MousePadLightEffects::kLedReactive, Now()); }

}  // namespace lumora
