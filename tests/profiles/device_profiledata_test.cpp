/*
 * Tests the three profile-data classes against real profile files. Each case writes a one-element
 * Device array to a temporary p.Json, points the object at that file and loads the entry. It then
 * checks the getters, how reads fill gaps in the in-memory entry, and what Save writes back.
 * Keyboard cases pack two members into each system word, one per 16-bit half, and range-check
 * custom colour groups. Mouse cases merge DPI stages into a list that persists across loads.
 * Headset cases map equaliser types to rows and keep custom equaliser names and bands in step.
 */
#include "profiles/hs6533_profiledata.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

using test::TempFolder;

// Loads an entry given as JSON text into a profile-data object of type T.
template <typename T>
class DeviceProfile : public ::testing::Test {
protected:
    // Wraps the entry text in a one-element Device array, writes it to p.Json and loads it.
    // Loading again on the same data_ keeps whatever the object holds between loads, which the
    // mouse DPI test relies on.
    void Load(const std::string& entryJson) {
        TempFolder::Write(profile_, "{\"Device\":[" + entryJson + "]}");
        data_.SetProfilePath(profile_);
        data_.LoadEntry(profile_);
    }
    // The save must succeed; the reload then reads back only what Save wrote.
    void SaveAndReload() {
        ASSERT_TRUE(data_.Save());
        data_.LoadEntry(profile_);
    }
    // Uses EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only work in
    // functions returning void; after a failed save it still returns whatever the file holds.
    Json::Value SavedEntry() {
        EXPECT_TRUE(data_.Save());
        return CJsonFile::ReadJson(profile_)["Device"][0];
    }

    TempFolder dir_;
    // Built from dir_, so it must be declared after it.
    std::filesystem::path profile_ = dir_ / "p.Json";
    T data_;
};

// --- Keyboard -------------------------------------------------------------------------

using Keyboard = DeviceProfile<CKeyboardProfiledata>;

TEST_F(Keyboard, SystemWordsPackTwoHalvesEach) {
    // WinFlag 70000 does not fit in 16 bits: 70000 & 0xFFFF is 4464, so the third word is 4464 <<
    // 16 with WFlag 0 in the low half.
    Load(R"({"SystemStages":{"Repeat":31,"RepeatDelay":2,"Key6Flag":1,"PollingRate":3,"WFlag":0,"WinFlag":70000}})");
    SystemWords w = data_.GetSystemStages();
    // Each word holds one member in the high 16 bits and one in the low 16: RepeatDelay 2 over
    // Repeat 31 gives 131103.
    EXPECT_EQ(w[0], 2u << 16 | 31u);
    EXPECT_EQ(w[1], 3u << 16 | 1u);
    EXPECT_EQ(w[2], (70000u & 0xFFFF) << 16) << "narrowed to 16 bits";

    // Setting splits the words back into members: 5 << 16 | 20 becomes RepeatDelay 5 and Repeat
    // 20, and likewise for the other two pairs.
    data_.SetSystemStages({5u << 16 | 20u, 1u << 16 | 0u, 1u << 16 | 1u});
    Json::Value s = SavedEntry()["SystemStages"];
    EXPECT_EQ(s["Repeat"].asInt(), 20);
    EXPECT_EQ(s["RepeatDelay"].asInt(), 5);
    EXPECT_EQ(s["Key6Flag"].asInt(), 0);
    EXPECT_EQ(s["PollingRate"].asInt(), 1);
    EXPECT_EQ(s["WFlag"].asInt(), 1);
    EXPECT_EQ(s["WinFlag"].asInt(), 1);
}

TEST_F(Keyboard, CustomColorsWriteTheZerosTheyReturn) {
    Load(R"({"CustomLightMode":{"LightColorInfo":[
        [{"Red":1,"Green":2,"Blue":3,"Alpha":4},null,{"Red":9}],
        null]}})");
    // The entry has no CustomLightModeGroupIndex, which reads as group 0.
    EXPECT_EQ(data_.GetCustomGroupIndex(), 0) << "missing member";

    // Reads four colours of group 0. Position 1 is null and position 3 is missing; both read as
    // zeros and are written into the entry as zeros. Position 2 reads Red 9 with zeros elsewhere
    // but stays as stored.
    auto colors = data_.GetCustomColors(0, 4);
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[0], (RgbaColor{1, 2, 3, 4}));
    EXPECT_EQ(colors[1], RgbaColor{});
    EXPECT_EQ(colors[2], (RgbaColor{9, 0, 0, 0}));
    EXPECT_EQ(colors[3], RgbaColor{});
    Json::Value group = data_.Entry()["CustomLightMode"]["LightColorInfo"][0];
    ASSERT_EQ(group.size(), 4u);
    EXPECT_EQ(group[1]["Alpha"], Json::Value(0)) << "null position written as zeros";
    EXPECT_EQ(group[3]["Red"], Json::Value(0)) << "missing position written as zeros";
    EXPECT_FALSE(group[2].isMember("Alpha")) << "an existing position is left as it is";

    // A null group and a group beyond the list: count zero colours, all written.
    for (int g : {1, 3}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(data_.GetCustomColors(g, 3), std::vector<RgbaColor>(3));
        Json::Value written = data_.Entry()["CustomLightMode"]["LightColorInfo"][g];
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(written[2]["Blue"], Json::Value(0));
    }
}

