/*
 * Draws the playing field and holds the short-lived effects that are handed to it between frames.
 * The sinks store draw items, point texts, distortions and rings. update() ages most of them, and
 * render() paints everything back to front, from fog and cells up to texts and distortions. Chips
 * and effect items do not draw straight away: they meet in one queue that is sorted by layer and
 * emptied within the frame. The constructor registers the object with the field as its effects
 * sink and the destructor takes it back, so the field must outlive the renderer.
 */
#include "field/game_field_renderer.h"

#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "field/behavior.h"
#include "field/cell_pose.h"
#include "field/chip.h"
#include "field/chip_manager.h"
#include "field/distortion_strategy.h"
#include "field/drawable.h"
#include "field/flying_effects_manager.h"
#include "field/freezing_ring_effects.h"
#include "field/game_field.h"
#include "field/hint_fx.h"
#include "field/level_context.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/custom_parameters.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"

namespace {

const char* const HOTSPOT_TABLES[2] = {"s_bluecell_hotspot_animation", "s_redcell_hotspot_animation"};
constexpr int COMBO_EFFECTS = 9;

// Accepts null, because an effect that could not be created stays null in its slot. Emitters are
// drawn at the effect's current position, so moving the effect moves all of them.
void drawEmitters(KX::ParticleFX* effect)
{
    if (!effect)
        return;
    for (KX::ParticleEmitter* emitter : effect->mParticleEmitters)
        emitter->draw(effect->mPosition);
}

// A cell animation that has not run out.
bool stillRunning(const KX::Animation& animation)
{
    return animation.mLooped || animation.mTime <= animation.mTotalTime;
}

// Writes through the sprite's vertex color pointers, so the colors stay on the sprite until the
// next call. The size check covers sprites with fewer than four vertices.
void setCornerColors(KX::Sprite& sprite, const KX::Color colors[4])
{
    for (size_t i = 0; i < 4 && i < sprite.mVertexColors.size(); ++i)
        *sprite.mVertexColors[i] = colors[i];
}

} // namespace

// These are defined here because destroying the owned KX::Animation needs its complete type, which
// the includes above provide.
GameFieldRenderer::CellHotspot::CellHotspot() = default;
GameFieldRenderer::CellHotspot::CellHotspot(CellHotspot&&) noexcept = default;
GameFieldRenderer::CellHotspot::~CellHotspot() = default;

// The sprite manager, particle system and font manager must already exist, since they are used
// without a check. Registration with the field comes last, so that the field never gets a sink
// whose members are still being built.
GameFieldRenderer::GameFieldRenderer(GameField& field) : mField(&field)
{
    KX::SpriteManager& sprites = *KX::SpriteManager::instance;
    mDrawQueue.reserve(1000);
    mPointTexts.reserve(50);
    loadCellSprites("cells_sprites");
    for (int i = 0; i < 2; ++i) {
        CellHotspot& hotspot = mCellHotspots[i];
        hotspot.mSprite = sprites.createSprite("cell_hotspot_animation_sprites", HOTSPOT_TABLES[i], "default");
        hotspot.mAnimation = std::make_unique<KX::Animation>();
        hotspot.mSprite->bindToAnimation(*hotspot.mAnimation);
        hotspot.mAnimation->load("cell_hotspot_animation_sprites", "default", HOTSPOT_TABLES[i]);
    }
    for (int k = 0; k < 3; ++k)
        mFogSprites[k] = sprites.createSprite("fog_sprites", KX::formatString("s_layer%i_png", k), "default");
    mBorderSprite = sprites.createSprite("borders_sprites", "Borders", "default");
    mBorderParameters = std::make_unique<KX::CustomParameters>();
    // mBorderRects points into these parameters, so they must stay loaded and unchanged for as
    // long as the renderer lives.
    mBorderParameters->load("Borders", "borders_sprites", "default");
    // Fatal now rather than in the first frame when the pieces are missing.
    mBorderRects = &mBorderParameters->get<std::vector<KX::Rect>>("rects");
    if (mBorderRects->size() < 17)
        KX_FATAL("The border pieces \"rects\" of \"Borders\" in \"borders_sprites\" are fewer than 17");
    mPointsFont = gUIFontManager->getFont("font_points_fnt");
    KX::ParticleSystem& particles = *KX::ParticleSystem::instance;
    for (int i = 0; i < COMBO_EFFECTS; ++i) {
        // Slot i holds the effect numbered i + 3, so slot 0 is combo3_fx and slot 8 is combo11_fx.
        // A slot may stay null, and each use checks for that.
        mComboEffects[i] = particles.createParticleFX(KX::formatString("combo%i_fx", i + 3));
        if (mComboEffects[i])
            mComboEffects[i]->mActive = false;
    }
    // Serves as the template that spawnFieldFx clones, which lets several copies run at once.
    mFieldFx = particles.createParticleFX("field_fx");
    mNoMovesFx = particles.createParticleFX("no_moves_fx");
    if (mNoMovesFx)
        mNoMovesFx->mActive = false;
    mDistortions.reserve(128);
    mExplosionDistortion = std::make_unique<DistortionFromExplosionStrategy>();
    mTorchDistortion = std::make_unique<DistortionFromTorchStrategy>();
    mFlyingEffects = std::make_unique<FlyingEffectsManager>();
    mFreezingRings = std::make_unique<FreezingRingEffects>(field);
    field.setEffects(this);
}

