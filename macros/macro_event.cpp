/*
 * Converts one macro step between its JSON form and MacroEvent, keeping every delay between 0 and
 * kMaxDelay. FromJson rejects a step whose Action is not a string, whose Button or Type is not a
 * 32-bit integer, whose Button does not fit one byte, or whose Delay is neither null, text nor an
 * integer. ToJson always writes the delay as decimal text, which ParseDelay reads on the next
 * load.
 */
#include "macros/macro_event.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace lumora {
namespace {

// The search takes the view's begin and end, so the key does not have to be null-terminated.
const Json::Value* Find(const Json::Value& object, std::string_view key) {
    return object.find(key.data(), key.data() + key.size());
}

// An integer JSON value that fits 32 bits; jsoncpp's isInt rejects reals and larger values.
std::optional<std::int32_t> IntegerMember(const Json::Value& object, std::string_view key) {
    const Json::Value* value = Find(object, key);
    if (!value || !value->isInt() || value->isBool()) return std::nullopt;
    return value->asInt();
}

}  // namespace

std::int32_t MacroEvent::ClampDelay(std::int64_t delay) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(delay, 0, kMaxDelay));
}

// Reads the leading digits after blanks and an optional sign, and ignores whatever follows them: "
// 120ms" gives 120, "+7" gives 7, and "-5" or "abc" give 0.
std::int32_t MacroEvent::ParseDelay(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0) return 0;
    if (negative) return 0;
    // More digits than any delay has: the largest delay.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
    // A run of digits too long for 64 bits makes from_chars report an overflow, and the step gets
    // the largest delay.
    if (error != std::errc() || end != text.data() + digits) return kMaxDelay;
    return ClampDelay(static_cast<std::int64_t>(std::min<std::uint64_t>(value, kMaxDelay)));
}

std::optional<MacroEvent> MacroEvent::FromJson(const Json::Value& value) {
    if (!value.isObject()) return std::nullopt;
    const Json::Value* action = Find(value, "Action");
    if (!action || !action->isString()) return std::nullopt;
    const auto button = IntegerMember(value, "Button");
    const auto type = IntegerMember(value, "Type");
    // The device holds one byte of it; another value would arrive as some other key.
    if (!button || !type || *button < 0 || *button > 0xFF) return std::nullopt;
    MacroEvent event;
    event.action = action->asString();
    event.button = *button;
    event.type = *type;
    const Json::Value* delay = Find(value, "Delay");
    if (!delay || delay->isNull()) {
        event.delay = 0;
    } else if (delay->isString()) {
        event.delay = ParseDelay(delay->asString());
    } else if (delay->isIntegral() && !delay->isBool()) {
        // An integer beyond the int64 range is still read as a delay, and it becomes the largest
        // one.
        event.delay = delay->isInt64() ? ClampDelay(delay->asInt64()) : kMaxDelay;
    } else {
        return std::nullopt;
    }
    return event;
}

Json::Value MacroEvent::ToJson() const {
    Json::Value out(Json::objectValue);
    out["Action"] = action;
    out["Button"] = button;
    out["Delay"] = std::to_string(ClampDelay(delay));
    out["Type"] = type;
    return out;
}

}  // namespace lumora
