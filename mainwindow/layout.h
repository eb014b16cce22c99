#pragma once
// The main window's resize rule. All window and control measures are twips (15 per pixel); toolbar measures
// are pixels. Pure arithmetic, so the rule can be tested without a window.

#include "foundation/maincontrols.h"
#include "platform/ui/controls.h"

namespace vermalto {

// The design layout (kReferenceWidth and the other design measures) holds for a window of the reference size.
// Pixels kept free at the right end of the toolbar.
inline constexpr int kToolbarMargin = 15;
// The smallest size a computed control width or height is clamped to (one pixel).
inline constexpr int kMinimumControlSize = kTwipsPerPixel;

struct WindowLayout {
    int optionPanelTop = kOptionPanelTop;
    int tabStripLeft = kTabStripLeft;
    int tabStripTop = kTabStripTop;
    int tabStripWidth = 0;
    int tabStripHeight = 0;
    int gridWidth = 0;
    int gridHeight = 0;
};

// Offsets added to every width and height: the window borders differ between 64-bit and other systems.
struct SystemOffsets {
    int dx;
    int dy;
};
SystemOffsets OffsetsForSystem(bool is64Bit);

// The layout for a window of the given outer size in twips. A window no larger than the reference in both
// dimensions gets the reference layout; otherwise the tab strip and the grids follow the actual size in both
// dimensions (one of them may then shrink below the reference). Sizes that would come out below one pixel
// are clamped to one pixel.
WindowLayout ComputeWindowLayout(int outerWidth, int outerHeight, bool is64Bit);

// The toolbar placeholder's width in pixels, so that the help and end buttons stay at the right edge.
// clientWidth in twips; the button widths and the placeholder's left edge in pixels. Half pixels round up.
int PlaceholderWidth(int clientWidth, int endButtonWidth, int helpButtonWidth, int placeholderLeft);

}  // namespace vermalto