// Unregisters from the field first, so that no sink call can arrive while the members are being
// torn down. The managers are tested for null because either may already be gone at shutdown.
GameFieldRenderer::~GameFieldRenderer()
{
    mField->setEffects(nullptr);
    mDrawQueue.clear();
    mFlyingEffects.reset();
    mFreezingRings.reset();
    mExplosionDistortion.reset();
    mTorchDistortion.reset();
    if (KX::ParticleSystem* particles = KX::ParticleSystem::instance) {
        for (KX::ParticleFX*& effect : mComboEffects)
            if (effect)
                particles->releaseParticleFX(effect);
        if (mFieldFx)
            particles->releaseParticleFX(mFieldFx);
        if (mNoMovesFx)
            particles->releaseParticleFX(mNoMovesFx);
    }
    if (KX::SpriteManager* sprites = KX::SpriteManager::instance) {
        for (KX::Sprite* sprite : mCellSprites)
            sprites->destroySprite(sprite);
        sprites->destroySprite(mFieldSprite);
        sprites->destroySprite(mTorchCellSprite);
        sprites->destroySprite(mBorderSprite);
        for (KX::Sprite* sprite : mFogSprites)
            sprites->destroySprite(sprite);
        for (CellHotspot& hotspot : mCellHotspots) {
            // The animation writes into the sprite.
            hotspot.mAnimation.reset();
            sprites->destroySprite(hotspot.mSprite);
        }
    }
}

// Entries of "CellSprites" are stored in iteration order, and drawCell looks them up by solidity -
// 1: solidity 2 takes index 1 and solidity 3 takes index 2. Reordering the script table therefore
// changes which cell gets which picture.
void GameFieldRenderer::loadCellSprites(const std::string& scriptName)
{
    KX::SpriteManager& sprites = *KX::SpriteManager::instance;
    KX::LuaScript script;
    if (!script.load(scriptName, "default"))
        KX_FATAL("Failed to load script");
    if (!script.openTable("CellSprites"))
        KX_FATAL("Failed to open table");
    for (KX::LuaTableIterator entry(script); entry; entry.next()) {
        if (!script.openCurrentTable())
            KX_FATAL("Failed to open table");
        mCellSprites.push_back(sprites.createSpriteFromTable(script));
        script.closeTable();
    }
    // The table has to be closed before "Field" is opened, or the lookup would start inside
    // "CellSprites".
    script.closeTable();
    if (!script.openTable("Field"))
        KX_FATAL("Failed to open table");
    mFieldSprite = sprites.createSpriteFromTable(script);
    script.closeTable();
    // Must be read now, because drawCell overwrites the source rectangle for each cell it cuts
    // out. The saved corner is the fixed base for those cuts.
    const KX::Rect origin = mFieldSprite->getSrcRect();
    mFieldTexOrigin = {origin.mLeft, origin.mTop};
    mTorchCellSprite = sprites.createSprite(scriptName, "TorchCell", "default");
}

// --- Sinks ---

void GameFieldRenderer::addDrawItem(Drawable* drawable, float x, float y)
{
    // The queue keeps a raw pointer, so the drawable must live until flushDrawQueue has run. The
    // layer is copied here, and a later change to it does not affect the order of this item.
    mDrawQueue.push_back({drawable, x, y, drawable->mLayer});
}

