/*
 * Ages a list of ice rings and draws each as a growing square picture cut to the grid cells
 * beneath it. add filters what enters the list, and update ages the rings and removes those past
 * their life. render derives the square from age over life, asks showsOn about the cells under it
 * and draws one piece per accepted cell, re-aiming a single shared sprite each time. The field is
 * only read, and it must outlive this object.
 */
#include "field/freezing_ring_effects.h"

#include <algorithm>

#include "field/cell_pose.h"
#include "field/chip.h"
#include "field/game_field.h"
#include "math/color.h"
#include "math/rect.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"

FreezingRingEffects::FreezingRingEffects(const GameField& field) : mField(field)
{
    mRings.reserve(10);
    mSprite = KX::SpriteManager::instance->createSprite("freezing_ring_sprites", "s_freezing_ring", "default");
    // Taken before render starts resizing the sprite, so it keeps the full picture width that the
    // source rectangles are scaled from.
    mSpriteWidth = mSprite->mSize.x;
}

FreezingRingEffects::~FreezingRingEffects()
{
    if (KX::SpriteManager::instance)
        KX::SpriteManager::instance->destroySprite(mSprite);
}

void FreezingRingEffects::add(const FreezingRing& ring)
{
    // A NaN life or radius fails these comparisons too and is refused.
    if (ring.mLife > 0.0f && ring.mRadius > 0.0f)
        mRings.push_back(ring);
}

void FreezingRingEffects::update(float dt)
{
    for (FreezingRing& ring : mRings)
        ring.mAge += dt;
    // A ring whose age equals its life stays for now, but at u = 1 its alpha is 0.
    std::erase_if(mRings, [](const FreezingRing& ring) { return ring.mAge > ring.mLife; });
}

bool FreezingRingEffects::showsOn(const GameFieldCell& cell) const
{
    if (cell.mSolidity <= 0)
        return false;
    const Chip* chip = cell.mChip;
    // A cell without a chip counts as empty and shows the ring; a chip without ice or a freezing
    // source hides it.
    return !chip || GameField::chipHasBehavior(*chip, BT_SINGLE_ICE) || GameField::chipHasBehavior(*chip, BT_MEDIUM_ICE) ||
           GameField::chipHasBehavior(*chip, BT_DOUBLE_ICE) || GameField::chipHasBehavior(*chip, BT_FREEZING_SOURCE);
}

void FreezingRingEffects::render(float fade)
{
    const GameField& field = mField;
    if (!field.hasCells() || field.mCellSize <= 0)
        return;
    const float size = float(field.mCellSize);
    const int lastColumn = int(field.mGridWidth) - 1;
    // Rows run from 0 to mGridHeight inclusive, one more than the height; the loop below starts at
    // 1 and so leaves row 0 out.
    const int lastRow = int(field.mGridHeight);
    // The clamps keep the indices inside the grid, which is what allows the cell pointer below to
    // be dereferenced without a check.
    const auto column = [&](float px) { return std::clamp(int((px - float(field.mGridOffsetX)) / size), 0, lastColumn); };
    const auto row = [&](float py) { return std::clamp(int((py - float(field.mGridOffsetY)) / size), 0, lastRow); };
    KX::Sprite& sprite = *mSprite;
    for (const FreezingRing& ring : mRings) {
        // With life 2, age 0.5 and radius 100, u is 0.25, the square is 50 pixels wide and alpha
        // is 0.75 times fade.
        const float u = ring.mAge / ring.mLife;
        const float side = 2.0f * ring.mRadius * u;
        // A ring of no size yet covers nothing.
        if (!(side > 0.0f))
            continue;
        // Picture pixels per screen pixel at the current size. The same factor serves both axes,
        // so the picture is treated as square.
        const float k = mSpriteWidth / side;
        const float alpha = (1.0f - u) * fade;
        const KX::Rect square(ring.mX - side / 2.0f, ring.mY - side / 2.0f, ring.mX + side / 2.0f, ring.mY + side / 2.0f);
        for (int r = std::max(row(square.mTop), 1); r <= row(square.mBottom); ++r) {
            for (int c = column(square.mLeft); c <= column(square.mRight); ++c) {
                const GameFieldCell& cell = *field.cell(c, r);
                if (!showsOn(cell))
                    continue;
                const KX::Rect place(float(c) * size + float(field.mGridOffsetX), float(r) * size + float(field.mGridOffsetY),
                                     float(c + 1) * size + float(field.mGridOffsetX),
                                     float(r + 1) * size + float(field.mGridOffsetY));
                // A clamped cell may lie beside the square, and an edge it only touches has no area.
                if (!(place.mLeft < square.mRight && square.mLeft < place.mRight && place.mTop < square.mBottom &&
                      square.mTop < place.mBottom))
                    continue;
                const KX::Rect piece = KX::Rect::overlap(place, square);
                sprite.setPosition(piece.mLeft, piece.mTop);
                sprite.setSize({piece.width(), piece.height()});
                // The piece's offset within the square, scaled by k, selects the matching part of
                // the picture, so neighbouring pieces join into one ring.
                sprite.setSrcRect(0,
                                  KX::Rect((piece.mLeft - square.mLeft) * k, (piece.mTop - square.mTop) * k,
                                           (piece.mRight - square.mLeft) * k, (piece.mBottom - square.mTop) * k),
                                  true);
                float light[4];
                field.cellLight(float(c), float(r), light);
                const KX::Color tint = cellPose(field, cell).mColor;
                for (int corner = 0; corner < 4 && corner < int(sprite.mVertexColors.size()); ++corner) {
                    // Light scales the alpha, not the colour: light 0.5 with alpha 0.75 gives
                    // 0.375, stored as 95 in the top byte, while the cell's tint keeps the lower
                    // 24 bits.
                    const auto a = std::uint32_t(std::clamp(light[corner] * alpha, 0.0f, 1.0f) * 255.0f);
                    *sprite.mVertexColors[size_t(corner)] = KX::Color((tint.mValue & 0x00FFFFFFu) | (a << 24));
                }
                sprite.draw();
            }
        }
    }
}
