/*
 * Drives a wired or receiver-linked keyboard over its command transport. Connecting reads the key
 * layout (information block, key slot table, key LED table) into mirrors and key maps, then loads
 * the profile, decodes the keyboard's settings record into the light settings and system stages,
 * refreshes the page and starts the lighting thread. Key assignments, macros, the settings record
 * and custom colour layouts are written inside BeginConfig/EndConfig brackets, and each result is
 * the first failure. The lighting thread encodes live frames from a host copy of the LED map,
 * which PublishHostMap replaces under host_map_lock_. The page's system controls are packed two to
 * a word, as 16-bit halves of system_.
 */
#include "devices/orvane_keyboard_device.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "devices/first_failure.h"
#include "devices/key_light_frame.h"
#include "devices/key_map_codec.h"
#include "devices/keyboard_light_effects.h"
#include "devices/keyboard_pattern_effects.h"
#include "devices/macro_image.h"
#include "devices/music_effects.h"
#include "devices/ripple_effects.h"
#include "hid/interface_slot.h"
#include "lighting/lighting_panel.h"
#include "macros/macro_list.h"
#include "panels/key_set_control_ui.h"
#include "platform/logger.h"
#include "ui/container_ui.h"
#include "ui/device_key_button_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/slider_ui.h"

namespace lumora {
namespace {

constexpr const char* kTag = "keyboard";
// Marks a key that has no slot or no LED in the maps.
constexpr uint8_t kAbsent = KeyMapCodec::kKeyboardAbsent;
// Repeat delay option n shows as (n + 1) × 250 ms; for example, option 2 is 750 ms.
constexpr int kRepeatDelayStepMs = 250;

// Converts RGBA colours to LED colours. Without alpha, each light gets 255, so the colours go out
// unweighted.
std::vector<LedColour> AsLights(const std::vector<RgbaColor>& colours, bool with_alpha) {
    std::vector<LedColour> lights;
    lights.reserve(colours.size());
    for (const RgbaColor& c : colours)
        lights.push_back({c.red, c.green, c.blue, static_cast<uint8_t>(with_alpha ? c.alpha : 255)});
    return lights;
}

// The system words hold two 16-bit values. Pack masks both halves, so Pack(2, 0x1234) is
// 0x00021234 and any high bits of the low value are dropped.
uint16_t Low(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFF); }
uint16_t High(uint32_t word) { return static_cast<uint16_t>(word >> 16); }
uint32_t Pack(uint32_t high, uint32_t low) { return (high & 0xFFFF) << 16 | (low & 0xFFFF); }

}  // namespace

// Both maps start with every key absent, so nothing maps to a slot or LED until ReadLayout
// succeeds.
COrvaneKeyboardDevice::COrvaneKeyboardDevice()
    : slot_map_(KeyMapCodec::kKeyboardKeys, kAbsent), led_map_(KeyMapCodec::kKeyboardKeys, kAbsent) {
    AttachProfileData(&profile_);
    Engine().SetEffects(&KeyboardLightEffects::Instance());
}

// Stopping the workers here ends the lighting thread before the keyboard's members, which
// EncodeFrame reads, are destroyed.
COrvaneKeyboardDevice::~COrvaneKeyboardDevice() { StopWorkers(); }

std::string_view COrvaneKeyboardDevice::GetClass() const { return "OrvaneKeyboardDevice"; }

bool COrvaneKeyboardDevice::IsA(std::string_view kind) const {
    // Matches its own class name without regard to case, and otherwise asks the base.
    return UiText::EqualsNoCase(kind, "OrvaneKeyboardDevice") || COrvaneUSBDevice::IsA(kind);
}

// --- page set-up

void COrvaneKeyboardDevice::InitPage() {
    // The page registers itself for the manager's notifications before its controls are bound.
    if (CPaintManagerUI* manager = GetManager()) manager->AddNotifier(this);
    BindPageControls();
}