TEST_F(Keyboard, CustomColorGroupsAndCountsAreRangeChecked) {
    Load(R"({"CustomLightMode":{"CustomLightModeGroupIndex":2000000000,"LightColorInfo":[]}})");
    const int group = data_.GetCustomGroupIndex();
    // A group index far past the list reads back as stored but must not be used to index the
    // document.
    EXPECT_EQ(group, 2000000000);
    const Json::Value before = data_.Entry();
    // Indexing the document with these would make it grow by billions of elements.
    EXPECT_EQ(data_.GetCustomColors(group, 2), std::vector<RgbaColor>(2));
    // A negative group also reads as zeros.
    EXPECT_EQ(data_.GetCustomColors(-1, 2), std::vector<RgbaColor>(2));
    // Setting colours in an out-of-range group leaves the entry equal to the copy taken before.
    data_.SetCustomColors({RgbaColor{1, 1, 1, 1}}, group);
    EXPECT_EQ(data_.Entry(), before);
    // A negative count returns nothing, and a huge count is clamped to kMaxCustomColorPositions.
    EXPECT_TRUE(data_.GetCustomColors(0, -5).empty());
    EXPECT_EQ(data_.GetCustomColors(0, 1 << 30).size(),
              static_cast<std::size_t>(CKeyboardProfiledata::kMaxCustomColorPositions));
}

TEST_F(Keyboard, CustomColorsRoundTrip) {
    Load("{}");
    std::vector<RgbaColor> colors = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 1}};
    // Writing group 2 into an empty entry makes LightColorInfo three elements long, indices 0 to
    // 2, which the size check after the reload confirms.
    data_.SetCustomColors(colors, 2);
    data_.SetCustomGroupIndex(2);
    data_.SetCustomColors({}, 5);  // nothing written
    SaveAndReload();
    EXPECT_EQ(data_.GetCustomGroupIndex(), 2);
    EXPECT_EQ(data_.GetCustomColors(2, 3), colors);
    EXPECT_EQ(data_.Entry()["CustomLightMode"]["LightColorInfo"].size(), 3u);
}

// --- Mouse ----------------------------------------------------------------------------

using Mouse = DeviceProfile<CMouseProfiledata>;

// Builds a DPIStages member with count stages and StageActive 2; stage i has DPI dpiBase + i on
// both axes and green i.
std::string Stages(int count, int dpiBase) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i) list += ",";
        list += R"({"StageActive":1,"StageXY":0,"StageDPIX":)" + std::to_string(dpiBase + i) + R"(,"StageDPIY":)" +
                std::to_string(dpiBase + i) + R"(,"StageColorR":255,"StageColorG":)" + std::to_string(i) +
                R"(,"StageColorB":0})";
    }
    return R"({"DPIStages":{"StageActive":2,"StageDPIs":[)" + list + "]}}";
}

TEST_F(Mouse, DpiStagesMergeIntoTheCachedList) {
    Load(Stages(5, 100));
    auto stages = data_.GetDpiStages();
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(data_.GetActiveDpiStage(), 2);
    // Stage 4 of the first load: DPI 104 on both axes, red 255, green 4.
    EXPECT_EQ(stages[4], (DpiStage{1, 0, 104, 104, 255, 4, 0}));

    // A profile with fewer stages leaves the previous profile's extra stages in the list.
    Load(Stages(3, 200));
    // Loading three stages overwrites positions 0 to 2 with 200 to 202, while positions 3 and 4
    // still hold 103 and 104 from the first load.
    stages = data_.GetDpiStages();
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_EQ(stages[0].dpiX, 200);
    EXPECT_EQ(stages[2].dpiX, 202);
    EXPECT_EQ(stages[3].dpiX, 103);
    EXPECT_EQ(stages[4].dpiX, 104);
}

