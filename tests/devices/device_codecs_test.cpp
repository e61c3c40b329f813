// The wire codecs of keyboard and mouse, byte for byte: key map and LED map, the
// outgoing key table with macro renumbering, the keyboard's colour frame, both settings
// records, the DPI scale of both sensors, and the macro and recoil images.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <numeric>
#include <set>

#include "devices/dpi_scale.h"
#include "devices/key_light_frame.h"
#include "devices/key_map_codec.h"
#include "devices/keyboard_settings_record.h"
#include "devices/macro_image.h"
#include "devices/mouse_settings_record.h"
#include "devices/recoil_image.h"
#include "macros/macro_list.h"

namespace lumora {
namespace {

using Code = KeyMapCodec::Code;
using Bytes = std::vector<uint8_t>;

KeyFunction F(uint8_t code, uint8_t p1, uint8_t p2) { return {code, p1, p2}; }

// A key list as the profile holds it: the default codes of the table, assignments as given.
std::vector<KeyListEntry> KeyList(std::span<const Code> defaults, const std::map<size_t, KeyFunction>& assigned) {
    std::vector<KeyListEntry> keys(defaults.size());
    for (size_t j = 0; j < defaults.size(); ++j) {
        // Key index and default key index both equal the table position, and the assignment starts
        // as the default; the map then replaces only the assignment, leaving the default that the
        // outgoing table falls back to.
        keys[j].keyIndex = keys[j].defaultKeyIndex = static_cast<uint16_t>(j);
        keys[j].defaultAssignment = F(defaults[j][0], defaults[j][1], defaults[j][2]);
        keys[j].assignment = keys[j].defaultAssignment;
    }
    for (const auto& [j, f] : assigned) keys[j].assignment = f;
    return keys;
}

// Slot s occupies bytes 3s to 3s+2 of a slot table.
Code At(const Bytes& table, size_t slot) { return {table[slot * 3], table[slot * 3 + 1], table[slot * 3 + 2]}; }

// A key slot table holding the given codes in slot order.
Bytes SlotTable(std::initializer_list<Code> codes) {
    Bytes table;
    for (const Code& c : codes) table.insert(table.end(), c.begin(), c.end());
    return table;
}

TEST(KeyMapCodecTest, DefaultTablesHoldTheCodesTheDevicesReport) {
    const auto& keys = KeyMapCodec::DefaultKeyCodeTable();
    const std::pair<size_t, Code> rows[] = {
        {0, {0x20, 0, 0x29}},    {12, {0x20, 0, 0x45}},   {15, {0x20, 0, 0x48}},   {16, {0xA0, 0x1B, 0}},
        {17, {0xA0, 0x24, 0}},   {18, {0x20, 0, 0}},      {20, {0x20, 0, 0}},      {21, {0x20, 0, 0x35}},
        {31, {0x20, 0, 0x27}},   {34, {0x20, 0, 0x2A}},   {41, {0x20, 0, 0x56}},   {55, {0x20, 0, 0x31}},
        {62, {0x20, 0, 0x32}},   {75, {0x20, 0, 0x28}},   {83, {0x20, 0, 0x88}},   {84, {0x20, 0x02, 0}},
        {95, {0x20, 0x20, 0}},   {103, {0x20, 0, 0x85}},  {104, {0x20, 0, 0}},     {105, {0x20, 0x01, 0}},
        {110, {0xA0, 0x01, 0}},  {112, {0x20, 0x10, 0}},  {119, {0x20, 0, 0x57}},  {120, {0xD0, 0xA2, 0x01}},
        {124, {0xD0, 0xA2, 0x05}}, {125, {0x20, 0x80, 0}},
    };
    for (const auto& [index, code] : rows) EXPECT_EQ(keys[index], code) << "key index " << index;
    // Only the four no-key rows share a code; every other key is found by its own.
    std::set<Code> distinct;
    size_t no_key = 0;
    // The comma expression gives both arms of the conditional an integer type, so one statement
    // counts the no-key rows and collects every other code; 4 plus 122 distinct codes accounts for
    // all 126 keys.
    for (const Code& c : keys) (c == Code{0x20, 0, 0} ? ++no_key : (distinct.insert(c), 0u));
    EXPECT_EQ(no_key, 4u);
    EXPECT_EQ(distinct.size(), 122u);

    const std::array<Code, 11> buttons = {{{0x10, 1, 0}, {0x10, 2, 0}, {0x10, 4, 0}, {0x10, 0x10, 0},
                                           {0x10, 8, 0}, {0x13, 1, 0}, {0x13, 2, 0}, {0x13, 3, 0},
                                           {0xA0, 0x1B, 0}, {0x16, 0x90, 1}, {0x14, 0x78, 2}}};
    // The mouse's eleven default button codes are compared as one array.
    EXPECT_EQ(KeyMapCodec::DefaultButtonCodeTable(), buttons);
}

TEST(KeyMapCodecTest, SlotAndLedMapsTakeTheFirstMatchingSlotBelowN) {
    const auto& keys = KeyMapCodec::DefaultKeyCodeTable();
    // Slots: Esc, no key, F1, no key, Esc again, then A which lies beyond N = 5.
    const Bytes table = SlotTable({keys[0], {0x20, 0, 0}, keys[1], {0x20, 0, 0}, keys[0], keys[64]});
    // The last argument is the marker written for every key found in no slot below N.
    const auto slots = KeyMapCodec::BuildSlotMap(keys, table, 5, KeyMapCodec::kKeyboardAbsent);
    ASSERT_EQ(slots.size(), 126u);
    // Esc sits in slots 0 and 4; the first match, slot 0, wins.
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], 2);
    // The four keys whose default is the no-key code all take slot 1, the first no-key slot, not
    // slot 3.
    for (size_t shared : {18u, 19u, 20u, 104u}) EXPECT_EQ(slots[shared], 1) << shared;
    EXPECT_EQ(slots[64], 255);  // A is in slot 5, not below N
    EXPECT_EQ(slots[2], 255);

