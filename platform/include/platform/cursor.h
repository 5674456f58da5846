#pragma once

namespace platform {

// Shows or hides the system cursor over the client area.
void setCursorVisible(bool visible);

} // namespace platform
