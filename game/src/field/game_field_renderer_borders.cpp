// The field renderer's border round the playable cells, chosen per grid position from the
// pattern of playable neighbours, and the drifting fog of torch levels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "field/game_field.h"
#include "field/game_field_renderer.h"
#include "field/level_context.h"
#include "field/light_map.h"
#include "math/color.h"
#include "math/rect.h"
#include "render/sprite.h"
#include "script/custom_parameters.h"

namespace {

// The pieces drawn at a position that is not playable, by its playable neighbours (left, up,
// right, down); -1 ends a list.
struct Mask {
    bool mLeft, mUp, mRight, mDown;
    // Two slots are needed because opposite neighbours have no picture of their own: left with
    // right is drawn as pieces 10 and 11, up with down as 8 and 9, one over the other.
    int mPieces[2];
};

// The 15 rows cover every combination of the four flags except none set, so a position that is not
// playable but has a playable side neighbour finds exactly one row. A new row must keep the
// patterns distinct, because the search stops at its first match.
constexpr Mask MASKS[15] = {
    {true, true, true, true, {0, -1}},    {true, true, false, true, {1, -1}},  {true, false, true, true, {2, -1}},
    {true, true, true, false, {3, -1}},   {true, true, false, false, {4, -1}}, {false, true, true, false, {5, -1}},
    {true, false, false, true, {6, -1}},  {false, false, true, true, {7, -1}}, {false, false, false, true, {8, -1}},
    {false, true, false, false, {9, -1}}, {true, false, false, false, {10, -1}}, {false, false, true, false, {11, -1}},
    {false, true, true, true, {12, -1}},  {true, false, true, false, {10, 11}}, {false, true, false, true, {8, 9}},
};

// Outer corners, drawn from a playable position at its diagonal neighbour's place.
constexpr int CORNER_UP_LEFT = 13;
constexpr int CORNER_UP_RIGHT = 14;
constexpr int CORNER_DOWN_LEFT = 15;
constexpr int CORNER_DOWN_RIGHT = 16;

// Row 0 and everything outside the grid count as not playable. The range test has to come before
// cell(), since renderBorders asks for neighbours up to two positions outside the grid.
bool playable(const GameField& field, int x, int y)
{
    if (x < 0 || x >= field.mGridWidth || y < 1 || y > field.mGridHeight)
        return false;
    return field.cell(x, y)->mSolidity >= 1;
}

constexpr float FOG_TILE = 512.0f;
constexpr float FOG_WAVE = 0.5f * 180.0f / 3.14159265358979323846f;

} // namespace

// Sets just the place and the picture; the colour is the one renderBorders gave the shared sprite
// for the current position. The piece must be a valid index into mBorderRects, so the -1 of a mask
// has to be filtered out by the caller.
void GameFieldRenderer::drawBorderPiece(int piece, float x, float y)
{
    KX::Sprite& sprite = *mBorderSprite;
    sprite.setPosition(x, y);
    sprite.setSrcRect(0, (*mBorderRects)[size_t(piece)], true);
    sprite.draw();
}

