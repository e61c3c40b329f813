/*
 * Connects a wired or wireless mouse to its device page and keeps the two in step. On connect,
 * ReadLayout reads the information block and key slot table, which give the DPI scale and the slot
 * map. LoadProfile and RefreshPage then fill the page, and the lighting worker starts.
 * ReadDeviceSettings brings the active on-board profile's light mode and DPI stage into the
 * profile. The key map, macro image, recoil image and settings record are each written in a
 * BeginConfig/EndConfig session, with LinkUp checked before each command. DPI, DPI colour and
 * polling changes are saved and also sent as settings record 0; pointer settings are only saved to
 * the profile.
 */
#include "devices/orvane_mouse_device.h"

#include <algorithm>

#include "devices/first_failure.h"
#include "devices/key_map_codec.h"
#include "devices/macro_image.h"
#include "devices/mouse_light_effects.h"
#include "devices/per_light_effects.h"
#include "devices/reactive_effects.h"
#include "devices/recoil_image.h"
#include "devices/wave_effects.h"
#include "hid/interface_slot.h"
#include "macros/macro_list.h"
#include "panels/key_set_control_ui.h"
#include "panels/shoot_control_ui.h"
#include "platform/logger.h"
#include "ui/color_select_dialog.h"
#include "ui/container_ui.h"
#include "ui/device_key_button_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora {
namespace {

constexpr const char* kTag = "mouse";
// Marks a button that has no slot on the connected mouse; the slot map starts filled with it and
// ReadLayout rebuilds it.
constexpr uint8_t kAbsent = KeyMapCodec::kMouseAbsent;
constexpr std::string_view kSecondRowPrefix = "light_0_";

// Each system word holds two 16-bit values: for example, Pack(3, 0x1234) gives 0x00031234, and
// High and Low of that return 3 and 0x1234. Pack masks both inputs to 16 bits.
uint16_t Low(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFF); }
uint16_t High(uint32_t word) { return static_cast<uint16_t>(word >> 16); }
uint32_t Pack(uint32_t high, uint32_t low) { return (high & 0xFFFF) << 16 | (low & 0xFFFF); }

std::string Numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

// The colour value a light button takes: red | blue << 8 | green << 16.
uint32_t ButtonColour(const LedColour& c) {
    // For example, red 0x10, green 0x20 and blue 0x30 give 0x203010.
    return static_cast<uint32_t>(c.red) | static_cast<uint32_t>(c.blue) << 8 | static_cast<uint32_t>(c.green) << 16;
}

}  // namespace

// The slot map has one entry per mouse button, all absent until a layout is read. Attaching
// profile_ lets the base class load and save this device's profile.
COrvaneMouseDevice::COrvaneMouseDevice() : slot_map_(KeyMapCodec::kMouseButtons, kAbsent) {
    AttachProfileData(&profile_);
    Engine().SetEffects(&MouseLightEffects::Instance());
}

// The workers are stopped here, before this object's members are destroyed.
COrvaneMouseDevice::~COrvaneMouseDevice() { StopWorkers(); }

std::string_view COrvaneMouseDevice::GetClass() const { return "OrvaneMouseDevice"; }

bool COrvaneMouseDevice::IsA(std::string_view kind) const {
    // Matches this class's own name case-insensitively; otherwise the base class decides.
    return UiText::EqualsNoCase(kind, "OrvaneMouseDevice") || COrvaneUSBDevice::IsA(kind);
}

// --- page set-up

void COrvaneMouseDevice::InitPage() { BindPageControls(); }

// second_row_ is reset to LedCount null entries and logo_ is cleared before any lookup. Without a
// page both stay empty, so RefreshLights finds nothing to paint instead of using buttons from an
// earlier page.
void COrvaneMouseDevice::BindPageControls() {
    COrvaneUSBDevice::BindPageControls();
    second_row_.assign(static_cast<size_t>(LedCount()), nullptr);
    logo_ = nullptr;
    if (PageXmlName().empty()) return;
    // The second row ("light_0_" and the light index) and the logo show lights too.
    for (int i = 0; i < LedCount(); ++i)
        second_row_[static_cast<size_t>(i)] =
            dynamic_cast<CDeviceKeyButtonUI*>(FindSubControl(Numbered(kSecondRowPrefix, i)));
    logo_ = dynamic_cast<CDeviceKeyButtonUI*>(FindSubControl("logo"));
    BindKeySetPanel(CKeySetControlUI::kDeviceMouse);
    shoot_panel_ = dynamic_cast<CShootControlUI*>(FindSubControl("ShootControlItem"));
    // The recoil panel takes both the user's and the default data folder.
    if (shoot_panel_) shoot_panel_->Init(UserDataFolder(), DefaultDataFolder());
}

