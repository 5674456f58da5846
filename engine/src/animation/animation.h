/*
 * Declares an animation as a set of named, typed value tracks that share one list of frame
 * durations and one clock. The owner binds variables with addParameter(), fills the tracks by
 * loading or by addFrame() and getKeyValue(), then calls one of the update functions regularly.
 * Tracks are stored behind a type-erased interface, and valueType() guards each cast back to the
 * concrete type. Bound variables are written through raw pointers and must outlive the animation.
 */
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "math/color.h"
#include "core/engine_assert.h"
#include "math/rect.h"
#include "math/vector2.h"

namespace KX {

class LuaScript;
class IFunction;

// Keyframed animation of named parameters bound to the owner's variables.
class Animation {
public:
    class IContainer {
    public:
        explicit IContainer(std::string name);
        virtual ~IContainer();
        virtual void load(LuaScript& script) = 0;
        virtual void update(int i, int j, float t) = 0;
        virtual void duplicateValue(int index) = 0;
        virtual void clearValues() = 0;
        virtual void eraseValue(int index) = 0;
        virtual std::unique_ptr<IContainer> clone() const = 0;
        virtual std::size_t valueCount() const = 0;
        virtual const std::type_info& valueType() const = 0;

        // Serves both as the lookup key in findContainer() and as the key read from each frame's
        // script table.
        std::string mName;
        std::vector<std::unique_ptr<IFunction>> mCallbacks;
    };

    template <class T>
    class Container : public IContainer {
    public:
        explicit Container(std::string name) : IContainer(std::move(name)) {}

        void load(LuaScript& script) override;
        void update(int i, int j, float t) override;
        // A negative index appends a copy of the last value, or a default one when empty. A valid
        // index inserts the copy beside its source, so {1, 2} with index 0 becomes {1, 1, 2}; an
        // index past the end is ignored.
        void duplicateValue(int index) override
        {
            if (index < 0)
                mValues.push_back(mValues.empty() ? T() : mValues.back());
            else if (std::size_t(index) < mValues.size())
                mValues.insert(mValues.begin() + index, T(mValues[std::size_t(index)]));
        }
        void clearValues() override { mValues.clear(); }
        void eraseValue(int index) override
        {
            if (index >= 0 && std::size_t(index) < mValues.size())
                mValues.erase(mValues.begin() + index);
        }
        // Targets and callbacks stay behind: they belong to the original's owner, and the
        // callbacks are uniquely owned.
        std::unique_ptr<IContainer> clone() const override
        {
            auto copy = std::make_unique<Container<T>>(mName);
            copy->mSmooth = mSmooth;
            copy->mInterpolate = mInterpolate;
            copy->mValues = mValues;
            copy->mActive = mActive;
            copy->mFirstFrame = mFirstFrame;
            return copy;
        }
        std::size_t valueCount() const override { return mValues.size(); }
        const std::type_info& valueType() const override { return typeid(T); }

        bool mSmooth = false;
        // When false, the value jumps at each frame start and mSmooth has no effect.
        bool mInterpolate = true;
        std::vector<T*> mTargets;
        std::vector<T> mValues;
        // Cleared when the first frame read lacks the parameter; load() and update() then do
        // nothing.
        bool mActive = true;
        bool mFirstFrame = true;
    };

    Animation() = default;
    // Declaring this suppresses the implicit move constructor, so constructing from a temporary
    // also copies and drops the bindings.
    Animation(const Animation& other);
    Animation& operator=(const Animation&) = delete;
    ~Animation();

    // Binds a target to the parameter of that name, creating its container when needed. A
    // container created after frames exist gets a default value for each of them.
    template <class T>
    Container<T>* addParameter(const std::string& name, T* target)
    {
        Container<T>* container = nullptr;
        if (IContainer* existing = findContainer(name)) {
            // The static_cast below is valid only when the stored type matches.
            if (existing->valueType() != typeid(T))
                KX_FATAL("Bad type specified");
            container = static_cast<Container<T>*>(existing);
        } else {
            container = createContainer<T>(name);
        }
        // Each call turns interpolation back on, so a caller that wants stepped values must clear
        // the flag after binding.
        container->mInterpolate = true;
        // A null target creates or finds the track without binding a variable.
        if (target)
            container->mTargets.push_back(target);
        return container;
    }

    template <class T>
    Container<T>* createContainer(const std::string& name)
    {
        auto container = std::make_unique<Container<T>>(name);
        // Taken over only at creation; changing the animation's mSmooth later does not affect
        // existing tracks.
        container->mSmooth = mSmooth;
        container->mValues.resize(mDurations.size());
        Container<T>* raw = container.get();
        mContainers.push_back(std::move(container));
        return raw;
    }

    // Takes ownership; a callable for a name without a container is deleted.
    void addCallback(const std::string& name, IFunction* callable);

    void addFrame(float duration);

    // The reference points into the track's vector, so adding or loading frames can invalidate it.
    template <class T>
    T& getKeyValue(const std::string& name, int frame)
    {
        IContainer* container = findContainer(name);
        if (!container)
            KX_FATAL("Failed to find parameter with specified name");
        if (container->valueType() != typeid(T))
            KX_FATAL("Bad type specified");
        auto* typed = static_cast<Container<T>*>(container);
        if (frame < 0 || std::size_t(frame) >= typed->mValues.size())
            KX_FATAL("Bad frameid specified");
        return typed->mValues[std::size_t(frame)];
    }

    bool load(const std::string& resourceName, const std::string& package, const std::string& tableName);
    bool loadTable(LuaScript& script);

    void update(float dt);
    void updateLoopSegments(float freeStep, float segmentStep);

    int frameIndex() const;
    // A looped animation also reports false while its time sits exactly on the total.
    bool isRunning() const { return mPlaying && mTime < mTotalTime; }
    std::size_t frameCount() const { return mDurations.size(); }

    IContainer* findContainer(const std::string& name) const;

    std::vector<std::unique_ptr<IContainer>> mContainers;
    std::vector<float> mDurations;
    std::vector<float> mLoopCoeffs;
    float mTime = 0.0f;
    // Kept equal to the sum of mDurations by addFrame() and loadTable(); code that edits durations
    // directly must adjust it too.
    float mTotalTime = 0.0f;
    bool mLooped = false;
    bool mPlaying = true;
    float mSpeedCoef = 1.0f;
    bool mSmooth = false;
    // Request to leave the current loop segment, cleared by updateLoopSegments() once outside one.
    bool mLeaveLoop = false;

private:
    void applyFrame();
};

} // namespace KX
