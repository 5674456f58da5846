/*
 * Chooses the client size for windowed mode by first taking the decoration off the work area. The
 * platform size is kept when both sides fit; otherwise the tighter side sets the scale and the
 * other follows from the aspect ratio. The corner comes last, since it depends on the final size.
 */
#include "window/window_layout.h"

#include <algorithm>

WindowLayout computeWindowedLayout(int platformWidth, int platformHeight, const platform::ScreenRect& workArea,
                                   const platform::FrameMetrics& metrics)
{
    WindowLayout layout;
    // Nothing to fit into: the platform size as it is.
    if (workArea.width <= 0 || workArea.height <= 0) {
        layout.x = workArea.x;
        layout.y = workArea.y;
        layout.width = platformWidth;
        layout.height = platformHeight;
        return layout;
    }
    const float aspect = float(platformWidth) / float(platformHeight);
    // A work area smaller than the decoration still leaves a client of one pixel, never less.
    const int maxWidth = std::max(workArea.width - 2 * metrics.frame, 1);
    const int maxHeight = std::max(workArea.height - metrics.caption - metrics.frame, 1);

    if (maxWidth >= platformWidth && maxHeight >= platformHeight) {
        layout.width = platformWidth;
        layout.height = platformHeight;
    } else {
        const int boundWidth = std::min(maxWidth, platformWidth);
        const int boundHeight = std::min(maxHeight, platformHeight);
        const float ratio = float(boundWidth) / float(boundHeight);
        // A 1024x768 platform with room for 1350x689 is bounded to 1024x689, ratio 1.486 against
        // an aspect of 1.333, so the height limits and the width becomes int(918.67) = 918.
        if (aspect < ratio) {
            layout.width = int(float(boundHeight) * aspect);
            layout.height = boundHeight;
        } else {
            layout.width = boundWidth;
            layout.height = int(float(boundWidth) / aspect);
        }
        // Truncation can give zero: a bound width of 1 at aspect 1.333 makes the height int(0.75)
        // = 0.
        layout.width = std::max(layout.width, 1);
        layout.height = std::max(layout.height, 1);
    }
    layout.x = workArea.x + workArea.width / 2 - layout.width / 2;
    layout.y = workArea.y + workArea.height / 2 - layout.height / 2;
    return layout;
}
