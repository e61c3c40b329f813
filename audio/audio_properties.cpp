/*
 * Holds the single constant table of the library's 32 property names, each with its side, value
 * kind and routing group. Find scans it linearly by UTF-16 name, All hands it out as a span, and
 * EqSlider indexes into it by position, so the order of the rows matters.
 */
#include "audio/audio_properties.h"

#include <array>

namespace lumora {
namespace {

using K = AudioValueKind;
using G = AudioPropertyGroup;
constexpr AudioSide M = AudioSide::kMicrophone;
constexpr AudioSide P = AudioSide::kPlayback;

// Each name is written once and gives both forms: u##name pastes the u prefix onto the literal for
// the UTF-16 name, and the plain literal is the ASCII one, so the two cannot drift apart.
#define LUMORA_PROPERTY(name, side, kind, group) {u##name, name, side, kind, group}

constexpr std::array<AudioProperty, 32> kProperties = {{
    LUMORA_PROPERTY("GetMaxVol", M, K::kFloat, G::kMicRange),
    LUMORA_PROPERTY("GetMinVol", M, K::kFloat, G::kMicRange),
    LUMORA_PROPERTY("GetVolStep", M, K::kFloat, G::kMicRange),
    LUMORA_PROPERTY("VolumeControl", M, K::kFloat, G::kMicGain),
    LUMORA_PROPERTY("VolumeScalarControl", M, K::kFloat, G::kMicVolume),
    LUMORA_PROPERTY("MuteControl", M, K::kInteger, G::kMicMute),
    LUMORA_PROPERTY("GetAAMaxVol", M, K::kFloat, G::kMonitorRange),
    LUMORA_PROPERTY("GetAAMinVol", M, K::kFloat, G::kMonitorRange),
    LUMORA_PROPERTY("GetAAVolStep", M, K::kFloat, G::kMonitorRange),
    LUMORA_PROPERTY("AAVolumeControl", M, K::kFloat, G::kMonitorGain),
    LUMORA_PROPERTY("AAVolumeScalarControl", M, K::kFloat, G::kMonitorVolume),
    LUMORA_PROPERTY("AAMuteControl", M, K::kInteger, G::kMonitorMute),
    LUMORA_PROPERTY("Enable_MAGICVOICE", M, K::kInteger, G::kVoiceChanger),
    LUMORA_PROPERTY("MagicVoice_Selection", M, K::kInteger, G::kVoiceChanger),
    LUMORA_PROPERTY("Enable_MICECHO", M, K::kInteger, G::kEcho),
    LUMORA_PROPERTY("Enable_ENC_LFX", M, K::kInteger, G::kNoiseCancel),
    LUMORA_PROPERTY("Enable_EQ_GFX", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider1", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider2", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider3", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider4", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider5", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider6", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider7", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider8", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider9", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("EQ_Slider10", P, K::kInteger, G::kEqualiser),
    LUMORA_PROPERTY("Enable_RFX_GFX", P, K::kInteger, G::kRoomEffect),
    LUMORA_PROPERTY("RFX_ENVIRONMENT", P, K::kInteger, G::kRoomEffect),
    LUMORA_PROPERTY("RFX_ROOMSIZE", P, K::kInteger, G::kRoomEffect),
    LUMORA_PROPERTY("VirtualSurroundEffectControl", P, K::kInteger, G::kSurround),
    // Asked of both endpoints; the side here is the first one asked.
    LUMORA_PROPERTY("GetSupportFeature", M, K::kText, G::kFeatures),
}};

#undef LUMORA_PROPERTY

// Row of "EQ_Slider1", with seventeen rows before it, so band b maps to row 17 + b (band 9 is row
// 26, "EQ_Slider10"). Adding or moving rows above it breaks EqSlider.
constexpr size_t kFirstEqSlider = 17;

}  // namespace

const AudioProperty* AudioProperties::Find(std::u16string_view name) {
    // Names are compared whole, so a prefix or a name with an extra unit does not match.
    for (const AudioProperty& property : kProperties)
        if (property.name == name) return &property;
    return nullptr;
}

std::span<const AudioProperty> AudioProperties::All() { return kProperties; }

std::u16string_view AudioProperties::EqSlider(size_t band) {
    // Band 10 or more gives an empty view instead of reading past the sliders.
    return band < kEqBands ? kProperties[kFirstEqSlider + band].name : std::u16string_view();
}

std::string AudioProperties::Ascii(std::u16string_view name) {
    std::string out;
    // Units outside 0x20 to 0x7E, such as control characters or surrogates, become '?'. The result
    // is capped at 63 characters, one less than the 64-unit name limit.
    for (char16_t unit : name.substr(0, 63)) out += unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?';
    return out;
}

}  // namespace lumora
