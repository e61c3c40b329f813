// The mode lists of "default_light.json", the translation between mode positions and the
// codes on the wire, and the device-side lists loaded from real files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "lighting/device_light_lists.h"
#include "profiles/json_file.h"
#include "ui/resource_manager.h"

namespace lumora {
namespace {

const std::filesystem::path kData = std::filesystem::path(LUMORA_SOURCE_DIR) / "data";

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-lighting-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ / name, std::ios::binary | std::ios::trunc) << text;
        return root_ / name;
    }
    const std::filesystem::path& Path() const { return root_; }

private:
    std::filesystem::path root_;
};

TEST(ShippedModeLists, EveryKindHasItsModesNumberedAsTheFirmwareNumbersThem) {
    const Json::Value document = CJsonFile::ReadJson(kData / "DefaultData" / DeviceLightLists::kModeListFile);
    ASSERT_TRUE(document.isObject());
    struct Kind {
        int index;
        size_t modes;
    };
    // Keyboard 0-30, mouse 0-9, mouse pad 0-8, headset 0-8.
    for (const Kind kind : {Kind{0, 31}, Kind{1, 10}, Kind{2, 9}, Kind{3, 9}}) {
        SCOPED_TRACE(kind.index);
        DeviceLightLists lists;
        lists.LoadModes(kind.index, document);
        ASSERT_EQ(lists.Modes().Size(), kind.modes);
        EXPECT_FALSE(lists.AreaNames().empty());
        for (size_t i = 0; i < kind.modes; ++i) {
            EXPECT_EQ(lists.Modes().Modes()[i].value, static_cast<int32_t>(i)) << "value = position";
            EXPECT_FALSE(lists.Modes().Modes()[i].name.empty());
        }
    }
    // The keyboard positions with behaviour of their own exist, offered to the user.
    DeviceLightLists keyboard;
    keyboard.LoadModes(0, document);
    for (int position : {17, 20, 29, 30}) EXPECT_TRUE(keyboard.Modes().Modes()[static_cast<size_t>(position)].visible);
}

TEST(ShippedModeLists, EveryNameHasAnEnglishAndAChineseText) {
    const Json::Value document = CJsonFile::ReadJson(kData / "DefaultData" / DeviceLightLists::kModeListFile);
    std::vector<std::string> names;
    for (const char* list : {"DefaultLightName", "AreaLightName"})
        for (const Json::Value& kind : document[list])
            for (const Json::Value& entry : kind) names.push_back(entry["LightName"].asString());
    ASSERT_GT(names.size(), 50u);
    auto& resources = CResourceManager::GetInstance();
    for (const char* file : {"lan_en.xml", "lan_cn.xml"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(resources.LoadLanguage((kData / "skin" / file).string()));
        for (const std::string& name : names) EXPECT_TRUE(resources.GetText(name).has_value()) << name;
    }
    resources.Release();
}

TEST(LightModeList, PositionsAndCodes) {
    LightModeList list;
    // A short list with a hidden mode, a value that is no byte and the host-driven codes.
    list.Assign(CJsonFile::ParseJson(R"([
        {"LightName":"a","visible":true,"value":7},
        {"LightName":"b","visible":false,"value":3},
        {"LightName":"c","visible":true,"value":29},
        {"LightName":"d","visible":true,"value":30},
        {"LightName":"e","visible":true,"value":300},
        {"LightName":"f","visible":true,"value":3}])"));
    ASSERT_EQ(list.Size(), 6u);
    EXPECT_FALSE(list.Modes()[1].visible) << "a hidden mode keeps its place";
    struct Out {
        int position;
        uint8_t code;
    };
    for (const Out c : {Out{0, 7}, Out{1, 3}, Out{2, 0xFE}, Out{3, 0xFE}, Out{4, 4} /* no byte: its position */,
                        Out{5, 3}, Out{6, 6} /* beyond the list: the position */, Out{29, 0xFE}, Out{200, 200},
                        Out{-1, 0}, Out{999, 255}}) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(list.CodeForPosition(c.position), c.code);
    }
    struct In {
        uint8_t code;
        int current, position;
    };
    for (const In c : {In{7, 5, 0}, In{3, 5, 1} /* the first mode with the code */, In{0xFE, 5, 5},
                       In{0xFE, 29, 29}, In{29, 0, 2}, In{44, 5, 44} /* unknown codes stay */}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(list.PositionForCode(c.code, c.current), c.position);
    }
    list.Assign(CJsonFile::ParseJson(R"({"LightName":"not a list"})"));
    EXPECT_TRUE(list.Empty());
}

