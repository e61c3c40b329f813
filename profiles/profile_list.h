#pragma once
// The profile list of one device ("ProfileList.ini", a JSON document): the profiles in
// display order with their names and identifiers, and which one is selected. Plain data
// and its document form, the naming rules of new, copied and imported profiles, and the
// check that makes an identifier safe to use as a file name. No UI; the profile panel
// (CDeviceProfileUI) orchestrates the files and the combo box.
//
// The list file is untrusted: members of the wrong JSON type read as missing, elements
// that are not objects are dropped, and nothing here throws.

#include <json/json.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

struct ProfileListEntry {
    std::string name;  // "profilename"; empty when missing or not a string
    std::string id;    // "profileUUID"; empty when missing or not a string
    // The element as read, so members the program does not use keep their values.
    Json::Value element = Json::Value(Json::objectValue);
};

class ProfileList {
public:
    static constexpr std::string_view kFileName = "ProfileList.ini";
    static constexpr std::string_view kProfileExtension = ".Json";
    // Identifiers are time stamps; anything this long is not one of ours.
    static constexpr std::size_t kMaxIdLength = 200;

    // The list a document holds; empty when it is no object or holds no usable element.
    static ProfileList FromDocument(const Json::Value& document);
    // The document to write: the entries' elements with the four members the program
    // writes, other members of the document as read, and "profileselect".
    Json::Value ToDocument() const;

    // The profiles found in a folder ("<id>.Json" with a plain identifier), ordered by
    // identifier (time stamps sort by creation); a file's own "profilename" names it,
    // else its identifier. Nothing is written.
    static ProfileList FromProfileFiles(const std::filesystem::path& folder);

    // A non-empty stem of letters, digits, '_' and '-' only: what may name a profile file.
    static bool IsPlainId(std::string_view id);

    // An entry with the new profile's four members.
    static ProfileListEntry MakeEntry(std::string name, std::string id);

    bool Empty() const { return entries.empty(); }
    int Count() const { return static_cast<int>(entries.size()); }
    // Whether a profile other than `except` has this name (letter case ignored).
    bool HasName(std::string_view name, int except = -1) const;
    // "profile<n>" with the smallest n from 1 that no profile is called.
    std::string NewProfileName() const;
    // "<source> copy", with " copy" added again while the name is taken.
    std::string CopyName(const std::string& source) const;
    // The title, with "(1)", "(2)", ... appended one after another while the name is taken.
    std::string ImportName(const std::string& title) const;

    std::vector<ProfileListEntry> entries;
    // Index of the selected profile; FromDocument gives 0 for anything out of range.
    int select = 0;
    // FromDocument found no usable "profileselect" (missing, wrong type, out of range).
    bool selectRepaired = false;
    // The document's other members.
    Json::Value rest = Json::Value(Json::objectValue);
};

}  // namespace lumora
