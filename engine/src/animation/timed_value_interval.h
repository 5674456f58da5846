#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "math/color.h"
#include "archives/nvp.h"
#include "archives/serializable.h"

namespace KX {

// A quantity over a lifetime: one or more piecewise-linear lines of keys over the time axis 0 to
// 100 (per cent), evaluated as the average of the lines. T is float or Color.
//
// Keys live in the particle pool, like every other particle object: lines only point at them,
// clearing or destroying a curve drops the pointers and the keys stay where they are. A key the
// pool refuses is left out of its line (an effect's copy notices the refusal; a file read reports
// it as fatal), so a line never holds a null key.
template <class T>
class TimedValueInterval {
public:
    struct timevalue {
        int32_t time = 0;
        T value{};

        template <class Archive>
        void serialize(Archive& archive)
        {
            archive & nvp("time", time) & nvp("value", value);
        }
    };

    // A line count above this read from a file is a fatal report.
    static constexpr int MAX_LINES = 1024;

    TimedValueInterval();
    // One constant line at the midpoint of the range.
    TimedValueInterval(T minValue, T maxValue);
    TimedValueInterval(const TimedValueInterval& other);
    TimedValueInterval& operator=(const TimedValueInterval& other);
    TimedValueInterval(TimedValueInterval&&) noexcept = default;
    TimedValueInterval& operator=(TimedValueInterval&&) noexcept = default;

    int valuesCount() const;
    T lineValue(int line, int time) const;
    // The average of the lines at the time; the float curve only.
    float value(int time) const;
    // The average of the lines at time 0; the colour curve only.
    Color averageColor() const;

    void addKey(int line, int time, T value);
    void initLines();
    void clear();

    template <class Archive>
    void serialize(Archive& archive)
    {
        archive & nvp("mValues", mValues) & nvp("mLinesCount", mLinesCount) & nvp("mMinValue", mMinValue) &
            nvp("mMaxValue", mMaxValue) & nvp("mSingleLine", mSingleLine);
        if constexpr (std::is_same_v<Archive, XmlIArchive>)
            checkLoadedLines(archive.fileName());
    }

    std::vector<std::vector<timevalue*>> mValues;
    int32_t mLinesCount = 1;
    T mMinValue{};
    T mMaxValue;
    bool mSingleLine = false;

private:
    // Null when the pool refuses the key.
    static timevalue* newKey(int time, T value);
    void checkLoadedLines(const std::string& fileName) const;
};

template <>
float TimedValueInterval<float>::value(int time) const;
template <>
Color TimedValueInterval<Color>::averageColor() const;

} // namespace KX
