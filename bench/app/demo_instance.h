#pragma once
// A `lumora` process for the app benchmarks: started from the build folder with private
// XDG folders (a data folder the benchmark may fill first), its output discarded,
// driven over its bus as lumora-ctl drives it, and ended with SIGTERM.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bus_client.h"
#include "platform/paths.h"

extern char** environ;

namespace lumora::bench {

class DemoInstance {
public:
    struct Options {
        std::vector<std::string> args = {"--headless", "--demo"};
        std::vector<std::string> env;  // added to ours, "NAME=value"
        // Fills the data folder ($XDG_DATA_HOME) before the program starts.
        std::function<void(const std::filesystem::path& data)> prepare;
    };

    explicit DemoInstance(const Options& options) {
        char pattern[] = "/tmp/lumora-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder_ = pattern;
        for (const char* sub : {"run", "config", "data"}) std::filesystem::create_directories(folder_ / sub);
        chmod((folder_ / "run").c_str(), 0700);
        if (options.prepare) options.prepare(folder_ / "data");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry = *e;
            if (!entry.starts_with("XDG_") && !entry.starts_with("LUMORA_LOG")) env.emplace_back(entry);
        }
        env.push_back("XDG_RUNTIME_DIR=" + (folder_ / "run").string());
        env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
        env.push_back("XDG_DATA_HOME=" + (folder_ / "data").string());
        env.insert(env.end(), options.env.begin(), options.env.end());
        const std::string program = (Paths::ExecutableFolder() / "lumora").string();
        std::vector<std::string> args = {program};
        args.insert(args.end(), options.args.begin(), options.args.end());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~DemoInstance() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    DemoInstance(const DemoInstance&) = delete;
    DemoInstance& operator=(const DemoInstance&) = delete;

    // Waits until it answers on its bus; the connection stays for Request.
    bool Up() {
        if (pid_ <= 0) return false;
        return client_.Connect("bench", std::chrono::seconds(30), folder_ / "run" / "Halvek Trine Keyboard.sock");
    }
    // One lumora-ctl command; the exit status it would give, -1 without an answer.
    int Request(const std::vector<std::string>& args, std::string* output = nullptr) {
        const auto reply = client_.Request(args, std::chrono::seconds(10));
        if (!reply) return -1;
        if (output) *output = reply->text;
        return reply->status;
    }
    pid_t Pid() const { return pid_; }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    BusClient client_;
};

}  // namespace lumora::bench
