/*
 * Checks that particle objects are carved out of one fixed pool and that a request it cannot meet
 * gives null and takes nothing. The first tests call allocate() directly for alignment, rounding
 * and refusal; the next go through the factory and constructObject(), which must pass the null on.
 * The last test reads a curve through the xml archive, where a refused key has to end the program.
 * Each fixture test gets a fresh pool and factory, so one may fill or disable the pool without
 * touching the next.
 */
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "archives/xml_iarchive.h"
#include "particle_fixture.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "textures/test_media.h"

using PoolTest = ParticleTest;

// Sizes are rounded up to a multiple of 16 and blocks follow each other without gaps, so 17 bytes
// take (17 + 15) / 16 * 16 = 32 and the next block starts 32 further on. A request for 0 takes no
// room but still gives an address, the same one the following block gets.
TEST_F(PoolTest, BlocksAreAlignedAndRoundedUp)
{
    // Usage is compared with this starting value, so the sum below does not depend on the pool
    // being empty.
    const size_t start = mPool.used();
    uint8_t* previous = nullptr;
    size_t previousSize = 0;
    for (size_t bytes : {1u, 15u, 16u, 17u, 3u, 0u, 40u}) {
        auto* block = static_cast<uint8_t*>(mPool.allocate(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % KX::ParticlePool::ALIGNMENT, 0u) << bytes;
        if (previous) {
            EXPECT_EQ(block, previous + (previousSize + 15) / 16 * 16) << bytes;
        }
        previous = block;
        previousSize = bytes;
    }
    EXPECT_EQ(mPool.used() - start, 16u + 16 + 16 + 32 + 16 + 0 + 48);

    // An object of a size that is no multiple of 16 leaves the next one aligned.
    auto* gravity = KX::constructObject<KX::ParticleGravityAffector>();
    auto* emitter = KX::constructObject<KX::ParticleBoxEmitter>();
    ASSERT_NE(gravity, nullptr);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(emitter) % 16, 0u);
    KX::destroyObject(emitter);
    KX::destroyObject(gravity);
}

// A refusal leaves used() alone and adds one to refusals(). The sizes aim at the arithmetic:
// SIZE_MAX + 15 wraps to 14 and would round to 0, which looks like a request that fits.
// size_t(-48) is already a multiple of 16, but added to a used count of 48 or more it wraps to a
// small total.
TEST_F(PoolTest, ARequestLargerThanWhatIsLeftIsRefusedAndChangesNothing)
{
    ASSERT_EQ(mPool.capacity(), 52428800u);
    const size_t left = mPool.capacity() - mPool.used();
    const struct {
        const char* what;
        size_t bytes;
    } refused[] = {
        {"one byte too many", left + 1},
        {"a count that would wrap", SIZE_MAX},
        {"a negative count as size_t", size_t(-48)},
    };
    for (const auto& c : refused) {
        const size_t used = mPool.used();
        const uint64_t refusals = mPool.refusals();
        EXPECT_EQ(mPool.allocate(c.bytes), nullptr) << c.what;
        EXPECT_EQ(mPool.used(), used) << c.what;
        EXPECT_EQ(mPool.refusals(), refusals + 1) << c.what;
    }

    // Exactly what is left, rounded, fits; then nothing more does.
    ASSERT_NE(mPool.allocate(left - 10), nullptr);
    // Capacity and usage are both multiples of 16, so what is left is one too, and 10 bytes less
    // rounds back up to it: 150 becomes 160, for instance.
    EXPECT_EQ(mPool.used(), mPool.capacity());
    EXPECT_EQ(mPool.allocate(1), nullptr);
    // Zero bytes fit even in a full pool, so a null from an enabled pool means a refusal and not
    // an empty request.
    EXPECT_NE(mPool.allocate(0), nullptr);
}

TEST_F(PoolTest, FactoryObjectsComeFromThePoolAndAreNoneWhenItIsFullOrOff)
{
    // Lives on the stack, so it can still be cloned from when the pool is off or full.
    KX::ParticleBoxEmitter box;
    box.mRect = KX::Rect(1, 2, 3, 4);
    box.mRectAngle = 30;

    const size_t before = mPool.used();
    KX::ParticleEmitter* made = mFactory.create<KX::ParticleEmitter>("ParticleBoxEmitter");
    ASSERT_NE(made, nullptr);
    // At least the object's size, since rounding can add to it.
    EXPECT_GE(mPool.used() - before, sizeof(KX::ParticleBoxEmitter));
    KX::ParticleEmitter* copy = mFactory.clone<KX::ParticleEmitter>(box);
    // The clone is asked for through the base class; the cast and the two fields show that the box
    // part was copied too.
    auto* boxCopy = dynamic_cast<KX::ParticleBoxEmitter*>(copy);
    ASSERT_NE(boxCopy, nullptr);
    EXPECT_EQ(boxCopy->mRect, box.mRect);
    EXPECT_EQ(boxCopy->mRectAngle, 30.0f);
    KX::destroyObject(copy);
    KX::destroyObject(made);

    // Off, then full: every create and clone is none and takes nothing.
    for (int full = 0; full < 2; ++full) {
        if (full) {
            // Has to come before the filling request, which a disabled pool would refuse, leaving
            // the second round with an empty pool.
            mPool.setEnabled(true);
            mPool.allocate(mPool.capacity() - mPool.used());
        } else {
            mPool.setEnabled(false);
        }
        // Read after the pool is filled or switched off, so it shows that the five failed calls
        // below take nothing.
        const size_t used = mPool.used();
        EXPECT_EQ(mFactory.create<KX::ParticleEmitter>("ParticleBoxEmitter"), nullptr);
        EXPECT_EQ(mFactory.create<KX::ParticleAffector>("ParticleGravityAffector"), nullptr);
        EXPECT_EQ(mFactory.clone<KX::ParticleEmitter>(box), nullptr);
        EXPECT_EQ(mFactory.clone<KX::ParticleEmitter>(KX::ParticleEmitter()), nullptr);
        EXPECT_EQ(KX::constructObject<KX::ParticleFX>(), nullptr);
        EXPECT_EQ(mPool.used(), used);
    }
}

