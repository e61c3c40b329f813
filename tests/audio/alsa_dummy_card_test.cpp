// The ALSA backend on a real kernel card: the kernel's snd-dummy driver, whose mixer has
// elements with capture and playback volumes and capture switches. Only where that card
// is loaded (the real-kernel virtual machine); elsewhere the suite says it skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/alsa_conf_library.h"
#include "audio/headset_audio.h"

namespace lumora {
namespace {
namespace fs = std::filesystem;

bool DummyCardLoaded() {
    std::error_code ec;
    for (fs::directory_iterator it("/sys/class/sound", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream id(it->path() / "id");
        std::string line;
        if (std::getline(id, line) && line == "Dummy") return true;
    }
    return false;
}

TEST(AlsaDummyCard, HeadsetLogicOverTheKernelsDummyMixer) {
    if (!DummyCardLoaded()) GTEST_SKIP() << "no snd-dummy card here: this runs in the real-kernel virtual machine";
    HeadsetAudio audio(AlsaConfLibrary::ForDevice("hw:CARD=Dummy"));
    EXPECT_TRUE(audio.Start().empty());
    const auto& v = audio.Current();
    ASSERT_TRUE(v.microphone);
    ASSERT_TRUE(v.mic.slider.has_value());
    EXPECT_EQ(audio.Available(HeadsetAudio::Control::kEqualiser), HeadsetAudio::Availability::kUnsupported);

    for (const int slider : {80, 20, 50}) {
        ASSERT_EQ(audio.SetMicVolume(slider), HeadsetAudio::Result::kDone);
        HeadsetAudio again(AlsaConfLibrary::ForDevice("hw:CARD=Dummy"));  // read back by a second opener
        again.Start();
        ASSERT_TRUE(again.Current().mic.slider.has_value());
        EXPECT_NEAR(*again.Current().mic.slider, slider, 3) << slider;
    }
    if (audio.Available(HeadsetAudio::Control::kMicMute) == HeadsetAudio::Availability::kAvailable) {
        EXPECT_EQ(audio.SetMicMute(true), HeadsetAudio::Result::kDone);
        EXPECT_EQ(v.mic.on, false);
        EXPECT_EQ(audio.SetMicMute(false), HeadsetAudio::Result::kDone);
        EXPECT_EQ(v.mic.on, true);
    }
}

}  // namespace
}  // namespace lumora
