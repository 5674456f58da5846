/*
 * Reads keyframes from a script table, advances a clock over their durations and writes the
 * blended values into variables bound by the owner. loadTable() walks the frames and has each
 * container pull its own parameter, so a container must exist before loading for its values to be
 * read. Both update functions move mTime and then call applyFrame(), which turns the time into two
 * frame indices and a blend factor for the containers. Values, durations and loop coefficients are
 * matched by frame index, so they have to grow together.
 */
#include "animation/animation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/function.h"
#include "script/lua_script.h"
#include "core/string_utils.h"

namespace KX {

namespace {

// Components of the value types for per-component interpolation.
template <class T>
struct Components;

template <>
struct Components<float> {
    static constexpr int N = 1;
    static std::array<float, 1> get(float v) { return {v}; }
    static float make(const std::array<float, 1>& c) { return c[0]; }
};

template <>
struct Components<Vector2> {
    static constexpr int N = 2;
    static std::array<float, 2> get(const Vector2& v) { return {v.x, v.y}; }
    static Vector2 make(const std::array<float, 2>& c) { return Vector2(c[0], c[1]); }
};

template <>
struct Components<Rect> {
    static constexpr int N = 4;
    static std::array<float, 4> get(const Rect& r) { return {r.mLeft, r.mTop, r.mRight, r.mBottom}; }
    static Rect make(const std::array<float, 4>& c) { return Rect(c[0], c[1], c[2], c[3]); }
};

template <>
struct Components<Color> {
    static constexpr int N = 4;
    static std::array<float, 4> get(Color c)
    {
        return {float(c.alpha()), float(c.red()), float(c.green()), float(c.blue())};
    }
    static Color make(const std::array<float, 4>& c)
    {
        // Truncates toward zero and clamps to a byte, so 254.9 gives 254 and -3 gives 0. NaN is
        // replaced by 0 first because converting it to an integer is undefined.
        auto channel = [](float f) {
            const float t = std::trunc(f);
            return uint8_t(std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 255.0f));
        };
        return Color::fromBytes(channel(c[0]), channel(c[1]), channel(c[2]), channel(c[3]));
    }
};

// Evaluates a quadratic Bezier curve between keys i and j, with their midpoint as the control
// point. An end that has a further neighbour is moved to a point shared with the adjoining
// segment, which keeps the curve continuous but lets it miss interior keys. With keys 0, 10, 0 and
// i = 0 the three points are 0, 5 and 5, so t = 1 gives 5, not 10, and the next segment starts at
// 5.
template <class T>
T smoothValue(const std::vector<T>& values, int i, int j, float t)
{
    using C = Components<T>;
    constexpr int n = C::N;
    const std::size_t count = values.size();
    const float h = 0.5f;
    std::array<float, n> vi = C::get(values[std::size_t(i)]);
    std::array<float, n> vj = C::get(values[std::size_t(j)]);
    std::array<float, n> result{};
    for (int k = 0; k < n; ++k) {
        const float p1 = vi[k] + (vj[k] - vi[k]) * h;
        float p0 = vi[k];
        // The first key has no predecessor, so the curve starts exactly on it; in the same way it
        // ends exactly on the last key.
        if (i != 0) {
            const float prev = C::get(values[std::size_t(i - 1)])[k];
            const float a = prev + (vi[k] - prev) * h;
            p0 = a + (p1 - a) * h;
        }
        float p2 = vj[k];
        if (std::size_t(j) + 1 < count) {
            const float next = C::get(values[std::size_t(j + 1)])[k];
            const float c = vj[k] + (next - vj[k]) * h;
            p2 = p1 + (c - p1) * h;
        }
        const float u = 1.0f - t;
        result[k] = u * u * p0 + 2.0f * t * u * p1 + t * t * p2;
    }
    return C::make(result);
}

template <class T>
T linearValue(const T& a, const T& b, float t)
{
    using C = Components<T>;
    std::array<float, C::N> ca = C::get(a);
    std::array<float, C::N> cb = C::get(b);
    std::array<float, C::N> out{};
    for (int k = 0; k < C::N; ++k)
        out[k] = (1.0f - t) * ca[k] + t * cb[k];
    return C::make(out);
}

// Blends through Color's own operators instead of floats. The specialization has to precede the
// instantiations below that use it.
template <>
Color linearValue<Color>(const Color& a, const Color& b, float t)
{
    // 8-bit colour arithmetic: a modulated by grey(1 - t) plus b modulated by grey(t).
    return a * Color::fromGrey(1.0f - t) + b * Color::fromGrey(t);
}

bool readKey(LuaScript& script, const std::string& name, float& out)
{
    return script.get(name, &out);
}
bool readKey(LuaScript& script, const std::string& name, Color& out)
{
    return script.getColor(name, &out);
}
bool readKey(LuaScript& script, const std::string& name, Rect& out)
{
    return script.getRect(name, &out);
}
bool readKey(LuaScript& script, const std::string& name, Vector2& out)
{
    return script.getVector2(name, &out);
}

} // namespace

