/*
 * Implements the shared page and device base for the family's keyboards, mice and pads, as a
 * horizontal layout that lists its own controls. Binding the page finds the profile, macro and
 * lighting panels and links the key_N and light_N buttons, which SetKeyCount and SetLedCount size
 * beforehand. Profiles load from the user data folder into the attached profile data and reach the
 * light engine through the settings and zone records. A light thread steps the streamer, which
 * renders the engine and sends frames over the command transport. One event thread per open HID
 * record hands each report's first button usage to OnDeviceEvent. Write helpers wrap each settings
 * write in a config session on the same transport.
 */
#include "devices/orvane_usb_device.h"

#include <algorithm>
#include <charconv>

#include "devices/base_effects.h"
#include "devices/device_owner.h"
#include "devices/key_map_codec.h"
#include "lighting/lighting_panel.h"
#include "devices/mp_device_power_ui.h"
#include "hid/hid_path.h"
#include "hid/hid_types.h"
#include "macros/macro_control_ui.h"
#include "macros/macro_list.h"
#include "panels/key_set_control_ui.h"
#include "platform/logger.h"
#include "platform/message_loop.h"
#include "platform/monotonic_clock.h"
#include "platform/paths.h"
#include "platform/stop_event.h"
#include "profiles/basic_profiledata.h"
#include "profiles/device_profile_ui.h"
#include "profiles/label_for_key_function.h"
#include "profiles/profile_list.h"
#include "ui/device_key_button_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/tab_layout_ui.h"

namespace lumora {
namespace {

constexpr const char* kTag = "device";
// Every pass of an event thread begins with this wait on its stop event.
constexpr std::chrono::milliseconds kPassWait{1};
// Brightness and speed levels 0 to 4 on the lighting panel's sliders.
constexpr int kPanelLevelMax = 4;

// "light_12" -> ("light_", 12); false without "_" or without a plain decimal number after it.
bool SplitButtonName(const std::string& name, std::string_view* prefix, int* number) {
    // The last underscore splits the name, so "key_light_3" gives ("key_light_", 3), while
    // "light_" and "light_1a" give false.
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos) return false;
    const std::string_view digits = std::string_view(name).substr(underscore + 1);
    // At most six digits keeps the value under 1,000,000, so from_chars cannot overflow int; the
    // digit check also rejects a leading minus sign that from_chars would accept.
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    *prefix = std::string_view(name).substr(0, underscore + 1);
    *number = value;
    return true;
}

// The colour value a light button takes: red | blue << 8 | green << 16.
uint32_t ButtonColour(const LedColour& c) {
    // Example: red 0x10, green 0x20, blue 0x30 give 0x10 | 0x3000 | 0x200000 = 0x203010.
    return static_cast<uint32_t>(c.red) | static_cast<uint32_t>(c.blue) << 8 | static_cast<uint32_t>(c.green) << 16;
}

}  // namespace

// Both handlers capture this, so they must not outlive the object; the destructor stops the
// threads that could call them.
COrvaneUSBDevice::COrvaneUSBDevice() {
    // A sleeping light thread looks again whenever its inputs or its device change.
    engine_.SetWakeHandler([this] { streamer_.Wake(); });
    // Any change in the command transport's state makes the streamer forget what it has sent.
    command_.SetStateListener([this] { streamer_.ForgetSent(); });
}

COrvaneUSBDevice::~COrvaneUSBDevice() {
    // The threads run lambdas that use this, so they are stopped before any member is destroyed.
    StopWorkers();
    if (CPaintManagerUI* manager = GetManager()) manager->RemoveNotifier(this);
}

std::string_view COrvaneUSBDevice::GetClass() const { return "OrvaneUSBDevice"; }

bool COrvaneUSBDevice::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "OrvaneUSBDevice") || CHorizontalLayoutUI::IsA(kind);
}

void COrvaneUSBDevice::Notify(TNotifyUI& msg) {
    // The sender must be the very control this page finds under that name, so a control with the
    // same name on another page is ignored.
    if (msg.pSender == nullptr || FindSubControl(msg.pSender->GetName()) != msg.pSender) return;
    LOG_DEBUG(kTag, "测试成功   、n");
    NotifyPump(msg);
}

void COrvaneUSBDevice::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    CPaintManagerUI* old = GetManager();
    // Only a change of manager drops the notifier from the old one; setting the same manager again
    // keeps it.
    if (old && old != manager) old->RemoveNotifier(this);
    CHorizontalLayoutUI::SetManager(manager, parent, init);
}

// --- virtual operations

void COrvaneUSBDevice::InitPage() { BindPageControls(); }

// Pages without lighting report 0, meaning nothing was applied.
int COrvaneUSBDevice::ApplyProfileLighting() { return 0; }

// Each Render call draws one base effect into the engine at the page clock's current time.
void COrvaneUSBDevice::RenderBreathing() { engine_.RenderNow(&BaseEffects::Breathing, Now()); }

void COrvaneUSBDevice::RenderBreathingFourColour() { engine_.RenderNow(&BaseEffects::BreathingFourColour, Now()); }

void COrvaneUSBDevice::RenderStatic() { engine_.RenderNow(&BaseEffects::Static, Now()); }

