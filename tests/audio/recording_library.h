/*
 * Wraps another AudioConfigLibrary, which it owns, and forwards every call after adding one text
 * line to a CallLog. The test keeps the log through a shared pointer, so it can still read the log
 * after the wrapper has been handed to the code under test. Property calls are logged as
 * direction, endpoint id and ASCII name. Writes whose name is in the log's swallowed set stop at
 * the wrapper.
 */
#pragma once
// Test decorator: records every call the headset logic makes on a library, in order
// ("init", "count 1", "R 32 MuteControl", "W 16 EQ_Slider3"), and can pretend that
// chosen writes succeed without passing them on.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_config_library.h"
#include "audio/audio_properties.h"

namespace lumora {

struct CallLog {
    std::vector<std::string> calls;
    std::set<std::string> swallowed_writes;  // answered kOk, not passed on

    // The property calls on one endpoint.
    std::vector<std::string> On(int32_t endpoint_id) const {
        std::vector<std::string> out;
        // Property lines start with a one-letter direction and a space, so the id between spaces
        // sits at index 1 only on property lines: "R 32 MuteControl" matches 32, while "by-id 1 0"
        // and "count 1" never match 1.
        const std::string tag = " " + std::to_string(endpoint_id) + " ";
        for (const std::string& call : calls)
            if (call.find(tag) == 1) out.push_back(call);
        return out;
    }
    size_t Count(const std::string& call) const {
        size_t n = 0;
        // Counts exact whole-line matches only.
        for (const std::string& c : calls) n += c == call;
        return n;
    }
};

class RecordingLibrary : public AudioConfigLibrary {
public:
    RecordingLibrary(std::unique_ptr<AudioConfigLibrary> inner, std::shared_ptr<CallLog> log)
        : inner_(std::move(inner)), log_(std::move(log)) {}

    int32_t ConfLibInit() override {
        log_->calls.push_back("init");
        return inner_->ConfLibInit();
    }
    int32_t CreateDeviceList() override {
        log_->calls.push_back("list");
        return inner_->CreateDeviceList();
    }
    int32_t GetDeviceCount(int32_t flow, int32_t* count) override {
        log_->calls.push_back("count " + std::to_string(flow));
        return inner_->GetDeviceCount(flow, count);
    }
    int32_t GetDeviceById(int32_t flow, int32_t index, AudioEndpoint* endpoint) override {
        log_->calls.push_back("by-id " + std::to_string(flow) + " " + std::to_string(index));
        return inner_->GetDeviceById(flow, index, endpoint);
    }
    int32_t PropertyControl(const AudioEndpoint& endpoint, std::u16string_view name, std::span<std::byte> value,
                            std::span<const std::byte> parameter, Direction direction) override {
        const std::string ascii = AudioProperties::Ascii(name);
        const bool write = direction == Direction::kWrite;
        log_->calls.push_back(std::string(write ? "W " : "R ") + std::to_string(endpoint.id) + " " + ascii);
        // The line is logged before this check, so a swallowed write still shows in the log, while
        // the inner library never sees it and the value buffer stays as the caller gave it.
        if (write && log_->swallowed_writes.count(ascii)) return kOk;
        return inner_->PropertyControl(endpoint, name, value, parameter, direction);
    }

private:
    std::unique_ptr<AudioConfigLibrary> inner_;
    std::shared_ptr<CallLog> log_;
};

}  // namespace lumora
