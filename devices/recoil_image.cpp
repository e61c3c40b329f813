#include "devices/recoil_image.h"

#include "panels/recoil_pattern_file.h"
#include "platform/logger.h"

namespace lumora {

std::optional<std::vector<std::uint8_t>> RecoilImage::Build(const Patterns& patterns) {
    return MacroImage::Build(patterns);
}

std::filesystem::path RecoilImage::PatternPath(const std::filesystem::path& folder, std::size_t pattern) {
    return RecoilPatternFile::Path(folder, static_cast<int>(pattern));
}

RecoilImage::Patterns RecoilImage::ReadPatterns(const std::filesystem::path& folder) {
    Patterns patterns;
    for (std::size_t i = 0; i < kPatterns; ++i) {
        const std::filesystem::path path = PatternPath(folder, i);
        // Read as the recoil editor reads it: a step of the wrong types is a zero step in
        // its place, so the bullets after it keep theirs.
        const auto pattern = RecoilPatternFile::Load(path);
        if (!pattern) {
            LOG_INFO("device", "recoil pattern %s cannot be read; it goes out without steps", path.c_str());
            continue;
        }
        const std::vector<MacroEvent> steps = pattern->Steps();
        patterns[i].reserve(steps.size());
        for (const MacroEvent& event : steps) patterns[i].push_back(PackedMacroEvent::Pack(event));
    }
    return patterns;
}

}  // namespace lumora
