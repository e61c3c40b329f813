/*
 * Wraps libasound's simple mixer for one card. Open runs open, attach, register and load in that
 * order, stopping at the first negative result, then snapshots each active element's name, index
 * and capability flags into elements_. Every later call turns a position in that snapshot back
 * into a live element through Find, which first takes in the card's pending events and then
 * searches by name and index. Reads use the first channel the element has in the asked direction,
 * while writes use the _all setters so every channel gets the value.
 */
#include "audio/alsa_mixer.h"

#include <alsa/asoundlib.h>

#include "platform/logger.h"

namespace lumora {
namespace {

bool Playback(AudioMixer::Direction d) { return d == AudioMixer::Direction::kPlayback; }

// The first channel the element has in this direction.
bool FirstChannel(snd_mixer_elem_t* elem, AudioMixer::Direction d, snd_mixer_selem_channel_id_t* channel) {
    // The walk starts at front left, which ALSA also uses as the mono channel, so a mono element
    // is found on the first step.
    for (int c = SND_MIXER_SCHN_FRONT_LEFT; c <= SND_MIXER_SCHN_LAST; ++c) {
        const auto id = static_cast<snd_mixer_selem_channel_id_t>(c);
        if (Playback(d) ? snd_mixer_selem_has_playback_channel(elem, id) : snd_mixer_selem_has_capture_channel(elem, id)) {
            *channel = id;
            return true;
        }
    }
    // No channel in this direction: the reading callers then fail rather than read an undefined
    // channel.
    return false;
}

}  // namespace

std::unique_ptr<AlsaMixer> AlsaMixer::Open(const std::string& device) {
    snd_mixer_t* handle = nullptr;
    int err = snd_mixer_open(&handle, 0);
    // Each step runs only if the one before succeeded, so err keeps the first failing code for the
    // warning below.
    if (err >= 0 && (err = snd_mixer_attach(handle, device.c_str())) >= 0 &&
        (err = snd_mixer_selem_register(handle, nullptr, nullptr)) >= 0 && (err = snd_mixer_load(handle)) >= 0) {
        // From here the AlsaMixer owns the handle, and its destructor closes it.
        std::unique_ptr<AlsaMixer> mixer(new AlsaMixer(handle));
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(handle); e; e = snd_mixer_elem_next(e)) {
            // Inactive elements are left out, so positions count only the elements that were
            // active when the mixer opened.
            if (!snd_mixer_selem_is_active(e)) continue;
            Element element;
            element.name = snd_mixer_selem_get_name(e);
            element.index = snd_mixer_selem_get_index(e);
            element.playback_volume = snd_mixer_selem_has_playback_volume(e);
            element.playback_switch = snd_mixer_selem_has_playback_switch(e);
            element.capture_volume = snd_mixer_selem_has_capture_volume(e);
            element.capture_switch = snd_mixer_selem_has_capture_switch(e);
            mixer->elements_.push_back(std::move(element));
        }
        return mixer;
    }
    LOG_WARNING("audio", "mixer of %s: %s", device.c_str(), snd_strerror(err));
    // handle stays null when snd_mixer_open itself failed. Otherwise it is closed here, since no
    // AlsaMixer took it over.
    if (handle) snd_mixer_close(handle);
    return nullptr;
}

AlsaMixer::~AlsaMixer() { snd_mixer_close(handle_); }

// Returns a copy of the snapshot; a position in it is the element handle every other method takes.
std::vector<AudioMixer::Element> AlsaMixer::Elements() { return elements_; }

snd_mixer_elem_t* AlsaMixer::Find(size_t element) {
    if (element >= elements_.size()) return nullptr;
    // A negative result from event handling is taken as the card being gone, so every access fails
    // from then on.
    if (snd_mixer_handle_events(handle_) < 0) return nullptr;  // the card is gone
    snd_mixer_selem_id_t* id;
    // The alloca storage lives until this method returns, which covers the search below.
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, elements_[element].name.c_str());
    snd_mixer_selem_id_set_index(id, elements_[element].index);
    return snd_mixer_find_selem(handle_, id);
}

bool AlsaMixer::VolumeRange(size_t element, Direction d, long* min, long* max) {
    snd_mixer_elem_t* e = Find(element);
    if (!e) return false;
    return (Playback(d) ? snd_mixer_selem_get_playback_volume_range(e, min, max)
                        : snd_mixer_selem_get_capture_volume_range(e, min, max)) >= 0;
}

bool AlsaMixer::DbRange(size_t element, Direction d, long* min, long* max) {
    snd_mixer_elem_t* e = Find(element);
    if (!e) return false;
    return (Playback(d) ? snd_mixer_selem_get_playback_dB_range(e, min, max)
                        : snd_mixer_selem_get_capture_dB_range(e, min, max)) >= 0;
}

bool AlsaMixer::Volume(size_t element, Direction d, long* value) {
    snd_mixer_elem_t* e = Find(element);
    snd_mixer_selem_channel_id_t c;
    if (!e || !FirstChannel(e, d, &c)) return false;
    return (Playback(d) ? snd_mixer_selem_get_playback_volume(e, c, value)
                        : snd_mixer_selem_get_capture_volume(e, c, value)) >= 0;
}

bool AlsaMixer::SetVolume(size_t element, Direction d, long value) {
    snd_mixer_elem_t* e = Find(element);
    if (!e) return false;
    return (Playback(d) ? snd_mixer_selem_set_playback_volume_all(e, value)
                        : snd_mixer_selem_set_capture_volume_all(e, value)) >= 0;
}

bool AlsaMixer::Db(size_t element, Direction d, long* value) {
    snd_mixer_elem_t* e = Find(element);
    snd_mixer_selem_channel_id_t c;
    if (!e || !FirstChannel(e, d, &c)) return false;
    return (Playback(d) ? snd_mixer_selem_get_playback_dB(e, c, value) : snd_mixer_selem_get_capture_dB(e, c, value)) >=
           0;
}

bool AlsaMixer::SetDb(size_t element, Direction d, long value, int rounding) {
    snd_mixer_elem_t* e = Find(element);
    if (!e) return false;
    return (Playback(d) ? snd_mixer_selem_set_playback_dB_all(e, value, rounding)
                        : snd_mixer_selem_set_capture_dB_all(e, value, rounding)) >= 0;
}

bool AlsaMixer::Switch(size_t element, Direction d, bool* on) {
    snd_mixer_elem_t* e = Find(element);
    snd_mixer_selem_channel_id_t c;
    if (!e || !FirstChannel(e, d, &c)) return false;
    int value = 0;
    if ((Playback(d) ? snd_mixer_selem_get_playback_switch(e, c, &value)
                     : snd_mixer_selem_get_capture_switch(e, c, &value)) < 0)
        return false;
    *on = value != 0;
    return true;
}

bool AlsaMixer::SetSwitch(size_t element, Direction d, bool on) {
    snd_mixer_elem_t* e = Find(element);
    if (!e) return false;
    return (Playback(d) ? snd_mixer_selem_set_playback_switch_all(e, on ? 1 : 0)
                        : snd_mixer_selem_set_capture_switch_all(e, on ? 1 : 0)) >= 0;
}

}  // namespace lumora
