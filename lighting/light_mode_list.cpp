/*
 * Reads a device kind's light modes from a JSON array and converts between a mode's position in
 * that list and the one-byte code the device uses. Assign must run before the lookups mean
 * anything: with an empty list, every position goes out as itself and every code comes back as
 * itself.
 */
#include "lighting/light_mode_list.h"

#include <algorithm>

#include "platform/logger.h"
#include "profiles/json_fields.h"

namespace lumora {
namespace {
constexpr const char* kTag = "lighting";
using F = JsonFields;
}  // namespace

void LightModeList::Assign(const Json::Value& modes) {
    modes_.clear();
    if (!modes.isArray()) return;
    modes_.reserve(modes.size());
    // Every element keeps its place: positions are what profiles store.
    for (const Json::Value& element : modes) {
        LightMode mode;
        mode.name = F::String(element, "LightName");
        mode.visible = F::Flag(element, "visible") != 0;
        const int64_t value = F::Integer(F::Member(element, "value"));
        // Integers outside the 32-bit range saturate, e.g. 5000000000 becomes INT32_MAX, which
        // CodeForPosition then rejects as no byte.
        mode.value = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        modes_.push_back(std::move(mode));
    }
}

uint8_t LightModeList::CodeForPosition(int position) const {
    // The fallback is the position limited to a byte: position 300 on a list of 10 goes out as
    // 255.
    int32_t value = std::clamp(position, 0, 255);
    if (position < 0 || static_cast<size_t>(position) >= modes_.size()) {
        LOG_WARNING(kTag, "mode position %d is beyond the mode list of %zu; sent as itself", position, modes_.size());
    } else if (const int32_t listed = modes_[static_cast<size_t>(position)].value; listed < 0 || listed > 255) {
        LOG_WARNING(kTag, "mode %d has the code %d, which is no byte; sent as its position", position, listed);
    } else {
        value = listed;
    }
    // Checked after the fallback as well, so a fallback position of 29 also goes out as 0xFE.
    if (value == kHostModes[0] || value == kHostModes[1]) return kHostCode;
    return static_cast<uint8_t>(value);
}

int LightModeList::PositionForCode(uint8_t code, int current) const {
    if (code == kHostCode) return current;
    for (size_t i = 0; i < modes_.size(); ++i)
        if (modes_[i].value == code) return static_cast<int>(i);
    // This position may lie beyond the list.
    return code;
}

}  // namespace lumora