int COrvaneMouseDevice::ApplyProfileLighting() { return ApplyLightingFromProfile(); }

void COrvaneMouseDevice::LoadLightFiles() {
    LoadLightLists(DeviceLightLists::kMacroListFile);
    // The settings record carries each mode position as the code the mode list gives it.
    SetModeCodes(ModeCodesOfList());
}

// A new kind always starts again at entry 0 of the profile.
void COrvaneMouseDevice::SetKindIndex(int index) {
    COrvaneUSBDevice::SetKindIndex(index);
    profile_.SetEntryIndex(0);
    profile_.SetKindIndex(index);
}

// The settings are kept in the base class and in the profile, so a later SaveProfile stores them.
void COrvaneMouseDevice::SetLightSettings(const LightInfo& settings) {
    COrvaneUSBDevice::SetLightSettings(settings);
    profile_.SetLightInfo(settings);
}

// --- link

bool COrvaneMouseDevice::LinkUp() {
    // A wired mouse is always reachable. Through the receiver, a mouse that cannot be reached
    // stops every command sequence below that checks this.
    DeviceTransport& t = CommandTransport();
    if (!t.Wireless()) return true;
    if (t.QueryWirelessLink()) return true;
    LOG_INFO(kTag, "the receiver cannot reach the mouse; nothing more is sent");
    return false;
}

void COrvaneMouseDevice::ReadPowerStatus() { ReadStatusBlock(); }

bool COrvaneMouseDevice::QueryLinkAlive() { return ReceiverLinkAlive(); }

// --- connection

void COrvaneMouseDevice::ConnectDevice() {
    // The layout comes first because it sets dpi_, which ShowDpiControls in RefreshPage uses to
    // turn slider values into DPI. The lighting worker starts only once the page is filled.
    ReadLayout();
    LoadProfile();
    RefreshPage();
    StartWorker(Worker::Lighting);
}

// A reload reads the settings record again and redraws the page, but does not read the layout
// again.
void COrvaneMouseDevice::ReloadFromDevice() {
    ReadDeviceSettings();
    RefreshPage();
}

void COrvaneMouseDevice::ReadLayout() {
    DeviceTransport& t = CommandTransport();
    // A closed or unreachable mouse leaves layout_read_ and all maps as they were.
    if (!t.Opened() || !LinkUp()) return;
    // Marks the layout unread and closes the configuration session. info_, dpi_, the slot mirror
    // and the slot map are only assigned after every read succeeds, so the previous ones remain.
    const auto give_up = [&](const char* what, int result) {
        LOG_WARNING(kTag, "layout not read: %s (%d); the previous map stays", what, result);
        layout_read_ = false;
        t.EndConfig();
    };
    t.BeginConfig();
    DeviceInfoBlock info;
    int result = t.ReadDeviceInfo(info.bytes.data());
    if (result != DeviceTransport::kSuccess) return give_up("information block", result);
    const size_t slots = info.KeySlots();
    // Each slot takes three bytes in the key map block, so 20 slots give a block size of 60.
    if (!info.KeySlotsFit() || !t.SetBlockSize(static_cast<uint16_t>(slots * 3)))
        return give_up("more key slots than a key map holds", static_cast<int>(slots));
    std::array<uint8_t, KeyMapCodec::kMirrorSize> table{};
    result = t.ReadKeyMap(table.data());
    if (result != DeviceTransport::kSuccess) return give_up("key slot table", result);
    t.EndConfig();

    // All layout state is committed together, only after the session ended normally.
    info_ = info;
    dpi_ = DpiScale::FromInfo(info);
    slots_ = slots;
    slot_mirror_ = table;
    // Only the first slots * 3 bytes of the mirror belong to this mouse; they are matched with the
    // program's button numbering through the default button codes.
    slot_map_ = KeyMapCodec::BuildSlotMap(KeyMapCodec::DefaultButtonCodeTable(),
                                          std::span(slot_mirror_.data(), slots * 3), slots, kAbsent);
    layout_read_ = true;
    // Every stage slider is given the range 0 to the sensor's slider maximum.
    for (int i = 0; i < kStages; ++i) {
        if (auto* slider = dynamic_cast<CSliderUI*>(FindSubControl(Numbered("DPI_slider_", i)))) {
            slider->SetMinValue(0);
            slider->SetMaxValue(dpi_.SliderMax());
        }
        // The edit takes digits up to the width of its largest value; what it holds is
        // kept within the sensor's range when it is read.
        if (CControlUI* edit = FindSubControl(Numbered("DPI_edit_", i))) {
            edit->SetAttribute("numberonly", "true");
            // maxchar is the number of digits of EditMax; if that maximum were 26000, the edit
            // would take 5 characters.
            edit->SetAttribute("maxchar", std::to_string(std::to_string(dpi_.EditMax()).size()));
        }
    }
}

