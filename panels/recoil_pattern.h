#pragma once
// One recoil pattern as its file holds it: a JSON object whose "Events" are macro steps,
// six per bullet, bullet k at positions 6k to 6k+5. The device plays a bullet like a
// macro: a left click, then the horizontal and the vertical correction, then two moves
// of 0. Only steps 6k+2 (direction and x) and 6k+3 (direction, y and the delay) carry
// what the user set.
//
// Files are not ours to trust: a step with members of the wrong JSON types reads as a
// zero step at its position (the bullets after it keep their places), a missing step
// reads as zero, and members of the document other than the steps of the bullet being
// written are kept as they are.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "macros/macro_event.h"

namespace lumora {

// What the editor shows of one bullet.
struct RecoilBullet {
    static constexpr std::int32_t kMaxDistance = 255;  // one byte on the device

    std::int32_t x = 0;      // horizontal distance
    std::int32_t y = 0;      // vertical distance
    std::int32_t delay = 0;  // milliseconds after the vertical correction
    bool left = false;       // horizontal check: left, else right
    bool up = false;         // vertical check: up, else down

    bool operator==(const RecoilBullet&) const = default;
};

class RecoilPattern {
public:
    static constexpr int kBullets = 30;
    static constexpr int kStepsPerBullet = 6;
    // The step delays of a bullet that the user does not set.
    static constexpr std::int32_t kPressDelay = 10;
    static constexpr std::int32_t kHorizontalDelay = 5;

    RecoilPattern();
    // Anything but an object is a pattern without steps.
    static RecoilPattern FromJson(const Json::Value& document);
    const Json::Value& Document() const { return document_; }

    std::size_t StepCount() const;
    // The step at a position; a zero step where the file has none or one of the wrong types.
    MacroEvent Step(std::size_t position) const;
    std::vector<MacroEvent> Steps() const;

    // Bullet k (0 to kBullets-1); zeros for steps the file does not have.
    RecoilBullet Bullet(int bullet) const;
    // Writes the six steps of bullet k, filling the steps before it with zero steps where
    // the file has fewer. Distances are kept to 0..255 and the delay to 0..65535, what
    // the device's step can carry. Nothing for a bullet out of range.
    void SetBullet(int bullet, const RecoilBullet& values);

    // "up", Button 0, Delay 0, Type 0: a step that does nothing.
    static MacroEvent ZeroStep();
    // A step in the form of these files: "Delay" as a JSON integer.
    static Json::Value StepJson(const MacroEvent& step);

private:
    Json::Value document_;
};

}  // namespace lumora
