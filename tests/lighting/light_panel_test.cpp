// What the lighting panel stores and shows: the control groups of each mode by device
// kind, colour edits, list positions, audio colours, game switches and the records a
// synchronised device takes.

#include <gtest/gtest.h>

#include <string>

#include "lighting/light_mode_layout.h"
#include "lighting/light_panel_edits.h"
#include "lighting/sync_effect_map.h"

namespace lumora {
namespace {

using Layout = LightModeLayout;

// multicolour, colour, brightness, speed, direction, sync
struct Groups {
    // kind is the device kind given to Layout::For, and position is the mode's position in the
    // list. The six flags are the expected enable states, in the order of the comment above.
    int kind;
    int position;
    bool multicolour, colour, brightness, speed, direction, sync;
};

TEST(LightModeLayout, EnablesTheGroupsEachModeUses) {
    // Rows that enable nothing, such as kind 1 at positions 0, 19 and 31 or kind 2 at 200, must
    // still report known, since known follows the kind and not the position.
    const Groups rows[] = {
        {1, 1, true, true, true, true, true, false},     {1, 4, false, false, true, true, false, true},
        {1, 5, true, true, true, true, false, true},     {1, 6, true, true, true, false, false, true},
        {1, 17, false, false, true, true, false, false}, {1, 20, false, true, true, false, false, false},
        {1, 23, true, true, true, true, false, true},    {1, 28, false, false, false, false, false, true},
        {1, 29, true, true, true, false, true, false},   {1, 0, false, false, false, false, false, false},
        {1, 19, false, false, false, false, false, false}, {1, 31, false, false, false, false, false, false},
        {2, 0, true, true, true, true, true, false},      {2, 3, false, true, true, false, false, true},
        {2, 4, true, true, true, true, false, true},      {2, 9, false, false, false, false, false, true},
        {2, 10, false, false, false, false, false, false}, {2, 200, false, false, false, false, false, false},
        {3, 1, false, false, true, true, false, true},    {3, 8, false, false, false, false, false, true},
        {3, 9, false, false, false, false, false, false}, {7, 4, true, true, true, true, false, true},
        {7, 5, false, false, false, false, false, false},
    };
    for (const Groups& r : rows) {
        SCOPED_TRACE("kind " + std::to_string(r.kind) + " position " + std::to_string(r.position));
        const Layout l = Layout::For(r.kind, r.position);
        EXPECT_TRUE(l.known);
        EXPECT_EQ(l.multicolour, r.multicolour);
        EXPECT_EQ(l.colour, r.colour);
        EXPECT_EQ(l.brightness, r.brightness);
        EXPECT_EQ(l.speed, r.speed);
        EXPECT_EQ(l.direction, r.direction);
        EXPECT_EQ(l.sync, r.sync);
    }
    // Kind 9 is outside the table, so For leaves known false.
    EXPECT_FALSE(Layout::For(9, 1).known);  // other kinds keep their layout
}

TEST(LightModeLayout, KeyboardShowsTheCustomSubModeAndAudioGroupsAtTheirPositions) {
    // Position 20 shows the custom group and hides speed. It shows neither the sub-mode nor the
    // audio groups.
    const Layout custom = Layout::For(Layout::kKeyboard, 20);
    EXPECT_TRUE(custom.customShown);
    EXPECT_TRUE(custom.speedHidden);
    EXPECT_FALSE(custom.multicolour);
    EXPECT_FALSE(custom.subModeShown || custom.audioModeShown);

    const Layout sub = Layout::For(Layout::kKeyboard, 17);
    EXPECT_TRUE(sub.subModeShown);
    EXPECT_TRUE(sub.speedHidden);
    EXPECT_FALSE(sub.lightColour);

    // Position 29 shows the audio groups and opens the colour tab on page 1 instead of page 0.
    const Layout audio = Layout::For(Layout::kKeyboard, 29);
    EXPECT_TRUE(audio.audioModeShown);
    EXPECT_EQ(audio.colourTabPage, 1);
    EXPECT_FALSE(audio.customShown);

    const Layout plain = Layout::For(Layout::kKeyboard, 5);
    EXPECT_FALSE(plain.customShown || plain.subModeShown || plain.audioModeShown || plain.speedHidden);
    EXPECT_EQ(plain.colourTabPage, 0);
    EXPECT_TRUE(plain.lightColour);
}

TEST(LightModeLayout, DirectionTextsFollowTheModeAndComeBack) {
    // The texts are resource keys for the two direction values, and they change with the mode.
    // Position 3 is rotational, while 5, 12 and 21 are linear.
    EXPECT_EQ(Layout::For(1, 3).directionOneText, "light_set_clockwise_text");
    EXPECT_EQ(Layout::For(1, 3).directionZeroText, "light_set_anticlockwise_text");
    EXPECT_EQ(Layout::For(1, 5).directionOneText, "light_set_right_to_left_text");
    EXPECT_EQ(Layout::For(1, 5).directionZeroText, "light_set_left_to_right_text");
    EXPECT_EQ(Layout::For(1, 12).directionOneText, "light_set_down_to_up_text");
    EXPECT_EQ(Layout::For(1, 21).directionOneText, "light_set_up_to_down_text");
    EXPECT_EQ(Layout::For(1, 18).directionZeroText, "light_set_inside_to_outside_text");
}

TEST(LightModeLayout, SameModeButtonNeedsTheRowAndAnotherDevice) {
    // Position 5 has the sync group, so the button needs only the argument to be true. Position 1
    // lacks the group, so true is not enough.
    EXPECT_FALSE(Layout::For(1, 5).SyncShown(false));
    EXPECT_TRUE(Layout::For(1, 5).SyncShown(true));
    EXPECT_FALSE(Layout::For(1, 1).SyncShown(true));
}

// ParseChannel clamps to 0..255 and sets shown only when the edit's text must be replaced.
TEST(LightPanelEdits, ColourChannelsSaturateAndNeverOverflow) {
    struct Case {
        const char* text;
        int value;
        const char* shown;  // nullptr: the edit keeps its text
    };
    // "12x" keeps its leading number and text. The 26-digit value saturates at 255 instead of
    // wrapping. An empty text becomes "0", while "abc" and "-" read 0 but keep their text.
    const Case cases[] = {
        {"0", 0, nullptr},       {"128", 128, nullptr},   {"255", 255, nullptr},
        {"256", 255, "255"},     {"300", 255, "255"},     {"-1", 0, "0"},
        {"-300", 0, "0"},        {"", 0, "0"},            {"abc", 0, nullptr},
        {" 42", 42, nullptr},    {"12x", 12, nullptr},    {"-", 0, nullptr},
        {"99999999999999999999999999", 255, "255"},       {"0000000000000000000007", 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto channel = LightPanelEdits::ParseChannel(c.text);
        EXPECT_EQ(channel.value, c.value);
        EXPECT_EQ(channel.shown.has_value(), c.shown != nullptr);
        // Dereferencing is guarded so that a wrong has_value result fails only the check above it
        // instead of crashing.
        if (c.shown && channel.shown) {
            EXPECT_EQ(*channel.shown, c.shown);
        }
    }
}

TEST(LightPanelEdits, ListPositionsWithoutSelectionChangeNothing) {
    std::uint8_t byte = 7;
    // -1, 255 and 1000 are refused and leave the byte at 7. The accepted range shown runs from 0
    // to 254.
    EXPECT_FALSE(LightPanelEdits::StorePosition(-1, byte));
    EXPECT_FALSE(LightPanelEdits::StorePosition(255, byte));
    EXPECT_FALSE(LightPanelEdits::StorePosition(1000, byte));
    EXPECT_EQ(byte, 7);
    EXPECT_TRUE(LightPanelEdits::StorePosition(254, byte));
    EXPECT_EQ(byte, 254);
    EXPECT_TRUE(LightPanelEdits::StorePosition(0, byte));
    EXPECT_EQ(byte, 0);
}

TEST(LightPanelEdits, SingleColourSetsTheChannelsAndClearsMulticolour) {
    LightInfo info;
    info.multiColor = 1;
    info.customGroup = 3;
    // The argument is 0xAARRGGBB: 0x12, 0x34 and 0x56 go to red, green and blue. multiColor is
    // cleared and customGroup is left alone.
    LightPanelEdits::SetColour(info, 0xFF123456u);
    EXPECT_EQ(info.red, 0x12);
    EXPECT_EQ(info.green, 0x34);
    EXPECT_EQ(info.blue, 0x56);
    EXPECT_EQ(info.multiColor, 0);
    EXPECT_EQ(info.customGroup, 3);
    EXPECT_EQ(LightPanelEdits::Argb(info), 0xFF123456u);

    info.multiColor = 1;
    // Channel 1 is green. Channels 3 and -1 are refused, and the comparison with the copy taken
    // before proves that nothing changed.
    EXPECT_TRUE(LightPanelEdits::SetChannel(info, 1, 255));
    EXPECT_EQ(info.green, 255);
    EXPECT_EQ(info.multiColor, 0);
    const LightInfo before = info;
    EXPECT_FALSE(LightPanelEdits::SetChannel(info, 3, 9));
    EXPECT_FALSE(LightPanelEdits::SetChannel(info, -1, 9));
    EXPECT_EQ(info, before);
}

TEST(LightPanelEdits, AudioColourTypeFollowsTheBoxCheckedLast) {
    // background, foreground, previous -> type
    EXPECT_EQ(LightPanelEdits::ColourType(true, false, 1), 0);
    EXPECT_EQ(LightPanelEdits::ColourType(true, false, 0), 0);
    EXPECT_EQ(LightPanelEdits::ColourType(false, true, 0), 1);
    // When both boxes are checked, the previous type decides: previous 1 gives 0 and previous 0
    // gives 1. When neither box is checked, the result is 1.
    EXPECT_EQ(LightPanelEdits::ColourType(true, true, 1), 0);  // background was checked last
    EXPECT_EQ(LightPanelEdits::ColourType(true, true, 0), 1);  // foreground was checked last
    EXPECT_EQ(LightPanelEdits::ColourType(false, false, 0), 1);
}

TEST(LightPanelEdits, AudioPresetsSetTheColourOfTheCurrentType) {
    // The fields after the mode are the background R, G and B, the foreground R, G and B, the
    // rainbow flag and the colour type. With type 1, the preset fills the foreground and clears
    // the rainbow flag.
    AudioLightInfo info{29, 1, 2, 3, 4, 5, 6, 1, 1};
    LightPanelEdits::SetAudioColour(info, 0xFFAABBCCu, true);
    EXPECT_EQ(info, (AudioLightInfo{29, 1, 2, 3, 0xAA, 0xBB, 0xCC, 0, 1}));
    EXPECT_EQ(LightPanelEdits::AudioArgb(info), 0xFFAABBCCu);

    info.sevenColorFlags = 1;
    info.colorTypeFlags = 0;
    // With type 0 and the rainbow flag set, the preset changes nothing, so the background stays 1,
    // 2, 3.
    LightPanelEdits::SetAudioColour(info, 0xFF010203u, true);
    EXPECT_EQ(info, (AudioLightInfo{29, 1, 2, 3, 0xAA, 0xBB, 0xCC, 1, 0}));  // background keeps the rainbow

    // With type 0 the channel edit goes to the background. With type 1 it goes to the foreground
    // and clears the rainbow flag, and channel 3 is refused.
    EXPECT_TRUE(LightPanelEdits::SetAudioChannel(info, 2, 200));
    EXPECT_EQ(info.bkColorB, 200);
    info.colorTypeFlags = 1;
    EXPECT_TRUE(LightPanelEdits::SetAudioChannel(info, 0, 9));
    EXPECT_EQ(info.fgColorR, 9);
    EXPECT_EQ(info.sevenColorFlags, 0);
    EXPECT_FALSE(LightPanelEdits::SetAudioChannel(info, 3, 1));
}

TEST(LightPanelEdits, GameSwitchesReturnToTheUsersMode) {
    LightInfo info;
    info.selectItem = 7;
    info.oldLedmode = 0;
    // The first call saves the current selection 7 in oldLedmode before switching to 23.
    LightPanelEdits::EnterGameMode(info, 23, false);
    EXPECT_EQ(info.selectItem, 23);
    EXPECT_EQ(info.oldLedmode, 7);
    // A second message before the timer must not make the game's mode the one to return to.
    LightPanelEdits::EnterGameMode(info, 4, true);
    EXPECT_EQ(info.oldLedmode, 7);
    LightPanelEdits::LeaveGameMode(info);
    EXPECT_EQ(info.selectItem, 7);
}

TEST(SyncEffectMap, ModesMapBothWaysByKind) {
    struct Row {
        int kind;
        std::uint8_t modes[5];  // breathing, static, flash, colour cycle, off
    };
    // Each row lists one kind's mode for each effect, in the order of the comment. The loop
    // indexes these arrays by effect, so kEffectCount must not exceed five.
    const Row rows[] = {{1, {5, 6, 23, 4, 28}}, {2, {2, 3, 4, 1, 9}}, {3, {2, 3, 4, 1, 8}}, {7, {2, 3, 4, 1, 8}}};
    for (const Row& row : rows) {
        // ModeOf and EffectOf must be inverses for every listed pair.
        for (std::uint8_t effect = 0; effect < SyncEffectMap::kEffectCount; ++effect) {
            EXPECT_EQ(SyncEffectMap::ModeOf(row.kind, effect), row.modes[effect]);
            EXPECT_EQ(SyncEffectMap::EffectOf(row.kind, row.modes[effect]), effect);
        }
    }
    // Both lookups return an optional that stays empty for an unmapped mode, an effect beyond the
    // count, or a kind outside the table such as 9 or 4.
    EXPECT_FALSE(SyncEffectMap::EffectOf(2, 5));   // a mouse mode without a common effect
    EXPECT_FALSE(SyncEffectMap::EffectOf(2, 10));  // light-file modes
    EXPECT_FALSE(SyncEffectMap::EffectOf(1, 1));
    EXPECT_FALSE(SyncEffectMap::EffectOf(9, 2));
    EXPECT_FALSE(SyncEffectMap::ModeOf(2, 5));
    EXPECT_FALSE(SyncEffectMap::ModeOf(4, 0));
}

TEST(SyncEffectMap, FollowersTakeOnlyTheSharedBytes) {
    // The mouse (mode 4, flash) is synchronised to a keyboard that has its own sub-mode,
    // custom colour group and old mode: those stay.
    LightInfo mouse{4, 3, 2, 1, 0, 10, 20, 30, {}, 0, 0, 2};
    LightInfo keyboard{20, 1, 1, 0, 1, 0, 0, 0, {}, 5, 3, 11};
    // Kind 2 mode 4 is the third entry of its row, which is flash.
    const auto effect = SyncEffectMap::EffectOf(2, mouse.selectItem);
    ASSERT_EQ(effect, SyncEffectMap::kFlash);
    // Follow takes the leader, the effect, the follower's kind and the follower's record. It sets
    // the mode to the follower kind's mode for the effect, 23 for kind 1, copies the leader's
    // middle fields, and keeps the follower's last three, here 5, 3 and 11.
    const auto follows = SyncEffectMap::Follow(mouse, *effect, 1, keyboard);
    ASSERT_TRUE(follows);
    EXPECT_EQ(*follows, (LightInfo{23, 3, 2, 1, 0, 10, 20, 30, {}, 5, 3, 11}));

    // A keyboard in flash (23) brings a pad to 4 with the keyboard's colour and brightness.
    const LightInfo pad{0, 0, 0, 0, 1, 1, 1, 1, {}, 0, 0, 0};
    const LightInfo kb_flash{23, 4, 3, 0, 0, 255, 0, 0, {}, 2, 1, 0};
    EXPECT_EQ(*SyncEffectMap::Follow(kb_flash, SyncEffectMap::kFlash, 3, pad), (LightInfo{4, 4, 3, 0, 0, 255, 0, 0, {}, 0, 0, 0}));
    // Kind 5 has no mode for flash, so Follow returns nothing.
    EXPECT_FALSE(SyncEffectMap::Follow(kb_flash, SyncEffectMap::kFlash, 5, pad));
}

}  // namespace
}  // namespace lumora