void GameFieldRenderer::renderBorders()
{
    const GameField& field = *mField;
    const int width = field.mGridWidth;
    const int height = field.mGridHeight;
    // With both sides 0 the diagonal below would be 0, and the fade divides by it.
    if (width == 0 || height == 0)
        return;
    const float size = float(field.mCellSize);
    // The border grows from the bottom-right corner as the cells appear.
    const float progress = field.cellAppearanceProgress();
    const KX::Vector2 corner(size * float(width) + float(field.mGridOffsetX), size * float(height) + float(field.mGridOffsetY));
    const float diagonal = KX::Vector2(size * float(width), size * float(height)).length();
    KX::Sprite& sprite = *mBorderSprite;
    // The walk goes one position beyond the playable rows and columns on every side, because the
    // edge of an outermost cell is drawn from the position next to it.
    for (int y = 0; y <= height + 1; ++y) {
        for (int x = -1; x <= width; ++x) {
            // mOffsetX and mOffsetY carry the jitter of updateShake, so the border shakes, while
            // the corner of the fade is taken from the resting offset.
            const KX::Vector2 at(float(x) * size + float(field.mOffsetX), float(y) * size + float(field.mOffsetY));
            const bool left = playable(field, x - 1, y);
            const bool up = playable(field, x, y - 1);
            const bool right = playable(field, x + 1, y);
            const bool down = playable(field, x, y + 1);
            const bool here = playable(field, x, y);
            if (!here && !left && !up && !right && !down)
                continue;
            // The fade is a front moving away from the corner: at progress 0.5 a position half a
            // diagonal away gets 1 - 0.5 = 0.5, and one a full diagonal away is still invisible.
            const float a = std::clamp(2.0f * progress - (at - corner).length() / diagonal, 0.0f, 1.0f);
            sprite.setColor(KX::Color(1.0f, 1.0f, 1.0f, a * mVisibility));
            if (here) {
                // An outer corner needs both sides and the diagonal between them empty. If the
                // diagonal cell is playable, the two empty positions beside it have two playable
                // neighbours each and draw the joint themselves from MASKS.
                if (!left && !up && !playable(field, x - 1, y - 1))
                    drawBorderPiece(CORNER_UP_LEFT, at.x - size, at.y - size);
                if (!up && !right && !playable(field, x + 1, y - 1))
                    drawBorderPiece(CORNER_UP_RIGHT, at.x + size, at.y - size);
                if (!left && !down && !playable(field, x - 1, y + 1))
                    drawBorderPiece(CORNER_DOWN_LEFT, at.x - size, at.y + size);
                if (!right && !down && !playable(field, x + 1, y + 1))
                    drawBorderPiece(CORNER_DOWN_RIGHT, at.x + size, at.y + size);
                // Straight edges and inner corners belong to the empty side, so a playable
                // position is done after its outer corners.
                continue;
            }
            for (const Mask& mask : MASKS) {
                if (mask.mLeft != left || mask.mUp != up || mask.mRight != right || mask.mDown != down)
                    continue;
                for (int piece : mask.mPieces)
                    if (piece >= 0)
                        drawBorderPiece(piece, at.x, at.y);
                break;
            }
        }
    }
}

// Draws three layers over each cell whose solidity is not 0, taking the texture place from the
// cell's pixel position so that the pattern runs on across cell borders.
void GameFieldRenderer::renderFog()
{
    const GameField& field = *mField;
    if (!field.mLightMap || field.mLightMap->mLiveTorches == 0)
        return;
    // The fog thickens over the first two seconds of play time, 0.25 after half a second. A
    // restored level brings its play time along, so its fog can be at full strength at once.
    const float thickness = std::min(field.mPlayTime * 0.5f, 1.0f) * mVisibility;
    const float size = float(field.mCellSize);
    for (int y = 1; y <= field.mGridHeight; ++y) {
        for (int x = 0; x < field.mGridWidth; ++x) {
            if (field.cell(x, y)->mSolidity == 0)
                continue;
            const KX::Vector2 at(size * float(x) + float(field.mGridOffsetX), size * float(y) + float(field.mGridOffsetY));
            for (int k = 0; k < 3; ++k) {
                KX::Sprite& layer = *mFogSprites[k];
                layer.setPosition(at);
                layer.setSize({size, size});
                // The remainder keeps the sign of the position; the texture repeats anyway.
                const float u = std::fmod(std::trunc(at.x), FOG_TILE) - mFogOffsets[k].x;
                // A cell at pixel 600 with a drift of 20 starts at 600 - 512 - 20 = 68 in the
                // texture.
                const float v = std::fmod(std::trunc(at.y), FOG_TILE) - mFogOffsets[k].y;
                layer.setSrcRect(0, KX::Rect(u, v, u + size, v + size), true);
                if (k > 0) {
                    // Wavy from column to column.
                    const float phase = k == 1 ? 0.0f : 3.0f;
                    // The right shift of a column uses the same sine as the left shift of the
                    // next, so the layers meet without a seam. For layer 1, column 0 goes from 0
                    // to about 22.3, and column 1 starts at about 22.3.
                    const float leftShift = FOG_WAVE * std::sin(2.25f * float(x) + phase);
                    const float rightShift = FOG_WAVE * std::sin(2.25f * float(x + 1) + phase);
                    // Both rows of vertices move by the same amount, which slants the picture
                    // without stretching it. The shifts are added to the present coordinates, so
                    // setSrcRect must have set them for this cell first.
                    for (unsigned row = 0; row <= 1; ++row) {
                        layer.getVertexTexCoord(0, row).y += leftShift;
                        layer.getVertexTexCoord(1, row).y += rightShift;
                    }
                }
                layer.setColor(KX::Color(1.0f, 1.0f, 1.0f, k == 2 ? 0.4f * thickness : thickness));
                layer.draw();
            }
        }
    }
}
