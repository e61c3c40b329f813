#pragma once
// A private PulseAudio for tests and benchmarks: a null sink as the default output on
// a socket of its own, which clients find through PULSE_SERVER. Set the environment
// (Environment()) before any thread starts. Started and ended by pid, never by name.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"

namespace lumora::testing {

class PrivateSoundServer {
public:
    explicit PrivateSoundServer(std::filesystem::path folder) : folder_(std::move(folder)) {
        pulseaudio_ = Find("pulseaudio");
        paplay_ = Find("paplay");
        pactl_ = Find("pactl");
        std::filesystem::create_directories(folder_ / "run");
        std::ofstream(folder_ / "server.pa") << "load-module module-null-sink sink_name=lumora_test\n"
                                                "set-default-sink lumora_test\n"
                                                "load-module module-native-protocol-unix auth-anonymous=1 socket="
                                             << Socket().string() << "\n";
    }
    ~PrivateSoundServer() { Stop(); }

    // Where the server's programs are missing there is nothing to start.
    bool Available() const { return !pulseaudio_.empty() && !paplay_.empty() && !pactl_.empty(); }
    std::filesystem::path Socket() const { return folder_ / "run" / "native"; }
    // What the server and its clients need in the environment: name, value.
    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"HOME", folder_.string()},
                {"PULSE_RUNTIME_PATH", (folder_ / "run").string()},
                {"PULSE_STATE_PATH", (folder_ / "state").string()},
                {"PULSE_SERVER", "unix:" + Socket().string()}};
    }

    bool Start() {
        if (!Available()) return false;
        std::string error;
        if (!server_.Start(pulseaudio_, {"-n", "-F", (folder_ / "server.pa").string(), "--daemonize=no",
                                         "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
                                         "--system=no", "--log-level=error"}, &error))
            return false;
        // Started means answering: its socket can be there before it serves clients.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Answers()) {
            if (server_.TryReap() || std::chrono::steady_clock::now() > deadline) {
                Stop();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    void Stop() {
        if (!server_.Started()) return;
        kill(server_.Pid(), SIGTERM);
        server_.WaitFor(std::chrono::seconds(30));
        std::filesystem::remove(Socket());
    }
    // Plays a WAV file to the default sink and waits until it has played.
    bool Play(const std::filesystem::path& wav) {
        ChildProcess player;
        std::string error;
        return player.Start(paplay_, {wav.string()}, &error) && player.WaitFor(std::chrono::seconds(60)) &&
               player.ExitCode() == 0;
    }

private:
    bool Answers() {
        if (!std::filesystem::exists(Socket())) return false;
        ChildProcess query;
        std::string error;
        return query.Start("/bin/sh", {"-c", "exec \"$0\" info >/dev/null 2>&1", pactl_.string()}, &error) && query.WaitFor(std::chrono::seconds(30)) &&
               query.ExitCode() == 0;
    }
    static std::filesystem::path Find(const char* name) {
        for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
            const auto path = std::filesystem::path(folder) / name;
            if (access(path.c_str(), X_OK) == 0) return path;
        }
        return {};
    }

    std::filesystem::path folder_;
    std::filesystem::path pulseaudio_;
    std::filesystem::path paplay_;
    std::filesystem::path pactl_;
    ChildProcess server_;
};

}  // namespace lumora::testing