void COrvaneKeyboardDevice::BindPageControls() {
    if (PageXmlName().empty()) {
        COrvaneUSBDevice::BindPageControls();  // binds nothing and clears the counts
        return;
    }
    BindProfilePanel();
    BindMacroPanel();
    BindLightingPanel();
    BindKeySetPanel(CKeySetControlUI::kDeviceKeyboard);
    // A missing key panel is only logged; the buttons are bound from whatever the lookup returned.
    auto* panel = dynamic_cast<CContainerUI*>(FindSubControl(kKeyPanel));
    if (!panel) LOG_WARNING(kTag, "the keyboard page has no \"%s\"", std::string(kKeyPanel).c_str());
    BindButtonsIn(panel);
}

int COrvaneKeyboardDevice::ApplyProfileLighting() {
    const int result = ApplyLightingFromProfile();
    const LightInfo settings = GetLightSettings();
    // Only the custom colour mode shows the groups; reading one would fill a missing group.
    if (settings.selectItem == kCustomColourMode)
        Engine().SetCustomColours(profile_.GetCustomColors(settings.customGroup, LedCount()));
    return result;
}

void COrvaneKeyboardDevice::RenderBreathing() { Engine().RenderNow(&KeyboardPatternEffects::Breathing, Now()); }

void COrvaneKeyboardDevice::RenderStatic() { Engine().RenderNow(&KeyboardPatternEffects::Static, Now()); }

void COrvaneKeyboardDevice::LoadLightFiles() {
    LoadLightLists(DeviceLightLists::kMacroListFile);
    // The settings record carries each mode position as the code the mode list gives it.
    SetModeCodes(ModeCodesOfList());
}

// The profile data goes back to its first entry before it learns the new kind index.
void COrvaneKeyboardDevice::SetKindIndex(int index) {
    COrvaneUSBDevice::SetKindIndex(index);
    profile_.SetEntryIndex(0);
    profile_.SetKindIndex(index);
}

void COrvaneKeyboardDevice::SetLightSettings(const LightInfo& settings) {
    COrvaneUSBDevice::SetLightSettings(settings);
    profile_.SetLightInfo(settings);
}

// Kept in the base and the profile, and the engine's music style is rebuilt from the new info.
void COrvaneKeyboardDevice::SetAudioLightSettings(const AudioLightInfo& info) {
    COrvaneUSBDevice::SetAudioLightSettings(info);
    profile_.SetAudioLightInfo(info);
    ApplyMusicStyle();
}

// --- connection

void COrvaneKeyboardDevice::ConnectDevice() {
    // The layout comes first, so the maps exist before anything uses them. The profile loads
    // before the record, so the record's decoded values replace the profile's and are saved back.
    // The lighting thread starts last, after ReadLayout published the host map.
    ReadLayout();
    LoadProfile();
    ReadDeviceSettings();
    RefreshPage();
    StartWorker(Worker::Lighting);
}

// Like connecting, but the layout is not read again and the lighting thread is not restarted.
void COrvaneKeyboardDevice::ReloadFromDevice() {
    LoadProfile();
    ReadDeviceSettings();
    RefreshPage();
}