// Returns 1 when a record was applied and 0 otherwise. Sync is cleared first, and previous_record_
// takes the last record even when this read then fails.
int COrvaneMouseDevice::ReadDeviceSettings() {
    DeviceTransport& t = CommandTransport();
    t.SetSynced(false);
    previous_record_ = last_record_;
    if (t.Opened()) {
        if (!LinkUp()) return 0;
        uint8_t profile = 0;
        MouseSettingsRecord record;
        // The byte at offset 0 names the active on-board profile; that profile's record is read at
        // its own offset.
        int result = t.ReadSettings(&profile, 1, 0);
        if (result == DeviceTransport::kSuccess)
            result = t.ReadSettings(record.bytes.data(), record.bytes.size(), MouseSettingsRecord::Offset(profile));
        if (result != DeviceTransport::kSuccess) {
            LOG_WARNING(kTag, "settings record not read (%d); the profile keeps its values", result);
            return 0;
        }
        // Byte 0 of the stored record is replaced by the profile number, as WriteDeviceSettings
        // also sends it.
        record.bytes[0] = profile;
        active_profile_ = profile;
        last_raw_ = record;
        have_record_ = true;
    } else if (!have_record_) {
        return 0;
    }
    last_record_ = last_raw_;
    // The mode code in the record is matched against mode_codes_. The current light settings are
    // passed in as well.
    const LightInfo light = last_record_.DecodeLight(mode_codes_, GetLightSettings());
    SetLightSettings(light);
    profile_.SetActiveDpiStage(last_record_.ActiveStage());
    SaveProfile();
    return 1;
}

// --- profile

int COrvaneMouseDevice::LoadProfile() { return LoadKeyedProfile(); }

void COrvaneMouseDevice::ReloadProfile() { ReloadKeyedProfile(); }

// Copies the profile's key list, DPI stages and system words into the page's working copies, which
// the controls then edit.
void COrvaneMouseDevice::TakeProfileRecords() {
    key_list_ = profile_.GetKeyList();
    stages_ = profile_.GetDpiStages();
    system_ = profile_.GetSystemStages();
}

void COrvaneMouseDevice::RefreshPage() {
    LoadLightFiles();
    ShowLightingPanel();
    RefreshKeyLabels();
    RefreshKeyPanel();
    ShowDpiControls();
    ShowPointerControls();
}

// Loaded from the user folder on each call, so macro edits made elsewhere are seen by the next
// write.
MacroList COrvaneMouseDevice::ReadMacroList() const { return MacroList::Load(UserDataFolder()); }

// --- key map, macros, recoil

void COrvaneMouseDevice::StoreKeyList(const std::vector<KeyListEntry>& keys) {
    key_list_ = keys;
    profile_.SetKeyAssignments(key_list_);
}

// When the macro list is unknown, no macro is reported as used.
std::vector<int> COrvaneMouseDevice::CollectUsedMacros() {
    const MacroList list = ReadMacroList();
    if (!list.Known()) return {};
    return KeyMapCodec::CollectUsedMacros(key_list_, slot_map_, kAbsent, list.Size());
}

