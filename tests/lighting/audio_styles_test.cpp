// The audio colour styles and "AudioFile.json": default and user copies, damaged and
// missing files, clamped values, edits written back.

#include "lighting/audio_style_file.h"
#include "lighting/audio_style_set.h"
#include "profiles/json_file.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace lumora {
namespace {

using testing::TempFolder;

// The default file's text: nAudioStyle selects style 1, the four names use keys 1 to 4, and the
// levels use keys 0 to 3. Style 1 is green 9, so its selected colour is {0, 9, 0}.
constexpr const char* kDefault = R"({
   "Device" : {
      "AudioLightInfo" : {
         "nAudioStyle" : 1,
         "nStyleName1" : "一", "nStyleName2" : "二", "nStyleName3" : "三", "nStyleName4" : "四",
         "nStyleR0" : 9, "nStyleG0" : 0, "nStyleB0" : 0,
         "nStyleR1" : 0, "nStyleG1" : 9, "nStyleB1" : 0,
         "nStyleR2" : 0, "nStyleG2" : 0, "nStyleB2" : 9,
         "nStyleR3" : 5, "nStyleG3" : 5, "nStyleB3" : 5
      }
   }
})";

// Two temporary folders, one for the default file and one for the user's data, so each test starts
// with neither file present.
class AudioStyleFileTest : public ::testing::Test {
protected:
    std::filesystem::path DefaultFile() const { return program_ / "AudioFile.json"; }
    // The user copy sits one folder below data_, and that folder does not exist until something
    // creates it.
    std::filesystem::path UserFile() const { return data_ / "Halvek Trine Keyboard" / "AudioFile.json"; }
    void Write(const std::filesystem::path& path, const std::string& text) {
        // std::ofstream does not create missing folders, so without this step the user copy could
        // not be written.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the next line reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A damaged user copy is recognised as set aside by ".corrupt-" in its name, in the user
    // folder. The existence check comes first because directory_iterator throws on a missing
    // folder.
    std::vector<std::filesystem::path> KeptAside() const {
        std::vector<std::filesystem::path> found;
        if (!std::filesystem::exists(UserFile().parent_path())) return found;
        for (const auto& entry : std::filesystem::directory_iterator(UserFile().parent_path()))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(entry.path());
        return found;
    }
    // Each call builds a new AudioStyleFile over the same two paths, so calling it again stands
    // for the next program start.
    AudioStyleFile File() const { return AudioStyleFile(DefaultFile(), UserFile()); }

    TempFolder program_;
    TempFolder data_;
};

TEST_F(AudioStyleFileTest, MissingUserCopyIsMadeFromTheDefault) {
    Write(DefaultFile(), kDefault);
    AudioStyleFile file = File();
    ASSERT_TRUE(file.Load());
    // nStyleName4 lands in Style(3) because the name keys count from 1 while the styles count from
    // 0.
    EXPECT_EQ(file.Styles().Selected(), 1);
    EXPECT_EQ(file.Styles().Style(3).name, "四");
    EXPECT_EQ(file.Styles().SelectedColour(), (AudioRecords::Colour{0, 9, 0}));
    // The parsed documents are compared rather than the bytes, so layout and spacing do not
    // matter.
    EXPECT_EQ(CJsonFile::ReadJson(UserFile()), CJsonFile::ReadJson(DefaultFile()));
    EXPECT_TRUE(KeptAside().empty());

    // A user who deletes the copy gets the defaults again at the next start.
    AudioStyleSet edited = file.Styles();
    // The saved selection 3 exists only in the user copy. Once that copy is deleted, the reload
    // must show the default's 1 again.
    edited.Select(3);
    ASSERT_TRUE(file.Save(edited));
    std::filesystem::remove(UserFile());
    AudioStyleFile next = File();
    ASSERT_TRUE(next.Load());
    EXPECT_EQ(next.Styles().Selected(), 1);
}

TEST_F(AudioStyleFileTest, UnusableUserCopyIsKeptAsideBeforeTheDefaultReplacesIt) {
    // Each round stands for a different damage: truncated JSON, no Device member, Device as an
    // array, and a top-level string.
    for (const std::string& damaged : std::vector<std::string>{"{ \"Device\" : ", "{\"Other\": 1}",
                                                               "{\"Device\": [1, 2]}", "\"text\""}) {
        SCOPED_TRACE(damaged);
        // Copies set aside by earlier rounds are removed, so the size check below counts only this
        // round's copy.
        for (const auto& old : KeptAside()) std::filesystem::remove(old);
        Write(DefaultFile(), kDefault);
        Write(UserFile(), damaged);
        AudioStyleFile file = File();
        ASSERT_TRUE(file.Load());
        EXPECT_EQ(file.Styles().Selected(), 1);
        const auto aside = KeptAside();
        ASSERT_EQ(aside.size(), 1u);
        // The copy set aside keeps the damaged bytes exactly as they were.
        EXPECT_EQ(Read(aside[0]), damaged);
        EXPECT_EQ(CJsonFile::ReadJson(UserFile()), CJsonFile::ReadJson(DefaultFile()));
    }
}

TEST_F(AudioStyleFileTest, WithoutADefaultNothingIsWritten) {
    AudioStyleFile none = File();
    EXPECT_FALSE(none.Load());
    EXPECT_EQ(none.Styles(), AudioStyleSet{});
    EXPECT_FALSE(std::filesystem::exists(UserFile()));

    // A damaged user copy stays where it is, untouched.
    Write(UserFile(), "{ broken");
    Write(DefaultFile(), "{ also broken");
    AudioStyleFile damaged = File();
    EXPECT_FALSE(damaged.Load());
    EXPECT_EQ(Read(UserFile()), "{ broken");
    EXPECT_TRUE(KeptAside().empty());
    // Reset also fails here because the default cannot be parsed.
    EXPECT_FALSE(damaged.Reset());
    EXPECT_EQ(Read(UserFile()), "{ broken");
}

TEST_F(AudioStyleFileTest, ValuesOutOfRangeAreClampedAndWrongTypesReadAsDefaults) {
    // No default exists, so only this copy is read. nAudioStyle 7 becomes 3, R0 12 becomes 9 and
    // G0 -3 becomes 0. The string "4", the array [1], 1e30 and the largest uint64 each read as 0.
    // The name 5 and the name null read as "", and the integral double 3.0 reads as 3.
    Write(UserFile(), R"({"Device": {"AudioLightInfo": {
        "nAudioStyle": 7, "nStyleName1": 5, "nStyleName2": "ok", "nStyleName3": null,
        "nStyleR0": 12, "nStyleG0": -3, "nStyleB0": "4", "nStyleR1": 3.0, "nStyleG1": 1e30,
        "nStyleB1": [1], "nStyleR2": 9, "nStyleG3": 18446744073709551615 }}})");
    AudioStyleFile file = File();
    ASSERT_TRUE(file.Load());
    const AudioStyleSet& s = file.Styles();
    EXPECT_EQ(s.Selected(), 3);
    EXPECT_EQ(s.Style(0).name, "");
    EXPECT_EQ(s.Style(1).name, "ok");
    EXPECT_EQ(s.Style(2).name, "");
    EXPECT_EQ(s.Style(0).colour, (std::array<std::uint8_t, 3>{9, 0, 0}));
    EXPECT_EQ(s.Style(1).colour, (std::array<std::uint8_t, 3>{3, 0, 0}));
    EXPECT_EQ(s.Style(2).colour, (std::array<std::uint8_t, 3>{9, 0, 0}));
    EXPECT_EQ(s.Style(3).colour[1], 0);

    // A negative number, a quoted number and a boolean must each leave the selection at 0 or 1.
    // The result of Load is ignored.
    for (const char* index : {"-1", "\"2\"", "true"}) {
        Write(UserFile(), std::string(R"({"Device": {"AudioLightInfo": {"nAudioStyle": )") + index + "}}}");
        AudioStyleFile other = File();
        other.Load();
        EXPECT_LE(other.Styles().Selected(), 1) << index;
    }
}