// Does nothing while the transport is closed, and layout_read_ then keeps its value. Any failed
// step goes to give_up. It marks the layout unread and publishes that, so EncodeFrame returns 0.
// The old maps stay in place, but key writes and uploads refuse them.
void COrvaneKeyboardDevice::ReadLayout() {
    DeviceTransport& t = CommandTransport();
    if (!t.Opened()) return;
    const auto give_up = [&](const char* what, int result) {
        LOG_WARNING(kTag, "layout not read: %s (%d); the previous maps stay", what, result);
        layout_read_ = false;
        PublishHostMap();
        t.EndConfig();
    };
    t.BeginConfig();
    DeviceInfoBlock info;
    int result = t.ReadDeviceInfo(info.bytes.data());
    if (result != DeviceTransport::kSuccess) return give_up("information block", result);
    const size_t slots = info.KeySlots();
    // Each key slot takes 3 bytes in the slot table, so 104 slots set a block size of 312. The fit
    // check comes first, so the block size is never set for a slot count that does not fit.
    if (!info.KeySlotsFit() || !t.SetBlockSize(static_cast<uint16_t>(slots * 3)))
        return give_up("more key slots than a key map holds", static_cast<int>(slots));
    // The tables are read into locals, so a failed read leaves the mirrors and maps as they were.
    std::array<uint8_t, KeyMapCodec::kMirrorSize> slot_table{};
    std::array<uint8_t, KeyMapCodec::kMirrorSize> led_table{};
    result = t.ReadKeyMap(slot_table.data());
    if (result != DeviceTransport::kSuccess) return give_up("key slot table", result);
    result = t.ReadKeyLedMap(led_table.data());
    if (result != DeviceTransport::kSuccess) return give_up("key LED table", result);
    t.EndConfig();

    info_ = info;
    slots_ = slots;
    slot_mirror_ = slot_table;
    led_mirror_ = led_table;
    // Only the first slots × 3 bytes of the slot table and the first slots bytes of the LED table
    // are used.
    slot_map_ = KeyMapCodec::BuildSlotMap(KeyMapCodec::DefaultKeyCodeTable(),
                                          std::span(slot_mirror_.data(), slots * 3), slots, kAbsent);
    led_map_ = KeyMapCodec::BuildLedMap(slot_map_, std::span(led_mirror_.data(), slots), slots, kAbsent);
    // The base's maps are rebuilt from scratch, with one entry from each key index to its slot or
    // LED.
    KeySlotMap().clear();
    KeyLedMap().clear();
    for (size_t j = 0; j < slot_map_.size(); ++j) {
        KeySlotMap()[static_cast<uint32_t>(j)] = slot_map_[j];
        KeyLedMap()[static_cast<uint32_t>(j)] = led_map_[j];
    }
    layout_read_ = true;
    PublishHostMap();
}

void COrvaneKeyboardDevice::ReadDeviceSettings() {
    DeviceTransport& t = CommandTransport();
    // previous_record_ takes the last decoded record before anything is read. On a failed read it
    // therefore equals last_record_.
    t.SetSynced(false);
    previous_record_ = last_record_;
    if (t.Opened()) {
        uint8_t profile = 0;
        KeyboardSettingsRecord record;
        // Byte 0 of the settings area is the active profile number. The record read next is that
        // profile's, at its own offset.
        int result = t.ReadSettings(&profile, 1, 0);
        if (result == DeviceTransport::kSuccess)
            result = t.ReadSettings(record.bytes.data(), record.bytes.size(), KeyboardSettingsRecord::Offset(profile));
        if (result != DeviceTransport::kSuccess) {
            LOG_WARNING(kTag, "settings record not read (%d); the profile keeps its values", result);
            return;
        }
        // The record's first byte is replaced by the profile number it was read for.
        record.bytes[0] = profile;
        active_profile_ = profile;
        last_raw_ = record;
        have_record_ = true;
    } else if (!have_record_) {
        return;
    }
    last_record_ = last_raw_;
    const LightInfo before = GetLightSettings();
    // The current selection and settings are the fallback for anything the record's mode code does
    // not give.
    const LightInfo light = last_record_.DecodeLight(mode_codes_, before.selectItem, before);
    COrvaneUSBDevice::SetLightSettings(light);
    profile_.SetLightInfo(light);
    // The custom group's colours are reloaded and uploaded only when the decoded mode is custom
    // colour.
    if (light.selectItem == kCustomColourMode) ReloadCustomColours();
    system_ = last_record_.ApplyFlags(system_);
    profile_.SetSystemStages(system_);
    SaveProfile();
}

// --- profile

int COrvaneKeyboardDevice::LoadProfile() { return LoadKeyedProfile(); }

void COrvaneKeyboardDevice::ReloadProfile() { ReloadKeyedProfile(); }

// Takes the key list, the music style and the system stages from the profile. The base setter is
// used, so the profile's audio info is not written back to it.
void COrvaneKeyboardDevice::TakeProfileRecords() {
    key_list_ = profile_.GetKeyList();
    // The music mode's style comes with the profile too.
    COrvaneUSBDevice::SetAudioLightSettings(profile_.GetAudioLightInfo());
    ApplyMusicStyle();
    system_ = profile_.GetSystemStages();
}

