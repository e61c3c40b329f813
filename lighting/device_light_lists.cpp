/*
 * Reads the device page's lists from three JSON documents, one per source, each indexed by the
 * page's kind. Load joins the folders with the file names and skips any source whose folder or
 * file name is empty. It hands each parsed document to the Load part for that list.
 */
#include "lighting/device_light_lists.h"

#include "profiles/json_fields.h"
#include "profiles/json_file.h"

namespace lumora {
namespace {

using F = JsonFields;

const Json::Value& KindElement(const Json::Value& document, const char* key, int kind_index) {
    // A negative kind index reads as null, so every list stays as it was.
    if (kind_index < 0) return Json::Value::nullSingleton();
    return F::Element(F::Member(document, key), static_cast<size_t>(kind_index));
}

// The `member` string of every element, in order; an element of the wrong type keeps its
// place with an empty name, since positions are what other lists and profiles refer to.
// A source that is no array reads as empty.
std::vector<std::string> Names(const Json::Value& elements, const char* member) {
    std::vector<std::string> names;
    if (!elements.isArray()) return names;
    names.reserve(elements.size());
    for (const Json::Value& element : elements) names.push_back(F::String(element, member));
    return names;
}

}  // namespace

void DeviceLightLists::Load(int kind_index, const std::filesystem::path& default_data_folder,
                            const std::filesystem::path& profile_folder, std::string_view macro_list_file) {
    if (!profile_folder.empty() && !macro_list_file.empty())
        LoadMacroNames(CJsonFile::ReadJson(profile_folder / std::string(macro_list_file)));
    if (!default_data_folder.empty()) LoadModes(kind_index, CJsonFile::ReadJson(default_data_folder / kModeListFile));
    if (!profile_folder.empty()) LoadLightFileNames(kind_index, CJsonFile::ReadJson(profile_folder / kLightConfigFile));
}

void DeviceLightLists::LoadModes(int kind_index, const Json::Value& mode_document) {
    if (mode_document.isNull()) return;
    const Json::Value& modes = KindElement(mode_document, "DefaultLightName", kind_index);
    // Only a non-null element replaces a list. One that is present but not an array still replaces
    // it, with an empty list, because Names returns empty.
    if (!modes.isNull()) modes_.Assign(modes);
    const Json::Value& areas = KindElement(mode_document, "AreaLightName", kind_index);
    if (!areas.isNull()) areas_ = Names(areas, "LightName");
}

void DeviceLightLists::LoadLightFileNames(int kind_index, const Json::Value& light_config) {
    const Json::Value& entries = KindElement(light_config, "LightInfo", kind_index);
    if (!entries.isNull()) light_files_ = Names(entries, "LightName");
}

void DeviceLightLists::LoadMacroNames(const Json::Value& macro_list) {
    const Json::Value& macros = F::Member(macro_list, "MacroInfo");
    // The macro list is not per kind: "MacroInfo" itself is the array of macros.
    if (!macros.isNull()) macros_ = Names(macros, "MacroName");
}

}  // namespace lumora
