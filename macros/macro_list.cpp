#include "macros/macro_list.h"

#include <system_error>

#include "platform/logger.h"
#include "profiles/json_fields.h"
#include "profiles/json_file.h"

namespace lumora {
namespace {
constexpr const char* kTag = "macros";
}  // namespace

bool MacroList::IsPlainFileStem(std::string_view stem) {
    if (stem.empty() || stem.size() > kMaxIdentifier) return false;
    for (const char c : stem) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) return false;
    }
    return true;
}

MacroList MacroList::Load(const std::filesystem::path& folder) {
    MacroList list;
    list.folder_ = folder;
    const std::filesystem::path path = folder / kFileName;
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (!exists && !error) {
        list.state_ = State::Missing;
        return list;
    }
    const Json::Value document = CJsonFile::ReadJson(path);
    const Json::Value& info = JsonFields::Member(document, "MacroInfo");
    if (!document.isObject() || !(info.isArray() || info.isNull())) {
        LOG_WARNING(kTag, "%s cannot be read; the macros it lists are unknown", path.c_str());
        list.state_ = State::Damaged;
        return list;
    }
    list.state_ = State::Loaded;
    if (info.isNull()) return list;
    list.entries_.reserve(info.size());
    for (const Json::Value& element : info)
        list.entries_.push_back({JsonFields::String(element, "MacroName"), JsonFields::String(element, "Guid")});
    return list;
}

std::vector<std::string> MacroList::Names() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const Entry& entry : entries_) names.push_back(entry.name);
    return names;
}

std::optional<std::filesystem::path> MacroList::MacroFilePath(std::size_t number) const {
    if (number >= entries_.size()) return std::nullopt;
    const std::string& guid = entries_[number].guid;
    if (!IsPlainFileStem(guid)) {
        LOG_WARNING(kTag, "macro %zu has no usable identifier (\"%s\")", number, guid.c_str());
        return std::nullopt;
    }
    return folder_ / (guid + std::string(kMacroExtension));
}

}  // namespace lumora
