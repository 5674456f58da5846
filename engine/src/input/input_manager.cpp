/*
 * Creates the player's input devices, samples the keyboard into a two-tick buffer and maps window
 * points into the virtual screen. init has to run before pollKeys or wasKeyReleased, because it
 * allocates the buffer they index. The viewport and the point mapping both rest on the same
 * letterbox, worked out anew on every call, so they agree with each other and follow a change of
 * window size or platform at once.
 */
#include "input/input_manager.h"

#include <cmath>
#include <cstring>

#include "application.h"
#include "script/config_manager.h"
#include "core/engine_assert.h"
#include "platform/input.h"
#include "core/window_info.h"

namespace KX {

namespace {

// The current platform's resolution: the virtual screen.
void virtualResolution(int& width, int& height)
{
    const Platform& platform = *ConfigManager::instance->mCurrentPlatform;
    width = platform.mWidth;
    height = platform.mHeight;
}

} // namespace

InputManager::InputManager(Application* application) : mApplication(application)
{
}

// The mouse goes before the input system it was made from.
InputManager::~InputManager() = default;

void InputManager::init()
{
    createDirectInput();
    // The mouse is built from the input system, so that comes first. Its constructor also calls
    // windowToVirtual through mApplication->mInputManager, so that pointer must already be set
    // when init runs.
    mMouse = std::make_unique<MouseDeviceWin>(mApplication, *mDirectInput);
    mKeyStates = std::make_unique<uint8_t[]>(2 * KEY_COUNT); // zeroed
}

void InputManager::createDirectInput()
{
    mDirectInput = platform::InputSystem::create();
    if (!mDirectInput)
        KX_FATAL("Unable to initialise DirectInput.");
}

void InputManager::pollKeys()
{
    // The copy must precede the read: the other way round both halves would be equal and no
    // release would ever show. For the same reason a second call within one tick loses that tick's
    // edges.
    std::memcpy(mKeyStates.get() + KEY_COUNT, mKeyStates.get(), KEY_COUNT);
    platform::readKeyboardState(mKeyStates.get());
    platform::latchTypedText(); // what the keys pressed this tick typed
}

void InputManager::computeViewport(Vector2& size, Vector2& offset, float& scale) const
{
    int virtualWidth = 0, virtualHeight = 0;
    virtualResolution(virtualWidth, virtualHeight);
    const WindowInfo& window = *mApplication->mWindowInfo;
    const Letterbox box = computeLetterbox(float(virtualWidth), float(virtualHeight), float(window.mWidth),
                                           float(window.mHeight));
    size = box.mSize;
    offset = box.mOffset;
    scale = box.mScale;
}

Vector2T<int> InputManager::windowToVirtual(int x, int y) const
{
    int virtualWidth = 0, virtualHeight = 0;
    virtualResolution(virtualWidth, virtualHeight);
    const WindowInfo& window = *mApplication->mWindowInfo;
    const Letterbox box = computeLetterbox(float(virtualWidth), float(virtualHeight), float(window.mWidth),
                                           float(window.mHeight));
    return windowToVirtual(x, y, box, virtualWidth, virtualHeight);
}

Vector2T<int> InputManager::windowToVirtual(int x, int y, const Letterbox& box, int virtualWidth,
                                            int virtualHeight)
{
    // An empty window (or virtual screen) has no fit to map through.
    if (!(box.mSize.x > 0.0f) || !(box.mSize.y > 0.0f))
        return {0, 0};
    // The box offset is cut to whole pixels before scaling. With a box 1600 wide at offset 100 and
    // a virtual width of 800, x = 500 gives 400 * 800 / 1600 = 200, and x = 50 gives -25, as
    // nothing is clamped.
    const float vx = float(x - int(std::trunc(box.mOffset.x))) * float(virtualWidth) / box.mSize.x;
    const float vy = float(y - int(std::trunc(box.mOffset.y))) * float(virtualHeight) / box.mSize.y;
    // Truncation goes toward zero, so a point less than one virtual pixel left of or above the box
    // still gives 0.
    return {int(std::trunc(vx)), int(std::trunc(vy))};
}

} // namespace KX
