/*
 * Emulates the audio chip's configuration library in memory, for demos and tests. Its state sits
 * behind one mutex: the endpoints per flow, one value slot per side and name, the microphone and
 * monitor levels, and a bounded log of writes. Public methods take the lock, and the Locked
 * helpers expect it held. The library calls need their order: ConfLibInit, then CreateDeviceList,
 * before counts, endpoints or properties answer. Reads turn the stored state into decimal text
 * through PropertyText; writes decode a raw 32-bit value, update a level or an integer, and append
 * a record.
 */
#include "audio/emulated_audio_device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/property_text.h"

namespace lumora {
namespace {

using Lib = AudioConfigLibrary;

// LevelFor maps all of these except AAMuteControl to the monitor level, and SetMonitor toggles all
// six.
constexpr const char* kMonitorNames[] = {"GetAAMaxVol", "GetAAMinVol", "GetAAVolStep", "AAVolumeControl",
                                         "AAVolumeScalarControl", "AAMuteControl"};
constexpr const char* kMicFeatures = "1,0,0,0,2,0,3";
constexpr const char* kPlaybackFeatures = "1,1,1,1,10,0,12";

const char* SideName(AudioSide side) { return side == AudioSide::kMicrophone ? "mic" : "playback"; }

bool IsScalar(std::string_view name) { return name == "VolumeScalarControl" || name == "AAVolumeScalarControl"; }
bool IsGain(std::string_view name) { return name == "VolumeControl" || name == "AAVolumeControl"; }
// Both writes and SetValue refuse these names.
bool IsReadOnly(std::string_view name) {
    return name.starts_with("Get");  // ranges, step and the feature list
}

std::vector<int32_t> ParameterInts(std::span<const std::byte> parameter) {
    std::vector<int32_t> ints;
    // Reads at most three ints, and only whole ones: a 10-byte parameter gives two, and an empty
    // one gives none.
    for (size_t i = 0; i < 3 && (i + 1) * sizeof(int32_t) <= parameter.size(); ++i) {
        int32_t v;
        std::memcpy(&v, parameter.data() + i * sizeof v, sizeof v);
        ints.push_back(v);
    }
    return ints;
}

// The scalar is placed linearly in min..max and, with a positive step, snapped to a whole number
// of steps above min. For the mic (-12, 30, step 0.5, scalar 0.29), db is -12 + 12.18 = 0.18;
// 12.18 / 0.5 = 24.36 rounds to 24, which gives -12 + 12 = 0.
double Gain(double min, double max, double step, double scalar) {
    const double db = min + scalar * (max - min);
    return step > 0 ? min + std::round((db - min) / step) * step : db;
}

}  // namespace

// Finds the property by its ASCII name to print raw as a float or as a signed integer. A name not
// in the table prints as an integer, and an endpoint id that is neither the mic nor the playback
// one prints as its number.
std::string EmulatedAudioDevice::WriteRecord::Text() const {
    std::string text = endpoint_id == kMicEndpointId        ? "mic "
                       : endpoint_id == kPlaybackEndpointId ? "playback "
                                                            : "endpoint " + std::to_string(endpoint_id) + " ";
    text += name + " = ";
    const AudioProperty* property = nullptr;
    for (const AudioProperty& p : AudioProperties::All())
        if (p.ascii == name) property = &p;
    // raw holds the bits as they were written, so they are reinterpreted, not converted.
    if (property && property->kind == AudioValueKind::kFloat) text += PropertyText::FormatFloat(std::bit_cast<float>(raw));
    else text += PropertyText::FormatInteger(std::bit_cast<int32_t>(raw));
    if (!parameter.empty()) {
        text += " [";
        for (size_t i = 0; i < parameter.size(); ++i) text += (i ? "," : "") + std::to_string(parameter[i]);
        text += "]";
    }
    text += result == Lib::kOk ? " ok" : " failed";
    return text;
}

// The constructor runs ResetLocked without the lock, since no other thread can reach the object
// yet.
EmulatedAudioDevice::EmulatedAudioDevice() { ResetLocked(); }

// Needs the lock held, or a constructor. It rebuilds one playback endpoint of type 1 and one
// microphone endpoint of type 2, both with state 1. plugged_, initialised_, list_created_ and the
// write log are left as they were.
void EmulatedAudioDevice::ResetLocked() {
    endpoints_[Lib::kPlayback] = {{kPlaybackEndpointId, 1, 0, 1}};
    endpoints_[Lib::kCapture] = {{kMicEndpointId, 2, 0, 1}};
    values_.clear();
    // Each table property gets a slot on its table side. GetSupportFeature is listed on the
    // microphone side, so the next line adds its playback slot.
    for (const AudioProperty& p : AudioProperties::All()) values_[{p.side, std::string(p.ascii)}].kind = p.kind;
    values_[{AudioSide::kPlayback, "GetSupportFeature"}].kind = AudioValueKind::kText;
    values_[{AudioSide::kMicrophone, "AAMuteControl"}].integer = 1;
    values_[{AudioSide::kPlayback, "Enable_EQ_GFX"}].integer = 1;
    mic_ = {-12.0, 30.0, 0.5, 0.29f};
    monitor_ = {-30.0, 0.0, 1.0, 0.5f};
    init_fails_ = false;
    library_present_ = true;
}

void EmulatedAudioDevice::Reset() {
    std::lock_guard lock(mutex_);
    ResetLocked();
}

void EmulatedAudioDevice::SetEndpoints(int32_t flow, std::vector<AudioEndpoint> endpoints) {
    // Other flow values are dropped before they could index endpoints_.
    if (flow != Lib::kPlayback && flow != Lib::kCapture) return;
    std::lock_guard lock(mutex_);
    endpoints_[flow] = std::move(endpoints);
}

bool EmulatedAudioDevice::SetPresent(std::string_view name, bool present) {
    std::lock_guard lock(mutex_);
    bool found = false;
    // A name can have a slot on both sides (GetSupportFeature), so every matching slot changes;
    // the result is false only when no slot has the name.
    for (auto& [key, value] : values_)
        if (key.second == name) {
            value.present = present;
            found = true;
        }
    return found;
}

void EmulatedAudioDevice::SetMonitor(bool present) {
    for (const char* name : kMonitorNames) SetPresent(name, present);
}

void EmulatedAudioDevice::SetInitFails(bool fails) {
    std::lock_guard lock(mutex_);
    init_fails_ = fails;
}

void EmulatedAudioDevice::SetLibraryPresent(bool present) {
    std::lock_guard lock(mutex_);
    library_present_ = present;
}

void EmulatedAudioDevice::SetPlugged(bool plugged) {
    std::lock_guard lock(mutex_);
    plugged_ = plugged;
}

bool EmulatedAudioDevice::SetAnswer(std::string_view name, std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    bool found = false;
    for (auto& [key, value] : values_)
        if (key.second == name) {
            value.answer = text;
            found = true;
        }
    return found;
}

bool EmulatedAudioDevice::SetValue(std::string_view name, double v) {
    std::lock_guard lock(mutex_);
    // Level properties take either a scalar in 0..1 or a value in min..max, which is stored as the
    // matching scalar. For the monitor (-30, 0), SetValue("AAVolumeControl", -6) stores (-6 + 30)
    // / 30 = 0.8.
    if (!std::isfinite(v) || IsReadOnly(name)) return false;
    if (Level* level = LevelFor(name)) {
        if (IsScalar(name)) {
            if (v < 0 || v > 1) return false;
            level->scalar = static_cast<float>(v);
            return true;
        }
        if (v < level->min || v > level->max) return false;
        level->scalar = (v - level->min) / (level->max - level->min);
        return true;
    }
    // Any other name must have an integer slot: v must be a whole number within int32. Text slots
    // and unknown names fail.
    for (auto& [key, value] : values_)
        if (key.second == name && value.kind == AudioValueKind::kInteger) {
            if (v != std::trunc(v) || v < INT32_MIN || v > INT32_MAX) return false;
            value.integer = static_cast<int32_t>(v);
            return true;
        }
    return false;
}

bool EmulatedAudioDevice::LibraryPresent() const {
    std::lock_guard lock(mutex_);
    return library_present_;
}

int32_t EmulatedAudioDevice::ConfLibInit() {
    std::lock_guard lock(mutex_);
    // A failed init also clears initialised_, so CreateDeviceList fails after it until a later
    // init succeeds.
    initialised_ = !init_fails_;
    return initialised_ ? Lib::kOk : Lib::kFailed;
}

int32_t EmulatedAudioDevice::CreateDeviceList() {
    std::lock_guard lock(mutex_);
    // Without a successful ConfLibInit, no list is created, and counts, endpoints and properties
    // then fail.
    list_created_ = initialised_;
    return list_created_ ? Lib::kOk : Lib::kFailed;
}

int32_t EmulatedAudioDevice::GetDeviceCount(int32_t flow, int32_t* count) {
    std::lock_guard lock(mutex_);
    if (!count || (flow != Lib::kPlayback && flow != Lib::kCapture) || !list_created_) return Lib::kFailed;
    *count = plugged_ ? static_cast<int32_t>(endpoints_[flow].size()) : 0;
    return Lib::kOk;
}

int32_t EmulatedAudioDevice::GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) {
    std::lock_guard lock(mutex_);
    // Unlike the count, a lookup fails outright when the device is unplugged or the index is
    // outside 0..size-1.
    if (!endpoint || (flow != Lib::kPlayback && flow != Lib::kCapture) || !list_created_ || !plugged_ || index < 0 ||
        static_cast<size_t>(index) >= endpoints_[flow].size())
        return Lib::kFailed;
    *endpoint = endpoints_[flow][static_cast<size_t>(index)];
    return Lib::kOk;
}

