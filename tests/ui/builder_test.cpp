/*
 * Exercises CDialogBuilder turning skin XML into a control tree, whether given as inline text, a
 * file path or a resource id mapped by CResourceManager. Each test calls Create, optionally with a
 * callback for custom element names and a paint manager that receives window-level settings such
 * as size, fonts, styles and class defaults. The tree is then handed to CPaintManagerUI through
 * AttachDialog so that FindControl can search it. A failed build returns null and leaves file,
 * line and message in GetError, while non-fatal problems pile up in GetWarnings. CreateInto adds
 * the built controls under an existing parent, and ControlTreeDump renders a tree as indented
 * text.
 */
#include "ui/dialog_builder.h"

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/button_ui.h"
#include "ui/container_ui.h"
#include "ui/control_factory.h"
#include "ui/control_tree_dump.h"
#include "ui/device_key_button_ui.h"
#include "ui/dialog_builder_callback.h"
#include "ui/label_ui.h"
#include "ui/option_ui.h"
#include "ui/select_panel_ui.h"
#include "ui/tab_layout_ui.h"

namespace lumora::test {
namespace {

// Adds nothing to UiTest; WriteFile, used below to lay out skin files, comes from that fixture.
class BuilderTest : public UiTest {};

// Builds a container tagged with user data for the keyboard device name, compared without case,
// and returns null for any other name so the element is left to the factory.
class KeyboardCallback : public IDialogBuilderCallback {
public:
    std::unique_ptr<CControlUI> CreateControl(std::string_view name) override {
        ++asked;
        if (UiText::EqualsNoCase(name, "OrvaneKeyboardDevice")) {
            auto page = std::make_unique<CContainerUI>();
            page->SetUserData("keyboard page");
            return page;
        }
        return nullptr;
    }
    // Counts every call to CreateControl, including names it refuses.
    int asked = 0;
};

TEST_F(BuilderTest, BuildsTreeWithCaseInsensitiveNamesAttributesAndWindowResources) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    // The &quot; entities in the Style value unescape into a nested attribute list, so style "big"
    // gives ok a height of 40 and a textcolor. The Default entry gives every Button the tooltip.
    auto root = builder.Create(R"(<window size="800,572" caption="0,0,0,30">
        <Font id="2" name="Verdana" size="18" bold="true"/>
        <Font name="Verdana" size="14" default="true"/>
        <Style name="big" value="height=&quot;40&quot; textcolor=&quot;#FFFF0000&quot;"/>
        <Default name="Button" value="tooltip=&quot;press&quot;"/>
        <VERTICALLAYOUT name="root" bkcolor="#FF112233" padding="1,2,3,4">
          <button name="ok" text="OK" style="big" userdata="u1" width="50"/>
          <HorizontalLayout name="row" visible="false" inset="5,5,5,5">
            <Label name="lbl" text="Label" align="center"/>
          </HorizontalLayout>
        </VERTICALLAYOUT>
      </window>)",
                               {}, nullptr, &pm);
    ASSERT_NE(root, nullptr) << builder.GetError().ToString();
    // AttachDialog takes ownership, so root is empty from here and the tree is reached through
    // pm.GetRoot and FindControl.
    ASSERT_TRUE(pm.AttachDialog(std::move(root)));
    EXPECT_EQ(pm.GetInitWidth(), 800);
    EXPECT_EQ(pm.GetInitHeight(), 572);
    EXPECT_EQ(pm.GetWindowAttribute("caption"), "0,0,0,30");
    ASSERT_NE(pm.GetFont(2), nullptr);
    EXPECT_EQ(pm.GetFont(2)->size, 18);
    EXPECT_TRUE(pm.GetFont(2)->bold);
    ASSERT_NE(pm.GetDefaultFontInfo(), nullptr);
    EXPECT_EQ(pm.GetDefaultFontInfo()->size, 14);