    const Bytes leds = {9, 8, 7, 6, 5, 4};
    // Each key's LED is the LED byte at its slot: key 0 at slot 0 gives 9, key 1 at slot 2 gives
    // 7, key 19 at slot 1 gives 8, and an absent key keeps the marker 255.
    const auto led_map = KeyMapCodec::BuildLedMap(slots, leds, 5, KeyMapCodec::kKeyboardAbsent);
    EXPECT_EQ(led_map[0], 9);
    EXPECT_EQ(led_map[1], 7);
    EXPECT_EQ(led_map[19], 8);
    EXPECT_EQ(led_map[64], 255);

    // The mouse marks absent buttons 170.
    const auto& buttons = KeyMapCodec::DefaultButtonCodeTable();
    const auto mouse = KeyMapCodec::BuildSlotMap(buttons, SlotTable({buttons[1], buttons[0]}), 2,
                                                 KeyMapCodec::kMouseAbsent);
    // Button 0 is found in slot 1 and button 1 in slot 0; the other nine buttons get the mouse's
    // absent marker.
    EXPECT_EQ(mouse, (Bytes{1, 0, 170, 170, 170, 170, 170, 170, 170, 170, 170}));
}

TEST(KeyMapCodecTest, OutgoingTableRenumbersMacrosInOrderOfFirstUse) {
    const auto& keys = KeyMapCodec::DefaultKeyCodeTable();
    Bytes table;
    // Slot j holds key j's default code, so each key finds its own slot except keys 19, 20 and
    // 104, which share key 18's no-key code and map to slot 18.
    for (size_t j = 0; j < 126; ++j) table.insert(table.end(), keys[j].begin(), keys[j].end());
    const size_t n = 126;
    const auto slots = KeyMapCodec::BuildSlotMap(keys, table, n, KeyMapCodec::kKeyboardAbsent);
    // Key 1 plays macro 7, key 5 macro 2, key 9 macro 7 again, key 30 macro 12 (not in the list).
    auto list = KeyList(keys, {{1, F(0x70, 7, 2)}, {5, F(0x71, 2, 9)}, {9, F(0x70, 7, 0)}, {30, F(0x70, 12, 0)},
                               {19, F(0x20, 0, 0x04)}, {104, F(0x20, 0, 0x05)}});

    // Macros are collected in order of the first key that plays them: 7 from key 1, then 2 from
    // key 5; key 9's second use of 7 adds nothing, and 12 is dropped for not being below the count
    // of 10.
    EXPECT_EQ(KeyMapCodec::CollectUsedMacros(list, slots, 255, 10), (std::vector<int>{7, 2}));
    // The options give the macro count and whether the device takes macros, the two values this
    // test varies.
    const auto out = KeyMapCodec::BuildOutgoingTable(table, n, list, slots, 255, {10, true});
    ASSERT_EQ(out.table.size(), n * 3);
    EXPECT_EQ(out.used_macros, (std::vector<int>{7, 2}));
    // A macro key's number becomes the macro's position in the used list, here 7 becomes 0, while
    // the other two bytes stay as assigned.
    EXPECT_EQ(At(out.table, slots[1]), (Code{0x70, 0, 2}));
    EXPECT_EQ(At(out.table, slots[5]), (Code{0x71, 1, 9}));
    EXPECT_EQ(At(out.table, slots[9]), (Code{0x70, 0, 0}));
    EXPECT_EQ(At(out.table, slots[30]), keys[30]);  // macro 12 of ten: the key's default code
    // Keys 18, 19, 20 and 104 share a slot: the highest key index is written last.
    EXPECT_EQ(At(out.table, slots[19]), (Code{0x20, 0, 0x05}));

    // With five macros, macro 7 goes out as the key's default code.
    const auto five = KeyMapCodec::BuildOutgoingTable(table, n, list, slots, 255, {5, true});
    // Macro 7 is not below five, so only macro 2 is used and is renumbered 0.
    EXPECT_EQ(five.used_macros, (std::vector<int>{2}));
    EXPECT_EQ(At(five.table, slots[1]), keys[1]);
    EXPECT_EQ(At(five.table, slots[5]), (Code{0x71, 0, 9}));

    // Macros that are not on the device: every macro key goes out with its default code.
    const auto refused = KeyMapCodec::BuildOutgoingTable(table, n, list, slots, 255, {10, false});
    EXPECT_TRUE(refused.used_macros.empty());
    for (size_t j : {1u, 5u, 9u, 30u}) EXPECT_EQ(At(refused.table, slots[j]), keys[j]) << j;
}

