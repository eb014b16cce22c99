/*
 * Turns the window's outer size into sizes for the tab strip and the grids, and works out how wide
 * the toolbar placeholder must be. OffsetsForSystem feeds only ComputeWindowLayout.
 * PlaceholderWidth is independent of both.
 */
#include "mainwindow/layout.h"

#include <algorithm>
#include <cmath>

namespace vermalto {

SystemOffsets OffsetsForSystem(bool is64Bit) {
    return is64Bit ? SystemOffsets{-80, -80} : SystemOffsets{30, -20};
}

WindowLayout ComputeWindowLayout(int outerWidth, int outerHeight, bool is64Bit) {
    const SystemOffsets offsets = OffsetsForSystem(is64Bit);
    // If even one dimension exceeds the reference, both grow by their own difference. For example,
    // width reference+300 and height reference−100 give growWidth 300 and growHeight −100.
    const bool atMostReference = outerWidth <= kReferenceWidth && outerHeight <= kReferenceHeight;
    const int growWidth = atMostReference ? 0 : outerWidth - kReferenceWidth;
    const int growHeight = atMostReference ? 0 : outerHeight - kReferenceHeight;
    const auto sized = [](int value) { return std::max(value, kMinimumControlSize); };

    WindowLayout layout;
    layout.tabStripWidth = sized(kTabStripWidth + growWidth + offsets.dx);
    layout.tabStripHeight = sized(kTabStripHeight + growHeight + offsets.dy);
    layout.gridWidth = sized(kGridWidth + growWidth + offsets.dx);
    layout.gridHeight = sized(kGridHeight + growHeight + offsets.dy);
    return layout;
}

int PlaceholderWidth(int clientWidth, int endButtonWidth, int helpButtonWidth, int placeholderLeft) {
    // Worked case: clientWidth 9000 twips gives 600 px, minus 15 gives 585. With end and help
    // buttons of 40 px each, 505 px remain, so a placeholder at left 400 gets width 105. A
    // placeholder at 505 or beyond gets 0.
    int free = static_cast<int>(
        std::floor(static_cast<double>(clientWidth) / kTwipsPerPixel - kToolbarMargin + 0.5));
    free -= endButtonWidth + helpButtonWidth;
    return placeholderLeft >= free ? 0 : free - placeholderLeft;
}

}  // namespace vermalto
