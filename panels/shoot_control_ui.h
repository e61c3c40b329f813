#pragma once
// The recoil editor of a mouse page: four recoil patterns (one per gun key), thirty
// bullets each. The user picks a pattern and a bullet, sets its horizontal and vertical
// correction and its delay, and every change is written to the pattern file when one of
// the three edits loses the focus; a change of a direction check alone only changes the
// check's text until then. Patterns can be reset to the shipped ones, imported and
// exported; the mouse page sends all four to the mouse (WriteRecoilData).
//
// The pattern files are the only state besides the selection: each operation reads the
// file whole and writes it whole. A file that cannot be read is kept aside before a
// bullet is written over it, never silently replaced.
//
// Set-up: Init with the device's data folder and the shipped default folder. UI thread
// only; controls are looked up by name inside the panel.

#include <filesystem>
#include <optional>
#include <string_view>

#include "panels/recoil_pattern_file.h"
#include "ui/vertical_layout_ui.h"

namespace lumora {

class CCheckBoxUI;

class CShootControlUI : public CVerticalLayoutUI {
public:
    static constexpr int kPatternCount = RecoilPatternFile::kPatterns;
    static constexpr int kBulletCount = RecoilPattern::kBullets;
    using Result = RecoilPatternFile::Result;

    std::string_view GetClass() const override;
    bool IsA(std::string_view kind) const override;

    // Finds the controls, puts the shipped pattern in place of every pattern file that is
    // missing or cannot be read (a damaged one is kept aside), then shows pattern 0,
    // bullet 0. Without a data folder nothing is written.
    void Init(const std::filesystem::path& data_folder, const std::filesystem::path& default_folder);

    // Both clamp: below the first gives the first, beyond the last the last.
    void SelectPattern(int pattern);
    void SelectBullet(int bullet);
    // The current bullet of the current pattern file into the edits and checks.
    void ShowBullet();
    // The edits and checks written as the current bullet of the pattern file; the edits
    // then show what was stored. false when the file could not be written.
    bool SaveBullet();
    // A direction check changed: its text follows, nothing is saved.
    void UpdateCheckTexts();

    // The shipped pattern over the current pattern's file, then shown.
    Result Reset();
    // The chosen file over the current pattern's file (it must be a JSON object), then
    // shown. Nothing for an empty path.
    std::optional<Result> Import(const std::filesystem::path& path);
    // The current pattern's file copied to the chosen path. Nothing for an empty path.
    std::optional<Result> Export(const std::filesystem::path& path);

    int CurrentPattern() const { return pattern_; }
    int CurrentBullet() const { return bullet_; }
    std::filesystem::path PatternPath(int pattern) const;
    const std::filesystem::path& DataFolder() const { return data_folder_; }

private:
    Result ResetPattern(int pattern);
    CCheckBoxUI* Check(std::string_view name) const;
    void SetEditText(std::string_view name, long long value);

    std::filesystem::path data_folder_;
    std::filesystem::path default_folder_;
    int pattern_ = 0;
    int bullet_ = -1;
};

}  // namespace lumora
