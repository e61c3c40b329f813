// Every skin file we ship, built the way the program builds it: the program's own
// control classes and element table, the shipped resource table, the skin folder as
// the resource path. A file that names an image or an included file that is not
// there, an element no class makes, or an attribute that nothing acts on fails here
// with its file and line; the files are found by walking the folder, so skins added
// later are checked too. The language files hold every text identifier the skins
// show, in every language of Language.config.

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "app/language_config.h"
#include "profiles/key_tables.h"
#include "tests/app/app_test_support.h"
#include "ui/control_ui.h"
#include "ui/dialog_builder.h"
#include "ui/image_locator.h"
#include "ui/resource_manager.h"
#include "ui/skin_attributes.h"
#include "ui/xml_source.h"

namespace lumora {
namespace {

using testing::AppFixture;

const std::filesystem::path kSkin = std::filesystem::path(LUMORA_SOURCE_DIR) / "data/skin";

std::vector<std::filesystem::path> SkinFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSkin)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string RootOf(const std::filesystem::path& file) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return {};
    return doc.document_element().name();
}

class SkinFilesTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        LumoraApp::Options options;
        options.demoDevices = std::vector<std::string>{};
        options.startDiscovery = false;
        Start(options);
        // The folder of the source tree, so the message names the file to mend.
        CPaintManagerUI::SetResourcePath(kSkin.string() + "/");
        ASSERT_TRUE(CResourceManager::GetInstance().LoadResource("res.xml"));
    }
};

TEST_F(SkinFilesTest, EverySkinBuildsWithItsImagesIncludesElementsAndAttributes) {
    int built = 0;
    for (const auto& file : SkinFiles()) {
        const std::string root = RootOf(file);
        ASSERT_FALSE(root.empty()) << file << " is not well-formed";
        if (root == "Language" || root == "Res") continue;
        const std::string relative = std::filesystem::relative(file, kSkin).string();
        CPaintManagerUI manager;
        CDialogBuilder builder;
        const auto tree = builder.Create(relative, {}, &Main(), &manager);
        EXPECT_NE(tree, nullptr) << builder.GetError().ToString();
        for (const UiLoadError& warning : builder.GetWarnings()) ADD_FAILURE() << warning.ToString();
        ++built;
    }
    EXPECT_GE(built, 10);
}

// An attribute given twice on one element (the XML parser keeps both) takes effect
// only once, so the other is a colour or size that silently never shows.
TEST_F(SkinFilesTest, NoElementGivesAnAttributeTwice) {
    for (const auto& file : SkinFiles()) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str())) << file;
        for (const pugi::xpath_node& node : doc.select_nodes("//*")) {
            std::set<std::string> names;
            for (const pugi::xml_attribute& attribute : node.node().attributes()) {
                EXPECT_TRUE(names.insert(attribute.name()).second)
                    << std::filesystem::relative(file, kSkin).string() << " <" << node.node().name() << " name=\""
                    << node.node().attribute("name").as_string() << "\"> gives " << attribute.name() << " twice";
            }
        }
    }
}

TEST_F(SkinFilesTest, EveryResourceOfTheTableIsThere) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kSkin / "res.xml").c_str()));
    int entries = 0;
    for (const pugi::xpath_node& node : doc.select_nodes("//*[@id]")) {
        const pugi::xml_node entry = node.node();
        const std::string path = entry.attribute("path").as_string(entry.attribute("file").as_string());
        const std::string kind = entry.name();
        if (kind == "Image") {
            EXPECT_TRUE(ImageLocator::Locate(entry.attribute("id").as_string())) << path;
        } else {
            EXPECT_TRUE(std::filesystem::is_regular_file(XmlSource::ResolvePath(path))) << path;
        }
        ++entries;
    }
    EXPECT_GE(entries, 4);
}

// The identifiers the skins show as language texts (resourcetext="true": text,
// tooltip, tip value), in every language the program offers. A text without a
// letter ("1", "+") reads the same in every language and is shown as it is.
TEST_F(SkinFilesTest, EveryTextTheSkinsShowIsInEveryLanguage) {
    std::map<std::string, std::string> used;  // identifier -> where
    for (const auto& file : SkinFiles()) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str())) << file;
        for (const pugi::xpath_node& node : doc.select_nodes("//*[@resourcetext='true']")) {
            for (const char* attribute : {"text", "tooltip", "tipvalue"}) {
                const std::string id = node.node().attribute(attribute).as_string();
                const bool has_letter =
                    std::any_of(id.begin(), id.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
                if (has_letter) used.emplace(id, file.filename().string() + " <" + node.node().name() + ">");
            }
        }
    }
    ASSERT_FALSE(used.empty());
    // The names of key functions label the keys of the device pictures.
    for (std::string_view name : kKeyFunctionNames) used.emplace(std::string(name), "the key function names");

    LanguageConfig config;
    ASSERT_TRUE(config.Load(std::filesystem::path(LUMORA_SOURCE_DIR) / "data/DefaultData" / LanguageConfig::kFileName));
    ASSERT_GE(config.Entries().size(), 2u);
    for (const LanguageConfig::Entry& language : config.Entries()) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kSkin / language.file).c_str())) << language.file;
        std::set<std::string> texts;
        for (const pugi::xpath_node& node : doc.select_nodes("//*[@id]")) {
            const std::string id = node.node().attribute("id").as_string();
            // A text given twice is shown as whichever comes last.
            EXPECT_TRUE(texts.insert(id).second) << language.file << " gives \"" << id << "\" twice";
        }
        for (const auto& [id, where] : used) {
            EXPECT_TRUE(texts.count(id)) << language.file << " lacks \"" << id << "\" (" << where << ")";
        }
    }
}

}  // namespace
}  // namespace lumora
