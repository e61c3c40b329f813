/*
 * Converts a macro file's JSON to and from MacroDocument. Load reads the file through CJsonFile,
 * builds the macro with FromJson and logs how many listed steps were dropped. Each step passes
 * through MacroEvent::FromJson on its own, so a bad step is left out without failing the whole
 * macro.
 */
#include "macros/macro_document.h"

#include "platform/logger.h"
#include "profiles/json_fields.h"
#include "profiles/json_file.h"

namespace lumora {
namespace {
constexpr const char* kTag = "macros";
}  // namespace

std::optional<MacroDocument> MacroDocument::Load(const std::filesystem::path& path) {
    const Json::Value document = CJsonFile::ReadJson(path);
    if (!document.isObject()) return std::nullopt;
    MacroDocument macro = FromJson(document);
    const Json::Value& events = JsonFields::Member(document, "Events");
    const size_t listed = events.isArray() ? events.size() : 0;
    // Counting the "Events" array again shows how many steps were dropped: if it has 5 elements
    // and 3 are steps, the warning reads 2 of 5. A missing or non-array "Events" counts as 0 and
    // warns of nothing.
    if (macro.events.size() != listed)
        LOG_WARNING(kTag, "%s: %zu of %zu steps are not steps and were left out", path.c_str(),
                    listed - macro.events.size(), listed);
    return macro;
}

MacroDocument MacroDocument::FromJson(const Json::Value& document) {
    MacroDocument macro;
    macro.guid = JsonFields::String(document, "Guid");
    macro.name = JsonFields::String(document, "MacroName");
    const Json::Value& events = JsonFields::Member(document, "Events");
    if (!events.isArray()) return macro;
    macro.events.reserve(events.size());
    for (const Json::Value& element : events)
        if (auto event = MacroEvent::FromJson(element)) macro.events.push_back(std::move(*event));
    return macro;
}

Json::Value MacroDocument::ToJson() const {
    Json::Value document(Json::objectValue);
    // A macro without steps gets no "Events" key, and FromJson reads that back as a macro without
    // steps.
    if (!events.empty()) {
        Json::Value& list = document["Events"] = Json::Value(Json::arrayValue);
        for (const MacroEvent& event : events) list.append(event.ToJson());
    }
    document["Guid"] = guid;
    document["MacroName"] = name;
    document["Version"] = kVersion;
    return document;
}

}  // namespace lumora
