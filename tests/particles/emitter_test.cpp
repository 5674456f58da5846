/*
 * Drives particle emitters step by step with fixed time steps and checks what comes out: where
 * particles are born, how many, how they age, when emission stops and what a clone carries over.
 * Most tests set an emitter's members, let prepare() build the records and drop the one the
 * restart marks live, then call update() and read the records back. The randomness is pinned by
 * reseeding the shared generator, so expected positions can be worked out from two known draws.
 * Expected counts follow from elapsed time divided by the interval between particles.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "particle_fixture.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"

using KX::Color;
using KX::Vector2;
using EmitterTest = ParticleTest;

namespace {

// The first two draws of the sequence from seed 1.
const float U1 = 41.0f / 32767.0f;
// As fractions, the draws are about 0.00125 and 0.5636. They differ enough that swapping them in a
// shape's formula would show in the expected position.
const float U2 = 18467.0f / 32767.0f;

// Counts from the records themselves, which gives the tests a figure to hold against the emitter's
// own liveCount(). With a capacity of 0 the loop never touches the record array, which may be
// null.
int live(const KX::ParticleEmitter& emitter)
{
    int n = 0;
    for (int i = 0; i < emitter.capacity(); ++i)
        n += emitter.particles()[i].mDead ? 0 : 1;
    return n;
}

// An emitter with `slots` slots, `rate` particles a second, particles that live `life` seconds;
// the record that the restart marks live is dropped already.
void prepare(KX::ParticleEmitter& emitter, int slots, float rate, float life = 10.0f)
{
    // The members have to be set before init(), which sizes the records from the slot count. The
    // closing update of zero seconds adds no owed time, so each test starts from an empty emitter.
    emitter.mMaxParticlesCount = slots;
    emitter.mEmitRate = KX::TimedValueInterval<float>(rate, rate);
    emitter.mInitialLifeTime = KX::TimedValueInterval<float>(life, life);
    emitter.init();
    emitter.update(0.0f);
}

} // namespace

TEST_F(EmitterTest, ShapesPlaceNewParticlesFromTheRandomSequence)
{
    auto box = std::make_unique<KX::ParticleBoxEmitter>();
    box->mRect = KX::Rect(2, 4, 12, 24);
    auto turnedBox = std::make_unique<KX::ParticleBoxEmitter>();
    // The box has no height, so after the turn only u1 matters: 10 * 0.00125 puts the particle
    // about 0.0125 along the vertical segment.
    turnedBox->mRect = KX::Rect(0, 0, 10, 0);
    turnedBox->mRectAngle = 90;
    auto quad = std::make_unique<KX::ParticleQuadEmitter>();
    quad->mPointLeftTop = Vector2(0, 0);
    quad->mPointLeftBottom = Vector2(0, 10);
    quad->mPointRightTop = Vector2(10, 0);
    quad->mPointRightBottom = Vector2(10, 10);
    auto flatQuad = std::make_unique<KX::ParticleQuadEmitter>(); // all corners at the origin
    auto circle = std::make_unique<KX::ParticleCircleEmitter>();
    circle->mRadius = 10;
    auto point = std::make_unique<KX::ParticlePointEmitter>();
    auto base = std::make_unique<KX::ParticleEmitter>();

    // The angle is about 0.0079 radians and the radius 10 * 0.5636, so the circle's particle lands
    // near (5.636, 0.044).
    const float angle = U1 * 6.2831853f;
    const struct {
        const char* what;
        KX::ParticleEmitter* emitter;
        Vector2 expected;
    } cases[] = {
        {"box", box.get(), Vector2(2 + 10 * U1, 4 + 20 * U2)},
        {"box turned 90 degrees: on the segment (0, 0) to (0, 10)", turnedBox.get(), Vector2(0, 10 * U1)},
        {"quad: the line across at u1 meets the line down at u2", quad.get(), Vector2(10 * U1, 10 - 10 * U2)},
        {"quad of one point", flatQuad.get(), Vector2(0, 0)},
        {"circle: angle from u1, radius from u2", circle.get(), Vector2(std::cos(angle) * 10 * U2, std::sin(angle) * 10 * U2)},
        {"point", point.get(), Vector2(0, 0)},
        {"base: where the emitter is", base.get(), Vector2(7, -3)},
    };
    for (const auto& c : cases) {
        // A position away from the origin shows which shapes use it: only the base emitter's
        // expected point includes (7, -3), the others are given without it.
        c.emitter->mPosition = Vector2(7, -3);
        prepare(*c.emitter, 1, 100.0f);
        // Seeding comes after prepare(), right before the step that spawns, so that nothing drawn
        // during set-up can shift the two values the shape receives.
        KX::srand(1);
        c.emitter->update(0.015f); // owes 1.5 particles: one is due
        ASSERT_EQ(live(*c.emitter), 1) << c.what;
        const Vector2 at = c.emitter->particles()[0].mPosition;
        EXPECT_NEAR(at.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(at.y, c.expected.y, 1e-4f) << c.what;
    }
}

// Each case starts with nothing owed and takes a single step. At rate 8 the interval is 0.125 s,
// so 0.4 s pays for three particles (0.375 s) and leaves 0.025 s. In the last case 0.125 s holds
// eight intervals of 1/64 s; three particles fill the slots, yet one interval stays owed, not the
// five that found no slot.
TEST_F(EmitterTest, EmissionIsOwedTimeAgainstTheRate)
{
    const struct {
        const char* what;
        int slots;
        float rate;
        float step;
        int spawned;
        float owed;
    } cases[] = {
        {"rate 10 for 0.55 s: five particles, 0.05 s owed", 20, 10.0f, 0.55f, 5, 0.05f},
        {"rate 8 for 0.4 s: three particles", 20, 8.0f, 0.4f, 3, 0.025f},
        {"rate 0: nothing", 20, 0.0f, 0.55f, 0, 0.55f},
        {"negative rate: nothing", 20, -5.0f, 0.55f, 0, 0.55f},
        {"fewer free slots than owed: the whole owed time goes", 3, 64.0f, 0.125f, 3, 0.015625f},
    };
    for (const auto& c : cases) {
        KX::ParticleEmitter emitter;
        prepare(emitter, c.slots, c.rate);
        emitter.update(c.step);
        EXPECT_EQ(live(emitter), c.spawned) << c.what;
        EXPECT_EQ(emitter.liveCount(), c.spawned) << c.what;
        EXPECT_NEAR(emitter.accumulator(), c.owed, 1e-5f) << c.what;
    }

    // Once the live count reaches the slots, nothing more is owed: emission resumes one whole
    // interval after a slot frees up.
    KX::ParticleEmitter full;
    // A life of 0.45 s outlasts the first step of 0.4 s but not the second, which brings the age
    // to 0.6 s.
    prepare(full, 3, 8.0f, 0.45f);
    full.update(0.4f); // three spawned, all live
    ASSERT_EQ(full.liveCount(), 3);
    full.update(0.2f); // one is due, but every slot is taken; then all three die
    EXPECT_EQ(full.accumulator(), 0.0f);
    EXPECT_EQ(full.liveCount(), 0);
    // 0.1 s is short of the 0.125 s interval, so nothing comes yet. Had the 0.225 s from before
    // been kept, a particle would appear here. The next 0.05 s brings the owed time to 0.15 s,
    // enough for one.
    full.update(0.1f);
    EXPECT_EQ(live(full), 0);
    full.update(0.05f);
    EXPECT_EQ(live(full), 1);
}

TEST_F(EmitterTest, LifePercentDrivesColourAndScale)
{
    KX::ParticleEmitter emitter;
    emitter.mParticleColor = ramp(Color::fromBytes(255, 255, 255, 255), Color::fromBytes(0, 255, 255, 255));
    emitter.mInitialScaleX = ramp(1.0f, 3.0f);
    emitter.mInitialScaleY = ramp(2.0f, 0.0f);
    // With a single slot, record 0 is the particle under test throughout, although two intervals
    // fall due in the first step.
    prepare(emitter, 1, 8.0f, 2.0f);
    emitter.update(0.25f); // born, then a quarter second old
    KX::Particle& p = emitter.particles()[0];
    ASSERT_FALSE(p.mDead);
    emitter.update(0.75f); // one second of two: 50 per cent
    EXPECT_EQ(p.lifePercent(), 50);
    // Halfway along the ramps: 1 to 3 gives 2, and 2 to 0 gives 1.
    EXPECT_FLOAT_EQ(p.mScaleX, 2.0f);
    EXPECT_FLOAT_EQ(p.mScaleY, 1.0f);
    // Red comes from the first end alone, hence 127. The other channels get 127 from both ends,
    // which adds up to 254, not 255.
    EXPECT_EQ(p.mColor, Color::fromBytes(127, 254, 254, 254)); // each end weighted by 127
    // Emission runs before ageing and finds the only slot still taken, so the record is not reused
    // in the step that kills it.
    emitter.update(1.0f); // exactly no life left: dead in this step
    EXPECT_TRUE(p.mDead);
}

TEST_F(EmitterTest, TimeLoopsDelaysAndFinishes)
{
    // Looped with a lifetime of 2: past 2 the time starts over, and that step emits nothing.
    KX::ParticleEmitter looped;
    looped.mEmitterLifeTime = 2.0f;
    prepare(looped, 100, 4.0f);
    // Quarter seconds are exact in binary, so eight of them make exactly 2.0. That is not yet past
    // the lifetime, and the ninth step is the one that wraps.
    for (int i = 0; i < 8; ++i)
        looped.update(0.25f);
    EXPECT_FLOAT_EQ(looped.time(), 2.0f);
    const int before = live(looped);
    looped.update(0.25f);
    // The time restarts at 0, not at the 0.25 s by which it overshot.
    EXPECT_EQ(looped.time(), 0.0f);
    EXPECT_EQ(live(looped), before);
    looped.update(0.25f);
    EXPECT_EQ(live(looped), before + 1);
    EXPECT_FALSE(looped.isFinished());

    // Not looped: emission stops at 2, and the emitter is finished once its last particle died.
    KX::ParticleEmitter once;
    once.mEmitterLifeTime = 2.0f;
    once.mLooped = false;
    prepare(once, 100, 4.0f, 1.0f);
    for (int i = 0; i < 8; ++i)
        once.update(0.25f);
    const int spawned = live(once);
    EXPECT_GT(spawned, 0);
    once.update(0.25f);
    EXPECT_FALSE(once.isFinished()); // particles left
    // Together with the step above this makes 1.25 s without emission, longer than the one second
    // a particle lives.
    for (int i = 0; i < 4; ++i)
        once.update(0.25f);
    EXPECT_EQ(live(once), 0);
    EXPECT_TRUE(once.isFinished());

    // No lifetime and not looped: never emits, finished once the restart's record is dropped.
    KX::ParticleEmitter never;
    never.mLooped = false;
    // Set up by hand, because prepare() would already have dropped the restart's record and the
    // unfinished state could not be seen.
    never.mMaxParticlesCount = 5;
    never.init();
    EXPECT_FALSE(never.isFinished());
    never.update(0.0f);
    EXPECT_TRUE(never.isFinished());
    never.update(1.0f);
    EXPECT_EQ(live(never), 0);

    // A delay of 1: the first particle comes on the first step past 1 s.
    KX::ParticleEmitter delayed;
    delayed.mEmitterDelay = 1.0f;
    prepare(delayed, 10, 100.0f);
    // Four steps reach exactly 1 s, which still counts as delay; the fifth goes past it.
    for (int i = 0; i < 4; ++i)
        delayed.update(0.25f);
    EXPECT_EQ(live(delayed), 0);
    delayed.update(0.25f);
    EXPECT_GT(live(delayed), 0);
}

TEST_F(EmitterTest, FaultsStayInBounds)
{
    const struct {
        const char* what;
        std::function<void(KX::ParticleEmitter&, KX::ParticleGravityAffector&)> arrange;
        int expectedCapacity;
        int expectedLive;
    } cases[] = {
        {"negative slot count: no slots",
         [](KX::ParticleEmitter& e, KX::ParticleGravityAffector&) { e.mMaxParticlesCount = -5; }, 0, 0},
        {"a count the pool refuses: no slots",
         [](KX::ParticleEmitter& e, KX::ParticleGravityAffector&) {
             e.mMaxParticlesCount = std::numeric_limits<int>::max();
         },
         0, 0},
        {"a count raised past the records, then refused: the records stay",
         [](KX::ParticleEmitter& e, KX::ParticleGravityAffector&) {
             e.mMaxParticlesCount = 4;
             e.init();
             // This count is refused at the restart, so the four records from init() have to
             // survive, and the draw that follows must stay within them.
             e.mMaxParticlesCount = 1 << 30;
             e.restart();
             e.draw(Vector2());
         },
         4, 4},
        {"a count raised past the records: they grow",
         [](KX::ParticleEmitter& e, KX::ParticleGravityAffector&) {
             e.mMaxParticlesCount = 4;
             e.init();
             e.mMaxParticlesCount = 6;
             e.restart();
         },
         6, 6},
    };
    for (const auto& c : cases) {
        KX::ParticleEmitter emitter;
        auto* gravity = KX::constructObject<KX::ParticleGravityAffector>();
        emitter.mParticleAffectors.push_back(gravity);
        emitter.mEmitRate = constant(100.0f);
        emitter.mInitialLifeTime = constant(10.0f);
        c.arrange(emitter, *gravity);
        // Skips the cases that called init() in their own set-up; a second call would hide what
        // their restart did.
        if (emitter.capacity() == 0 && emitter.particles() == nullptr)
            emitter.init();
        // One second at 100 a second owes far more particles than there are slots, and with a life
        // of 10 s none dies, so every slot ends up live.
        for (int i = 0; i < 10; ++i)
            emitter.update(0.1f);
        EXPECT_EQ(emitter.capacity(), c.expectedCapacity) << c.what;
        // The emitter writes the count it really has back to the member: -5 becomes 0, and 1 << 30
        // becomes 4.
        EXPECT_EQ(emitter.mMaxParticlesCount, c.expectedCapacity) << c.what;
        EXPECT_EQ(live(emitter), c.expectedLive) << c.what;
        emitter.draw(Vector2());
        EXPECT_TRUE(!emitter.isFinished() || c.expectedCapacity == 0) << c.what;
    }

    // An affector holding fewer elements than the emitter has slots touches only its own.
    KX::ParticleEmitter emitter;
    auto* gravity = KX::constructObject<KX::ParticleGravityAffector>();
    gravity->mForce = constant(10.0f);
    emitter.mParticleAffectors.push_back(gravity);
    prepare(emitter, 8, 1000.0f);
    // Shrinks the affector once the emitter has its eight records, so the two sizes disagree
    // during the updates.
    gravity->resize(2);
    // 0.01 s at 1000 a second owes ten particles, enough to fill all eight slots. The half second
    // after it gives the force time to move those it reaches.
    emitter.update(0.01f);
    emitter.update(0.5f);
    ASSERT_EQ(live(emitter), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(emitter.particles()[i].mPosition.y > 0.0f, i < 2) << i;
}

TEST_F(EmitterTest, ARateFactorOfZeroOwesNothing)
{
    // NaN is in the list because it compares false with everything, so a plain test for zero or
    // less would let it through.
    for (float factor : {0.0f, -1.0f, std::nanf("")}) {
        KX::ParticleEmitter emitter;
        prepare(emitter, 100, 10.0f);
        emitter.mRateFactor = factor;
        for (int i = 0; i < 8; ++i)
            emitter.update(0.25f);
        EXPECT_EQ(live(emitter), 0) << factor;
        // Unlike a rate of 0, which keeps the elapsed time owed, a factor of 0 leaves nothing
        // behind.
        EXPECT_EQ(emitter.accumulator(), 0.0f) << factor;
        emitter.mRateFactor = 1.0f;
        emitter.update(0.25f); // what this step owes, no burst of the two seconds before
        // 0.25 s at 10 a second is 2.5 particles, so two. The two seconds before would have added
        // twenty.
        EXPECT_EQ(live(emitter), 2) << factor;
    }

    // The factor scales the rate.
    KX::ParticleEmitter half;
    prepare(half, 100, 10.0f);
    half.mRateFactor = 0.5f;
    // Half of 10 a second is one particle every 0.2 s, so 1.05 s pays for five.
    half.update(1.05f);
    EXPECT_EQ(live(half), 5);
}

TEST_F(EmitterTest, CopiesTakeTheMembersButNotTheState)
{
    KX::ParticleBoxEmitter source;
    source.mRect = KX::Rect(1, 2, 3, 4);
    source.mPosition = Vector2(5, 6);
    source.mLooped = false;
    source.mEmitterLifeTime = 3.0f;
    source.mTailParams.mMaxSegments = 4;
    source.mParticleAffectors.push_back(KX::constructObject<KX::ParticleRotateAffector>());
    prepare(source, 6, 50.0f);
    source.update(0.5f);
    // Alpha and rate factor get values other than 1, so a copy that took them over would fail the
    // checks below.
    source.setAlpha(0.25f);
    source.mRateFactor = 0.5f;

    // Cloned through the base type; the cast then shows that the derived class and its rectangle
    // come along.
    KX::ParticleEmitter* copy = mFactory.clone<KX::ParticleEmitter>(source);
    auto* box = dynamic_cast<KX::ParticleBoxEmitter*>(copy);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mRect, source.mRect);
    EXPECT_EQ(box->mPosition, source.mPosition);
    EXPECT_FALSE(box->mLooped);
    EXPECT_EQ(box->mTailParams.mMaxSegments, 4);
    // The emitter's time is carried over, while the owed time, alpha and rate factor start fresh.
    EXPECT_FLOAT_EQ(box->time(), 0.5f);
    EXPECT_EQ(box->particles(), nullptr); // records come with init
    EXPECT_EQ(box->alpha(), 1.0f);
    EXPECT_EQ(box->mRateFactor, 1.0f);
    EXPECT_EQ(box->accumulator(), 0.0f);
    EXPECT_EQ(box->mOwner, nullptr);
    ASSERT_EQ(box->mParticleAffectors.size(), 1u);
    // The affector is cloned too: a different object of the same derived type, not a shared
    // pointer.
    EXPECT_NE(box->mParticleAffectors[0], source.mParticleAffectors[0]);
    EXPECT_NE(dynamic_cast<KX::ParticleRotateAffector*>(box->mParticleAffectors[0]), nullptr);
    EXPECT_NE(box->mEmitRate.mValues[0][0], source.mEmitRate.mValues[0][0]); // keys of its own
    box->init();
    // The slot count was copied as a member, so init() gives the clone six records of its own.
    EXPECT_EQ(box->capacity(), 6);
    KX::destroyObject(copy);
}
