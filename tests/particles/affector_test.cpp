/*
 * Applies particle affectors to a single particle and compares its position or angle with values
 * worked out by hand. OneParticle puts the affector in an emitter with one slot, revives that slot
 * and starts the affector on it. The tests then step the affector directly, so the emitter's own
 * update plays no part in the results. The last test clones affectors through the factory and
 * compares their XML.
 */
#include <cmath>
#include <string>
#include <vector>

#include "archives/xml_oarchive.h"
#include "particle_fixture.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"

using KX::Vector2;
using AffectorTest = ParticleTest;

namespace {

constexpr float PI = 3.1415927f;

// One live particle at `start` in an emitter of one slot, started by the affector.
class OneParticle {
public:
    // The affector is added before init() so that the emitter is set up with it. The particle gets
    // its position and angle before initParticle(0), since an affector may build on them, as the
    // sprite rotation adds to the starting angle.
    OneParticle(KX::ParticleAffector* affector, Vector2 start, float angle = 0.0f)
    {
        mEmitter.mMaxParticlesCount = 1;
        mEmitter.mParticleAffectors.push_back(affector);
        mEmitter.init();
        KX::Particle& p = particle();
        p.mDead = 0;
        p.mLife = 100.0f;
        p.mPosition = start;
        p.mAngle = angle;
        affector->initParticle(0);
        mAffector = affector;
    }

    KX::Particle& particle() { return mEmitter.particles()[0]; }
    void step(float dt) { mAffector->update(dt); }
    void moveTo(Vector2 at)
    {
        particle().mPosition = at;
        step(0.1f);
    }

    KX::ParticleEmitter mEmitter;

private:
    KX::ParticleAffector* mAffector = nullptr;
};

template <class T>
T* make()
{
    return KX::constructObject<T>();
}

} // namespace

TEST_F(AffectorTest, GravityFallsAlongItsDirection)
{
    auto* gravity = make<KX::ParticleGravityAffector>();
    gravity->mForce = constant(10.0f);
    OneParticle one(gravity, Vector2(0, 0));
    // Half of 10 * 0.5 * 0.5 is 1.25. The second step adds 5 * 0.5 + 1.25 = 3.75, so two steps of
    // 0.5 match one of 1.0.
    one.step(0.5f);
    EXPECT_FLOAT_EQ(one.particle().mPosition.y, 1.25f); // speed 5 now
    one.step(0.5f);
    EXPECT_FLOAT_EQ(one.particle().mPosition.y, 5.0f); // 3.75 more, speed 10
    EXPECT_EQ(one.particle().mPosition.x, 0.0f);

    auto* doubled = make<KX::ParticleGravityAffector>();
    doubled->mForce = constant(10.0f);
    doubled->mDirection = Vector2(0, 2); // not normalised: twice as far
    OneParticle two(doubled, Vector2(0, 0));
    two.step(0.5f);
    EXPECT_FLOAT_EQ(two.particle().mPosition.y, 2.5f);
}

TEST_F(AffectorTest, RotationsTurnPositionsAndSprites)
{
    auto* rotate = make<KX::ParticleRotateAffector>();
    rotate->mInitialAngleVelocity = constant(PI);
    // Equal limits take the randomness out of the coefficient. PI radians a second for half a
    // second is a quarter turn, from (10, 0) to (0, 10).
    rotate->mInitialRotateCoeffMin = rotate->mInitialRotateCoeffMax = 1.0f;
    OneParticle turned(rotate, Vector2(10, 0));
    turned.step(0.5f);
    EXPECT_NEAR(turned.particle().mPosition.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.particle().mPosition.y, 10.0f, 1e-5f);

    // With world coordinates the turn is about the emitter and effect position.
    auto* aboutPoint = make<KX::ParticleRotateAffector>();
    aboutPoint->mInitialAngleVelocity = constant(PI);
    aboutPoint->mInitialRotateCoeffMin = aboutPoint->mInitialRotateCoeffMax = 1.0f;
    OneParticle global(aboutPoint, Vector2(0, 0));
    global.mEmitter.mGlobalCoords = true;
    global.mEmitter.mPosition = Vector2(100, 100);
    global.particle().mPosition = Vector2(110, 100);
    // The constructor ran this in local coordinates, so it is run again once the centre and the
    // position have changed. Half a turn about (100, 100) then takes x from 110 to 90.
    aboutPoint->initParticle(0);
    global.step(1.0f);
    EXPECT_NEAR(global.particle().mPosition.x, 90.0f, 1e-4f);
    EXPECT_NEAR(global.particle().mPosition.y, 100.0f, 1e-4f);

    auto* spin = make<KX::ParticleRotateSpriteAffector>();
    spin->mInitialMinAngle = spin->mInitialMaxAngle = 45.0f;
    spin->mInitialRotateCoeffMin = spin->mInitialRotateCoeffMax = 2.0f;
    // 30 a second times the coefficient 2 is 60, so half a second adds 30 to 55. These angles are
    // in degrees, while the rotation of positions above uses radians.
    spin->mInitialAngleVelocity = constant(30.0f);
    OneParticle spun(spin, Vector2(0, 0), 10.0f);
    EXPECT_FLOAT_EQ(spun.particle().mAngle, 55.0f); // added to the angle it had
    spun.step(0.5f);
    EXPECT_FLOAT_EQ(spun.particle().mAngle, 85.0f);
    EXPECT_EQ(spun.particle().mPosition, Vector2(0, 0));
}