TEST_F(AudioStyleFileTest, SavingWritesTheStylesAndKeepsTheRestOfTheFile) {
    Write(UserFile(), R"({"Other": [1, 2], "Device": {"Extra": "kept", "AudioLightInfo": {"nAudioStyle": 0}}})");
    AudioStyleFile file = File();
    ASSERT_TRUE(file.Load());
    AudioStyleSet styles = file.Styles();
    styles.Select(2);
    // The levels go to the selected style 2: R2 becomes 7 and G2 becomes 42 clamped to 9. B2 keeps
    // 0.
    styles.SetLevel(0, 7);
    styles.SetLevel(1, 42);
    // Style 0's name is written under nStyleName1.
    styles.SetName(0, "Bass");
    ASSERT_TRUE(file.Save(styles));

    const Json::Value doc = CJsonFile::ReadJson(UserFile());
    EXPECT_EQ(doc["Other"], CJsonFile::ParseJson("[1, 2]"));
    EXPECT_EQ(doc["Device"]["Extra"].asString(), "kept");
    const Json::Value& info = doc["Device"]["AudioLightInfo"];
    EXPECT_TRUE(info["nAudioStyle"].isInt());
    EXPECT_EQ(info["nAudioStyle"].asInt(), 2);
    EXPECT_EQ(info["nStyleR2"].asInt(), 7);
    EXPECT_EQ(info["nStyleG2"].asInt(), 9);
    EXPECT_EQ(info["nStyleB2"].asInt(), 0);
    EXPECT_EQ(info["nStyleName1"].asString(), "Bass");
    EXPECT_TRUE(info["nStyleName4"].isString());
    // The source held only nAudioStyle, yet every member is written: one selection, four names and
    // twelve levels.
    EXPECT_EQ(info.size(), 1u + 4u + 12u);

    AudioStyleFile again = File();
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Styles(), styles);

    // A reset puts the default back over the user's copy.
    Write(DefaultFile(), kDefault);
    ASSERT_TRUE(again.Reset());
    EXPECT_EQ(again.Styles().Selected(), 1);
    EXPECT_EQ(CJsonFile::ReadJson(UserFile()), CJsonFile::ReadJson(DefaultFile()));
}

