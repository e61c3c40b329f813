#pragma once
// The headset's page (13 ear-cup LEDs) and its model: the lighting bytes of its settings
// record over HID, its power status, and its audio settings through the audio library
// AudioBackends chooses for it when it connects (HeadsetAudio): microphone and monitor
// volume and switch, voice changer and equaliser with the named custom equalisers. Its
// light effects are HeadsetLightEffects and its frames go out as ear-cup output reports.
//
// UI thread: every operation here, including every call of the audio library. The
// library for a headset is chosen and started in ConnectDevice; until then, and where it
// cannot serve a control, the panels show the profile's values with those controls
// disabled. The lighting thread is the base's.
//
// Connecting reads the headset's settings record before anything is written, so the
// bytes that go back as read are the headset's own; a record is never written before
// one was read.

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_backends.h"
#include "audio/headset_audio.h"
#include "devices/headset_settings_record.h"
#include "devices/orvane_usb_device.h"
#include "profiles/hs6533_profiledata.h"

namespace lumora {

class CMagicControlUI;
class CVoice6533ControlUI;

class COrvaneHS6533Device : public COrvaneUSBDevice {
public:
    // Entries of the profile's `SystemSetStages`.
    enum Stage : size_t {
        kMagicEnable = 0,
        kMagicType,
        kEqType,
        kCustomEqIndex,
        kMicInSelect,
        kMicInValue,
        kMicMonitorSelect,
        kMicMonitorValue,
    };
    // Text identifiers of the equaliser panel's notes.
    static constexpr std::string_view kNameTaken = "eq_name_taken";
    static constexpr std::string_view kTooManyNames = "eq_too_many";

    COrvaneHS6533Device();
    // Stops the workers while the whole object still stands.
    ~COrvaneHS6533Device() override;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    void InitPage() override;
    int ApplyProfileLighting() override;
    // Device information, the settings record, the profile, the audio library and its
    // start-up, the page, the lighting thread; then the audio start-up's messages.
    void ConnectDevice() override;
    // Reads the settings record; after a failed read the record read before stays.
    void ReloadFromDevice() override;
    // The status block to the power panel as the keyboard reads it (ReadStatusBlock).
    void ReadPowerStatus() override;
    // The profile's lighting, audio values, equaliser bands and custom names. With the
    // audio library running, the profile's equaliser is applied to the headset.
    int LoadProfile() override;
    void RefreshPage() override;
    // The default profile's values into the current profile.
    void ReloadProfile() override;
    // The 21 bytes of the record at 64 × record; the first failing result, else 1.
    int WriteDeviceSettings(int record, int profile, int x, int width, int height) override;
    // The light lists, and the codes the record carries for each mode position.
    void LoadLightFiles() override;
    // Over as many ring entries as the headset has lights.
    void LightHeldKeys() override;
    // As the base, and the profile data starts again at its first entry and learns the kind index.
    void SetKindIndex(int index) override;
    // As the base, and the profile data keeps the settings too.
    void SetLightSettings(const LightInfo& settings) override;
    void BindPageControls() override;
    // Wave, orbit and twin orbit.
    void RenderExtra1() override;
    void RenderExtra2() override;
    void RenderExtra3() override;

    // --- the panels' operations (the main window routes the controls here)
    void OnMicVolume();          // "6533_MicIn_slider"
    void OnMicSwitch();          // "6533_MicIn_option"
    void OnMonitorVolume();      // "6533_MicMoniter_slider"
    void OnMonitorSwitch();      // "6533_MicMoniter_option"
    void OnVoiceChangerSwitch();  // "magic_enable_option"
    void OnVoiceChoice(int voice);  // "magic_option_" n
    void OnBandMoved(int band);  // "6533_eq_hz_slider_" n
    void OnEqualiserOption(int type);  // "6533_eq_option_" n: a preset 1 to 12, 13 the custom one
    void OnCustomEqualiserChosen();    // "custom_eq_name_combo"
    void OnSaveCustomEqualiser();      // "hs_EQ_btn_save"
    void OnDeleteCustomEqualiser();    // "hs_EQ_btn_delete"

    // Where the audio backends are looked for (tests: a fake sysfs, no plug-in).
    void SetAudioOptions(AudioBackends::Options options) { audio_options_ = std::move(options); }
    // Null until the headset connected.
    HeadsetAudio* Audio() const { return audio_.get(); }
    AudioBackends::Kind AudioKind() const { return audio_kind_; }
    const HeadsetStages& Stages() const { return stages_; }
    const std::vector<std::string>& CustomNames() const { return custom_names_; }
    const HeadsetSettingsRecord& SettingsMirror() const { return record_; }
    CHs6533Profiledata& Profile() { return profile_; }
    CVoice6533ControlUI* VoicePanel() const { return voice_; }
    CMagicControlUI* MagicPanel() const { return magic_; }

protected:
    // The frame as the twelve ear-cup reports, back to back.
    size_t EncodeFrame(const LightFrame& frame, uint8_t* out, size_t capacity) override;
    // Each report with SetOutputReport on the command interface; false when one failed.
    bool SendFrame(const uint8_t* bytes, size_t length) override;

private:
    // The codes the mode positions go out as.
    // Reads the record; a result code of the transport (1 done).
    int ReadSettingsRecord();
    void StartAudio();
    void ShowAudio();
    void ShowAvailability();
    // The profile's bands of an equaliser type, or of a custom entry for type 13.
    HeadsetAudio::Bands ProfileBands(int type, int custom_index);
    void StoreStages();
    void SetLevel(bool monitor);
    void SetSwitch(bool monitor);
    void ShowMessages(const std::vector<std::string>& messages);
    HeadsetAudio::Availability AvailabilityOf(HeadsetAudio::Control control) const;

    CHs6533Profiledata profile_;
    HeadsetSettingsRecord record_;
    bool record_read_ = false;  // since the last connect
    std::vector<int32_t> mode_codes_;  // the headset's code of each mode position
    HeadsetStages stages_{};
    HeadsetAudio::Bands bands_{};  // the profile's bands of the current equaliser
    std::vector<std::string> custom_names_;
    AudioBackends::Options audio_options_ = AudioBackends::DefaultOptions();
    std::unique_ptr<HeadsetAudio> audio_;
    AudioBackends::Kind audio_kind_ = AudioBackends::Kind::kNone;
    CVoice6533ControlUI* voice_ = nullptr;
    CMagicControlUI* magic_ = nullptr;
};

}  // namespace lumora