// Returns kNoReply when the mouse is closed, has no layout or is unreachable. Returns the
// information read's result if that fails, otherwise the first failing command result.
int COrvaneMouseDevice::WriteKeyAssignments(int page, const std::vector<KeyListEntry>& keys) {
    DeviceTransport& t = CommandTransport();
    if (!t.Opened()) return DeviceTransport::kNoReply;
    if (!layout_read_) {
        LOG_WARNING(kTag, "key map not written: the mouse's layout was not read");
        return DeviceTransport::kNoReply;
    }
    if (!LinkUp()) return DeviceTransport::kNoReply;
    DeviceInfoBlock info;
    const int read = t.ReadDeviceInfo(info.bytes.data());
    if (read != DeviceTransport::kSuccess) return read;
    // A changed or oversized slot count also marks the layout unread, so every later
    // layout-dependent write stops until ReadLayout runs again.
    if (info.KeySlots() != slots_ || !info.KeySlotsFit()) {
        LOG_WARNING(kTag, "key map not written: the mouse now reports %u key slots, the layout has %zu",
                    info.KeySlots(), slots_);
        layout_read_ = false;
        return DeviceTransport::kNoReply;
    }
    info_ = info;
    const MacroList list = ReadMacroList();
    // Macro keys go out as macros only when the list is known and the last macro image write
    // succeeded; otherwise the codec gets a macro count of 0 or sends them with default codes.
    const KeyMapCodec::MacroPlan plan{list.Known() ? list.Size() : 0, list.Known() && macros_on_device_};
    // Starts from the mirror read with the layout, so slots that have no key in `keys` keep what
    // the mouse reported.
    const auto out = KeyMapCodec::BuildOutgoingTable(std::span(slot_mirror_.data(), slots_ * 3), slots_, keys,
                                                     slot_map_, kAbsent, plan);
    t.SetBlockSize(static_cast<uint16_t>(out.table.size()));
    // FirstFailure keeps the first non-success result; a lost link between commands ends the
    // sequence with kNoReply.
    FirstFailure first;
    if (!LinkUp()) return DeviceTransport::kNoReply;
    first(t.BeginConfig());
    if (!LinkUp()) return DeviceTransport::kNoReply;
    first(t.WriteKeyMap(out.table.data(), page));
    if (!LinkUp()) return DeviceTransport::kNoReply;
    first(t.EndConfig());
    return first.result;
}

int COrvaneMouseDevice::WriteCurrentKeyAssignments(int page) { return WriteKeyAssignments(page, key_list_); }

int COrvaneMouseDevice::WriteMacros(const std::vector<int>& macros) {
    const MacroList list = ReadMacroList();
    // An unknown list or an empty macro set sends nothing and leaves macros_on_device_ unchanged.
    if (!list.Known() || macros.empty()) return 0;
    if (!layout_read_) {
        macros_on_device_ = false;
        return 0;
    }
    // The image must fit the macro capacity from the last information block read.
    const auto prepared = MacroImage::Prepare(list, macros, info_.MacroCapacity());
    if (!prepared.image) {
        macros_on_device_ = false;
        return prepared.excess > 0 ? prepared.excess : -1;
    }
    DeviceTransport& t = CommandTransport();
    // Cleared before sending, so a closed device, a lost link or a failed command leaves macro
    // keys on their default codes.
    macros_on_device_ = false;
    if (!t.Opened() || !LinkUp()) return 0;
    FirstFailure first;
    first(t.BeginConfig());
    if (!LinkUp()) return -1;
    first(t.WriteMacroData(prepared.image->data(), prepared.image->size()));
    if (!LinkUp()) return -1;
    first(t.EndConfig());
    if (!first.Ok()) {
        LOG_WARNING(kTag, "macro image not written (%d)", first.result);
        return -1;
    }
    // Only a complete session makes the key map send macro keys as macros again.
    macros_on_device_ = true;
    return 0;
}

