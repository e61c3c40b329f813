// The macro model's reading side: steps from JSON, their packed device form, the
// macro list and the macro files, with real files in a temporary folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "macros/macro_document.h"
#include "macros/macro_key_references.h"
#include "macros/macro_list.h"
#include "macros/packed_macro_event.h"
#include "profiles/json_file.h"

namespace lumora {
namespace {

// Parses text with the same JSON reader the program's files use, so each case is read the way the
// program would read it.
Json::Value Parse(const std::string& text) { return CJsonFile::ParseJson(text); }

// Each case gives a step's text, whether FromJson accepts it, and the delay it should then hold. A
// text delay is read from its leading number after spaces, so " 12ms" gives 12 and "abc" gives 0.
// Values above 65535 clamp to 65535, negative ones become 0, and a missing delay is 0. Button,
// Action and Type must have their JSON types, so "4", true or "10" refuse the step. A delay that
// is an array also refuses it, as does a document that is not an object.
TEST(MacroEventTest, ReadsBothDelayFormsAndRefusesStepsOfOtherTypes) {
    struct Case {
        const char* json;
        bool step;
        int delay;
    };
    const Case cases[] = {
        {R"({"Action":"down","Button":4,"Delay":"50","Type":10})", true, 50},
        {R"({"Action":"up","Button":4,"Delay":0,"Type":10})", true, 0},
        {R"({"Action":"up","Button":4,"Delay":"70000","Type":10})", true, 65535},
        {R"({"Action":"up","Button":4,"Delay":99999999999,"Type":10})", true, 65535},
        {R"({"Action":"up","Button":4,"Delay":"-5","Type":10})", true, 0},
        {R"({"Action":"up","Button":4,"Delay":" 12ms","Type":10})", true, 12},
        {R"({"Action":"up","Button":4,"Delay":"abc","Type":10})", true, 0},
        {R"({"Action":"up","Button":4,"Type":10})", true, 0},
        {R"({"Action":"up","Button":"4","Delay":"1","Type":10})", false, 0},
        {R"({"Action":"up","Button":true,"Delay":"1","Type":10})", false, 0},
        // The device holds one byte of the button.
        {R"({"Action":"up","Button":255,"Delay":"1","Type":10})", true, 1},
        {R"({"Action":"up","Button":256,"Delay":"1","Type":10})", false, 0},
        {R"({"Action":"up","Button":-1,"Delay":"1","Type":10})", false, 0},
        {R"({"Action":"up","Button":4,"Delay":"1","Type":"10"})", false, 0},
        {R"({"Action":1,"Button":4,"Delay":"1","Type":10})", false, 0},
        {R"({"Action":"up","Button":4,"Delay":[1],"Type":10})", false, 0},
        {R"([1,2])", false, 0},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the JSON text of the failing case in every assertion message.
        SCOPED_TRACE(c.json);
        const auto event = MacroEvent::FromJson(Parse(c.json));
        // ASSERT ends the case when acceptance differs, so event is only dereferenced when it
        // holds a step.
        ASSERT_EQ(event.has_value(), c.step);
        if (event) {
            EXPECT_EQ(event->delay, c.delay);
        }
    }
}

// Each case packs an event into four bytes: the delay's low byte, then its high byte, then the
// kind, then the button. A delay of 300 is 0x012C, giving 0x2C 0x01. A press sets 0x80 on the
// kind, so kind 10 pressed gives 0x8A. "Down" with a capital counts as a release (0x04). Kind 0x8A
// is masked to 0x0A, a negative delay packs as 0, and button 300 keeps only its low byte 0x2C.
TEST(MacroEventTest, PacksDelayKindAndButtonAsTheDeviceReadsThem) {
    struct Case {
        MacroEvent event;
        std::array<uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {{"down", 4, 300, 10}, {0x2C, 0x01, 0x8A, 0x04}},
        {{"up", 4, 0, 10}, {0x00, 0x00, 0x0A, 0x04}},
        {{"down", 1, 65535, 1}, {0xFF, 0xFF, 0x81, 0x01}},
        // Out of range values: the delay is clamped (not wrapped to 0x1170), the kind masked.
        {{"down", 1, 70000, 1}, {0xFF, 0xFF, 0x81, 0x01}},
        {{"up", 2, -3, 0x8A}, {0x00, 0x00, 0x0A, 0x02}},
        {{"Down", 300, 5, 4}, {0x05, 0x00, 0x04, 0x2C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.delay);
        EXPECT_EQ(PackedMacroEvent::Pack(c.event).bytes, c.bytes);
    }
    // A delay given as the integer 0 packs like the text "0".
    const auto integer = MacroEvent::FromJson(Parse(R"({"Action":"up","Button":4,"Delay":0,"Type":10})"));
    const auto text = MacroEvent::FromJson(Parse(R"({"Action":"up","Button":4,"Delay":"0","Type":10})"));
    // Both forms must parse before they are dereferenced; files may hold either form, and both
    // must give the same bytes.
    ASSERT_TRUE(integer && text);
    EXPECT_EQ(PackedMacroEvent::Pack(*integer), PackedMacroEvent::Pack(*text));
}

// Fixture that gives each test its own empty folder, named from the process id and the test's
// name, so concurrent runs and separate tests never share files.
class MacroFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lumora_macros_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything a crashed earlier run left under the same name before the folder is
        // made.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The stream is a temporary, so it closes at the end of the statement and the file is complete
    // before the next load reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    std::filesystem::path dir_;
};

// A missing list file is a known, empty list. A list that is truncated, empty, a top-level array,
// or has a non-array MacroInfo is Damaged and not known. An empty object is enough to count as
// Loaded.
TEST_F(MacroFilesTest, AMissingListIsEmptyAndADamagedOneIsUnknown) {
    MacroList missing = MacroList::Load(dir_);
    EXPECT_EQ(missing.GetState(), MacroList::State::Missing);
    EXPECT_TRUE(missing.Known());
    EXPECT_EQ(missing.Size(), 0u);

    for (const char* text : {"{\"MacroInfo\": [", "", "[1]", "{\"MacroInfo\": 5}"}) {
        SCOPED_TRACE(text);
        Write("macro.config", text);
        const MacroList damaged = MacroList::Load(dir_);
        EXPECT_EQ(damaged.GetState(), MacroList::State::Damaged);
        EXPECT_FALSE(damaged.Known());
    }
    Write("macro.config", "{}");
    EXPECT_EQ(MacroList::Load(dir_).GetState(), MacroList::State::Loaded);
}

// Entries that are not objects, or whose name is not a string, still take a position with an empty
// name, so later indices stay aligned with the file. Only an identifier of plain file-name
// characters gives a path in the folder with ".mac" added. One holding ".." and slashes gives
// none, and so does an index past the end.
TEST_F(MacroFilesTest, ListEntriesKeepTheirPositionsAndOnlyPlainIdentifiersNameFiles) {
    Write("macro.config", R"({"MacroInfo": [
        {"MacroName": "macro_1", "Guid": "2021_03_04_10_11_12_013"},
        7,
        {"MacroName": 3, "Guid": "../../profiles/x"},
        {"MacroName": "fourth", "Guid": "a-b_C9"}]})");
    const MacroList list = MacroList::Load(dir_);
    ASSERT_EQ(list.GetState(), MacroList::State::Loaded);
    ASSERT_EQ(list.Size(), 4u);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"macro_1", "", "", "fourth"}));
    EXPECT_EQ(list.MacroFilePath(0), dir_ / "2021_03_04_10_11_12_013.mac");
    EXPECT_EQ(list.MacroFilePath(1), std::nullopt);  // no identifier
    EXPECT_EQ(list.MacroFilePath(2), std::nullopt);  // not a plain file name
    EXPECT_EQ(list.MacroFilePath(3), dir_ / "a-b_C9.mac");
    EXPECT_EQ(list.MacroFilePath(4), std::nullopt);
}