void COrvaneKeyboardDevice::RefreshPage() {
    LoadLightFiles();
    ShowLightingPanel();
    // The custom group list is the keyboard's own; it shows the page's group.
    if (ILightingPanel* panel = LightingPanel()) panel->SelectCustomGroup(GetLightSettings().customGroup);
    RefreshKeyLabels();
    RefreshKeyPanel();
    ShowSystemControls();
}

// Loaded from the user data folder on every call, so each caller sees the current list.
MacroList COrvaneKeyboardDevice::ReadMacroList() const { return MacroList::Load(UserDataFolder()); }

// --- key map and macros

void COrvaneKeyboardDevice::StoreKeyList(const std::vector<KeyListEntry>& keys) {
    key_list_ = keys;
    profile_.SetKeyAssignments(key_list_);
}

std::vector<int> COrvaneKeyboardDevice::CollectUsedMacros() {
    const MacroList list = ReadMacroList();
    // An unknown macro list means no macro counts as used.
    if (!list.Known()) return {};
    return KeyMapCodec::CollectUsedMacros(key_list_, slot_map_, kAbsent, list.Size());
}

int COrvaneKeyboardDevice::WriteKeyAssignments(int page, const std::vector<KeyListEntry>& keys) {
    DeviceTransport& t = CommandTransport();
    if (!t.Opened()) return DeviceTransport::kNoReply;
    // Refuses to write without a layout, since the outgoing table is built from the slot mirror.
    if (!layout_read_) {
        LOG_WARNING(kTag, "key map not written: the keyboard's layout was not read");
        return DeviceTransport::kNoReply;
    }
    DeviceInfoBlock info;
    const int read = t.ReadDeviceInfo(info.bytes.data());
    if (read != DeviceTransport::kSuccess) return read;
    // The information block is read again before each write. A changed slot count marks the layout
    // unread, so later writes refuse until ReadLayout runs again.
    if (info.KeySlots() != slots_ || !info.KeySlotsFit()) {
        LOG_WARNING(kTag, "key map not written: the keyboard now reports %u key slots, the layout has %zu",
                    info.KeySlots(), slots_);
        layout_read_ = false;
        return DeviceTransport::kNoReply;
    }
    info_ = info;
    const MacroList list = ReadMacroList();
    // Macros are planned only when the list is known, and counted as on the keyboard only when the
    // last WriteMacros stored them.
    const KeyMapCodec::MacroPlan plan{list.Known() ? list.Size() : 0, list.Known() && macros_on_device_};
    const auto out = KeyMapCodec::BuildOutgoingTable(std::span(slot_mirror_.data(), slots_ * 3), slots_, keys,
                                                     slot_map_, kAbsent, plan);
    t.SetBlockSize(static_cast<uint16_t>(out.table.size()));
    FirstFailure first;
    // Every step runs even after a failure, so EndConfig is always attempted, and first keeps the
    // first failing result.
    first(t.BeginConfig());
    first(t.WriteKeyMap(out.table.data(), page));
    first(t.EndConfig());
    return first.result;
}

int COrvaneKeyboardDevice::WriteCurrentKeyAssignments(int page) { return WriteKeyAssignments(page, key_list_); }

int COrvaneKeyboardDevice::WriteMacros(const std::vector<int>& macros) {
    const MacroList list = ReadMacroList();
    // Returns 0 with nothing to write. A positive result is how far the image exceeds the macro
    // memory, and -1 is any other failure. Each failure path here marks the macros as not on the
    // keyboard, which later key writes take into account.
    if (!list.Known() || macros.empty()) return 0;
    if (!layout_read_) {
        // The macro memory's size is not known yet.
        macros_on_device_ = false;
        return 0;
    }
    const auto prepared = MacroImage::Prepare(list, macros, info_.MacroCapacity());
    if (!prepared.image) {
        macros_on_device_ = false;
        return prepared.excess > 0 ? prepared.excess : -1;
    }
    const std::vector<uint8_t>& image = *prepared.image;
    DeviceTransport& t = CommandTransport();
    if (!t.Opened()) {
        macros_on_device_ = false;
        return 0;
    }
    FirstFailure first;
    first(t.BeginConfig());
    first(t.WriteMacroData(image.data(), image.size()));
    first(t.EndConfig());
    macros_on_device_ = first.result == DeviceTransport::kSuccess;
    if (!macros_on_device_) {
        LOG_WARNING(kTag, "macro image not written (%d)", first.result);
        return -1;
    }
    return 0;
}