TEST_F(AffectorTest, AutoRotateFollowsTheMotion)
{
    // Each angle is the direction of the last move plus 30: going from (1, 0) to (1, 1) points
    // along y, so 90 + 30 = 120. The starting angle of 5 is replaced, not added to. The final move
    // of 0.0003 is too short to give a direction, so the angle stays at 300 and does not become
    // 30.
    const struct {
        Vector2 to;
        float angle;
    } moves[] = {{{1, 0}, 30.0f}, {{1, 1}, 120.0f}, {{0, 1}, 210.0f}, {{0, 0}, 300.0f}, {{0.0003f, 0}, 300.0f}};
    auto* autoRotate = make<KX::ParticleAutoRotateAffector>();
    autoRotate->mDiffAngle = 30.0f;
    OneParticle one(autoRotate, Vector2(0, 0), 5.0f);
    for (const auto& m : moves) {
        one.moveTo(m.to);
        EXPECT_NEAR(one.particle().mAngle, m.angle, 1e-3f) << m.to.x << ", " << m.to.y;
    }
}

TEST_F(AffectorTest, PointsLinesAndGraphs)
{
    // No force: nothing moves, not even a particle on the point itself.
    for (Vector2 start : {Vector2(3, 4), Vector2(0, 0)}) {
        // At (0, 0) the particle is on the point, so there is no direction to normalise; a NaN
        // from that would fail the comparison even with zero force.
        auto* still = make<KX::ParticleGravityPointAffector>();
        still->mForce = constant(0.0f);
        OneParticle one(still, start);
        for (int i = 0; i < 5; ++i)
            one.step(0.25f);
        EXPECT_EQ(one.particle().mPosition, start);
    }
    // A force pulls towards the point (the emitter's origin), a negative one pushes away.
    for (float force : {10.0f, -10.0f}) {
        auto* pull = make<KX::ParticleGravityPointAffector>();
        pull->mForce = constant(force);
        OneParticle one(pull, Vector2(30, 40));
        one.step(0.5f);
        const float distance = one.particle().mPosition.length();
        // Half of force * 0.5 * 0.5 is force * 0.125: 10 brings the distance from 50 to 48.75 and
        // -10 takes it to 51.25.
        EXPECT_NEAR(distance, 50.0f - force * 0.125f, 1e-3f) << force;
    }

    // A direction between (-1, 0) and (1, 0) is horizontal for every draw.
    auto* linear = make<KX::ParticleLinearMovementAffector>();
    linear->mInitialDirection.mMinVal = Vector2(-1, 0);
    linear->mInitialDirection.mMaxVal = Vector2(1, 0);
    linear->mInitialVelocity = constant(20.0f);
    OneParticle line(linear, Vector2(0, 0));
    for (int i = 0; i < 50; ++i) {
        line.particle().mPosition = Vector2(0, 0);
        // Starting the particle again draws a new direction; at speed 20, half a second covers at
        // most 10.
        linear->initParticle(0);
        line.step(0.5f);
        EXPECT_EQ(line.particle().mPosition.y, 0.0f);
        EXPECT_LE(std::fabs(line.particle().mPosition.x), 10.0f);
    }

    // An angle of 90 degrees and a speed of 10 move a particle of angle 0 straight down.
    auto* graph = make<KX::ParticleGraphicMoveAffector>();
    graph->mAngleGraphic = constant(90.0f);
    graph->mVelocityGraphic = constant(10.0f);
    OneParticle moved(graph, Vector2(0, 0));
    moved.step(0.5f);
    EXPECT_NEAR(moved.particle().mPosition.x, 0.0f, 1e-5f);
    EXPECT_NEAR(moved.particle().mPosition.y, 5.0f, 1e-5f);
    EXPECT_EQ(moved.particle().mAngle, 0.0f);
}

TEST_F(AffectorTest, ClonesKeepEveryMember)
{
    auto* gravity = make<KX::ParticleGravityAffector>();
    gravity->mForce = ramp(1.0f, 7.0f);
    gravity->mDirection = Vector2(2, 3);
    auto* rotate = make<KX::ParticleRotateAffector>();
    rotate->mInitialRotateCoeffMin = 0.25f;
    auto* spin = make<KX::ParticleRotateSpriteAffector>();
    spin->mInitialMaxAngle = 90.0f;
    auto* point = make<KX::ParticleGravityPointAffector>();
    point->mMaxVelocity = 8.0f;
    auto* autoRotate = make<KX::ParticleAutoRotateAffector>();
    autoRotate->mDiffAngle = 12.0f;
    auto* linear = make<KX::ParticleLinearMovementAffector>();
    linear->mInitialDirection.mMaxVal = Vector2(4, 5);
    auto* graph = make<KX::ParticleGraphicMoveAffector>();
    graph->mVelocityGraphic = ramp(0.0f, 3.0f);

    for (KX::ParticleAffector* source :
         std::vector<KX::ParticleAffector*>{gravity, rotate, spin, point, autoRotate, linear, graph}) {
        KX::ParticleAffector* copy = mFactory.clone<KX::ParticleAffector>(*source);
        ASSERT_NE(copy, nullptr);
        // Comparing the archived text covers the members the class writes without listing them
        // here. Both archives use the same element name, so that a difference can come only from
        // the objects.
        KX::XmlOArchive sourceText;
        sourceText & KX::nvp("a", *source);
        KX::XmlOArchive copyText;
        copyText & KX::nvp("a", *copy);
        EXPECT_EQ(copyText.text(), sourceText.text()) << source->className();
        KX::destroyObject(copy);
        KX::destroyObject(source);
    }
}
