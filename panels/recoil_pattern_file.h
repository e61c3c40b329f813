#pragma once
// The recoil pattern files: "ShootData_" with the pattern number 0 to 3 and ".Shoot",
// the user's copies in the device folder and the shipped ones in "DefaultData". Every
// copy (reset, import, export) reads its whole source first, refuses a source larger
// than kMaxFileSize, and writes the target atomically, so a file copied onto itself or
// a failed write never leaves an empty or half-written pattern behind.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "panels/recoil_pattern.h"

namespace lumora {

class RecoilPatternFile {
public:
    static constexpr int kPatterns = 4;
    // A pattern of 30 bullets is some 15 KB; anything this large is no pattern.
    static constexpr std::size_t kMaxFileSize = 1024u * 1024u;

    enum class Result {
        Done,
        NoSource,    // missing, unreadable or larger than kMaxFileSize
        NotPattern,  // not a JSON object (imports only)
        NotWritten,  // the target could not be written; it is as it was
    };

    // <folder>/ShootData_<n>.Shoot
    static std::filesystem::path Path(const std::filesystem::path& folder, int pattern);

    // The pattern, or nothing when the file is missing, too large or not a JSON object.
    static std::optional<RecoilPattern> Load(const std::filesystem::path& path);
    // Written whole and atomically in the styled form; false when it could not be.
    [[nodiscard]] static bool Save(const std::filesystem::path& path, const RecoilPattern& pattern);

    // The source's bytes written over the target. With `check_pattern` a source that is
    // not a JSON object is refused (a file the user picked to import).
    static Result Copy(const std::filesystem::path& from, const std::filesystem::path& to, bool check_pattern);

private:
    // The whole file, or nothing when it cannot be read or is too large.
    static std::optional<std::string> ReadWhole(const std::filesystem::path& path);
};

}  // namespace lumora