// Matches by id only. Capture is searched first, so an id listed in both flows counts as the
// microphone.
std::optional<AudioSide> EmulatedAudioDevice::SideOfLocked(const AudioEndpoint& endpoint) const {
    for (const AudioEndpoint& e : endpoints_[Lib::kCapture])
        if (e.id == endpoint.id) return AudioSide::kMicrophone;
    for (const AudioEndpoint& e : endpoints_[Lib::kPlayback])
        if (e.id == endpoint.id) return AudioSide::kPlayback;
    return std::nullopt;
}

// Only the volume properties and surround take a parameter, and every other property must get an
// empty one. Extra ints after the expected ones are accepted: {-1, 7} still matches VolumeControl.
bool EmulatedAudioDevice::ParameterMatches(std::string_view name, std::span<const std::byte> parameter) {
    std::vector<int32_t> expected;
    if (name == "VolumeControl" || name == "VolumeScalarControl") expected = {-1};
    else if (name == "AAVolumeControl" || name == "AAVolumeScalarControl") expected = {0};
    else if (name == "VirtualSurroundEffectControl") expected = {4, -1, 0};
    if (expected.empty()) return parameter.empty();
    const std::vector<int32_t> got = ParameterInts(parameter);
    return got.size() >= expected.size() && std::equal(expected.begin(), expected.end(), got.begin());
}

