#pragma once
// One macro step as the macro files hold it: a JSON object with "Action", "Button",
// "Delay" and "Type". The recorder, the editor, the recoil patterns and the device
// image all share this record. Reading checks the JSON types; writing produces the
// form the files carry ("Delay" as decimal text).

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

struct MacroEvent {
    // The delay field of the device's packed step has 16 bits.
    static constexpr std::int32_t kMaxDelay = 65535;

    // Step kinds ("Type").
    static constexpr std::int32_t kMouseButton = 1;
    static constexpr std::int32_t kMouseMoveX = 4;
    static constexpr std::int32_t kMouseMoveY = 5;
    static constexpr std::int32_t kModifierKey = 9;
    static constexpr std::int32_t kKey = 10;

    std::string action = "up";  // "down" is a press; anything else a release
    std::int32_t button = 0;    // what is pressed or how far to move; one byte on the device
    std::int32_t delay = 0;     // milliseconds to the next step, 0..kMaxDelay
    std::int32_t type = 0;      // step kind; the device sees the low 7 bits

    bool IsDown() const { return action == "down"; }

    // Reads one step. "Action" must be a string, "Button" an integer 0..255, "Type" an
    // integer, "Delay" a decimal text or an integer; the delay is clamped to 0..kMaxDelay.
    // Nothing for a step of other types or a button out of range (the files are not ours
    // to trust).
    static std::optional<MacroEvent> FromJson(const Json::Value& value);
    // The step as the files store it ("Delay" as decimal text).
    Json::Value ToJson() const;

    // The decimal value of a delay text as the files store it, clamped to 0..kMaxDelay;
    // text that is no number reads 0.
    static std::int32_t ParseDelay(std::string_view text);
    static std::int32_t ClampDelay(std::int64_t delay);

    bool operator==(const MacroEvent&) const = default;
};

}  // namespace lumora
