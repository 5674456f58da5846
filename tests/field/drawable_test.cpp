/*
 * Checks how drawables behave when created, shown, hidden, updated, copied and destroyed, for
 * still sprites, animated sprites and particle effects. Each test gets its drawables from
 * createDrawable or clone, sets their state, advances them with update and then reads either their
 * members or the vertices captured during render. The order of calls matters: setVisible only sets
 * the state, and it is the next render that acts on a change from hidden to shown. Sprite and
 * effect counts taken from the shared managers show that every copy owns what it draws and gives
 * it back when deleted.
 */
#include "field_fixture.h"

#include "animation/animation.h"
#include "field/drawable.h"
#include "field/particle_fx_drawable.h"
#include "field/script_cache.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "field/sprite_drawable.h"
#include "render/sprite.h"

namespace {

class DrawableTest : public FieldTest {
protected:
    // Always uses layer 3 and the chips_sprites script, so tests differ only in kind and table.
    // The result is null for an unknown kind.
    std::unique_ptr<Drawable> make(const std::string& kind, const std::string& table)
    {
        return createDrawable(kind, 3, "chips_sprites", table, mScripts);
    }

    // The alpha of the vertex drawn at the point.
    static int alphaAt(const std::vector<KX::Vertex>& vertices, float x, float y)
    {
        // Exact float comparison works because the tests draw at small whole coordinates, which a
        // float holds exactly.
        for (const KX::Vertex& vertex : vertices)
            if (vertex.x == x && vertex.y == y)
                return int(vertex.color >> 24);
        ADD_FAILURE() << "no vertex at " << x << ", " << y;
        // No alpha byte can equal -1, so the caller's own check fails as well.
        return -1;
    }

    ScriptCache mScripts;
};

TEST_F(DrawableTest, SpritesDrawTheirCornerAlphasTimesTheirAlpha)
{
    std::unique_ptr<Drawable> drawable = make("Sprite", "chip_R");
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->mLayer, 3);
    EXPECT_TRUE(drawable->isAlive());
    drawable->setCornerAlphas(1.0f, 0.5f, 0.0f, 1.0f);
    drawable->setAlpha(0.5f);
    const auto vertices = drawn([&] { drawable->render(100, 200); });
    ASSERT_EQ(vertices.size(), 4u);
    // The corners run top left, top right, bottom left, bottom right, and the product is cut to a
    // whole number: 1.0 * 0.5 * 255 = 127.5 gives 127, and 0.5 * 0.5 * 255 = 63.75 gives 63.
    EXPECT_EQ(alphaAt(vertices, 100, 200), 127);
    EXPECT_EQ(alphaAt(vertices, 110, 200), 63);
    EXPECT_EQ(alphaAt(vertices, 100, 210), 0);
    EXPECT_EQ(alphaAt(vertices, 110, 210), 127);

    // Alpha is clamped to 1, so the checks below see the corner alphas alone.
    drawable->setAlpha(3.0f);
    EXPECT_FLOAT_EQ(drawable->mAlpha, 1.0f);
    // A chip entering from the spawn row is drawn clipped.
    drawable->mClipped = true;
    drawable->mClipRect = KX::Rect(0, 205, 1024, 333);
    const auto clipped = drawn([&] { drawable->render(100, 200); });
    // The clip moves the top edge from 200 to 205, but the corner keeps its full alpha; blending
    // halfway towards the 0 below it would give 127.
    EXPECT_EQ(alphaAt(clipped, 100, 205), 255);
    EXPECT_EQ(alphaAt(clipped, 110, 210), 255);
    drawable->mClipped = false;
    EXPECT_EQ(alphaAt(drawn([&] { drawable->render(100, 200); }), 110, 200), 127);
}

TEST_F(DrawableTest, AnimationsRestartWhenShownOnlyIfAskedTo)
{
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "restarts" : "runs on");
        std::unique_ptr<Drawable> owned = make("AnimSprite", "shine_G");
        auto& drawable = dynamic_cast<AnimSpriteDrawable&>(*owned);
        drawable.setRestartOnShow(restart);
        KX::Animation& animation = *drawable.mAnimation;
        EXPECT_TRUE(animation.mLooped);
        EXPECT_TRUE(animation.mPlaying);
        drawable.setVisible(true);
        // The animation already plays before it is first drawn, so this brings it to 0.5. The
        // render then notices the appearance and rewinds it only in the restarting case.
        drawable.update(0.5f);
        drawable.render(0, 0);
        EXPECT_FLOAT_EQ(animation.mTime, restart ? 0.0f : 0.5f) << "appeared";
        drawable.update(0.5f);
        // The sprite turns 90 degrees a second: the restarted animation stands at 0.5 s, hence 45,
        // and the other at 1.0 s, hence 90.
        EXPECT_FLOAT_EQ(drawable.mSprite->mAngle, restart ? 45.0f : 90.0f);
        drawable.setVisible(true);
        drawable.render(0, 0);
        EXPECT_FLOAT_EQ(animation.mTime, restart ? 0.5f : 1.0f) << "stayed visible";

        drawable.setVisible(false);
        drawable.render(0, 0);
        EXPECT_EQ(animation.mPlaying, !restart) << "a hidden restarting animation waits";
        drawable.setVisible(true);
        drawable.render(0, 0);
        EXPECT_TRUE(animation.mPlaying);
        if (restart) {
            EXPECT_FLOAT_EQ(animation.mTime, 0.0f);
            // The restart must also put the first frame on the sprite; resetting the time alone
            // would leave it at 45 degrees until the next update.
            EXPECT_FLOAT_EQ(drawable.mSprite->mAngle, 0.0f) << "from its first frame";
        }
    }
}