TEST(KeyMapCodecTest, KeysTheDeviceLacksAreNotWritten) {
    const auto& buttons = KeyMapCodec::DefaultButtonCodeTable();
    // A mouse without the forward button (index 3); slot 2 holds something else.
    const Bytes table = SlotTable({buttons[0], buttons[1], {0x77, 0x77, 0x77}, buttons[4]});
    const auto slots = KeyMapCodec::BuildSlotMap(buttons, table, 4, KeyMapCodec::kMouseAbsent);
    auto list = KeyList(buttons, {{3, F(0x20, 0, 0x04)}, {0, F(0x10, 2, 0)}});
    const auto out = KeyMapCodec::BuildOutgoingTable(table, 4, list, slots, KeyMapCodec::kMouseAbsent, {});
    // Slot 0 takes button 0's new assignment, slot 1 keeps button 1's default, slot 2's unknown
    // bytes are copied from the device's table, and slot 3 holds button 4; button 3 has no slot,
    // so its assignment goes nowhere.
    EXPECT_EQ(out.table, (Bytes{0x10, 2, 0, 0x10, 2, 0, 0x77, 0x77, 0x77, 0x10, 8, 0}));
}

TEST(KeyLightFrameTest, OnlyPositionsBelow170AndBelowNReachTheFrame) {
    const std::vector<LedColour> lights = {{200, 100, 50, 128}, {255, 255, 255, 255}, {1, 2, 3, 255},
                                           {9, 9, 9, 255},      {8, 8, 8, 255}};
    // Light 1 at position 254, light 3 at 170, light 4 beyond N = 3; light 2 has none.
    const Bytes led_map = {2, 254, 255, 170, 3};
    uint8_t frame[KeyLightFrame::kFrameSize + 16];
    std::fill(std::begin(frame), std::end(frame), 0xEE);
    // Only light 0 reaches the frame, at position 2, bytes 6 to 8; the returned length is N
    // positions of three bytes, 3 × 3 = 9.
    const size_t length = KeyLightFrame::Build(lights, led_map, 3, 255, KeyLightFrame::Scale::ByBrightness, frame);
    EXPECT_EQ(length, 9u);
    Bytes expected(KeyLightFrame::kFrameSize, 0);
    expected[6] = 100;  // 200 × 128 / 256
    expected[7] = 50;
    expected[8] = 25;
    // Every byte up to the frame size is cleared, also past the nine written, although the buffer
    // began filled with 0xEE.
    EXPECT_EQ(Bytes(frame, frame + KeyLightFrame::kFrameSize), expected);
    EXPECT_EQ(frame[KeyLightFrame::kFrameSize], 0xEE);  // nothing past the frame

    // With N at 170, light 4 at position 3 now fits at bytes 9 to 11, while light 3 at position
    // 170 is still left out.
    KeyLightFrame::Build(lights, led_map, 170, 255, KeyLightFrame::Scale::None, frame);
    EXPECT_EQ(frame[6], 200);
    EXPECT_EQ(frame[9], 8);
    // Two bytes follow the 170 positions of three bytes, so the frame size is 512, and those two
    // stay zero.
    EXPECT_EQ(Bytes(frame + 170 * 3, frame + KeyLightFrame::kFrameSize), Bytes(2, 0));
    // An N above 170 is held to 170 positions: 170 × 3 = 510 bytes.
    EXPECT_EQ(KeyLightFrame::Build(lights, led_map, 200, 255, KeyLightFrame::Scale::None, frame), 510u);
}