// --- settings record

int COrvaneKeyboardDevice::WriteDeviceSettings(int record, int profile, int /*x*/, int /*width*/, int /*height*/) {
    // Record and profile numbers are clamped to 0..255, so 300 becomes 255. The bytes come from
    // the profile's light info and stages, not from system_.
    const auto r = static_cast<uint8_t>(std::clamp(record, 0, 255));
    const auto built = KeyboardSettingsRecord::Build(static_cast<uint8_t>(std::clamp(profile, 0, 255)),
                                                     profile_.GetLightInfo(), profile_.GetSystemStages(), mode_codes_);
    DeviceTransport& t = CommandTransport();
    FirstFailure first;
    // The config bracket is used only while the transport is open, but WriteSettings is called
    // either way and its result is returned.
    if (t.Opened()) first(t.BeginConfig());
    first(t.WriteSettings(built.bytes.data(), built.bytes.size(), KeyboardSettingsRecord::Offset(r)));
    if (t.Opened()) first(t.EndConfig());
    return first.result;
}

// --- colours

int COrvaneKeyboardDevice::SendLayout(const uint8_t* frame, size_t length, int layout) {
    // A negative layout number is sent as layout 0.
    const int result = CommandTransport().WriteLightData(frame, length, static_cast<uint32_t>(std::max(layout, 0)),
                                                         KeyLightFrame::kFrameSize);
    if (result != DeviceTransport::kSuccess) LOG_WARNING(kTag, "custom colour layout %d not sent (%d)", layout, result);
    return result;
}

void COrvaneKeyboardDevice::ReloadCustomColours() {
    // Reads LedCount colours of the page's group from the profile, gives them to the engine and
    // uploads them; the upload sends only in custom colour mode.
    custom_colours_ = profile_.GetCustomColors(GetLightSettings().customGroup, LedCount());
    Engine().SetCustomColours(custom_colours_);
    UploadCustomColours();
}

void COrvaneKeyboardDevice::SelectCustomGroup(int group) {
    // An out-of-range group is ignored. Otherwise the list, the profile's group index and the
    // light settings (this class's setter writes the profile too) all take it before saving.
    if (group < 0 || group >= CKeyboardProfiledata::kMaxCustomGroups) return;
    if (ILightingPanel* panel = LightingPanel()) panel->SelectCustomGroup(group);
    profile_.SetCustomGroupIndex(group);
    LightInfo settings = GetLightSettings();
    settings.customGroup = static_cast<uint8_t>(group);
    SetLightSettings(settings);
    SaveProfile();
}

// Gives the page's group when there is no panel or the panel shows the same group. On a mismatch
// it gives nothing, and the callers paint nothing.
std::optional<int> COrvaneKeyboardDevice::PaintedGroup() {
    const int own = GetLightSettings().customGroup;
    ILightingPanel* panel = LightingPanel();
    if (!panel || panel->SelectedCustomGroup() == own) return own;
    LOG_DEBUG(kTag, "the group list shows %d, the page's group is %d: nothing painted", panel->SelectedCustomGroup(),
              own);
    return std::nullopt;
}

void COrvaneKeyboardDevice::FillCustomColours(bool on) {
    const std::optional<int> group = PaintedGroup();
    if (!group) return;
    const LightInfo settings = GetLightSettings();
    // Switching on fills every light with the current colour; switching off fills them with opaque
    // black.
    const RgbaColor colour = on ? RgbaColor{settings.red, settings.green, settings.blue, 255} : RgbaColor{0, 0, 0, 255};
    custom_colours_.assign(static_cast<size_t>(LedCount()), colour);
    Engine().SetCustomColours(custom_colours_);
    UploadCustomColours();
    profile_.SetCustomColors(custom_colours_, *group);
    SaveProfile();
}

