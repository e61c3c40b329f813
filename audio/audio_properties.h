#pragma once
// The library's property names and what each one is: the endpoint it lives on, the
// kind of value it reads and writes, and the group that routes it to a backend's
// provider (the mixer serves the microphone and monitor groups; the equaliser, room
// effect, surround and voice changer are host effects that a mixer cannot serve).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

enum class AudioSide { kMicrophone, kPlayback };
enum class AudioValueKind { kInteger, kFloat, kText };
enum class AudioPropertyGroup {
    kMicRange,       // "GetMaxVol", "GetMinVol", "GetVolStep"
    kMicGain,        // "VolumeControl"
    kMicVolume,      // "VolumeScalarControl"
    kMicMute,        // "MuteControl"
    kMonitorRange,   // "GetAAMaxVol", "GetAAMinVol", "GetAAVolStep"
    kMonitorGain,    // "AAVolumeControl"
    kMonitorVolume,  // "AAVolumeScalarControl"
    kMonitorMute,    // "AAMuteControl"
    kVoiceChanger,   // "Enable_MAGICVOICE", "MagicVoice_Selection"
    kEcho,           // "Enable_MICECHO"
    kNoiseCancel,    // "Enable_ENC_LFX"
    kEqualiser,      // "Enable_EQ_GFX", "EQ_Slider1" to "EQ_Slider10"
    kRoomEffect,     // "Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE"
    kSurround,       // "VirtualSurroundEffectControl"
    kFeatures,       // "GetSupportFeature"
};
inline constexpr size_t kAudioPropertyGroups = static_cast<size_t>(AudioPropertyGroup::kFeatures) + 1;

struct AudioProperty {
    std::u16string_view name;
    std::string_view ascii;  // the same name for logs and dumps
    AudioSide side;
    AudioValueKind kind;
    AudioPropertyGroup group;
};

class AudioProperties {
public:
    static constexpr size_t kEqBands = 10;

    // Null for a name the library does not have.
    static const AudioProperty* Find(std::u16string_view name);
    static std::span<const AudioProperty> All();
    // "EQ_Slider1" to "EQ_Slider10" for band 0 to 9.
    static std::u16string_view EqSlider(size_t band);
    // Printable form of any name: non-ASCII units as '?', at most 63 units.
    static std::string Ascii(std::u16string_view name);
};

}  // namespace lumora
