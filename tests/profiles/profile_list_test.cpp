// The profile list document and its naming rules, without files or UI.

#include "profiles/json_file.h"
#include "profiles/profile_list.h"
#include "tests/profiles/temp_folder.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

using test::TempFolder;

// Identifiers are "id0", "id1" and so on in list order, so they never collide; only the names
// matter here.
ProfileList ListOf(std::initializer_list<const char*> names) {
    ProfileList list;
    int n = 0;
    for (const char* name : names) list.entries.push_back(ProfileList::MakeEntry(name, "id" + std::to_string(n++)));
    return list;
}

std::vector<std::string> Names(const ProfileList& list) {
    std::vector<std::string> names;
    for (const auto& e : list.entries) names.push_back(e.name);
    return names;
}

TEST(ProfileListTest, NamesOfNewCopiedAndImportedProfilesIgnoreLetterCase) {
    // New names take the lowest free number, compared without regard to case: "Profile2" blocks
    // profile2, giving profile3.
    EXPECT_EQ(ListOf({}).NewProfileName(), "profile1");
    EXPECT_EQ(ListOf({"profile1", "Profile2"}).NewProfileName(), "profile3");
    // A gap is reused, so PROFILE2 alone leaves profile1 free.
    EXPECT_EQ(ListOf({"PROFILE2"}).NewProfileName(), "profile1");

    EXPECT_EQ(ListOf({"abc"}).CopyName("abc"), "abc copy");
    // " copy" is added again while the result is taken in any case.
    EXPECT_EQ(ListOf({"abc", "ABC copy"}).CopyName("abc"), "abc copy copy");

    EXPECT_EQ(ListOf({}).ImportName("abc"), "abc");
    EXPECT_EQ(ListOf({"Abc"}).ImportName("abc"), "abc(1)");
    // Each taken import name gets another "(n)" appended to the previous attempt, so abc(1) being
    // taken gives abc(1)(2).
    EXPECT_EQ(ListOf({"abc", "abc(1)"}).ImportName("abc"), "abc(1)(2)");

    const ProfileList list = ListOf({"one", "Two"});
    EXPECT_TRUE(list.HasName("two"));
    // The second argument skips the entry at that index, which lets a rename keep its own name.
    EXPECT_FALSE(list.HasName("two", 1));  // its own name
    EXPECT_TRUE(list.HasName("ONE", 1));
}

TEST(ProfileListTest, OnlyPlainIdentifiersMayNameAFile) {
    for (const char* id : {"2025_03_04_05_06_07_089", "a-b_C9", "x"}) EXPECT_TRUE(ProfileList::IsPlainId(id)) << id;
    // Separators, dots, spaces, non-ASCII bytes and control characters are all rejected, so an
    // identifier can never leave the profile folder.
    for (const char* id : {"", "../x", "a/b", "/etc/passwd", ".", "..", "a.b", "x y", "caf\xC3\xA9", "a\\b", "a\nb"})
        EXPECT_FALSE(ProfileList::IsPlainId(id)) << id;
    EXPECT_TRUE(ProfileList::IsPlainId(std::string(ProfileList::kMaxIdLength, 'a')));
    // kMaxIdLength is inclusive.
    EXPECT_FALSE(ProfileList::IsPlainId(std::string(ProfileList::kMaxIdLength + 1, 'a')));
    // The explicit length keeps the embedded NUL, which must be refused rather than cut off.
    EXPECT_FALSE(ProfileList::IsPlainId(std::string_view("a\0b", 3)));
}

