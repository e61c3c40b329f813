#pragma once
// The four audio colour styles and which one is selected, as "AudioLightInfo" of
// "AudioFile.json" holds them: "nAudioStyle" (0..3), "nStyleName1".."nStyleName4"
// and "nStyleR0", "nStyleG0", "nStyleB0" .. "nStyleB3" (0..9). Read from an untrusted
// file: a missing member or one of the wrong type reads as 0 or empty text, and a
// number outside its range is clamped into it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <json/json.h>

#include "lighting/audio_records.h"
#include "lighting/audio_style.h"

namespace lumora {

class AudioStyleSet {
public:
    static constexpr std::size_t kStyles = 4;
    // What an emptied name becomes (styles 1 to 4).
    static constexpr std::array<std::string_view, kStyles> kDefaultNames = {"第一组", "第二组", "第三组", "第四组"};

    static AudioStyleSet FromJson(const Json::Value& audioLightInfo);
    // Writes every member; other members of the object stay.
    void WriteTo(Json::Value& audioLightInfo) const;

    std::uint8_t Selected() const { return selected_; }
    const AudioStyle& Style(std::size_t index) const { return styles_.at(index); }
    // The selected style's colour as the helper takes it.
    AudioRecords::Colour SelectedColour() const;
    // The selected style's colour as lights show it: each level × 255 / 9 (red, green, blue).
    std::array<std::uint8_t, 3> SelectedLightColour() const;

    // Edits; indexes and levels outside their ranges are clamped.
    void Select(std::size_t index);
    // component 0 red, 1 green, 2 blue of the selected style.
    void SetLevel(std::size_t component, int level);
    // An empty name becomes the style's default name; returns the name kept.
    const std::string& SetName(std::size_t index, std::string name);

    bool operator==(const AudioStyleSet&) const = default;

private:
    std::uint8_t selected_ = 0;
    std::array<AudioStyle, kStyles> styles_{};
};

}  // namespace lumora