Animation::IContainer::IContainer(std::string name) : mName(std::move(name)) {}

// Defined here, where IFunction is a complete type, because destroying mCallbacks deletes the
// functions it owns.
Animation::IContainer::~IContainer() = default;

// Appends one frame's value. The first frame read decides whether the parameter is animated at
// all; a gap in a later frame is fatal, since the values would no longer line up with the frames.
template <class T>
void Animation::Container<T>::load(LuaScript& script)
{
    if (!mActive)
        return;
    T value{};
    const bool ok = readKey(script, mName, value);
    if (!ok) {
        if (!mFirstFrame)
            KX_FATAL(formatString("Failed to load animation parameter %s", mName.c_str()).c_str());
        // Absent from the first frame: the parameter stays inert for good.
        mActive = false;
        mFirstFrame = false;
        return;
    }
    mValues.push_back(value);
    mFirstFrame = false;
}

template <class T>
void Animation::Container<T>::update(int i, int j, float t)
{
    if (!mActive || mValues.empty())
        return;
    // The value list can be shorter than the frame list, for example after eraseValue(), so both
    // indices are limited to what is held.
    const int last = int(mValues.size()) - 1;
    i = std::clamp(i, 0, last);
    j = std::clamp(j, 0, last);
    T value;
    if (!mInterpolate)
        value = mValues[std::size_t(i)];
    else if (mSmooth && mValues.size() >= 3 && i != j)
        value = smoothValue(mValues, i, j, t);
    else
        value = linearValue(mValues[std::size_t(i)], mValues[std::size_t(j)], t);
    for (T* target : mTargets)
        *target = value;
}

// The members above are defined only in this file, so a new value type needs an instantiation here
// besides its Components and readKey() support.
template class Animation::Container<float>;
template class Animation::Container<Color>;
template class Animation::Container<Rect>;
template class Animation::Container<Vector2>;

// Copies the timing state and the key values, but clone() leaves out targets and callbacks. The
// copy therefore writes nowhere until addParameter() binds variables to it again.
Animation::Animation(const Animation& other)
    : mDurations(other.mDurations), mLoopCoeffs(other.mLoopCoeffs), mTime(other.mTime),
      mTotalTime(other.mTotalTime), mLooped(other.mLooped), mPlaying(other.mPlaying),
      mSpeedCoef(other.mSpeedCoef), mSmooth(other.mSmooth), mLeaveLoop(other.mLeaveLoop)
{
    for (const auto& container : other.mContainers)
        mContainers.push_back(container->clone());
}

Animation::~Animation() = default;

Animation::IContainer* Animation::findContainer(const std::string& name) const
{
    for (const auto& container : mContainers)
        if (container->mName == name)
            return container.get();
    return nullptr;
}

void Animation::addCallback(const std::string& name, IFunction* callable)
{
    std::unique_ptr<IFunction> owned(callable);
    if (IContainer* container = findContainer(name))
        container->mCallbacks.push_back(std::move(owned));
}

// The new frame repeats each parameter's last value and gets a positive loop coefficient, so
// updateLoopSegments() counts it as part of a loop segment.
void Animation::addFrame(float duration)
{
    mDurations.push_back(duration);
    mLoopCoeffs.push_back(1.0f);
    mTotalTime += duration;
    for (auto& container : mContainers)
        container->duplicateValue(-1);
}

bool Animation::load(const std::string& resourceName, const std::string& package, const std::string& tableName)
{
    LuaScript script;
    if (!script.load(resourceName, package))
        return false;
    if (!tableName.empty()) {
        if (!script.openTable(tableName))
            return false;
    }
    const bool ok = loadTable(script);
    if (!tableName.empty())
        script.closeTable();
    return ok;
}

