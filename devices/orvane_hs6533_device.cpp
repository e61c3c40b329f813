/*
 * Runs an audio headset's device page. On connect it reads the headset's settings record and loads
 * the profile. It then starts an audio library chosen by the headset's HID path and fills the
 * voice and voice-changer panels. Light settings go into the record and the profile together, and
 * a write sends the headset's record as read with the page's lighting laid over it. Audio handlers
 * ask the library first and store a value in the profile's stage list only when the library
 * reports it done. Afterwards the panels are redrawn from the library's view, with profile values
 * where the library gives none.
 */
#include "devices/orvane_hs6533_device.h"

#include <algorithm>

#include "devices/ear_cup_reports.h"
#include "devices/headset_light_effects.h"
#include "devices/magic_control_ui.h"
#include "devices/reactive_effects.h"
#include "devices/voice6533_control_ui.h"
#include "devices/wave_effects.h"
#include "platform/logger.h"
#include "ui/msg_wnd.h"
#include "ui/paint_manager_ui.h"

namespace lumora {
namespace {

constexpr const char* kTag = "headset";
constexpr std::string_view kMessageTitle = "audio_message_title";
using Availability = HeadsetAudio::Availability;
using Control = HeadsetAudio::Control;

// This rejects a new equaliser name that differs from an existing one only by case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) { return UiText::EqualsNoCase(a, b); }

}  // namespace

// Registers this headset's profile data with the base device and gives its light engine the
// headset effect set.
COrvaneHS6533Device::COrvaneHS6533Device() {
    AttachProfileData(&profile_);
    Engine().SetEffects(&HeadsetLightEffects::Instance());
}

// Stopping the workers here means none is still running when this class's members are destroyed.
COrvaneHS6533Device::~COrvaneHS6533Device() { StopWorkers(); }

std::string_view COrvaneHS6533Device::GetClass() const { return "OrvaneHS6533Device"; }

bool COrvaneHS6533Device::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "OrvaneHS6533Device") || COrvaneUSBDevice::IsA(kind);
}

void COrvaneHS6533Device::InitPage() { BindPageControls(); }

void COrvaneHS6533Device::BindPageControls() {
    COrvaneUSBDevice::BindPageControls();
    voice_ = dynamic_cast<CVoice6533ControlUI*>(FindSubControl("Voice6533ControlItem"));
    magic_ = dynamic_cast<CMagicControlUI*>(FindSubControl("MagicControlItem"));
    // The warning is given only when the page has an XML layout. When both panels are missing,
    // only the microphone and equaliser panel is named.
    if (!PageXmlName().empty() && (!voice_ || !magic_))
        LOG_WARNING(kTag, "the headset page lacks its %s panel", voice_ ? "voice changer" : "microphone and equaliser");
}

// The light settings reach the record through SetLightSettings.
int COrvaneHS6533Device::ApplyProfileLighting() { return ApplyLightingFromProfile(); }

// --- the device

void COrvaneHS6533Device::ConnectDevice() {
    COrvaneUSBDevice::ConnectDevice();
    // The previous headset's library goes before anything is loaded for this one.
    audio_.reset();
    // Cleared so WriteDeviceSettings knows this headset's record has not been read yet.
    record_read_ = false;
    // The mode codes translate the record that is read next.
    LoadLightFiles();
    ReadSettingsRecord();
    // The profile is loaded after the record but before audio starts, so StartAudio sees the
    // profile's equaliser type, index and bands.
    LoadProfile();
    StartAudio();
    // Messages from starting the library are held back and shown only after the page is refreshed
    // and the power status is read.
    const std::vector<std::string> messages = audio_ ? audio_->Start() : std::vector<std::string>{};
    RefreshPage();
    ReadPowerStatus();
    StartWorker(Worker::Lighting);
    ShowMessages(messages);
}