TEST(AudioStyleSetTest, EditsStayInRangeAndEmptyNamesTakeTheDefaultName) {
    AudioStyleSet set;
    set.Select(1);
    // An empty name stores and returns the default name for that index.
    EXPECT_EQ(set.SetName(1, ""), "第二组");
    EXPECT_EQ(set.SetName(0, ""), "第一组");
    EXPECT_EQ(set.SetName(3, "Mine"), "Mine");
    // The levels go to the selected style 1: -4 clamps to 0 and 10 clamps to 9, so style 1 reads
    // {9, 0, 0}.
    set.SetLevel(2, -4);
    set.SetLevel(0, 10);
    EXPECT_EQ(set.Style(1).colour, (std::array<std::uint8_t, 3>{9, 0, 0}));
    set.SetLevel(1, 4);
    // As the keyboard draws it: levels 0 to 9 spread over 0 to 255.
    EXPECT_EQ(set.SelectedLightColour(), (std::array<std::uint8_t, 3>{255, 113, 0}));
    // 17 clamps to 3, the last style.
    set.Select(17);
    EXPECT_EQ(set.Selected(), 3);
    // The helper's colour: green 0 goes as 1 in the record, not in the model.
    EXPECT_EQ(set.SelectedColour(), (AudioRecords::Colour{0, 0, 0}));
}

}  // namespace
}  // namespace lumora
