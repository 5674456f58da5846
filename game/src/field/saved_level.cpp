/*
 * Copies chips into plain records and turns a whole level into bytes and back. of() takes the
 * snapshot, write() checks the level and then serialises header, cells and chips, and parse()
 * reads them in that same order. Both directions share writableHeader(), writable() and
 * cellCount(), so the limits for saving and loading stay the same. The bytes carry no field tags:
 * a change to the order or width of a field in one direction must be made in the other too.
 */
#include "field/saved_level.h"

#include <cmath>

#include "field/behavior.h"
#include "field/chip.h"
#include "field/chip_selector.h"
#include "player/byte_stream.h"

SavedChip SavedChip::of(const Chip& chip)
{
    SavedChip saved;
    saved.mPosition = chip.mPosition;
    saved.mState = chip.mState;
    saved.mTarget = chip.mTarget;
    saved.mShakePush = chip.mShakePush;
    saved.mShakeOffset = chip.mShakeOffset;
    saved.mFallSpeed = chip.mFallSpeed;
    saved.mColorGroup = std::uint8_t(chip.mColorGroup);
    saved.mRadius = chip.mRadius;
    // 0 stands for a chip without a selector.
    saved.mSelectorTypeId = chip.mSelector ? chip.mSelector->typeId() : 0;
    saved.mPoints = chip.mPoints;
    // Only the types are kept, in list order; any other state of a behaviour is not saved.
    for (const Behavior& behavior : chip.mBehaviors)
        saved.mBehaviors.push_back(behavior.mType);
    return saved;
}

namespace {

bool coordinate(float value)
{
    return std::isfinite(value) && std::fabs(value) <= SavedLevel::MAX_COORDINATE;
}

bool coordinates(const KX::Vector2& value)
{
    return coordinate(value.x) && coordinate(value.y);
}

// Called before a chip is written and after one is read. The radius is compared with both ends
// because taking the absolute value of the lowest 32-bit integer would overflow.
bool writable(const SavedChip& chip)
{
    return (chip.mState == 0 || chip.mState == 1) && coordinates(chip.mPosition) && coordinates(chip.mTarget) &&
           coordinates(chip.mShakePush) && coordinates(chip.mShakeOffset) && std::isfinite(chip.mFallSpeed) &&
           chip.mRadius >= -SavedLevel::MAX_RADIUS && chip.mRadius <= SavedLevel::MAX_RADIUS &&
           chip.mBehaviors.size() <= SavedLevel::MAX_BEHAVIORS;
}

bool writableHeader(const SavedLevel& level)
{
    const LevelInfo& info = level.mLevel;
    return info.mGameType >= GAME_TYPE_CAMPAIGN && info.mGameType <= GAME_TYPE_UNLIMITED && info.mEpisode >= 1 &&
           info.mLevel >= 1 && level.mGoalTotal >= 0 && level.mGoalCleared >= 0 && std::isfinite(level.mPlayTime) &&
           std::isfinite(level.mShakeJitterTime) && level.mWidth >= 1 && level.mHeight >= 1;
}

// The extra row is the spawn row: a field 8 wide and 8 high has 8 * 9 = 72 cells.
std::size_t cellCount(const SavedLevel& level)
{
    return std::size_t(level.mWidth) * (std::size_t(level.mHeight) + 1);
}

void putVector(ByteWriter& out, const KX::Vector2& value)
{
    out.putFloat(value.x);
    out.putFloat(value.y);
}

KX::Vector2 getVector(ByteReader& in)
{
    const float x = in.getFloat();
    return {x, in.getFloat()};
}

bool readChip(ByteReader& in, SavedChip& chip)
{
    chip.mPosition = getVector(in);
    chip.mState = in.getI32();
    chip.mTarget = getVector(in);
    chip.mShakePush = getVector(in);
    chip.mShakeOffset = getVector(in);
    chip.mFallSpeed = in.getFloat();
    // Stored in 32 bits, of which only the low 8 are kept: 259 becomes 3.
    chip.mColorGroup = std::uint8_t(in.getU32());
    const float radius = in.getFloat();
    chip.mSelectorTypeId = in.getI32();
    chip.mPoints = in.getI32();
    const std::uint32_t count = in.getU32();
    // Checked before the types are read, so a damaged count never reads past the record.
    if (in.failed() || count > SavedLevel::MAX_BEHAVIORS || !std::isfinite(radius) ||
        std::fabs(radius) >= float(SavedLevel::MAX_RADIUS + 1))
        return false;
    // The range check above has to come first, since converting a float that does not fit the
    // integer is undefined. A fraction is dropped, so 4.7 becomes 4.
    chip.mRadius = std::int32_t(radius);
    chip.mBehaviors.resize(count);
    for (BehaviorType& type : chip.mBehaviors)
        type = BehaviorType(in.getI32());
    // The types just read may have run past the end, so the reader is asked again.
    return !in.failed() && writable(chip);
}

} // namespace