void COrvaneUSBDevice::RenderColourCycle() { engine_.RenderNow(&BaseEffects::ColourCycle, Now()); }

void COrvaneUSBDevice::RenderFlash() { engine_.RenderNow(&BaseEffects::Flash, Now()); }

void COrvaneUSBDevice::RenderFlashFourColour() { engine_.RenderNow(&BaseEffects::FlashFourColour, Now()); }

void COrvaneUSBDevice::RenderOff() { engine_.RenderNow(&BaseEffects::Off, Now()); }

// The frames go to the device from the light thread; on the UI thread only the preview follows.
void COrvaneUSBDevice::RefreshLights() {
    // Without lighting control the preview is left as it is.
    if (lighting_control_.load() == 0) return;
    ShowPreview(engine_.Frame());
}

void COrvaneUSBDevice::ReadStatusBlock() {
    // The wireless link is queried last, so it is asked only when the transport is open and reads
    // are not paused.
    if (!command_.Opened() || status_reads_paused_ || !command_.QueryWirelessLink()) return;
    uint8_t block[CMpDevicePowerUI::kStatusSize] = {};
    const int result = command_.ReadStatus(block, sizeof block, 0);
    if (result != DeviceTransport::kSuccess) {
        LOG_DEBUG(kTag, "power status not read (%d)", result);
        return;
    }
    // Byte 3 of the block is overwritten with the wireless flag before the panel sees it.
    block[3] = command_.Wireless() ? 1 : 0;
    if (power_panel_) power_panel_->ShowPowerStatus(block, sizeof block);
}

bool COrvaneUSBDevice::ReceiverLinkAlive() {
    // A wired device gives false without any link query being sent.
    return command_.Opened() && command_.Wireless() && command_.QueryWirelessLink();
}

void COrvaneUSBDevice::ShowPreview(const LightFrame& frame) {
    // Only the lights that have both a frame value and a button are shown; null or hidden buttons
    // are skipped.
    const size_t buttons = std::min(frame.count, light_buttons_.size());
    for (size_t i = 0; i < buttons; ++i) {
        CDeviceKeyButtonUI* button = light_buttons_[i];
        const LedColour& c = frame.lights[i];
        if (button && button->IsVisible()) button->SetKeyColor(ButtonColour(c), c.brightness);
    }
}

void COrvaneUSBDevice::SetLedColour(int index, LedColour colour) { engine_.SetLedColour(index, colour); }

LedColour COrvaneUSBDevice::GetLedColour(int index) const { return engine_.GetLedColour(index); }

void COrvaneUSBDevice::ConnectDevice() {
    // Every device of the family answers with its information block; it names the firmware.
    if (!command_.Opened()) return;
    uint8_t info[DeviceTransport::kDeviceInfoSize];
    // EndConfig runs even when the information read fails, but not when the session could not
    // begin.
    if (command_.BeginConfig() != DeviceTransport::kSuccess) return;
    if (command_.ReadDeviceInfo(info) != DeviceTransport::kSuccess)
        LOG_WARNING(kTag, "%s: the device information could not be read", kind_name_.c_str());
    command_.EndConfig();
}

uint16_t COrvaneUSBDevice::FirmwareVersion() const {
    if (!command_.Opened()) return 0;
    const auto info = command_.LastDeviceInfo();
    if (!info) return 0;
    // Bytes 2 and 3 are little-endian: 0x05 then 0x01 give 0x0105. It is 0 when the transport is
    // closed or no information is held.
    return static_cast<uint16_t>((*info)[2] | ((*info)[3] << 8));
}

void COrvaneUSBDevice::ReloadFromDevice() {}

void COrvaneUSBDevice::OnSpareTimer1() {}

void COrvaneUSBDevice::OnSpareTimer2() {}

void COrvaneUSBDevice::ReadPowerStatus() {}

bool COrvaneUSBDevice::QueryLinkAlive() { return true; }

int COrvaneUSBDevice::LoadProfile() {
    if (!profile_data_) return 0;
    // LoadProfileFiles settles the profile path first; an empty path then returns 0 without
    // loading anything.
    LoadProfileFiles();
    const std::filesystem::path path = profile_data_->GetProfilePath();
    if (path.empty()) return 0;
    profile_data_->LoadEntry(path);
    // Its result is ignored: a loaded profile returns 1 whatever the lighting did.
    ApplyProfileLighting();
    return 1;
}

void COrvaneUSBDevice::RefreshPage() {
    LoadLightFiles();
    ShowLightingPanel();
}

void COrvaneUSBDevice::ShowLightingPanel() {
    if (ILightingPanel* panel = LightingPanel()) panel->ShowLightSettings(GetLightSettings());
}

// Example: with three macros in the list, a key assigned macro 3 returns to its default and one
// assigned macro 2 keeps it.
void COrvaneUSBDevice::ValidateMacroAssignments() {
    std::vector<KeyListEntry> keys = CurrentKeyList();
    if (keys.empty()) return;
    const MacroList list = MacroList::Load(UserDataFolder());
    // A list we cannot read says nothing about which macros exist: the keys stay.
    if (!list.Known()) return;
    bool changed = false;
    for (KeyListEntry& key : keys) {
        if (KeyMapCodec::IsMacroCode(key.assignment.code) && key.assignment.param1 >= list.Size()) {
            key.assignment = key.defaultAssignment;
            changed = true;
        }
    }
    // Storing, saving and refreshing happen only when at least one key was reset.
    if (!changed) return;
    StoreKeyList(keys);
    SaveProfile();
    RefreshPage();
}