int COrvaneHS6533Device::ReadSettingsRecord() {
    uint8_t profile = 0;
    std::array<uint8_t, HeadsetSettingsRecord::kWindow> window{};
    // On failure both record_ and record_read_ keep their previous values.
    const int result = ReadRecordWindow(profile, window, &HeadsetSettingsRecord::ReadOffset, "settings record");
    if (result != DeviceTransport::kSuccess) return result;
    // The mode codes just loaded by LoadLightFiles translate the record's mode byte.
    record_ = HeadsetSettingsRecord::FromDevice(profile, window, mode_codes_);
    record_read_ = true;
    return result;
}

void COrvaneHS6533Device::ReloadFromDevice() { ReadSettingsRecord(); }

void COrvaneHS6533Device::ReadPowerStatus() { ReadStatusBlock(); }

// The profile, x, width and height arguments are ignored; only the record index chooses the write
// offset.
int COrvaneHS6533Device::WriteDeviceSettings(int record, int /*profile*/, int /*x*/, int /*width*/, int /*height*/) {
    // The lighting bytes are the page's; the rest are the headset's as read.
    return WriteRecordAsRead(
        record_read_, [this] { return ReadSettingsRecord(); },
        [this](bool) {
            // The page's current light settings are laid over the record just before it is
            // encoded.
            record_.ApplyLight(GetLightSettings());
            const HeadsetSettingsRecord::Bytes bytes = record_.ToDevice(mode_codes_);
            return std::vector<uint8_t>(bytes.begin(), bytes.end());
        },
        HeadsetSettingsRecord::WriteOffset(record), "settings record");
}

// --- the profile

HeadsetAudio::Bands COrvaneHS6533Device::ProfileBands(int type, int custom_index) {
    // The custom type reads the custom entry at custom_index; any other type reads that type's
    // preset values.
    const std::vector<int32_t> values =
        type == CHs6533Profiledata::kCustomEqType ? profile_.GetCustomEqValues(custom_index) : profile_.GetEqValues(type);
    HeadsetAudio::Bands bands{};
    // A custom equaliser with no entry keeps the bands it has.
    if (values.size() != bands.size()) return bands_;
    std::copy(values.begin(), values.end(), bands.begin());
    return bands;
}

int COrvaneHS6533Device::LoadProfile() {
    if (COrvaneUSBDevice::LoadProfile() == 0) ApplyProfileLighting();  // no profile: the defaults of nothing
    stages_ = profile_.GetSystemSetStages();
    // The bands are refreshed after stages_ because the equaliser type and index come from the new
    // stages.
    bands_ = ProfileBands(stages_[kEqType], stages_[kCustomEqIndex]);
    custom_names_ = profile_.GetCustomEqNames();
    // Another profile chosen while the headset runs: its equaliser is what the user asked for.
    if (audio_ && AvailabilityOf(Control::kEqualiser) == Availability::kAvailable)
        audio_->ApplyEqualiser(stages_[kEqType], stages_[kCustomEqIndex], bands_);
    return 1;
}

void COrvaneHS6533Device::ReloadProfile() {
    // Reloads the default profile entry, applies its lighting and saves it before LoadProfile
    // reads the stages and equaliser back.
    profile_.LoadEntry(DefaultProfilePath());
    ApplyProfileLighting();
    SaveProfile();
    LoadProfile();
    RefreshPage();
}

// Writes the stage list into the profile and saves it; the audio handlers call this after changing
// stages_.
void COrvaneHS6533Device::StoreStages() {
    profile_.SetSystemSetStages(stages_);
    SaveProfile();
}

// --- lights

size_t COrvaneHS6533Device::EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) {
    // All ear-cup reports are built first. Nothing is written, and 0 is returned, unless the
    // buffer can hold all of them.
    const EarCupReports::Frame reports = EarCupReports::Build(frame);
    if (capacity < sizeof reports) return 0;
    size_t n = 0;
    for (const EarCupReports::Report& report : reports) {
        std::copy(report.begin(), report.end(), out + n);
        n += report.size();
    }
    return n;
}

