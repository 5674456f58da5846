// Fuzz target for the saved-level payload reader alone, without the field. Besides not
// crashing or reading out of bounds, whatever it accepts must keep the limits the restore
// relies on and write back to the same number of bytes that read as the same level again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "field/saved_level.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool bounded(const KX::Vector2& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::fabs(value.x) <= SavedLevel::MAX_COORDINATE &&
           std::fabs(value.y) <= SavedLevel::MAX_COORDINATE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SavedLevel level;
    if (!SavedLevel::parse(data, size, level))
        return 0;
    require(level.mWidth >= 1 && level.mHeight >= 1);
    require(level.mCells.size() == std::size_t(level.mWidth) * (std::size_t(level.mHeight) + 1));
    require(level.mLevel.mEpisode >= 1 && level.mLevel.mLevel >= 1);
    require(level.mLevel.mGameType >= 0 && level.mLevel.mGameType <= 2);
    for (const SavedChip& chip : level.mChips) {
        require(chip.mBehaviors.size() <= SavedLevel::MAX_BEHAVIORS);
        require(chip.mState == 0 || chip.mState == 1);
        require(bounded(chip.mPosition) && bounded(chip.mTarget) && bounded(chip.mShakePush) &&
                bounded(chip.mShakeOffset) && std::isfinite(chip.mFallSpeed));
        require(std::abs(chip.mRadius) <= SavedLevel::MAX_RADIUS);
    }
    std::vector<std::uint8_t> bytes;
    require(level.write(bytes));
    require(bytes.size() == size);
    SavedLevel again;
    require(SavedLevel::parse(bytes.data(), bytes.size(), again));
    require(again == level);
    return 0;
}