    CControlUI* rootc = pm.GetRoot();
    // The tag is written VERTICALLAYOUT yet yields VerticalLayoutUI, so element names match
    // without case.
    EXPECT_EQ(rootc->GetClass(), "VerticalLayoutUI");
    EXPECT_EQ(rootc->GetBkColor(), 0xFF112233u);
    // The four padding numbers land in the rect in the order written.
    EXPECT_EQ(rootc->GetPadding(), (UiRect{1, 2, 3, 4}));
    auto* ok = dynamic_cast<CButtonUI*>(pm.FindControl("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetText(), "OK");
    EXPECT_EQ(ok->GetUserData(), "u1");
    EXPECT_EQ(ok->GetFixedWidth(), 50);
    EXPECT_EQ(ok->GetFixedHeight(), 40);                    // from the style
    EXPECT_EQ(ok->GetAttribute("textcolor"), "#FFFF0000");  // kept for the renderer
    EXPECT_EQ(ok->GetToolTip(), "press");                   // class default
    // GetVisibleFlag is the control's own flag. IsVisible below also counts ancestors, so lbl,
    // whose own flag is untouched, reads hidden under row.
    EXPECT_FALSE(pm.FindControl("row")->GetVisibleFlag());
    EXPECT_FALSE(pm.FindControl("lbl")->IsVisible());  // inside a hidden container
    EXPECT_EQ(pm.FindControl("lbl")->GetAttribute("align"), "center");
}

TEST_F(BuilderTest, IncludeRepeatsAnotherFileAndResourceIdsNameSkins) {
    WriteFile("xml/row.xml", R"(<HorizontalLayout name="row"><Button name="b"/></HorizontalLayout>)");
    WriteFile("xml/main.xml", R"(<Window><VerticalLayout name="root">
        <Include source="xml\row.xml" count="3"/>
        <Label name="after"/>
      </VerticalLayout></Window>)");
    WriteFile("res.xml", R"(<Res><Xml><Item id="XML_MAIN" path="xml/main.xml"/></Xml>
        <Image id="logo" path="img/logo.png"/></Res>)");
    // Maps the id XML_MAIN to its file so Create can take the id in place of a path or XML text.
    ASSERT_TRUE(CResourceManager::GetInstance().LoadResource("res.xml"));
    EXPECT_EQ(CResourceManager::GetInstance().GetImagePath("logo"), "img/logo.png");

    CDialogBuilder builder;
    auto root = builder.Create("XML_MAIN");
    ASSERT_NE(root, nullptr) << builder.GetError().ToString();
    auto* container = root->AsContainer();
    // count="3" repeats the included row three times before "after", giving 3 + 1 = 4 children.
    ASSERT_EQ(container->GetCount(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(container->GetItemAt(i)->GetName(), "row");
    EXPECT_EQ(container->GetItemAt(3)->GetName(), "after");
}

TEST_F(BuilderTest, CallbackAndFactoryCreateCustomElementsUnknownOnesAreSkipped) {
    auto& factory = CControlFactory::GetInstance();
    // Registers the custom classes in the singleton factory so SelectPanel and DeviceKeyButton
    // resolve while the callback returns null for them.
    for (auto& [name, creator] : CControlFactory::CustomControlClasses()) factory.RegistControl(name, creator);

    KeyboardCallback callback;
    CDialogBuilder builder;
    // The lowercase orvanekeyboarddevice still reaches the callback's case-insensitive match.
    auto root = builder.Create(R"(<VerticalLayout>
        <orvanekeyboarddevice name="kb"/>
        <SelectPanel name="panel">
          <DeviceKeyButton name="key_3" colour="#00FF00" brightness="200"/>
          <Bogus name="nothing"><Button name="inside_bogus"/></Bogus>
        </SelectPanel>
      </VerticalLayout>)",
                               {}, &callback);
    ASSERT_NE(root, nullptr) << builder.GetError().ToString();
    CPaintManagerUI pm;
    pm.AttachDialog(std::move(root));
    EXPECT_EQ(pm.FindControl("kb")->GetUserData(), "keyboard page");
    auto* panel = dynamic_cast<CSelectPanelUI*>(pm.FindControl("panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetClass(), "SelectPanel");
    ASSERT_EQ(panel->GetCount(), 1);
    auto* key = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(0));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetClass(), "DeviceKeyButton");
    // colour="#00FF00" has no alpha, and an opaque 0xFF is added in front: 0xFF00FF00.
    EXPECT_EQ(key->GetKeyColor(), 0xFF00FF00u);
    EXPECT_EQ(key->GetBrightness(), 200);
    // The unknown Bogus element is dropped together with its children, so inside_bogus is never
    // built.
    EXPECT_EQ(pm.FindControl("inside_bogus"), nullptr);
    ASSERT_EQ(builder.GetWarnings().size(), 1u);
    // One warning, on the Bogus line, counting the raw string's opening line as 1.
    EXPECT_EQ(builder.GetWarnings()[0].line, 5);
    // The factory finds "CXUI" for element X, and only registered names.
    EXPECT_NE(factory.CreateControl("circleprogress"), nullptr);
    EXPECT_EQ(factory.CreateControl("OrvaneMouseDevice"), nullptr);
}

TEST_F(BuilderTest, AttributesWithoutEffectAndImagesNotFoundAreWarnedAboutAndKept) {
    WriteFile("img/here.svg", "<svg/>");
    WriteFile("img/thumb.png", "png");
    auto& factory = CControlFactory::GetInstance();
    for (auto& [name, creator] : CControlFactory::CustomControlClasses()) factory.RegistControl(name, creator);
    CPaintManagerUI pm;
    CDialogBuilder builder;
    auto root = builder.Create(R"(<Window size="300,200" roundcorner="4,4">
        <Default name="Label" value="textcolor='#FFFFFFFF' colour='#FF000000'"/>
        <Image name="gone" file="img/gone.png"/>
        <VerticalLayout name="root" childpadding="4" bkimage="file='img/here.png' dest='1,1,9,9'">
          <Button name="ok" textcolr="#FFFF0000" hotimage="img/missing.png"/>
          <Slider name="s" thumbimage="img/thumb.png" forecolor="#FF00D8C8" step="2"/>
          <DeviceKeyButton name="key_1" colour="#FF00FF00" brightness="9" lit="true"/>
          <Label name="l" normalimage="gone" group="g"/>
        </VerticalLayout>
      </Window>)",
                               {}, nullptr, &pm);
    ASSERT_NE(root, nullptr) << builder.GetError().ToString();
    std::vector<std::pair<int, std::string>> warnings;
    for (const UiLoadError& w : builder.GetWarnings()) warnings.emplace_back(w.line, w.message);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "attribute roundcorner of <Window> has no effect"},
        {2, "attribute colour of <Default> has no effect"},
        {3, "image img/gone.png not found"},
        {5, "attribute textcolr of <Button> has no effect"},
        {5, "image img/missing.png not found"},
        {8, "image gone not found"},
        {8, "attribute group of <Label> has no effect"},
    };
    EXPECT_EQ(warnings, expected);
    // Kept all the same: a renderer of its own may read them.
    auto* ok = root->AsContainer()->GetItemAt(0);
    EXPECT_EQ(ok->GetAttribute("textcolr"), "#FFFF0000");
}

