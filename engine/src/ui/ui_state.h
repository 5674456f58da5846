#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "math/color.h"
#include "math/vector2.h"

namespace KX {

class UIWidget;

// A named look of a widget: timed changes of the transparency, offset or colour of the widget or
// of its descendants, moving them towards end values.
class UIState {
public:
    class IPropertyChange {
    public:
        virtual ~IPropertyChange() = default;
        virtual void update(float dt) = 0;
        // Runs again from the member's current value.
        virtual void restart() = 0;
        // Jumps to the end value.
        virtual void finish() = 0;
    };

    template <class T>
    class PropertyChange : public IPropertyChange {
    public:
        PropertyChange(UIWidget* widget, float duration, T* target, const T& endValue)
            : mWidget(widget), mDuration(duration), mTarget(target), mEndValue(endValue)
        {
        }

        void update(float dt) override
        {
            if (!mActive)
                return;
            mElapsed += dt;
            float remaining = mDuration - mElapsed;
            if (!(remaining > 0.0f))
                remaining = 0.0f;
            if (remaining == 0.0f) {
                finish();
                return;
            }
            // The fraction uses the time left after this step, so the value runs ahead of a
            // linear ramp and arrives when dt covers the rest.
            step(std::min(dt, remaining) / remaining);
        }

        void restart() override
        {
            mActive = true;
            mElapsed = 0.0f;
        }

        void finish() override
        {
            *mTarget = mEndValue;
            mActive = false;
        }

        UIWidget* mWidget;
        float mDuration;
        float mElapsed = 0.0f;
        bool mActive = true;
        T* mTarget;
        T mEndValue;

    private:
        void step(float f);
    };

    explicit UIState(std::string name) : mName(std::move(name)) {}
    UIState(const UIState&) = delete;
    UIState& operator=(const UIState&) = delete;

    // Takes ownership.
    void addPropertyChange(std::unique_ptr<IPropertyChange> change)
    {
        mPropertyChanges.push_back(std::move(change));
    }

    std::string mName;
    std::vector<std::unique_ptr<IPropertyChange>> mPropertyChanges;
};

template <>
inline void UIState::PropertyChange<float>::step(float f)
{
    *mTarget += (mEndValue - *mTarget) * f;
}

template <>
inline void UIState::PropertyChange<Vector2>::step(float f)
{
    mTarget->x += (mEndValue.x - mTarget->x) * f;
    mTarget->y += (mEndValue.y - mTarget->y) * f;
}

// Colours move in whole 255ths of the gap, each channel truncated toward zero.
template <>
inline void UIState::PropertyChange<Color>::step(float f)
{
    const int k = int(f * 255.0f);
    auto channel = [k](int value, int end) { return uint8_t(value + (end - value) * k / 255); };
    const Color c = *mTarget;
    *mTarget = Color::fromBytes(channel(c.alpha(), mEndValue.alpha()), channel(c.red(), mEndValue.red()),
                                channel(c.green(), mEndValue.green()), channel(c.blue(), mEndValue.blue()));
}

} // namespace KX