bool COrvaneHS6533Device::SendFrame(const uint8_t* bytes, size_t length) {
    bool ok = true;
    HidDevice& record = CommandTransport().Primary();
    // Each whole report is sent in turn, and a trailing partial report is not sent. The send comes
    // before `&& ok`, so a failed report does not stop the later ones.
    for (size_t at = 0; at + EarCupReports::kReportSize <= length; at += EarCupReports::kReportSize)
        ok = record.SetOutputReport(bytes + at, EarCupReports::kReportSize, DeviceTransport::kWiredTimeoutMs) && ok;
    return ok;
}

void COrvaneHS6533Device::LoadLightFiles() {
    LoadLightLists(DeviceLightLists::kPadMacroListFile);
    // The mode codes come from the list just loaded, so they are renewed whenever the light lists
    // are reloaded.
    mode_codes_ = ModeCodesOfList();
}

void COrvaneHS6533Device::LightHeldKeys() { Engine().LightHeldKeys(static_cast<size_t>(LedCount())); }

void COrvaneHS6533Device::SetKindIndex(int index) {
    COrvaneUSBDevice::SetKindIndex(index);
    // The profile's entry index is reset to 0 before its kind index is set.
    profile_.SetEntryIndex(0);
    profile_.SetKindIndex(index);
}

void COrvaneHS6533Device::SetLightSettings(const LightInfo& settings) {
    COrvaneUSBDevice::SetLightSettings(settings);
    profile_.SetLightInfo(settings);
    // The record is kept in step, so the next write sends these light settings.
    record_.ApplyLight(settings);
}

// --- audio

void COrvaneHS6533Device::StartAudio() {
    const std::string path = CommandTransport().Primary().Path();
    // The audio library is chosen by the HID path of the command transport's primary device.
    AudioBackends::Choice choice = AudioBackends::ForHeadset(path, audio_options_);
    audio_kind_ = choice.kind;
    LOG_INFO(kTag, "audio library of %s: %.*s %s", path.c_str(),
             static_cast<int>(AudioBackends::KindName(choice.kind).size()), AudioBackends::KindName(choice.kind).data(),
             choice.detail.c_str());
    // A new HeadsetAudio replaces any previous one and starts with the profile's equaliser type,
    // entry and bands.
    audio_ = std::make_unique<HeadsetAudio>(std::move(choice.library));
    audio_->LoadEqualiser(stages_[kEqType], stages_[kCustomEqIndex], bands_);
}

Availability COrvaneHS6533Device::AvailabilityOf(Control control) const {
    return audio_ ? audio_->Available(control) : Availability::kAbsent;
}

void COrvaneHS6533Device::ShowMessages(const std::vector<std::string>& messages) {
    // Without a paint window the messages are only logged.
    CWindowWnd* window = GetManager() ? GetManager()->GetPaintWindow() : nullptr;
    for (const std::string& message : messages) {
        LOG_WARNING(kTag, "%s", message.c_str());
        if (window) CMsgWnd::ShowMessage(window, kMessageTitle, message);
    }
}

void COrvaneHS6533Device::RefreshPage() {
    // The light lists are reloaded on every refresh, which also renews mode_codes_.
    LoadLightFiles();
    ShowLightingPanel();
    ShowAudio();
}