// A plain TEST, as the fixture would bring a pool. When it runs after fixture tests in the same
// process, it also relies on their pools having cleared the instance pointer on destruction.
TEST(ParticleFactory, NoPoolMakesNothing)
{
    ASSERT_EQ(KX::ParticlePool::instance, nullptr);
    KX::ObjectFactory factory;
    KX::ParticleSystem::registerParticleClasses(factory);
    EXPECT_EQ(factory.create<KX::ParticleEmitter>("ParticlePointEmitter"), nullptr);
    EXPECT_EQ(KX::constructObject<KX::ParticleAffector>(), nullptr);
}

TEST_F(PoolTest, TheElevenClassesAreRegisteredByName)
{
    const struct {
        const char* name;
        const std::type_info& type;
    } classes[] = {
        {"ParticlePointEmitter", typeid(KX::ParticlePointEmitter)},
        {"ParticleBoxEmitter", typeid(KX::ParticleBoxEmitter)},
        {"ParticleQuadEmitter", typeid(KX::ParticleQuadEmitter)},
        {"ParticleCircleEmitter", typeid(KX::ParticleCircleEmitter)},
        {"ParticleLinearMovementAffector", typeid(KX::ParticleLinearMovementAffector)},
        {"ParticleGraphicMoveAffector", typeid(KX::ParticleGraphicMoveAffector)},
        {"ParticleRotateAffector", typeid(KX::ParticleRotateAffector)},
        {"ParticleRotateSpriteAffector", typeid(KX::ParticleRotateSpriteAffector)},
        {"ParticleGravityAffector", typeid(KX::ParticleGravityAffector)},
        {"ParticleGravityPointAffector", typeid(KX::ParticleGravityPointAffector)},
        {"ParticleAutoRotateAffector", typeid(KX::ParticleAutoRotateAffector)},
    };
    for (const auto& c : classes) {
        // Looks up the registered name from the C++ type name, the reverse of create(). Both
        // directions and className() must agree for each class.
        EXPECT_EQ(mFactory.findClassName(c.type.name()), c.name);
        const bool emitter = std::string(c.name).find("Emitter") != std::string::npos;
        if (emitter) {
            KX::ParticleEmitter* object = mFactory.create<KX::ParticleEmitter>(c.name);
            ASSERT_NE(object, nullptr) << c.name;
            EXPECT_EQ(typeid(*object), c.type);
            EXPECT_EQ(object->className(), c.name);
            // A registered name asked for as the wrong base gives null, not a wrongly cast
            // pointer.
            EXPECT_EQ(mFactory.create<KX::ParticleAffector>(c.name), nullptr) << c.name;
            KX::destroyObject(object);
        } else {
            KX::ParticleAffector* object = mFactory.create<KX::ParticleAffector>(c.name);
            ASSERT_NE(object, nullptr) << c.name;
            EXPECT_EQ(typeid(*object), c.type);
            EXPECT_EQ(object->className(), c.name);
            KX::destroyObject(object);
        }
    }
    // The two base classes are not registered, so the lookup gives an empty name, although their
    // className() still answers.
    EXPECT_EQ(mFactory.findClassName(typeid(KX::ParticleEmitter).name()), "");
    EXPECT_EQ(mFactory.findClassName(typeid(KX::ParticleAffector).name()), "");
    EXPECT_EQ(KX::ParticleEmitter().className(), "ParticleEmitter");
    EXPECT_EQ(KX::ParticleAffector().className(), "ParticleAffector");
}

TEST_F(PoolTest, AKeyThePoolRefusesWhileLoadingIsFatalNeverANullKey)
{
    // A curve of two keys in a file, read with room left for no key at all.
    TestMedia media;
    const std::string text = "<root><mEmitRate><mValues sz=\"1\"><e0 sz=\"2\"><e0><time v=\"0\"/><value v=\"4\"/></e0>"
                             "<e1><time v=\"100\"/><value v=\"8\"/></e1></e0></mValues><mLinesCount v=\"1\"/>"
                             "</mEmitRate></root>";
    media.add("rate_fx", "default", std::vector<uint8_t>(text.begin(), text.end()));
    // The first read has room and proves the text is good: halfway between 4 at time 0 and 8 at
    // time 100 is 6. The later exit can then only come from the full pool.
    KX::TimedValueInterval<float> curve;
    {
        KX::XmlIArchive archive("rate_fx", "default");
        archive & KX::nvp("mEmitRate", curve);
    }
    EXPECT_FLOAT_EQ(curve.value(50), 6.0f);

    mPool.allocate(mPool.capacity() - mPool.used());
    // The statement runs in a child process, so its exit does not end the test program. The key
    // elements have no class_name, and the message shows an empty class.
    EXPECT_EXIT(
        {
            KX::XmlIArchive archive("rate_fx", "default");
            archive & KX::nvp("mEmitRate", curve);
        },
        ::testing::ExitedWithCode(255), "The particle pool cannot hold an object of class \"\" from xml file: rate_fx");
}
