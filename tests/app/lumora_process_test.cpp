// The real executables as a user and a script meet them: lumora started as a
// process (each test with its own runtime, config and data folders) and driven with
// lumora-ctl, raw bus clients and signals.

#include "platform/bus_frame.h"
#include "platform/paths.h"
#include "profiles/json_file.h"
#include "tests/app/frame_trace.h"
#include "tests/platform/temp_folder.h"
#include "tests/update/local_http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <set>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

extern char** environ;

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

constexpr auto kWait = 30s;  // only reached when something is broken

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tab of a device as `lumora-ctl tree` lists it, with its state.
std::string TabLine(const std::string& tree, const std::string& label) {
    const std::string key = "DeviceOption \"device_select\" text=\"" + label + "\"";
    const size_t at = tree.find(key);
    if (at == std::string::npos) return {};
    return tree.substr(at, tree.find('\n', at) - at);
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp_ / "run");
        chmod((temp_ / "run").c_str(), 0700);
    }
    void TearDown() override {
        for (pid_t pid : running_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    static std::filesystem::path Bin(const std::string& name) { return Paths::ExecutableFolder() / name; }
    std::filesystem::path Socket() const { return temp_ / "run" / "Halvek Trine Keyboard.sock"; }

    // The environment of the children: ours, with private XDG folders.
    std::vector<std::string> Environment(const std::vector<std::string>& extra) const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string_view entry = *e;
            if (entry.starts_with("XDG_") || entry.starts_with("LUMORA_LOG")) continue;
            env.emplace_back(entry);
        }
        env.push_back("XDG_RUNTIME_DIR=" + (temp_ / "run").string());
        env.push_back("XDG_CONFIG_HOME=" + (temp_ / "config").string());
        env.push_back("XDG_DATA_HOME=" + (temp_ / "data").string());
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    pid_t Spawn(const std::filesystem::path& program, std::vector<std::string> args, const std::string& label,
                const std::vector<std::string>& extraEnv = {}) {
        args.insert(args.begin(), program.string());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = Environment(extraEnv);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string out = (temp_ / (label + ".out")).string();
        const std::string err = (temp_ / (label + ".err")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << "cannot start " << program;
        if (rc != 0) return -1;
        running_.push_back(pid);
        return pid;
    }

    // Exit status; 128 + signal when killed, -1 when it did not end within kWait.
    int WaitExit(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        for (;;) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (done < 0 || std::chrono::steady_clock::now() > deadline) return -1;
            std::this_thread::sleep_for(5ms);
        }
    }

    ToolRun Run(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnv = {}) {
        const std::string label = "tool" + std::to_string(++runs_);
        ToolRun run;
        const pid_t pid = Spawn(program, args, label, extraEnv);
        if (pid < 0) return run;
        run.exitCode = WaitExit(pid);
        run.out = ReadFile(temp_ / (label + ".out"));
        run.err = ReadFile(temp_ / (label + ".err"));
        return run;
    }
    ToolRun Ctl(const std::vector<std::string>& args) { return Run(Bin("lumora-ctl"), args); }
    // A lumora-ctl call that must succeed; its output.
    std::string CtlOk(const std::vector<std::string>& args) {
        const ToolRun run = Ctl(args);
        EXPECT_EQ(run.exitCode, 0) << Joined(args) << ": " << run.err;
        return run.out;
    }
    std::string Get(const std::string& control, const std::string& property) {
        return Ctl({"get", control, property}).out;
    }
    static std::string Joined(const std::vector<std::string>& args) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        return joined;
    }
    // Polls until done() holds; false when it did not within kWait.
    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds interval = 20ms) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(interval);
        return done();
    }
    // A tab is shown once its device is found; hidden ones say so.
    bool TabShown(const std::string& label) {
        const std::string line = TabLine(Ctl({"tree"}).out, label);
        return !line.empty() && line.find("hidden") == std::string::npos;
    }
    // Steps through the pages with the previous-device arrow until the control is shown.
    bool ShowPageOf(const std::string& control) {
        return WaitUntil([&] {
            if (Get(control, "shown") == "true\n") return true;
            Ctl({"notify", "click", "main:device_select_prev"});
            return false;
        });
    }
    // SIGTERM, and the instance ends cleanly.
    void Stop(pid_t pid, const std::string& label) {
        ASSERT_EQ(kill(pid, SIGTERM), 0);
        EXPECT_EQ(WaitExit(pid), 0) << ReadFile(temp_ / (label + ".err"));
    }
    // The device part of a kind's current profile, as written to the data folder.
    Json::Value CurrentProfile(const std::string& kind) const {
        const std::filesystem::path folder = temp_ / "data" / "Halvek Trine Keyboard" / kind;
        const Json::Value list = CJsonFile::ReadJson(folder / "ProfileList.ini");
        const std::string id = list["profilelist"][list["profileselect"].asUInt()]["profileUUID"].asString();
        return CJsonFile::ReadJson(folder / (id + ".Json"))["Device"][0];
    }
    // Lines of the trace that hold every one of `parts`.
    static int TraceCount(const std::filesystem::path& trace, const std::vector<std::string>& parts) {
        std::istringstream lines(ReadFile(trace));
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            if (std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return line.find(p) != std::string::npos; }))
                ++count;
        return count;
    }
    // The reports written to a collection whose path holds `collection`, by their command byte.
    static std::map<std::string, int> TraceWrites(const std::filesystem::path& trace, const std::string& collection) {
        std::map<std::string, int> writes;
        std::istringstream lines(ReadFile(trace));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string time, path, direction, b0, b1, b2, b3;
            fields >> time >> path >> direction >> b0 >> b1 >> b2 >> b3;
            if (direction == "W" && path.find(collection) != std::string::npos) ++writes[b3];
        }
        return writes;
    }

    // Starts `lumora --headless` (or the program given) and waits until it answers on the
    // bus with its window shown.
    pid_t StartInstance(const std::string& label, const std::filesystem::path& program = Bin("lumora"),
                        std::vector<std::string> args = {"--headless"}, std::vector<std::string> env = {}) {
        env.push_back("LUMORA_LOG=info");
        const pid_t pid = Spawn(program, args, label, env);
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        // The window shows once the first device scan is over.
        while (std::chrono::steady_clock::now() < deadline) {
            const ToolRun tree = Ctl({"tree"});
            if (tree.exitCode == 0 && tree.out.find("MainWnd \"Halvek Trine 1.02\" visible") != std::string::npos)
                return pid;
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;
        }
        ADD_FAILURE() << label << " did not come up: " << ReadFile(temp_ / (label + ".err"));
        return pid;
    }

    // Waits until the file holds the text.
    bool WaitForText(const std::filesystem::path& file, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadFile(file).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    TempFolder temp_;
    std::vector<pid_t> running_;
    int runs_ = 0;
};