TEST_F(Mouse, SetDpiStagesKeepsSurplusStagesAndWritesTheActiveOne) {
    Load(Stages(5, 100));
    // This read fills the list with five stages before the one-stage set.
    data_.GetDpiStages();
    // Setting one stage replaces stage 0 only; stages 1 to 4 stay as loaded.
    data_.SetDpiStages({DpiStage{0, 1, 70000 & 0xFFFF, 800, 1, 2, 3}});
    data_.SetActiveDpiStage(0);
    // The top-level StageActive is the active index, 0 after SetActiveDpiStage, separate from
    // stage 0's own StageActive flag.
    Json::Value d = SavedEntry()["DPIStages"];
    EXPECT_EQ(d["StageActive"].asInt(), 0);
    ASSERT_EQ(d["StageDPIs"].size(), 5u);
    EXPECT_EQ(d["StageDPIs"][0]["StageActive"].asInt(), 0);
    EXPECT_EQ(d["StageDPIs"][0]["StageXY"].asInt(), 1);
    EXPECT_EQ(d["StageDPIs"][0]["StageDPIY"].asInt(), 800);
    EXPECT_EQ(d["StageDPIs"][0]["StageColorB"].asInt(), 3);
    EXPECT_EQ(d["StageDPIs"][4]["StageDPIX"].asInt(), 104);
    EXPECT_EQ(data_.GetActiveDpiStage(), 0);
}

TEST_F(Mouse, SystemWordsIncludeTheReportStage) {
    Load(R"({"SystemStages":{"DoubleClickTime":500,"MouseSpeed":10,"PointerPrecision":1,"ScorllPage":0,
                             "WheelScorlllinse":3},"ReportStages":{"StageActive":4}})");
    SystemWords w = data_.GetSystemStages();
    // MouseSpeed 10 over DoubleClickTime 500 gives 10 << 16 | 500 = 655860.
    EXPECT_EQ(w[0], 10u << 16 | 500u);
    EXPECT_EQ(w[1], 0u << 16 | 1u);
    // The report stage's StageActive 4 is the high half of the third word, over WheelScorlllinse
    // 3.
    EXPECT_EQ(w[2], 4u << 16 | 3u);

    // Set writes the third word's high half, 2, back into ReportStages.StageActive.
    data_.SetSystemStages({12u << 16 | 400u, 1u << 16 | 0u, 2u << 16 | 5u});
    Json::Value e = SavedEntry();
    EXPECT_EQ(e["SystemStages"]["MouseSpeed"].asInt(), 12);
    EXPECT_EQ(e["SystemStages"]["DoubleClickTime"].asInt(), 400);
    EXPECT_EQ(e["SystemStages"]["ScorllPage"].asInt(), 1);
    EXPECT_EQ(e["SystemStages"]["WheelScorlllinse"].asInt(), 5);
    EXPECT_EQ(e["ReportStages"]["StageActive"].asInt(), 2);
}

TEST_F(Mouse, CorrectInfo) {
    // The second entry has no numbers and a numeric CorrectName; it reads as a default
    // CorrectInfo.
    Load(R"({"CorrectInfo":[{"CorrectPixThresh":4,"CorrectMinSq":2,"CorrectSelect":1,"CorrectName":"Low"},
                            {"CorrectName":7}]})");
    auto list = data_.GetCorrectInfo();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (CorrectInfo{4, 2, 1, "Low"}));
    EXPECT_EQ(list[1], CorrectInfo{});
}

// --- Headset --------------------------------------------------------------------------

using Headset = DeviceProfile<CHs6533Profiledata>;

// Builds one equaliser row of ten {"value": n} objects, with n running from base to base + 9.
std::string EqRow(int base) {
    std::string row = "[";
    for (int b = 0; b < 10; ++b) {
        if (b) row += ",";
        row += R"({"value":)";
        row += std::to_string(base + b);
        row += "}";
    }
    return row + "]";
}

TEST_F(Headset, SystemSetStagesInDocumentOrder) {
    Load(R"({"SystemSetStages":{"MagicEnable":1,"MagicType":2,"EqType":3,"CustomEqSeletIndex":4,"MicInSelect":5,
                                "MicInValue":-6,"MicMoniterSelect":7,"MicMoniterValue":4294967295}})");
    EXPECT_EQ(data_.GetSystemSetStages(), (HeadsetStages{1, 2, 3, 4, 5, -6, 7, -1}));
    data_.SetSystemSetStages({0, 1, 13, 2, 1, 80, 0, 50});
    SaveAndReload();
    EXPECT_EQ(data_.GetSystemSetStages(), (HeadsetStages{0, 1, 13, 2, 1, 80, 0, 50}));
}

