#pragma once
// One macro file (".mac"): the steps in playback order, and the identifier and name the
// file was saved with (informative: the macro list is authoritative).

#include <json/json.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "macros/macro_event.h"

namespace lumora {

struct MacroDocument {
    static constexpr int kVersion = 64;

    std::vector<MacroEvent> events;
    std::string guid;
    std::string name;

    // Nothing when the file is missing or not a JSON object. Steps that are not steps
    // (wrong JSON types) are left out and logged; a missing "Events" is a macro without steps.
    static std::optional<MacroDocument> Load(const std::filesystem::path& path);
    static MacroDocument FromJson(const Json::Value& document);
    // The file form: "Events" (left out when there are none), "Guid", "MacroName", "Version".
    Json::Value ToJson() const;
};

}  // namespace lumora