// What the panels show: the headset's values where the library gave them, the profile's
// everywhere else.
void COrvaneHS6533Device::ShowAudio() {
    const HeadsetAudio::View none{};
    // A default view stands in when no library runs, so the sliders, switches and voice changer
    // fall back to the profile's stages.
    const HeadsetAudio::View& view = audio_ ? audio_->Current() : none;
    if (voice_) {
        for (const bool monitor : {false, true}) {
            const HeadsetAudio::Level& level = monitor ? view.monitor_level : view.mic;
            CVoice6533ControlUI::LevelShown shown;
            // A slider value or switch state that the library did not report comes from the stage
            // list.
            shown.slider = level.slider.value_or(stages_[monitor ? kMicMonitorValue : kMicInValue]);
            shown.on = level.on.value_or(stages_[monitor ? kMicMonitorSelect : kMicInSelect] != 0);
            shown.gain = level.gain;
            shown.min = level.min;
            shown.max = level.max;
            shown.step = level.step;
            voice_->ShowLevel(monitor, shown);
        }
        int type = stages_[kEqType];
        int custom = stages_[kCustomEqIndex];
        HeadsetAudio::Bands bands = bands_;
        // While a library runs, the equaliser shown is the library's current one, not the stage
        // list's.
        if (audio_) {
            const HeadsetAudio::Equaliser& eq = audio_->CurrentEqualiser();
            type = eq.type;
            custom = eq.custom_index;
            bands = eq.bands;
        }
        voice_->ShowEqualiser(type, custom_names_, custom, bands);
    }
    if (magic_)
        magic_->ShowVoiceChanger(view.magic_enable.value_or(stages_[kMagicEnable] != 0),
                                 view.magic_type.value_or(stages_[kMagicType]));
    ShowAvailability();
}

void COrvaneHS6533Device::ShowAvailability() {
    if (voice_) {
        for (const bool monitor : {false, true}) {
            voice_->ShowAvailability(CVoice6533ControlUI::LevelControl(monitor, "slider"),
                                     AvailabilityOf(monitor ? Control::kMonitorVolume : Control::kMicVolume));
            voice_->ShowAvailability(CVoice6533ControlUI::LevelControl(monitor, "option"),
                                     AvailabilityOf(monitor ? Control::kMonitorMute : Control::kMicMute));
        }
        const Availability eq = AvailabilityOf(Control::kEqualiser);
        // Equaliser options 1 through the custom type, every band slider and the four custom-name
        // controls all follow the equaliser's availability.
        for (int type = 1; type <= CVoice6533ControlUI::kCustomType; ++type)
            voice_->ShowAvailability(CVoice6533ControlUI::EqOption(type), eq);
        for (size_t band = 0; band < HeadsetAudio::Bands{}.size(); ++band)
            voice_->ShowAvailability(CVoice6533ControlUI::BandSlider(band), eq);
        for (const char* name : {"custom_eq_name_combo", "custom_eq_name_edit", "hs_EQ_btn_save", "hs_EQ_btn_delete"})
            voice_->ShowAvailability(name, eq);
        const int type = audio_ ? audio_->CurrentEqualiser().type : stages_[kEqType];
        // The custom-name controls are enabled only for the custom type, and only when the
        // equaliser is available.
        if (eq == Availability::kAvailable) voice_->EnableCustomNames(type == CHs6533Profiledata::kCustomEqType);
    }
    if (magic_) magic_->ShowVoicesAvailability(AvailabilityOf(Control::kVoiceChanger));
}

void COrvaneHS6533Device::SetLevel(bool monitor) {
    if (!voice_ || !audio_) return;
    const int slider = voice_->LevelSlider(monitor);
    // The slider value reaches the stage list only when the library reports kDone.
    const HeadsetAudio::Result result = monitor ? audio_->SetMonitorVolume(slider) : audio_->SetMicVolume(slider);
    if (result == HeadsetAudio::Result::kDone) {
        stages_[monitor ? kMicMonitorValue : kMicInValue] = slider;
        StoreStages();
    } else {
        LOG_WARNING(kTag, "%s volume not set", monitor ? "monitor" : "microphone");
    }
    ShowAudio();  // the gain read back, or the value the headset still has
}

void COrvaneHS6533Device::SetSwitch(bool monitor) {
    if (!voice_ || !audio_) return;
    const bool on = voice_->LevelSwitch(monitor);
    // The panel's switch means unmuted, so mute is sent as its inverse.
    const HeadsetAudio::Result result = monitor ? audio_->SetMonitorMute(!on) : audio_->SetMicMute(!on);
    // The switch shows what the headset says now.
    const std::optional<bool> now = monitor ? audio_->Current().monitor_level.on : audio_->Current().mic.on;
    // The state stored is the one read back from the library, and nothing is stored when the
    // library reports no state.
    if (result == HeadsetAudio::Result::kDone && now) {
        stages_[monitor ? kMicMonitorSelect : kMicInSelect] = *now ? 1 : 0;
        StoreStages();
    }
    ShowAudio();
}