// These base operations do nothing; the writes report 0, meaning nothing was written.
void COrvaneUSBDevice::ReloadProfile() {}

std::vector<int> COrvaneUSBDevice::CollectUsedMacros() { return {}; }

int COrvaneUSBDevice::WriteKeyAssignments(int /*page*/, const std::vector<KeyListEntry>& /*keys*/) { return 0; }

int COrvaneUSBDevice::WriteCurrentKeyAssignments(int /*page*/) { return 0; }

int COrvaneUSBDevice::WriteMacros(const std::vector<int>& /*macros*/) { return 0; }

int COrvaneUSBDevice::WriteDeviceSettings(int /*record*/, int /*profile*/, int /*x*/, int /*width*/, int /*height*/) {
    return 0;
}

void COrvaneUSBDevice::LoadLightFiles() {}

void COrvaneUSBDevice::StoreKeyMap(const KeyMap& map) { stored_key_map_ = map; }

void COrvaneUSBDevice::FadeKey(int key, int mode) { engine_.FadeKey(key, mode); }

void COrvaneUSBDevice::LightHeldKeys() { engine_.LightHeldKeys(9); }

void COrvaneUSBDevice::RotateRippleRing(int direction) { engine_.RotateRippleRing(direction); }

void COrvaneUSBDevice::ClearKeyStates() { engine_.ClearKeyStates(); }

// The page is recorded even when the tab layouts are missing; they are looked up again until both
// are found.
void COrvaneUSBDevice::SelectFunctionPage(int page) {
    function_page_ = page;
    if (!function_switch_)
        function_switch_ = dynamic_cast<CTabLayoutUI*>(FindSubControl("device_function_switch"));
    if (!key_function_switch_)
        key_function_switch_ = dynamic_cast<CTabLayoutUI*>(FindSubControl("device_key_function_switch"));
    if (!function_switch_ || !key_function_switch_) return;
    // A key item of -1 leaves the key function tab on whatever it showed before.
    auto select = [this](int function_item, int key_item) {
        function_switch_->SelectItem(function_item);
        if (key_item >= 0) key_function_switch_->SelectItem(key_item);
    };
    // Pages 2 and 6 give function tab 0 with key tab 1, pages 3 and 8 give function tab 1, page 5
    // gives tab 2, page 7 gives 0 with key tab 2, and page 4 gives tab 3 on keyboards and mice and
    // 0 with key tab 2 otherwise.
    switch (page) {
    case 2:
    case 6: select(0, 1); break;
    case 3:
    case 8: select(1, -1); break;
    case 4:
        if (IsKeyboardOrMouse()) select(3, -1);
        else select(0, 2);
        break;
    case 7: select(0, 2); break;
    case 5: select(2, -1); break;
    default: select(0, 0); break;
    }
}

int COrvaneUSBDevice::GetFunctionPage() const { return function_page_; }

void COrvaneUSBDevice::LoadProfileFiles() {
    if (!profile_data_) return;
    const std::filesystem::path path = CurrentProfilePath();
    if (path.empty()) {
        // Saving into the profile shown before would change the wrong one.
        LOG_WARNING(kTag, "the %s page has no usable current profile (\"%s\"); its settings are not saved",
                    kind_name_.c_str(), profile_name_.c_str());
        // With no path set, SaveProfile writes nothing, so the page's changes stay in memory only.
        profile_data_->ClearProfilePath();
    } else {
        profile_data_->SetProfilePath(path);
    }
    const std::filesystem::path folder = UserDataFolder();
    // The light config path is set only when both the folder and a base name exist.
    if (!folder.empty() && !light_file_base_name_.empty())
        profile_data_->SetLightConfigPath(folder / (light_file_base_name_ + ".config"));
}

std::string COrvaneUSBDevice::GetProfileName() {
    return profile_data_ ? profile_data_->GetProfilePath().string() : std::string();
}

void COrvaneUSBDevice::SaveProfile() {
    // A profile without a path is never saved.
    if (profile_data_ && !profile_data_->GetProfilePath().empty()) profile_data_->Save();
}

void COrvaneUSBDevice::SetKindIndex(int index) { kind_index_ = index; }

int COrvaneUSBDevice::GetKindIndex() const { return kind_index_; }

void COrvaneUSBDevice::SetLightSettings(const LightInfo& settings) { engine_.SetSettings(settings); }

void COrvaneUSBDevice::SetAudioLightSettings(const AudioLightInfo& info) {
    audio_light_ = info;
    if (ILightingPanel* panel = LightingPanel()) panel->ShowAudioLightSettings(info);
}

AudioLightInfo COrvaneUSBDevice::GetAudioLightSettings(int mode) {
    // With a panel, the panel's values replace the cached ones; without one, the value last set or
    // read is returned.
    if (ILightingPanel* panel = LightingPanel()) audio_light_ = panel->ReadAudioLightSettings(mode != 0);
    return audio_light_;
}