void COrvaneKeyboardDevice::UploadCustomColours() {
    // Sends only in custom colour mode with a known layout, scaled by brightness and with the
    // colours' own alpha.
    if (CurrentModePosition() != kCustomColourMode || !layout_read_) return;
    uint8_t frame[KeyLightFrame::kFrameSize];
    const size_t length = KeyLightFrame::Build(AsLights(custom_colours_, true), led_map_, slots_, kAbsent,
                                               KeyLightFrame::Scale::ByBrightness, frame);
    SendLayout(frame, length, GetLightSettings().customGroup);
}

void COrvaneKeyboardDevice::PaintCustomKey(int light) {
    if (CurrentModePosition() != kCustomColourMode || light < 0 || light >= LedCount()) return;
    if (!PaintedGroup()) return;
    const LightInfo settings = GetLightSettings();
    // The colour list grows to LedCount when it is short, so painting a light past its end stays
    // in range.
    if (custom_colours_.size() < static_cast<size_t>(LedCount())) custom_colours_.resize(static_cast<size_t>(LedCount()));
    custom_colours_[static_cast<size_t>(light)] = {settings.red, settings.green, settings.blue, 255};
    // The preview shows the painted key at once and keeps it through the next render.
    SetLedColour(light, {settings.red, settings.green, settings.blue, 255});
    Engine().SetCustomColours(custom_colours_);
    profile_.SetCustomColors(custom_colours_, settings.customGroup);
    SaveProfile();
    // The painted group is saved in every case, but sent only with a known layout over a wired
    // link, as an unscaled frame.
    if (!layout_read_ || CommandTransport().Wireless()) return;
    uint8_t frame[KeyLightFrame::kFrameSize];
    const size_t length = KeyLightFrame::Build(AsLights(custom_colours_, false), led_map_, slots_, kAbsent,
                                               KeyLightFrame::Scale::None, frame);
    SendLayout(frame, length, settings.customGroup);
}

// --- live frames, on the light thread

bool COrvaneKeyboardDevice::HostDrivesLights() const {
    // The host drives the lights only in the two host modes or when this keyboard follows the
    // shared animation, and then only with a published layout.
    const int mode = GetLightSettings().selectItem;
    // A synchronised keyboard shows the common animation, in step with the other devices,
    // instead of running its own copy of the effect.
    if (mode != kHostModeA && mode != kHostModeB && !Follows()) return false;
    std::lock_guard lock(host_map_lock_);
    return host_layout_read_;
}

// Runs on the lighting thread and reads only the host copy, under the lock, so the UI thread can
// replace the maps during a frame. It returns 0 for a short buffer or an unread layout.
size_t COrvaneKeyboardDevice::EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) {
    if (capacity < KeyLightFrame::kFrameSize) return 0;
    std::lock_guard lock(host_map_lock_);
    if (!host_layout_read_) return 0;
    return KeyLightFrame::Build(std::span(frame.lights.data(), frame.count), host_led_map_, host_slots_, kAbsent,
                                KeyLightFrame::Scale::ByBrightness, out);
}

void COrvaneKeyboardDevice::PublishHostMap() {
    {
        std::lock_guard lock(host_map_lock_);
        host_layout_read_ = layout_read_;
        host_slots_ = slots_;
        // The host map is filled with absent first, so a shorter LED map leaves the rest absent
        // and a longer one is cut to the host array's size.
        host_led_map_.fill(kAbsent);
        std::copy_n(led_map_.begin(), std::min(led_map_.size(), host_led_map_.size()), host_led_map_.begin());
    }
    // The light thread sends by the new map from its next frame on.
    Streamer().ForgetSent();
}

// --- power and link

void COrvaneKeyboardDevice::ReadPowerStatus() { ReadStatusBlock(); }

bool COrvaneKeyboardDevice::QueryLinkAlive() { return ReceiverLinkAlive(); }

// --- events

void COrvaneKeyboardDevice::OnDeviceEvent(uint16_t kind, uint16_t usage) {
    // The wired keyboard asks for a reload with 0x401 (settings changed) and 0x402 (lost
    // its state); through the receiver only 0x401 does, the rest are device events.
    const uint16_t last_reload = kind == kKindKeyboardReceiver ? kEventSettingsChanged : kEventResync;
    // Usages below kEventSettingsChanged are ignored. Reload usages arm the reload timer rather
    // than reloading at once.
    if (usage >= kEventSettingsChanged && usage <= last_reload)
        ArmTabTimer(kTimerReload, kReloadDelayMs);
    else if (usage > last_reload)
        PostDeviceEvent(usage);
}

