/*
 * Converts the four styles and the selection between a JSON "AudioLightInfo" object and
 * AudioStyleSet, and edits them. Every value that enters, from JSON or from an edit, is clamped
 * into its range, so the selection always indexes styles_ and each level stays within 0..9.
 */
#include "lighting/audio_style_set.h"

#include <algorithm>

#include "profiles/json_fields.h"

namespace lumora {

namespace {

constexpr const char* kSelected = "nAudioStyle";
constexpr std::array<char, 3> kComponents = {'R', 'G', 'B'};

// Names count from 1 and levels from 0: style index 0 gives "nStyleName1" but "nStyleR0".
std::string NameKey(std::size_t index) { return "nStyleName" + std::to_string(index + 1); }

std::string LevelKey(std::size_t index, std::size_t component) {
    return std::string("nStyle") + kComponents[component] + std::to_string(index);
}

template <typename T>
T Clamp(std::int64_t value, std::int64_t high) {
    // Clamps in 64 bits before narrowing, so 300 with high 9 becomes 9 rather than wrapping in the
    // 8-bit result, and -3 becomes 0.
    return static_cast<T>(std::clamp<std::int64_t>(value, 0, high));
}

}  // namespace

AudioStyleSet AudioStyleSet::FromJson(const Json::Value& info) {
    AudioStyleSet set;
    set.selected_ = Clamp<std::uint8_t>(JsonFields::Integer(JsonFields::Member(info, kSelected)), kStyles - 1);
    for (std::size_t i = 0; i < kStyles; ++i) {
        set.styles_[i].name = JsonFields::String(info, NameKey(i).c_str());
        for (std::size_t c = 0; c < kComponents.size(); ++c)
            set.styles_[i].colour[c] = Clamp<std::uint8_t>(
                JsonFields::Integer(JsonFields::Member(info, LevelKey(i, c).c_str())), AudioStyle::kMaxLevel);
    }
    return set;
}

void AudioStyleSet::WriteTo(Json::Value& info) const {
    JsonFields::Field(info, kSelected) = Json::Value(static_cast<int>(selected_));
    for (std::size_t i = 0; i < kStyles; ++i) {
        JsonFields::Field(info, NameKey(i).c_str()) = Json::Value(styles_[i].name);
        for (std::size_t c = 0; c < kComponents.size(); ++c)
            JsonFields::Field(info, LevelKey(i, c).c_str()) = Json::Value(static_cast<int>(styles_[i].colour[c]));
    }
}

AudioRecords::Colour AudioStyleSet::SelectedColour() const {
    const auto& colour = styles_[selected_].colour;
    return {colour[0], colour[1], colour[2]};
}

std::array<std::uint8_t, 3> AudioStyleSet::SelectedLightColour() const {
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>(std::min<int>(styles_[selected_].colour[i], AudioStyle::kMaxLevel) * 255 /
                                           AudioStyle::kMaxLevel);
    return rgb;
}

// An index past the end selects the last style, so 7 selects 3.
void AudioStyleSet::Select(std::size_t index) { selected_ = static_cast<std::uint8_t>(std::min(index, kStyles - 1)); }

void AudioStyleSet::SetLevel(std::size_t component, int level) {
    if (component >= kComponents.size()) return;
    styles_[selected_].colour[component] = Clamp<std::uint8_t>(level, AudioStyle::kMaxLevel);
}

const std::string& AudioStyleSet::SetName(std::size_t index, std::string name) {
    index = std::min(index, kStyles - 1);
    // The default name is chosen by the clamped index, so an empty name for index 9 becomes the
    // fourth default.
    styles_[index].name = name.empty() ? std::string(kDefaultNames[index]) : std::move(name);
    return styles_[index].name;
}

}  // namespace lumora