void COrvaneUSBDevice::SelectPanelEntry(int index) {
    // The index is kept even with no panel or out of range, and RefreshKeyPanel uses it later.
    panel_entry_ = index;
    if (!key_set_panel_ || index < 0) return;
    const std::vector<KeyListEntry> keys = CurrentKeyList();
    if (static_cast<size_t>(index) < keys.size()) key_set_panel_->SelectKey(keys[static_cast<size_t>(index)]);
}

void COrvaneUSBDevice::OnAudioSpectrum(const uint8_t* /*data*/, size_t /*count*/) {}

void COrvaneUSBDevice::OnAudioParams(const uint8_t* /*data*/, size_t /*count*/) {}

void COrvaneUSBDevice::BindPageControls() {
    if (page_xml_name_.empty()) {
        // Without a page description the page has no keys and no lights, which also clears the
        // zone records.
        SetKeyCount(0);
        SetLedCount(0);
        return;
    }
    BindProfilePanel();
    BindMacroPanel();
    BindLightingPanel();
    CContainerUI* panel = nullptr;
    // Only the first direct child of class SelectPanel holds the buttons; without one,
    // BindButtonsIn clears every binding.
    for (int i = 0; i < GetCount() && !panel; ++i) {
        CControlUI* child = GetItemAt(i);
        if (UiText::EqualsNoCase(child->GetClass(), "SelectPanel")) panel = child->AsContainer();
    }
    BindButtonsIn(panel);
}

int COrvaneUSBDevice::WriteRecordAsRead(bool record_read, const std::function<int()>& read_record,
                                        const std::function<std::vector<uint8_t>(bool read_now)>& encode,
                                        uint16_t offset, const char* what) {
    DeviceTransport& transport = CommandTransport();
    if (!transport.Opened()) return 0;
    // A record not yet read since the last connect is read first, so unknown bytes never go back
    // to the device.
    const bool read_now = !record_read;
    if (read_now) {
        const int read = read_record();
        // A failed read ends the write before any session opens and returns the read's result.
        if (read != DeviceTransport::kSuccess) return read;
    }
    // The encoder learns whether the record was read just now, so it can lay the page's values
    // over the device's.
    const std::vector<uint8_t> bytes = encode(read_now);
    int result = transport.BeginConfig();
    if (result != DeviceTransport::kSuccess) return result;
    result = transport.WriteSettings(bytes.data(), bytes.size(), offset);
    // After a session has begun, it is always ended, whatever the write returned.
    const int end = transport.EndConfig();
    if (result != DeviceTransport::kSuccess) {
        LOG_WARNING(kTag, "the %s was not written (%d)", what, result);
        return result;
    }
    // A failed write returns the write's result; otherwise the result of ending the session is
    // returned.
    return end;
}

std::vector<int32_t> COrvaneUSBDevice::ModeCodesOfList() const {
    std::vector<int32_t> codes;
    for (const LightMode& mode : light_lists_.Modes().Modes()) {
        const auto position = static_cast<int32_t>(codes.size());
        // A mode value from 0 to 255 is its code, and anything else falls back to its position.
        // Example: values {3, -1, 300} give codes {3, 1, 2}.
        codes.push_back(mode.value >= 0 && mode.value <= 0xFF ? mode.value : position);
    }
    return codes;
}

int COrvaneUSBDevice::ReadRecordWindow(uint8_t& profile, std::span<uint8_t> window, uint16_t (*offset_of)(uint8_t),
                                       const char* what) {
    DeviceTransport& transport = CommandTransport();
    // The synced flag clears before the open check, so Renders becomes true as soon as the
    // transport opens, even when no read happens.
    transport.SetSynced(false);
    if (!transport.Opened()) return 0;
    // The profile number is read at offset 0 and picks where the window is read; the caller's
    // profile holds it even if the window read fails.
    int result = transport.ReadSettings(&profile, 1, 0);
    if (result == DeviceTransport::kSuccess) result = transport.ReadSettings(window.data(), window.size(), offset_of(profile));
    if (result != DeviceTransport::kSuccess)
        LOG_WARNING(kTag, "the %s could not be read (%d); the one read before stays", what, result);
    return result;
}

void COrvaneUSBDevice::BindButtonsIn(CContainerUI* panel) {
    // Every binding is cleared first, so buttons missing from the panel keep no stale pointer.
    std::fill(key_buttons_.begin(), key_buttons_.end(), nullptr);
    std::fill(light_buttons_.begin(), light_buttons_.end(), nullptr);
    if (!panel) return;
    for (int i = 0; i < panel->GetCount(); ++i) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
        if (!button || !UiText::EqualsNoCase(button->GetClass(), "DeviceKeyButton")) continue;
        std::string_view prefix;
        int number = 0;
        if (!SplitButtonName(button->GetName(), &prefix, &number)) continue;
        // Numbers have no sign, so only the upper bound is checked; a later button with the same
        // name replaces the earlier one.
        if (UiText::EqualsNoCase(prefix, "key_") && number < KeyCount()) {
            key_buttons_[static_cast<size_t>(number)] = button;
        } else if (UiText::EqualsNoCase(prefix, "light_") && number < LedCount()) {
            light_buttons_[static_cast<size_t>(number)] = button;
            // A newly bound light button starts white, at full brightness and lit.
            button->SetKeyColor(0xFFFFFF, 255);
            button->SetLit(true);
        }
    }
}