TEST_F(DrawableTest, CopiesHaveTheirOwnSpritesAndAnimations)
{
    std::unique_ptr<Drawable> owned = make("AnimSprite", "shine_B");
    auto& original = dynamic_cast<AnimSpriteDrawable&>(*owned);
    original.setRestartOnShow(false);
    original.setVisible(true);
    original.setAlpha(0.25f);
    original.update(0.5f);
    const size_t sprites = mSprites->spriteCount();

    std::unique_ptr<Drawable> copied = original.clone();
    auto& copy = dynamic_cast<AnimSpriteDrawable&>(*copied);
    EXPECT_EQ(mSprites->spriteCount(), sprites + 1);
    EXPECT_NE(copy.mSprite, original.mSprite);
    EXPECT_EQ(copy.mLayer, 3);
    // The restart setting and the layer are copied, while visibility and alpha go back to hidden
    // and opaque.
    EXPECT_FALSE(copy.mRestartOnShow);
    EXPECT_FALSE(copy.mVisible);
    EXPECT_FLOAT_EQ(copy.mAlpha, 1.0f);
    EXPECT_TRUE(copy.mAnimation->mLooped);
    copy.update(0.5f);
    // The copy takes over the original's animation time: 0.5 s plus its own 0.5 s is 1.0 s, or 90
    // degrees.
    EXPECT_FLOAT_EQ(copy.mSprite->mAngle, 90.0f);
    EXPECT_FLOAT_EQ(original.mSprite->mAngle, 45.0f) << "the copy's animation moves its own sprite";

    // The source is a temporary that dies at the end of this statement, so the clone cannot rely
    // on its sprite.
    std::unique_ptr<Drawable> plain = make("Sprite", "chip_B")->clone();
    EXPECT_NE(dynamic_cast<SpriteDrawable*>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<AnimSpriteDrawable*>(plain.get()), nullptr);
    // Each drawable gives back the sprite it owns.
    copied.reset();
    plain.reset();
    EXPECT_EQ(mSprites->spriteCount(), sprites);
}

TEST_F(DrawableTest, ACopiedEffectIsMadeOnFirstUse)
{
    auto effect = [this] { return createDrawable("ParticleFX", 3, "glow_fx", "a table name is not used", mScripts); };
    std::unique_ptr<Drawable> original = effect();
    auto& prototype = dynamic_cast<ParticleFXDrawable&>(*original);
    ASSERT_NE(prototype.mEffect, nullptr) << "made at once";
    EXPECT_EQ(prototype.mEffectName, "glow_fx");

    struct Use {
        const char* name;
        void (*use)(Drawable&);
    };
    // Each entry is a separate way to trigger the making of the effect, and gets a fresh copy so
    // that no earlier use has already made it.
    const Use uses[] = {
        {"drawn", [](Drawable& d) { d.render(0, 0); }},
        {"updated while visible",
         [](Drawable& d) {
             d.update(0.1f); // hidden: nothing yet
             EXPECT_EQ(dynamic_cast<ParticleFXDrawable&>(d).mEffect, nullptr);
             d.setVisible(true);
             d.update(0.1f);
         }},
        {"asked whether alive", [](Drawable& d) { EXPECT_TRUE(d.isAlive()); }},
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.name);
        std::unique_ptr<Drawable> copied = effect()->clone();
        auto& copy = dynamic_cast<ParticleFXDrawable&>(*copied);
        EXPECT_EQ(copy.mEffect, nullptr);
        EXPECT_EQ(copy.mLayer, 3);
        use.use(copy);
        EXPECT_NE(copy.mEffect, nullptr);
        // The prototype is still alive and holds its effect, so the pool cannot hand that one out
        // again.
        EXPECT_NE(copy.mEffect, prototype.mEffect);
    }
    // Deleting a drawable gives its effect back for reuse.
    const size_t released = mParticles->releasedCount();
    // Read after the loop, whose deleted drawables gave effects back too, so the one added below
    // is the prototype's.
    original.reset();
    EXPECT_EQ(mParticles->releasedCount(), released + 1);
}