// Life is in the time unit of update() and also sets the opacity in renderPointTexts.
void GameFieldRenderer::addPointText(std::int32_t points, float x, float y, float life)
{
    mPointTexts.push_back({points, x, y, life});
}

void GameFieldRenderer::addDistortion(const FieldDistortion& distortion)
{
    mDistortions.push_back(distortion);
}

// There is one effect per combo size, so playing the same index again moves and restarts the
// running one. An index outside 0 to 8 is ignored.
void GameFieldRenderer::playComboEffect(int index, float x, float y)
{
    if (index < 0 || index >= COMBO_EFFECTS || !mComboEffects[index])
        return;
    KX::ParticleFX& effect = *mComboEffects[index];
    effect.mPosition = {x, y};
    effect.restart();
}

void GameFieldRenderer::spawnFieldFx(float x, float y)
{
    if (!mFieldFx)
        return;
    KX::ParticleSystem& particles = *KX::ParticleSystem::instance;
    KX::ParticleFX* effect = particles.cloneParticleFX(mFieldFx);
    if (!effect)
        return;
    effect->mPosition = {x, y};
    // Group 1 is drawn after the borders and before the chips, so these effects appear beneath the
    // chips.
    particles.attachParticleFX(effect, 1);
}

void GameFieldRenderer::onNoMoves()
{
    if (mNoMovesFx)
        mNoMovesFx->restart();
    if (KX::SoundManager* sounds = gSoundManager; sounds && sounds->mEnabled)
        sounds->play("no_moves_ogg");
}

void GameFieldRenderer::spawnFlight(const KX::Vector2& from, const KX::Vector2& to)
{
    mFlyingEffects->spawn(from, to);
}

void GameFieldRenderer::spawnFlightToGoal(const KX::Vector2& from)
{
    mFlyingEffects->spawnToGoal(from);
}

void GameFieldRenderer::spawnCurvedFlight(const KX::Vector2& from, const KX::Vector2& to, float duration)
{
    mFlyingEffects->spawnCurved(from, to, duration);
}

// update() does not advance the flights, so the owner of the frame loop has to call this as well.
void GameFieldRenderer::updateFlights(float dt)
{
    mFlyingEffects->update(dt);
}

void GameFieldRenderer::addFreezingRing(const FreezingRing& ring)
{
    mFreezingRings->add(ring);
}

void GameFieldRenderer::clearFreezingRings()
{
    mFreezingRings->clear();
}

// --- Update ---

void GameFieldRenderer::update(float dt)
{
    const float period = mField->mCellHotspotPeriod;
    mHotspotClock += dt;
    for (CellHotspot& hotspot : mCellHotspots) {
        KX::Animation& animation = *hotspot.mAnimation;
        // Both hotspots share one clock. Once it passes the period, each animation is rewound and
        // started, and it already advances by dt in this same frame.
        if (mHotspotClock > period) {
            animation.mTime = 0.0f;
            animation.mPlaying = true;
        }
        if (animation.isRunning())
            animation.update(dt);
    }
    // The reset waits until after the loop, otherwise the second hotspot would miss the restart.
    // Time beyond the period is dropped, not carried over.
    if (mHotspotClock > period)
        mHotspotClock = 0.0f;

    // Layer 0 stands still while the other two drift in opposite horizontal directions, at rates
    // per unit of time: with dt 0.02, layer 1 moves by 0.15.
    mFogOffsets[1] += KX::Vector2(7.5f * dt, 0.0f);
    mFogOffsets[2] += KX::Vector2(-5.5f * dt, 2.75f * dt);

    mFreezingRings->update(dt);

    for (PointText& text : mPointTexts)
        text.mLife -= dt;
    // Expired texts go before the rest are moved. A life of exactly 0 survives one more frame, in
    // which its opacity is 0.
    std::erase_if(mPointTexts, [](const PointText& text) { return text.mLife < 0.0f; });
    for (PointText& text : mPointTexts)
        text.mY -= 16.0f * dt;

    // The smaller combos play at double speed.
    for (int i = 0; i < COMBO_EFFECTS; ++i)
        if (mComboEffects[i])
            mComboEffects[i]->update(i < COMBO_EFFECTS - 1 ? 2.0f * dt : dt);
    if (mNoMovesFx)
        mNoMovesFx->update(dt);

    updateDistortions(dt);
}