EmulatedAudioDevice::Level* EmulatedAudioDevice::LevelFor(std::string_view name) {
    // Forwards to the const overload, so the name lists live in one place.
    return const_cast<Level*>(static_cast<const EmulatedAudioDevice*>(this)->LevelFor(name));
}

const EmulatedAudioDevice::Level* EmulatedAudioDevice::LevelFor(std::string_view name) const {
    for (const char* n : {"GetMaxVol", "GetMinVol", "GetVolStep", "VolumeControl", "VolumeScalarControl"})
        if (name == n) return &mic_;
    for (const char* n : kMonitorNames)
        if (name == n && name != "AAMuteControl") return &monitor_;
    return nullptr;
}

std::optional<std::string> EmulatedAudioDevice::AnswerLocked(const Key& key) const {
    const auto it = values_.find(key);
    // Missing slots and slots marked not present give no answer. An answer set through SetAnswer
    // wins over the computed one.
    if (it == values_.end() || !it->second.present) return std::nullopt;
    if (it->second.answer) return it->second.answer;
    const std::string_view name = key.second;
    if (const Level* level = LevelFor(name)) {
        double v = level->scalar;
        // Range names give the level's bounds or step, gain names the stepped dB from Gain, and
        // scalar names the scalar narrowed to float.
        if (name.ends_with("MaxVol")) v = level->max;
        else if (name.ends_with("MinVol")) v = level->min;
        else if (name.ends_with("VolStep")) v = level->step;
        else if (IsGain(name)) v = Gain(level->min, level->max, level->step, level->scalar);
        else v = static_cast<float>(level->scalar);  // the chip keeps a 32-bit float
        return PropertyText::FormatFloat(v);
    }
    // The feature list follows the key's side, not the side listed in the table.
    if (name == "GetSupportFeature") return key.first == AudioSide::kMicrophone ? kMicFeatures : kPlaybackFeatures;
    return PropertyText::FormatInteger(it->second.integer);
}