LightInfo COrvaneUSBDevice::GetLightSettings() const { return engine_.Settings(); }

void COrvaneUSBDevice::RenderExtra1() {}

void COrvaneUSBDevice::RenderExtra2() {}

void COrvaneUSBDevice::RenderExtra3() {}

// --- construction setters

void COrvaneUSBDevice::SetKeyCount(int count) {
    const int clamped = std::clamp(count, 0, kMaxKeys);
    if (clamped != count) LOG_WARNING(kTag, "key count %d outside 0..%d", count, kMaxKeys);
    // Resizing keeps the bindings of the indexes that remain and adds null ones.
    key_buttons_.resize(static_cast<size_t>(clamped), nullptr);
}

void COrvaneUSBDevice::SetLedCount(int count) {
    const int clamped = std::clamp(count, 0, kMaxLeds);
    if (clamped != count) LOG_WARNING(kTag, "LED count %d outside 0..%d", count, kMaxLeds);
    const size_t n = static_cast<size_t>(clamped);
    light_buttons_.resize(n, nullptr);
    // The engine, the buttons and the zone records all follow the one count, and the zones restart
    // from defaults.
    engine_.SetLedCount(n);
    {
        std::lock_guard lock(zone_lock_);
        zones_.assign(n, LightZone{});
    }
    engine_.SetZones(std::vector<LightZone>(n));
}

void COrvaneUSBDevice::LoadLightLists(std::string_view macro_list_file) {
    const std::filesystem::path profile_folder = UserDataFolder();
    light_lists_.Load(kind_index_, DefaultDataFolder(), profile_folder, macro_list_file);
    if (ILightingPanel* panel = LightingPanel()) {
        std::vector<std::string> names;
        std::vector<bool> visible;
        for (const LightMode& mode : light_lists_.Modes().Modes()) {
            names.push_back(mode.name);
            visible.push_back(mode.visible);
        }
        // The panel's brightness and speed sliders both run from 0 to kPanelLevelMax.
        panel->FillModeList(names, visible, kPanelLevelMax, kPanelLevelMax);
    }
    if (!profile_data_) return;
    profile_data_->SetKindIndex(kind_index_);
    profile_data_->SetBuiltinLightCount(light_lists_.BuiltinModeCount());
    // The light config is set and loaded only when the user data folder exists.
    if (!profile_folder.empty()) {
        const std::filesystem::path config = profile_folder / DeviceLightLists::kLightConfigFile;
        profile_data_->SetLightConfigPath(config);
        profile_data_->LoadLightConfig(config);
    }
}

int COrvaneUSBDevice::LoadKeyedProfile() {
    if (!profile_data_) return 0;
    // As LoadProfile, but the whole keyed profile is read through ReadKeyedProfile.
    LoadProfileFiles();
    ReadKeyedProfile();
    return 1;
}

void COrvaneUSBDevice::ReloadKeyedProfile() {
    if (!profile_data_) return;
    ReadKeyedProfile();
    SaveProfile();
    RefreshPage();
}

void COrvaneUSBDevice::ReadKeyedProfile() {
    const std::filesystem::path path = CurrentProfilePath();
    // Without a usable current profile, the default profile is read, but the profile path stays
    // cleared, so it is not saved over.
    profile_data_->LoadEntry(path.empty() ? DefaultProfilePath() : path);
    // The records are taken before the lighting is applied, so a page sees its keys before the
    // lights change.
    TakeProfileRecords();
    // The qualified call reaches the engine only; a page's own SetLightSettings runs later through
    // ApplyProfileLighting.
    COrvaneUSBDevice::SetLightSettings(profile_data_->GetLightInfo());
    ApplyProfileLighting();
}

void COrvaneUSBDevice::TakeProfileRecords() {}

int COrvaneUSBDevice::ApplyLightingFromProfile() {
    if (!profile_data_) return 0;
    // This is the virtual call, so a page's override also stores the settings, as the pad does in
    // its block.
    SetLightSettings(profile_data_->GetLightInfo());
    SetZoneRecords(profile_data_->GetLightList());
    {
        // The sequence, its length and position change together under the lock, and the engine
        // restarts the list from the first step.
        std::lock_guard lock(settings_lock_);
        light_sequence_ = profile_data_->GetLightEffects();
        sequence_length_ = static_cast<int>(light_sequence_.size());
        sequence_position_ = 0;
        engine_.SetEffectList(light_sequence_);
    }
    return 1;
}

void COrvaneUSBDevice::SetPowerPanelFlag(int flag) {
    power_panel_flag_ = flag;
    power_panel_flag_set_ = true;
    // The layout shows only once both the panel and the flag are set, in whichever order they
    // arrive.
    ShowPowerLayoutWhenReady();
}

void COrvaneUSBDevice::SetPowerPanel(CMpDevicePowerUI* panel) {
    power_panel_ = panel;
    ShowPowerLayoutWhenReady();
}

void COrvaneUSBDevice::ShowPowerLayoutWhenReady() {
    if (power_panel_ && power_panel_flag_set_) power_panel_->ShowPowerLayout(power_panel_flag_);
}

void COrvaneUSBDevice::SetKindName(std::string name) {
    kind_name_ = std::move(name);
    // Every profile path is built from the kind name, so the default path follows each change of
    // it.
    if (profile_data_) profile_data_->SetDefaultPath(DefaultProfilePath());
}