// Maps the stored number to the shared strategy object: 0 is explosion and 1 is torch. Any other
// value is fatal, so a new kind needs a branch here.
DistortionStrategy& GameFieldRenderer::strategy(const FieldDistortion& entry) const
{
    if (entry.mStrategy == 0)
        return *mExplosionDistortion;
    if (entry.mStrategy == 1)
        return *mTorchDistortion;
    KX_FATAL("Bad distortion strategy specified");
}

// Ages the entries and compacts the list in place, keeping their order. If the second of three has
// expired, the third is copied to index 1 and the list shrinks to two. kept never exceeds i, so no
// unread entry is overwritten. Torch heat is added first and so is aged in the same frame.
void GameFieldRenderer::updateDistortions(float dt)
{
    spawnTorchHeat(dt);
    size_t kept = 0;
    for (size_t i = 0; i < mDistortions.size(); ++i) {
        FieldDistortion& entry = mDistortions[i];
        entry.mRemaining -= dt;
        if (entry.mRemaining < 0.0f)
            continue;
        strategy(entry).update(entry, dt);
        mDistortions[kept++] = entry;
    }
    mDistortions.resize(kept);
}

void GameFieldRenderer::spawnTorchHeat(float dt)
{
    // v lies between 1.0 and 1.5 and is rolled anew on each call, so the wait needed below varies
    // between 0.5 and 0.75. The same v goes into the new entries.
    const float v = float(KX::rand()) * 0.5f / float(KX::RAND_MAXIMUM) + 1.0f;
    mTorchHeatClock += dt;
    if (!(mTorchHeatClock > v * 0.5f))
        return;
    mTorchHeatClock = 0.0f;
    const GameField& field = *mField;
    for (const Chip* torch : field.mTorches) {
        // The torch list is made when the level loads; its records may since have died or
        // become other chips.
        if (!torch || torch->mDestroyed || !GameField::isTorch(*torch))
            continue;
        // Shifts the heat sideways by up to one cell at random, while the height stays that of the
        // torch. Positions are in cells and become pixels below.
        const float x = torch->mPosition.x + float(KX::rand()) / float(KX::RAND_MAXIMUM);
        const float y = torch->mPosition.y;
        const float scaleX = float(KX::rand()) * 0.2f / float(KX::RAND_MAXIMUM) + 0.25f;
        const float scaleY = float(KX::rand()) * 0.2f / float(KX::RAND_MAXIMUM) + 0.25f;
        mDistortions.push_back({float(field.mCellSize) * x + float(field.mGridOffsetX),
                                float(field.mCellSize) * y + float(field.mGridOffsetY), scaleX, scaleY, v, v, 1});
    }
}

// --- Render ---

void GameFieldRenderer::render()
{
    GameField& field = *mField;
    if (!field.hasCells())
        return;
    const float visibility = field.level().fieldVisibility();
    // Kept in a member because the cell, chip and point text drawing read it, so it must be set
    // before any of them run.
    mVisibility = visibility;
    KX::ParticleSystem* particles = KX::ParticleSystem::instance;

    // One cell at a time, turning about the cell's middle; the cell size comes with the level.
    const float size = float(field.mCellSize);
    for (KX::Sprite* sprite : {mFieldSprite, mTorchCellSprite}) {
        // The comparison limits the resize to frames in which the cell size really changed.
        if (!(sprite->mSize == KX::Vector2(size, size))) {
            sprite->setSize({size, size});
            sprite->mRotCenter = {size / 2.0f, size / 2.0f};
            sprite->markDirty();
        }
    }

    renderFog();
    // Visible rows run from 1 to mGridHeight inclusive. Row 0 is not drawn, which is why drawCell
    // subtracts one from the row when it cuts the field picture.
    for (int row = 1; row <= field.mGridHeight; ++row) {
        for (int column = 0; column < field.mGridWidth; ++column) {
            const GameFieldCell& cell = *field.cell(column, row);
            drawCell({float(column) * size + float(field.mOffsetX), float(row) * size + float(field.mOffsetY)}, cell,
                     cell.mSolidity, column, row);
        }
    }
    renderBorders();
    if (particles)
        particles->renderAttached(1, visibility);
    renderChips();
    // Effect items join the queue the chips have just filled, so layers can interleave the two.
    // The items keep ownership of their drawables, and the queue is emptied before this frame goes
    // on.
    for (EffectItem& item : field.mEffectItems) {
        item.mDrawable->setAlpha(visibility);
        mDrawQueue.push_back({item.mDrawable.get(), item.mX, item.mY, item.mLayer});
    }
    flushDrawQueue();
    mFreezingRings->render(visibility);
    field.mHintFx->render();
    if (particles)
        particles->renderAttached(0, visibility);
    for (KX::ParticleFX* effect : mComboEffects)
        drawEmitters(effect);
    renderPointTexts();
    drawEmitters(mNoMovesFx);
    renderDistortions();
}