TEST(ProfileListTest, WrongTypesReadAsMissing) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        int select;
    };
    // A value of the wrong type counts as absent. A non-array list or a top-level array gives no
    // entries, non-object elements are dropped, and a selection that is out of range, negative, a
    // string or a huge float falls back to 0. A wrong-typed name still keeps its entry, with an
    // empty name.
    const Case cases[] = {
        {R"({"profilelist": 5, "profileselect": 0})", {}, 0},
        {R"({"profilelist": {"profilename": "a"}})", {}, 0},
        {R"([{"profilename": "a", "profileUUID": "x"}])", {}, 0},
        {R"({"profilelist": [1, "two", null, {"profilename": "a", "profileUUID": "x"}], "profileselect": 0})",
         {"a"},
         0},
        {R"({"profilelist": [{"profilename": 7, "profileUUID": ["x"]}, {"profilename": "b"}], "profileselect": 1})",
         {"", "b"},
         1},
        {R"({"profilelist": [{"profilename": "a"}, {"profilename": "b"}], "profileselect": 2})", {"a", "b"}, 0},
        {R"({"profilelist": [{"profilename": "a"}, {"profilename": "b"}], "profileselect": -1})", {"a", "b"}, 0},
        {R"({"profilelist": [{"profilename": "a"}, {"profilename": "b"}], "profileselect": "1"})", {"a", "b"}, 0},
        {R"({"profilelist": [{"profilename": "a"}, {"profilename": "b"}], "profileselect": 1e300})", {"a", "b"}, 0},
    };
    for (const Case& c : cases) {
        const ProfileList list = ProfileList::FromDocument(CJsonFile::ParseJson(c.text));
        EXPECT_EQ(Names(list), c.names) << c.text;
        EXPECT_EQ(list.select, c.select) << c.text;
    }
    const ProfileList odd = ProfileList::FromDocument(
        CJsonFile::ParseJson(R"({"profilelist": [{"profilename": 7, "profileUUID": ["x"]}]})"));
    ASSERT_EQ(odd.Count(), 1);
    // A UUID of the wrong type also reads as empty.
    EXPECT_EQ(odd.entries[0].id, "");
}

TEST(ProfileListTest, WritingKeepsWhatTheProgramDoesNotUse) {
    const ProfileList list = ProfileList::FromDocument(CJsonFile::ParseJson(R"({
        "profilelist": [{"profilename": "a", "profileUUID": "x", "profileislink": 1, "profilelinkmame": "game.exe",
                         "colour": "red"},
                        {"profilename": "b", "profileUUID": "y"}],
        "profileselect": 1, "theirs": [1, 2]})"));
    // Keys the program does not know, at the top level and in the elements, are carried into the
    // written document.
    const Json::Value document = list.ToDocument();
    EXPECT_EQ(document["theirs"], CJsonFile::ParseJson("[1, 2]"));
    EXPECT_EQ(document["profileselect"], 1);
    const Json::Value& first = document["profilelist"][0];
    EXPECT_EQ(first["profileislink"], 1);
    EXPECT_EQ(first["profilelinkmame"], "game.exe");
    EXPECT_EQ(first["colour"], "red");
    // What the program writes for every element.
    const Json::Value& second = document["profilelist"][1];
    EXPECT_EQ(second["profilename"], "b");
    EXPECT_EQ(second["profileUUID"], "y");
    // Link fields are written even when the input lacked them, as 0 and "".
    EXPECT_EQ(second["profileislink"], 0);
    EXPECT_EQ(second["profilelinkmame"], "");
}

TEST(ProfileListTest, ProfileFilesOfAFolderAreListedByIdentifier) {
    TempFolder temp;
    TempFolder::Write(temp / "2025_01_02_00_00_00_002.Json", R"({"profilename": "Work", "profileUUID": "zzz"})");
    TempFolder::Write(temp / "2025_01_01_00_00_00_001.Json", "{ not json");  // damaged, but a profile still
    TempFolder::Write(temp / "my profile.Json", R"({"profilename": "odd"})");
    TempFolder::Write(temp / "ProfileList.ini", "{}");
    TempFolder::Write(temp / ".2025_01_03_00_00_00_003.Json.tmp-1-0", "{}");
    TempFolder::Write(temp / "2025_01_04_00_00_00_004.Json.corrupt-2025_01_04_00_00_00_005", "{}");
    TempFolder::Write(temp / "2025_01_05_00_00_00_005.json", "{}");  // not the extension we write
    std::filesystem::create_directories(temp / "folder.Json");

    // Only files named by a plain identifier with the exact ".Json" extension count. Temporary,
    // corrupt-marked and lower-case ".json" files, names with spaces and the folder.Json directory
    // are all left out.
    const ProfileList list = ProfileList::FromProfileFiles(temp.Path());
    ASSERT_EQ(list.Count(), 2);
    // Entries are ordered by identifier, not by the order the files were written.
    EXPECT_EQ(list.entries[0].id, "2025_01_01_00_00_00_001");
    // A file that does not parse falls back to its identifier as its name.
    EXPECT_EQ(list.entries[0].name, "2025_01_01_00_00_00_001");
    // The file's place is its identifier, whatever it says inside.
    EXPECT_EQ(list.entries[1].id, "2025_01_02_00_00_00_002");
    EXPECT_EQ(list.entries[1].name, "Work");
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ProfileList::FromProfileFiles(temp / "missing").Empty());
}

}  // namespace
}  // namespace lumora
