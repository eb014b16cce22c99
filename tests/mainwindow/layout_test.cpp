#include "mainwindow/layout.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

struct LayoutCase {
    int width, height;
    bool is64Bit;
    int tabWidth, tabHeight, gridWidth, gridHeight;
};

TEST(WindowLayout, FollowsTheWindowOnlyBeyondTheReferenceSize) {
    constexpr LayoutCase kCases[] = {
        {15135, 10485, false, 14805, 6595, 14565, 5995},  // reference size
        {15135, 10485, true, 14695, 6535, 14455, 5935},   // 64-bit borders
        {20000, 12000, false, 19670, 8110, 19430, 7510},  // larger
        {9000, 6000, false, 14805, 6595, 14565, 5995},    // smaller in both: reference layout
        {15135, 6000, false, 14805, 6595, 14565, 5995},   // not larger in either
        {16135, 9485, false, 15805, 5595, 15565, 4995},   // wider but lower: both follow
        {20000, 3000, false, 19670, 15, 19430, 15},       // far too low: one pixel, never negative
    };
    for (const auto& c : kCases) {
        const WindowLayout layout = ComputeWindowLayout(c.width, c.height, c.is64Bit);
        EXPECT_EQ(layout.optionPanelTop, 400);
        EXPECT_EQ(layout.tabStripLeft, 120);
        EXPECT_EQ(layout.tabStripTop, 2920);
        EXPECT_EQ(layout.tabStripWidth, c.tabWidth) << c.width << "x" << c.height;
        EXPECT_EQ(layout.tabStripHeight, c.tabHeight) << c.width << "x" << c.height;
        EXPECT_EQ(layout.gridWidth, c.gridWidth) << c.width << "x" << c.height;
        EXPECT_EQ(layout.gridHeight, c.gridHeight) << c.width << "x" << c.height;
    }
}

TEST(WindowLayout, PlaceholderTakesTheFreeToolbarWidth) {
    // 15000 twips = 1000 px; minus the 15 px margin and the two right buttons (60 + 40): 885 px free.
    EXPECT_EQ(PlaceholderWidth(15000, 60, 40, 500), 385);
    EXPECT_EQ(PlaceholderWidth(15000, 60, 40, 884), 1);
    EXPECT_EQ(PlaceholderWidth(15000, 60, 40, 885), 0);    // left edge at the free width
    EXPECT_EQ(PlaceholderWidth(3000, 60, 40, 500), 0);     // toolbar too narrow
    EXPECT_EQ(PlaceholderWidth(15008, 60, 40, 500), 386);  // 1000.53 px rounds up
}

}  // namespace
}  // namespace vermalto
