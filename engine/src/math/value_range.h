#pragma once

#include "archives/nvp.h"

namespace KX {

// A minimum and a maximum; how a value is drawn from them is the user's business.
template <class T>
class ValueRange {
public:
    T mMinVal{};
    T mMaxVal{};

    template <class Archive>
    void serialize(Archive& archive)
    {
        archive & nvp("mMinVal", mMinVal) & nvp("mMaxVal", mMaxVal);
    }
};

} // namespace KX
