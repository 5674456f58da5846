/*
 * Turns a value between 0 and 1 into the layout of a bar picture and a thumb, and a held mouse
 * button into a value. Input only starts or ends a drag; onUpdate does the rest in a fixed order:
 * ease, measure the track, follow the cursor, find the parts, lay them out. A plain bar therefore
 * shows a drag in the same frame, while a kinetic one starts towards it in the next.
 */
#include "ui/ui_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "render/sprite.h"
#include "script/lua_script.h"
#include "ui/ui_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_sprite.h"

namespace KX {

void UIProgressBar::load(LuaScript& script)
{
    loadProperties(script);
    std::string name;
    // A new name clears the looked-up flag, so the next update searches for the part again.
    if (script.getString("bar", &name)) {
        mBarName = name;
        mBarLookedUp = false;
    }
    if (script.getString("thumb", &name)) {
        mThumbName = name;
        mThumbLookedUp = false;
    }
    bool flag = false;
    if (script.getBool("kinetic", &flag))
        mKinetic = flag;
    float number = 0.0f;
    if (script.get("kineticSpeed", &number))
        mKineticSpeed = number;
    Vector2 offsets;
    if (script.getVector2("lrOffsets", &offsets))
        mLROffsets = offsets;
    unsigned orientation = 0;
    if (script.get("orientation", &orientation))
        mOrientation = orientation;
    if (script.get("step", &number))
        mStep = number;
    if (script.getBool("locked", &flag))
        mLocked = flag;
}

void UIProgressBar::setValue(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    if (mKinetic)
        mTarget = value;
    else
        mValue = value;
}

void UIProgressBar::stepUp()
{
    // Counts from the current value, not from the target: two steps of 0.15 from 0.2 before an
    // update of a kinetic bar both aim at 0.35.
    setValue(mValue + mStep);
}

void UIProgressBar::stepDown()
{
    setValue(mValue - mStep);
}

float UIProgressBar::layoutValue() const
{
    return std::clamp(mValue, 0.0f, 1.0f);
}

bool UIProgressBar::onInput(UIEvent event)
{
    UIManager& manager = *UIManager::instance;
    // The capture keeps the drag going when the cursor leaves the bar; an event of another kind
    // ends both.
    if (uiEventKind(event) == UI_MOUSE_HELD && !mLocked) {
        mDragging = true;
        manager.capture(this);
    } else {
        mDragging = false;
        manager.releaseCapture(this);
    }
    return false;
}

void UIProgressBar::kineticStep(float dt)
{
    if (!(dt > 0.0f))
        return;
    // Sub-steps of at most a 60th of a second: longer ones let the swing around the target
    // grow instead of shrink (at speed 10 on a long track one step turns the gap into -2/3
    // of itself).
    const int steps = std::max(1, int(std::ceil(dt / MAX_KINETIC_STEP - 1e-3f)));
    // A frame of 0.05 s gives 3 steps of a 60th; the small subtraction above keeps a rounding
    // error from adding a fourth.
    const float h = dt / float(steps);
    for (int i = 0; i < steps; ++i) {
        const float d = mTarget - mValue;
        // Without a track there is nothing to measure the gap against.
        const float k = mTrackLength > 0.0f ? d * d / mTrackLength : 0.0f;
        // The squared gap dies out near the target, so the floor keeps a pull in proportion to the
        // gap. With a gap of at most 1 and a track longer than 50 the floor is what counts.
        const float f = k > 0.02f ? k : 0.02f;
        mValue += d * (mKineticSpeed * 500.0f * f) * h;
    }
}

void UIProgressBar::findParts()
{
    if (!mBarLookedUp) {
        mBar = findChild<UISprite>(mBarName);
        mBarLookedUp = true;
        if (mBar && mBar->mSprite) {
            // The full picture is remembered before layOutBar first cuts it; each layout starts
            // from these values, or the cuts would add up from frame to frame.
            mBarSrcRect = mBar->mSprite->getSrcRect();
            mBarSize = mBar->mSprite->mSize;
        }
    }
    if (!mThumbLookedUp) {
        mThumb = findChild<UISprite>(mThumbName);
        mThumbLookedUp = true;
    }
}

void UIProgressBar::layOutBar(float v)
{
    if (!mBar || !mBar->mSprite)
        return;
    Sprite& sprite = *mBar->mSprite;
    const float l = mLROffsets.x, r = mLROffsets.y;
    const Rect& s = mBarSrcRect;
    // Revealed, not stretched: the picture's size and source grow together from the margin.
    if (isHorizontal()) {
        // A picture 100 wide with margins of 10 is 80 * 0.5 + 10 = 50 wide at 0.5, and still 10
        // wide at 0.
        sprite.setSize(Vector2((mBarSize.x - l - r) * v + l, mBarSize.y));
        sprite.setSrcRect(0, Rect(s.mLeft, s.mTop, s.mLeft + l + (s.mRight - s.mLeft - l - r) * v, s.mBottom), false);
    } else {
        sprite.setSize(Vector2(mBarSize.x, (mBarSize.y - l - r) * v + l));
        sprite.setSrcRect(0, Rect(s.mLeft, s.mTop, s.mRight, s.mTop + l + (s.mBottom - s.mTop - l - r) * v), false);
    }
    sprite.updateTexCoords();
}

void UIProgressBar::placeThumb(float v)
{
    if (!mThumb || !mThumb->mSprite)
        return;
    const float l = mLROffsets.x;
    const Vector2& size = mThumb->mSprite->mSize;
    const float half = (isHorizontal() ? size.x : size.y) * 0.5f;
    // Centres the thumb on the value: a track of 80, a margin of 10 and a thumb 20 wide give 40 +
    // 10 - 10 = 40 at 0.5.
    float p = v * mTrackLength + l - half;
    p = std::min(std::max(p, l), mTrackLength - half);
    if (isHorizontal())
        mThumb->mPosition.x = p;
    else
        mThumb->mPosition.y = p;
}

void UIProgressBar::onUpdate(float dt)
{
    if (mKinetic)
        kineticStep(dt);
    // Negative means not measured yet. Once the length is zero or more it is kept, even if the
    // widget's size changes later.
    if (mTrackLength < 0.0f) {
        const Vector2 size = contentSize();
        mTrackLength = (isHorizontal() ? size.x : size.y) - mLROffsets.x - mLROffsets.y;
    }
    // A bar no longer than its margins has no track to drag along.
    if (mDragging && mTrackLength > 0.0f) {
        const Vector2 cursor = UIManager::instance->mController->mCursor;
        const Vector2 origin = absolutePosition();
        const float t = std::clamp(isHorizontal() ? cursor.x - origin.x : cursor.y - origin.y, 0.0f, mTrackLength);
        setValue(t / mTrackLength);
    }
    findParts();
    const float v = layoutValue();
    layOutBar(v);
    placeThumb(v);
}

} // namespace KX
