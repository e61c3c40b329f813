/*
 * Gives the audio backend an AudioMixer with no hardware behind it. FakeMixer holds a FakeCard
 * shared with the test and reaches it by element index, which is the position in the card's
 * element vector. Direction picks the element's playback or capture FakeControl. Each getter and
 * setter goes through Control or Volume and returns false when that lookup fails. The dB calls
 * convert linearly between raw steps and hundredths of a dB.
 */
#pragma once
// Test mixer: elements with raw ranges, optional dB scales that are linear in the raw
// steps (like most USB audio controls), switches, and a card that can go away. The
// state is shared so a test still sees it after the backend took the mixer.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_mixer.h"

namespace lumora {

struct FakeControl {
    bool volume = false;
    long min = 0, max = 0, value = 0;
    bool db = false;
    long db_min = 0, db_max = 0;  // hundredths of a dB at min and max
    bool has_switch = false;
    bool on = true;

    // Integer arithmetic, truncating toward zero: with raw 0..100 and dB -6000..0, raw 50 gives
    // -6000 + 50 * 6000 / 100 = -3000.
    long DbOf(long raw) const { return db_min + (raw - min) * (db_max - db_min) / (max - min); }
};

struct FakeElement {
    std::string name;
    FakeControl playback, capture;
};

struct FakeCard {
    std::vector<FakeElement> elements;
    bool gone = false;

    FakeElement* Find(const std::string& name) {
        for (auto& e : elements)
            if (e.name == name) return &e;
        return nullptr;
    }
};

class FakeMixer : public AudioMixer {
public:
    explicit FakeMixer(std::shared_ptr<FakeCard> card) : card_(std::move(card)) {}

    std::vector<Element> Elements() override {
        std::vector<Element> out;
        for (const auto& e : card_->elements)
            out.push_back({e.name, 0, e.playback.volume, e.playback.has_switch, e.capture.volume, e.capture.has_switch});
        return out;
    }
    bool VolumeRange(size_t e, Direction d, long* min, long* max) override {
        FakeControl* c = Volume(e, d);
        if (!c) return false;
        *min = c->min;
        *max = c->max;
        return true;
    }
    bool DbRange(size_t e, Direction d, long* min, long* max) override {
        FakeControl* c = Volume(e, d);
        if (!c || !c->db) return false;
        *min = c->db_min;
        *max = c->db_max;
        return true;
    }
    bool Volume(size_t e, Direction d, long* value) override {
        FakeControl* c = Volume(e, d);
        if (!c) return false;
        *value = c->value;
        return true;
    }
    bool SetVolume(size_t e, Direction d, long value) override {
        FakeControl* c = Volume(e, d);
        if (!c) return false;
        // A request outside the range is stored as the nearest bound, e.g. 150 on 0..100 stores
        // 100.
        c->value = std::clamp(value, c->min, c->max);
        return true;
    }
    bool Db(size_t e, Direction d, long* value) override {
        FakeControl* c = Volume(e, d);
        if (!c || !c->db) return false;
        *value = c->DbOf(c->value);
        return true;
    }
    bool SetDb(size_t e, Direction d, long value, int rounding) override {
        FakeControl* c = Volume(e, d);
        if (!c || !c->db) return false;
        // Inverts DbOf in floating point: -2950 on the range above gives 3050 * 100 / 6000 ≈ 50.83
        // raw. Positive rounding then stores 51, negative stores 50, and zero rounds to nearest,
        // giving 51.
        const double raw = c->min + static_cast<double>(value - c->db_min) * static_cast<double>(c->max - c->min) /
                                        static_cast<double>(c->db_max - c->db_min);
        const long step = rounding > 0 ? static_cast<long>(std::ceil(raw))
                          : rounding < 0 ? static_cast<long>(std::floor(raw))
                                         : std::lround(raw);
        c->value = std::clamp(step, c->min, c->max);
        return true;
    }
    bool Switch(size_t e, Direction d, bool* on) override {
        // Uses Control rather than Volume, so a switch answers even on a control without a volume.
        FakeControl* c = Control(e, d);
        if (!c || !c->has_switch) return false;
        *on = c->on;
        return true;
    }
    bool SetSwitch(size_t e, Direction d, bool on) override {
        FakeControl* c = Control(e, d);
        if (!c || !c->has_switch) return false;
        c->on = on;
        return true;
    }

private:
    FakeControl* Control(size_t e, Direction d) {
        // Checking gone here makes every per-element method fail at once when the test removes the
        // card.
        if (card_->gone || e >= card_->elements.size()) return nullptr;
        return d == Direction::kPlayback ? &card_->elements[e].playback : &card_->elements[e].capture;
    }
    // Narrows Control to controls that have a volume, so the volume and dB calls fail on
    // switch-only controls.
    FakeControl* Volume(size_t e, Direction d) {
        FakeControl* c = Control(e, d);
        return c && c->volume ? c : nullptr;
    }

    std::shared_ptr<FakeCard> card_;
};

}  // namespace lumora
