/*
 * Turns captured keyboard and mouse events into steps of the macro panel. OnKey and OnButton drop
 * repeats through held_key_ and button_pressed_, and map the input to a step through
 * MacroStepCatalogue or kButtonMessages. They then hand the step to Replace or Record according to
 * mode_. Record chooses the insertion point and the delays and edits the panel. Begin must come
 * first to set the mode, the rule and the clock and to clear both memories; End sets the mode to
 * 0, and with mode 0 nothing is recorded.
 */
#include "macros/macro_recorder.h"

#include <algorithm>

#include "macros/macro_control_ui.h"
#include "macros/macro_step_catalogue.h"

namespace lumora {
namespace {

struct ButtonMessage {
    std::uint32_t message;
    std::uint32_t extra;  // high word of the mouse data for the extra buttons; 0 for the others
    int button;
    bool press;
};
// The two extra buttons share their messages and are told apart by the record's extra-button
// value.
constexpr ButtonMessage kButtonMessages[] = {
    {kHookLeftDown, 0, MacroStepCatalogue::kLeftButton, true},
    {kHookLeftUp, 0, MacroStepCatalogue::kLeftButton, false},
    {kHookRightDown, 0, MacroStepCatalogue::kRightButton, true},
    {kHookRightUp, 0, MacroStepCatalogue::kRightButton, false},
    {kHookMiddleDown, 0, MacroStepCatalogue::kMiddleButton, true},
    {kHookMiddleUp, 0, MacroStepCatalogue::kMiddleButton, false},
    {kHookExtraDown, MouseHookRecord::kForwardButton, MacroStepCatalogue::kForwardButton, true},
    {kHookExtraUp, MouseHookRecord::kForwardButton, MacroStepCatalogue::kForwardButton, false},
    {kHookExtraDown, MouseHookRecord::kBackButton, MacroStepCatalogue::kBackButton, true},
    {kHookExtraUp, MouseHookRecord::kBackButton, MacroStepCatalogue::kBackButton, false},
};

// Slot of a button bit in the memory.
std::size_t ButtonSlot(int button) {
    switch (button) {
        case MacroStepCatalogue::kLeftButton: return 0;
        case MacroStepCatalogue::kRightButton: return 1;
        case MacroStepCatalogue::kMiddleButton: return 2;
        case MacroStepCatalogue::kBackButton: return 3;
        // Forward, and any button the table does not name, share slot 4.
        default: return 4;
    }
}

bool Inside(const UiRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

void MacroRecorder::Begin(int mode, int rule, std::uint32_t now) {
    mode_ = mode;
    rule_ = rule;
    last_time_ = now;
    // The fixed delay is taken from the edit once, when the capture starts.
    if (rule == kConstantDelay) panel_.ReadFixedDelay();
    // A key or button still held from an earlier capture must not swallow its next press.
    held_key_ = {0, false};
    button_pressed_.fill(std::nullopt);
}

void MacroRecorder::OnKey(bool press, std::uint32_t scanCode, bool extended, std::uint32_t now) {
    if (!Active()) return;
    const std::pair<std::uint32_t, bool> key{scanCode, extended};
    if (press) {
        // Only the last key pressed is remembered. Pressing A, then B, then A again records A
        // twice, because the held key is B by then. Releases are always recorded.
        if (key == held_key_) return;
        held_key_ = key;
    } else if (key == held_key_) {
        held_key_ = {0, false};
    }
    const auto found = MacroStepCatalogue::FromScanCode(scanCode, extended);
    // A key the table does not know still updates the held-key memory and is then dropped.
    if (!found) return;
    const MacroEvent step{press ? "down" : "up", found->button, 0, found->type};
    if (mode_ == kReplace)
        Replace(step);
    else
        Record(step, now);
}

void MacroRecorder::OnButton(std::uint32_t message, const MouseHookRecord& record,
                             const std::optional<UiRect>& stopButton, std::uint32_t now) {
    if (!Active()) return;
    const bool extra = message == kHookExtraDown || message == kHookExtraUp;
    const auto* found = std::find_if(std::begin(kButtonMessages), std::end(kButtonMessages), [&](const auto& row) {
        // For the plain buttons the extra column is not compared.
        return row.message == message && (!extra || row.extra == record.ExtraButton());
    });
    if (found == std::end(kButtonMessages)) return;
    // Per button and action: Back and Forward held together are both recorded.
    std::optional<bool>& last = button_pressed_[ButtonSlot(found->button)];
    // Two presses of the left button with no release in between keep only the first.
    if (last == found->press) return;
    last = found->press;
    // The click that stops the recording is no step.
    if (found->button == MacroStepCatalogue::kLeftButton && stopButton && Inside(*stopButton, record.x, record.y))
        return;
    const MacroEvent step{found->press ? "down" : "up", found->button, 0, MacroEvent::kMouseButton};
    if (mode_ == kReplace)
        Replace(step);
    else
        Record(step, now);
}

void MacroRecorder::Record(const MacroEvent& made, std::uint32_t now) {
    const int count = panel_.GetStepCount();
    const int selected = panel_.GetSelectedStep();
    int at = count;
    if (mode_ == kBefore || mode_ == kAfter) {
        // Before and After need a selected step. Any mode other than these two and Append, Replace
        // included, adds nothing here.
        if (selected < 0) return;
        at = mode_ == kBefore ? selected : selected + 1;
    } else if (mode_ != kAppend) {
        return;
    }
    // The limit counts every step in the list, wherever the new one goes.
    if (count >= kMaxRecordedSteps) return;

    int delay = 0;
    if (rule_ == kConstantDelay) {
        delay = panel_.FixedDelay();
    } else if (rule_ == kRecordedDelay) {
        // The unsigned subtraction gets past the clock's wrap. Example: last 4294967000 and now
        // 200 give 496 ms, and the result is clamped to 0..65535. Only the recorded rule moves
        // last_time_.
        delay = MacroEvent::ClampDelay(static_cast<std::int64_t>(static_cast<std::uint32_t>(now - last_time_)));
        last_time_ = now;
    }

    MacroEvent step = made;
    // A first step has no step before it to carry the time.
    const bool first = (mode_ == kAppend && count == 0) || (mode_ == kBefore && at == 0);
    Json::Value json = step.ToJson();
    if (first) {
        // The first step of an empty macro says so the way the files of old did.
        json["Delay"] = 0;
    } else {
        // The new step's own delay is the fixed delay under the constant rule, and 0 otherwise;
        // under the recorded rule the next step recorded fills it in.
        json["Delay"] = std::to_string(rule_ == kConstantDelay ? panel_.FixedDelay() : 0);
    }
    panel_.InsertStep(at, json, true);
    // The time up to this step belongs to the step before it.
    if (!first && at > 0) panel_.SetStepDelay(at - 1, delay);

    // With Before, the selection stays on the step that was selected, now one place lower, so the
    // next step also goes before it. With the other modes the new step is selected, so the next
    // one follows it.
    panel_.SelectStep(mode_ == kBefore ? at + 1 : at);
    panel_.ScrollToSelectionSoon();
}

void MacroRecorder::Replace(const MacroEvent& made) {
    const int selected = panel_.GetSelectedStep();
    if (selected < 0) return;
    // Only "Button" and "Type" are overwritten, so the step keeps its "Action", "Delay" and any
    // other members.
    Json::Value step = panel_.GetStep(selected);
    if (!step.isObject()) return;
    step["Button"] = made.button;
    step["Type"] = made.type;
    panel_.ReplaceStep(selected, step);
}

}  // namespace lumora
