/*
 * Runs effect and curve descriptions through the generator and checks what the engine makes of the
 * result. In the two round-trip tests the text goes through parse and xml, is stored by list as a
 * named resource, and is read back with an XmlIArchive into live objects whose members are
 * compared. The fixture supplies the file system, class factory, pool and allocators for that, and
 * list must run before an archive opens the name. The last test stops at parse and compares its
 * error messages.
 */
#include <fstream>
#include <sstream>
#include <typeinfo>

#include <gtest/gtest.h>

#include "files/file_system.h"
#include "fxgen/fx_generator.h"
#include "archives/nvp.h"
#include "archives/object_factory.h"
#include "core/stack_allocator.h"
#include "animation/timed_value_interval.h"
#include "archives/xml_iarchive.h"
#include "particles/particle_affectors.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "particles/particle_pool.h"
#include "particles/particle_system.h"

using KX::Color;

namespace {

// What the tool has: the pool its objects come from and a factory that knows the classes; and,
// to read a written file back, the file system and the scratch allocator.
class FxGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Blocks name their emitter and affector classes, so the classes have to be registered
        // before a test parses a description or reads one back.
        KX::ParticleSystem::registerParticleClasses(mFactory);
        mAllocators.init();
    }

    // Writes the text as the resource `name`.
    void list(const std::string& name, const std::string& xml)
    {
        const std::string path = std::string(KX_TEST_BINARY_DIR) + "/tests/fxgen/" + name + ".xml";
        // The stream is a temporary, closed at the end of the statement, so the whole text is on
        // disk before the name is registered. It does not create folders: the one in the build
        // tree has to exist.
        std::ofstream(path, std::ios::binary) << xml;
        mFileSystem.setEntry("default", name, path);
    }

    // The tests pass none of these to the generator or the archive; they only have to be alive
    // while a test runs.
    KX::ParticlePool mPool;
    KX::ObjectFactory mFactory;
    KX::FileSystem mFileSystem;
    KX::EngineAllocators mAllocators;
};

// A missing file reads as an empty string.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(FxGeneratorTest, WritesEveryMemberAndReadsBack)
{
    FxGenerator generator;
    ASSERT_TRUE(generator.parse(readText(std::string(KX_TEST_SOURCE_DIR) + "/tests/fxgen/data/sample.fxd")))
        << generator.error();
    const std::string xml = generator.xml();
    // The sample holds three curves, and each must write every member, even one left at its
    // default. Searching for "<" plus the name counts opening tags only, as a closing tag has a
    // slash in between.
    for (const char* member : {"mValues", "mLinesCount", "mMinValue", "mMaxValue", "mSingleLine"}) {
        size_t count = 0;
        for (size_t at = xml.find(std::string("<") + member); at != std::string::npos;
             at = xml.find(std::string("<") + member, at + 1))
            ++count;
        EXPECT_EQ(count, 3u) << member;
    }

    list("sample", xml);

    KX::TimedValueInterval<float> rate;
    KX::TimedValueInterval<Color> color;
    KX::TimedValueInterval<float> scale;
    {
        // The archive is gone before the checks, so the curves have to hold their values on their
        // own.
        KX::XmlIArchive archive("sample", "default");
        archive & KX::nvp("mEmitRate", rate) & KX::nvp("mParticleColor", color) & KX::nvp("mInitialScaleX", scale);
    }
    EXPECT_FLOAT_EQ(rate.value(0), 20.0f);
    EXPECT_FLOAT_EQ(rate.value(100), 20.0f);
    EXPECT_EQ(rate.mMinValue, 10.0f);
    EXPECT_EQ(color.lineValue(0, 0), Color::fromBytes(255, 255, 255, 255));
    EXPECT_EQ(color.lineValue(0, 100), Color::fromBytes(0, 255, 255, 255));
    EXPECT_EQ(color.mMaxValue, Color::fromBytes(100, 100, 100, 100)); // the default, written out
    EXPECT_EQ(scale.mLinesCount, 2);
    EXPECT_TRUE(scale.mSingleLine);
    EXPECT_FLOAT_EQ(scale.value(50), 1.0f);
    EXPECT_FLOAT_EQ(scale.lineValue(1, 0), 9.0f);
}