// Returns kRecoilTooLarge when the patterns do not fit (nothing is sent), kNoReply on a lost link,
// otherwise the first failing result.
int COrvaneMouseDevice::WriteRecoilData() {
    DeviceTransport& t = CommandTransport();
    if (!LinkUp()) return DeviceTransport::kNoReply;
    DeviceInfoBlock info;
    FirstFailure first;
    first(t.ReadDeviceInfo(info.bytes.data()));
    const auto image = RecoilImage::Build(RecoilImage::ReadPatterns(UserDataFolder()));
    if (!image) {
        LOG_WARNING(kTag, "the recoil patterns are too long for the recoil image; nothing sent");
        return kRecoilTooLarge;
    }
    if (!LinkUp()) return DeviceTransport::kNoReply;
    first(t.BeginConfig());
    if (!LinkUp()) return DeviceTransport::kNoReply;
    first(t.WriteBlock56(image->data(), image->size()));
    if (!LinkUp()) return DeviceTransport::kNoReply;
    first(t.EndConfig());
    return first.result;
}

// --- settings record

int COrvaneMouseDevice::WriteDeviceSettings(int record, int profile, int x, int width, int height) {
    MouseSettingsRecord::Inputs in;
    in.profile = static_cast<uint8_t>(std::clamp(profile, 0, 255));
    in.light = profile_.GetLightInfo();
    in.mode_codes = mode_codes_;
    in.polling_option = High(profile_.GetSystemStages()[2]);
    in.stages = profile_.GetDpiStages();
    in.active_stage = profile_.GetActiveDpiStage();
    in.x = x;
    in.width = width;
    in.height = height;
    in.corrections = profile_.GetCorrectInfo();
    const auto built = MouseSettingsRecord::Build(in);
    const auto offset = MouseSettingsRecord::Offset(static_cast<uint8_t>(std::clamp(record, 0, 255)));
    DeviceTransport& t = CommandTransport();
    FirstFailure first;
    if (!LinkUp()) return DeviceTransport::kNoReply;
    first(t.BeginConfig());
    if (!LinkUp()) return DeviceTransport::kNoReply;
    // Only kWriteSize bytes go out, at the offset of record `record`.
    first(t.WriteSettings(built.bytes.data(), MouseSettingsRecord::kWriteSize, offset));
    if (!LinkUp()) return DeviceTransport::kNoReply;
    first(t.EndConfig());
    return first.result;
}

// Record 0 with profile byte 0, x = 1 and the screen size; every DPI, DPI colour and polling
// change ends here.
void COrvaneMouseDevice::WriteSettingsNow() { WriteDeviceSettings(0, 0, 1, ScreenWidth(), ScreenHeight()); }

// --- lights

void COrvaneMouseDevice::RefreshLights() {
    // With lighting control 0 nothing is painted. Otherwise, second-row buttons take the frame's
    // colours for as many lights as both the frame and the row have, and the logo shows kLogoLight
    // only when the frame holds it.
    if (LightingControl() == 0) return;
    const LightFrame& frame = Engine().Frame();
    const size_t count = std::min(frame.count, second_row_.size());
    for (size_t i = 0; i < count; ++i)
        if (CDeviceKeyButtonUI* b = second_row_[i]; b && b->IsVisible())
            b->SetKeyColor(ButtonColour(frame.lights[i]), frame.lights[i].brightness);
    if (logo_ && logo_->IsVisible() && static_cast<size_t>(kLogoLight) < frame.count) {
        const LedColour& c = frame.lights[kLogoLight];
        logo_->SetKeyColor(ButtonColour(c), c.brightness);
    }
    COrvaneUSBDevice::RefreshLights();
}

void COrvaneMouseDevice::PaintLight(int light) {
    if (light < 0 || light >= LedCount()) return;
    std::vector<LightZone> zones = ZoneRecords();
    // The zone list is padded or cut to one record per light.
    zones.resize(static_cast<size_t>(LedCount()));
    const LightInfo settings = GetLightSettings();
    // A black current colour leaves an all-zero zone, so painting black clears the light instead
    // of storing a static black.
    LightZone painted{};
    if (settings.red != 0 || settings.green != 0 || settings.blue != 0)
        painted = LightZone{.mode = PerLightEffects::kStatic,
                            .brightness = settings.light,
                            .red = settings.red,
                            .green = settings.green,
                            .blue = settings.blue,
                            .present = 1};
    LightZone& zone = zones[static_cast<size_t>(light)];
    if (zone == painted) return;  // a drag back over a painted light writes nothing again
    zone = painted;
    profile_.SetLightList(zones);
    SetZoneRecords(std::move(zones));
    SaveProfile();
}

