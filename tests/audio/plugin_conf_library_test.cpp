// The plug-in loader with a plug-in built from our own contract header.
#include "audio/plugin_conf_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <fstream>

#include "audio/headset_audio.h"

namespace lumora {
namespace {

using LastWriteFn = int32_t (*)(char*, int32_t*, int32_t*, int32_t*, uint32_t*);

// Filled from the plug-in's TestPluginLastWrite with the last write's property name, endpoint,
// whether a parameter came with it, its channel and its raw value. calls is the function's return
// value, compared before and after to tell whether the plug-in was reached.
struct LastWrite {
    std::string name;
    int32_t endpoint = 0, has_parameter = 0, channel = 0;
    uint32_t raw = 0;
    int32_t calls = 0;
};

LastWrite PluginLastWrite() {
    // The loader keeps the plug-in loaded: this finds the same image and its state.
    void* handle = ::dlopen(LUMORA_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    // With RTLD_NOLOAD, dlopen gives null when the image is not already loaded; this check then
    // fails and an empty record is returned.
    EXPECT_NE(handle, nullptr);
    LastWrite last;
    if (!handle) return last;
    auto fn = reinterpret_cast<LastWriteFn>(::dlsym(handle, "TestPluginLastWrite"));
    // Zeroed, so the name the plug-in copies in ends inside the buffer.
    char name[LUMORA_CONF_NAME_UNITS] = {};
    last.calls = fn(name, &last.endpoint, &last.has_parameter, &last.channel, &last.raw);
    last.name = name;
    ::dlclose(handle);  // drops only the reference NOLOAD took
    return last;
}

// The test plug-in answers slider 75, muted, a 24 dB maximum and playback features {1, 5, 9}; the
// microphone's feature read gives nothing.
TEST(PluginConfLibrary, TheHeadsetLogicRunsOverAPlugIn) {
    std::string error;
    auto plugin = PluginConfLibrary::Load(LUMORA_TEST_PLUGIN, &error);
    ASSERT_NE(plugin, nullptr) << error;
    HeadsetAudio audio(std::move(plugin));
    EXPECT_TRUE(audio.Start().empty());
    const auto& v = audio.Current();
    EXPECT_TRUE(v.microphone && v.playback);
    EXPECT_FALSE(v.monitor);  // its range read fails
    EXPECT_EQ(v.mic.slider, 75);
    EXPECT_EQ(v.mic.on, false);
    EXPECT_EQ(v.mic.max, 24.0);
    EXPECT_EQ(v.playback_features, (HeadsetAudio::Features{1, 5, 9}));
    EXPECT_FALSE(v.mic_features.has_value());
    EXPECT_EQ(audio.Available(HeadsetAudio::Control::kEqualiser), HeadsetAudio::Availability::kUnsupported);

    EXPECT_EQ(audio.SetMicVolume(37), HeadsetAudio::Result::kDone);
    LastWrite last = PluginLastWrite();
    EXPECT_EQ(last.name, "VolumeScalarControl");  // the name arrived as UTF-16 and intact
    // 7 is the plug-in's microphone endpoint id, the same id the next test gives to mic.
    EXPECT_EQ(last.endpoint, 7);
    EXPECT_TRUE(last.has_parameter);
    // Matches the -1 at the front of the scalar's parameter in the emulated chip's log.
    EXPECT_EQ(last.channel, -1);
    EXPECT_EQ(last.raw, std::bit_cast<uint32_t>(0.37f));
    // The plug-in holds the written value, so rereading shows 37.
    audio.ReadAll();
    EXPECT_EQ(audio.Current().mic.slider, 37);

    EXPECT_EQ(audio.SetMicMute(false), HeadsetAudio::Result::kDone);
    last = PluginLastWrite();
    EXPECT_EQ(last.name, "MuteControl");
    // The mute is written without a parameter.
    EXPECT_FALSE(last.has_parameter);
    EXPECT_EQ(audio.Current().mic.on, true);
}

// Each of the first four requests is refused before the plug-in sees it: a 16-byte value buffer, a
// feature read with only kValueBytes of room, an 8-byte parameter and a 70-unit name. The
// unchanged call count shows this, and the last request shows that kValueBytes is enough for the
// mute.
TEST(PluginConfLibrary, BuffersBelowTheContractNeverReachThePlugIn) {
    auto plugin = PluginConfLibrary::Load(LUMORA_TEST_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    const AudioEndpoint mic{7, 2, 99, 1};
    std::vector<std::byte> small(16), value(AudioConfigLibrary::kValueBytes), parameter(8);
    const int32_t calls = PluginLastWrite().calls;
    using D = AudioConfigLibrary::Direction;
    EXPECT_EQ(plugin->PropertyControl(mic, u"MuteControl", small, {}, D::kRead), AudioConfigLibrary::kFailed);
    EXPECT_EQ(plugin->PropertyControl(mic, u"GetSupportFeature", value, {}, D::kRead), AudioConfigLibrary::kFailed);
    EXPECT_EQ(plugin->PropertyControl(mic, u"VolumeControl", value, parameter, D::kRead), AudioConfigLibrary::kFailed);
    EXPECT_EQ(plugin->PropertyControl(mic, std::u16string(70, u'A'), value, {}, D::kRead), AudioConfigLibrary::kFailed);
    EXPECT_EQ(PluginLastWrite().calls, calls);
    EXPECT_EQ(plugin->PropertyControl(mic, u"MuteControl", value, {}, D::kRead), AudioConfigLibrary::kOk);
}

TEST(PluginConfLibrary, AMissingEntryPointOrFileIsNoLibrary) {
    std::string error;
    EXPECT_EQ(PluginConfLibrary::Load(LUMORA_TEST_PLUGIN_INCOMPLETE, &error), nullptr);
    // A plug-in without the PropertyControl entry point is refused, and the error names the
    // missing entry point.
    EXPECT_NE(error.find("missing entry points PropertyControl"), std::string::npos) << error;

    EXPECT_EQ(PluginConfLibrary::Load("/nonexistent/SDK/osConfLib.so", &error), nullptr);
    EXPECT_NE(error.find("no such plug-in"), std::string::npos) << error;

    // The process id keeps test runs in parallel from sharing the file.
    const auto junk = std::filesystem::temp_directory_path() / ("lumora-junk-" + std::to_string(::getpid()) + ".so");
    std::ofstream(junk) << "not a library";
    // A file that is not a shared library fails to load, and the error carries its path.
    EXPECT_EQ(PluginConfLibrary::Load(junk, &error), nullptr);
    EXPECT_NE(error.find(junk.string()), std::string::npos) << error;
    std::filesystem::remove(junk);
}

}  // namespace
}  // namespace lumora
