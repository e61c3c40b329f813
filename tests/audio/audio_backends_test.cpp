// Which backend a headset gets at connect, from its HID path.
#include "audio/audio_backends.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "audio/emulated_audio_devices.h"

namespace lumora {
namespace {
namespace fs = std::filesystem;

const fs::path kSysfs = fs::path(LUMORA_SOURCE_DIR) / "tests/data/sysfs";
const char* const kHeadsetPath = "/dev/hidraw1#vid_0c76&pid_1630&mi_03";  // on the USB device of card 2 "H1"
const char* const kKeyboardPath = "/dev/hidraw0#vid_320f&pid_5055&mi_01&col02";

class AudioBackendsTest : public ::testing::Test {
protected:
    AudioBackendsTest() : root_(fs::temp_directory_path() / ("lumora-sdk-" + std::to_string(::getpid()))) {
        fs::create_directories(sdk_);
    }
    ~AudioBackendsTest() override { fs::remove_all(root_); }

    AudioBackends::Choice For(const char* path) { return AudioBackends::ForHeadset(path, {sdk_, kSysfs}); }
    // Each plug-in in a folder of its own: a loaded library stays loaded under its file name.
    void InstallPlugin(const char* built) {
        sdk_ = root_ / std::to_string(++installs_);
        fs::create_directories(sdk_);
        fs::copy_file(built, sdk_ / "osConfLib.so");
    }

    const fs::path root_;
    fs::path sdk_ = root_ / "0";
    int installs_ = 0;
};

TEST_F(AudioBackendsTest, RealHeadsetPlugInThenItsCardThenNone) {
    auto choice = For(kHeadsetPath);
    EXPECT_EQ(choice.kind, AudioBackends::Kind::kAlsa);
    EXPECT_EQ(choice.detail, "hw:CARD=H1");
    EXPECT_NE(choice.library, nullptr);

    // A device without a card of its own gets none, never another card or the default one.
    choice = For(kKeyboardPath);
    EXPECT_EQ(choice.kind, AudioBackends::Kind::kNone);
    EXPECT_EQ(choice.library, nullptr);

    InstallPlugin(LUMORA_TEST_PLUGIN);
    choice = For(kHeadsetPath);
    EXPECT_EQ(choice.kind, AudioBackends::Kind::kPlugin);
    EXPECT_EQ(choice.detail, (sdk_ / "osConfLib.so").string());
    EXPECT_EQ(For(kKeyboardPath).kind, AudioBackends::Kind::kPlugin);

    // A plug-in that lacks an entry point is not used.
    InstallPlugin(LUMORA_TEST_PLUGIN_INCOMPLETE);
    EXPECT_EQ(For(kHeadsetPath).kind, AudioBackends::Kind::kAlsa);
    EXPECT_EQ(For(kKeyboardPath).kind, AudioBackends::Kind::kNone);
}

TEST_F(AudioBackendsTest, EmulatedHeadsetGetsItsChipOrNone) {
    const char* path = "sim:test-headset#vid_0c76&pid_1630&mi_03";
    InstallPlugin(LUMORA_TEST_PLUGIN);  // never for an emulated headset
    EXPECT_EQ(For(path).kind, AudioBackends::Kind::kNone);

    auto chip = std::make_shared<EmulatedAudioDevice>();
    EmulatedAudioDevices::Add("sim:test-headset", chip);
    auto choice = For(path);
    EXPECT_EQ(choice.kind, AudioBackends::Kind::kEmulated);
    ASSERT_NE(choice.library, nullptr);
    EXPECT_EQ(choice.library->ConfLibInit(), AudioConfigLibrary::kOk);

    chip->SetLibraryPresent(false);
    EXPECT_EQ(For(path).kind, AudioBackends::Kind::kNone);

    EmulatedAudioDevices::Remove("sim:test-headset", std::make_shared<EmulatedAudioDevice>());  // not the one: kept
    chip->SetLibraryPresent(true);
    EXPECT_EQ(For(path).kind, AudioBackends::Kind::kEmulated);
    EmulatedAudioDevices::Remove("sim:test-headset", chip);
    EXPECT_EQ(For(path).kind, AudioBackends::Kind::kNone);
}

}  // namespace
}  // namespace lumora