TEST_F(FxGeneratorTest, EffectBlocksSetMembersAndKeepTheDefaults)
{
    const std::string description = R"(
effect
  mPosition 3 4
  mDestroyIfDead true
  emitter ParticleBoxEmitter      # a box of sparks rising
    mRect -5 0 5 2
    mMaxParticlesCount 12
    mSpriteFileName spark_sprites
    mEmitRate 30
    mParticleColor
      key 0 0 255 255 255 255
      key 0 100 0 255 255 255
    end
    affector ParticleGravityAffector
      mForce 9.5
      mDirection 0 -1
    end
    affector
    end
  end
  emitter
    mLooped false
    affector ParticleLinearMovementAffector
      mInitialDirection -1 0 1 0
    end
  end
end
)";
    FxGenerator generator;
    ASSERT_TRUE(generator.parse(description)) << generator.error();
    list("effect", generator.xml());

    // The archive creates the object and sets this pointer; starting from null lets the check
    // below tell whether it did.
    KX::ParticleFX* effect = nullptr;
    {
        KX::XmlIArchive archive("effect", "default");
        archive & KX::nvp("ParticleFX", effect);
    }
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mPosition, KX::Vector2(3, 4));
    EXPECT_TRUE(effect->mDestroyIfDead);
    EXPECT_TRUE(effect->mLoopedAnimation); // the default, written out
    ASSERT_EQ(effect->mParticleEmitters.size(), 2u);

    auto* box = dynamic_cast<KX::ParticleBoxEmitter*>(effect->mParticleEmitters[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mRect, KX::Rect(-5, 0, 5, 2));
    EXPECT_EQ(box->mMaxParticlesCount, 12);
    EXPECT_EQ(box->mSpriteFileName, "spark_sprites");
    EXPECT_EQ(box->mSpriteTableName, "");
    // A single number gives a constant curve, so any time will do.
    EXPECT_FLOAT_EQ(box->mEmitRate.value(70), 30.0f);
    EXPECT_FLOAT_EQ(box->mInitialLifeTime.value(0), 2.5f); // defaults of an emitter built in code
    EXPECT_TRUE(box->mLooped);
    EXPECT_EQ(box->mEmitterLifeTime, -1.0f);
    EXPECT_EQ(box->mTailParams.mMaxSegments, 17);
    EXPECT_EQ(box->mParticleColor.lineValue(0, 100), Color::fromBytes(0, 255, 255, 255));
    ASSERT_EQ(box->mParticleAffectors.size(), 2u);
    auto* gravity = dynamic_cast<KX::ParticleGravityAffector*>(box->mParticleAffectors[0]);
    ASSERT_NE(gravity, nullptr);
    EXPECT_FLOAT_EQ(gravity->mForce.value(0), 9.5f);
    EXPECT_EQ(gravity->mDirection, KX::Vector2(0, -1));
    // A dynamic_cast to the base class would succeed for every affector; comparing typeid proves
    // that it is exactly the base.
    EXPECT_EQ(typeid(*box->mParticleAffectors[1]), typeid(KX::ParticleAffector));

    KX::ParticleEmitter* base = effect->mParticleEmitters[1];
    EXPECT_EQ(typeid(*base), typeid(KX::ParticleEmitter));
    EXPECT_FALSE(base->mLooped);
    // No size check comes first, so at() is used: an empty list throws instead of being read out
    // of bounds.
    auto* linear = dynamic_cast<KX::ParticleLinearMovementAffector*>(base->mParticleAffectors.at(0));
    ASSERT_NE(linear, nullptr);
    // The four numbers -1 0 1 0 split into the minimum (-1, 0) and the maximum (1, 0).
    EXPECT_EQ(linear->mInitialDirection.mMinVal, KX::Vector2(-1, 0));
    EXPECT_EQ(linear->mInitialDirection.mMaxVal, KX::Vector2(1, 0));
    EXPECT_FLOAT_EQ(linear->mInitialVelocity.value(0), 50.0f);
    // The object came from the archive, so the test has to release it, while the fixture's pool
    // still exists.
    KX::destroyObject(effect);
}

TEST_F(FxGeneratorTest, RejectsBadDescriptions)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"curve a\n  key 0 0 1\n", "line 2: missing end"},
        {"emitter a\n", "line 1: expected \"effect\", \"curve <name>\" or \"colorcurve <name>\""},
        {"curve a\n  lines 2\n  key 0 0 1\nend\n", "line 4: curve a: line 1 has no keys"},
        {"curve a\n  key 1 0 1\nend\n", "line 2: key line 1 is not below the line count"},
        {"curve a\n  key 0 0 1.5x\nend\n", "line 2: key wants a line, a time and a value"},
        {"colorcurve a\n  key 0 0 1 2 3 256\nend\n", "line 2: key wants a line, a time and a value"},
        {"curve a\n  lines 0\nend\n", "line 2: lines wants a count from 1 to 1024"},
        {"curve a\n  speed 3\nend\n", "line 2: unknown curve setting \"speed\""},
        {"curve a\nend\n", "line 2: curve a: line 0 has no keys"},
        {"effect\nend\neffect\nend\n", "line 3: a file holds one effect"},
        {"effect\n  mRadius 3\nend\n", "line 2: the effect has no member \"mRadius\""},
        {"effect\n  emitter ParticleStarEmitter\n  end\nend\n", "line 2: unknown emitter class \"ParticleStarEmitter\""},
        {"effect\n  emitter ParticleGravityAffector\n  end\nend\n",
         "line 2: unknown emitter class \"ParticleGravityAffector\""},
        {"effect\n  affector\nend\n", "line 2: the effect has no member \"affector\""},
        {"effect\n  emitter ParticleCircleEmitter\n    mRect 0 0 1 1\n  end\nend\n",
         "line 3: ParticleCircleEmitter has no member \"mRect\""},
        {"effect\n  emitter\n    affector ParticleRotateAffector\n      mDirection 0 1\n    end\n  end\nend\n",
         "line 4: ParticleRotateAffector has no member \"mDirection\""},
        {"effect\n  emitter\n    mMaxParticlesCount many\n  end\nend\n", "line 3: mMaxParticlesCount wants an int"},
        {"effect\n  emitter\n    mLooped yes\n  end\nend\n", "line 3: mLooped wants true or false"},
        {"effect\n  mPosition 1\nend\n", "line 2: mPosition wants x y"},
        {"effect\n  emitter\n    mEmitRate 1 2\n  end\nend\n", "line 3: mEmitRate wants a value, or nothing and a block"},
        {"effect\n  emitter\n    mParticleColor\n    end\n  end\nend\n", "line 4: curve mParticleColor: line 0 has no keys"},
        // Groups are not members: emitters and affectors come as blocks.
        {"effect\n  mParticleEmitters 2\nend\n", "line 2: the effect has no member \"mParticleEmitters\""},
        {"effect\n  end 3\n", "line 2: end takes nothing"},
    };
    for (const auto& c : cases) {
        // A new generator for each case keeps an earlier error or a half-read block out of the
        // next one. The whole message is compared, so rewording one in the generator means
        // changing it here too.
        FxGenerator generator;
        EXPECT_FALSE(generator.parse(c.text)) << c.text;
        EXPECT_EQ(generator.error(), c.error) << c.text;
    }
}
