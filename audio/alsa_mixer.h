#pragma once
// AudioMixer over libasound's simple mixer on one card ("hw:CARD=<id>"). Elements are
// looked up by name and index at every call, after taking in the card's pending
// events: values changed elsewhere (another mixer, the headset's own buttons) are
// current, and a card that went away fails the call instead of leaving stale handles.

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_mixer.h"

struct _snd_mixer;
struct _snd_mixer_elem;

namespace lumora {

class AlsaMixer : public AudioMixer {
public:
    // Null when the card's mixer cannot be opened.
    static std::unique_ptr<AlsaMixer> Open(const std::string& device);
    ~AlsaMixer() override;
    AlsaMixer(const AlsaMixer&) = delete;
    AlsaMixer& operator=(const AlsaMixer&) = delete;

    std::vector<Element> Elements() override;
    bool VolumeRange(size_t element, Direction direction, long* min, long* max) override;
    bool DbRange(size_t element, Direction direction, long* min, long* max) override;
    bool Volume(size_t element, Direction direction, long* value) override;
    bool SetVolume(size_t element, Direction direction, long value) override;
    bool Db(size_t element, Direction direction, long* value) override;
    bool SetDb(size_t element, Direction direction, long value, int rounding) override;
    bool Switch(size_t element, Direction direction, bool* on) override;
    bool SetSwitch(size_t element, Direction direction, bool on) override;

private:
    explicit AlsaMixer(_snd_mixer* handle) : handle_(handle) {}
    // The element, after the pending events; null when it is gone.
    _snd_mixer_elem* Find(size_t element);

    _snd_mixer* handle_;
    std::vector<Element> elements_;
};

}  // namespace lumora
