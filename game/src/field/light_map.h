#pragma once

#include <cstdint>
#include <vector>

class GameField;

// A torch's light: its cell, the radius it has now and the bounds it moves between.
struct LightSource {
    std::int32_t mColumn = 0;
    std::int32_t mRow = 0;
    float mRadius = 0.0f;
    float mMinRadius = 0.0f;
    float mMaxRadius = 0.0f;
};

// Which cells are lit this frame. Without a live torch every cell is; otherwise only cells
// near a light source, whose radius shrinks over time and that actions can feed.
class LightMap {
public:
    // rows counts the spawn row too: the field's height + 1.
    LightMap(const GameField& field, int width, int rows);
    virtual ~LightMap();

    void update(float dt);
    // How many cells of the 3x3 block around the cell are lit (the spawn row never counts).
    int isLit(int column, int row) const;
    // Raises the radius of the source nearest to the point, up to its maximum.
    void addLight(int column, int row, float amount);

    std::vector<std::uint8_t> mLit;
    std::int32_t mWidth;
    std::int32_t mRows;
    std::vector<LightSource> mSources;
    // Live torch chips at the last update: none lights the whole field.
    std::int32_t mLiveTorches = 0;
    const GameField& mField;
    float mDefaultRadius = 3.0f;
    float mDecay = 0.2f;

private:
    void collectSources();
    void updateCell(int column, int row);
};
