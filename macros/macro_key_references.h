#pragma once
// How key assignments follow the macro list. A key plays a macro by its number (function
// code 0x70 or 0x71, parameter 1), so deleting macro k takes k away from the keys that
// played it (they get their default back) and moves every later number down by one, in
// every profile of the device.
//
// UI thread (it reads and writes profile files through the page's profile data).

#include <cstddef>
#include <vector>

#include "profiles/profile_records.h"

namespace lumora {

class CBasicProfiledata;
class CDeviceProfileUI;

class MacroKeyReferences {
public:
    static bool IsMacroKey(const KeyFunction& function);
    // Whether a key of the list plays macro `number`.
    static bool UsesMacro(const std::vector<KeyListEntry>& keys, int number);
    // The keys after macro `number` is deleted; true when any key changed.
    static bool RemoveMacro(std::vector<KeyListEntry>& keys, int number);

    struct ProfilesResult {
        int changed = 0;      // profile files rewritten
        int notWritten = 0;   // profile files that needed a change but could not be written
    };
    // RemoveMacro in every profile of the list but the current one (the profile data's
    // own file): each is read into the profile data's auxiliary entry and written back
    // when it changed.
    static ProfilesResult RemoveMacroFromOtherProfiles(CDeviceProfileUI& profiles, CBasicProfiledata& data,
                                                       int number);
};

}  // namespace lumora
