#pragma once
// The lists a device page keeps for its lighting: the mode names, visible flags and
// codes of its kind (from "default_light.json" in the default-data folder), the area
// names, the names of the user's light files (from "zelko_light.config" in the profile
// folder) and the names of its macros (from its macro list, also in the profile folder).
//
// Load is the pages' `LoadLightFiles`: each list is replaced only when its source has an
// element for the kind; a missing or unreadable file leaves that list as it was. Used on
// the UI thread.

#include <json/json.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lighting/light_mode_list.h"

namespace lumora {

class DeviceLightLists {
public:
    static constexpr const char* kModeListFile = "default_light.json";
    static constexpr const char* kLightConfigFile = "zelko_light.config";
    // The macro list of keyboard and mouse, and that of headset and mouse pad.
    static constexpr const char* kMacroListFile = "macro.config";
    static constexpr const char* kPadMacroListFile = "zelko_macro.config";

    // `kind_index`: row of the device-kind table (keyboard 0, mouse 1, mouse pad 2, headset 3).
    void Load(int kind_index, const std::filesystem::path& default_data_folder,
              const std::filesystem::path& profile_folder, std::string_view macro_list_file);

    // The parts of Load, each from its document (null: the list stays as it was).
    void LoadModes(int kind_index, const Json::Value& mode_document);
    void LoadLightFileNames(int kind_index, const Json::Value& light_config);
    void LoadMacroNames(const Json::Value& macro_list);

    const LightModeList& Modes() const { return modes_; }
    const std::vector<std::string>& AreaNames() const { return areas_; }
    const std::vector<std::string>& LightFileNames() const { return light_files_; }
    const std::vector<std::string>& MacroNames() const { return macros_; }
    // Positions below this are the kind's own modes; the light files follow them.
    int BuiltinModeCount() const { return static_cast<int>(modes_.Size()); }

private:
    LightModeList modes_;
    std::vector<std::string> areas_;
    std::vector<std::string> light_files_;
    std::vector<std::string> macros_;
};

}  // namespace lumora