// A step that fails to read is dropped, and the steps around it keep their order. A missing or
// truncated file yields no document at all.
TEST_F(MacroFilesTest, MacroFilesLoseOnlyTheStepsThatAreNotSteps) {
    Write("m.mac", R"({"Events": [
        {"Action":"down","Button":4,"Delay":"50","Type":10},
        {"Action":"up","Button":"x","Delay":"50","Type":10},
        {"Action":"up","Button":4,"Delay":0,"Type":10}],
      "Guid": "m", "MacroName": "tap", "Version": 64})");
    const auto macro = MacroDocument::Load(dir_ / "m.mac");
    ASSERT_TRUE(macro);
    ASSERT_EQ(macro->events.size(), 2u);
    EXPECT_EQ(macro->events[0], (MacroEvent{"down", 4, 50, 10}));
    EXPECT_EQ(macro->events[1], (MacroEvent{"up", 4, 0, 10}));
    EXPECT_EQ(macro->name, "tap");

    EXPECT_FALSE(MacroDocument::Load(dir_ / "absent.mac"));
    Write("broken.mac", "{\"Events\": [");
    EXPECT_FALSE(MacroDocument::Load(dir_ / "broken.mac"));

    // Written back, a macro without steps has no "Events" and reads back without steps.
    MacroDocument empty;
    empty.guid = "g";
    const Json::Value json = empty.ToJson();
    EXPECT_FALSE(json.isMember("Events"));
    // A document written out carries Version 64 even though nothing here set it.
    EXPECT_EQ(json["Version"].asInt(), 64);
    EXPECT_TRUE(MacroDocument::FromJson(json).events.empty());
    // A loaded document survives a write and a read with its steps unchanged.
    EXPECT_EQ(MacroDocument::FromJson(macro->ToJson()).events, macro->events);
}