void COrvaneUSBDevice::SetIdentity(const InterfaceSlot& identity) {
    identity_ = identity;
    device_kind_ = identity.deviceKind;
    role_ = identity.role;
}

void COrvaneUSBDevice::SetLightingControl(int flag) {
    lighting_control_ = flag;
    // Taken back: the device may show another program's lights now.
    streamer_.ForgetSent();
    // Only keyboards claim the lighting when control is given; every kind forgets the frames it
    // sent.
    if (flag != 0 && device_kind_ == kKindKeyboard) command_.ClaimLighting();
}

// --- getters

CDeviceKeyButtonUI* COrvaneUSBDevice::KeyButton(int index) const {
    return index >= 0 && index < KeyCount() ? key_buttons_[static_cast<size_t>(index)] : nullptr;
}

CDeviceKeyButtonUI* COrvaneUSBDevice::LightButton(int index) const {
    return index >= 0 && index < LedCount() ? light_buttons_[static_cast<size_t>(index)] : nullptr;
}

void COrvaneUSBDevice::SetZoneRecords(std::vector<LightZone> zones) {
    // One record per light: a longer list would address lights the device does not have.
    zones.resize(static_cast<size_t>(LedCount()));
    {
        std::lock_guard lock(zone_lock_);
        // The page keeps its own copy under the lock, for ZoneRecords on other threads, before the
        // engine takes the list.
        zones_ = zones;
    }
    engine_.SetZones(std::move(zones));
}

std::vector<LightZone> COrvaneUSBDevice::ZoneRecords() const {
    std::lock_guard lock(zone_lock_);
    return zones_;
}

ILightingPanel* COrvaneUSBDevice::LightingPanel() {
    // The search repeats while nothing is found; a control that is not a lighting panel yields
    // null.
    if (!lighting_panel_) lighting_panel_ = FindSubControl("LightControlItem");
    return dynamic_cast<ILightingPanel*>(lighting_panel_);
}

void COrvaneUSBDevice::BindMacroPanel() {
    macro_panel_ = dynamic_cast<CMacroControlUI*>(FindSubControl("MacroControlItem"));
    if (!macro_panel_) return;
    macro_panel_->SetDataFolder(UserDataFolder());
    macro_panel_->LoadMacroList();
}

std::vector<KeyListEntry> COrvaneUSBDevice::CurrentKeyList() const { return {}; }

void COrvaneUSBDevice::StoreKeyList(const std::vector<KeyListEntry>& /*keys*/) {}

void COrvaneUSBDevice::BindProfilePanel() {
    profile_panel_ = dynamic_cast<CDeviceProfileUI*>(FindSubControl("DeviceProfileItem"));
    if (!profile_panel_) return;
    profile_panel_->SetDeviceKind(device_kind_);
    profile_panel_->SetPaths(UserDataFolder(), DefaultProfilePath());
    profile_panel_->LoadProfileList();
    profile_name_ = profile_panel_->GetCurrentId();
    profile_panel_->SelectTab(1);
}

void COrvaneUSBDevice::BindLightingPanel() {
    if (ILightingPanel* lighting = LightingPanel()) lighting->SetPanelKind(PanelKind());
}

void COrvaneUSBDevice::BindKeySetPanel(int device_kind) {
    key_set_panel_ = dynamic_cast<CKeySetControlUI*>(FindSubControl("KeySetControlItem"));
    if (!key_set_panel_) return;
    key_set_panel_->Init(device_kind);
    key_set_panel_->FillMacros(MacroNames());
}

std::vector<std::string> COrvaneUSBDevice::MacroNames() const {
    const std::filesystem::path folder = UserDataFolder();
    return folder.empty() ? std::vector<std::string>{} : MacroList::Load(folder).Names();
}

void COrvaneUSBDevice::RefreshKeyLabels() {
    const std::vector<KeyListEntry> keys = CurrentKeyList();
    if (keys.empty()) return;
    const std::vector<std::string> macros = MacroNames();
    const TextLookup& texts = CResourceManager::GetInstance();
    for (size_t i = 0; i < keys.size() && i < key_buttons_.size(); ++i) {
        CDeviceKeyButtonUI* button = key_buttons_[i];
        if (!button) continue;
        // Without a label, the button keeps its previous text.
        if (auto label = LabelForKeyFunction(keys[i].assignment, device_kind_, macros, texts)) button->SetText(*label);
        // A key that does its own job may show its cap's legend where the name does not fit.
        button->SetOwnFunction(keys[i].assignment == keys[i].defaultAssignment);
    }
}

void COrvaneUSBDevice::OnLanguageChanged() { RefreshKeyLabels(); }

void COrvaneUSBDevice::RefreshKeyPanel() {
    if (!key_set_panel_) return;
    key_set_panel_->FillMacros(MacroNames());
    if (!key_set_panel_->HasKey()) return;
    const std::vector<KeyListEntry> keys = CurrentKeyList();
    if (panel_entry_ >= 0 && static_cast<size_t>(panel_entry_) < keys.size())
        key_set_panel_->SelectKey(keys[static_cast<size_t>(panel_entry_)]);
}