// --- events

void COrvaneMouseDevice::OnDeviceEvent(uint16_t kind, uint16_t usage) {
    // Runs on the event thread. A settings change arms the reload timer, and a click from the
    // cable starts the reactive fade. Usages above kEventSettingsChanged go to the UI thread
    // through PostDeviceEvent; other usages are ignored.
    if (usage == kEventSettingsChanged) {
        ArmTabTimer(kTimerReload, kReloadDelayMs);
    } else if (usage == kEventClick && kind != kKindMouseReceiver) {
        // The cable's clicks set off the reactive fade; through the receiver they mean
        // nothing to the lights.
        TriggerReactiveFade();
    } else if (usage > kEventSettingsChanged) {
        PostDeviceEvent(usage);
    }
}

// The high byte 0x10 reports a profile change and 0x11 a profile with DPI stage. For example,
// 0x1123 gives profile 3 and stage 2, while 0x1005 gives profile 5 and keeps the stage.
void COrvaneMouseDevice::HandleDeviceEvent(uint16_t usage) {
    if (!CommandTransport().Opened()) return;
    const unsigned high = usage >> 8;
    if (high != 0x10 && high != 0x11) return;
    active_profile_ = usage & 0x0F;
    if (high == 0x11)
        last_record_.bytes[MouseSettingsRecord::kActiveStage] = static_cast<uint8_t>((usage >> 4) & 0x0F);
    RefreshPage();
    // The mouse now plays another profile or DPI stage: the page takes it over.
    ArmTabTimer(kTimerReload, kReloadDelayMs);
}

// --- page controls

void COrvaneMouseDevice::SelectFunctionPage(int page) {
    COrvaneUSBDevice::SelectFunctionPage(page);
    if (CControlUI* hint = FindSubControl("device_tishi_info")) hint->SetVisible(false);
}

// The profile's stage is kept within the shown stages: 7 with 5 stages gives 4, and no stages
// gives 0.
int COrvaneMouseDevice::ActiveStage() const {
    const int shown = std::min<int>(static_cast<int>(stages_.size()), kStages);
    if (shown == 0) return 0;
    return std::clamp(profile_.GetActiveDpiStage(), 0, shown - 1);
}

// Only stages that both the profile and the page have are shown. A polling value of
// kPollingOptions or more selects option 0.
void COrvaneMouseDevice::ShowDpiControls() {
    const int active = ActiveStage();
    const int shown = std::min<int>(static_cast<int>(stages_.size()), kStages);
    for (int i = 0; i < shown; ++i) {
        const DpiStage& stage = stages_[static_cast<size_t>(i)];
        const bool is_active = i == active;
        if (CControlUI* layout = FindSubControl(Numbered("DPI_layout_", i))) layout->SetEnabled(stage.enabled != 0);
        if (auto* slider = dynamic_cast<CSliderUI*>(FindSubControl(Numbered("DPI_slider_", i)))) {
            slider->SetValue(stage.dpiX);
            slider->SetThumbImage(is_active ? kActiveThumb : kOtherThumb);
        }
        if (CControlUI* edit = FindSubControl(Numbered("DPI_edit_", i)))
            edit->SetText(std::to_string(dpi_.SliderToDpi(stage.dpiX)));
        if (CControlUI* colour = FindSubControl(Numbered("DPI_color_option_", i)))
            colour->SetBkColor(0xFF000000u | static_cast<uint32_t>(stage.red) << 16 |
                               static_cast<uint32_t>(stage.green) << 8 | stage.blue);
        if (auto* enable = dynamic_cast<COptionUI*>(FindSubControl(Numbered("DPI_enable_check_", i)))) {
            enable->Selected(stage.enabled != 0, false);
            // The active stage's enable box is disabled, so the stage in use cannot be switched
            // off.
            enable->SetEnabled(!is_active);
        }
        if (auto* select = dynamic_cast<COptionUI*>(FindSubControl(Numbered("DPI_select_check_", i))))
            select->Selected(is_active, false);
    }
    const int polling = High(system_[2]);
    if (auto* option = dynamic_cast<COptionUI*>(
            FindSubControl(Numbered("polling_rate_option_", polling < kPollingOptions ? polling : 0))))
        option->Selected(true, false);
}

