#include "macros/macro_list.h"

#include <algorithm>
#include <system_error>

#include "platform/logger.h"
#include "profiles/json_fields.h"
#include "profiles/json_file.h"
#include "ui/ui_text.h"

namespace lumora {
namespace {
constexpr const char* kTag = "macros";
}  // namespace

bool MacroList::IsPlainFileStem(std::string_view stem) {
    // Both an empty stem and an over-long one are refused before any character is looked at.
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
    // Only a clean "does not exist" counts as Missing; if exists() reports an error, the read goes
    // ahead and a failed read leaves the list Damaged.
    if (!exists && !error) {
        list.state_ = State::Missing;
        return list;
    }
    const Json::Value document = CJsonFile::ReadJson(path);
    const Json::Value& info = JsonFields::Member(document, "MacroInfo");
    // A null "MacroInfo" is accepted as an empty list. Any other non-array, or a document that is
    // not an object, gives Damaged with no entries.
    if (!document.isObject() || !(info.isArray() || info.isNull())) {
        LOG_WARNING(kTag, "%s cannot be read; the macros it lists are unknown", path.c_str());
        list.state_ = State::Damaged;
        return list;
    }
    list.state_ = State::Loaded;
    for (const std::string& key : document.getMemberNames())
        if (key != "MacroInfo") list.rest_[key] = document[key];
    if (info.isNull()) return list;
    list.entries_.reserve(info.size());
    list.elements_.reserve(info.size());
    for (const Json::Value& element : info) {
        list.entries_.push_back({JsonFields::String(element, "MacroName"), JsonFields::String(element, "Guid")});
        // A non-object element becomes an empty object instead of being dropped, so every later
        // macro keeps its number.
        list.elements_.push_back(element.isObject() ? element : Json::Value(Json::objectValue));
    }
    return list;
}

MacroList MacroList::FromMacroFiles(const std::filesystem::path& folder) {
    MacroList list;
    list.folder_ = folder;
    list.state_ = State::Loaded;
    std::vector<std::string> stems;
    std::error_code error;
    // If the folder cannot be opened, the iterator yields nothing and the result is an empty
    // Loaded list.
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& path = item.path();
        if (path.extension() != kMacroExtension || !item.is_regular_file(error)) continue;
        const std::string stem = path.stem().string();
        if (IsPlainFileStem(stem)) stems.push_back(stem);
    }
    // Sorting by identifier gives list order only because the identifiers sort in order of
    // creation.
    std::sort(stems.begin(), stems.end());
    for (const std::string& stem : stems) {
        const Json::Value document = CJsonFile::ReadJson(folder / (stem + std::string(kMacroExtension)));
        std::string name = JsonFields::String(document, "MacroName");
        // A file with no usable "MacroName" is named by its identifier.
        list.Append({name.empty() ? stem : std::move(name), stem});
    }
    return list;
}

void MacroList::Append(Entry entry) {
    entries_.push_back(std::move(entry));
    // Each new entry gets an empty element so that elements_ stays parallel to entries_.
    elements_.emplace_back(Json::objectValue);
}

bool MacroList::Rename(std::size_t number, std::string name) {
    if (number >= entries_.size()) return false;
    entries_[number].name = std::move(name);
    return true;
}

bool MacroList::Remove(std::size_t number) {
    if (number >= entries_.size()) return false;
    // Every later macro moves down by one number, which is why the key assignments have to be
    // renumbered after a removal.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(number));
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(number));
    return true;
}

bool MacroList::HasName(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return UiText::EqualsNoCase(entry.name, name); });
}

std::string MacroList::NewMacroName() const {
    // At most Size() names are taken, so one of the first Size() + 1 numbers is free.
    for (std::size_t n = 1;; ++n) {
        std::string name = "macro_" + std::to_string(n);
        if (!HasName(name)) return name;
    }
}

Json::Value MacroList::ToDocument() const {
    Json::Value document = rest_;
    Json::Value& info = document["MacroInfo"] = Json::Value(Json::arrayValue);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The element starts as it was read, so its members other than "MacroName" and "Guid"
        // survive the write.
        Json::Value element = i < elements_.size() ? elements_[i] : Json::Value(Json::objectValue);
        element["MacroName"] = entries_[i].name;
        element["Guid"] = entries_[i].guid;
        info.append(std::move(element));
    }
    return document;
}

bool MacroList::Save() {
    if (folder_.empty()) return false;
    if (!CJsonFile::WriteJson(folder_ / kFileName, ToDocument())) return false;
    // The state becomes Loaded only after a successful write; on failure a Missing or Damaged
    // state stays as it was.
    state_ = State::Loaded;
    return true;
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
    // An identifier holding a separator or dots would reach outside the folder, so it gives no
    // path.
    if (!IsPlainFileStem(guid)) {
        LOG_WARNING(kTag, "macro %zu has no usable identifier (\"%s\")", number, guid.c_str());
        return std::nullopt;
    }
    return folder_ / (guid + std::string(kMacroExtension));
}

}  // namespace lumora