void COrvaneKeyboardDevice::HandleDeviceEvent(uint16_t usage) {
    if (!CommandTransport().Opened()) return;
    // Only high bytes 0x10 and 0x11 are handled. The low nibble is the active profile, and 0x11
    // also carries the device byte in bits 4–7. For example, 0x1123 gives profile 3 and device
    // byte 2.
    const unsigned high = usage >> 8;
    if (high != 0x10 && high != 0x11) return;
    active_profile_ = usage & 0x0F;
    if (high == 0x11) last_record_.bytes[KeyboardSettingsRecord::kDeviceByte] = static_cast<uint8_t>((usage >> 4) & 0x0F);
    RefreshPage();
    // The keyboard now plays another profile or mode: the page takes it over.
    ArmTabTimer(kTimerReload, kReloadDelayMs);
}

// --- page controls

void COrvaneKeyboardDevice::SelectFunctionPage(int page) {
    COrvaneUSBDevice::SelectFunctionPage(page);
    // The Fn key cannot be given another function.
    if (CDeviceKeyButtonUI* fn = KeyButton(kFnKeyIndex)) {
        // Page 1 enables the Fn button and page 2 disables it; other pages leave it as it was.
        if (page == 1) fn->SetEnabled(true);
        if (page == 2) fn->SetEnabled(false);
    }
}

void COrvaneKeyboardDevice::OnLanguageChanged() {
    COrvaneUSBDevice::OnLanguageChanged();
    ShowRepeatDelay(High(system_[0]));  // its label is composed: "Repeat delay: " + the time
}

void COrvaneKeyboardDevice::ShowRepeatDelay(int option) {
    // An out-of-range option shows as option 0. Option 1, for example, reads "Repeat delay:
    // 500ms".
    const int shown = option >= 0 && option < kRepeatDelayOptions ? option : 0;
    if (auto* box = dynamic_cast<COptionUI*>(FindSubControl("repeat_delay_check_" + std::to_string(shown))))
        box->Selected(true, false);
    if (CControlUI* label = FindSubControl("repeat_delay_time_label1")) {
        const std::string text = CResourceManager::GetInstance().Text("Repeat_Delay_Time");
        label->SetText(text + std::to_string(kRepeatDelayStepMs * (shown + 1)) + "ms");
    }
}

// Word 0 holds the repeat delay (high) and the repeat rate (low). Word 1 holds the polling rate
// (high) and the 6flag (low). Word 2 holds the win lock (high) and the wflag (low).
void COrvaneKeyboardDevice::ShowSystemControls() {
    const auto select = [this](const std::string& name, bool on) {
        if (auto* option = dynamic_cast<COptionUI*>(FindSubControl(name))) option->Selected(on, false);
    };
    select("winlockflag_option", High(system_[2]) != 0);
    select("wflag_option", Low(system_[2]) != 0);
    select("6flag_option", Low(system_[1]) != 0);
    if (auto* slider = dynamic_cast<CSliderUI*>(FindSubControl("repeat_rate_slider"))) slider->SetValue(Low(system_[0]));
    ShowRepeatDelay(High(system_[0]));
    if (CControlUI* field = FindSubControl("repeat_input_richedit")) {
        field->SetText("");
        field->SetToolTip(CResourceManager::GetInstance().Text("Repeat_input_text"));
    }
    const int polling = High(system_[1]);
    // A polling value past the options shows option 0.
    select("polling_rate_option_" + std::to_string(polling < kPollingOptions ? polling : 0), true);
}

// Writes record 0 for profile 0 after saving, so the profile's stages are current when
// WriteDeviceSettings builds the record.
void COrvaneKeyboardDevice::SaveSystem() {
    profile_.SetSystemStages(system_);
    SaveProfile();
    WriteDeviceSettings(0, 0, 1, ScreenWidth(), ScreenHeight());
}