// Word 0 holds pointer speed (high) and double-click speed (low). Word 1 holds scrolls-page (high)
// and precision (low). Word 2 holds polling (high) and scroll speed (low).
void COrvaneMouseDevice::ShowPointerControls() {
    const auto slider = [this](const char* name, int value) {
        if (auto* s = dynamic_cast<CSliderUI*>(FindSubControl(name))) s->SetValue(value);
    };
    const auto check = [this](const char* name, bool on) {
        if (auto* c = dynamic_cast<COptionUI*>(FindSubControl(name))) c->Selected(on, false);
    };
    slider("pointer_speed_slider", High(system_[0]));
    slider("double_click_slider", Low(system_[0]));
    check("pointer_precision_check", Low(system_[1]) != 0);
    check("scrolls_page_check", High(system_[1]) != 0);
    slider("scroll_speed_slider", Low(system_[2]));
}

// Slider values are clamped to 16 bits before they become each stage's dpiX. The stages are then
// saved and sent as the settings record.
void COrvaneMouseDevice::CommitStages() {
    const int shown = std::min<int>(static_cast<int>(stages_.size()), kStages);
    for (int i = 0; i < shown; ++i)
        if (auto* slider = dynamic_cast<CSliderUI*>(FindSubControl(Numbered("DPI_slider_", i))))
            stages_[static_cast<size_t>(i)].dpiX = static_cast<uint16_t>(std::clamp(slider->GetValue(), 0, 0xFFFF));
    profile_.SetDpiStages(stages_);
    SaveProfile();
    WriteSettingsNow();
}

// An index outside the shown stages is ignored.
void COrvaneMouseDevice::OnDpiSelect(int stage) {
    if (stage < 0 || stage >= std::min<int>(static_cast<int>(stages_.size()), kStages)) return;
    profile_.SetActiveDpiStage(stage);
    ShowDpiControls();
    CommitStages();
}

void COrvaneMouseDevice::OnDpiEnable(int stage) {
    const int shown = std::min<int>(static_cast<int>(stages_.size()), kStages);
    if (stage < 0 || stage >= shown) return;
    const auto* box = dynamic_cast<COptionUI*>(FindSubControl(Numbered("DPI_enable_check_", stage)));
    if (!box) return;
    stages_[static_cast<size_t>(stage)].enabled = box->IsSelected() ? 1 : 0;
    if (CControlUI* layout = FindSubControl(Numbered("DPI_layout_", stage))) layout->SetEnabled(box->IsSelected());
    // At least one stage stays on: the last box still selected cannot be cleared.
    std::vector<COptionUI*> selected;
    for (int i = 0; i < shown; ++i)
        if (auto* b = dynamic_cast<COptionUI*>(FindSubControl(Numbered("DPI_enable_check_", i))); b && b->IsSelected())
            selected.push_back(b);
    const int active = ActiveStage();
    for (int i = 0; i < shown; ++i)
        if (auto* b = dynamic_cast<COptionUI*>(FindSubControl(Numbered("DPI_enable_check_", i))))
            b->SetEnabled(i != active && !(selected.size() <= 1 && b->IsSelected()));
    CommitStages();
}

// The edit follows the slider first, then the stages are committed. OnDpiSliderMoving alone only
// updates the text while the slider is dragged.
void COrvaneMouseDevice::OnDpiSlider(int stage) {
    if (stage < 0 || stage >= kStages) return;
    OnDpiSliderMoving(stage);
    CommitStages();
}

void COrvaneMouseDevice::OnDpiSliderMoving(int stage) {
    const auto* slider = dynamic_cast<CSliderUI*>(FindSubControl(Numbered("DPI_slider_", stage)));
    CControlUI* edit = FindSubControl(Numbered("DPI_edit_", stage));
    if (slider && edit) edit->SetText(std::to_string(dpi_.SliderToDpi(slider->GetValue())));
}

