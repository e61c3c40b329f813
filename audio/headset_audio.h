#pragma once
// The headset's audio settings through its configuration library: microphone and
// monitor volume and mute, the voice changer and the equaliser. The headset page
// owns one per connected headset, made at connect with the backend AudioBackends
// chose, and calls it from the UI thread only; it shows what View() holds and keeps
// its profile's values wherever the view has none.
//
// Start() runs the audio start-up: init, the two endpoints (microphone: flow 1,
// type 2; playback: flow 0, state 1, type 1, else 12, 7, 4), their feature answers,
// the defaults written for properties that cannot be read, then every value read.
// A side without its endpoint is absent and nothing is ever called on it; without a
// library nothing is called at all.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_config_library.h"
#include "audio/audio_properties.h"

namespace lumora {

class HeadsetAudio {
public:
    static constexpr int kCustomEqType = 13;
    static constexpr std::string_view kInitFailedMessage = "ConfLibInit called failed!";
    static constexpr std::string_view kFeatureFailedMessage = "UpdateAPOAvailable failed!";

    using Bands = std::array<int32_t, AudioProperties::kEqBands>;

    enum class Control { kMicVolume, kMicMute, kMonitorVolume, kMonitorMute, kVoiceChanger, kEqualiser };
    enum class Availability {
        kAvailable,
        kUnsupported,  // this backend cannot do it (disabled, with a tooltip saying so)
        kAbsent,       // no library, or no endpoint for that side (disabled)
    };
    enum class Result {
        kDone,
        kFailed,       // the library refused the write
        kUnavailable,  // nothing was called: no library, side absent or unsupported
    };

    // One volume: the microphone, or the monitor (sidetone).
    struct Level {
        std::optional<double> max, min, step, gain;  // shown with FormatLevel
        std::optional<int> slider;                    // 0 to 100
        std::optional<bool> on;                       // the switch: on = not muted
    };
    // Fields 0, 4 and 6 of the "GetSupportFeature" answer.
    using Features = std::array<int32_t, 3>;

    struct View {
        bool library = false;  // false: "library missing"
        bool microphone = false, playback = false, monitor = false;
        Level mic, monitor_level;
        std::optional<bool> magic_enable;
        std::optional<int> magic_type;  // voice number, 1 and up
        std::optional<Features> mic_features, playback_features;
    };

    struct Equaliser {
        int type = 0;           // preset 1 to 12, or kCustomEqType
        int custom_index = -1;  // the selected custom entry, -1 none
        Bands bands{};          // always all ten: read from the headset, else as the profile gave them
    };

    // A null library means the library is missing.
    explicit HeadsetAudio(std::unique_ptr<AudioConfigLibrary> library);
    ~HeadsetAudio();
    HeadsetAudio(const HeadsetAudio&) = delete;
    HeadsetAudio& operator=(const HeadsetAudio&) = delete;

    // The audio start-up; returns the messages to show, each once.
    std::vector<std::string> Start();
    // Reads every value again (a failed read keeps what the view had).
    void ReadAll();

    const View& Current() const { return view_; }
    Availability Available(Control control) const;

    // Slider moved: writes position / 100 as a float, then reads the gain shown.
    Result SetMicVolume(int slider);
    Result SetMonitorVolume(int slider);
    // Writes the mute; the switch shown follows the value read back.
    Result SetMicMute(bool muted);
    Result SetMonitorMute(bool muted);
    // Switching on also turns the echo off.
    Result SetVoiceChanger(bool on);
    // Voice 1 and up; 0 is no choice and is ignored (kUnavailable).
    Result ChooseVoice(int voice);

    // The profile's equaliser at load; the bands read from the headset replace these.
    void LoadEqualiser(int type, int custom_index, const Bands& bands);
    // A preset or custom entry chosen: equaliser on, then the ten bands in order.
    Result ApplyEqualiser(int type, int custom_index, const Bands& bands);
    // One band moved: the equaliser becomes custom with no entry selected, keeping the
    // other nine bands as they stand, then the band is written.
    Result MoveBand(size_t band, int32_t value);
    const Equaliser& CurrentEqualiser() const { return eq_; }

    // 0.29 is slider 29: rounded, within 0 to 100.
    static int SliderFromScalar(double scalar);
    // "%.2f", as the gains and ranges are shown.
    static std::string FormatLevel(double value);

private:
    struct Call {
        const AudioEndpoint* endpoint = nullptr;  // null: that side is absent
        std::u16string_view name;
        std::span<const int32_t> parameter;  // empty: none
    };

    void ChooseEndpoints();
    void ReadFeatures(std::vector<std::string>& messages);
    void ApplyDefaults();
    void ReadLevel(bool monitor);
    const AudioEndpoint* EndpointFor(std::u16string_view name) const;
    // The property's answer as text; nothing when absent or refused.
    std::optional<std::string> ReadText(const Call& call, std::span<std::byte> buffer);
    std::optional<double> ReadNumber(std::u16string_view name);
    std::optional<int32_t> ReadInteger(std::u16string_view name);
    int32_t Write(std::u16string_view name, uint32_t raw);
    int32_t WriteInteger(std::u16string_view name, int32_t value);
    Result SetVolume(bool monitor, int slider);
    Result SetMute(bool monitor, bool muted);
    void Note(std::u16string_view name, int32_t result);
    bool Unsupported(AudioPropertyGroup group) const;

    std::unique_ptr<AudioConfigLibrary> library_;
    std::optional<AudioEndpoint> mic_endpoint_, playback_endpoint_;
    View view_;
    Equaliser eq_;
    bool eq_enabled_ = false;  // "Enable_EQ_GFX" known to be 1
    std::array<bool, kAudioPropertyGroups> unsupported_{};
    alignas(4) std::array<std::byte, AudioConfigLibrary::kValueBytes> value_{};
    alignas(4) std::array<std::byte, AudioConfigLibrary::kParameterBytes> parameter_{};
    alignas(4) std::array<std::byte, AudioConfigLibrary::kFeatureBytes> feature_{};
};

}  // namespace lumora