void COrvaneHS6533Device::OnMicVolume() { SetLevel(false); }
void COrvaneHS6533Device::OnMonitorVolume() { SetLevel(true); }
void COrvaneHS6533Device::OnMicSwitch() { SetSwitch(false); }
void COrvaneHS6533Device::OnMonitorSwitch() { SetSwitch(true); }

void COrvaneHS6533Device::OnVoiceChangerSwitch() {
    if (!magic_ || !audio_) return;
    const bool on = magic_->SwitchOn();
    if (audio_->SetVoiceChanger(on) == HeadsetAudio::Result::kDone) {
        stages_[kMagicEnable] = on ? 1 : 0;
        StoreStages();
    }
    ShowAudio();
}

void COrvaneHS6533Device::OnVoiceChoice(int voice) {
    // Voice numbers of 0 or below are ignored.
    if (!magic_ || !audio_ || voice <= 0) return;
    if (audio_->ChooseVoice(voice) == HeadsetAudio::Result::kDone) {
        stages_[kMagicType] = voice;
        StoreStages();
    }
    ShowAudio();
}

void COrvaneHS6533Device::OnBandMoved(int band) {
    // The band index is checked against the band count before the slider array is indexed.
    if (!voice_ || !audio_ || band < 0 || static_cast<size_t>(band) >= HeadsetAudio::Bands{}.size()) return;
    const int value = voice_->Bands()[static_cast<size_t>(band)];
    const HeadsetAudio::Result result = audio_->MoveBand(static_cast<size_t>(band), value);
    // Only kUnavailable stops here; any other result takes the library's equaliser as the stored
    // one.
    if (result == HeadsetAudio::Result::kUnavailable) {
        ShowAudio();
        return;
    }
    // The equaliser is custom now, with no entry of its own until one is saved.
    const HeadsetAudio::Equaliser& eq = audio_->CurrentEqualiser();
    stages_[kEqType] = eq.type;
    stages_[kCustomEqIndex] = eq.custom_index;
    bands_ = eq.bands;
    StoreStages();
    ShowAudio();
}

void COrvaneHS6533Device::OnEqualiserOption(int type) {
    if (!voice_ || !audio_ || type < 1 || type > CHs6533Profiledata::kCustomEqType) return;
    int custom = stages_[kCustomEqIndex];
    HeadsetAudio::Bands bands{};
    if (type == CHs6533Profiledata::kCustomEqType) {
        // An index outside the custom list becomes −1, meaning no entry is chosen.
        if (custom < 0 || custom >= static_cast<int>(custom_names_.size())) custom = -1;
        // Without a chosen entry the bands stay as they are; they become a new entry when saved.
        bands = custom >= 0 ? ProfileBands(type, custom) : audio_->CurrentEqualiser().bands;
    } else {
        bands = ProfileBands(type, custom);
    }
    // On kUnavailable nothing is stored, and the panels show the library's state again.
    if (audio_->ApplyEqualiser(type, custom, bands) == HeadsetAudio::Result::kUnavailable) {
        ShowAudio();
        return;
    }
    stages_[kEqType] = type;
    stages_[kCustomEqIndex] = custom;
    bands_ = bands;
    StoreStages();
    ShowAudio();
}

void COrvaneHS6533Device::OnCustomEqualiserChosen() {
    if (!voice_ || !audio_) return;
    const int custom = voice_->SelectedCustom();
    // A selection outside the custom list does nothing, not even a redraw.
    if (custom < 0 || custom >= static_cast<int>(custom_names_.size())) return;
    const HeadsetAudio::Bands bands = ProfileBands(CHs6533Profiledata::kCustomEqType, custom);
    if (audio_->ApplyEqualiser(CHs6533Profiledata::kCustomEqType, custom, bands) ==
        HeadsetAudio::Result::kUnavailable) {
        ShowAudio();
        return;
    }
    stages_[kEqType] = CHs6533Profiledata::kCustomEqType;
    stages_[kCustomEqIndex] = custom;
    bands_ = bands;
    StoreStages();
    ShowAudio();
}