TEST_F(Headset, EqualiserRowsByType) {
    // The rows start at 0, 10 and 20, so a row's first band shows which row a type read.
    Load(R"({"EQHzValueInfo":[)" + EqRow(0) + "," + EqRow(10) + "," + EqRow(20) + "]}");
    struct Case {
        int type;
        int firstBand;  // -1: empty result
    };
    // Types 1 and 2 read their own rows; types 0, 14 and -7 all read row 1; type 13 reads nothing.
    for (Case c : {Case{0, 10}, Case{1, 10}, Case{2, 20}, Case{14, 10}, Case{-7, 10}, Case{13, -1}}) {
        SCOPED_TRACE(c.type);
        auto bands = data_.GetEqValues(c.type);
        if (c.firstBand < 0) {
            EXPECT_TRUE(bands.empty());
            continue;
        }
        ASSERT_EQ(bands.size(), 10u);
        EXPECT_EQ(bands[0], c.firstBand);
        EXPECT_EQ(bands[9], c.firstBand + 9);
    }
    EXPECT_EQ(data_.Entry()["EQHzValueInfo"].size(), 3u) << "reading existing rows writes nothing";

    // A preset row that is missing reads as zeros and is written as zeros.
    auto bands = data_.GetEqValues(5);
    EXPECT_EQ(bands, std::vector<std::int32_t>(10, 0));
    ASSERT_EQ(data_.Entry()["EQHzValueInfo"].size(), 6u);
    EXPECT_EQ(data_.Entry()["EQHzValueInfo"][5][9]["value"], Json::Value(0));

    // Type 13 writes nothing.
    const Json::Value before = data_.Entry();
    data_.SetEqValues(13, EqBands{1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(data_.Entry(), before);
    // Type 0 writes the row that type 1 reads, so the reload reads the same bands back through
    // type 1.
    data_.SetEqValues(0, EqBands{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4});
    SaveAndReload();
    EXPECT_EQ(data_.GetEqValues(1), (std::vector<std::int32_t>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4}));
}

TEST_F(Headset, CustomEqualisers) {
    // The second name is a number and reads as empty. There is only one row of bands, so custom
    // equaliser 1 reads zeros and gets a zero row written, making two rows.
    Load(R"({"CustomEQNameInfo":[{"Name":"Bass"},{"Name":3}],"CustomEQHzValueInfo":[)" + EqRow(30) + "]}");
    EXPECT_EQ(data_.GetCustomEqNames(), (std::vector<std::string>{"Bass", ""}));
    EXPECT_EQ(data_.GetCustomEqValues(0)[3], 33);
    EXPECT_EQ(data_.GetCustomEqValues(1), std::vector<std::int32_t>(10, 0));
    EXPECT_EQ(data_.Entry()["CustomEQHzValueInfo"].size(), 2u);

    const Json::Value before = data_.Entry();
    // Index -1 and kMaxCustomEqualisers are out of range and return nothing; setting at 1000000
    // leaves the entry unchanged.
    EXPECT_TRUE(data_.GetCustomEqValues(-1).empty());
    EXPECT_TRUE(data_.GetCustomEqValues(CHs6533Profiledata::kMaxCustomEqualisers).empty());
    data_.SetCustomEqValues(1000000, EqBands{});
    EXPECT_EQ(data_.Entry(), before);

    // A name with escaped bytes must survive save and reload unchanged.
    data_.SetCustomEqNames({"Bass", "Vocal \xE4\xBA\xBA", "Flat"});
    data_.SetCustomEqValues(2, EqBands{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    SaveAndReload();
    EXPECT_EQ(data_.GetCustomEqNames(), (std::vector<std::string>{"Bass", "Vocal \xE4\xBA\xBA", "Flat"}));
    EXPECT_EQ(data_.GetCustomEqValues(2)[9], 10);

    // Removing one takes its name and bands; the later ones move up; an index beyond both is ignored.
    data_.RemoveCustomEq(1);
    data_.RemoveCustomEq(7);
    EXPECT_EQ(data_.GetCustomEqNames(), (std::vector<std::string>{"Bass", "Flat"}));
    // After index 1 is removed, the bands set at index 2 are found at index 1.
    EXPECT_EQ(data_.GetCustomEqValues(1)[9], 10);
    EXPECT_EQ(data_.Entry()["CustomEQHzValueInfo"].size(), 2u);

    // An empty name list is written as an empty array, not dropped as a member.
    data_.SetCustomEqNames({});
    EXPECT_EQ(data_.Entry()["CustomEQNameInfo"], Json::Value(Json::arrayValue));
}

}  // namespace
}  // namespace lumora
