/*
 * Maps a pattern number to its file name and moves pattern files between disk and RecoilPattern.
 * ReadWhole is the one reader: it checks the size against kMaxFileSize and returns the bytes only
 * when exactly that many were read. Load parses those bytes and keeps only a JSON object. Save
 * hands the document to CJsonFile. Copy writes the bytes it read to the target with
 * CJsonFile::WriteFileAtomically, and can first check that they parse as an object.
 */
#include "panels/recoil_pattern_file.h"

#include <fstream>
#include <system_error>

#include "platform/logger.h"
#include "profiles/json_file.h"

namespace lumora {
namespace {
constexpr const char* kTag = "panels";
}  // namespace

// For folder "/data" and pattern 2 this gives "/data/ShootData_2.Shoot"; the number is not checked
// against kPatterns.
std::filesystem::path RecoilPatternFile::Path(const std::filesystem::path& folder, int pattern) {
    return folder / ("ShootData_" + std::to_string(pattern) + ".Shoot");
}

std::optional<std::string> RecoilPatternFile::ReadWhole(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code forms keep a missing path, or one that is a directory, from throwing; both
    // read as nothing.
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    if (size > kMaxFileSize) {
        LOG_WARNING(kTag, "%s: %ju bytes is no recoil pattern; not read", path.c_str(), static_cast<uintmax_t>(size));
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that changed size meanwhile is read again next time, not half now.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()) || in.peek() != std::ifstream::traits_type::eof())
        return std::nullopt;
    return bytes;
}

std::optional<RecoilPattern> RecoilPatternFile::Load(const std::filesystem::path& path) {
    const auto bytes = ReadWhole(path);
    if (!bytes) return std::nullopt;
    const Json::Value document = CJsonFile::ParseJson(*bytes);
    if (!document.isObject()) return std::nullopt;
    return RecoilPattern::FromJson(document);
}

bool RecoilPatternFile::Save(const std::filesystem::path& path, const RecoilPattern& pattern) {
    return CJsonFile::WriteJson(path, pattern.Document());
}

// The whole source is in memory before the target is touched, so from and to may name the same
// file.
RecoilPatternFile::Result RecoilPatternFile::Copy(const std::filesystem::path& from, const std::filesystem::path& to,
                                                  bool check_pattern) {
    const auto bytes = ReadWhole(from);
    if (!bytes) {
        LOG_WARNING(kTag, "recoil pattern %s cannot be read; %s stays as it is", from.c_str(), to.c_str());
        return Result::NoSource;
    }
    if (check_pattern && !CJsonFile::ParseJson(*bytes).isObject()) {
        LOG_WARNING(kTag, "%s is no recoil pattern; not taken", from.c_str());
        return Result::NotPattern;
    }
    if (!CJsonFile::WriteFileAtomically(to, *bytes)) return Result::NotWritten;
    return Result::Done;
}

}  // namespace lumora
