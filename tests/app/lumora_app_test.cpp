// Start-up and shutdown, the main window, the bus bridge and automation, run in
// this process against a program folder made for each test.

#include "app/automation_commands.h"
#include "app/automation_protocol.h"
#include "tests/app/app_test_support.h"
#include "ui/menu_cmd.h"
#include "app/command_line.h"
#include "app/control_classes.h"
#include "app/lumora_app.h"
#include "app/main_wnd.h"
#include "app/private_fonts.h"
#include "platform/bus_client.h"
#include "platform/message_catalogue.h"
#include "platform/paths.h"
#include "platform/registered_messages.h"
#include "platform/single_instance.h"
#include "tests/platform/bus_test_support.h"
#include "ui/control_factory.h"
#include "ui/control_ui.h"
#include "ui/message_filter_ui.h"
#include "ui/msg_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/ui_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::AppFixture;
using testing::kWait;
using testing::LogCatcher;

// The program with an empty device emulator in place of the machine's devices, and
// discovery passes run by the test.
class AppTest : public AppFixture {
protected:
    // Runs the app with an empty list of emulated devices, so discovery finds nothing, and with
    // pacing and automatic discovery off, so each test drives the scans itself through FirstScan.
    // The clock is passed on to the app as given.
    LumoraApp& Start(std::shared_ptr<Clock> clock = nullptr) {
        LumoraApp::Options options;
        options.clock = std::move(clock);
        options.demoDevices = std::vector<std::string>{};
        options.demoPacing = false;
        options.startDiscovery = false;
        return AppFixture::Start(options);
    }
    // The first device scan, after which the window shows.
    void FirstScan() {
        // ASSERT inside a void helper only returns from the helper, so the calling test goes on
        // after a failed pass. RunUntilIdle then drains the work the pass posted, and the window
        // is shown only during that work.
        ASSERT_TRUE(Main().RunDiscoveryPass());
        app_->Loop().RunUntilIdle();
    }
    // The menu command is posted, not sent, so it is handled only once app.Run() pumps the loop.
    // The test then expects Run to return 0.
    void Exit() { Main().PostMessage(WM_MENUCLICK, 0, 0, MenuCmd{"exit", {}, {}, false}); }
};