TEST_F(ProcessTest, SecondStartHandsOverToTheRunningInstance) {
    const pid_t first = StartInstance("first");
    const ToolRun second = Run(Bin("lumora"), {"--headless"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    // The first got UWM_PRODUCT_MSG with wParam 0 and lParam 1.
    EXPECT_TRUE(WaitForText(temp_ / "first.err", "软件标示 ")) << ReadFile(temp_ / "first.err");
    EXPECT_NE(ReadFile(temp_ / "first.err").find("，0d1d"), std::string::npos);
    // The close button only hides the window; the program keeps running in the tray.
    const ToolRun close = Ctl({"notify", "click", "main:closebtn"});
    EXPECT_EQ(close.exitCode, 0) << close.err;
    EXPECT_EQ(Ctl({"get", "main:closebtn", "visible"}).out, "true\n");
    Stop(first, "first");
    EXPECT_FALSE(std::filesystem::exists(Socket()));
}

TEST_F(ProcessTest, SettingsWindowAsksTheUpdateServiceAndIsAnsweredLikeAnyModalWindow) {
    testing::LocalHttpServer service;
    ASSERT_TRUE(service.Start());
    service.SetHandler([](const testing::LocalHttpServer::Request& request) {
        if (request.body.starts_with("app_key=ZELKO_1_HT_KB_2&"))
            return testing::LocalHttpServer::Reply{200, R"({"name":"KB","version":"0103","path":"https://h.invalid/kb"})"};
        return testing::LocalHttpServer::Reply{200, R"({"name":"x","version":"1"})"};
    });
    testing::RefusingPort nobody;
    for (const bool served : {true, false}) {
        const std::string label = served ? "served" : "unserved";
        const std::string url = served ? service.Url("/api/") : nobody.Url("/api/");
        const pid_t instance =
            StartInstance(label, Bin("lumora"), {"--headless", "--demo=keyboard,mouse"}, {"LUMORA_UPDATE_URL=" + url});
        // The devices are listed once they are ready (their firmware is read then).
        std::string rows;
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (std::chrono::steady_clock::now() < deadline) {
            const ToolRun open = Ctl({"notify", "click", "main:setbtn"});
            ASSERT_EQ(open.exitCode, 0) << open.err;
            EXPECT_EQ(open.out, "modal SetWnd\n");
            rows = Ctl({"get", "SetWnd:update_row#0", "rowname"}).out + Ctl({"get", "SetWnd:update_row#1", "rowname"}).out;
            if (rows == "MS\nKB\n") break;
            ASSERT_EQ(Ctl({"modal", "closebtn"}).exitCode, 0);
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_EQ(rows, "MS\nKB\n") << label;
        EXPECT_EQ(Ctl({"get", "SetWnd:update_row#2", "rowname"}).out, "AP\n");
        EXPECT_EQ(Ctl({"get", "SetWnd:update_row#1", "currentversion"}).out, "V0102\n");
        std::string status;
        while (std::chrono::steady_clock::now() < deadline) {
            status = Ctl({"get", "SetWnd:Update_Status_text", "text"}).out;
            if (status != "Looking for updates…\n") break;
            std::this_thread::sleep_for(20ms);
        }
        if (served) {
            EXPECT_EQ(status, "New versions are available\n");
            EXPECT_EQ(Ctl({"get", "SetWnd:update_row#1", "state"}).out, "1\n");
            EXPECT_EQ(Ctl({"get", "SetWnd:update_row#1", "latestversion"}).out, "V0103\n");
            EXPECT_EQ(Ctl({"get", "SetWnd:update_row#0", "state"}).out, "7\n");
            EXPECT_EQ(Ctl({"modal", "update_fw_and_ap"}).exitCode, 0);
            EXPECT_EQ(Ctl({"get", "SetWnd:update_download_info", "text"}).out, "KB  V0103\nhttps://h.invalid/kb\n\n");
            EXPECT_EQ(Ctl({"modal", "update_OK_btn"}).exitCode, 0);
            EXPECT_EQ(Ctl({"get", "SetWnd:update_row#1", "state"}).out, "3\n");
            bool asked = false;
            for (const auto& request : service.Requests())
                asked = asked || request.body == std::string("app_key=ZELKO_1_HT_KB_2&version=102\0", 36);
            EXPECT_TRUE(asked);
        } else {
            EXPECT_EQ(status, "The update service cannot be reached\n");
        }
        // Closed as a user closes it, also with rows waiting for their download.
        EXPECT_EQ(Ctl({"modal", "closebtn"}).exitCode, 0);
        EXPECT_EQ(Ctl({"tree"}).out.find("SetWnd"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(temp_ / "data" / "Halvek Trine Keyboard" / "updatetime.config"));
        Stop(instance, label);
    }
}

TEST_F(ProcessTest, KilledInstanceDoesNotBlockTheNextStart) {
    const pid_t killed = StartInstance("killed");
    ASSERT_EQ(kill(killed, SIGKILL), 0);
    ASSERT_EQ(WaitExit(killed), 128 + SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(Socket()));  // left behind, with the lock file

    const pid_t next = StartInstance("next");
    const ToolRun tree = Ctl({"tree"});
    EXPECT_EQ(tree.exitCode, 0) << tree.err;
    // SIGTERM closes the window and shuts down in order.
    Stop(next, "next");
    EXPECT_FALSE(std::filesystem::exists(Socket()));
}

TEST_F(ProcessTest, CtlRoundTrips) {
    const pid_t instance = StartInstance("instance");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // whole standard output when the command succeeds
        std::string err;  // part of the error output when it fails
    };
    const Case cases[] = {
        {{"get", "No_device_Link", "text"}, 0,
         "No device connected. Plug in your keyboard, mouse, mouse pad or headset.\n", ""},
        {{"set", "main:title_label", "text", "Two words"}, 0, "", ""},
        {{"get", "main:title_label", "text"}, 0, "Two words\n", ""},
        {{"get", "no_such_control", "text"}, 3, "", "no control no_such_control"},
        {{"set", "title_label", "visible", "sometimes"}, 3, "", "not a boolean"},
        {{"modal", "confirm_btn"}, 3, "", "no modal window"},
        {{"get", "title_label"}, 2, "", "usage"},
        {{"sim", "plug", "mouse"}, 3, "", "runs no emulated devices"},
        {{}, 2, "", "usage"},
    };
    for (const Case& c : cases) {
        const std::string joined = Joined(c.args);
        const ToolRun run = Ctl(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << joined << run.err;
        if (c.exitCode == 0)
            EXPECT_EQ(run.out, c.out) << joined;
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << joined << run.err;
    }
    const ToolRun tree = Ctl({"tree"});
    EXPECT_EQ(tree.exitCode, 0);
    EXPECT_NE(tree.out.find("window 1 MainWnd \"Halvek Trine 1.02\" visible\n"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("LabelUI \"title_label\" text=\"Two words\""), std::string::npos) << tree.out;

    Stop(instance, "instance");
    const ToolRun none = Ctl({"tree"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("not running"), std::string::npos) << none.err;
}

// Scripts reach the tray as the user does, and hear whether Lumora took their message.
TEST_F(ProcessTest, TrayAndMessagesFromScripts) {
    const pid_t instance = StartInstance("instance");
    auto visible = [&] { return Ctl({"tree"}).out.find("MainWnd \"Halvek Trine 1.02\" visible") != std::string::npos; };
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {{"tray", "click"}, 0, "", ""},
        {{"tray", "wave"}, 2, "", "usage"},
        {{"tray", "menu"}, 2, "", "usage"},
        {{"tray", "menu", "no_such_item"}, 3, "", "no item no_such_item"},
        {{"tray", "rclick"}, 0, "", ""},
        {{"tray", "menu", "about_menu"}, 0, "modal AboutWnd\n", ""},
        {{"modal", "close"}, 0, "", ""},
    };
    for (const auto& c : cases) {
        const std::string joined = Joined(c.args);
        const ToolRun run = Ctl(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << joined << run.err;
        EXPECT_EQ(run.out, c.out) << joined;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << joined << run.err;
        if (c.args == std::vector<std::string>{"tray", "click"}) {
            EXPECT_FALSE(visible());  // the click hid it
        }
    }
    EXPECT_EQ(Ctl({"tray", "click"}).exitCode, 0);
    EXPECT_TRUE(visible());

    const ToolRun taken = Run(Bin("lumora-msg"), {"Game_Start", "1", "2"});
    EXPECT_EQ(taken.exitCode, 0) << taken.err;
    const ToolRun dropped = Run(Bin("lumora-msg"), {"No_Such_Message"});
    EXPECT_EQ(dropped.exitCode, 3) << dropped.err;
    EXPECT_NE(dropped.err.find("not one of"), std::string::npos) << dropped.err;

    // The tray menu's "exit" ends the program.
    EXPECT_EQ(Ctl({"tray", "menu", "exit"}).exitCode, 0);
    EXPECT_EQ(WaitExit(instance), 0) << ReadFile(temp_ / "instance.err");
}

TEST_F(ProcessTest, DemoDevicesComeAndGoWithLumoraCtlSim) {
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=mouse,mousepad"});
    auto waitTab = [&](const std::string& label, bool shown) { return WaitUntil([&] { return TabShown(label) == shown; }); };
    EXPECT_TRUE(waitTab("Mouse", true));
    EXPECT_TRUE(waitTab("Mouse pad", true));
    EXPECT_FALSE(TabShown("Keyboard"));
    EXPECT_EQ(Ctl({"get", "MousePad:mousepad_device_key_light", "visible"}).exitCode, 0);

    const ToolRun unplug = Ctl({"sim", "unplug", "mousepad"});
    EXPECT_EQ(unplug.exitCode, 0) << unplug.err;
    EXPECT_TRUE(waitTab("Mouse pad", false));
    EXPECT_EQ(Ctl({"sim", "plug", "mousepad"}).exitCode, 0);
    EXPECT_TRUE(waitTab("Mouse pad", true));

    const ToolRun notCreated = Ctl({"sim", "plug", "keyboard"});
    EXPECT_EQ(notCreated.exitCode, 3);
    EXPECT_NE(notCreated.err.find("not part of this demo"), std::string::npos) << notCreated.err;
    EXPECT_EQ(Ctl({"sim", "plug", "toaster"}).exitCode, 2);
    const ToolRun dump = Ctl({"sim", "dump", "mouse"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_NE(dump.out.find("0x221c"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("stage 4: on"), std::string::npos) << dump.out;
    EXPECT_EQ(Ctl({"sim", "set", "mouse", "status", "0", "1e02"}).exitCode, 0);
    EXPECT_NE(Ctl({"sim", "dump", "mouse"}).out.find("status:\n  0000: 1e 02"), std::string::npos);
    EXPECT_EQ(Ctl({"sim", "set", "mouse", "status", "5", "0102"}).exitCode, 3);  // past the block

    Stop(demo, "demo");
}

TEST_F(ProcessTest, ProfilesAreMadeRenamedExportedImportedAndAppliedByAScript) {
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo"});
    WaitUntil([&] { return TabShown("Keyboard"); });
    // Connected: the keyboard's own settings went into the current profile and the page
    // shows them (the profile's polling rate option among them).
    WaitUntil([&] { return Get("keyboard:polling_rate_option_3", "selected") == "true\n"; });
    const std::filesystem::path folder = temp_ / "data" / "Halvek Trine Keyboard" / "keyboard";
    auto list = [&] { return CJsonFile::ReadJson(folder / "ProfileList.ini"); };
    auto profile = [&](const Json::Value& element) {
        return CJsonFile::ReadJson(folder / (element["profileUUID"].asString() + ".Json"));
    };

    CtlOk({"notify", "click", "keyboard:device_add_btn"});
    CtlOk({"notify", "textchanged", "keyboard:device_profile_name_edit", "Gaming"});
    CtlOk({"notify", "click", "keyboard:device_profile_edit_save_btn"});
    const std::filesystem::path exported = temp_ / "Gaming.json";
    CtlOk({"dialog", "file", exported.string()});
    CtlOk({"notify", "click", "keyboard:device_export_btn"});
    const std::filesystem::path imported = temp_ / "Tournament.json";
    std::filesystem::copy_file(exported, imported);
    CtlOk({"dialog", "file", imported.string()});
    CtlOk({"notify", "click", "keyboard:device_import_btn"});
    CtlOk({"notify", "itemselect", "keyboard:device_profile_combo", "2"});

    // The list: three profiles in order, the imported one applied 400 ms after it was chosen.
    Json::Value document;
    WaitUntil([&] { return (document = list())["profileselect"] == 2; });
    EXPECT_EQ(document["profileselect"], 2);
    const Json::Value& profiles = document["profilelist"];
    ASSERT_EQ(profiles.size(), 3u) << document.toStyledString();
    const char* names[] = {"Gaming", "profile2", "Tournament"};
    std::set<std::string> ids;
    for (Json::ArrayIndex i = 0; i < profiles.size(); ++i) {
        const Json::Value& element = profiles[i];
        EXPECT_EQ(element["profilename"], names[i]);
        EXPECT_EQ(element["profileislink"], 0);
        EXPECT_EQ(element["profilelinkmame"], "");
        const std::string id = element["profileUUID"].asString();
        ids.insert(id);
        const Json::Value file = profile(element);
        EXPECT_EQ(file["profilename"], names[i]) << id;
        EXPECT_EQ(file["profileUUID"], id);
        EXPECT_TRUE(file["Device"][0].isObject()) << id;
    }
    EXPECT_EQ(ids.size(), 3u);
    // The export is the profile's document; the import a copy of it under its title.
    EXPECT_EQ(CJsonFile::ReadJson(exported), profile(profiles[0]));
    EXPECT_EQ(profile(profiles[2])["Device"], profile(profiles[0])["Device"]);
    // Nothing else in the folder.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path().filename());
    std::set<std::string> expected = {"ProfileList.ini"};
    for (const std::string& id : ids) expected.insert(id + ".Json");
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(WaitForText(temp_ / "demo.err",
                            "keyboard page: profile 2 (" + profiles[2]["profileUUID"].asString() + ") applied"));

    Stop(demo, "demo");
}

// Keyboard and mouse driven the way a script drives them: lumora-ctl picks the pages and
// their controls, the emulated devices show what they were sent, the HID trace holds the
// reports and the current profiles hold the values.
TEST_F(ProcessTest, AScriptSetsDpiAndPollingRateAndTheMousesButtonIsFollowed) {
    const std::filesystem::path trace = temp_ / "hid.trace";
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=keyboard,mouse"},
                                     {"LUMORA_HID_TRACE=" + trace.string()});
    // Both connected: their pages show what they read.
    ASSERT_TRUE(WaitUntil([&] { return Get("mouse:DPI_edit_0", "text") == "350\n"; }));
    ASSERT_TRUE(WaitUntil([&] { return Get("keyboard:polling_rate_option_3", "selected") == "true\n"; }));
    // The mouse's page: the first tab, reached with the previous-device arrow.
    ASSERT_TRUE(ShowPageOf("mouse:system_Op_tab"));
    CtlOk({"notify", "click", "mouse:system_Op_tab"});
    CtlOk({"notify", "valuechanged", "mouse:DPI_slider_1", "100"});
    EXPECT_EQ(Get("mouse:DPI_edit_1", "text"), "5050\n");
    EXPECT_NE(CtlOk({"sim", "dump", "mouse"}).find("stage 1: on, XY 0, X 100"), std::string::npos);

    // The mouse's DPI button: the page shows the stage it switched to.
    EXPECT_NE(CtlOk({"sim", "event", "mouse", "dpi"}).find("event 0x1120 sent"), std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return Get("mouse:DPI_select_check_2", "selected") == "true\n"; }));

    CtlOk({"notify", "click", "main:device_select_next"});
    CtlOk({"notify", "click", "keyboard:system_Op_tab"});
    CtlOk({"notify", "selectchanged", "keyboard:polling_rate_option_2"});
    const std::string keyboard = CtlOk({"sim", "dump", "keyboard"});
    EXPECT_NE(keyboard.find("polling rate option 2"), std::string::npos) << keyboard;
    EXPECT_NE(keyboard.find("writes outside BeginConfig/EndConfig: 0"), std::string::npos) << keyboard;

    // The current profiles hold the values.
    EXPECT_EQ(CurrentProfile("mouse")["DPIStages"]["StageDPIs"][1]["StageDPIX"], 100);
    EXPECT_EQ(CurrentProfile("mouse")["DPIStages"]["StageActive"], 2);
    EXPECT_EQ(CurrentProfile("keyboard")["SystemStages"]["PollingRate"], 2);

    Stop(demo, "demo");

    // The trace: the settings writes (command 06) on each device's command collection.
    EXPECT_GE(TraceWrites(trace, "pid_221c&mi_01&col04")["06"], 2);  // 66 bytes: two reports of 56 and 10
    EXPECT_GE(TraceWrites(trace, "pid_5055&mi_01&col04")["06"], 1);
}

TEST_F(ProcessTest, AScriptAssignsKeysAndSendsARecoilPattern) {
    const std::filesystem::path trace = temp_ / "hid.trace";
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=keyboard,mouse"},
                                     {"LUMORA_HID_TRACE=" + trace.string()});
    ASSERT_TRUE(WaitUntil([&] { return Get("mouse:DPI_edit_0", "text") == "350\n"; }));
    ASSERT_TRUE(ShowPageOf("mouse:key_Op_tab"));

    // The mouse: key 1 scrolls down 3 steps.
    CtlOk({"notify", "click", "mouse:key_Op_tab"});
    CtlOk({"notify", "click", "mouse:key_1"});
    CtlOk({"notify", "itemselect", "mouse:keyset_function_combo", "3"});
    CtlOk({"set", "mouse:keyset_mousewheel_num_edit", "text", "3"});
    CtlOk({"notify", "itemselect", "mouse:keyset_mousewheel_combo", "1"});
    CtlOk({"notify", "click", "mouse:key_butt_prosave"});
    EXPECT_NE(CtlOk({"sim", "dump", "mouse"}).find(" 1200fd"), std::string::npos);

    // Bullet 6 of pattern 1, saved when the delay edit is left, then sent; then exported.
    CtlOk({"notify", "click", "mouse:shoot_gun_op_1"});
    CtlOk({"notify", "click", "mouse:bullet_op_5"});
    CtlOk({"set", "mouse:bullet_x_eidt", "text", "3"});
    CtlOk({"set", "mouse:bullet_y_eidt", "text", "12"});
    CtlOk({"set", "mouse:bullet_delay_eidt", "text", "90"});
    CtlOk({"notify", "killfocus", "mouse:bullet_delay_eidt"});
    CtlOk({"notify", "click", "mouse:shootdate_save_btn"});
    const std::string recoil = CtlOk({"sim", "dump", "mouse"});
    EXPECT_NE(recoil.find("pattern 1 at"), std::string::npos) << recoil;
    EXPECT_NE(recoil.find("180 steps"), std::string::npos) << recoil;
    const std::filesystem::path exported = temp_ / "gun2.shoot";
    CtlOk({"dialog", "file", exported.string()});
    CtlOk({"notify", "click", "mouse:shootdate_export_btn"});

    // The keyboard: key 2 becomes Alt+F5, captured from the window.
    CtlOk({"notify", "click", "main:device_select_next"});
    CtlOk({"notify", "click", "keyboard:key_Op_tab"});
    CtlOk({"notify", "click", "keyboard:key_2"});
    CtlOk({"notify", "itemselect", "keyboard:keyset_function_combo", "6"});
    CtlOk({"notify", "selectchanged", "keyboard:key_ComBox_check_3"});
    CtlOk({"input", "focus", "in"});
    CtlOk({"notify", "setfocus", "keyboard:keyset_keyboard_text_edit"});
    EXPECT_EQ(CtlOk({"input", "key", "63", "press"}), "taken\n");
    CtlOk({"input", "key", "63", "release"});
    CtlOk({"notify", "killfocus", "keyboard:keyset_keyboard_text_edit"});
    CtlOk({"notify", "click", "keyboard:key_butt_prosave"});
    EXPECT_NE(CtlOk({"sim", "dump", "keyboard"}).find(" 20043e"), std::string::npos);

    Stop(demo, "demo");

    // The data folder: both profiles and the pattern file, and the exported copy.
    const std::filesystem::path data = temp_ / "data" / "Halvek Trine Keyboard";
    EXPECT_EQ(CurrentProfile("mouse")["KeyList"][1]["Assignment"], 0x1200FD);
    EXPECT_EQ(CurrentProfile("keyboard")["KeyList"][2]["Assignment"], 0x20043E);
    const Json::Value pattern = CJsonFile::ReadJson(data / "mouse" / "ShootData_1.Shoot");
    EXPECT_EQ(pattern["Events"][32]["Button"], 3);
    EXPECT_EQ(pattern["Events"][33]["Button"], 12);
    EXPECT_EQ(pattern["Events"][33]["Delay"], 90);
    EXPECT_EQ(ReadFile(exported), ReadFile(data / "mouse" / "ShootData_1.Shoot"));

    // The trace: key maps (command 09) to both devices, the recoil image (17) to the mouse.
    std::map<std::string, int> mouse = TraceWrites(trace, "pid_221c&mi_01&col04");
    EXPECT_GE(mouse["09"], 1);
    EXPECT_GE(mouse["17"], 1);
    EXPECT_GE(TraceWrites(trace, "pid_5055&mi_01&col04")["09"], 1);
}

// The keyboard's frame pages (command 12 on its command collection) in a HID trace: when
// each went out, where in the frame its colours go and the colours.
struct TracedPage {
    long long ms = 0;
    size_t offset = 0;
    std::vector<unsigned> colours;
};
std::vector<TracedPage> KeyboardPages(const std::string& trace) {
    std::vector<TracedPage> pages;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string time, path, direction;
        fields >> time >> path >> direction;
        std::vector<unsigned> bytes;
        for (std::string b; fields >> b;) bytes.push_back(static_cast<unsigned>(std::stoul(b, nullptr, 16)));
        if (direction != "W" || path.find("pid_5055&mi_01&col04") == std::string::npos || bytes.size() < 8 ||
            bytes[3] != 0x12)
            continue;
        const size_t end = std::min<size_t>(bytes.size(), 8 + bytes[4]);
        pages.push_back({std::stoll(time), bytes[5] | bytes[6] << 8,
                         std::vector<unsigned>(bytes.begin() + 8, bytes.begin() + static_cast<long>(end))});
    }
    return pages;
}

using LightColours = std::set<std::array<unsigned, 3>>;

void AddColours(const std::vector<unsigned>& frame, LightColours& colours) {
    for (size_t i = 0; i + 3 <= frame.size(); i += 3) colours.insert({frame[i], frame[i + 1], frame[i + 2]});
}

// The colours the keyboard shows, frame by frame, from the pages sent after `from` (ms)
// on; only changed pages are sent, so what was never sent is still dark.
LightColours KeyboardColoursAfter(const std::vector<TracedPage>& pages, long long from) {
    std::vector<unsigned> frame;
    LightColours colours;
    for (const TracedPage& page : pages) {
        if (frame.size() < page.offset + page.colours.size()) frame.resize(page.offset + page.colours.size());
        std::copy(page.colours.begin(), page.colours.end(), frame.begin() + static_cast<long>(page.offset));
        if (page.ms >= from) AddColours(frame, colours);
    }
    return colours;
}

// The colours of the frame the pages leave shown.
LightColours KeyboardColoursNow(const std::vector<TracedPage>& pages) {
    std::vector<unsigned> frame;
    for (const TracedPage& page : pages) {
        if (frame.size() < page.offset + page.colours.size()) frame.resize(page.offset + page.colours.size());
        std::copy(page.colours.begin(), page.colours.end(), frame.begin() + static_cast<long>(page.offset));
    }
    LightColours colours;
    AddColours(frame, colours);
    return colours;
}

long long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Audio-reactive lighting as a script drives it: the keyboard is put in its music mode,
// and spectrum records sent with lumora-msg (as the audio helper sends them) change the
// keyboard's frames in every audio style: the shipped profile's spectrum, then pulse,
// ripples and rainbow chosen in the lighting panel. Records of the wrong size are
// dropped on the way.
TEST_F(ProcessTest, SpectrumRecordsFromAScriptLightTheKeyboardsMusicModeInEveryStyle) {
    const std::filesystem::path trace = temp_ / "hid.trace";
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=keyboard"},
                                     {"LUMORA_HID_TRACE=" + trace.string()});
    auto wait = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
        return done();
    };
    ASSERT_TRUE(wait([&] { return Ctl({"get", "keyboard:polling_rate_option_3", "selected"}).out == "true\n"; }));
    EXPECT_EQ(Ctl({"notify", "itemselect", "keyboard:light_combo_modeSelect", "29"}).exitCode, 0);
    ASSERT_TRUE(wait([&] { return !KeyboardPages(ReadFile(trace)).empty(); }));

    auto spectrum = [&](const std::string& name, int value, size_t values) {
        const std::filesystem::path file = temp_ / name;
        std::ofstream out(file, std::ios::binary);
        for (size_t i = 0; i < values; ++i) {
            const std::int32_t v = value;
            out.write(reinterpret_cast<const char*>(&v), sizeof v);
        }
        return file.string();
    };
    const std::string loud = spectrum("loud.bin", 1000, 500);
    const std::string quiet_record = spectrum("quiet.bin", 0, 500);
    const std::string longer = spectrum("longer.bin", 1000, 501);
    auto send = [&](const std::string& file) {
        const ToolRun run = Run(Bin("lumora-msg"), {"WM_COPYDATA", "1", "--data", file});
        EXPECT_EQ(run.exitCode, 0) << run.err;
    };
    auto colours_since = [&](long long from) { return KeyboardColoursAfter(KeyboardPages(ReadFile(trace)), from); };
    // The colours of the style's silence, once the frame has settled: the same for a second.
    auto silence = [&] {
        LightColours colours;
        int steady = 0;
        EXPECT_TRUE(wait([&] {
            std::this_thread::sleep_for(500ms);
            const LightColours now = KeyboardColoursNow(KeyboardPages(ReadFile(trace)));
            steady = now == colours ? steady + 1 : 0;
            colours = now;
            return steady >= 2;
        }));
        return std::pair{colours, MonotonicMs()};
    };
    auto beyond = [](const LightColours& colours, const LightColours& quiet) {
        return std::any_of(colours.begin(), colours.end(), [&](const auto& c) { return !quiet.count(c); });
    };

    LightColours quiet;
    long long from = 0;
    std::tie(quiet, from) = silence();
    for (int i = 0; i < 12; ++i) {
        send(longer);
        send(quiet_record);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(beyond(colours_since(from), quiet)) << "records of the wrong size (and silence) light nothing";

    for (const char* style : {"", "1", "2", "3"}) {
        SCOPED_TRACE(std::string("audio style ") + (*style ? style : "of the shipped profile"));
        if (*style) {
            EXPECT_EQ(Ctl({"notify", "itemselect", "keyboard:light_combo_audiomodeSelect", style}).exitCode, 0);
        }
        std::tie(quiet, from) = silence();
        // Loud and quiet in turn: the changes raise the levels; every third packet reaches the keyboard.
        for (int i = 0; i < 12; ++i) {
            send(loud);
            send(quiet_record);
        }
        EXPECT_TRUE(wait([&] { return beyond(colours_since(from), quiet); }));
    }

    ASSERT_EQ(kill(demo, SIGTERM), 0);
    EXPECT_EQ(WaitExit(demo), 0) << ReadFile(temp_ / "demo.err");
}

// The audio style window as a script uses it: opened from the keyboard's lighting panel
// in the music mode, a style chosen, its green set, the second style's name cleared
// (it gets its default name back), and kept with OK in the user's AudioFile.json.
TEST_F(ProcessTest, AScriptEditsTheAudioStylesInTheirWindow) {
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=keyboard"});
    auto ctl = [&](const std::vector<std::string>& args) {
        const ToolRun run = Ctl(args);
        EXPECT_EQ(run.exitCode, 0) << args[0] << " " << args[1] << " " << (args.size() > 2 ? args[2] : "") << ": "
                                   << run.err;
        return run;
    };
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (Ctl({"get", "keyboard:polling_rate_option_3", "selected"}).out != "true\n" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    const std::filesystem::path styles = temp_ / "data" / "Halvek Trine Keyboard" / "AudioFile.json";
    ASSERT_TRUE(std::filesystem::exists(styles)) << "made from the shipped styles at the start";

    ctl({"notify", "itemselect", "keyboard:light_combo_modeSelect", "29"});  // the music mode shows the button
    EXPECT_EQ(ctl({"notify", "click", "keyboard:music_setting_btn"}).out, "modal MusicWnd\n");
    ctl({"notify", "selectchanged", "MusicWnd:audio_select_tab2"});
    EXPECT_EQ(ctl({"get", "MusicWnd:audio_g_slider", "value"}).out, "9\n");  // the second style's green
    ctl({"notify", "valuechanged", "MusicWnd:audio_g_slider", "5"});
    ctl({"set", "MusicWnd:audio_edit_name2", "text", ""});
    ctl({"notify", "killfocus", "MusicWnd:audio_edit_name2"});
    EXPECT_EQ(ctl({"get", "MusicWnd:audio_edit_name2", "text"}).out, "第二组\n");
    ctl({"modal", "okbtn"});

    // The window has been answered; the styles are written once it has closed.
    auto info = [&] { return CJsonFile::ReadJson(styles)["Device"]["AudioLightInfo"]; };
    const auto stored = std::chrono::steady_clock::now() + kWait;
    while (info()["nAudioStyle"] != 1 && std::chrono::steady_clock::now() < stored) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(info()["nAudioStyle"], 1);
    EXPECT_EQ(info()["nStyleG1"], 5);
    EXPECT_EQ(info()["nStyleName2"], "第二组");

    ASSERT_EQ(kill(demo, SIGTERM), 0);
    EXPECT_EQ(WaitExit(demo), 0) << ReadFile(temp_ / "demo.err");
}

TEST_F(ProcessTest, RecordingTheDemoKeyboardAndMouseReachesTheMainWindowAsHookMessages) {
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=keyboard,mouse"});
    // Typed while nothing records: nobody reads it.
    EXPECT_EQ(CtlOk({"sim", "input", "keyboard", "key", "30", "press"}), "keyboard: key 30 press, not read (no recording runs)\n");
    CtlOk({"capture", "start", "append"});
    for (const char* action : {"press", "repeat", "repeat", "release"}) CtlOk({"sim", "input", "keyboard", "key", "97", action});
    CtlOk({"sim", "input", "mouse", "button", "back", "press"});
    CtlOk({"sim", "input", "mouse", "button", "forward", "press"});
    CtlOk({"sim", "input", "mouse", "button", "forward", "release"});
    CtlOk({"sim", "input", "mouse", "button", "back", "release"});
    const std::string expected =
        "WM_HOOK_KEY_KBMACRO_MSG 256 scan=0x1d ext=1\n"
        "WM_HOOK_KEY_KBMACRO_MSG 257 scan=0x1d ext=1\n"
        "WM_HOOK_KEY_MSMACRO_MSG 523 x=0 y=0 xbutton=1\n"
        "WM_HOOK_KEY_MSMACRO_MSG 523 x=0 y=0 xbutton=2\n"
        "WM_HOOK_KEY_MSMACRO_MSG 524 x=0 y=0 xbutton=2\n"
        "WM_HOOK_KEY_MSMACRO_MSG 524 x=0 y=0 xbutton=1\n";
    std::string log;
    WaitUntil([&] { return (log = CtlOk({"capture", "log"})) == expected; }, 10ms);
    EXPECT_EQ(log, expected);
    CtlOk({"capture", "stop"});
    EXPECT_EQ(CtlOk({"capture", "status"}), "mode: none\nwindow focus: no\npointer over window: no\nevdev: not reading\n");

    Stop(demo, "demo");
}

TEST_F(ProcessTest, MacrosAreRecordedEditedExportedImportedAndDeletedByAScript) {
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=keyboard,mouse"});
    WaitUntil([&] { return TabShown("Keyboard"); });
    const std::filesystem::path folder = temp_ / "data" / "Halvek Trine Keyboard" / "keyboard";
    auto list = [&] { return CJsonFile::ReadJson(folder / "macro.config")["MacroInfo"]; };
    auto events = [&](int number) {
        return CJsonFile::ReadJson(folder / (list()[number]["Guid"].asString() + ".mac"))["Events"];
    };
    auto step = [](const Json::Value& e) {
        return e["Action"].asString() + " " + std::to_string(e["Button"].asInt()) + " " + std::to_string(e["Type"].asInt());
    };

    CtlOk({"notify", "click", "keyboard:macro_Op_tab"});
    CtlOk({"notify", "click", "keyboard:macro_btn_name_add"});
    CtlOk({"notify", "click", "keyboard:macro_btn_starredio"});
    for (const char* action : {"press", "repeat", "repeat", "release"}) CtlOk({"sim", "input", "keyboard", "key", "30", action});
    CtlOk({"sim", "input", "mouse", "button", "right", "press"});
    CtlOk({"sim", "input", "mouse", "button", "right", "release"});
    auto lines = [&] {
        const std::string log = CtlOk({"capture", "log"});
        return std::count(log.begin(), log.end(), '\n');
    };
    WaitUntil([&] { return lines() >= 4; }, 10ms);
    CtlOk({"notify", "click", "keyboard:macro_btn_stopredio"});
    Json::Value recorded = events(0);
    ASSERT_EQ(recorded.size(), 4u) << recorded.toStyledString();
    EXPECT_EQ(step(recorded[0]) + "," + step(recorded[1]) + "," + step(recorded[2]) + "," + step(recorded[3]),
              "down 4 10,up 4 10,down 2 1,up 2 1");
    EXPECT_EQ(recorded[3]["Delay"], "0");

    // A delay typed into a step, the name, and a click put after the first step from its menu.
    CtlOk({"set", "keyboard:macro_delay#0", "text", "300"});
    CtlOk({"notify", "killfocus", "keyboard:macro_delay#0"});
    EXPECT_EQ(events(0)[0]["Delay"], "300");
    CtlOk({"notify", "textchanged", "keyboard:macro_edit_macroname", "Combo"});
    CtlOk({"notify", "click", "keyboard:macro_btn_name_edit"});
    EXPECT_EQ(list()[0]["MacroName"], "Combo");
    CtlOk({"notify", "click", "keyboard:macro_action#0"});
    CtlOk({"notify", "itemactivate", "keyboard:macro_action#0"});
    CtlOk({"notify", "click", "MenuWnd:middle_click"});
    WaitUntil([&] { return events(0).size() == 6; }, 10ms);
    ASSERT_EQ(events(0).size(), 6u);
    EXPECT_EQ(step(events(0)[1]) + "," + step(events(0)[2]), "down 4 1,up 4 1");

    // Exported and imported again under a new name.
    const std::filesystem::path exported = temp_ / "Combo.mac";
    CtlOk({"dialog", "file", exported.string()});
    CtlOk({"notify", "click", "keyboard:macro_btn_export"});
    EXPECT_EQ(CJsonFile::ReadJson(exported)["Events"], events(0));
    CtlOk({"dialog", "file", exported.string()});
    CtlOk({"notify", "click", "keyboard:macro_btn_import"});
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[1]["MacroName"], "macro_1");
    EXPECT_EQ(events(1), events(0));

    // The imported macro, selected, is deleted after the question; the first is shown again.
    const std::string gone = list()[1]["Guid"].asString();
    EXPECT_EQ(CtlOk({"notify", "click", "keyboard:macro_btn_name_sub"}), "modal MsgWnd\n");
    CtlOk({"modal", "confirm_btn"});
    // The answer is taken after lumora-ctl returns: the deletion follows.
    WaitUntil([&] { return list().size() == 1 && CtlOk({"get", "keyboard:macro_name_list", "cursel"}) == "0\n"; }, 10ms);
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0]["MacroName"], "Combo");
    EXPECT_FALSE(std::filesystem::exists(folder / (gone + ".mac")));
    EXPECT_EQ(CtlOk({"get", "keyboard:macro_name_list", "cursel"}), "0\n");

    Stop(demo, "demo");
}

// The pad and the headset as a script sees them: events through "sim event", settings
// through "notify", the reports in the HID trace and the values in the profile files.
TEST_F(ProcessTest, PadAndHeadsetAreDrivenByAScript) {
    const std::filesystem::path trace = temp_ / "hid.trace";
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=mousepad,headset"},
                                     {"LUMORA_HID_TRACE=" + trace.string()});
    // Lines of the trace written to a device: "<ms> <path> W <hex>".
    auto written = [&](const std::string& device, const std::string& bytes) {
        return TraceCount(trace, {device, " W " + bytes});
    };
    ASSERT_TRUE(WaitUntil([&] { return TabShown("Mouse pad") && TabShown("Headset"); }));
    // Connected: each read its 26-byte settings window at 0 before anything else.
    ASSERT_TRUE(WaitUntil([&] { return written("pid_1630", "04") > 0 && written("pid_1004", "04") > 0; }));

    // The pad's light button: its block is read again.
    auto block_reads = [&] { return TraceCount(trace, {"pid_1004", " W 04 ", " 05 1a 00 00"}); };
    // The pad's own bytes changed behind the program's back (its light button does that):
    // read again, they go back as read when the pad's profile is reset.
    const int reads = block_reads();
    EXPECT_GE(reads, 1);
    CtlOk({"sim", "set", "mousepad", "settings", "9", "a1b2c3"});
    CtlOk({"sim", "event", "mousepad", "light"});
    EXPECT_TRUE(WaitUntil([&] { return block_reads() == reads + 1; }));
    CtlOk({"notify", "click", "main:device_select#2"});
    CtlOk({"notify", "click", "MousePad:device_reset_btn"});
    CtlOk({"modal", "confirm_btn"});
    EXPECT_TRUE(WaitUntil([&] { return TraceCount(trace, {"pid_1004", " W 04 ", " 06 15 00 00", " a1 b2 c3"}) > 0; }))
        << ReadFile(trace).substr(0, 4000);

    // A phone put on the pad shows on its power panel.
    CtlOk({"sim", "event", "mousepad", "phone", "2"});
    auto samsung = [&] {
        for (int i = 0; i < 4; ++i)
            if (Ctl({"get", "main:device_phone_type#" + std::to_string(i), "bkimage"}).out ==
                "file='power/Phone_type_samsung.png'\n")
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(samsung));

    // The headset's microphone volume: the audio chip takes 0.37 and the profile keeps 37.
    CtlOk({"notify", "click", "main:device_select#3"});  // tabs: mouse, keyboard, mouse pad, headset
    CtlOk({"notify", "selectchanged", "HD:6533_voice_Op_tab"});
    CtlOk({"notify", "valuechanged", "HD:6533_MicIn_slider", "37"});
    EXPECT_NE(CtlOk({"sim", "dump", "headset"}).find("mic VolumeScalarControl = 0.370000 [-1,0,0] ok"),
              std::string::npos);
    const std::filesystem::path folder = temp_ / "data" / "Halvek Trine Keyboard" / "HD";
    const Json::Value list = CJsonFile::ReadJson(folder / "ProfileList.ini");
    const std::filesystem::path profile = folder / (list["profilelist"][0]["profileUUID"].asString() + ".Json");
    EXPECT_TRUE(WaitUntil(
        [&] { return CJsonFile::ReadJson(profile)["Device"][0]["SystemSetStages"]["MicInValue"] == 37; }));

    // Resetting the headset's profile writes its settings record: 21 bytes at offset 0.
    CtlOk({"notify", "click", "HD:device_reset_btn"});
    CtlOk({"modal", "confirm_btn"});
    EXPECT_TRUE(WaitUntil([&] { return TraceCount(trace, {"pid_1630", " W 04 ", " 06 15 00 00"}) > 0; }));

    Stop(demo, "demo");
}

int RawConnect(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool RawSend(int fd, const std::vector<std::uint8_t>& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::vector<std::uint8_t> Encode(const BusFrame& frame) {
    std::vector<std::uint8_t> bytes;
    frame.EncodeTo(bytes);
    return bytes;
}

TEST_F(ProcessTest, AScriptSynchronisesFourDevicesAndTheyFlashInStep) {
    const std::filesystem::path trace = temp_ / "hid.trace";
    const pid_t demo = StartInstance("demo", Bin("lumora"), {"--headless", "--demo=keyboard,mouse,mousepad,headset"},
                                     {"LUMORA_HID_TRACE=" + trace.string()});
    auto ctl = [&](const std::vector<std::string>& args) {
        const ToolRun run = Ctl(args);
        EXPECT_EQ(run.exitCode, 0) << args[0] << " " << args[1] << " " << (args.size() > 2 ? args[2] : "") << ": "
                                   << run.err;
        return run;
    };
    auto wait = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
        return done();
    };
    auto get = [&](const std::string& control, const std::string& property) {
        return Ctl({"get", control, property}).out;
    };
    ASSERT_TRUE(wait([&] { return get("mouse:DPI_edit_0", "text") == "350\n"; }));
    ASSERT_TRUE(wait([&] {
        if (get("mouse:deng_Op_tab", "shown") == "true\n") return true;
        Ctl({"notify", "click", "main:device_select_prev"});
        return false;
    }));

    // The mouse flashes at the fastest speed in the colour window's colour; red typed as 300.
    ctl({"notify", "click", "mouse:deng_Op_tab"});
    ctl({"notify", "itemselect", "mouse:light_combo_modeSelect", "4"});
    ctl({"notify", "valuechanged", "mouse:deng_speed_slider", "4"});
    ctl({"dialog", "colour", "00D8C8"});
    ctl({"notify", "click", "mouse:deng_colordp_btn"});
    ctl({"set", "mouse:deng_edit_R", "text", "300"});
    ctl({"notify", "killfocus", "mouse:deng_edit_R"});
    EXPECT_EQ(get("mouse:deng_edit_R", "text"), "255\n");
    ASSERT_EQ(get("mouse:deng_same_mode", "visible"), "true\n");
    const auto synced_at = std::chrono::steady_clock::now();
    ctl({"notify", "click", "mouse:deng_same_mode"});
    // The panels show the effect in each device's own terms: flash is 23 on the keyboard.
    EXPECT_EQ(get("keyboard:light_combo_modeSelect", "cursel"), "23\n");
    EXPECT_EQ(get("MousePad:light_combo_modeSelect", "cursel"), "4\n");
    EXPECT_EQ(get("HD:light_combo_modeSelect", "cursel"), "4\n");
    EXPECT_EQ(get("HD:deng_edit_G", "text"), "216\n");
    // Four flashes of 1400 ms after the first common frame.
    std::this_thread::sleep_for(6500ms);
    const std::string keyboard_dump = ctl({"sim", "dump", "keyboard"}).out;
    const std::string mouse_dump = ctl({"sim", "dump", "mouse"}).out;
    ASSERT_EQ(kill(demo, SIGTERM), 0);
    EXPECT_EQ(WaitExit(demo), 0) << ReadFile(temp_ / "demo.err");

    // Both settings records hold the common effect's speed and colour (not multicoloured).
    for (const std::string* dump : {&keyboard_dump, &mouse_dump}) {
        EXPECT_NE(dump->find("(speed 4), direction"), std::string::npos) << *dump;
        EXPECT_NE(dump->find("multicolour 0"), std::string::npos) << *dump;
        EXPECT_NE(dump->find("colour ffd8c8"), std::string::npos) << *dump;
    }
    // And so do their profiles.
    const std::filesystem::path data = temp_ / "data" / "Halvek Trine Keyboard";
    auto current = [&](const std::string& kind) {
        const Json::Value list = CJsonFile::ReadJson(data / kind / "ProfileList.ini");
        const std::string id = list["profilelist"][list["profileselect"].asUInt()]["profileUUID"].asString();
        return CJsonFile::ReadJson(data / kind / (id + ".Json"))["Device"][0]["LightInfo"];
    };
    EXPECT_EQ(current("keyboard")["SelectItem"], 23);
    for (const std::string kind : {"mouse", "MousePad", "HD"}) EXPECT_EQ(current(kind)["SelectItem"], 4) << kind;
    for (const std::string kind : {"keyboard", "mouse", "MousePad", "HD"}) {
        EXPECT_EQ(current(kind)["Red"], 255) << kind;
        EXPECT_EQ(current(kind)["Green"], 0xD8) << kind;
        EXPECT_EQ(current(kind)["Speed"], 4) << kind;
    }

    // The frames: every device's frame changes on each flash within 60 ms of the others'
    // (the trace's times are of the same monotonic clock as steady_clock). The first
    // common frame, written while the devices are set one after the other, is left out.
    const long long from =
        std::chrono::duration_cast<std::chrono::milliseconds>(synced_at.time_since_epoch()).count() + 1000;
    const auto changes = testing::FrameTrace::Changes(ReadFile(trace), from);
    ASSERT_EQ(changes.size(), 4u) << "devices whose frames changed";
    std::string mouse_path;
    for (const auto& [path, times] : changes)
        if (path.find("pid_221c&mi_01&col04") != std::string::npos) mouse_path = path;
    const std::vector<long long> spreads = testing::FrameTrace::Spreads(changes, mouse_path, 700);
    std::string shown;
    for (const long long spread : spreads) shown += " " + std::to_string(spread);
    EXPECT_GE(spreads.size(), 3u) << shown;
    for (const long long spread : spreads) EXPECT_LE(spread, 60) << "spreads (ms):" << shown;
}

TEST_F(ProcessTest, GarbageOnTheBusCannotCrashOrHangIt) {
    const pid_t instance = StartInstance("instance");
    const std::vector<std::uint8_t> hello = Encode(BusFrame::MakeHello("vandal"));
    const std::vector<std::uint8_t> message = Encode(BusFrame::MakeMessage("Game_Start", 1, 2, {9, 9, 9}));
    std::vector<std::uint8_t> oversized = {'L', 'B', 1, 3, 0xFF, 0xFF, 0xFF, 0x7F};
    std::vector<std::uint8_t> truncated = hello;
    truncated.insert(truncated.end(), message.begin(), message.begin() + static_cast<long>(message.size() / 2));
    std::vector<std::uint8_t> unknown = hello;
    const auto stranger = Encode(BusFrame::MakeMessage("Not_Registered_Anywhere", 0, 0));
    unknown.insert(unknown.end(), stranger.begin(), stranger.end());
    const std::vector<std::vector<std::uint8_t>> payloads = {
        {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n', 0, 0xFF},
        oversized,
        truncated,
        unknown,
    };
    for (const auto& bytes : payloads) {
        const int fd = RawConnect(Socket());
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(RawSend(fd, bytes));
        close(fd);
    }
    // One that says nothing and stays connected through the shutdown.
    const int silent = RawConnect(Socket());
    ASSERT_GE(silent, 0);

    const ToolRun get = Ctl({"get", "main:closebtn", "visible"});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "true\n");
    Stop(instance, "instance");
    ::close(silent);
}

// A program folder of its own: the executable beside a skin folder and no "Font" folder.
TEST_F(ProcessTest, ProgramFolderWithoutFontsStartsAndAMalformedSkinIsReported) {
    const std::filesystem::path folder = temp_ / "program";
    std::filesystem::create_directories(folder);
    std::filesystem::copy(Bin("skin"), folder / "skin", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(Bin("lumora"), folder / "lumora");
    ASSERT_FALSE(std::filesystem::exists(folder / "Font"));

    const pid_t instance = StartInstance("fontless", folder / "lumora");
    Stop(instance, "fontless");

    std::ofstream(folder / "skin" / "main.xml", std::ios::trunc) << "<Window size=\"800,572\">\n"
                                                                 << "  <VerticalLayout name=\"root\">\n"
                                                                 << "    <Button name=\"closebtn\"\n"
                                                                 << "  </VerticalLayout>\n"
                                                                 << "</Window>\n";
    const ToolRun broken = Run(folder / "lumora", {"--headless"});
    EXPECT_EQ(broken.exitCode, 1) << broken.err;
    EXPECT_NE(broken.err.find((folder / "skin" / "main.xml").string() + ":4:"), std::string::npos) << broken.err;
    EXPECT_FALSE(std::filesystem::exists(Socket()));
}

TEST_F(ProcessTest, CommandLines) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        int exitCode;
        std::string says;  // part of the output (standard output, then error output)
    };
    const Case cases[] = {
        {"lumora", {"--help"}, 0, "usage: lumora [--demo[=DEVICE,...]] [--headless] [--help] [--version]"},
        {"lumora", {"--version"}, 0, "lumora 1.02\n"},
        {"lumora", {"--demo=mouse,toaster"}, 2, "unknown device 'toaster'"},
        {"lumora-ctl", {"--help"}, 0, "notify TYPE CONTROL [VALUE]"},
        {"lumora-ctl", {"tree"}, 1, "not running"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Run(Bin(c.program), c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.program << " " << run.err;
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.program << ": " << run.out << run.err;
    }
}

}  // namespace
}  // namespace lumora