int32_t EmulatedAudioDevice::PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name,
                                             std::span<std::byte> value, std::span<const std::byte> parameter,
                                             AudioConfigLibrary::Direction direction) {
    std::lock_guard lock(mutex_);
    const std::string ascii = AudioProperties::Ascii(name);
    // An unplugged device, or one without a device list, resolves no side, so every property is
    // unknown then.
    const auto side = plugged_ && list_created_ ? SideOfLocked(endpoint) : std::nullopt;
    // The microphone fallback only fills the key; no slot is searched when side is empty.
    const Key key{side.value_or(AudioSide::kMicrophone), ascii};
    const auto it = side ? values_.find(key) : values_.end();
    // known needs a slot that exists and is present, plus a parameter of the expected shape. Both
    // reads and writes depend on it.
    const bool known = it != values_.end() && it->second.present && ParameterMatches(ascii, parameter);

    if (direction == AudioConfigLibrary::Direction::kRead) {
        if (!known) return Lib::kFailed;
        // The answer cannot be empty here, because known already checked that the slot exists and
        // is present.
        const std::string text = *AnswerLocked(key);
        if (!PropertyText::Write(text, value)) {
            // As a careless library would: as much as fits, and no end.
            for (size_t i = 0; i < value.size() / sizeof(char16_t); ++i) {
                const char16_t unit = static_cast<unsigned char>(text[i]);
                std::memcpy(value.data() + i * sizeof unit, &unit, sizeof unit);
            }
        }
        // A truncated answer still returns kOk, which leaves the unterminated buffer for the
        // caller to refuse.
        return Lib::kOk;
    }

    // Every write is logged, whether it is applied or refused, and its result stays kFailed until
    // it is applied.
    WriteRecord record;
    record.endpoint_id = endpoint.id;
    record.name = ascii;
    // raw is copied only when the buffer holds four bytes; a shorter buffer also fails the write
    // below.
    if (value.size() >= sizeof record.raw) std::memcpy(&record.raw, value.data(), sizeof record.raw);
    record.parameter = ParameterInts(parameter);
    record.result = Lib::kFailed;
    if (known && !IsReadOnly(ascii) && value.size() >= sizeof record.raw) {
        if (Level* level = LevelFor(ascii)) {
            // Level writes are floats. A scalar name takes 0..1 directly, and a gain name takes a
            // dB value that is mapped back to a scalar. Both are clamped, so an out-of-range value
            // succeeds at the limit: monitor -40 gives (-40 + 30) / 30, which is clamped to 0.
            const float f = std::bit_cast<float>(record.raw);
            if (std::isfinite(f)) {
                if (IsScalar(ascii)) level->scalar = std::clamp(f, 0.0f, 1.0f);
                else level->scalar = std::clamp((f - level->min) / (level->max - level->min), 0.0, 1.0);
                record.result = Lib::kOk;
            }
        } else if (it->second.kind == AudioValueKind::kInteger) {
            it->second.integer = std::bit_cast<int32_t>(record.raw);
            record.result = Lib::kOk;
        }
    }
    // write_count_ counts every write since the last clear, while writes_ keeps only the last
    // kLogLimit, dropping the oldest.
    ++write_count_;
    writes_.push_back(std::move(record));
    if (writes_.size() > kLogLimit) writes_.pop_front();
    return writes_.back().result;
}