// The order of the closing steps matters. Run returns after "exit" with the window already
// destroyed, and only then does Shutdown clear the main window, the message loop and the socket.
// Shutdown also releases the instance claim, so the same SingleInstance object is refused before
// it and acquires after it.
TEST_F(AppTest, StartsTheMainWindowAndShutsDownInOrder) {
    LumoraApp& app = Start();
    CMainWnd& main = Main();
    EXPECT_EQ(main.GetWindowClassName(), "MainWnd");
    EXPECT_EQ(main.GetTitle(), "Halvek Trine 1.02");
    EXPECT_EQ(main.GetStyle(), 0x96CA0000u);
    EXPECT_EQ(main.GetIcon(), 107);
    EXPECT_TRUE(main.GetPaintManager().IsWindowInitSent());
    // Hidden until the first device scan is over.
    EXPECT_FALSE(main.IsWindowVisible());
    // The window turns visible only here, after the first discovery pass has been drained.
    FirstScan();
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_EQ(CPaintManagerUI::GetInstancePath(), program_.Path().string() + "/");
    EXPECT_EQ(CPaintManagerUI::GetResourcePath(), program_.Path().string() + "/skin/");
    // No "Font" folder: nothing loaded, and start-up went on.
    EXPECT_TRUE(app.Fonts().Loaded().empty());

    // The control classes, in registration order.
    const std::vector<std::string> expected = {
        "CCircleProgressUI", "CChartViewUI", "CWndUI", "CSelectPanelUI", "CDeviceKeyButtonUI",
        "CHandImgButtonUI", "CHandImgSelectButtonUI", "CRedioMacroButtonUI", "CAudioRecordUI",
        "CUpdateInfoListItemUI", "CDeviceOptionUI", "CMpDevicePowerUI", "CComboEditContainerElementUI",
        "CLightControlUI", "CMacroControlUI", "CKeySetControlUI", "CDeviceProfileUI", "CShootControlUI", "CMagicControlUI",
        "CVoice6533ControlUI", "COrvaneUSBDevice",
        "COrvaneMousePadDevice", "COrvaneHS6533Device"};
    // The vectors are compared whole, so the order and the count of all 23 names matter. A new
    // control class has to be added to the list in its place of registration. The loop after it
    // checks that every custom class is one of these names.
    EXPECT_EQ(CControlFactory::GetInstance().RegisteredNames(), expected);
    for (const auto& [name, create] : CControlFactory::CustomControlClasses())
        EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name;
    // Each registered message name has to resolve in the process's catalogue, or the test names
    // the one that does not.
    for (std::string_view name : RegisteredMessages::AllNames())
        EXPECT_TRUE(MessageCatalogue::Process().Find(name)) << name;

    // The instance is claimed and reachable while it runs.
    SingleInstance second;
    // A second claim in the same process is refused while the app holds the instance.
    EXPECT_EQ(second.TryAcquire(), SingleInstance::Result::AlreadyRunning);
    EXPECT_TRUE(std::filesystem::exists(runtime_.Socket()));

    // "exit" of the tray menu ends the loop; shutdown gives everything back.
    Exit();
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(main.IsWindow());
    app.Shutdown();
    EXPECT_EQ(app.MainWindow(), nullptr);
    EXPECT_EQ(CPaintManagerUI::GetMessageLoop(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(runtime_.Socket()));
    EXPECT_EQ(second.TryAcquire(), SingleInstance::Result::Acquired);
}

// Records, when the main window goes, which fonts the library still has.
class FontWitness : public IUiRenderer {
public:
    // Only the destruction of the window whose class is "MainWnd" is recorded; every other window
    // is ignored. Installed before Start, the witness sees that destruction during Shutdown.
    void WindowDestroyed(CWindowWnd& window) override {
        if (window.GetWindowClassName() == "MainWnd") fontsAtDestroy = CPaintManagerUI::GetFontFiles();
    }
    std::vector<std::string> fontsAtDestroy;
};

// The expected order puts Simplified_Chinese before NotoSansCJKtc, although the files were written
// the other way round. The empty file is left out. The list the witness took at the window's
// destruction proves the fonts were still registered then, and the empty list after Shutdown
// proves they were removed afterwards.
TEST_F(AppTest, FontsAreHandedOverInOrderAndRemovedAfterTheWindow) {
    WriteProgramFile("Font/NotoSansCJKtc-Regular.otf", "cjk");
    WriteProgramFile("Font/Simplified_Chinese.ttf", "sc");
    WriteProgramFile("Font/Vantor-Regular.otf", "");  // empty: skipped
    FontWitness witness;
    CPaintManagerUI::SetRenderer(&witness);
    LumoraApp& app = Start();
    const std::vector<std::string> expected = {(program_ / "Font/Simplified_Chinese.ttf").string(),
                                               (program_ / "Font/NotoSansCJKtc-Regular.otf").string()};
    EXPECT_EQ(CPaintManagerUI::GetFontFiles(), expected);
    app.Shutdown();
    EXPECT_EQ(witness.fontsAtDestroy, expected);
    EXPECT_TRUE(CPaintManagerUI::GetFontFiles().empty());
}

// Element names are matched without regard to case. "CircleProgressUI" and "" give no object,
// "DeviceProfileUI" gives a VerticalLayout, and both spellings of "LightSetControlUI" give a
// LightControl.
TEST_F(AppTest, SkinElementsOfTheTableAreCreatedWhateverTheirCase) {
    WriteProgramFile("skin/XML/CustomControlXML/DeviceProfile.xml",
                     "<VerticalLayout name=\"profile_panel\"><Button name=\"device_add_btn\"/></VerticalLayout>");
    WriteProgramFile("skin/main.xml", R"(<Window size="800,572"><VerticalLayout name="root">
        <devicekeybutton name="key_1"/>
        <DEVICEPROFILEUI/>
        <NoSuchElement name="unknown"/>
      </VerticalLayout></Window>)");
    Start();
    CMainWnd& main = Main();
    struct Case {
        const char* element;
        const char* cls;  // null: no object
    };
    const Case cases[] = {
        {"CircleProgress", "CircleProgress"},       {"selectpanel", "SelectPanel"},
        {"DEVICEKEYBUTTON", "DeviceKeyButton"},     {"HandImgButton", "HandImgButton"},
        {"audiorecord", "AudioRecord"},             {"HandImgSelectButton", "HandImgSelectButton"},
        {"RedioMacroButton", "RedioMacroButton"},   {"ComboEditContainerElement", "ComboEditContainerElement"},
        {"DeviceProfileUI", "VerticalLayout"},      {"orvanekeyboarddevice", "OrvaneKeyboardDevice"},
        {"ORVANEHS6533DEVICE", "OrvaneHS6533Device"}, {"NoSuchElement", nullptr},
        {"CircleProgressUI", nullptr},              {"", nullptr},
        {"LightSetControlUI", "LightControl"},       {"lightsetcontrolui", "LightControl"},
    };
    for (const Case& c : cases) {
        // CreateControl hands back ownership, or null for a name it does not know. IsA is used
        // rather than comparing GetClass, so a class derived from the expected one also passes.
        std::unique_ptr<CControlUI> control = main.CreateControl(c.element);
        if (!c.cls) {
            EXPECT_EQ(control, nullptr) << c.element;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.element;
        EXPECT_TRUE(control->IsA(c.cls)) << c.element << " gave " << control->GetClass();
    }
    // The same through the skin: custom elements and sub-trees in place, unknown ones skipped.
    ASSERT_NE(main.FindControl("key_1"), nullptr);
    // The lower-case "devicekeybutton" element in main.xml still became a DeviceKeyButton.
    EXPECT_EQ(main.FindControl("key_1")->GetClass(), "DeviceKeyButton");
    // device_add_btn exists only in DeviceProfile.xml. Finding it shows that the DEVICEPROFILEUI
    // element pulled that sub-tree into the main window.
    EXPECT_NE(main.FindControl("device_add_btn"), nullptr);
    EXPECT_EQ(main.FindControl("unknown"), nullptr);
}

TEST_F(AppTest, AutomationFindsControlsAndActsAsAUser) {
    // On our clock the start-up fit (100 ms after the window opens, it restores a minimised
    // window) runs before the clicks; on the real one a slow machine ran it after the minimise.
    Start(std::make_shared<ManualClock>());
    // RunFor advances the manual clock by 200 ms, so the 100 ms start-up fit fires now, before the
    // minbtn click in the last case. If it ran after that click, it would restore the window and
    // the IsIconic check would fail.
    app_->Loop().RunFor(std::chrono::milliseconds(200));
    FirstScan();
    struct Case {
        std::vector<std::string> args;
        std::int32_t status;
        std::string says;  // part of the reply text
    };
    // The cases run in order and share state. The third sets the title and the fourth reads it
    // back. Closebtn is hidden, so the click on it is refused with status 3. The minbtn click
    // minimises the window. The cases show status 2 for usage errors and status 3 for a
    // well-formed command that cannot be carried out.
    const Case cases[] = {
        {{"get", "No_device_Link", "text"}, 0, "No device connected."},
        {{"get", "MAIN:No_device_Link", "visible"}, 0, "true\n"},
        {{"set", "main:title_label", "text", "Lumora"}, 0, ""},
        {{"get", "title_label", "text"}, 0, "Lumora\n"},
        {{"set", "title_label", "visible", "perhaps"}, 3, "not a boolean"},
        {{"get", "title_label", "no_such_property"}, 3, "no property no_such_property"},
        {{"get", "no_such_control", "text"}, 3, "no control no_such_control"},
        {{"get", "main:", "text"}, 3, "no control named"},
        {{"get", "keyboard:DPI_slider_1", "value"}, 3, "no control DPI_slider_1 on the keyboard page"},
        {{"get", "HD:device_power_Layout", "visible"}, 3, "no HD page"},
        {{"sim", "list"}, 0, ""},
        {{"sim", "plug", "toaster"}, 2, "unknown device"},
        {{"get", "Kitchen:sink", "text"}, 3, "unknown scope Kitchen"},
        {{"modal", "confirm_btn"}, 3, "no modal window"},
        {{"tree"}, 0, " MainWnd \"Halvek Trine 1.02\" visible\n"},
        {{"tree"}, 0, "ButtonUI \"closebtn\""},
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        {{"get", "title_label"}, 2, "usage: get CONTROL PROPERTY"},
        {{"tree", "main"}, 2, "usage: tree"},
        {{"set", "main:closebtn", "visible", "false"}, 0, ""},
        {{"notify", "click", "closebtn"}, 3, "not visible"},
        {{"notify", "click", "main:minbtn"}, 0, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const BusReply reply = Ctl(c.args);
        EXPECT_EQ(reply.status, c.status) << joined << "-> " << reply.text;
        // The expected text is matched as a substring. An empty one is always found, so those
        // cases check only the status.
        EXPECT_NE(reply.text.find(c.says), std::string::npos) << joined << "-> " << reply.text;
    }
    // RunUntilIdle lets the posted minimise take effect before IsIconic is read.
    app_->Loop().RunUntilIdle();
    EXPECT_TRUE(Main().IsIconic());
    EXPECT_TRUE(Main().IsWindow());  // the hidden close button was not clicked
}

// Sees the window messages the main window leaves to its filters.
class MessageTap : public IMessageFilterUI {
public:
    // Setting handled to false leaves every message to the window's other handlers. Only messages
    // whose payload holds a BusMessage are recorded, copied together with that payload.
    LRESULT MessageHandler(const WindowMessage& msg, bool& handled) override {
        handled = false;
        if (const auto* bus = std::any_cast<BusMessage>(&msg.payload)) seen.push_back({msg, *bus});
        return 0;
    }
    std::vector<std::pair<WindowMessage, BusMessage>> seen;
};

// Three messages are sent, but the unregistered name is dropped and logged, so exactly two arrive.
// Game_Start arrives as GameMessage(0) with its parameters and sender, and WM_COPYDATA carries its
// bytes.
TEST_F(AppTest, BusMessagesReachTheMainWindowByRegisteredName) {
    Start();
    MessageTap tap;
    Main().GetPaintManager().AddMessageFilter(&tap);
    LogCatcher log;
    std::atomic<bool> sent{false};
    std::thread tool([&] {
        BusClient client;
        // If the connection fails, the thread returns without setting sent, and ASSERT_TRUE(sent)
        // then fails the test.
        if (!client.Connect("WorkTool", kWait)) return;
        client.Send("Game_Start", 2, -7);
        client.Send("No_Such_Message", 1, 1);  // nobody registered it: dropped
        const std::vector<std::uint8_t> record = {1, 2, 3};
        client.Send("WM_COPYDATA", 5, 0, record);
        sent = true;
    });
    // This waits for two recorded messages, not three, because the third name never reaches the
    // window.
    EXPECT_TRUE(PumpUntil([&] { return tap.seen.size() >= 2; }));
    tool.join();
    ASSERT_TRUE(sent);
    ASSERT_EQ(tap.seen.size(), 2u);
    EXPECT_EQ(tap.seen[0].first.message, RegisteredMessages::GameMessage(0));
    EXPECT_EQ(tap.seen[0].first.wParam, 2u);
    EXPECT_EQ(tap.seen[0].first.lParam, -7);
    EXPECT_EQ(tap.seen[0].second.sender, "WorkTool");
    EXPECT_EQ(tap.seen[1].first.message, WM_COPYDATA);
    EXPECT_EQ(tap.seen[1].first.wParam, 5u);
    EXPECT_EQ(tap.seen[1].second.data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(log.WaitFor("No_Such_Message"));
    Main().GetPaintManager().RemoveMessageFilter(&tap);
}

// The count of product messages is taken first as a baseline, and its growth by one shows the
// hand-over arrived. The window is then expected restored, shown, not left topmost, and carrying
// lParam 1.
TEST_F(AppTest, SecondStartBringsTheRunningWindowToTheFront) {
    Start();
    FirstScan();
    CMainWnd& main = Main();
    const int scans = main.ProductMessageCount();
    ASSERT_EQ(AutomationCommands(main).Execute({"notify", "click", "minbtn"}).status, 0);
    // Hidden by hand, so the later check proves the hand-over re-evaluates the indicator rather
    // than finding it already shown.
    main.FindControl("No_device_Link")->SetVisible(false);
    ASSERT_TRUE(main.IsIconic());
    std::atomic<bool> handedOver{false};
    // HandOver runs on another thread because this thread has to pump the loop, through PumpUntil,
    // for the running instance to answer.
    std::thread second([&] { handedOver = LumoraApp::HandOver(kWait); });
    EXPECT_TRUE(PumpUntil([&] { return main.ProductMessageCount() == scans + 1; }));
    second.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(main.LastProductLParam(), 1);
    EXPECT_FALSE(main.IsIconic());
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_FALSE(main.IsTopmost());
    // No device tab is visible, so the no-device indicator shows.
    EXPECT_TRUE(main.FindControl("No_device_Link")->GetVisibleFlag());

    // A hidden window is shown again.
    main.ShowWindow(false);
    // Reassigning the std::thread is allowed because the previous one was joined. The baseline is
    // now scans + 2.
    second = std::thread([&] { handedOver = LumoraApp::HandOver(kWait); });
    EXPECT_TRUE(PumpUntil([&] { return main.ProductMessageCount() == scans + 2; }));
    second.join();
    EXPECT_TRUE(main.IsWindowVisible());
}

// The click handler blocks in ShowMessage until the modal window is answered. The replies show the
// bus is still served meanwhile: the click is answered as soon as the window is up, and the modal
// command answers it with 1.
TEST_F(AppTest, ModalWindowsOpenedByARequestCanBeAnsweredOverTheBus) {
    WriteProgramFile("skin/main.xml", R"(<Window size="800,572"><VerticalLayout name="root">
        <Button name="closebtn"/><Button name="ask_btn"/></VerticalLayout></Window>)");
    Start();
    CMainWnd& main = Main();
    // -1 means not yet answered, and PumpUntil waits for it to change.
    int answer = -1;
    main.OnNotify("click", "ask_btn",
                  [&](TNotifyUI&) { answer = CMsgWnd::ShowMessage(&main, "main_close_tip", "no_device_text"); });
    std::vector<std::optional<BusReply>> replies;
    std::atomic<bool> done{false};
    // The four requests go out in order, each waiting up to kWait. If the connection fails,
    // replies stays empty and the size assertion fails.
    std::thread script([&] {
        BusClient ctl;
        if (ctl.Connect("lumora-ctl", kWait)) {
            for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                     {"notify", "click", "ask_btn"},
                     {"get", "MsgWnd:MessageText", "text"},
                     {"notify", "click", "main:closebtn"},
                     {"modal", "confirm_btn"},
                 })
                replies.push_back(ctl.Request(args, kWait));
        }
        done = true;
        // The empty task only wakes the loop, so PumpUntil evaluates done again instead of
        // sleeping on.
        app_->Loop().Post([] {});  // wakes the loop to see it
    });
    // Both conditions are needed: the script must have finished and the modal window must have
    // returned its answer.
    EXPECT_TRUE(PumpUntil([&] { return done && answer != -1; }));
    script.join();
    ASSERT_EQ(replies.size(), 4u);
    for (const auto& reply : replies) ASSERT_TRUE(reply);
    // Answered as soon as the window was up, so the script could go on.
    EXPECT_EQ(replies[0]->status, 0);
    EXPECT_EQ(replies[0]->text, "modal MsgWnd\n");
    EXPECT_EQ(replies[1]->text, "No device connected. Plug in your keyboard, mouse, mouse pad or headset.\n");
    // The main window is out of reach while the modal window is open.
    EXPECT_EQ(replies[2]->status, 3);
    EXPECT_NE(replies[2]->text.find("modal window is open"), std::string::npos);
    EXPECT_EQ(replies[3]->status, 0);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(main.IsWindow());
}

// Parsing keeps going after an error. "--headless extra" still sets headless while reporting the
// extra argument. A bare "--demo" fills demo with six devices, and "--demo=" with a list splits it
// at the commas.
TEST(CommandLineTest, Options) {
    struct Case {
        std::vector<std::string> args;
        bool headless, help, version;
        const char* error;  // part of the error, or "" for none
    };
    const Case cases[] = {
        {{}, false, false, false, ""},
        {{"--headless"}, true, false, false, ""},
        {{"--help", "--version"}, false, true, true, ""},
        {{"--demo", "--headless"}, true, false, false, ""},
        {{"--demo=toaster"}, false, false, false, "unknown device 'toaster'"},
        {{"--demo="}, false, false, false, "names no device"},
        {{"--headless", "extra"}, true, false, false, "unexpected argument extra"},
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::Parse(c.args);
        EXPECT_EQ(line.headless, c.headless);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        // Only the case whose first argument is exactly "--demo" reaches this check; it needs six
        // names from the bare option.
        if (!c.args.empty() && c.args.front() == "--demo") {
            EXPECT_TRUE(line.demo && line.demo->size() == 6);
        }
        // An empty expected error is detected through its first character and means the error text
        // must be empty.
        if (*c.error)
            EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
        else
            EXPECT_TRUE(line.error.empty()) << line.error;
    }
    // The listed devices are kept in the order given.
    const CommandLine chosen = CommandLine::Parse(std::vector<std::string>{"--demo=mouse,headset"});
    EXPECT_EQ(chosen.demo, (std::vector<std::string>{"mouse", "headset"}));
}

}  // namespace
}  // namespace lumora
