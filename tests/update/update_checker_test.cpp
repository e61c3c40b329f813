// The update check without a window: the catalogue's keys, the request body, what an
// answer means for a row, bounded numbers, and the date file.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings_store.h"
#include "tests/platform/temp_folder.h"
#include "tests/update/local_http_server.h"
#include "update/device_catalogue.h"
#include "update/update_checker.h"
#include "update/update_time_config.h"

namespace lumora {
namespace {

using testing::LocalHttpServer;
using testing::RefusingPort;
using testing::ScopedEnv;
using testing::TempFolder;

// Copies the catalogue row at index (catalogue built for application "1.02") and overrides its
// installed version, so each case fixes the number the answer is compared with, e.g. the keyboard
// row at 0x0104.
CatalogueRow RowWith(std::size_t index, std::int32_t version) {
    CatalogueRow row = DeviceCatalogue::Rows("1.02")[index];
    row.version = version;
    return row;
}

// The catalogue has kRows rows. The application row shows "V" plus the installed text and is
// decimal. Every row below kDeviceRows is hexadecimal, has no version text of its own and a two-
// or three-letter name.
TEST(UpdateCatalogueTest, KeysBodiesAndInstalledVersions) {
    const auto rows = DeviceCatalogue::Rows("1.02");
    ASSERT_EQ(rows.size(), DeviceCatalogue::kRows);
    EXPECT_EQ(rows[DeviceCatalogue::kApplicationRow].displayName, "AP");
    EXPECT_EQ(rows[DeviceCatalogue::kApplicationRow].versionText, "V1.02");
    EXPECT_FALSE(rows[DeviceCatalogue::kApplicationRow].HexVersion());
    for (std::size_t i = 0; i < DeviceCatalogue::kDeviceRows; ++i) {
        EXPECT_TRUE(rows[i].HexVersion());
        EXPECT_TRUE(rows[i].versionText.empty());
        EXPECT_GE(rows[i].displayName.size(), 2u);
        EXPECT_LE(rows[i].displayName.size(), 3u);
    }
    EXPECT_EQ(DeviceCatalogue::MakeAppKey(rows[DeviceCatalogue::kKeyboardRow]), "ZELKO_1_HT_KB_2");
    EXPECT_EQ(DeviceCatalogue::MakeAppKey(rows[DeviceCatalogue::kApplicationRow]), "ZELKO_2_HT_AP_1");

    // Firmware in hexadecimal without leading zeros, the application in decimal; the
    // terminating zero byte is part of the body.
    EXPECT_EQ(UpdateChecker::RequestBody(RowWith(DeviceCatalogue::kKeyboardRow, 0x0104), "K"),
              std::string("app_key=K&version=104\0", 22));
    // Hexadecimal is written in lower case with no leading zeros: 0x0A0F becomes "a0f". Each body
    // is 21 visible characters plus the terminating zero, so 22 bytes.
    EXPECT_EQ(UpdateChecker::RequestBody(RowWith(DeviceCatalogue::kMouseRow, 0x0A0F), "M"),
              std::string("app_key=M&version=a0f\0", 22));
    // The application's 102 is sent in decimal, not as 0x66.
    EXPECT_EQ(UpdateChecker::RequestBody(RowWith(DeviceCatalogue::kApplicationRow, 102), "A"),
              std::string("app_key=A&version=102\0", 22));

    // Digits are joined across the dots ("1.2.10" gives 1210). Reading ends at the first other
    // character, so "3.1-beta" gives 31. Text with no digits gives 0, and so does a number beyond
    // 32 signed bits, while 2147483647 still fits.
    const std::pair<const char*, std::int32_t> installed[] = {
        {"1.02", 102}, {"1.0.2", 102}, {"1.2.10", 1210}, {"3.1-beta", 31}, {"", 0}, {"beta", 0},
        {"99999999999", 0}, {"2147483647", 2147483647},
    };
    for (const auto& [text, number] : installed) EXPECT_EQ(DeviceCatalogue::ParseInstalledVersion(text), number) << text;

    // "updates" is appended to the base, with a slash added only when the base lacks one. An empty
    // base stays empty, which CheckUpdate treats as no address.
    const std::pair<const char*, const char*> urls[] = {
        {"http://127.0.0.1:1/api/", "http://127.0.0.1:1/api/updates"},
        {"http://127.0.0.1:1/api", "http://127.0.0.1:1/api/updates"},
        {"", ""},
    };
    for (const auto& [base, url] : urls) EXPECT_EQ(UpdateChecker::ServiceUrl(base), url) << base;
}

// Uses a settings file in a fresh folder, so no earlier run's address can leak in.
TEST(UpdateCatalogueTest, TheServiceAddressComesFromTheEnvironmentThenTheSettings) {
    TempFolder folder;
    SettingsStore settings(folder / "settings.json");
    // With the variable given no value and nothing stored, no address is configured.
    ScopedEnv none("LUMORA_UPDATE_URL", std::nullopt);
    EXPECT_EQ(UpdateChecker::ConfiguredBaseUrl(settings), "");
    ASSERT_TRUE(settings.SetString(UpdateChecker::kSettingsKey, UpdateChecker::kUrlValue, "https://a.invalid/api/"));
    EXPECT_EQ(UpdateChecker::ConfiguredBaseUrl(settings), "https://a.invalid/api/");
    // Once the variable is set it wins over the stored setting, which is still present.
    ScopedEnv variable("LUMORA_UPDATE_URL", "http://127.0.0.1:9/api/");
    EXPECT_EQ(UpdateChecker::ConfiguredBaseUrl(settings), "http://127.0.0.1:9/api/");
}

// State 1 marks an answer newer than the row's version, 7 anything else, including an answer that
// cannot be read. Firmware versions are shown as "V" plus the text of the answer, the
// application's current one as "V" plus its decimal number and its latest as version_name
// verbatim.
TEST(UpdateCheckerTest, WhatAnAnswerMeansForARow) {
    const CatalogueRow keyboard = RowWith(DeviceCatalogue::kKeyboardRow, 0x0104);
    const CatalogueRow app = RowWith(DeviceCatalogue::kApplicationRow, 102);
    // One answer and what ParseAnswer must make of it for the given row; name "" also covers a
    // missing "name" member.
    struct Case {
        const CatalogueRow* row;
        const char* answer;
        const char* name;  // "" : nothing known
        int state;
        const char* current;
        const char* latest;
    };
    const Case cases[] = {
        {&keyboard, R"({"name":"KB","version":"0105","path":"https://h/kb.bin"})", "KB", 1, "V0104", "V0105"},
        {&keyboard, R"({"name":"KB","version":"0104"})", "KB", 7, "V0104", "V0104"},
        {&keyboard, R"({"name":"KB","version":"0103"})", "KB", 7, "V0104", "V0103"},
        {&keyboard, R"({"name":"KB","version":"01G5"})", "KB", 7, "V0104", "V01G5"},  // reads 0x01
        // Beyond 32 bits, or negative as a signed number: nothing newer.
        {&keyboard, R"({"name":"KB","version":"1FFFFFFFF"})", "KB", 7, "V0104", "V1FFFFFFFF"},
        {&keyboard, R"({"name":"KB","version":"80000000"})", "KB", 7, "V0104", "V80000000"},
        {&app, R"({"name":"AP","version":"103","version_name":"1.03"})", "AP", 1, "V102", "1.03"},
        {&app, R"({"name":"AP","version":"102","version_name":"1.02"})", "AP", 7, "V102", "1.02"},
        // Comments are allowed, as in every document of the program.
        {&app, "// answer\n{\"name\":\"AP\",\"version\":\"110\"}", "AP", 1, "V102", ""},
        // Not an object, members of other types, no name: nothing known, and no throw.
        {&keyboard, R"(["KB","0105"])", "", 7, "", ""},
        {&keyboard, R"({"name":"KB","version":261})", "", 7, "", ""},
        {&keyboard, R"({"name":["KB"],"version":"0105"})", "", 7, "", ""},
        {&keyboard, R"({"version":"0105"})", "", 1, "V0104", "V0105"},
        {&keyboard, "<html>502</html>", "", 7, "", ""},
        {&keyboard, "", "", 7, "", ""},
    };
    // Each answer text is printed with a failing expectation so the case can be found.
    for (const Case& c : cases) {
        const UpdateInfo info = UpdateChecker::ParseAnswer(*c.row, c.answer);
        EXPECT_EQ(info.name, c.name) << c.answer;
        EXPECT_EQ(info.state, c.state) << c.answer;
        EXPECT_EQ(info.currentVersion, c.current) << c.answer;
        EXPECT_EQ(info.latestVersion, c.latest) << c.answer;
    }
    // The download address is taken from the answer's "path" member.
    EXPECT_EQ(UpdateChecker::ParseAnswer(keyboard, cases[0].answer).downloadUrl, "https://h/kb.bin");

    // Digits are read in the given base up to the first character that is not one: "12ab" in base
    // 10 gives 12 and "x1" gives 0. Any number of leading zeros is accepted. 4294967295 still fits
    // 32 unsigned bits, while 4294967296 overflows and gives 0.
    const std::tuple<const char*, int, std::uint32_t> numbers[] = {
        {"0105", 16, 0x105}, {"ffFF", 16, 0xFFFF}, {"12ab", 10, 12}, {"", 10, 0}, {"x1", 16, 0},
        {"4294967295", 10, 4294967295u}, {"4294967296", 10, 0}, {"000000000000000001", 16, 1},
    };
    for (const auto& [text, base, value] : numbers) EXPECT_EQ(UpdateChecker::ParseNumber(text, base), value) << text;
}

// Only an answer from the service counts as reached: 200 and the service's own 404 do, and a 5xx
// page does not, whatever its body. A body that is not JSON yields no name but leaves reached
// true.
TEST(UpdateCheckerTest, ReachedUnreachedAndErrorPages) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    const CatalogueRow keyboard = RowWith(DeviceCatalogue::kKeyboardRow, 0x0104);
    const std::string key = DeviceCatalogue::MakeAppKey(keyboard);
    struct Case {
        int status;
        std::string body;
        bool reached;
        const char* name;
    };
    const Case cases[] = {
        {200, R"({"name":"KB","version":"0105"})", true, "KB"},
        {404, R"({"name":""})", true, ""},                // the service's own "nothing known"
        {200, "not json", true, ""},                      // ignored
        {502, "<html>Bad Gateway</html>", false, ""},    // a proxy's page, not the service
        {500, "", false, ""},
    };
    // A base ending in "/api/" makes every request go to "/api/updates".
    UpdateChecker checker(server.Url("/api/"));
    for (const Case& c : cases) {
        // The server gives this status and body to the next request only.
        server.Answer(c.status, c.body);
        const UpdateChecker::Result result = checker.CheckUpdate(keyboard, key);
        EXPECT_EQ(result.reached, c.reached) << c.status << " " << c.body;
        EXPECT_EQ(result.info.name, c.name) << c.status << " " << c.body;
    }
    // One request per case arrived. The first is a POST whose body is the keyboard's key, version
    // 0x0104 written as "104", and the terminating zero: 35 characters plus one byte.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].RequestLine(), "POST /api/updates HTTP/1.1");
    EXPECT_EQ(requests[0].body, std::string("app_key=ZELKO_1_HT_KB_2&version=104\0", 36));

    // A port that refuses connections counts as unreachable.
    RefusingPort refusing;
    EXPECT_FALSE(UpdateChecker(refusing.Url("/api/")).CheckUpdate(keyboard, key).reached);
    // No address configured: nothing is sent, and it counts as unreachable.
    EXPECT_FALSE(UpdateChecker("").CheckUpdate(keyboard, key).reached);
}

// FormatDate pads nothing, so 7 May 2024 is "2024-5-7". Read gives no value while the file does
// not exist.
TEST(UpdateTimeConfigTest, TheLastCheckDateIsKeptAndADamagedFileKeptAside) {
    TempFolder folder;
    const UpdateTimeConfig config(folder / "product");
    EXPECT_EQ(UpdateTimeConfig::FormatDate(2024, 5, 7), "2024-5-7");
    EXPECT_EQ(config.Read(), std::nullopt);

    // Missing: today's date is written and shown.
    const std::string today = UpdateTimeConfig::Today();
    // A missing file is created with today's date, which a later Read returns.
    EXPECT_EQ(config.ReadOrStartToday(), today);
    EXPECT_EQ(config.Read(), today);

    ASSERT_TRUE(config.Write("2024-5-7"));
    EXPECT_EQ(config.ReadOrStartToday(), "2024-5-7");
    // The file is read back raw to check its exact layout: three-space indentation and the date
    // nested under "updatelasttime" as "value".
    std::ifstream written(config.File());
    std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\n   \"updatelasttime\" : \n   {\n      \"value\" : \"2024-5-7\"\n   }\n}\n");

    // No data folder: today's date is shown, and nothing lands in the working folder.
    EXPECT_EQ(UpdateTimeConfig("").ReadOrStartToday(), today);
    // kFileName is checked relative to the working folder, where an empty data folder would
    // otherwise put it.
    EXPECT_FALSE(std::filesystem::exists(UpdateTimeConfig::kFileName));

    // A truncated document and a date stored as a number are both damaged. Each time the file is
    // renamed aside with a "corrupt-" suffix and today's date takes its place. The count is at
    // least one, because the first pass's copy is still there during the second.
    for (const char* damaged : {"{ \"updatelasttime\" : ", R"({"updatelasttime":{"value":20240507}})"}) {
        // Overwrites the date file with the damaged text; the temporary stream is flushed and
        // closed at the end of the statement.
        std::ofstream(config.File(), std::ios::trunc) << damaged;
        EXPECT_EQ(config.ReadOrStartToday(), today) << damaged;
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "product"))
            if (entry.path().filename().string().starts_with("updatetime.config.corrupt-")) ++aside;
        EXPECT_GE(aside, 1) << damaged;
        EXPECT_EQ(config.Read(), today);
    }
}

}  // namespace
}  // namespace lumora