TEST(KeyboardSettingsRecordTest, BuildsTheRecordFromTheProfile) {
    LightInfo light;
    light.selectItem = 3;
    light.light = 2;
    light.speed = 3;
    light.fx = 1;
    light.multiColor = 1;
    light.red = 0x11;
    light.green = 0x22;
    light.blue = 0x33;
    light.zzccLedMode = 5;
    light.customGroup = 2;
    // RepeatDelay 1 | Repeat 31; PollingRate 2 | Key6Flag 1; WinFlag 1 | WFlag 0.
    const SystemWords system = {1u << 16 | 31, 2u << 16 | 1, 1u << 16 | 0};
    // Mode codes by list position: select item 3 goes out as code 9 in byte 1.
    const std::vector<int> codes = {0, 7, 8, 9, 10};
    const auto record = KeyboardSettingsRecord::Build(0, light, system, codes);
    // Byte 2 is the level, byte 3 is 4 minus the speed (3 gives 1), bytes 4 and 5 hold fx and
    // multicolour, 6 to 8 the colour, 18 the LED mode, 19 to 21 WFlag, Key6Flag and WinFlag, 22
    // the polling rate and 25 the custom group.
    EXPECT_EQ(record.bytes, (std::array<uint8_t, 26>{0, 9, 2, 1, 1, 1, 0x11, 0x22, 0x33, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     5, 0, 1, 1, 2, 0, 0, 2}));

    struct Case {
        uint8_t select;
        uint8_t light, speed;
        uint32_t polling;
        uint8_t mode_byte, brightness_byte, speed_byte, polling_byte;
    };
    const std::vector<int> host = {0, 29, 30, 31};
    // Speed 0 gives byte 4 and speed 4 gives 0, speed 9 gives 0 rather than a negative, and level
    // 9 is held to 4; polling option 4 goes out as 0.
    const Case cases[] = {
        {1, 4, 0, 3, 0xFE, 4, 4, 3},   // code 29 goes out as 0xFE
        {2, 0, 4, 0, 0xFE, 0, 0, 0},   // and 30
        {3, 9, 9, 4, 31, 4, 0, 0},     // levels beyond 4 and an unknown polling option
        {40, 1, 1, 1, 40, 1, 3, 1},    // a position beyond the list is sent as itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.select));
        LightInfo l;
        l.selectItem = c.select;
        l.light = c.light;
        l.speed = c.speed;
        // Only the polling option is set, in the high half of the second word; the repeat and flag
        // halves are zero.
        const auto r = KeyboardSettingsRecord::Build(0, l, {0, c.polling << 16, 0}, host);
        EXPECT_EQ(r.bytes[1], c.mode_byte);
        EXPECT_EQ(r.bytes[2], c.brightness_byte);
        EXPECT_EQ(r.bytes[3], c.speed_byte);
        EXPECT_EQ(r.bytes[22], c.polling_byte);
    }
}

