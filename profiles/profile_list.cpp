#include "profiles/profile_list.h"

#include "platform/logger.h"
#include "profiles/json_fields.h"
#include "profiles/json_file.h"
#include "ui/ui_text.h"

#include <algorithm>
#include <system_error>

namespace lumora {
namespace {

constexpr const char* kTag = "profiles";
constexpr const char* kList = "profilelist";
constexpr const char* kSelect = "profileselect";
constexpr const char* kName = "profilename";
constexpr const char* kId = "profileUUID";
constexpr const char* kIsLink = "profileislink";
constexpr const char* kLinkName = "profilelinkmame";

using F = JsonFields;

}  // namespace

ProfileList ProfileList::FromDocument(const Json::Value& document) {
    ProfileList list;
    if (!document.isObject()) return list;
    for (const std::string& key : document.getMemberNames()) {
        if (key != kList && key != kSelect) list.rest[key] = document[key];
    }
    const Json::Value& elements = F::Member(document, kList);
    if (!elements.isArray()) return list;
    for (Json::ArrayIndex i = 0; i < elements.size(); ++i) {
        const Json::Value& element = elements[i];
        // A dropped element does not count, so the select range check below uses only the entries
        // that were kept.
        if (!element.isObject()) {
            LOG_WARNING(kTag, "profile list element %u is not an object; left out", i);
            continue;
        }
        list.entries.push_back(ProfileListEntry{F::String(element, kName), F::String(element, kId), element});
    }
    const Json::Value& select = F::Member(document, kSelect);
    // Anything that is not an int, such as the string "2", reads as -1. With three entries, 2 is
    // kept, while 3 or -1 becomes 0 and is marked as repaired. An empty list always repairs to 0.
    const int index = select.isInt() ? select.asInt() : -1;
    list.selectRepaired = index < 0 || index >= list.Count();
    list.select = list.selectRepaired ? 0 : index;
    return list;
}

Json::Value ProfileList::ToDocument() const {
    // If rest is not an object, the document starts empty.
    Json::Value document = rest.isObject() ? rest : Json::Value(Json::objectValue);
    Json::Value elements(Json::arrayValue);
    for (const ProfileListEntry& entry : entries) {
        Json::Value element = entry.element.isObject() ? entry.element : Json::Value(Json::objectValue);
        // name and id always overwrite the element's copies, so the entry fields win. The link
        // members are added only when absent, so values that were read survive.
        element[kName] = entry.name;
        element[kId] = entry.id;
        if (!element.isMember(kIsLink)) element[kIsLink] = 0;
        if (!element.isMember(kLinkName)) element[kLinkName] = "";
        elements.append(std::move(element));
    }
    document[kList] = std::move(elements);
    // select is written as it stands, with no range check here.
    document[kSelect] = select;
    return document;
}

ProfileList ProfileList::FromProfileFiles(const std::filesystem::path& folder) {
    ProfileList list;
    std::error_code ec;
    // An error opening the folder or advancing ends the loop. The entries found so far are kept,
    // and the error is logged below.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        // Path comparison here is on the native string, so a file ending ".json" in lower case is
        // skipped.
        if (path.extension() != kProfileExtension) continue;
        std::error_code type_error;
        // A failed type query counts as not a regular file, so such entries are skipped, just like
        // directories named "<x>.Json".
        if (!it->is_regular_file(type_error)) continue;
        const std::string id = path.stem().string();
        if (!IsPlainId(id)) {
            LOG_WARNING(kTag, "%s is not named like a profile; not listed", path.c_str());
            continue;
        }
        // If the name read is empty, for example because the member is missing or not a string,
        // the identifier names the profile.
        std::string name = F::String(CJsonFile::ReadJson(path), kName);
        if (name.empty()) name = id;
        list.entries.push_back(MakeEntry(std::move(name), id));
    }
    if (ec) LOG_WARNING(kTag, "cannot read the folder %s: %s", folder.c_str(), ec.message().c_str());
    // Identifiers compare as strings: "9" sorts after "10", so creation order holds only for
    // stamps of equal length.
    std::sort(list.entries.begin(), list.entries.end(),
              [](const ProfileListEntry& a, const ProfileListEntry& b) { return a.id < b.id; });
    return list;
}

bool ProfileList::IsPlainId(std::string_view id) {
    // A length of 200 passes and 201 fails. Dots and separators are refused, so an identifier can
    // neither leave the folder nor change the extension.
    if (id.empty() || id.size() > kMaxIdLength) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

ProfileListEntry ProfileList::MakeEntry(std::string name, std::string id) {
    ProfileListEntry entry{std::move(name), std::move(id), Json::Value(Json::objectValue)};
    entry.element[kIsLink] = 0;
    entry.element[kLinkName] = "";
    return entry;
}

// The default except of -1 checks every entry; passing a profile's own index lets its current name
// not count against it.
bool ProfileList::HasName(std::string_view name, int except) const {
    for (int i = 0; i < Count(); ++i) {
        if (i != except && UiText::EqualsNoCase(entries[static_cast<std::size_t>(i)].name, name)) return true;
    }
    return false;
}

std::string ProfileList::NewProfileName() const {
    // Ends after at most Count() + 1 tries. With "profile1" and "Profile2" taken, it returns
    // "profile3".
    for (int n = 1;; ++n) {
        std::string name = "profile" + std::to_string(n);
        if (!HasName(name)) return name;
    }
}

std::string ProfileList::CopyName(const std::string& source) const {
    // Starting from "A" when "A copy" is taken, the result is "A copy copy".
    std::string name = source + " copy";
    while (HasName(name)) name += " copy";
    return name;
}

std::string ProfileList::ImportName(const std::string& title) const {
    std::string name = title;
    // The suffixes build on each other: if "Title" and "Title(1)" are both taken, the result is
    // "Title(1)(2)".
    for (int n = 1; HasName(name); ++n) name += "(" + std::to_string(n) + ")";
    return name;
}

}  // namespace lumora