bool SavedLevel::write(std::vector<std::uint8_t>& out) const
{
    // The number of cells is not written; parse() works it out from width and height, so a list of
    // another length would shift everything after it.
    if (!writableHeader(*this) || mCells.size() != cellCount(*this))
        return false;
    for (const SavedChip& chip : mChips)
        if (!writable(chip))
            return false;

    // Filled apart from the caller's vector, which is left as it was whenever write() returns
    // false.
    std::vector<std::uint8_t> bytes;
    ByteWriter writer(bytes);
    writer.putI32(mLevel.mGameType);
    writer.putI32(mLevel.mMovieMode);
    writer.putI32(mLevel.mEpisode);
    writer.putI32(mLevel.mLevel);
    writer.putI32(mLevel.mFreshStart != 0 ? 1 : 0);
    writer.putI32(mLevel.mColorCount);
    writer.putI32(mGoalTotal);
    writer.putI32(mGoalCleared);
    writer.putFloat(mPlayTime);
    writer.putI32(mScore);
    writer.putFloat(mShakeJitterTime);
    writer.putU32(mWidth);
    writer.putU32(mHeight);
    for (const SavedCell& cell : mCells) {
        writer.putI32(cell.mSolidity);
        writer.putU32(cell.mReserved ? 1 : 0);
    }
    writer.putU32(std::uint32_t(mChips.size()));
    for (const SavedChip& chip : mChips) {
        putVector(writer, chip.mPosition);
        writer.putI32(chip.mState);
        putVector(writer, chip.mTarget);
        putVector(writer, chip.mShakePush);
        putVector(writer, chip.mShakeOffset);
        writer.putFloat(chip.mFallSpeed);
        writer.putU32(chip.mColorGroup);
        writer.putFloat(float(chip.mRadius));
        writer.putI32(chip.mSelectorTypeId);
        writer.putI32(chip.mPoints);
        // The count goes before the types because it is what tells readChip() where this chip
        // ends.
        writer.putU32(std::uint32_t(chip.mBehaviors.size()));
        for (const BehaviorType type : chip.mBehaviors)
            writer.putI32(type);
    }
    out = std::move(bytes);
    return true;
}

// Fills the result while reading, so after a false return it may be half overwritten and must not
// be used.
bool SavedLevel::parse(const std::uint8_t* data, std::size_t size, SavedLevel& out)
{
    // The 4 bytes beyond the header are the chip count that follows the cells.
    if (!data || size < HEADER_SIZE + 4)
        return false;
    ByteReader in(data, size);
    out.mLevel.mGameType = in.getI32();
    out.mLevel.mMovieMode = in.getI32();
    out.mLevel.mEpisode = in.getI32();
    out.mLevel.mLevel = in.getI32();
    out.mLevel.mFreshStart = in.getU32() != 0 ? 1 : 0;
    out.mLevel.mColorCount = in.getI32();
    out.mGoalTotal = in.getI32();
    out.mGoalCleared = in.getI32();
    out.mPlayTime = in.getFloat();
    out.mScore = in.getI32();
    out.mShakeJitterTime = in.getFloat();
    // One byte each, with three reserved zero bytes after it.
    const std::uint32_t width = in.getU32();
    const std::uint32_t height = in.getU32();
    // Checked before narrowing to a byte, where 257 would turn into 1 and pass as a valid size.
    if (width > 0xFF || height > 0xFF)
        return false;
    out.mWidth = std::uint8_t(width);
    out.mHeight = std::uint8_t(height);
    if (!writableHeader(out))
        return false;

    const std::size_t cells = cellCount(out);
    // Compares by division before resizing, so the memory taken is bounded by the data really
    // present.
    if (in.remaining() / CELL_SIZE < cells)
        return false;
    out.mCells.resize(cells);
    for (SavedCell& cell : out.mCells) {
        cell.mSolidity = in.getI32();
        cell.mReserved = in.getU32() != 0;
    }
    const std::uint32_t chips = in.getU32();
    // Keeps a damaged count from allocating a huge list; a chip's behaviour types come on top of
    // CHIP_SIZE, so readChip() still checks for the end.
    if (in.failed() || chips > in.remaining() / CHIP_SIZE)
        return false;
    // Replaces chips left over from an earlier use of the same object.
    out.mChips.assign(chips, SavedChip());
    for (SavedChip& chip : out.mChips)
        if (!readChip(in, chip))
            return false;
    // Bytes left after the last chip make the record invalid as well.
    return !in.failed() && in.remaining() == 0;
}

std::string SavedLevel::fileName(std::int32_t gameType, std::int32_t profileId)
{
    static const char* const PREFIXES[] = {"savegame_campaign", "savegame_puzzle", "savegame_unlimited"};
    // The type is the index into the table, so the prefixes must follow the numeric order of the
    // game types. Type 0 with profile 3 gives "savegame_campaign3.sav"; a type out of range gives
    // an empty name.
    if (gameType < GAME_TYPE_CAMPAIGN || gameType > GAME_TYPE_UNLIMITED)
        return {};
    return PREFIXES[gameType] + std::to_string(profileId) + ".sav";
}
