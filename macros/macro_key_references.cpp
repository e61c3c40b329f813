/*
 * Renumbers the macro references held by key assignments after a macro is deleted from the list,
 * first in one key list and then in every other profile file of the list. RemoveMacro does the
 * work on a key list. RemoveMacroFromOtherProfiles reads each other profile into the auxiliary
 * entry of `data`, one at a time, runs RemoveMacro on its keys and writes the file back only when
 * something changed.
 */
#include "macros/macro_key_references.h"

#include <algorithm>

#include "platform/logger.h"
#include "profiles/basic_profiledata.h"
#include "profiles/device_profile_ui.h"
#include "profiles/key_tables.h"

namespace lumora {
namespace {
constexpr const char* kTag = "macros";
}  // namespace

bool MacroKeyReferences::IsMacroKey(const KeyFunction& function) {
    return function.code == keyfn::kMacroMode || function.code == keyfn::kMacroRepeat;
}

bool MacroKeyReferences::UsesMacro(const std::vector<KeyListEntry>& keys, int number) {
    return std::any_of(keys.begin(), keys.end(), [number](const KeyListEntry& key) {
        return IsMacroKey(key.assignment) && key.assignment.param1 == number;
    });
}

// Example: deleting macro 2 from keys that play 1, 2 and 3 keeps the key on 1, gives the key on 2
// its default assignment, turns 3 into 2, and returns true. Keys that play no macro are left
// alone.
bool MacroKeyReferences::RemoveMacro(std::vector<KeyListEntry>& keys, int number) {
    bool changed = false;
    for (KeyListEntry& key : keys) {
        if (!IsMacroKey(key.assignment)) continue;
        if (key.assignment.param1 == number) {
            key.assignment = key.defaultAssignment;
            changed = true;
        } else if (key.assignment.param1 > number) {
            --key.assignment.param1;
            changed = true;
        }
    }
    return changed;
}

MacroKeyReferences::ProfilesResult MacroKeyReferences::RemoveMacroFromOtherProfiles(CDeviceProfileUI& profiles,
                                                                                   CBasicProfiledata& data,
                                                                                   int number) {
    ProfilesResult result;
    const std::filesystem::path current = data.GetProfilePath();
    const int count = profiles.GetProfileCount();
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path path = profiles.GetListedProfilePath(i);
        // Empty paths and the profile data's own file are skipped; this call leaves the current
        // profile's keys to the caller.
        if (path.empty() || path == current) continue;
        data.LoadAuxEntry(path);
        std::vector<KeyListEntry> keys = data.GetAuxKeyList();
        // A profile with no key to change is not written and counts in neither field of the
        // result.
        if (!RemoveMacro(keys, number)) continue;
        data.SetAuxKeyAssignments(keys);
        // When the write fails, that file keeps the numbers from before the deletion, so it is
        // counted in notWritten and logged.
        if (data.SaveAuxEntry(path)) {
            ++result.changed;
        } else {
            ++result.notWritten;
            LOG_ERROR(kTag, "%s: the keys of macro %d and later could not be renumbered", path.c_str(), number);
        }
    }
    return result;
}

}  // namespace lumora
