// The headset's audio logic against a library that answers anything: endpoint counts
// and records, result codes, and answer bytes that may lack their end or fill the
// buffer. Nothing may crash or read past a buffer, and what the page would show stays
// in its ranges.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "audio/headset_audio.h"
#include "platform/logger.h"

namespace {

using lumora::AudioConfigLibrary;
using lumora::AudioEndpoint;

class AnsweringLibrary : public AudioConfigLibrary {
public:
    AnsweringLibrary(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    int32_t ConfLibInit() override { return Result(); }
    int32_t CreateDeviceList() override { return Result(); }
    int32_t GetDeviceCount(int32_t, int32_t* count) override {
        int32_t value = 0;
        Take(&value, sizeof value);
        *count = value;
        return Result();
    }
    int32_t GetDeviceById(int32_t, int32_t, AudioEndpoint* endpoint) override {
        Take(endpoint, sizeof *endpoint);
        return Result();
    }
    int32_t PropertyControl(const AudioEndpoint&, std::u16string_view, std::span<std::byte> value,
                            std::span<const std::byte>, Direction direction) override {
        if (direction == Direction::kRead) {
            uint8_t length = 0;
            Take(&length, 1);
            const size_t bytes = std::min<size_t>(static_cast<size_t>(length) * 16, value.size());
            Take(value.data(), bytes);
        }
        return Result();
    }

private:
    int32_t Result() {
        uint8_t code = 0;
        Take(&code, 1);
        return code % 3;  // ok, failed, unsupported
    }
    void Take(void* out, size_t n) {
        const size_t available = std::min(n, size_ - offset_);
        std::memcpy(out, data_ + offset_, available);
        std::memset(static_cast<uint8_t*>(out) + available, 0, n - available);
        offset_ += available;
    }

    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

void Check(const std::optional<int>& slider) {
    if (slider && (*slider < 0 || *slider > 100)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumora::Logger::SetLevel(lumora::LogLevel::Off);
    lumora::HeadsetAudio audio(std::make_unique<AnsweringLibrary>(data, size));
    audio.Start();
    audio.SetMicVolume(size % 101);
    audio.SetMicMute(size % 2);
    audio.SetMonitorVolume(static_cast<int>(size % 7) * 20);
    audio.ChooseVoice(static_cast<int>(size % 5));
    audio.MoveBand(size % 11, static_cast<int32_t>(size));
    audio.ReadAll();
    Check(audio.Current().mic.slider);
    Check(audio.Current().monitor_level.slider);
    return 0;
}
