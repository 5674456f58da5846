/*
 * Evaluates curves made of several keyed lines by interpolating within each line and averaging
 * across them. Reads go through valuesCount(), which decides how many lines take part, and
 * lineValue(), which tolerates unsorted, duplicate or absent keys. Writes go through addKey(),
 * which relies on mLinesCount being set beforehand. Copying gives the new curve keys of its own,
 * so editing one curve leaves the other unchanged.
 */
#include "animation/timed_value_interval.h"

#include <algorithm>

#include "archives/object_factory.h"
#include "core/engine_assert.h"
#include "core/string_utils.h"

namespace KX {

namespace {

template <class T>
T defaultMaximum()
{
    if constexpr (std::is_same_v<T, Color>)
        return Color::fromBytes(100, 100, 100, 100);
    else
        return T(100.0f);
}

uint8_t channel(Color c, int shift)
{
    return uint8_t(c.mValue >> shift);
}

} // namespace

// Starts with a line count of 1 but no stored line, which lineValue() reads as a default value.
template <class T>
TimedValueInterval<T>::TimedValueInterval() : mMaxValue(defaultMaximum<T>())
{
}

template <class T>
TimedValueInterval<T>::TimedValueInterval(T minValue, T maxValue)
    : mLinesCount(1), mMinValue(minValue), mMaxValue(maxValue), mSingleLine(false)
{
    initLines();
}

template <class T>
TimedValueInterval<T>::TimedValueInterval(const TimedValueInterval& other) : mMaxValue(other.mMaxValue)
{
    *this = other;
}

template <class T>
TimedValueInterval<T>& TimedValueInterval<T>::operator=(const TimedValueInterval& other)
{
    // Without this check, clear() would drop the very keys about to be copied.
    if (this == &other)
        return *this;
    mLinesCount = other.mLinesCount;
    mMinValue = other.mMinValue;
    mMaxValue = other.mMaxValue;
    mSingleLine = other.mSingleLine;
    clear();
    // Exactly mLinesCount lines, each with keys of its own; source lines beyond that are never
    // evaluated and are dropped.
    const size_t lines = size_t(std::max(mLinesCount, 0));
    mValues.resize(lines);
    for (size_t j = 0; j < lines && j < other.mValues.size(); ++j) {
        mValues[j].reserve(other.mValues[j].size());
        for (const timevalue* key : other.mValues[j]) {
            // A refused key is skipped, so the copied line may be shorter than its source but
            // holds no null pointer.
            if (timevalue* copy = newKey(key->time, key->value))
                mValues[j].push_back(copy);
        }
    }
    return *this;
}

template <class T>
typename TimedValueInterval<T>::timevalue* TimedValueInterval<T>::newKey(int time, T value)
{
    timevalue* key = constructObject<timevalue>();
    if (key) {
        key->time = time;
        key->value = value;
    }
    return key;
}

template <class T>
int TimedValueInterval<T>::valuesCount() const
{
    if (mSingleLine && mLinesCount >= 1)
        return 1;
    return mLinesCount;
}

template <class T>
T TimedValueInterval<T>::lineValue(int line, int time) const
{
    KX_CHECK(line >= 0 && line < mLinesCount, "");
    // A line that a file's count names but its list does not hold reads as an empty line.
    if (size_t(line) >= mValues.size() || mValues[size_t(line)].empty())
        return T{};
    const std::vector<timevalue*>& keys = mValues[size_t(line)];
    if (keys.size() == 1)
        return keys[0]->value;

    // Keys need not be sorted. Lower: the last of the latest keys at or before the time (else the
    // first earliest key); upper: the first of the earliest keys after it (else the lower key).
    // One pass finds all three.
    const timevalue* earliest = keys[0];
    const timevalue* lower = nullptr;
    const timevalue* upper = nullptr;
    for (const timevalue* key : keys) {
        if (key->time < earliest->time)
            earliest = key;
        if (key->time <= time) {
            // Accepting equal times makes the last of several keys at one time win, so a later
            // addKey() at that time takes effect.
            if (!lower || key->time >= lower->time)
                lower = key;
        } else if (!upper || key->time < upper->time) {
            upper = key;
        }
    }
    // Before the first key both ends become the earliest key, and after the last key both become
    // the latest, so the curve stays flat outside its keys.
    if (!lower)
        lower = earliest;
    if (!upper)
        upper = lower;
    // Also keeps the division below from having a zero divisor.
    if (upper->time == lower->time)
        return lower->value;

    // x is the weight of the lower key. For keys 10 at time 0 and 20 at time 100, time 25 gives x
    // = 0.75 and a value of 12.5. The 64-bit differences cannot overflow for times far apart.
    const float x = float(int64_t(upper->time) - time) / float(int64_t(upper->time) - lower->time);
    if constexpr (std::is_same_v<T, Color>)
        return upper->value * Color::fromGrey(1.0f - x) + lower->value * Color::fromGrey(x);
    else
        return (1.0f - x) * upper->value + x * lower->value;
}

template <>
float TimedValueInterval<float>::value(int time) const
{
    // No lines (a curve missing from a file) is 0, not 0 / 0.
    const int count = valuesCount();
    if (count < 1)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += lineValue(i, time);
    // Empty lines contribute 0 but still count in the divisor, so lines worth 4 and nothing
    // average to 2.
    return sum / float(count);
}

template <>
Color TimedValueInterval<Color>::averageColor() const
{
    const int count = valuesCount();
    if (count < 1)
        return Color(0);
    int64_t sums[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        const Color c = lineValue(i, 0);
        for (int k = 0; k < 4; ++k)
            sums[k] += channel(c, 8 * k);
    }
    uint32_t out = 0;
    // Integer division rounds down, so channel values 10 and 21 give 15. An average of bytes fits
    // in a byte, so no channel spills into the next.
    for (int k = 0; k < 4; ++k)
        out |= uint32_t(sums[k] / count) << (8 * k);
    return Color(out);
}

template <class T>
void TimedValueInterval<T>::addKey(int line, int time, T value)
{
    KX_CHECK(line >= 0 && line < mLinesCount, "");
    // Fills in empty lines up to the requested one, so lines can be given keys in any order.
    while (mValues.size() <= size_t(line))
        mValues.emplace_back();
    if (timevalue* key = newKey(time, value))
        mValues[size_t(line)].push_back(key);
}

// Discards existing keys and makes each line constant, stepping down from the midpoint of the
// range. For 0 to 10 with two lines, the step is 5 and the lines are 5 and 0.
template <class T>
void TimedValueInterval<T>::initLines()
{
    clear();
    const int n = mLinesCount;
    if (n <= 0)
        return;
    mValues.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        T v;
        if constexpr (std::is_same_v<T, Color>) {
            // Per channel in 8 bits: min + (max - min) / 2 - i * ((max - min) / n), wrapping.
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t lo = channel(mMinValue, shift);
                const uint32_t range = uint8_t(channel(mMaxValue, shift) - lo);
                // The step is truncated before it is multiplied: for channel limits 20 and 100
                // with two lines, range is 80 and step 40, giving 60 and 20.
                const uint32_t step = range / uint32_t(n);
                out |= uint32_t(uint8_t(lo + range / 2 - uint32_t(i) * step)) << shift;
            }
            v = Color(out);
        } else {
            const T range = mMaxValue - mMinValue;
            const T step = range / T(n);
            v = mMinValue + range * 0.5f - T(i) * step;
        }
        // Equal keys at both ends of the time axis keep the line flat while leaving two keys to
        // edit.
        addKey(i, 0, v);
        addKey(i, 100, v);
    }
}

template <class T>
void TimedValueInterval<T>::clear()
{
    mValues.clear();
}

// Copying allocates mLinesCount lines whatever the list holds, so a count read from a file is
// bounded here. Negative counts pass and are treated as no lines by evaluation and copying.
template <class T>
void TimedValueInterval<T>::checkLoadedLines(const std::string& fileName) const
{
    if (mLinesCount > MAX_LINES)
        KX_FATAL(formatString("Too many curve lines (%i) in xml file: %s", mLinesCount, fileName.c_str()).c_str());
}

// The explicit instantiations come after the specializations of value() and averageColor(). Each
// of those two is defined for one type only, so calling it on the other type does not link.
template class TimedValueInterval<float>;
template class TimedValueInterval<Color>;

} // namespace KX
