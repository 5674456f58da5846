#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "field/draw_item_sink.h"
#include "field/field_effects.h"
#include "math/color.h"
#include "math/rect.h"
#include "math/vector2.h"

namespace KX {
class Animation;
class CustomParameters;
class ParticleFX;
class Sprite;
class UIFont;
}

class DistortionStrategy;
class FlyingEffectsManager;
class FreezingRingEffects;
class GameField;
struct GameFieldCell;

// Draws one field into the frame: the fog of torch levels, the cells with their light, the
// border round the playable cells, the chips through their behaviours' drawables, the field's
// effect items, the freezing rings, the hint, the combo effects, the rising point texts, the
// no-moves effect and the screen distortions; and keeps the state of these (hotspots, fog
// drift, texts, distortions, flights, rings) from frame to frame.
//
// It is the field's effects sink and the sink of its behaviours' drawables. Every sprite is made
// here, so it may be built on a loading worker; update and render run on the main thread. The
// level screen builds it after the field, sets mDistortionFactor, calls update and render every
// frame, and draws the flights' trails (mFlyingEffects->render()) after its own gauges.
class GameFieldRenderer : public DrawItemSink, public FieldEffects {
public:
    struct DrawItem {
        Drawable* mDrawable = nullptr;
        float mX = 0.0f;
        float mY = 0.0f;
        std::int32_t mZ = 0;
    };
    struct PointText {
        std::int32_t mPoints = 0; // -1 draws an empty text
        float mX = 0.0f;
        float mY = 0.0f;
        float mLife = 0.0f;
    };
    struct CellHotspot {
        CellHotspot();
        ~CellHotspot();
        CellHotspot(CellHotspot&&) noexcept;
        KX::Sprite* mSprite = nullptr;
        std::unique_ptr<KX::Animation> mAnimation; // bound to the sprite
    };

    // Becomes the field's effects; destroy it before the field.
    explicit GameFieldRenderer(GameField& field);
    ~GameFieldRenderer() override;
    GameFieldRenderer(const GameFieldRenderer&) = delete;
    GameFieldRenderer& operator=(const GameFieldRenderer&) = delete;

    void update(float dt);
    // The whole field with the level screen's field visibility.
    void render();

    // --- DrawItemSink ---
    void addDrawItem(Drawable* drawable, float x, float y) override;

    // --- FieldEffects ---
    void addPointText(std::int32_t points, float x, float y, float life) override;
    void addDistortion(const FieldDistortion& distortion) override;
    void playComboEffect(int index, float x, float y) override;
    void spawnFieldFx(float x, float y) override;
    void onNoMoves() override;
    void clearDrawQueue() override { mDrawQueue.clear(); }
    void clearDistortions() override { mDistortions.clear(); }
    void spawnFlight(const KX::Vector2& from, const KX::Vector2& to) override;
    void spawnFlightToGoal(const KX::Vector2& from) override;
    void spawnCurvedFlight(const KX::Vector2& from, const KX::Vector2& to, float duration) override;
    void updateFlights(float dt) override;
    void addFreezingRing(const FreezingRing& ring) override;
    void clearFreezingRings() override;
    int cellSpriteCount() const override { return int(mCellSprites.size()); }

    // --- Parts of a frame ---

    // The list "CellSprites" and the tables "Field" and "TorchCell"; a missing script, list,
    // entry or "Field" is a fatal report.
    void loadCellSprites(const std::string& script);
    void drawCell(const KX::Vector2& pixel, const GameFieldCell& cell, int solidity, int column, int row);
    void renderFog();
    void renderBorders();
    void renderChips();
    // Sorted by layer, equal layers in the order queued; the queue is left empty.
    void flushDrawQueue();
    void renderPointTexts();
    void updateDistortions(float dt);
    void renderDistortions();
    // Every 0.5 to 0.75 s each live torch sends up a heat shimmer of 1 to 1.5 s.
    void spawnTorchHeat(float dt);

    GameField* mField; // not owned
    std::vector<KX::Sprite*> mCellSprites; // entry s - 1 draws solidity s (2 and 3)
    KX::Sprite* mFieldSprite = nullptr;
    KX::Vector2 mFieldTexOrigin;
    KX::Sprite* mTorchCellSprite = nullptr;
    KX::Sprite* mBorderSprite = nullptr;
    std::unique_ptr<KX::CustomParameters> mBorderParameters; // "rects": the 17 border pieces
    const std::vector<KX::Rect>* mBorderRects = nullptr;      // in mBorderParameters
    CellHotspot mCellHotspots[2];                             // blue (solidity 2), red (solidity 3)
    float mHotspotClock = 0.0f;
    std::vector<DrawItem> mDrawQueue;
    KX::Sprite* mFogSprites[3] = {nullptr, nullptr, nullptr};
    KX::Vector2 mFogOffsets[3];
    KX::UIFont* mPointsFont = nullptr; // the font manager's
    KX::ParticleFX* mComboEffects[9] = {}; // combo 3 to combo 11; none where the pool was full
    std::vector<PointText> mPointTexts;
    KX::ParticleFX* mFieldFx = nullptr;
    std::vector<FieldDistortion> mDistortions;
    std::unique_ptr<DistortionStrategy> mExplosionDistortion; // strategy 0
    std::unique_ptr<DistortionStrategy> mTorchDistortion;     // strategy 1
    float mDistortionFactor = 1.0f; // set by the level screen every frame
    KX::ParticleFX* mNoMovesFx = nullptr;
    // The time since the torches last sent up their heat.
    float mTorchHeatClock = 0.0f;
    std::unique_ptr<FlyingEffectsManager> mFlyingEffects;
    std::unique_ptr<FreezingRingEffects> mFreezingRings;

private:
    DistortionStrategy& strategy(const FieldDistortion& entry) const;
    // The border sprite with one piece's rectangle, at the pixel position.
    void drawBorderPiece(int piece, float x, float y);
    // Corner colours of a cell: its tint with the light and the visibility as alpha.
    static void cellColors(KX::Color tint, const float light[4], float visibility, KX::Color out[4]);

    float mVisibility = 1.0f; // the field visibility of the frame being drawn
};