// Renaming, appending, removing and then saving must keep the fields the list does not model, both
// at the top level and inside the surviving entries. After Remove(0), the entry first named "two"
// is at index 0, so it keeps its Colour 7. The appended entry gets no Colour. Remove refuses index
// 5 and changes nothing.
TEST_F(MacroFilesTest, AListWrittenBackKeepsWhatTheProgramDoesNotUse) {
    Write("macro.config", R"({"MacroInfo": [
        {"MacroName": "one", "Guid": "a", "Colour": 5},
        {"MacroName": "two", "Guid": "b", "Colour": 7}], "Owner": "x"})");
    MacroList list = MacroList::Load(dir_);
    list.Rename(1, "zwei");
    list.Append({"three", "c"});
    ASSERT_TRUE(list.Remove(0));
    EXPECT_FALSE(list.Remove(5));
    ASSERT_TRUE(list.Save());
    const Json::Value document = CJsonFile::ReadJson(dir_ / "macro.config");
    EXPECT_EQ(document["Owner"].asString(), "x");
    ASSERT_EQ(document["MacroInfo"].size(), 2u);
    EXPECT_EQ(document["MacroInfo"][0]["MacroName"].asString(), "zwei");
    EXPECT_EQ(document["MacroInfo"][1]["Guid"].asString(), "c");
    EXPECT_EQ(document["MacroInfo"][0]["Colour"].asInt(), 7);
    EXPECT_FALSE(document["MacroInfo"][1].isMember("Colour"));
    // Reloading the saved file gives the edited names in their new order.
    EXPECT_EQ(MacroList::Load(dir_).Names(), (std::vector<std::string>{"zwei", "three"}));
}

// Each key entry holds a function of code, macro number and mode, with kDefault as its stored
// default. Only entries with codes 0x70 and 0x71 are changed here. Those on macro 2 revert to the
// default, and those on 3 and 4 drop by one. Entries with codes 0x20 and 0x72 keep macro field 3,
// and the entry on macro 0, below the removed one, is untouched.
TEST(MacroKeyReferencesTest, DeletingAMacroRenumbersTheKeysThatPlayLaterOnes) {
    const KeyFunction kDefault{0x20, 0, 0x04};
    auto key = [&](std::uint8_t code, std::uint8_t macro, std::uint8_t mode) {
        return KeyListEntry{0, KeyFunction{code, macro, mode}, 0, kDefault};
    };
    // Macro 2 of 5 goes: 3 and 4 become 2 and 3, keys that played 2 get their default.
    std::vector<KeyListEntry> keys = {key(0x70, 0, 1), key(0x70, 2, 3), key(0x71, 2, 9), key(0x70, 3, 0),
                                      key(0x71, 4, 7), key(0x20, 3, 0x05), key(0x72, 3, 0)};
    // Two keys play macro 2; no key plays macro 1.
    EXPECT_TRUE(MacroKeyReferences::UsesMacro(keys, 2));
    EXPECT_FALSE(MacroKeyReferences::UsesMacro(keys, 1));
    ASSERT_TRUE(MacroKeyReferences::RemoveMacro(keys, 2));
    EXPECT_EQ(keys, (std::vector<KeyListEntry>{key(0x70, 0, 1), {0, kDefault, 0, kDefault}, {0, kDefault, 0, kDefault},
                                              key(0x70, 2, 0), key(0x71, 3, 7), key(0x20, 3, 0x05),
                                              key(0x72, 3, 0)}));
    // Nothing after the last one in use: nothing changes.
    EXPECT_FALSE(MacroKeyReferences::RemoveMacro(keys, 9));
}

}  // namespace
}  // namespace lumora
