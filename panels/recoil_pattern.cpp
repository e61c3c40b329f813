/*
 * Keeps a recoil pattern as a macro document whose "Events" array holds the steps, and reads and
 * writes it per bullet. Bullet n owns the kStepsPerBullet steps starting at n * kStepsPerBullet.
 * Its distances, delay and directions live in steps 2 and 3 of that group, and the other steps are
 * written with fixed values. SetBullet changes only "Events", so other members of the document are
 * kept.
 */
#include "panels/recoil_pattern.h"

#include <algorithm>

#include "profiles/json_fields.h"

namespace lumora {
namespace {

constexpr const char* kEvents = "Events";

MacroEvent MakeStep(bool down, std::int32_t button, std::int32_t delay, std::int32_t type) {
    MacroEvent step;
    // The flag is carried by the action: "down" for true, "up" for false.
    step.action = down ? "down" : "up";
    step.button = button;
    step.delay = delay;
    step.type = type;
    return step;
}

}  // namespace

RecoilPattern::RecoilPattern() : document_(Json::objectValue) {}

RecoilPattern RecoilPattern::FromJson(const Json::Value& document) {
    RecoilPattern pattern;
    // Anything but an object gives an empty pattern.
    if (document.isObject()) pattern.document_ = document;
    return pattern;
}

MacroEvent RecoilPattern::ZeroStep() { return MakeStep(false, 0, 0, 0); }

Json::Value RecoilPattern::StepJson(const MacroEvent& step) {
    Json::Value out(Json::objectValue);
    out["Action"] = step.action;
    out["Button"] = step.button;
    out["Delay"] = MacroEvent::ClampDelay(step.delay);
    out["Type"] = step.type;
    return out;
}

std::size_t RecoilPattern::StepCount() const {
    const Json::Value& events = JsonFields::Member(document_, kEvents);
    return events.isArray() ? events.size() : 0;
}

MacroEvent RecoilPattern::Step(std::size_t position) const {
    const Json::Value& events = JsonFields::Member(document_, kEvents);
    if (!events.isArray() || position >= events.size()) return ZeroStep();
    // A position past the end, or a step that does not parse, reads as the zero step.
    return MacroEvent::FromJson(events[static_cast<Json::ArrayIndex>(position)]).value_or(ZeroStep());
}

std::vector<MacroEvent> RecoilPattern::Steps() const {
    std::vector<MacroEvent> steps;
    steps.reserve(StepCount());
    for (std::size_t i = 0; i < StepCount(); ++i) steps.push_back(Step(i));
    return steps;
}

RecoilBullet RecoilPattern::Bullet(int bullet) const {
    if (bullet < 0 || bullet >= kBullets) return {};
    const std::size_t first = static_cast<std::size_t>(bullet) * kStepsPerBullet;
    const MacroEvent horizontal = Step(first + 2);
    const MacroEvent vertical = Step(first + 3);
    // Step 2's button holds the horizontal distance, and step 3's holds the vertical distance and
    // the delay; a "down" action means left or up.
    return RecoilBullet{horizontal.button, vertical.button, vertical.delay, horizontal.IsDown(), vertical.IsDown()};
}

void RecoilPattern::SetBullet(int bullet, const RecoilBullet& values) {
    if (bullet < 0 || bullet >= kBullets) return;
    Json::Value& events = JsonFields::Field(document_, kEvents);
    // An "Events" member that is not an array is replaced, and its old value is dropped.
    if (!events.isArray()) events = Json::Value(Json::arrayValue);
    // Zero steps pad the array up to the bullet's group: for example, bullet 2 in an empty array
    // first gets 2 * kStepsPerBullet of them.
    const std::size_t first = static_cast<std::size_t>(bullet) * kStepsPerBullet;
    while (events.size() < first) events.append(StepJson(ZeroStep()));
    // Distances outside 0..kMaxDistance are clamped to the nearer end.
    const std::int32_t x = std::clamp(values.x, 0, RecoilBullet::kMaxDistance);
    const std::int32_t y = std::clamp(values.y, 0, RecoilBullet::kMaxDistance);
    const MacroEvent steps[kStepsPerBullet] = {
        MakeStep(true, 1, kPressDelay, MacroEvent::kMouseButton),
        MakeStep(false, 1, 0, MacroEvent::kMouseButton),
        MakeStep(values.left, x, kHorizontalDelay, MacroEvent::kMouseMoveX),
        MakeStep(values.up, y, MacroEvent::ClampDelay(values.delay), MacroEvent::kMouseMoveY),
        MakeStep(values.left, 0, 0, MacroEvent::kMouseMoveX),
        MakeStep(values.up, 0, 0, MacroEvent::kMouseMoveY),
    };
    for (int i = 0; i < kStepsPerBullet; ++i) {
        const auto at = static_cast<Json::ArrayIndex>(first + static_cast<std::size_t>(i));
        // Steps already present are overwritten and missing ones appended, so other bullets keep
        // their positions.
        if (at < events.size())
            events[at] = StepJson(steps[i]);
        else
            events.append(StepJson(steps[i]));
    }
}

}  // namespace lumora