// Adds the frames to those already present and extends mTotalTime to match. A missing "loop"
// leaves mLooped unchanged, while a missing "speedCoef" resets the speed to 1.
bool Animation::loadTable(LuaScript& script)
{
    if (!script.openTable("Animation"))
        return false;
    int loop = 0;
    if (script.get("loop", &loop))
        mLooped = loop != 0;
    if (!script.get("speedCoef", &mSpeedCoef))
        mSpeedCoef = 1.0f;
    if (!script.openTable("Frames")) {
        // Closes "Animation" again so that load() can close its own table afterwards.
        script.closeTable();
        return false;
    }
    bool ok = true;
    for (LuaTableIterator it(script); it.valid(); it.next()) {
        if (!script.openCurrentTable()) {
            ok = false; // keep the frames read so far; the iterator drops its entry
            break;
        }
        float duration = 0.0f;
        if (!script.get("duration", &duration))
            duration = 0.0f;
        mDurations.push_back(duration);
        mTotalTime += duration;
        float loopCoeff = 1.0f;
        if (!script.get("loopCoeff", &loopCoeff))
            loopCoeff = 1.0f;
        mLoopCoeffs.push_back(loopCoeff);
        for (auto& container : mContainers)
            container->load(script);
        script.closeTable();
    }
    script.closeTable(); // Frames
    script.closeTable(); // Animation
    return ok;
}

// Each frame covers its start time but not its end: with durations 1 and 2, time 1 is frame 1. A
// time that falls in no frame, such as 3 here, gives the last frame, and an empty animation gives
// -1. Frames of zero duration are never matched by the loop.
int Animation::frameIndex() const
{
    const int count = int(mDurations.size());
    float acc = 0.0f;
    int index = count;
    for (int i = 0; i < count; ++i) {
        const float d = mDurations[std::size_t(i)];
        if (acc <= mTime && mTime < acc + d) {
            index = i;
            break;
        }
        acc += d;
    }
    return std::min(index, count - 1);
}

void Animation::update(float dt)
{
    if (mDurations.empty())
        return;
    if (mPlaying)
        mTime += mSpeedCoef * dt;
    // Removes whole cycles at once: with a total of 2, time 5 becomes 1. A time exactly equal to
    // the total is kept, so the end pose can be shown.
    if (mLooped && mTime > mTotalTime) {
        if (mTotalTime > 0.0f)
            mTime -= std::trunc(mTime / mTotalTime) * mTotalTime;
        else
            mTime = 0.0f;
    }
    // Runs even while paused, so targets are rewritten and callbacks invoked on every call.
    applyFrame();
}

// Loops over the run of neighbouring frames with positive coefficients around the current one,
// using only the sign of each coefficient. Inside such a run time advances by segmentStep,
// elsewhere by freeStep. With durations 1, 1, 1 and coefficients 0, 1, 0 the segment spans 1 to 2,
// so time 2.3 wraps to 1.3.
void Animation::updateLoopSegments(float freeStep, float segmentStep)
{
    if (mDurations.empty())
        return;
    const int count = int(mDurations.size());
    const int i = frameIndex();
    if (mLooped && mLoopCoeffs[std::size_t(i)] > 0.0f) {
        int s = i;
        while (s > 0 && mLoopCoeffs[std::size_t(s - 1)] > 0.0f)
            --s;
        int e = i;
        while (e + 1 < count && mLoopCoeffs[std::size_t(e + 1)] > 0.0f)
            ++e;
        // Moving the end one frame further lets time pass the segment without wrapping; reaching
        // that frame then clears mLeaveLoop in the other branch. A segment that ends on the last
        // frame has nowhere to go and keeps looping.
        if (mLeaveLoop && e + 1 < count)
            ++e; // the frame after the segment, whose coefficient is not positive
        float startTime = 0.0f;
        for (int k = 0; k < s; ++k)
            startTime += mDurations[std::size_t(k)];
        float endTime = 0.0f;
        for (int k = 0; k <= e; ++k)
            endTime += mDurations[std::size_t(k)];
        if (mPlaying)
            mTime += mSpeedCoef * segmentStep;
        if (mTime > endTime)
            mTime = startTime + (mTime - endTime);
    } else {
        mLeaveLoop = false;
        if (mPlaying)
            mTime += mSpeedCoef * freeStep;
    }
    applyFrame();
}

// Needs at least one frame, which both callers check. With a first duration of 2 and time 0.5, t
// is 0.25, so linear keys 10 and 20 give 12.5.
void Animation::applyFrame()
{
    const int last = int(mDurations.size()) - 1;
    const int i = frameIndex();
    const int j = std::min(i + 1, last);
    float acc = 0.0f;
    for (int k = 0; k < i; ++k)
        acc += mDurations[std::size_t(k)];
    const float duration = mDurations[std::size_t(i)];
    // A frame without duration counts as finished, which avoids dividing by zero. The upper limit
    // holds the final pose once time runs past the end.
    const float t = duration <= 0.0f ? 1.0f : std::min((mTime - acc) / duration, 1.0f);
    for (auto& container : mContainers) {
        container->update(i, j, t);
        // Callbacks run after their own container has written its targets, but before later
        // containers have. They must not add parameters or callbacks, as that could reallocate the
        // vectors being walked.
        for (auto& callback : container->mCallbacks)
            callback->invoke();
    }
}

} // namespace KX
