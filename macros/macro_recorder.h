#pragma once
// Turns captured keys and mouse buttons into steps of the macro panel it belongs to.
// A capture has a mode (append at the end, insert before or after the selected step,
// replace the selected step's key or button) and a delay rule: each step carries the
// time to the next one as measured, a constant delay, or none. The time from the start
// of a capture to its first step goes into the step before the insertion point.
//
// Repeats are filtered twice over: auto-repeat never reaches here (the capture drops
// it), and a key pressed again without its release in between, or a mouse button
// reported twice with the same action, is dropped; the memories start empty with every
// capture. A left click on the stop button (its screen rectangle, as the renderer
// placed it) is not recorded.
//
// UI thread only. Times are the hook records' milliseconds (the loop's clock, wrapping).

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "macros/macro_event.h"
#include "platform/hook_records.h"
#include "ui/ui_rect.h"

namespace lumora {

class CMacroControlUI;

class MacroRecorder {
public:
    // Delay rules.
    static constexpr int kRecordedDelay = 1;
    static constexpr int kConstantDelay = 2;
    static constexpr int kNoDelay = 3;
    // Capture modes that record.
    static constexpr int kAppend = 4;
    static constexpr int kBefore = 8;
    static constexpr int kAfter = 16;
    static constexpr int kReplace = 32;
    // The recorder adds no step to a list this long; steps made by hand are not limited.
    static constexpr int kMaxRecordedSteps = 4000;

    explicit MacroRecorder(CMacroControlUI& panel) : panel_(panel) {}

    // A capture starts at `now`. A constant rule first takes the panel's fixed delay
    // from its edit.
    void Begin(int mode, int rule, std::uint32_t now);
    void End() { mode_ = 0; }
    bool Active() const { return mode_ != 0; }
    int Mode() const { return mode_; }
    int Rule() const { return rule_; }

    // A key pressed or released (set-1 scan code and extended flag).
    void OnKey(bool press, std::uint32_t scanCode, bool extended, std::uint32_t now);
    // A mouse button message (kHookLeftDown, ...) with its record; `stopButton` is the
    // stop button's screen rectangle when it is known.
    void OnButton(std::uint32_t message, const MouseHookRecord& record, const std::optional<UiRect>& stopButton,
                  std::uint32_t now);

private:
    // Adds the step where the mode puts it, with the delays of the rule.
    void Record(const MacroEvent& step, std::uint32_t now);
    // The selected step takes the key or button of `step`, keeping its action and delay.
    void Replace(const MacroEvent& step);

    CMacroControlUI& panel_;
    int mode_ = 0;
    int rule_ = kRecordedDelay;
    std::uint32_t last_time_ = 0;
    // The last key pressed and not yet released, as (scan code, extended).
    std::pair<std::uint32_t, bool> held_key_{0, false};
    // Per mouse button (left, right, middle, back, forward): whether its last action
    // was a press; nothing before its first.
    std::array<std::optional<bool>, 5> button_pressed_{};
};

}  // namespace lumora
