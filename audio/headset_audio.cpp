/*
 * Drives the headset's audio settings through an AudioConfigLibrary. Start resets the view,
 * initialises the library, picks one capture and one playback endpoint, reads each endpoint's
 * feature answer, writes 0 to default properties it cannot read, then reads levels, voice and
 * bands into view_ and eq_. The setters check Available, write through Write or WriteInteger and
 * update view_ or eq_ as the result allows. Reads and writes pass the scratch buffers value_,
 * parameter_ and feature_ and report each library result to Note, whose per-group flags make
 * Available answer kUnsupported. Start must run before the setters, since the endpoints and view_
 * come from it.
 */
#include "audio/headset_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/property_text.h"
#include "platform/logger.h"

namespace lumora {
namespace {

using Lib = AudioConfigLibrary;

// Chosen by ParameterOf: microphone level calls carry the single integer -1, monitor level calls
// 0, the surround effect three integers.
constexpr int32_t kMicChannel[] = {-1};
constexpr int32_t kMonitorChannel[] = {0};
constexpr int32_t kSurroundParameter[] = {4, -1, 0};
// A library that claims more endpoints than this is not believed.
constexpr int32_t kMaxEndpoints = 64;
// Tried in this order: the first type that has an active endpoint wins, even when an endpoint of a
// later type comes earlier in the library's list.
constexpr int32_t kPlaybackTypes[] = {1, 12, 7, 4};
constexpr int32_t kMicrophoneType = 2;
constexpr int32_t kActiveState = 1;
// An answer needs at least 7 fields; the integers at the positions in kFeatureIndexes fill
// Features in that order.
constexpr size_t kFeatureFields = 7;
constexpr size_t kFeatureIndexes[] = {0, 4, 6};

// Every other name gets an empty span, so ReadText and Write then pass no parameter at all rather
// than zeroed bytes.
std::span<const int32_t> ParameterOf(std::u16string_view name) {
    if (name == u"VolumeControl" || name == u"VolumeScalarControl") return kMicChannel;
    if (name == u"AAVolumeControl" || name == u"AAVolumeScalarControl") return kMonitorChannel;
    if (name == u"VirtualSurroundEffectControl") return kSurroundParameter;
    return {};
}

// The six names of one level, so ReadLevel, SetVolume and SetMute serve the microphone and the
// monitor with one code path.
struct LevelNames {
    std::u16string_view max, min, step, gain, scalar, mute;
};
constexpr LevelNames kMicNames = {u"GetMaxVol",     u"GetMinVol",           u"GetVolStep",
                                  u"VolumeControl", u"VolumeScalarControl", u"MuteControl"};
constexpr LevelNames kMonitorNames = {u"GetAAMaxVol",     u"GetAAMinVol",           u"GetAAVolStep",
                                      u"AAVolumeControl", u"AAVolumeScalarControl", u"AAMuteControl"};

// Read in this order at start-up; each one that cannot be read gets 0 written. The
// headphone surround switch is the playback endpoint's surround effect.
constexpr std::u16string_view kDefaults[] = {
    u"VirtualSurroundEffectControl", u"Enable_ENC_LFX", u"VolumeControl", u"Enable_EQ_GFX",
    u"EQ_Slider1", u"EQ_Slider2", u"EQ_Slider3", u"EQ_Slider4", u"EQ_Slider5", u"EQ_Slider6", u"EQ_Slider7",
    u"EQ_Slider8", u"EQ_Slider9", u"EQ_Slider10", u"Enable_RFX_GFX", u"RFX_ENVIRONMENT", u"RFX_ROOMSIZE",
    u"MuteControl", u"VolumeScalarControl", u"AAVolumeControl", u"AAMuteControl", u"AAVolumeScalarControl",
    u"Enable_MAGICVOICE", u"MagicVoice_Selection",
};

// The same failure seen on both endpoints, such as an unusable feature answer, yields one message.
void AddOnce(std::vector<std::string>& messages, std::string_view message) {
    if (std::find(messages.begin(), messages.end(), message) == messages.end()) messages.emplace_back(message);
}

}  // namespace

HeadsetAudio::HeadsetAudio(std::unique_ptr<AudioConfigLibrary> library) : library_(std::move(library)) {}

HeadsetAudio::~HeadsetAudio() = default;

// Everything is cleared first, so a repeated Start does not keep endpoints or flags from before;
// without a library the view stays all false and every control reports kAbsent.
std::vector<std::string> HeadsetAudio::Start() {
    view_ = View{};
    mic_endpoint_.reset();
    playback_endpoint_.reset();
    unsupported_.fill(false);
    eq_enabled_ = false;
    std::vector<std::string> messages;
    if (!library_) {
        LOG_INFO("audio", "no audio library: the audio settings stay as the profile has them");
        return messages;
    }
    view_.library = true;
    // An init failure is reported, but start-up goes on: the list is still created and endpoints
    // still looked for.
    if (const int32_t result = library_->ConfLibInit(); result != Lib::kOk) {
        LOG_WARNING("audio", "ConfLibInit failed (%d)", result);
        AddOnce(messages, kInitFailedMessage);
    }
    library_->CreateDeviceList();
    ChooseEndpoints();
    // Features come before defaults, and defaults before ReadAll, so ReadAll shows the values the
    // defaults just wrote.
    ReadFeatures(messages);
    ApplyDefaults();
    ReadAll();
    return messages;
}

void HeadsetAudio::ChooseEndpoints() {
    // A failed or non-positive count gives an empty list; a count above 64 is cut to 64; indexes
    // whose GetDeviceById fails are skipped, so the list can be shorter than the count.
    auto list = [this](int32_t flow) {
        std::vector<AudioEndpoint> endpoints;
        int32_t count = 0;
        if (library_->GetDeviceCount(flow, &count) != Lib::kOk || count <= 0) return endpoints;
        if (count > kMaxEndpoints) {
            LOG_WARNING("audio", "flow %d: %d endpoints claimed, looking at the first %d", flow, count, kMaxEndpoints);
            count = kMaxEndpoints;
        }
        for (int32_t i = 0; i < count; ++i) {
            AudioEndpoint endpoint{};
            if (library_->GetDeviceById(flow, i, &endpoint) == Lib::kOk) endpoints.push_back(endpoint);
        }
        return endpoints;
    };
    // The microphone is the first capture endpoint of the microphone type; unlike playback, its
    // state is not checked.
    for (const AudioEndpoint& e : list(Lib::kCapture))
        if (e.type == kMicrophoneType) {
            mic_endpoint_ = e;
            break;
        }
    const std::vector<AudioEndpoint> playback = list(Lib::kPlayback);
    for (int32_t type : kPlaybackTypes) {
        const auto it = std::find_if(playback.begin(), playback.end(),
                                     [type](const AudioEndpoint& e) { return e.state == kActiveState && e.type == type; });
        if (it != playback.end()) {
            playback_endpoint_ = *it;
            break;
        }
    }
    view_.microphone = mic_endpoint_.has_value();
    view_.playback = playback_endpoint_.has_value();
    if (!view_.microphone) LOG_INFO("audio", "no microphone endpoint: microphone and monitor are absent");
    if (!view_.playback) LOG_INFO("audio", "no playback endpoint: the equaliser is absent");
}

void HeadsetAudio::ReadFeatures(std::vector<std::string>& messages) {
    // Microphone first, then playback; both share feature_, zeroed before each read.
    for (const bool mic : {true, false}) {
        const AudioEndpoint* endpoint = mic ? (mic_endpoint_ ? &*mic_endpoint_ : nullptr)
                                            : (playback_endpoint_ ? &*playback_endpoint_ : nullptr);
        if (!endpoint) continue;
        feature_.fill(std::byte{0});
        const auto text = ReadText({endpoint, u"GetSupportFeature", {}}, feature_);
        // A failed read leaves that side's features as the reset in Start left them, with no
        // message.
        if (!text) continue;
        const auto fields = PropertyText::SplitFields(*text);
        Features features{};
        bool ok = fields.size() >= kFeatureFields;
        for (size_t i = 0; ok && i < features.size(); ++i) {
            const auto value = PropertyText::ParseInteger(fields[kFeatureIndexes[i]]);
            ok = value.has_value();
            if (ok) features[i] = *value;
        }
        // Too few fields or a non-integer at any chosen position rejects the whole answer, not
        // just that field.
        if (!ok) {
            LOG_WARNING("audio", "unusable feature answer \"%s\"", text->c_str());
            AddOnce(messages, kFeatureFailedMessage);
            continue;
        }
        (mic ? view_.mic_features : view_.playback_features) = features;
    }
}

void HeadsetAudio::ApplyDefaults() {
    for (std::u16string_view name : kDefaults) {
        const AudioEndpoint* endpoint = EndpointFor(name);
        // A property whose endpoint was not chosen is neither read nor written; without a playback
        // endpoint the equaliser sliders stay untouched.
        if (!endpoint) continue;
        const auto text = ReadText({endpoint, name, ParameterOf(name)}, value_);
        if (text) {
            // Only an answer of exactly 1 marks the equaliser enabled; 0 or an unparsable answer
            // leaves it off.
            if (name == u"Enable_EQ_GFX") eq_enabled_ = PropertyText::ParseInteger(*text) == 1;
            continue;
        }
        // When the failed read above answered kUnsupported, Note has already flagged the group;
        // any other failure gets 0 written.
        if (Unsupported(AudioProperties::Find(name)->group)) continue;  // a write would be refused too
        WriteInteger(name, 0);
    }
}

void HeadsetAudio::ReadAll() {
    if (!library_) return;
    value_.fill(std::byte{0});
    parameter_.fill(std::byte{0});
    feature_.fill(std::byte{0});
    if (view_.microphone) {
        ReadLevel(false);
        ReadLevel(true);
        if (const auto on = ReadInteger(u"Enable_MAGICVOICE")) view_.magic_enable = *on != 0;
        // The library counts voices from 0 and the view from 1: an answer of 0 becomes 1; negative
        // answers and INT32_MAX are skipped so the +1 cannot overflow.
        if (const auto selection = ReadInteger(u"MagicVoice_Selection"); selection && *selection >= 0 &&
                                                                         *selection < INT32_MAX)
            view_.magic_type = *selection + 1;
    }
    // A band whose read fails keeps the value eq_ already had, for example from LoadEqualiser.
    if (view_.playback)
        for (size_t band = 0; band < eq_.bands.size(); ++band)
            if (const auto value = ReadInteger(AudioProperties::EqSlider(band))) eq_.bands[band] = *value;
}

// Each field is replaced only when its own read parses; otherwise the earlier value stays.
void HeadsetAudio::ReadLevel(bool monitor) {
    const LevelNames& n = monitor ? kMonitorNames : kMicNames;
    Level& level = monitor ? view_.monitor_level : view_.mic;
    const auto max = ReadNumber(n.max);
    if (monitor) {
        // A headset without sidetone answers no monitor range: its controls are left alone.
        view_.monitor = max.has_value();
        if (!view_.monitor) return;
    }
    if (max) level.max = max;
    if (const auto v = ReadNumber(n.min)) level.min = v;
    if (const auto v = ReadNumber(n.step)) level.step = v;
    if (const auto v = ReadNumber(n.gain)) level.gain = v;
    // The switch is on when the mute property reads 0.
    if (const auto v = ReadInteger(n.mute)) level.on = *v == 0;
    // A scalar of 0.37 shows as slider 37.
    if (const auto v = ReadNumber(n.scalar)) level.slider = SliderFromScalar(*v);
}

// kAbsent without a library or endpoint, and for the monitor also without a monitor range;
// kUnsupported while Note's flag for the group is set, which a later successful call of that group
// clears.
HeadsetAudio::Availability HeadsetAudio::Available(Control control) const {
    if (!view_.library) return Availability::kAbsent;
    bool present = false;
    AudioPropertyGroup group = AudioPropertyGroup::kMicVolume;
    switch (control) {
        case Control::kMicVolume:
            present = view_.microphone;
            group = AudioPropertyGroup::kMicVolume;
            break;
        case Control::kMicMute:
            present = view_.microphone;
            group = AudioPropertyGroup::kMicMute;
            break;
        case Control::kMonitorVolume:
            present = view_.microphone && view_.monitor;
            group = AudioPropertyGroup::kMonitorVolume;
            break;
        case Control::kMonitorMute:
            present = view_.microphone && view_.monitor;
            group = AudioPropertyGroup::kMonitorMute;
            break;
        case Control::kVoiceChanger:
            present = view_.microphone;
            group = AudioPropertyGroup::kVoiceChanger;
            break;
        case Control::kEqualiser:
            present = view_.playback;
            group = AudioPropertyGroup::kEqualiser;
            break;
    }
    if (!present) return Availability::kAbsent;
    return Unsupported(group) ? Availability::kUnsupported : Availability::kAvailable;
}

HeadsetAudio::Result HeadsetAudio::SetMicVolume(int slider) { return SetVolume(false, slider); }
HeadsetAudio::Result HeadsetAudio::SetMonitorVolume(int slider) { return SetVolume(true, slider); }
HeadsetAudio::Result HeadsetAudio::SetMicMute(bool muted) { return SetMute(false, muted); }
HeadsetAudio::Result HeadsetAudio::SetMonitorMute(bool muted) { return SetMute(true, muted); }

HeadsetAudio::Result HeadsetAudio::SetVolume(bool monitor, int slider) {
    if (Available(monitor ? Control::kMonitorVolume : Control::kMicVolume) != Availability::kAvailable)
        return Result::kUnavailable;
    const LevelNames& n = monitor ? kMonitorNames : kMicNames;
    Level& level = monitor ? view_.monitor_level : view_.mic;
    slider = std::clamp(slider, 0, 100);
    // Slider 37 becomes 0.37f, whose 32-bit pattern is sent as the raw value.
    const float scalar = static_cast<float>(slider) / 100.0f;
    uint32_t raw;
    std::memcpy(&raw, &scalar, sizeof raw);
    if (Write(n.scalar, raw) != Lib::kOk) return Result::kFailed;
    level.slider = slider;
    // The gain is read again so the view shows the value after the write; if that read fails, the
    // old gain stays.
    if (const auto gain = ReadNumber(n.gain)) level.gain = gain;
    return Result::kDone;
}

HeadsetAudio::Result HeadsetAudio::SetMute(bool monitor, bool muted) {
    if (Available(monitor ? Control::kMonitorMute : Control::kMicMute) != Availability::kAvailable)
        return Result::kUnavailable;
    const LevelNames& n = monitor ? kMonitorNames : kMicNames;
    Level& level = monitor ? view_.monitor_level : view_.mic;
    // The return value follows the write, while the switch follows the read-back below.
    const int32_t result = WriteInteger(n.mute, muted ? 1 : 0);
    // The switch shows what the headset now says, not what we asked for.
    if (const auto now = ReadInteger(n.mute)) level.on = *now == 0;
    else if (result == Lib::kOk) level.on = !muted;
    return result == Lib::kOk ? Result::kDone : Result::kFailed;
}

HeadsetAudio::Result HeadsetAudio::SetVoiceChanger(bool on) {
    if (Available(Control::kVoiceChanger) != Availability::kAvailable) return Result::kUnavailable;
    if (WriteInteger(u"Enable_MAGICVOICE", on ? 1 : 0) != Lib::kOk) return Result::kFailed;
    view_.magic_enable = on;
    // Turning the voice changer on also writes 0 to Enable_MICECHO; that write's result does not
    // change the return.
    if (on) WriteInteger(u"Enable_MICECHO", 0);
    return Result::kDone;
}

HeadsetAudio::Result HeadsetAudio::ChooseVoice(int voice) {
    // Voices count from 1 and are written one lower, matching ReadAll; 0 or a negative voice is
    // refused.
    if (voice <= 0 || Available(Control::kVoiceChanger) != Availability::kAvailable) return Result::kUnavailable;
    if (WriteInteger(u"MagicVoice_Selection", voice - 1) != Lib::kOk) return Result::kFailed;
    view_.magic_type = voice;
    return Result::kDone;
}

// Only stores the setting; nothing is written to the headset.
void HeadsetAudio::LoadEqualiser(int type, int custom_index, const Bands& bands) { eq_ = {type, custom_index, bands}; }

HeadsetAudio::Result HeadsetAudio::ApplyEqualiser(int type, int custom_index, const Bands& bands) {
    // Stored before the availability check, so the chosen setting is kept even when the equaliser
    // is absent.
    eq_ = {type, custom_index, bands};
    if (Available(Control::kEqualiser) != Availability::kAvailable) return Result::kUnavailable;
    bool ok = WriteInteger(u"Enable_EQ_GFX", 1) == Lib::kOk;
    eq_enabled_ = ok;
    for (size_t band = 0; band < bands.size(); ++band)
        ok = WriteInteger(AudioProperties::EqSlider(band), bands[band]) == Lib::kOk && ok;
    return ok ? Result::kDone : Result::kFailed;
}

HeadsetAudio::Result HeadsetAudio::MoveBand(size_t band, int32_t value) {
    if (band >= eq_.bands.size()) return Result::kUnavailable;
    // Moving a band turns a preset into the custom type with no custom slot (-1); an already
    // custom setting keeps its slot.
    if (eq_.type != kCustomEqType) {
        eq_.type = kCustomEqType;
        eq_.custom_index = -1;
    }
    eq_.bands[band] = value;
    if (Available(Control::kEqualiser) != Availability::kAvailable) return Result::kUnavailable;
    // A band written while the equaliser is off would not be heard.
    if (!eq_enabled_) eq_enabled_ = WriteInteger(u"Enable_EQ_GFX", 1) == Lib::kOk;
    return WriteInteger(AudioProperties::EqSlider(band), value) == Lib::kOk ? Result::kDone : Result::kFailed;
}

// 0.374 gives 37.4, rounded to 37; 1.5 clamps to 100 and -0.2 to 0; NaN and infinities give 0.
int HeadsetAudio::SliderFromScalar(double scalar) {
    if (!std::isfinite(scalar)) return 0;
    return static_cast<int>(std::lround(std::clamp(scalar * 100.0, 0.0, 100.0)));
}

std::string HeadsetAudio::FormatLevel(double value) {
    char text[400];
    // Two decimals: 3.14159 gives "3.14".
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// An unknown name gives null, so its reads answer nothing and its writes fail without reaching the
// library.
const AudioEndpoint* HeadsetAudio::EndpointFor(std::u16string_view name) const {
    const AudioProperty* property = AudioProperties::Find(name);
    if (!property) return nullptr;
    const auto& endpoint = property->side == AudioSide::kMicrophone ? mic_endpoint_ : playback_endpoint_;
    return endpoint ? &*endpoint : nullptr;
}

std::optional<std::string> HeadsetAudio::ReadText(const Call& call, std::span<std::byte> buffer) {
    // Names too long for the library are refused before any call, and Note is not told.
    if (!call.endpoint || call.name.size() >= Lib::kNameUnits) return std::nullopt;
    std::span<const std::byte> parameter;
    if (!call.parameter.empty()) {
        parameter_.fill(std::byte{0});
        // parameter_ is zeroed first, so bytes past the copied integers are 0; the longest
        // parameter here is three integers, 12 bytes.
        std::memcpy(parameter_.data(), call.parameter.data(), call.parameter.size_bytes());
        parameter = parameter_;
    }
    // The buffer is cleared so PropertyText::Read cannot pick up an earlier answer left behind.
    std::fill(buffer.begin(), buffer.end(), std::byte{0});
    const int32_t result = library_->PropertyControl(*call.endpoint, call.name, buffer, parameter,
                                                     Lib::Direction::kRead);
    // Every library result, failures included, reaches Note before the text is looked at.
    Note(call.name, result);
    if (result != Lib::kOk) return std::nullopt;
    auto text = PropertyText::Read(buffer);
    if (!text)
        LOG_WARNING("audio", "%s: answer without its end inside the buffer or not plain text",
                    AudioProperties::Ascii(call.name).c_str());
    return text;
}

std::optional<double> HeadsetAudio::ReadNumber(std::u16string_view name) {
    // ReadNumber and ReadInteger both read into value_, so each read overwrites what the previous
    // one left there.
    const auto text = ReadText({EndpointFor(name), name, ParameterOf(name)}, value_);
    if (!text) return std::nullopt;
    const auto value = PropertyText::ParseNumber(*text);
    if (!value) LOG_WARNING("audio", "%s: \"%s\" is not a number", AudioProperties::Ascii(name).c_str(), text->c_str());
    return value;
}

std::optional<int32_t> HeadsetAudio::ReadInteger(std::u16string_view name) {
    const auto text = ReadText({EndpointFor(name), name, ParameterOf(name)}, value_);
    if (!text) return std::nullopt;
    const auto value = PropertyText::ParseInteger(*text);
    if (!value)
        LOG_WARNING("audio", "%s: \"%s\" is not an integer", AudioProperties::Ascii(name).c_str(), text->c_str());
    return value;
}

int32_t HeadsetAudio::Write(std::u16string_view name, uint32_t raw) {
    const AudioEndpoint* endpoint = EndpointFor(name);
    const std::span<const int32_t> parameter = ParameterOf(name);
    // Checked before any buffer is touched, so a refused write leaves value_ and parameter_ as
    // they were.
    if (!endpoint || name.size() >= Lib::kNameUnits) return Lib::kFailed;
    std::span<const std::byte> parameter_bytes;
    if (!parameter.empty()) {
        parameter_.fill(std::byte{0});
        std::memcpy(parameter_.data(), parameter.data(), parameter.size_bytes());
        parameter_bytes = parameter_;
    }
    value_.fill(std::byte{0});
    // Only the first four bytes carry the value; the rest of value_ stays zero.
    std::memcpy(value_.data(), &raw, sizeof raw);
    const int32_t result = library_->PropertyControl(*endpoint, name, value_, parameter_bytes, Lib::Direction::kWrite);
    Note(name, result);
    if (result != Lib::kOk)
        LOG_INFO("audio", "writing %s failed (%d)", AudioProperties::Ascii(name).c_str(), result);
    return result;
}

int32_t HeadsetAudio::WriteInteger(std::u16string_view name, int32_t value) {
    uint32_t raw;
    // The integer's bits are passed as they are: -1 becomes 0xFFFFFFFF.
    std::memcpy(&raw, &value, sizeof raw);
    return Write(name, raw);
}

// Unknown names are ignored; kUnsupported sets the group's flag, kOk clears it, and any other
// failure leaves it as it was.
void HeadsetAudio::Note(std::u16string_view name, int32_t result) {
    const AudioProperty* property = AudioProperties::Find(name);
    if (!property) return;
    bool& unsupported = unsupported_[static_cast<size_t>(property->group)];
    if (result == Lib::kUnsupported) unsupported = true;
    else if (result == Lib::kOk) unsupported = false;
}

bool HeadsetAudio::Unsupported(AudioPropertyGroup group) const { return unsupported_[static_cast<size_t>(group)]; }

}  // namespace lumora