// Keeps the tint's red, green and blue and builds a new alpha for each corner from light,
// visibility and the tint's own alpha. With light 0.5, full visibility and tint alpha 255, the
// result is 127.5, cut to 127. The clamp keeps the value within the top byte before it is shifted
// there.
void GameFieldRenderer::cellColors(const KX::Color tint, const float light[4], float visibility, KX::Color out[4])
{
    // The tint's alpha fades the cell in while it appears or is raised.
    const float appear = float(tint.alpha()) / 255.0f;
    for (int k = 0; k < 4; ++k) {
        const auto alpha = std::uint32_t(std::clamp(light[k] * visibility * appear, 0.0f, 1.0f) * 255.0f);
        out[k] = KX::Color((tint.mValue & 0x00FFFFFFu) | (alpha << 24));
    }
}

// Solidity selects the picture: 1 is cut from the large field sprite, 2 and 3 use a hotspot or
// their own sprite, and higher values get none. Zero and below draw nothing at all. The torch
// overlay comes last and does not depend on a picture having been found.
void GameFieldRenderer::drawCell(const KX::Vector2& pixel, const GameFieldCell& cell, int solidity, int column, int row)
{
    if (solidity < 0)
        return;
    const GameField& field = *mField;
    const bool running = cell.mAnimation && stillRunning(*cell.mAnimation);
    float light[4];
    field.cellLight(float(column), float(row), light);
    // A single lit corner is enough to draw the cell, and the dark corners then fade out through
    // their alpha.
    if ((light[0] == 0.0f && light[1] == 0.0f && light[2] == 0.0f && light[3] == 0.0f) || solidity == 0)
        return;
    // Leaves out the overlay as well as the picture.
    if (cell.mChip && cell.mChip->mHasTorch)
        return;
    const CellPose pose = cellPose(field, cell);
    KX::Color colors[4];
    cellColors(pose.mColor, light, mVisibility, colors);
    const float size = float(field.mCellSize);

    // The hotspot keeps what its animation gives it but its place.
    KX::Sprite* picture = nullptr;
    bool posed = true;
    if (solidity == 1) {
        // Takes the piece of the field picture that belongs to this place, so neighbouring cells
        // join up. With size 48 and origin 0, column 3 in row 2 starts at u 144, v 48. Truncation
        // keeps the cut on whole texels.
        const float u = std::trunc(float(column) * size + mFieldTexOrigin.x);
        const float v = std::trunc(float(row - 1) * size + mFieldTexOrigin.y);
        picture = mFieldSprite;
        picture->setSrcRect(0, KX::Rect(u, v, u + size, v + size), true);
    } else if (solidity <= 3) {
        CellHotspot& hotspot = mCellHotspots[solidity - 2];
        // A cell with its own running animation keeps its ordinary sprite, because the hotspot
        // ignores the pose and the cell's movement would be lost.
        if (!running && hotspot.mAnimation->isRunning()) {
            picture = hotspot.mSprite;
            picture->setPosition(pixel);
            posed = false;
        } else if (size_t(solidity - 1) < mCellSprites.size()) {
            // A solidity without a picture of its own draws none.
            picture = mCellSprites[size_t(solidity - 1)];
        }
    }
    if (picture) {
        // The sprites are shared between cells, so place, scale and angle must be set anew before
        // each draw or the previous cell's pose would show.
        if (posed) {
            picture->setPosition(pose.mPosition);
            picture->setScale(pose.mScale);
            picture->setAngle(pose.mAngle);
        }
        setCornerColors(*picture, colors);
        picture->draw();
    }

    // The torch map is stored row by row and includes row 0. The bounds check also covers an empty
    // map.
    const size_t at = size_t(column) + size_t(row) * field.mGridWidth;
    if (at < field.mTorchMap.size() && field.mTorchMap[at] != 0) {
        KX::Sprite& overlay = *mTorchCellSprite;
        overlay.setPosition(pose.mPosition);
        overlay.setScale(pose.mScale);
        overlay.setAngle(pose.mAngle);
        setCornerColors(overlay, colors);
        overlay.draw();
    }
}

