/*
 * Drives the recoil editor's controls from the pattern files. Init settles every file and then
 * selects the first pattern and bullet. SelectPattern and SelectBullet move the option marks and
 * call ShowBullet, which loads the current file afresh and fills the three edits and two checks.
 * SaveBullet reads those controls back, writes them into the loaded pattern, saves it whole and
 * then shows what the file holds. pattern_ and bullet_ are the only state kept between calls.
 * Without a data folder PatternPath is empty, and SaveBullet, ResetPattern and Import then write
 * nothing.
 */
#include "panels/shoot_control_ui.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "panels/edit_number.h"
#include "platform/logger.h"
#include "profiles/json_file.h"
#include "ui/check_box_ui.h"
#include "ui/option_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora {
namespace {

constexpr const char* kTag = "panels";
constexpr std::string_view kPatternOption = "shoot_gun_op_";
constexpr std::string_view kBulletOption = "bullet_op_";
constexpr std::string_view kXCheck = "bullet_x_check";
constexpr std::string_view kYCheck = "bullet_y_check";
constexpr std::string_view kXEdit = "bullet_x_eidt";
constexpr std::string_view kYEdit = "bullet_y_eidt";
constexpr std::string_view kDelayEdit = "bullet_delay_eidt";

std::string Numbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

// Edit values beyond the int32 range are pinned to its ends, e.g. 5000000000 becomes 2147483647,
// before SetBullet narrows them further.
std::int32_t ToInt32(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// An empty path, or one whose existence cannot be checked, counts as absent; the error_code form
// never throws.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

}  // namespace

std::string_view CShootControlUI::GetClass() const { return "ShootControlUI"; }

bool CShootControlUI::IsA(std::string_view kind) const {
    return UiText::EqualsNoCase(kind, "ShootControl") || CVerticalLayoutUI::IsA(kind);
}

std::filesystem::path CShootControlUI::PatternPath(int pattern) const {
    if (data_folder_.empty()) return {};
    return RecoilPatternFile::Path(data_folder_, pattern);
}

void CShootControlUI::Init(const std::filesystem::path& data_folder, const std::filesystem::path& default_folder) {
    data_folder_ = data_folder;
    default_folder_ = default_folder;
    pattern_ = 0;
    bullet_ = -1;
    // Pages share one window: each editor's options form groups of their own.
    const std::string own = std::to_string(reinterpret_cast<std::uintptr_t>(this));
    for (int i = 0; i < kPatternCount; ++i)
        if (auto* option = dynamic_cast<COptionUI*>(FindSubControl(Numbered(kPatternOption, i))))
            option->SetGroup("shoot_gun_" + own);
    for (int i = 0; i < kBulletCount; ++i)
        if (auto* option = dynamic_cast<COptionUI*>(FindSubControl(Numbered(kBulletOption, i))))
            option->SetGroup("shoot_bullet_" + own);
    if (!data_folder_.empty()) {
        for (int i = 0; i < kPatternCount; ++i) {
            const std::filesystem::path path = PatternPath(i);
            if (RecoilPatternFile::Load(path)) continue;
            // A file that exists but does not load is moved aside first. An empty path back from
            // KeepAside means that failed, and the file is then left untouched rather than
            // replaced by the shipped copy. A missing file goes straight to ResetPattern.
            if (Exists(path) && CJsonFile::KeepAside(path).empty()) {
                LOG_WARNING(kTag, "recoil pattern %s cannot be read nor kept aside; left as it is", path.c_str());
                continue;
            }
            ResetPattern(i);
        }
    }
    SelectPattern(0);
    SelectBullet(0);
}

void CShootControlUI::SelectPattern(int pattern) {
    for (int i = 0; i < kPatternCount; ++i)
        if (auto* option = dynamic_cast<COptionUI*>(FindSubControl(Numbered(kPatternOption, i))))
            option->Selected(false, false);
    // Out-of-range numbers clamp, e.g. 7 gives pattern 3 and -2 gives pattern 0; the picture tab
    // then follows the same index.
    pattern_ = std::clamp(pattern, 0, kPatternCount - 1);
    if (auto* option = dynamic_cast<COptionUI*>(FindSubControl(Numbered(kPatternOption, pattern_))))
        option->Selected(true, false);
    if (auto* pictures = dynamic_cast<CTabLayoutUI*>(FindSubControl("shoot_image_display_switch")))
        pictures->SelectItem(pattern_, false);
    ShowBullet();
}

void CShootControlUI::SelectBullet(int bullet) {
    for (int i = 0; i < kBulletCount; ++i)
        if (auto* option = dynamic_cast<COptionUI*>(FindSubControl(Numbered(kBulletOption, i))))
            option->Selected(false, false);
    bullet_ = std::clamp(bullet, 0, kBulletCount - 1);
    if (auto* option = dynamic_cast<COptionUI*>(FindSubControl(Numbered(kBulletOption, bullet_))))
        option->Selected(true, false);
    // The label counts from one: bullet_ 4 shows "5".
    if (CControlUI* index = FindSubControl("bullet_select_index")) index->SetText(std::to_string(bullet_ + 1));
    ShowBullet();
}

CCheckBoxUI* CShootControlUI::Check(std::string_view name) const {
    return dynamic_cast<CCheckBoxUI*>(FindSubControl(name));
}

void CShootControlUI::SetEditText(std::string_view name, long long value) {
    if (CControlUI* edit = FindSubControl(name)) edit->SetText(std::to_string(value));
}

void CShootControlUI::ShowBullet() {
    // Each call reads the file again. A missing or unreadable file shows as an empty pattern, so
    // every edit reads 0 and both checks clear.
    const RecoilPattern pattern = RecoilPatternFile::Load(PatternPath(pattern_)).value_or(RecoilPattern{});
    const RecoilBullet bullet = pattern.Bullet(bullet_);
    SetEditText(kXEdit, bullet.x);
    SetEditText(kYEdit, bullet.y);
    SetEditText(kDelayEdit, bullet.delay);
    if (CCheckBoxUI* x = Check(kXCheck)) x->SetCheck(bullet.left, false);
    if (CCheckBoxUI* y = Check(kYCheck)) y->SetCheck(bullet.up, false);
    UpdateCheckTexts();
}

void CShootControlUI::UpdateCheckTexts() {
    if (CCheckBoxUI* x = Check(kXCheck)) x->SetText(x->GetCheck() ? "mouse_move_to_left_text" : "mouse_move_to_right_text");
    if (CCheckBoxUI* y = Check(kYCheck)) y->SetText(y->GetCheck() ? "mouse_move_to_up_text" : "mouse_move_to_down_text");
}

bool CShootControlUI::SaveBullet() {
    const std::filesystem::path path = PatternPath(pattern_);
    // bullet_ stays -1 until the first SelectBullet, and without a data folder the path is empty;
    // in either case nothing is written.
    if (path.empty() || bullet_ < 0) return false;
    std::optional<RecoilPattern> pattern = RecoilPatternFile::Load(path);
    if (!pattern) {
        // An unreadable file is kept aside before it is replaced, and the save is refused only
        // when that fails. A missing file, or one kept aside, gives way to an empty pattern, whose
        // earlier bullets SetBullet fills with zero steps.
        if (Exists(path) && CJsonFile::KeepAside(path).empty()) {
            LOG_WARNING(kTag, "recoil pattern %s cannot be read nor kept aside; the bullet is not saved", path.c_str());
            return false;
        }
        pattern.emplace();
    }
    auto number = [this](std::string_view edit) {
        const CControlUI* control = FindSubControl(edit);
        return ToInt32(control ? EditNumber::Read(control->GetText()) : 0);
    };
    RecoilBullet bullet;
    bullet.x = number(kXEdit);
    bullet.y = number(kYEdit);
    bullet.delay = number(kDelayEdit);
    bullet.left = Check(kXCheck) && Check(kXCheck)->GetCheck();
    bullet.up = Check(kYCheck) && Check(kYCheck)->GetCheck();
    pattern->SetBullet(bullet_, bullet);
    const bool saved = RecoilPatternFile::Save(path, *pattern);
    // Re-reading shows what SetBullet stored, e.g. an x of 300 comes back as 255. After a failed
    // save the atomic write left the file as it was, so its older values show.
    ShowBullet();
    return saved;
}

CShootControlUI::Result CShootControlUI::ResetPattern(int pattern) {
    const std::filesystem::path target = PatternPath(pattern);
    if (target.empty()) return Result::NotWritten;
    return RecoilPatternFile::Copy(RecoilPatternFile::Path(default_folder_, pattern), target, false);
}

CShootControlUI::Result CShootControlUI::Reset() {
    const Result result = ResetPattern(pattern_);
    ShowBullet();
    return result;
}

std::optional<CShootControlUI::Result> CShootControlUI::Import(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    const std::filesystem::path target = PatternPath(pattern_);
    // The picked file must parse as a JSON object; the bullet shown is refreshed whatever the
    // result.
    const Result result = target.empty() ? Result::NotWritten : RecoilPatternFile::Copy(path, target, true);
    ShowBullet();
    return result;
}

std::optional<CShootControlUI::Result> CShootControlUI::Export(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    // Without a data folder the source path is empty, which ReadWhole does not take as a regular
    // file, so the result is NoSource.
    return RecoilPatternFile::Copy(PatternPath(pattern_), path, false);
}

}  // namespace lumora