void COrvaneKeyboardDevice::OnPollingRateOption(int option) {
    if (option < 0 || option >= kPollingOptions) return;
    // An out-of-range option is ignored, and the other half of the word is kept.
    system_[1] = Pack(static_cast<uint32_t>(option), Low(system_[1]));
    SaveSystem();
}

void COrvaneKeyboardDevice::OnRepeatDelayOption(int option) {
    if (option < 0 || option >= kRepeatDelayOptions) return;
    system_[0] = Pack(static_cast<uint32_t>(option), Low(system_[0]));
    ShowRepeatDelay(option);
    SaveSystem();
}

void COrvaneKeyboardDevice::OnRepeatRate(int value) {
    // The rate is clamped to 0..65535 and only saved with the profile. It goes to the keyboard
    // with the next SaveSystem.
    system_[0] = Pack(High(system_[0]), static_cast<uint32_t>(std::clamp(value, 0, 0xFFFF)));
    profile_.SetSystemStages(system_);
    SaveProfile();
}

void COrvaneKeyboardDevice::OnSystemFlag(std::string_view control) {
    const auto* option = dynamic_cast<COptionUI*>(FindSubControl(control));
    if (!option) return;
    // Takes the option's selected state at call time. A name that is not one of the three flags
    // changes nothing and saves nothing.
    const uint32_t on = option->IsSelected() ? 1 : 0;
    if (UiText::EqualsNoCase(control, "winlockflag_option"))
        system_[2] = Pack(on, Low(system_[2]));
    else if (UiText::EqualsNoCase(control, "wflag_option"))
        system_[2] = Pack(High(system_[2]), on);
    else if (UiText::EqualsNoCase(control, "6flag_option"))
        system_[1] = Pack(High(system_[1]), on);
    else
        return;
    SaveSystem();
}

// --- light effects

void COrvaneKeyboardDevice::OnAudioSpectrum(const uint8_t* data, size_t /*count*/) {
    // Null data is ignored. Otherwise the bands reach the engine as 32-bit values.
    if (data == nullptr) return;
    std::array<int32_t, MusicEffects::kBands> bands{};
    std::memcpy(bands.data(), data, sizeof bands);
    Engine().AddAudioBands(bands);
}

void COrvaneKeyboardDevice::SetAudioStyleColour(uint8_t red, uint8_t green, uint8_t blue) {
    const Rgb colour{red, green, blue};
    // An unchanged colour does not rebuild the music style.
    if (colour == audio_style_colour_) return;
    audio_style_colour_ = colour;
    ApplyMusicStyle();
}

MusicStyle COrvaneKeyboardDevice::MusicStyleOf(const AudioLightInfo& info, Rgb peak) {
    MusicStyle style;
    // A style the list does not offer (a hand-edited profile) shows the spectrum.
    style.style = info.audioMode <= MusicStyle::kRainbow ? info.audioMode : MusicStyle::kSpectrum;
    style.background = {info.bkColorR, info.bkColorG, info.bkColorB};
    style.foreground = {info.fgColorR, info.fgColorG, info.fgColorB};
    style.rainbow = info.sevenColorFlags != 0;
    style.peak = peak;
    return style;
}

void COrvaneKeyboardDevice::ApplyMusicStyle() {
    // The peak colour is the colour last set through SetAudioStyleColour.
    Engine().SetMusicStyle(MusicStyleOf(AudioLightSettings(), audio_style_colour_));
}

// Restarts the current effect.
void COrvaneKeyboardDevice::RenderExtra1() { Engine().RestartEffect(); }

void COrvaneKeyboardDevice::RenderExtra2() {
    Engine().RenderNow(
        [](EffectContext& c) {
            // Each ripple is drawn in the state's colour.
            for (size_t ripple = 0; ripple < RippleEffects::kRipples; ++ripple)
                RippleEffects::Apply(c.state, ripple, c.state.colour);
        },
        Now());
}

void COrvaneKeyboardDevice::RenderExtra3() {
    Engine().RenderNow(
        [](EffectContext& c) {
            // Each ripple spreads one step on each render.
            for (size_t ripple = 0; ripple < RippleEffects::kRipples; ++ripple) RippleEffects::Spread(c.state, ripple);
        },
        Now());
}

}  // namespace lumora
