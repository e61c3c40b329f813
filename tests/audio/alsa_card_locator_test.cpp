// The headset's sound card, matched through sysfs by the USB device it shares with the
// headset's hidraw node.
#include "audio/alsa_card_locator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace lumora {
namespace {
namespace fs = std::filesystem;

const fs::path kSysfs = fs::path(LUMORA_SOURCE_DIR) / "tests/data/sysfs";

TEST(AlsaCardLocator, MatchesTheCardOnTheHeadsetsUsbDeviceOnly) {
    const AlsaCardLocator locator(kSysfs);
    // The tree: hidraw1 is the headset on USB device 1-3, whose interface 0 carries card 2
    // "H1"; card 0 is on the PCI bus, card 1 on another USB device, hidraw0 is a keyboard.
    const auto card = locator.ForHidPath("/dev/hidraw1#vid_0c76&pid_1630&mi_03");
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->number, 2);
    EXPECT_EQ(card->id, "H1");
    EXPECT_EQ(card->DeviceName(), "hw:CARD=H1");

    for (const char* path : {
             "/dev/hidraw0#vid_320f&pid_5055&mi_01&col02",  // USB device without a card
             "/dev/hidraw2#vid_046d&pid_c31c&mi_02",        // not under a USB device in this tree
             "/dev/hidraw7#vid_0c76&pid_1630&mi_03",        // no such node
             "sim:headset#vid_0c76&pid_1630&mi_03",         // emulated
             "/dev/hidrawx#vid_0c76", "/dev/sda", "",
         })
        EXPECT_FALSE(locator.ForHidPath(path).has_value()) << path;
    EXPECT_FALSE(AlsaCardLocator("/nonexistent/sys").ForHidrawNode("hidraw1").has_value());
}

// Cards renumber as devices come and go; the lookup at each connect follows them.
TEST(AlsaCardLocator, FollowsTheCardAtEveryLookup) {
    const fs::path root = fs::temp_directory_path() / ("lumora-sound-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(kSysfs, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const AlsaCardLocator locator(root);
    const fs::path sound = root / "class/sound";
    const std::string usb = "../../devices/pci0000:00/0000:00:14.0/usb1/1-3/";
    ASSERT_EQ(locator.ForHidrawNode("hidraw1")->number, 2);

    // Card 2 goes; the headset comes back as card 5.
    fs::remove(sound / "card2");
    fs::create_directory_symlink(usb + "1-3:1.0/sound/card2", sound / "card5");
    EXPECT_EQ(locator.ForHidrawNode("hidraw1")->number, 5);

    // Two cards on the device: the lowest number; a card without a usable id is passed over.
    const fs::path second = root / "devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.2/sound/card4";
    fs::create_directories(second);
    std::ofstream(second / "id") << "H1 bad!\n";
    fs::create_directory_symlink("../../../1-3:1.2", second / "device");
    fs::create_directory_symlink(usb + "1-3:1.2/sound/card4", sound / "card4");
    const auto card = locator.ForHidrawNode("hidraw1");
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->number, 5);
    std::ofstream(second / "id") << "H1b\n";
    EXPECT_EQ(locator.ForHidrawNode("hidraw1")->id, "H1b");

    fs::remove(sound / "card4");
    fs::remove(sound / "card5");
    EXPECT_FALSE(locator.ForHidrawNode("hidraw1").has_value());
    fs::remove_all(root);
}

}  // namespace
}  // namespace lumora