void GameFieldRenderer::renderChips()
{
    GameField& field = *mField;
    const int size = field.mCellSize;
    const int half = size / 2;
    for (const auto& owned : field.mChipManager->mChips) {
        Chip& chip = *owned;
        if (chip.mDestroyed)
            continue;
        // Truncation gives the cell that holds the chip. A chip above or left of the grid has a
        // negative position and takes its light from row or column 0.
        const int column = std::max(int(chip.mPosition.x), 0);
        const int row = std::max(int(chip.mPosition.y), 0);
        // The position marks the chip's middle in cells, so half a cell is taken off to get the
        // corner. With size 48, position 2.5 and offset 100, the result is 120 + 100 - 24 = 196.
        const int x = int(float(size) * chip.mPosition.x) + field.mOffsetX - half;
        const int y = int(float(size) * chip.mPosition.y) + field.mOffsetY - half;
        field.cellLight(float(column), float(row), chip.mCornerLight);
        const float* light = chip.mCornerLight;
        // Chips in total darkness are not drawn.
        if (light[0] == 0.0f && light[1] == 0.0f && light[2] == 0.0f && light[3] == 0.0f)
            continue;
        // The shake is also in cells and moves only the drawn place; the light was looked up from
        // the unshaken position.
        const int drawX = int(float(x) + float(size) * chip.mShakeOffset.x);
        const int drawY = int(float(y) + float(size) * chip.mShakeOffset.y);
        // With mDrawBehaviors off, only the base behavior is drawn, and a chip without one shows
        // nothing.
        if (field.mDrawBehaviors)
            chip.mBehaviors.render(*this, field, chip, drawX, drawY, mVisibility);
        else if (Behavior* base = chip.mBehaviors.base())
            base->render(*this, field, chip, drawX, drawY, mVisibility);
    }
}

void GameFieldRenderer::flushDrawQueue()
{
    // Lower layers are drawn first. The stable sort keeps insertion order within a layer, so chips
    // and effects that share one do not swap places from frame to frame.
    std::stable_sort(mDrawQueue.begin(), mDrawQueue.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.mZ < b.mZ; });
    for (const DrawItem& item : mDrawQueue)
        item.mDrawable->render(int(item.mX), int(item.mY));
    // Clearing drops the raw pointers before their owners can go away, and keeps the reserved
    // capacity for the next frame.
    mDrawQueue.clear();
}

void GameFieldRenderer::renderPointTexts()
{
    if (!mPointsFont)
        return;
    KX::UIFont& font = *mPointsFont;
    const KX::Rect screen(0.0f, 0.0f, 1024.0f, 768.0f);
    for (const PointText& text : mPointTexts) {
        // Life doubles as opacity: at full visibility a text with life 2 stays opaque until life
        // falls below 1, then fades out evenly, and is at a quarter when 0.25 is left.
        font.mColor = KX::Color(1.0f, 1.0f, 1.0f, std::clamp(mVisibility * text.mLife, 0.0f, 1.0f));
        const std::string line = text.mPoints == -1 ? std::string() : KX::formatString("+ %i", text.mPoints);
        font.drawString(screen, {text.mX, text.mY}, line, 0, -1.0f, 1.0f, false, {0.0f, 0.0f});
    }
}

void GameFieldRenderer::renderDistortions()
{
    KX::RenderSystem* renderSystem = KX::RenderSystem::instance;
    // An empty list skips the whole pass. Without pixel shaders nothing is drawn, but
    // updateDistortions still expires the entries, so the list does not grow without end.
    if (!renderSystem || !renderSystem->mPixelShaderSupported || mDistortions.empty())
        return;
    renderSystem->beginNormalMapPass();
    for (const FieldDistortion& entry : mDistortions)
        strategy(entry).render(entry, mDistortionFactor);
    renderSystem->endNormalMapPass();
}
