#pragma once
// A device's macro list, "macro.config" in its data folder: the macros in list order,
// each with the name the user sees and the identifier that names its ".mac" file. A
// macro's position is its number, the only way key assignments refer to it.
//
// Reading tells a missing list (no macros yet) from a damaged one: a list that cannot
// be read says nothing about which macros exist, so callers must not act on its size.
// The macro panel changes the list in memory and writes it whole (Save); members of the
// document and of its elements that the program does not use are written back as read.

#include <json/json.h>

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

    // The list the macro files of a folder make, for a list that was lost: every
    // "<identifier>.mac" with a plain identifier, ordered by identifier (identifiers are
    // time stamps of creation, and macros are only ever appended, so this is list
    // order); each named by its file's "MacroName", else by its identifier. Loaded.
    static MacroList FromMacroFiles(const std::filesystem::path& folder);

    // --- changes, in memory; Save writes them
    void SetFolder(const std::filesystem::path& folder) { folder_ = folder; }
    void Append(Entry entry);
    bool Rename(std::size_t number, std::string name);
    bool Remove(std::size_t number);
    // Whether a macro of the list is called `name`, letter case ignored.
    bool HasName(std::string_view name) const;
    // "macro_<n>" with the smallest n from 1 that no macro is called (letter case ignored).
    std::string NewMacroName() const;
    // The document: "MacroInfo" with each entry's "MacroName" and "Guid".
    Json::Value ToDocument() const;
    // Writes the document whole and atomically to Folder()/kFileName; the list is then Loaded.
    [[nodiscard]] bool Save();

private:
    std::filesystem::path folder_;
    State state_ = State::Missing;
    std::vector<Entry> entries_;
    // The elements as read, parallel to entries_, and the document's other members.
    std::vector<Json::Value> elements_;
    Json::Value rest_ = Json::Value(Json::objectValue);
};

}  // namespace lumora