int COrvaneUSBDevice::PanelKind() const {
    switch (device_kind_) {
    // Receiver kinds use the panels of the keyboard or mouse they serve.
    case kKindKeyboardReceiver: return kKindKeyboard;
    case kKindMouseReceiver: return kKindMouse;
    default: return device_kind_;
    }
}

bool COrvaneUSBDevice::IsKeyboardOrMouse() const {
    return device_kind_ == kKindKeyboard || device_kind_ == kKindKeyboardReceiver || device_kind_ == kKindMouse ||
           device_kind_ == kKindMouseReceiver;
}

// --- files

std::filesystem::path COrvaneUSBDevice::DefaultDataFolder() {
    std::filesystem::path base = CPaintManagerUI::GetInstancePath();
    if (base.empty()) base = Paths::ExecutableFolder();
    // The empty last part gives the folder a trailing separator.
    return base / "DefaultData" / "";
}

std::filesystem::path COrvaneUSBDevice::DefaultProfilePath() const {
    return DefaultDataFolder() / (kind_name_ + ".Json");
}

std::filesystem::path COrvaneUSBDevice::CurrentProfilePath() const {
    // A name that is not a plain id gives no path, which LoadProfileFiles turns into no saving.
    if (!ProfileList::IsPlainId(profile_name_)) return {};
    const std::filesystem::path folder = UserDataFolder();
    if (folder.empty()) return {};
    return folder / (profile_name_ + std::string(ProfileList::kProfileExtension));
}

std::filesystem::path COrvaneUSBDevice::UserDataFolder() const {
    // The kind name is one folder name; anything else would leave the product folder.
    if (kind_name_.empty() || kind_name_ == "." || kind_name_ == ".." ||
        kind_name_.find('/') != std::string::npos) {
        LOG_WARNING(kTag, "no user data folder for kind name \"%s\"", kind_name_.c_str());
        return {};
    }
    const std::filesystem::path data = Paths::DataHome();
    if (data.empty()) {
        LOG_ERROR(kTag, "no data folder: neither XDG_DATA_HOME nor HOME is usable");
        return {};
    }
    const std::filesystem::path product = data / Paths::kProductName;
    const std::filesystem::path folder = product / kind_name_;
    // Failures to create a folder are logged, but the path is returned all the same.
    for (const auto& f : {data, product, folder})
        if (!Paths::EnsureFolder(f)) LOG_ERROR(kTag, "cannot create folder %s", f.c_str());
    return folder / "";
}

// --- workers

HidDevice& COrvaneUSBDevice::EventRecord(size_t index) {
    // Index 0 is the primary record; any other index is the secondary one.
    return index == 0 ? events_.Primary() : events_.Secondary();
}

WorkerThread& COrvaneUSBDevice::EventWorker(size_t index) {
    auto& worker = event_workers_[index];
    // Threads are created on first use and reused on later starts.
    if (!worker) worker = std::make_unique<WorkerThread>("event:" + kind_name_);
    return *worker;
}

bool COrvaneUSBDevice::StartWorker(Worker which) {
    if (which == Worker::Lighting) {
        // Starting the lighting worker always stops a running one first, so at most one light
        // thread runs.
        StopWorker(Worker::Lighting);
        if (!lighting_worker_) lighting_worker_ = std::make_unique<WorkerThread>("light:" + kind_name_);
        const bool keyboard = device_kind_ == kKindKeyboard || device_kind_ == kKindKeyboardReceiver;
        const char* exit_text = keyboard ? "KB灯光线程设定退出" : "MS灯光线程设定退出";
        return lighting_worker_->Start([this, exit_text](const StopEvent& stop) {
            // The pass sleeps until something is due; no fixed wait between passes.
            while (!stop.IsSet()) LightingThreadStep(stop);
            LOG_DEBUG(kTag, "%s", exit_text);
        });
    }
    // A record closed and opened again since its thread started is read afresh.
    StopEventWorkers();
    bool started = true;
    for (size_t i = 0; i < kEventRecords; ++i) {
        HidDevice& record = EventRecord(i);
        if (!record.IsOpen()) continue;
        // Start is called before the && so every open record gets a thread even after an earlier
        // start failed; record is a member, so the reference lives as long as the page.
        started = EventWorker(i).Start([this, &record](const StopEvent& stop) {
            while (!stop.Wait(kPassWait)) EventThreadStep(stop, record);
            LOG_DEBUG(kTag, "MS设备同步线程设定退出");
        }) && started;
    }
    return started;
}

bool COrvaneUSBDevice::StopEventWorkers() {
    bool in_time = true;
    for (size_t i = 0; i < kEventRecords; ++i) {
        WorkerThread* worker = event_workers_[i].get();
        if (!worker) continue;
        // An event read waits without a time-out; only an abort ends it.
        HidDevice& record = EventRecord(i);
        // Stop runs before the &&, so every worker is stopped even after one has timed out; the
        // abort callback ends a read that would never time out.
        in_time = worker->Stop([&record] { record.Abort(); }) && in_time;
    }
    return in_time;
}

bool COrvaneUSBDevice::StopWorker(Worker which) {
    bool in_time = true;
    if (which == Worker::Lighting) {
        if (!lighting_worker_) return true;
        in_time = lighting_worker_->Stop();
    } else {
        in_time = StopEventWorkers();
    }
    if (in_time)
        LOG_DEBUG(kTag, "线程退出：：对象处于激发状态");
    else
        LOG_WARNING(kTag, "线程退出：：对象处于非激发状态，超时");
    return in_time;
}