TEST(KeyboardSettingsRecordTest, ReadsTheRecordBackIntoTheProfile) {
    KeyboardSettingsRecord record;
    record.bytes = {2, 8, 3, 1, 0, 1, 0xAA, 0xBB, 0xCC, 0, 0, 0, 0, 0, 0, 0, 0x77, 0x40,
                    6, 1, 1, 0, 3, 0, 0, 4};
    const std::vector<int> codes = {0, 7, 8, 9};
    LightInfo base;
    base.oldLedmode = 9;
    // The second argument is the position used when the record carries 0xFE; the base supplies
    // what the record lacks, such as oldLedmode.
    const LightInfo light = record.DecodeLight(codes, 5, base);
    EXPECT_EQ(light.selectItem, 2);  // code 8 is position 2
    EXPECT_EQ(light.light, 3);
    // The speed is read back as 4 minus the byte.
    EXPECT_EQ(light.speed, 3);  // byte 3 = 1
    EXPECT_EQ(light.fx, 0);
    EXPECT_EQ(light.multiColor, 1);
    EXPECT_EQ((std::array<uint8_t, 3>{light.red, light.green, light.blue}), (std::array<uint8_t, 3>{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(light.zzccLedMode, 6);
    EXPECT_EQ(light.customGroup, 4);
    EXPECT_EQ(light.oldLedmode, 9);
    // Decoding also rewrites the record: byte 1 becomes the position 2, byte 16 is cleared and
    // byte 17 is kept.
    EXPECT_EQ(record.bytes[1], 2);
    EXPECT_EQ(record.bytes[16], 0);
    EXPECT_EQ(record.bytes[17], 0x40);
    // Flags into the packed words; polling rate and repeat values stay.
    EXPECT_EQ(record.ApplyFlags({7, 3u << 16 | 0, 0}), (SystemWords{7, 3u << 16 | 1, 0u << 16 | 1}));

    // 0xFE keeps the page's mode position; bytes out of range read within the tables.
    KeyboardSettingsRecord host;
    host.bytes[1] = 0xFE;
    host.bytes[2] = 200;
    host.bytes[3] = 9;
    // With byte 1 at 0xFE, the given position 30 becomes the select item and is written back into
    // byte 1; a level of 200 reads as 4 and a speed byte of 9 as 0.
    const LightInfo kept = host.DecodeLight(codes, 30, {});
    EXPECT_EQ(kept.selectItem, 30);
    EXPECT_EQ(host.bytes[1], 30);
    EXPECT_EQ(kept.light, 4);
    EXPECT_EQ(kept.speed, 0);  // not 4 − 9
    // A code the list lacks stays as it is.
    KeyboardSettingsRecord unknown;
    unknown.bytes[1] = 50;
    EXPECT_EQ(unknown.DecodeLight(codes, 0, {}).selectItem, 50);
}

// Mode codes stay empty, so select item 2 is written as itself in byte 1.
MouseSettingsRecord::Inputs MouseInputs() {
    MouseSettingsRecord::Inputs in;
    in.light.selectItem = 2;
    in.light.light = 4;
    in.light.speed = 1;
    in.light.fx = 1;
    in.light.red = 0xFF;
    in.light.blue = 0x80;
    in.polling_option = 3;
    in.active_stage = 1;
    in.stages = {{1, 0, 6, 6, 0xFF, 0, 0}, {1, 1, 300, 0x1234, 0, 0xFF, 0}, {0, 0, 30, 30, 0, 0, 0xFF}};
    in.width = 2560;
    in.height = 1440;
    return in;
}

TEST(MouseSettingsRecordTest, BuildsTheWrittenBytesFromTheProfile) {
    const auto in = MouseInputs();
    const auto record = MouseSettingsRecord::Build(in);
    // Header: 0, select item 2, level 4, speed byte 3 (4 minus 1), fx 1, multicolour 0, the
    // colour, two zero bytes, then polling option 3 at byte 11 and active stage 1 at byte 12. Each
    // stage takes nine bytes from byte 14: two single bytes, two little-endian 16-bit values (300
    // as 2C 01, 0x1234 as 34 12) and the colour.
    Bytes expected = {0, 2, 4, 3, 1, 0, 0xFF, 0, 0x80, 0, 0, 3, 1, 0,
                      1, 0, 6, 0, 6, 0, 0xFF, 0, 0,
                      1, 1, 0x2C, 0x01, 0x34, 0x12, 0, 0xFF, 0,
                      0, 0, 30, 0, 30, 0, 0, 0, 0xFF};
    expected.resize(59, 0);  // stages 3 and 4 are nine zero bytes each
    // After the five stage slots at bytes 14 to 58 come byte 59, width 2560 as 00 0A, height 1440
    // as A0 05, then bytes 64 and 65, zero without corrections.
    expected.insert(expected.end(), {1, 0x00, 0x0A, 0xA0, 0x05, 0, 0});
    EXPECT_EQ(Bytes(record.bytes.begin(), record.bytes.begin() + MouseSettingsRecord::kWriteSize), expected);

    struct Case {
        uint8_t select;
        uint32_t polling;
        int active;
        std::vector<CorrectInfo> corrections;
        uint8_t mode, polling_byte, active_byte, min_sq, pix;
    };
    const std::vector<int> codes = {10, 11, 12, 13};
    // Mode 3 goes out as code 13; active stage 9 is held to 4 and −2 to 0; polling option 5 reads
    // as 0. Bytes 64 and 65 take the High entry's 4 and 8, the first entry whose third field is 1;
    // with only Low, third field 0, both stay zero.
    const Case cases[] = {
        {12, 2, 0, {}, 10, 2, 0, 0, 0},  // SelectItem 12 goes out as position 0
        {3, 5, 9, {{4, 2, 0, "Low"}, {8, 4, 1, "High"}, {6, 3, 1, "Medium"}}, 13, 0, 4, 4, 8},
        {9, 4, -2, {{4, 2, 0, "Low"}}, 9, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.select));
        auto i = MouseInputs();
        i.light.selectItem = c.select;
        i.mode_codes = codes;
        i.polling_option = c.polling;
        i.active_stage = c.active;
        i.corrections = c.corrections;
        const auto r = MouseSettingsRecord::Build(i);
        EXPECT_EQ(r.bytes[1], c.mode);
        EXPECT_EQ(r.bytes[11], c.polling_byte);
        EXPECT_EQ(r.bytes[12], c.active_byte);
        EXPECT_EQ(r.bytes[64], c.min_sq);
        EXPECT_EQ(r.bytes[65], c.pix);
    }
    // Six stages in the profile: only five fit the record.
    auto six = MouseInputs();
    six.stages.assign(6, DpiStage{1, 1, 0xFFFF, 0xFFFF, 1, 2, 3});
    EXPECT_EQ(MouseSettingsRecord::Build(six).bytes[59], 1);
}

TEST(MouseSettingsRecordTest, ReadsLightAndActiveStageButNotTheDirection) {
    MouseSettingsRecord record;
    record.bytes[1] = 11;
    record.bytes[2] = 7;
    record.bytes[3] = 0;
    record.bytes[4] = 0;
    record.bytes[5] = 1;
    record.bytes[6] = 0x10;
    record.bytes[9] = 0x99;
    record.bytes[12] = 3;
    const std::vector<int> codes = {10, 11};
    LightInfo base;
    base.fx = 1;
    // Code 11 is position 1; level 7 is held to 4 and speed byte 0 reads as 4. The fx byte is not
    // read, so fx stays 1 from the base.
    const LightInfo light = record.DecodeLight(codes, base);
    EXPECT_EQ(light.selectItem, 1);
    EXPECT_EQ(light.light, 4);
    EXPECT_EQ(light.speed, 4);
    EXPECT_EQ(light.fx, 1);
    EXPECT_EQ(light.multiColor, 1);
    EXPECT_EQ(light.red, 0x10);
    // Decoding clears byte 9.
    EXPECT_EQ(record.bytes[9], 0);
    EXPECT_EQ(record.ActiveStage(), 3);
    record.bytes[12] = 200;
    // The active stage is held to 4.
    EXPECT_EQ(record.ActiveStage(), 4);
}

TEST(DpiScaleTest, ConvertsBothSensorsAndStaysInRange) {
    const DpiScale two_range(0x3325, 100, 80, 100);
    // Up to slider 48 each step adds 100 to the 100 DPI minimum, so 48 gives 4900; above that each
    // step adds 200, so 50 gives 5300 and 80 gives 5300 + 30 × 200 = 11300.
    EXPECT_EQ(two_range.SliderToDpi(48), 4900);
    EXPECT_EQ(two_range.SliderToDpi(50), 5300);
    // Typed values in the upper range come back one step low: 5300 gives 49, although slider 50
    // shows 5300.
    EXPECT_EQ(two_range.TextToSlider("5300"), 49);
    EXPECT_EQ(two_range.TextToSlider("4900"), 48);
    EXPECT_EQ(two_range.SliderToDpi(80), 11300);
    // Beyond the sensor: its highest DPI, which the typed rule of the upper range puts one below.
    EXPECT_EQ(two_range.TextToSlider("99999"), 79);

    const DpiScale plain(0x3389, 50, 319, 400);
    // 400 plus 10 steps of 50.
    EXPECT_EQ(plain.SliderToDpi(10), 900);
    EXPECT_EQ(plain.TextToSlider("120"), 0);  // raised to 400 first
    EXPECT_EQ(plain.TextToSlider(""), 0);
    // (1000 − 400) / 50 = 12.
    EXPECT_EQ(plain.TextToSlider("1000"), 12);
    EXPECT_EQ(plain.TextToSlider("no dpi"), 0);
    EXPECT_EQ(plain.TextToSlider("-300"), 0);
    // Slider values above the maximum of 319 are held to it.
    EXPECT_EQ(plain.SliderToDpi(5000), plain.SliderToDpi(319));
    // The edit limit is the maximum slider times the step, 15950, without the 400 minimum added.
    EXPECT_EQ(plain.EditMax(), 319 * 50);

    // A sensor that reports no step: every typed value is the lowest slider value.
    const DpiScale no_step(0x3389, 0, 100, 400);
    EXPECT_EQ(no_step.TextToSlider("3200"), 0);
    EXPECT_EQ(no_step.SliderToDpi(7), 400);
}

std::vector<PackedMacroEvent> Steps(size_t count, uint8_t first_delay = 1) {
    std::vector<PackedMacroEvent> steps(count);
    // Each step's first byte is a delay counting up from first_delay; the other three bytes are
    // the same in every step.
    for (size_t i = 0; i < count; ++i) steps[i].bytes = {static_cast<uint8_t>(first_delay + i), 0, 0x8A, 4};
    return steps;
}

TEST(MacroImageTest, LaysOutHeaderOffsetsAndRecords) {
    const std::vector<MacroImage::Record> records = {Steps(1, 0x10), Steps(0), Steps(2, 0x20)};
    const auto image = MacroImage::Build(records);
    ASSERT_TRUE(image);
    // A 16-byte header (AA 55, total size 46 little-endian, record count 3, then zeros) and a
    // table of 16-bit offsets come first, so the first record starts at 16 + 3 × 2 = 22. Each
    // record is a 4-byte step count plus 4 bytes per step: 22 + 8 = 30, the empty record adds only
    // its count to reach 34, and 34 + 12 = 46.
    EXPECT_EQ(*image, (Bytes{0xAA, 0x55, 46, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             22, 0, 30, 0, 34, 0,
                             1, 0, 0, 0, 0x10, 0, 0x8A, 4,
                             0, 0, 0, 0,
                             2, 0, 0, 0, 0x20, 0, 0x8A, 4, 0x21, 0, 0x8A, 4}));

    const std::vector<MacroImage::Record> three = {Steps(10), Steps(20), Steps(30)};
    const auto sized = MacroImage::Build(three);
    ASSERT_TRUE(sized);
    // 16 + 6 + 3 × 4 + 60 × 4 = 274, also stored in bytes 2 and 3.
    EXPECT_EQ(sized->size(), 274u);
    EXPECT_EQ((*sized)[2] | (*sized)[3] << 8, 274);

    // The size fields have 16 bits: a bigger image is refused, not wrapped.
    const size_t counts[] = {16379};
    // 22 bytes of header, offset and count plus 16379 × 4 = 65538, past 65535.
    EXPECT_EQ(MacroImage::SizeFor(counts), 65538u);
    const std::vector<MacroImage::Record> huge = {Steps(16379)};
    EXPECT_FALSE(MacroImage::Build(huge));
    const std::vector<MacroImage::Record> largest = {Steps(16378)};
    ASSERT_TRUE(MacroImage::Build(largest));
    // One step fewer: 65534 fits.
    EXPECT_EQ(MacroImage::Build(largest)->size(), 65534u);
}

TEST(MacroImageTest, RecoilImageHoldsFourPatterns) {
    const RecoilImage::Patterns patterns = {Steps(5), Steps(0), Steps(10), Steps(3)};
    const auto image = RecoilImage::Build(patterns);
    ASSERT_TRUE(image);
    // Offsets: 16 + 8 = 24, then 24 + 4 + 20 = 48, 48 + 4 = 52, 52 + 4 + 40 = 96, and 96 + 4 + 12
    // = 112 in all.
    ASSERT_EQ(image->size(), 112u);
    EXPECT_EQ(Bytes(image->begin(), image->begin() + 24),
              (Bytes{0xAA, 0x55, 112, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 48, 0, 52, 0, 96, 0}));
    // The last pattern's step count, 3, opens its record at offset 96.
    EXPECT_EQ((*image)[96], 3);
}

class MacroRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, and the folder is emptied first so leftovers of
        // an earlier run cannot be read.
        dir_ = std::filesystem::temp_directory_path() / ("lumora_codecs_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    std::filesystem::path dir_;
};

TEST_F(MacroRecordsTest, MacrosThatCannotBeReadGiveEmptyRecordsInTheirPlace) {
    // Macro b's identifier points to the folder's parent, so the b1.mac written inside the folder
    // is not the file it names.
    Write("macro.config", R"({"MacroInfo": [{"MacroName": "a", "Guid": "a1"}, {"MacroName": "b", "Guid": "../b1"},
                                            {"MacroName": "c", "Guid": "c1"}]})");
    // A delay of 300 is 0x012C, stored low byte first as the record's first two bytes.
    Write("a1.mac", R"({"Events": [{"Action":"down","Button":4,"Delay":"300","Type":10}]})");
    Write("b1.mac", R"({"Events": [{"Action":"down","Button":5,"Delay":"1","Type":10}]})");
    std::filesystem::create_directories(dir_ / ".." / "lumora_codecs_outside");
    const MacroList list = MacroList::Load(dir_);
    // Positions in the macro list: 2 is c, 0 is a, 1 is b, and 7 lies beyond the three macros; one
    // record comes back per number, in the order given.
    const int numbers[] = {2, 0, 1, 7};
    const auto records = MacroImage::ReadRecords(list, numbers);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[0].empty());  // c1.mac is missing
    ASSERT_EQ(records[1].size(), 1u);
    EXPECT_EQ(records[1][0].bytes, (std::array<uint8_t, 4>{0x2C, 0x01, 0x8A, 0x04}));
    EXPECT_TRUE(records[2].empty());  // an identifier that leaves the folder
    EXPECT_TRUE(records[3].empty());  // a number beyond the list
    std::filesystem::remove_all(dir_ / ".." / "lumora_codecs_outside");
}

}  // namespace
}  // namespace lumora