std::optional<std::string> EmulatedAudioDevice::Answer(std::string_view name, AudioSide side) const {
    std::lock_guard lock(mutex_);
    const AudioProperty* property = nullptr;
    for (const AudioProperty& p : AudioProperties::All())
        if (p.ascii == name) property = &p;
    if (!property) return std::nullopt;
    // Each property answers on its table side, except GetSupportFeature, which answers on the side
    // asked for. Names not in the table give nothing.
    return AnswerLocked({name == "GetSupportFeature" ? side : property->side, std::string(name)});
}

std::vector<EmulatedAudioDevice::WriteRecord> EmulatedAudioDevice::Writes() const {
    std::lock_guard lock(mutex_);
    return {writes_.begin(), writes_.end()};
}

uint64_t EmulatedAudioDevice::WriteCount() const {
    std::lock_guard lock(mutex_);
    return write_count_;
}

void EmulatedAudioDevice::ClearWrites() {
    std::lock_guard lock(mutex_);
    writes_.clear();
    // This also resets the total, so Describe's note about older writes starts over.
    write_count_ = 0;
}

// Dumps the flags, both endpoint lists, every slot's answer per side cut to 40 characters, and the
// write log. Answers come from AnswerLocked, so answers set through SetAnswer show as set, and
// slots not present show as missing.
std::string EmulatedAudioDevice::Describe() const {
    std::lock_guard lock(mutex_);
    std::string out = "audio library: ";
    out += library_present_ ? "present" : "missing";
    out += init_fails_ ? ", init fails" : ", init ok";
    out += plugged_ ? "" : ", unplugged";
    out += "\n";
    char cell[128];
    for (int32_t flow : {Lib::kPlayback, Lib::kCapture}) {
        std::snprintf(cell, sizeof cell, "audio endpoints, flow %d:", flow);
        out += cell;
        if (endpoints_[flow].empty()) out += " none";
        for (const AudioEndpoint& e : endpoints_[flow]) {
            std::snprintf(cell, sizeof cell, " {id %d, type %d, %d, state %d}", e.id, e.type, e.extra, e.state);
            out += cell;
        }
        out += "\n";
    }
    for (const AudioSide side : {AudioSide::kMicrophone, AudioSide::kPlayback}) {
        out += std::string("audio ") + SideName(side) + ":";
        for (const auto& [key, value] : values_) {
            if (key.first != side) continue;
            const auto answer = AnswerLocked(key);
            out += " " + key.second + "=" + (answer ? answer->substr(0, 40) : std::string("(missing)"));
        }
        out += "\n";
    }
    std::snprintf(cell, sizeof cell, "audio writes: %llu", static_cast<unsigned long long>(write_count_));
    out += cell;
    // Shown only once older records have been dropped from the log.
    if (write_count_ > writes_.size()) out += " (the last " + std::to_string(writes_.size()) + " shown)";
    out += "\n";
    for (const WriteRecord& record : writes_) out += "  " + record.Text() + "\n";
    return out;
}

}  // namespace lumora
