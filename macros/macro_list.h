#pragma once
// A device's macro list, "macro.config" in its data folder: the macros in list order,
// each with the name the user sees and the identifier that names its ".mac" file. A
// macro's position is its number, the only way key assignments refer to it.
//
// Reading tells a missing list (no macros yet) from a damaged one: a list that cannot
// be read says nothing about which macros exist, so callers must not act on its size.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class MacroList {
public:
    static constexpr std::string_view kFileName = "macro.config";
    static constexpr std::string_view kMacroExtension = ".mac";
    static constexpr std::size_t kMaxMacros = 50;
    // Longer identifiers are no file names we made.
    static constexpr std::size_t kMaxIdentifier = 128;

    enum class State {
        Loaded,   // read; the list may be empty
        Missing,  // no file: an empty list
        Damaged,  // present but not a list we can read: the macros are unknown
    };
    struct Entry {
        std::string name;
        std::string guid;
        bool operator==(const Entry&) const = default;
    };

    MacroList() = default;
    // Reads "macro.config" of a device data folder. Entries keep their positions: an
    // element that is not an object, or a member of the wrong type, reads as empty text.
    static MacroList Load(const std::filesystem::path& folder);

    State GetState() const { return state_; }
    // Missing and Loaded lists can be acted on; a damaged one cannot.
    bool Known() const { return state_ != State::Damaged; }
    std::size_t Size() const { return entries_.size(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<std::string> Names() const;
    const std::filesystem::path& Folder() const { return folder_; }

    // The ".mac" file of a macro number; nothing when the number is not in the list or
    // its identifier is not a plain file name (it would name a file elsewhere).
    std::optional<std::filesystem::path> MacroFilePath(std::size_t number) const;

    // Letters, digits, "_" and "-" only, 1 to kMaxIdentifier characters.
    static bool IsPlainFileStem(std::string_view stem);

private:
    std::filesystem::path folder_;
    State state_ = State::Missing;
    std::vector<Entry> entries_;
};

}  // namespace lumora