TEST_F(DrawableTest, AnEffectRestartsWhenItAppearsAndDrawsWhereItIsPut)
{
    std::unique_ptr<Drawable> owned = createDrawable("ParticleFX", 2, "glow_fx", "", mScripts);
    auto& drawable = dynamic_cast<ParticleFXDrawable&>(*owned);
    drawable.setRestartOnShow(false); // effects restart all the same
    KX::ParticleEmitter& emitter = *drawable.mEffect->mParticleEmitters.at(0);
    drawable.setVisible(true);
    // This render uses up the first appearance; without it the restart would come later and wipe
    // out the 0.3 s.
    drawable.render(0, 0);
    drawable.update(0.3f);
    EXPECT_FLOAT_EQ(emitter.time(), 0.3f);
    drawable.setVisible(true);
    drawable.setAlpha(0.5f);
    const auto vertices = drawn([&] { drawable.render(100, 200); });
    EXPECT_FLOAT_EQ(emitter.time(), 0.3f) << "still visible: no restart";
    EXPECT_EQ(drawable.mEffect->mPosition, KX::Vector2(100, 200));
    EXPECT_FLOAT_EQ(emitter.alpha(), 0.5f);
    ASSERT_FALSE(vertices.empty());
    for (const KX::Vertex& vertex : vertices) {
        EXPECT_NEAR(vertex.x, 100.0f, 8.0f);
        EXPECT_NEAR(vertex.y, 200.0f, 8.0f);
    }

    drawable.setVisible(false);
    drawable.render(0, 0);
    drawable.update(0.3f);
    EXPECT_FLOAT_EQ(emitter.time(), 0.3f) << "hidden effects stand still";
    drawable.setVisible(true);
    drawable.render(0, 0);
    EXPECT_FLOAT_EQ(emitter.time(), 0.0f) << "appeared again";
    EXPECT_TRUE(drawable.isAlive());
}

TEST_F(DrawableTest, ABurstIsAliveUntilItIsOver)
{
    std::unique_ptr<Drawable> burst = createDrawable("ParticleFX", 5, "burst_fx", "", mScripts)->clone();
    // A hidden effect does not advance, so the burst would never end without this.
    burst->setVisible(true);
    EXPECT_TRUE(burst->isAlive());
    // At most 30 * 0.05 = 1.5 s are played, so an endless burst fails the check below instead of
    // hanging the test.
    for (int frame = 0; frame < 30 && burst->isAlive(); ++frame)
        burst->update(0.05f);
    EXPECT_FALSE(burst->isAlive());
}

TEST_F(DrawableTest, WithoutRoomInThePoolAnEffectIsNothing)
{
    // The effect file is read while there is room; then the pool is full.
    std::unique_ptr<Drawable> first = createDrawable("ParticleFX", 5, "burst_fx", "", mScripts);
    mParticles->pool().setEnabled(false);
    std::unique_ptr<Drawable> owned = createDrawable("ParticleFX", 5, "burst_fx", "", mScripts);
    auto& drawable = dynamic_cast<ParticleFXDrawable&>(*owned);
    EXPECT_EQ(drawable.mEffect, nullptr);
    drawable.setVisible(true);
    EXPECT_TRUE(drawn([&] { drawable.render(10, 10); }).empty());
    drawable.update(0.1f);
    EXPECT_FALSE(drawable.isAlive()) << "so a field effect of it is dropped";
    // A copy tries to make its effect when asked whether it is alive, and with the pool still
    // disabled it gets none.
    std::unique_ptr<Drawable> copy = drawable.clone();
    EXPECT_FALSE(copy->isAlive());
    EXPECT_EQ(drawable.mEffect, nullptr);
}

TEST_F(DrawableTest, UnknownKindsAreNoneAndMissingTablesFatal)
{
    // Kinds are matched with their case; the table exists, so only the kind can be the reason for
    // null.
    EXPECT_EQ(make("sprite", "chip_R"), nullptr);
    EXPECT_EQ(make("", "chip_R"), nullptr);
    answerFatalWithCancel();
    // The fatal exit happens in a child process, so the test goes on to the next case. The pattern
    // skips the folder and pins the source file that reported the error.
    EXPECT_EXIT(make("Sprite", "no_such_table"), ::testing::ExitedWithCode(255),
                "Description:\n  \n\nFile:\n  [^\n]*drawable\\.cpp");
    EXPECT_EXIT(make("AnimSprite", "no_such_table"), ::testing::ExitedWithCode(255),
                "Description:\n  \n\nFile:\n  [^\n]*drawable\\.cpp");
    // A missing script is reported by the cache, before any table is looked up.
    EXPECT_EXIT(createDrawable("Sprite", 1, "no_such_script", "chip_R", mScripts), ::testing::ExitedWithCode(255),
                "Description:\n  \n\nFile:\n  [^\n]*script_cache\\.cpp");
}

} // namespace
