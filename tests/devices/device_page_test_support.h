/*
 * A fixture whose SetUp points the paint manager at the repository's data folders, registers every
 * control class and attaches a bare tree of named containers. AddPage then builds a power panel
 * and a device page through PageCallback, places both in that tree and configures the page against
 * a RecordingOwner. Rig creates the emulated devices on demand, and WaitFor polls for work done on
 * other threads. TearDown undoes SetUp in reverse order: it detaches the tree, drains the loop,
 * unhooks the loop and shared state, and then removes the temporary folder.
 */
#pragma once
// Shared set-up of the device page suites: the real skin files, a headless tree on a
// manual-clock loop, pages built the way the main window builds them, emulated devices
// without link pacing, and the XDG data folder in a temporary folder.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "devices/device_owner.h"
#include "devices/device_page_factory.h"
#include "devices/mp_device_power_ui.h"
#include "devices/orvane_usb_device.h"
#include "hid/interface_slot.h"
#include "platform/manual_clock.h"
#include "platform/message_loop.h"
#include "profiles/device_profile_ui.h"
#include "sim/sim_rig.h"
#include "ui/container_ui.h"
#include "ui/control_factory.h"
#include "ui/dialog_builder.h"
#include "ui/dialog_builder_callback.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace lumora::test {

// One row of the main window's kind and page tables.
struct PageRow {
    const char* xml;
    const char* kind_name;
    // Passed to SetLedCount by AddPage.
    int leds;
    // Passed to SetKeyCount by AddPage.
    int keys;
    // Passed to SetPowerPanelFlag; of the four rows, only the mouse row sets it.
    int power_panel;
    uint16_t product;
    // Gives the power panel its kind and picks the page's identity through CommandRow.
    uint16_t kind;
    // Passed to SetKindIndex; the four rows use 0 to 3.
    int kind_index;
};

inline const PageRow kMouseRow{"XML/DeviceXml/mousedevice.xml", "mouse", 15, 11, 1, 0x221C, kKindMouse, 1};
inline const PageRow kKeyboardRow{"XML/DeviceXml/keyboarddevice.xml", "keyboard", 170, 170, 0, 0x5055, kKindKeyboard, 0};
inline const PageRow kPadRow{"XML/DeviceXml/mousepaddevice.xml", "MousePad", 15, 0, 0, 0x1004, kKindMousePad, 2};
inline const PageRow kHeadsetRow{"XML/DeviceXml/hs6533device.xml", "HD", 13, 0, 0, 0x1630, kKindHeadset, 3};

// The command row of the supported-interface table for a kind.
inline InterfaceSlot CommandRow(uint16_t kind) {
    // Returns the first slot of the kind whose role is the command interface; if none matches, a
    // value-initialised slot comes back and the page gets an empty identity.
    for (const InterfaceSlot& slot : SupportedInterfaces())
        if (slot.deviceKind == kind && slot.role == kCommandInterface) return slot;
    return {};
}

// Records, in call order, the tab timers and owner messages a page asks for, so tests can compare
// them with == against expected lists; every access takes the mutex because these calls may come
// from worker threads.
class RecordingOwner : public IDeviceOwner {
public:
    struct Timer {
        int tab;
        unsigned id;
        unsigned delay;
        bool operator==(const Timer&) const = default;
    };
    void ArmTabTimer(int tab_index, unsigned timer_id, unsigned delay_ms) override {
        std::lock_guard lock(mutex);
        timers.push_back({tab_index, timer_id, delay_ms});
    }
    struct Post {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        bool operator==(const Post&) const = default;
    };
    void PostOwnerMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mutex);
        posts.push_back({message, wParam, lParam});
    }
    // Returns a copy taken under the lock, so the caller can inspect it while workers keep
    // appending.
    std::vector<Timer> Timers() {
        std::lock_guard lock(mutex);
        return timers;
    }
    std::vector<Post> Posts() {
        std::lock_guard lock(mutex);
        return posts;
    }
    void Clear() {
        std::lock_guard lock(mutex);
        timers.clear();
        posts.clear();
    }
    std::mutex mutex;
    std::vector<Timer> timers;
    std::vector<Post> posts;
};

// Page elements come from the device layer, unless a test puts its own class in; the
// panels the pages hold are built from their skins, as the main window builds them.
class PageCallback : public IDialogBuilderCallback {
public:
    // Overrides are checked first, ignoring case, so a test can put its own subclass in for a page
    // element; then come the four panel elements, each built from its skin file, and anything else
    // goes to CreateDevicePage.
    std::unique_ptr<CControlUI> CreateControl(std::string_view name) override {
        for (auto& [element, make] : overrides)
            if (UiText::EqualsNoCase(element, name)) return make();
        static const std::pair<const char*, const char*> kPanels[] = {
            {"DeviceProfileUI", "XML/CustomControlXML/DeviceProfile.xml"},
            {"Voice6533SetControlUI", "XML/CustomControlXML/Voice6533Control.xml"},
            {"MagicSetControlUI", "XML/CustomControlXML/MagicControl.xml"},
            {"VirtualSetControlUI", "XML/CustomControlXML/VirtualSet.xml"},
        };
        for (const auto& [element, file] : kPanels) {
            if (!UiText::EqualsNoCase(element, name)) continue;
            CDialogBuilder builder;
            auto tree = builder.Create(file);
            // A skin that fails to build fails the test but still returns the empty tree to the
            // builder.
            EXPECT_TRUE(tree) << file << ": " << builder.GetError().message;
            return tree;
        }
        return CreateDevicePage(name);
    }
    std::map<std::string, std::function<std::unique_ptr<CControlUI>()>> overrides;
};

class DevicePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so parallel processes and
        // successive tests each get their own data folder; remove_all clears anything left by an
        // earlier run with the same name.
        dir_ = std::filesystem::temp_directory_path() /
               ("lumora_pages_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        // The loop is set before any tree is built, and TearDown unhooks it only after it has run
        // dry.
        CPaintManagerUI::SetMessageLoop(&loop_);
        CPaintManagerUI::SetInstancePath(LUMORA_SOURCE_DIR "/data/");
        CPaintManagerUI::SetResourcePath(LUMORA_SOURCE_DIR "/data/skin/");
        auto& factory = CControlFactory::GetInstance();
        for (auto& [name, make] : CControlFactory::CustomControlClasses()) factory.RegistControl(name, make);
        for (auto& [name, make] : DeviceControlClasses()) factory.RegistControl(name, make);
        factory.RegistControl("CDeviceProfileUI", [] { return std::make_unique<CDeviceProfileUI>(); });
        CDialogBuilder builder;
        // The skeleton holds the containers looked up by name: pages for device pages and
        // device_power_switch for power panels.
        auto root = builder.Create(
            "<VerticalLayout name=\"main\"><VerticalLayout name=\"pages\"/><TabLayout name=\"device_switch\"/>"
            "<HorizontalLayout name=\"device_select_layout\"/><TabLayout name=\"device_power_switch\"/>"
            "</VerticalLayout>");
        ASSERT_TRUE(root);
        ASSERT_TRUE(manager_.AttachDialog(std::move(root)));
    }
    void TearDown() override {
        // The tree is detached before the loop is drained, and the loop is drained before it is
        // unhooked, so work queued while the tree goes away still runs against a live loop.
        manager_.DetachDialog();
        loop_.RunUntilIdle();
        CPaintManagerUI::SetMessageLoop(nullptr);
        CPaintManagerUI::ResetShared();
        ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(dir_);
    }

    // Returns null when no control has the name or it is not a container; AddPage calls Add on the
    // result without checking.
    CContainerUI* Find(const char* name) { return dynamic_cast<CContainerUI*>(manager_.FindControl(name)); }

    // What the main window's AddDevicePage does with a page, its power panel and the tables.
    template <typename Page = COrvaneUSBDevice>
    Page* AddPage(const PageRow& row, const char* container = "pages") {
        CDialogBuilder builder;
        // The power panel is built and added first so the page can be handed a pointer to it;
        // after the Add, the raw pointer refers into the tree, which owns the panel.
        auto panel_tree = builder.Create("XML/CustomControlXML/MpDevicePower.xml", {}, &callback_, &manager_);
        auto* panel = dynamic_cast<CMpDevicePowerUI*>(panel_tree.get());
        EXPECT_TRUE(panel) << builder.GetError().message;
        if (!panel) return nullptr;
        Find("device_power_switch")->Add(std::move(panel_tree));
        panel->SetKind(row.kind, 0);

        // The same builder is reused, so GetError reports this second Create. A test override
        // makes the callback return the test's class, and the cast to Page succeeds only if Page
        // matches it.
        auto tree = builder.Create(row.xml, {}, &callback_, &manager_);
        auto* page = dynamic_cast<Page*>(tree.get());
        EXPECT_TRUE(page) << row.xml << ": " << builder.GetError().message;
        if (!page) return nullptr;
        Find(container)->Add(std::move(tree));
        page->SetPageXmlName(row.xml);
        page->SetOwner(&owner_);
        page->SetKeyCount(row.keys);
        page->SetLedCount(row.leds);
        // Tab indexes count up from 0 per fixture, so the first page added gets tab 0, and the
        // owner's recorded timers carry that number.
        page->SetTabIndex(tab_count_++);
        page->SetPowerPanelFlag(row.power_panel);
        page->SetProfileName("profile 1");
        page->SetKindName(row.kind_name);
        page->SetPowerPanel(panel);
        page->SetIdentity(CommandRow(row.kind));
        page->SetKindIndex(row.kind_index);
        page->SetLightFileBaseName("zelko_light");
        // Called last, once the owner, counts, panel and identity are all set.
        page->InitPage();
        return page;
    }

    // Waits (bounded) for something another thread does.
    static bool WaitFor(const std::function<bool()>& done) {
        // Polls every millisecond and gives up after 20 seconds, returning false so the caller's
        // assertion fails instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The command (collection 4) or event (collection 3) path of an emulated 0x320F device.
    static std::string SimPath(const std::string& name, const char* product, int collection = 4) {
        // For example, SimPath("mousepad", "1004", 3) gives
        // sim:mousepad#vid_320f&pid_1004&mi_01&col03; the number follows a literal 0, so only
        // one-digit collections keep that form.
        return "sim:" + name + "#vid_320f&pid_" + product + "&mi_01&col0" + std::to_string(collection);
    }

    // Emulated devices, made on first use; they outlive the pages (torn down first).
    SimRig& Rig() {
        if (!rig_) {
            rig_ = std::make_unique<SimRig>(false);
            rig_->CreateAll();
        }
        return *rig_;
    }

    // Declared before manager_, so member destruction ends the rig after the manager.
    std::unique_ptr<SimRig> rig_;
    std::filesystem::path dir_;
    // Declared before loop_, which is built from it, so the clock exists when the loop is
    // constructed.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    MessageLoop loop_{clock_};
    CPaintManagerUI manager_;
    PageCallback callback_;
    RecordingOwner owner_;
    int tab_count_ = 0;
};

}  // namespace lumora::test
