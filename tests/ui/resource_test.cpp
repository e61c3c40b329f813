/*
 * Checks the shared resource manager singleton and ImageLocator against files that each test
 * writes first through the UiTest helpers. Loaded language files supply the texts that controls
 * marked resourcetext show, and ReloadText re-applies the active language to open windows. Lookups
 * fall back from the table to a query interface and then to the id itself. A failed load keeps the
 * earlier texts and reports file and line. Image descriptions resolve to files under the test
 * folder, with an SVG taking the place of a PNG of the same stem.
 */
#include "ui/resource_manager.h"

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/edit_ui.h"
#include "ui/image_locator.h"
#include "ui/query_control_text.h"

namespace lumora::test {
namespace {

// Adds nothing of its own; WriteFile, OpenWindow, Find and dir_ come from UiTest.
class ResourceTest : public UiTest {};

// Answers only the id "asked", so the lookup test can tell the query's answer apart from a table
// hit and from the bare-id fallback.
class Query : public IQueryControlText {
public:
    std::optional<std::string> QueryControlText(std::string_view id, std::string_view) override {
        if (id == "asked") return std::string("from query");
        return std::nullopt;
    }
};

// The tip text is given as element content rather than a value attribute, so both forms of a Text
// entry are read.
TEST_F(ResourceTest, ResourceTextFollowsTheLanguage) {
    WriteFile("lan_cn.xml", R"(<Language><Text id="NeedUpdateText" value="需要更新"/>
        <Text id="tip">提示</Text></Language>)");
    WriteFile("lan_en.xml", R"(<Language><Text id="NeedUpdateText" value="Update available"/></Language>)");
    auto& res = CResourceManager::GetInstance();
    ASSERT_TRUE(res.LoadLanguage("lan_cn.xml"));
    res.SetLanguage("cn");
    // The window opens after SetLanguage("cn"), so its resourcetext controls take the Chinese
    // texts when they are created.
    auto w = OpenWindow(R"(<VerticalLayout>
        <Label name="l" text="NeedUpdateText" resourcetext="true"/>
        <Edit name="e" tipvalue="tip" resourcetext="true"/>
        <Label name="plain" text="NeedUpdateText"/>
      </VerticalLayout>)");
    EXPECT_EQ(w->FindControl("l")->GetText(), "需要更新");
    EXPECT_EQ(Find<CEditUI>(*w, "e")->GetTipValue(), "提示");
    // Without resourcetext the attribute is shown as written and never looked up.
    EXPECT_EQ(w->FindControl("plain")->GetText(), "NeedUpdateText");

    ASSERT_TRUE(res.LoadLanguage("lan_en.xml"));
    res.SetLanguage("en");
    // Pushes the now active language into the live window; GetTextSource keeps the id, which is
    // what lets the label be resolved again.
    res.ReloadText();
    EXPECT_EQ(res.GetLanguage(), "en");
    EXPECT_EQ(w->FindControl("l")->GetText(), "Update available");
    EXPECT_EQ(w->FindControl("l")->GetTextSource(), "NeedUpdateText");
    EXPECT_EQ(Find<CEditUI>(*w, "e")->GetTipValue(), "tip");  // not in this language: the id
}

TEST_F(ResourceTest, LookupFallsBackToQueryThenIdentifier) {
    WriteFile("lan.xml", R"(<Language><Text id="known" value="K"/></Language>)");
    auto& res = CResourceManager::GetInstance();
    ASSERT_TRUE(res.LoadLanguage("lan.xml"));
    Query query;
    res.SetTextQueryInterface(&query);
    // Text through the TextLookup base always yields a string, while GetText returns an empty
    // optional for an unknown id.
    const TextLookup& lookup = res;
    EXPECT_EQ(lookup.Text("known"), "K");
    EXPECT_EQ(lookup.Text("asked"), "from query");
    EXPECT_EQ(lookup.Text("message_text_16"), "message_text_16");
    EXPECT_FALSE(res.GetText("message_text_16").has_value());
    // The Query lives on this stack frame, so the singleton must drop the pointer before the test
    // returns.
    res.SetTextQueryInterface(nullptr);
}

TEST_F(ResourceTest, BrokenLanguageFileKeepsTextsAndNamesFileAndLine) {
    WriteFile("good.xml", R"(<Language><Text id="a" value="A"/></Language>)");
    // The third line opens a value quote that never closes, so parsing fails there or later; its
    // second line would otherwise turn "a" into B.
    WriteFile("bad.xml", "<Language>\n<Text id=\"a\" value=\"B\"/>\n<Text id=\"b\" value=\"x>\n</Language>\n");
    auto& res = CResourceManager::GetInstance();
    ASSERT_TRUE(res.LoadLanguage("good.xml"));
    EXPECT_FALSE(res.LoadLanguage("bad.xml"));
    const UiLoadError error = res.LastError();
    EXPECT_NE(error.file.find("bad.xml"), std::string::npos);
    EXPECT_GE(error.line, 3);
    // "a" is still A, so the entry parsed before the error was not applied.
    EXPECT_EQ(res.Text("a"), "A");
    // A missing file and an empty name fail the same way and also leave the loaded texts in place.
    EXPECT_FALSE(res.LoadLanguage("missing.xml"));
    EXPECT_FALSE(res.LoadLanguage(""));
    EXPECT_EQ(res.Text("a"), "A");
}

TEST_F(ResourceTest, ImagesAreFoundUnderTheResourcePathAndAnSvgStandsInForItsPng) {
    WriteFile("power/power.png", "png");
    WriteFile("power/power.svg", "<svg/>");
    WriteFile("power/powered.png", "png");
    WriteFile("ico/tab.svg", "<svg/>");
    WriteFile("img/logo.svg", "<svg/>");
    // A directory named like a PNG, to show that only regular files are accepted.
    std::filesystem::create_directories(dir_ / "folder.png");
    // Maps id 107 to img/logo.png, which exists only as logo.svg.
    WriteFile("res.xml", R"(<Res><Image id="107" path="img/logo.png"/></Res>)");
    ASSERT_TRUE(CResourceManager::GetInstance().LoadResource("res.xml"));
    CPaintManagerUI pm;
    // A window-level image whose file entry names a PNG that exists only as an SVG.
    pm.AddImage("named", R"(name="named" file="ico/tab.png")");

    const std::string base = dir_.string() + "/";
    const struct {
        const char* description;
        std::optional<std::string> file;
    } cases[] = {
        {"power/power.png", base + "power/power.svg"},                 // the SVG wins over its PNG
        {"power/powered.png", base + "power/powered.png"},             // a PNG alone is taken
        {"file='ico/TAB.PNG' dest='8,6,32,30'", std::nullopt},          // the stem's case counts
        {"file='ico/tab.PNG' dest='8,6,32,30'", base + "ico/tab.svg"},  // the suffix's does not
        {"power\\power.png", base + "power/power.svg"},
        {"res='107'", base + "img/logo.svg"},                           // a resource id
        {"107", base + "img/logo.svg"},
        {"named", base + "ico/tab.svg"},                                // the window's <Image>
        {"power/missing.png", std::nullopt},
        {"folder.png", std::nullopt},                                   // not a file
        {"dest='0,0,4,4' fade='100'", std::nullopt},                    // names no file
        {"", std::nullopt},
    };
    // Streaming the description names the failing case in the report.
    for (const auto& c : cases) EXPECT_EQ(ImageLocator::Locate(c.description, &pm), c.file) << c.description;

    // FileOf returns the file value, or the whole string when it is a bare name.
    EXPECT_EQ(ImageLocator::FileOf("file='a.png' dest='1,2,3,4'"), "a.png");
    EXPECT_EQ(ImageLocator::FileOf("a.png"), "a.png");
    // WithFile swaps only the file value and keeps the other keys in order; a bare or empty
    // description becomes a lone file entry.
    EXPECT_EQ(ImageLocator::WithFile("file='a.png' dest='1,2,3,4' fade='200'", "b.png"),
              "file='b.png' dest='1,2,3,4' fade='200'");
    EXPECT_EQ(ImageLocator::WithFile("a.png", "b.png"), "file='b.png'");
    EXPECT_EQ(ImageLocator::WithFile("", "b.png"), "file='b.png'");
}

}  // namespace
}  // namespace lumora::test
