// Recoil patterns and their files: the six steps of a bullet, what a damaged file reads
// as, and the copies behind reset, import and export.

#include "panels/recoil_pattern.h"
#include "panels/recoil_pattern_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "profiles/json_file.h"
#include "tests/profiles/temp_folder.h"

namespace lumora {
namespace {

using test::TempFolder;
using Result = RecoilPatternFile::Result;

std::string Step(const MacroEvent& e) {
    return e.action + "/" + std::to_string(e.button) + "/" + std::to_string(e.delay) + "/" + std::to_string(e.type);
}

TEST(RecoilPatternTest, SavingABulletWritesItsSixStepsAndPadsWithZeroSteps) {
    RecoilPattern pattern;
    pattern.SetBullet(5, RecoilBullet{3, 12, 90, true, false});
    ASSERT_EQ(pattern.StepCount(), 36u);
    const std::vector<std::string> expected = {"down/1/10/1", "up/1/0/1", "down/3/5/4",
                                               "up/12/90/5",  "down/0/0/4", "up/0/0/5"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(Step(pattern.Step(30 + i)), expected[i]) << i;
    // The steps before it are real zero steps, never nulls.
    const Json::Value& events = pattern.Document()["Events"];
    for (Json::ArrayIndex i = 0; i < 30; ++i) {
        ASSERT_TRUE(events[i].isObject()) << i;
        EXPECT_EQ(Step(*MacroEvent::FromJson(events[i])), "up/0/0/0") << i;
    }
    EXPECT_EQ(pattern.Bullet(5), (RecoilBullet{3, 12, 90, true, false}));
    EXPECT_EQ(pattern.Bullet(4), RecoilBullet{});  // padding reads as zeros

    // Distances and the delay are kept to what the device's step carries; out-of-range
    // bullets change nothing.
    pattern.SetBullet(0, RecoilBullet{300, -4, 70000, false, true});
    EXPECT_EQ(pattern.Bullet(0), (RecoilBullet{255, 0, 65535, false, true}));
    pattern.SetBullet(30, RecoilBullet{1, 1, 1, true, true});
    pattern.SetBullet(-1, RecoilBullet{1, 1, 1, true, true});
    EXPECT_EQ(pattern.StepCount(), 36u);
}

TEST(RecoilPatternTest, StepsOfTheWrongTypesReadAsZeroStepsInTheirPlace) {
    const Json::Value document = CJsonFile::ParseJson(R"({"Events": [
        {"Action": "down", "Button": 1, "Delay": 10, "Type": 1},
        {"Action": "up", "Button": "one", "Delay": 0, "Type": 1},
        null,
        [1, 2],
        {"Action": "down", "Button": 9, "Delay": 40, "Type": 5}
    ], "Name": "kept"})");
    RecoilPattern pattern = RecoilPattern::FromJson(document);
    ASSERT_EQ(pattern.StepCount(), 5u);
    EXPECT_EQ(Step(pattern.Step(1)), "up/0/0/0");
    EXPECT_EQ(Step(pattern.Step(2)), "up/0/0/0");
    EXPECT_EQ(Step(pattern.Step(4)), "down/9/40/5");  // keeps its place after the bad ones
    EXPECT_EQ(Step(pattern.Step(99)), "up/0/0/0");
    EXPECT_EQ(pattern.Steps().size(), 5u);
    // Other members survive a bullet written into the document.
    pattern.SetBullet(1, RecoilBullet{});
    EXPECT_EQ(pattern.Document()["Name"].asString(), "kept");
    // Not an object: a pattern without steps.
    EXPECT_EQ(RecoilPattern::FromJson(Json::Value(Json::arrayValue)).StepCount(), 0u);
}

class RecoilPatternFileTest : public ::testing::Test {
protected:
    std::filesystem::path Path(const std::string& name) { return folder_ / name; }
    TempFolder folder_;
};

TEST_F(RecoilPatternFileTest, CopiesReadTheWholeSourceAndWriteTheTargetAtomically) {
    RecoilPattern pattern;
    pattern.SetBullet(2, RecoilBullet{4, 5, 6, true, true});
    const auto file = RecoilPatternFile::Path(folder_.Path(), 2);
    EXPECT_EQ(file.filename(), "ShootData_2.Shoot");
    ASSERT_TRUE(RecoilPatternFile::Save(file, pattern));
    const std::string bytes = TempFolder::Read(file);

    // Onto itself: the file is as it was, not emptied.
    EXPECT_EQ(RecoilPatternFile::Copy(file, file, true), Result::Done);
    EXPECT_EQ(TempFolder::Read(file), bytes);
    EXPECT_EQ(RecoilPatternFile::Load(file)->Bullet(2), (RecoilBullet{4, 5, 6, true, true}));

    // Export and import round trip.
    EXPECT_EQ(RecoilPatternFile::Copy(file, Path("mine.shoot"), false), Result::Done);
    EXPECT_EQ(TempFolder::Read(Path("mine.shoot")), bytes);

    // Refused sources leave the target as it was.
    EXPECT_EQ(RecoilPatternFile::Copy(Path("missing.shoot"), file, true), Result::NoSource);
    TempFolder::Write(Path("text.shoot"), "not json at all");
    EXPECT_EQ(RecoilPatternFile::Copy(Path("text.shoot"), file, true), Result::NotPattern);
    TempFolder::Write(Path("huge.shoot"), std::string(RecoilPatternFile::kMaxFileSize + 1, ' '));
    EXPECT_EQ(RecoilPatternFile::Copy(Path("huge.shoot"), file, false), Result::NoSource);
    EXPECT_EQ(TempFolder::Read(file), bytes);
    // A target that cannot be written.
    EXPECT_EQ(RecoilPatternFile::Copy(file, Path("no/such/folder/x.shoot"), false), Result::NotWritten);

    EXPECT_FALSE(RecoilPatternFile::Load(Path("text.shoot")));
    EXPECT_FALSE(RecoilPatternFile::Load(Path("huge.shoot")));
    EXPECT_FALSE(RecoilPatternFile::Load(Path("missing.shoot")));
}

TEST(RecoilDefaultsTest, TheShippedPatternsHoldThirtyBulletsEach) {
    for (int n = 0; n < RecoilPatternFile::kPatterns; ++n) {
        const auto pattern =
            RecoilPatternFile::Load(RecoilPatternFile::Path(LUMORA_SOURCE_DIR "/data/DefaultData", n));
        ASSERT_TRUE(pattern) << n;
        EXPECT_EQ(pattern->StepCount(), static_cast<std::size_t>(RecoilPattern::kBullets * 6)) << n;
        for (int k = 0; k < RecoilPattern::kBullets; ++k) {
            EXPECT_EQ(Step(pattern->Step(static_cast<std::size_t>(k) * 6)), "down/1/10/1") << n << " " << k;
            EXPECT_GT(pattern->Bullet(k).delay, 0) << n << " " << k;
        }
    }
}

}  // namespace
}  // namespace lumora
