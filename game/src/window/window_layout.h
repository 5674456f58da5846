#pragma once

#include "platform/window.h"

// Where the windowed layout puts the window: the outer top-left corner and the client size.
struct WindowLayout {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The largest client of the platform resolution's aspect ratio that fits the work area with
// the window's decoration, never larger than the platform resolution, centred in the work area;
// at least one pixel each way. An empty work area leaves the platform resolution at its corner.
// The platform resolution must be positive (the configuration sees to that).
WindowLayout computeWindowedLayout(int platformWidth, int platformHeight, const platform::ScreenRect& workArea,
                                   const platform::FrameMetrics& metrics);
