#pragma once
// Collects the log lines written while it lives (from any thread), so that a test can
// count the ones it looks for. The level and output are restored afterwards.

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/logger.h"

namespace lumora::testing {

class LogLines {
public:
    explicit LogLines(LogLevel level = LogLevel::Info) {
        Logger::SetLevel(level);
        Logger::SetSink([this](LogLevel, std::string_view, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(text);
        });
    }
    ~LogLines() {
        Logger::SetSink(nullptr);
        Logger::ConfigureFromEnvironment();
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    int Count(std::string_view part) {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace lumora::testing