bool COrvaneUSBDevice::WorkerRunning(Worker which) const {
    if (which == Worker::Lighting) return lighting_worker_ && lighting_worker_->Running();
    for (const auto& worker : event_workers_)
        if (worker && worker->Running()) return true;
    return false;
}

void COrvaneUSBDevice::StopWorkers() {
    StopWorker(Worker::Lighting);
    StopWorker(Worker::Event);
}

void COrvaneUSBDevice::LightingThreadStep(const StopEvent& stop) {
    // Step works out the next due time, and Sleep waits until then, until stop is set, or until a
    // wake.
    streamer_.Sleep(stop, PageClock(), streamer_.Step(Now()));
}

// While the transport is open exactly one of Renders and Follows holds, chosen by the synced flag.
bool COrvaneUSBDevice::Renders() const { return command_.Opened() && !command_.Synced(); }

bool COrvaneUSBDevice::Follows() const { return command_.Opened() && command_.Synced(); }

bool COrvaneUSBDevice::SendsFrames() const {
    // Frames go only with lighting control, over a wired link, and when the host drives the
    // lights.
    return lighting_control_.load() != 0 && !command_.Wireless() && HostDrivesLights();
}

size_t COrvaneUSBDevice::EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) {
    return LightEngine::BuildFrame(frame, out, capacity);
}

bool COrvaneUSBDevice::SendFrame(const uint8_t* bytes, size_t length) {
    const int result = command_.StreamLightFrame(bytes, length);
    // A failed frame is only logged; false tells the streamer the device is resting.
    if (result != DeviceTransport::kSuccess) LOG_DEBUG(kTag, "light frame failed (%d); the device rests", result);
    return result == DeviceTransport::kSuccess;
}

void COrvaneUSBDevice::RefreshPreviewNow() {
    // A shown preview is kept current by the light thread and the tab timer.
    if (!PreviewShown() && Renders()) engine_.Advance(Now());
    RefreshLights();
}

void COrvaneUSBDevice::SetPreviewShown(bool shown) {
    // Only a real change of visibility wakes the light thread.
    if (preview_shown_.exchange(shown) != shown) streamer_.Wake();
}

void COrvaneUSBDevice::EventThreadStep(const StopEvent& stop, HidDevice& record) {
    std::vector<uint8_t>& buffer = record.ReportBuffer(HidReportType::Input);
    if (!record.IsOpen() || buffer.empty()) {
        // A closed record, or one without an input buffer, blocks the thread until it is stopped.
        stop.Wait();  // nothing to read until the page opens the record and starts its thread anew
        return;
    }
    uint32_t got = 0;
    // Any result other than 1 skips the report, and the next pass reads again unless the device
    // hung up.
    if (record.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &got, kInfinite) != 1) {
        if (record.HungUp()) {
            // Discovery takes the device for removed and the page closes the record.
            LOG_INFO(kTag, "events of %s ended: the device hung up", record.Path().c_str());
            stop.Wait();
        }
        return;
    }
    if (!record.UnpackReport(buffer.data(), got, HidReportType::Input)) return;
    const auto& data = record.Data(HidReportType::Input);
    // Only the first usage of the first item counts, and only when that item is a button.
    if (data.empty() || !data[0].is_button || data[0].usages.empty()) return;
    OnDeviceEvent(DeviceKindOfPath(record.Path()), data[0].usages[0]);
}

void COrvaneUSBDevice::OnDeviceEvent(uint16_t device_kind, uint16_t usage) {
    LOG_DEBUG(kTag, "device event 0x%04X (kind %u) on a page without event handling", usage, device_kind);
}

void COrvaneUSBDevice::HandleDeviceEvent(uint16_t usage) {
    LOG_DEBUG(kTag, "device event 0x%04X ignored here", usage);
}

void COrvaneUSBDevice::PostDeviceEvent(uint16_t usage) {
    // Callable from the event thread: owner and tab are atomics, and a negative tab means the page
    // is not placed.
    IDeviceOwner* owner = owner_.load();
    const int tab = tab_index_.load();
    // The owner receives the tab index as wParam and the usage as lParam.
    if (owner && tab >= 0) owner->PostOwnerMessage(WM_DEVICE_EVENT, static_cast<std::uintptr_t>(tab), usage);
}

void COrvaneUSBDevice::ArmTabTimer(unsigned timer_id, unsigned delay_ms) {
    IDeviceOwner* owner = owner_.load();
    const int tab = tab_index_.load();
    if (owner && tab >= 0) owner->ArmTabTimer(tab, timer_id, delay_ms);
}

const Clock& COrvaneUSBDevice::PageClock() {
    // The message loop's clock is preferred, so timers and light effects share one time; without a
    // loop, one monotonic clock serves every page.
    if (MessageLoop* loop = CPaintManagerUI::GetMessageLoop()) return loop->GetClock();
    static const MonotonicClock monotonic;
    return monotonic;
}

Clock::TimePoint COrvaneUSBDevice::Now() { return PageClock().Now(); }

}  // namespace lumora
