#include "window/window_layout.h"

#include <algorithm>

WindowLayout computeWindowedLayout(int platformWidth, int platformHeight, const platform::ScreenRect& workArea,
                                   const platform::FrameMetrics& metrics)
{
    const float aspect = float(platformWidth) / float(platformHeight);
    const int maxWidth = workArea.width - 2 * metrics.frame;
    const int maxHeight = workArea.height - metrics.caption - metrics.frame;

    WindowLayout layout;
    if (maxWidth >= platformWidth && maxHeight >= platformHeight) {
        layout.width = platformWidth;
        layout.height = platformHeight;
    } else {
        const int boundWidth = std::min(maxWidth, platformWidth);
        const int boundHeight = std::min(maxHeight, platformHeight);
        const float ratio = float(boundWidth) / float(boundHeight);
        if (aspect < ratio) {
            layout.width = int(float(boundHeight) * aspect);
            layout.height = boundHeight;
        } else {
            layout.width = boundWidth;
            layout.height = int(float(boundWidth) / aspect);
        }
    }
    layout.x = workArea.x + workArea.width / 2 - layout.width / 2;
    layout.y = workArea.y + workArea.height / 2 - layout.height / 2;
    return layout;
}
