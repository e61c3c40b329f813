#pragma once
// The emulated headset's audio chip, as its configuration library presents it: endpoints
// per flow, every property with its value, answers as text the way the library writes
// them ("%f" for volumes, "%d" for switches and bands), and a log of every write. The
// demo's headset owns one (the emulator's dump shows it); tests shape it: endpoints of
// other types, a property missing, no monitor, an init failure, the library missing,
// answers the library should never give.
//
// Thread-safe: the UI thread calls it through EmulatedConfLibrary while the bus thread
// dumps it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_config_library.h"
#include "audio/audio_properties.h"

namespace lumora {

class EmulatedAudioDevice {
public:
    static constexpr int32_t kMicEndpointId = 0x20;
    static constexpr int32_t kPlaybackEndpointId = 0x10;
    static constexpr size_t kLogLimit = 256;  // the oldest writes go first

    struct WriteRecord {
        int32_t endpoint_id = 0;
        std::string name;
        uint32_t raw = 0;                // the 32-bit value as passed
        std::vector<int32_t> parameter;  // the first three integers, when one was passed
        int32_t result = 0;
        // "mic VolumeScalarControl = 0.370000 [-1,0,0] ok"
        std::string Text() const;
    };

    // A fresh headset: one microphone (flow 1, type 2) and one playback endpoint (flow 0,
    // type 1, active), monitor present, every property present.
    EmulatedAudioDevice();

    // --- shaping (tests, `lumora-ctl sim audio`) ---
    void SetEndpoints(int32_t flow, std::vector<AudioEndpoint> endpoints);
    // False when the library does not know the name.
    bool SetPresent(std::string_view name, bool present);
    // The monitor's properties ("GetAAMaxVol" … "AAMuteControl") present or missing.
    void SetMonitor(bool present);
    void SetInitFails(bool fails);
    // False: the headset's audio library is missing (no backend at connect).
    void SetLibraryPresent(bool present);
    // Unplugged: no endpoints, every property call fails.
    void SetPlugged(bool plugged);
    // The next reads of the property answer exactly this text (any length, even longer
    // than the buffer); nothing restores the normal answer.
    bool SetAnswer(std::string_view name, std::optional<std::string> text);
    // Sets a value as the user would elsewhere (volume in 0..1, switch, band); false for
    // an unknown name, a read-only property or a value outside its range.
    bool SetValue(std::string_view name, double value);
    // Back to a fresh headset (the write log is kept).
    void Reset();

    // --- the library's calls ---
    int32_t ConfLibInit();
    int32_t CreateDeviceList();
    int32_t GetDeviceCount(int32_t flow, int32_t* count);
    int32_t GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint);
    int32_t PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name, std::span<std::byte> value,
                            std::span<const std::byte> parameter, AudioConfigLibrary::Direction direction);

    // --- inspection ---
    bool LibraryPresent() const;
    // The text a read of the property on its side would answer now; nothing when missing.
    std::optional<std::string> Answer(std::string_view name, AudioSide side = AudioSide::kMicrophone) const;
    std::vector<WriteRecord> Writes() const;
    uint64_t WriteCount() const;
    void ClearWrites();
    // Readable state for the emulator's dump.
    std::string Describe() const;

private:
    struct Level {
        double min, max, step, scalar;
    };
    struct Value {
        AudioValueKind kind = AudioValueKind::kInteger;
        bool present = true;
        int32_t integer = 0;
        std::optional<std::string> answer;  // shaped answer
    };
    using Key = std::pair<AudioSide, std::string>;

    void ResetLocked();
    std::optional<AudioSide> SideOfLocked(const AudioEndpoint& endpoint) const;
    std::optional<std::string> AnswerLocked(const Key& key) const;
    Level* LevelFor(std::string_view name);
    const Level* LevelFor(std::string_view name) const;
    static bool ParameterMatches(std::string_view name, std::span<const std::byte> parameter);

    mutable std::mutex mutex_;
    std::vector<AudioEndpoint> endpoints_[2];  // by flow
    std::map<Key, Value> values_;
    Level mic_{}, monitor_{};
    bool init_fails_ = false;
    bool library_present_ = true;
    bool plugged_ = true;
    bool list_created_ = false;
    bool initialised_ = false;
    std::deque<WriteRecord> writes_;
    uint64_t write_count_ = 0;
};

}  // namespace lumora