TEST_F(BuilderTest, MalformedSkinsReportFileAndLineAndBuildNothing) {
    WriteFile("broken.xml", "<Window>\n  <VerticalLayout>\n    <Button name=\"a\">\n  </VerticalLayout>\n</Window>\n");
    WriteFile("bad_attr.xml", "<VerticalLayout>\n<Label name=\"x\" text=oops/>\n</VerticalLayout>\n");
    WriteFile("outer.xml", "<VerticalLayout>\n\n  <Include source=\"broken.xml\"/>\n</VerticalLayout>\n");
    WriteFile("missing_include.xml", "<VerticalLayout>\n  <Label/>\n  <Include source=\"nope.xml\"/>\n</VerticalLayout>\n");
    WriteFile("self_include.xml", "<VerticalLayout>\n<Include source=\"self_include.xml\"/>\n</VerticalLayout>\n");
    WriteFile("empty.xml", "");
    struct Case {
        const char* skin;
        const char* file;
        int line;
    };
    const Case cases[] = {
        {"broken.xml", "broken.xml", 4},
        {"bad_attr.xml", "bad_attr.xml", 2},
        {"outer.xml", "broken.xml", 4},  // the error is in the included file
        {"missing_include.xml", "missing_include.xml", 3},
        {"self_include.xml", "self_include.xml", 2},
        {"empty.xml", "empty.xml", 1},
        {"absent.xml", "absent.xml", 0},
        {"<VerticalLayout><Button></VerticalLayout>", "<string>", 1},
    };
    for (const auto& c : cases) {
        CDialogBuilder builder;
        // A fresh builder per case keeps one case's error from leaking into the next.
        EXPECT_EQ(builder.Create(c.skin), nullptr) << c.skin;
        const UiLoadError& e = builder.GetError();
        EXPECT_NE(e.file.find(c.file), std::string::npos) << c.skin << ": " << e.ToString();
        EXPECT_EQ(e.line, c.line) << c.skin << ": " << e.ToString();
        EXPECT_FALSE(e.message.empty());
    }
}

TEST_F(BuilderTest, BuildIntoParentLeavesParentUntouchedOnError) {
    auto parent = std::make_unique<CContainerUI>();
    CDialogBuilder builder;
    // The Button alone would parse, but the document as a whole fails, so nothing reaches parent:
    // the build is all or nothing.
    EXPECT_EQ(builder.CreateInto("<Button name='a'/><Broken", {}, nullptr, nullptr, parent.get()), nullptr);
    EXPECT_EQ(parent->GetCount(), 0);
    // The Window wrapper adds no control of its own. Its two children go straight into parent, and
    // the return value is the first one added.
    CControlUI* first = builder.CreateInto(R"(<Window><Button name="a"/><Label name="b"/></Window>)", {}, nullptr,
                                           nullptr, parent.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "a");
    EXPECT_EQ(parent->GetCount(), 2);
    // Added children point back to the parent passed in.
    EXPECT_EQ(first->GetParent(), parent.get());
}

TEST_F(BuilderTest, TreeDumpShowsClassesNamesTextsAndStates) {
    CDialogBuilder builder;
    // No callback and no paint manager are passed here, so window-level settings have nowhere to
    // go.
    auto root = builder.Create(R"(<VerticalLayout name="root">
        <Option name="o" text="say &quot;hi&quot;" selected="true"/>
        <Slider name="s" min="0" max="10" value="4" enabled="false"/>
        <TabLayout name="t"><Label name="p0"/><Label name="p1"/></TabLayout>
      </VerticalLayout>)");
    ASSERT_NE(root, nullptr);
    // Each depth indents two spaces, giving class, quoted name, text with inner quotes escaped,
    // then states. p1 reads hidden because cursel=0 shows only the first page.
    EXPECT_EQ(ControlTreeDump::Dump(*root),
              "VerticalLayoutUI \"root\"\n"
              "  OptionUI \"o\" text=\"say \\\"hi\\\"\" selected\n"
              "  SliderUI \"s\" disabled value=4\n"
              "  TabLayoutUI \"t\" cursel=0\n"
              "    LabelUI \"p0\"\n"
              "    LabelUI \"p1\" hidden\n");
}

}  // namespace
}  // namespace lumora::test