void COrvaneMouseDevice::OnDpiEdit(int stage) {
    auto* slider = dynamic_cast<CSliderUI*>(FindSubControl(Numbered("DPI_slider_", stage)));
    CControlUI* edit = FindSubControl(Numbered("DPI_edit_", stage));
    if (!slider || !edit || stage >= kStages) return;
    // The edit's text is turned into a slider value, and the edit is rewritten from that value, so
    // text outside the sensor's range is replaced by the nearest DPI the slider holds.
    const int value = dpi_.TextToSlider(edit->GetText());
    slider->SetValue(value);
    edit->SetText(std::to_string(dpi_.SliderToDpi(value)));
    CommitStages();
}

void COrvaneMouseDevice::OnDpiColour(int stage, CWindowWnd* owner, int dpi) {
    // Only one colour dialog at a time; a result other than 1 leaves everything unchanged.
    if (stage < 0 || stage >= kStages || CColorSelectDialog::IsOpen()) return;
    CControlUI* option = FindSubControl(Numbered("DPI_color_option_", stage));
    if (!option) return;
    const ColorSelectResult chosen = CColorSelectDialog::Show(owner, dpi, option->GetBkColor() & 0xFFFFFFu);
    if (chosen.result != 1) return;
    const uint32_t c = chosen.colour & 0xFFFFFFu;
    option->SetBkColor(0xFF000000u | c);
    // A stage beyond the list grows it, so the colour has a stage record to go into.
    if (stages_.size() < static_cast<size_t>(stage + 1)) stages_.resize(static_cast<size_t>(stage + 1));
    DpiStage& s = stages_[static_cast<size_t>(stage)];
    // 0xRRGGBB is split into bytes, for example 0x12AB34 gives red 0x12, green 0xAB and blue 0x34.
    s.red = static_cast<uint8_t>(c >> 16);
    s.green = static_cast<uint8_t>((c >> 8) & 0xFF);
    s.blue = static_cast<uint8_t>(c & 0xFF);
    profile_.SetDpiStages(stages_);
    SaveProfile();
    WriteSettingsNow();
}

void COrvaneMouseDevice::OnPollingRateOption(int option) {
    if (option < 0 || option >= kPollingOptions) return;
    // The option goes into the high half and the scroll speed is kept: option 2 with low 0x0005
    // gives 0x00020005.
    system_[2] = Pack(static_cast<uint32_t>(option), Low(system_[2]));
    profile_.SetSystemStages(system_);
    SaveProfile();
    WriteSettingsNow();
}

// Each half comes from its control, or keeps its current value when the control is missing. The
// words are saved but not sent to the mouse.
void COrvaneMouseDevice::OnPointerSetting() {
    const auto slider = [this](const char* name, uint16_t current) -> uint32_t {
        const auto* s = dynamic_cast<CSliderUI*>(FindSubControl(name));
        return s ? static_cast<uint32_t>(std::clamp(s->GetValue(), 0, 0xFFFF)) : current;
    };
    const auto check = [this](const char* name, uint16_t current) -> uint32_t {
        const auto* c = dynamic_cast<COptionUI*>(FindSubControl(name));
        return c ? (c->IsSelected() ? 1u : 0u) : current;
    };
    system_[0] = Pack(slider("pointer_speed_slider", High(system_[0])), slider("double_click_slider", Low(system_[0])));
    system_[1] = Pack(check("scrolls_page_check", High(system_[1])), check("pointer_precision_check", Low(system_[1])));
    system_[2] = Pack(High(system_[2]), slider("scroll_speed_slider", Low(system_[2])));
    profile_.SetSystemStages(system_);
    SaveProfile();
}

void COrvaneMouseDevice::OnSettingsTab(int tab) {
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(FindSubControl("mouse_device_seting_switch"))) tabs->SelectItem(tab);
}

// --- light effects

void COrvaneMouseDevice::RenderExtra1() { Engine().RenderNow(&WaveEffects::MouseGroups, Now()); }

// Renders one step of the ripple effect.
void COrvaneMouseDevice::RenderExtra2() { Engine().RenderNow(&ReactiveEffects::MouseRipple, Now()); }

void COrvaneMouseDevice::RenderExtra3() { Engine().RenderNow(&ReactiveEffects::MouseFade, Now()); }

// Returns what the engine's Trigger reports.
bool COrvaneMouseDevice::TriggerReactiveFade() { return Engine().Trigger(); }

}  // namespace lumora