TEST(DeviceLightLists, LoadsEveryListOfTheKindAndKeepsThoseWithoutASource) {
    Folder defaults, profile;
    defaults.Write(DeviceLightLists::kModeListFile, R"({
        "DefaultLightName":[[{"LightName":"k0","visible":true,"value":0}],
                            [{"LightName":"m0","visible":1,"value":0},{"LightName":7,"visible":"yes","value":"9"},
                             {"LightName":"m2","visible":true,"value":2}]],
        "AreaLightName":[null,[{"LightName":"logo"},{"LightName":"wheel"}]]})");
    profile.Write(DeviceLightLists::kLightConfigFile,
                  R"({"LightInfo":[[],[{"LightName":"Sunset","Guid":"a"},{"Guid":"b"},{"LightName":"Sea","Guid":"c"}]]})");
    profile.Write(DeviceLightLists::kMacroListFile, R"({"MacroInfo":[{"MacroName":"one"},{"MacroName":"two"}]})");

    DeviceLightLists lists;
    lists.Load(1, defaults.Path(), profile.Path(), DeviceLightLists::kMacroListFile);
    ASSERT_EQ(lists.Modes().Size(), 3u);
    EXPECT_EQ(lists.BuiltinModeCount(), 3);
    // Members of the wrong type read as missing; the element keeps its position.
    EXPECT_EQ(lists.Modes().Modes()[1], (LightMode{"", false, 0}));
    EXPECT_EQ(lists.AreaNames(), (std::vector<std::string>{"logo", "wheel"}));
    EXPECT_EQ(lists.LightFileNames(), (std::vector<std::string>{"Sunset", "", "Sea"}));
    EXPECT_EQ(lists.MacroNames(), (std::vector<std::string>{"one", "two"}));

    // Sources without an element for the kind, missing files and unparsable ones leave the lists alone.
    profile.Write(DeviceLightLists::kLightConfigFile, "{ not json");
    std::filesystem::remove(profile.Path() / DeviceLightLists::kMacroListFile);
    defaults.Write(DeviceLightLists::kModeListFile, R"({"DefaultLightName":[[]]})");
    lists.Load(1, defaults.Path(), profile.Path(), DeviceLightLists::kMacroListFile);
    EXPECT_EQ(lists.Modes().Size(), 3u);
    EXPECT_EQ(lists.AreaNames().size(), 2u);
    EXPECT_EQ(lists.LightFileNames().size(), 3u);
    EXPECT_EQ(lists.MacroNames().size(), 2u);

    // An element of the wrong type is there, so its list reads as empty.
    defaults.Write(DeviceLightLists::kModeListFile, R"({"DefaultLightName":[[],{"LightName":"x"}],"AreaLightName":[0,"logo"]})");
    profile.Write(DeviceLightLists::kLightConfigFile, R"({"LightInfo":[[],"Sunset"]})");
    lists.Load(1, defaults.Path(), profile.Path(), DeviceLightLists::kMacroListFile);
    EXPECT_TRUE(lists.Modes().Empty());
    EXPECT_TRUE(lists.AreaNames().empty());
    EXPECT_TRUE(lists.LightFileNames().empty());

    // Kind indexes the files do not reach change nothing either.
    lists.LoadLightFileNames(-1, CJsonFile::ParseJson(R"({"LightInfo":[[{"LightName":"x"}]]})"));
    EXPECT_TRUE(lists.LightFileNames().empty());
}

}  // namespace
}  // namespace lumora
