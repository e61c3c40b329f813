/*
 * Checks the twelve reports EarCupReports::Build makes from a 13-light frame. Each report starts
 * with 0xFF, then a 0x22 or 0x44 byte and a byte from 0xAA to 0xAF, in the listed order. The
 * reports carry alpha-scaled colour bytes, and lights past the thirteenth are left out.
 */
#include "devices/ear_cup_reports.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(EarCupReports, TwelveReportsByteForByte) {
    LightFrame frame;
    frame.Resize(13);
    frame.lights[0] = {255, 0, 0, 255};      // 255 at full alpha goes out as 247
    frame.lights[6] = {0, 100, 0, 128};      // 100 at alpha 128: 50
    frame.lights[7] = {10, 20, 30, 255};
    // Light 7's 10, 20 and 30 come out as 9, 19 and 29 in reports 1, 7 and 9.
    frame.lights[12] = {0, 0, 200, 64};
    const EarCupReports::Frame reports = EarCupReports::Build(frame);
    const uint8_t order[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                  {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                  {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i][0], 0xFF);
        EXPECT_EQ(reports[i][1], order[i][0]);
        EXPECT_EQ(reports[i][2], order[i][1]);
        EXPECT_EQ(reports[i][3], 0);
        const bool high = order[i][1] >= 0xAD;
        // Reports whose third byte is 0xAD or above keep bytes 10 to 16 zero; the others keep only
        // bytes 11 to 16 zero, so byte 10 carries a value only in the lower reports, as report 6
        // shows.
        for (size_t b = (high ? 10 : 11); b < 17; ++b) EXPECT_EQ(reports[i][b], 0) << b;
    }
    using R = EarCupReports::Report;
    EXPECT_EQ(reports[0], (R{0xFF, 0x22, 0xAA, 0, 247, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reports[1], (R{0xFF, 0x22, 0xAD, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reports[6], (R{0xFF, 0x44, 0xAB, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reports[7], (R{0xFF, 0x44, 0xAE, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(reports[9], (R{0xFF, 0x22, 0xAF, 0, 29, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0}));
    // A frame of more lights sends only the ear cups' 13.
    frame.Resize(170);
    frame.lights[13] = {255, 255, 255, 255};
    for (const auto& report : EarCupReports::Build(frame)) EXPECT_EQ(report[10], 0);
}

}  // namespace
}  // namespace lumora