void COrvaneHS6533Device::OnSaveCustomEqualiser() {
    if (!voice_) return;
    const std::string name = voice_->TypedName();
    const HeadsetAudio::Bands bands = voice_->Bands();
    EqBands values{};
    std::copy(bands.begin(), bands.end(), values.begin());
    // Any earlier note is cleared before the checks that may set a new one.
    voice_->ShowNote({});
    // With no name typed, the bands go into the selected entry only; the stage list and the
    // library are left as they are.
    if (name.empty()) {
        // The selected entry takes the bands as they stand.
        const int custom = voice_->SelectedCustom();
        if (custom < 0 || custom >= static_cast<int>(custom_names_.size())) return;
        profile_.SetCustomEqValues(custom, values);
        SaveProfile();
        return;
    }
    // Names must be unique ignoring case, so "Bass" is refused when "bass" exists.
    if (std::any_of(custom_names_.begin(), custom_names_.end(),
                    [&](const std::string& existing) { return SameNameIgnoringCase(existing, name); })) {
        voice_->ShowNote(kNameTaken);
        return;
    }
    // No new entry is added once the list holds kMaxCustomEqualisers names.
    if (static_cast<int>(custom_names_.size()) >= CHs6533Profiledata::kMaxCustomEqualisers) {
        voice_->ShowNote(kTooManyNames);
        return;
    }
    custom_names_.push_back(name);
    // The new entry takes the last index: the third name saved gets index 2.
    const int custom = static_cast<int>(custom_names_.size()) - 1;
    profile_.SetCustomEqNames(custom_names_);
    profile_.SetCustomEqValues(custom, values);
    stages_[kEqType] = CHs6533Profiledata::kCustomEqType;
    stages_[kCustomEqIndex] = custom;
    bands_ = bands;
    // The library is loaded with the new entry, so its equaliser matches the selection shown.
    if (audio_) audio_->LoadEqualiser(stages_[kEqType], custom, bands);
    voice_->ClearTypedName();
    StoreStages();
    ShowAudio();
}

void COrvaneHS6533Device::OnDeleteCustomEqualiser() {
    if (!voice_) return;
    const int custom = voice_->SelectedCustom();
    if (custom < 0 || custom >= static_cast<int>(custom_names_.size())) return;
    // The name list and the profile's entries are removed at the same index, so they stay aligned.
    custom_names_.erase(custom_names_.begin() + custom);
    profile_.RemoveCustomEq(custom);
    // The equaliser keeps playing what it has; only the entry's place goes.
    int& selected = stages_[kCustomEqIndex];
    // The stored index follows the shift. With entry 3 selected, deleting entry 1 leaves 2, and
    // deleting the selected entry leaves −1.
    if (selected == custom) selected = -1;
    else if (selected > custom) --selected;
    // The library gets back its own bands, so only the entry index it holds changes.
    if (audio_) audio_->LoadEqualiser(stages_[kEqType], selected, audio_->CurrentEqualiser().bands);
    voice_->ShowNote({});
    StoreStages();
    ShowAudio();
}

// Renders a frame at once with the headset wave effect at the current time.
void COrvaneHS6533Device::RenderExtra1() { Engine().RenderNow(&WaveEffects::HeadsetLights, Now()); }

void COrvaneHS6533Device::RenderExtra2() { Engine().RenderNow(&ReactiveEffects::HeadsetOrbit, Now()); }

// The twin orbit differs only by the marks its mode put on the ring.
void COrvaneHS6533Device::RenderExtra3() { Engine().RenderNow(&ReactiveEffects::HeadsetOrbit, Now()); }

}  // namespace lumora
