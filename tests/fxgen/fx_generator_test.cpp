#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "files/file_system.h"
#include "fxgen/fx_generator.h"
#include "archives/nvp.h"
#include "archives/object_factory.h"
#include "core/stack_allocator.h"
#include "animation/timed_value_interval.h"
#include "archives/xml_iarchive.h"

using KX::Color;

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(FxGenerator, WritesEveryMemberAndReadsBack)
{
    FxGenerator generator;
    ASSERT_TRUE(generator.parse(readText(std::string(KX_TEST_SOURCE_DIR) + "/tests/fxgen/data/sample.fxd")))
        << generator.error();
    const std::string xml = generator.xml();
    for (const char* member : {"mValues", "mLinesCount", "mMinValue", "mMaxValue", "mSingleLine"}) {
        size_t count = 0;
        for (size_t at = xml.find(std::string("<") + member); at != std::string::npos;
             at = xml.find(std::string("<") + member, at + 1))
            ++count;
        EXPECT_EQ(count, 3u) << member;
    }

    const std::string path = std::string(KX_TEST_BINARY_DIR) + "/tests/fxgen/sample.xml";
    std::ofstream(path, std::ios::binary) << xml;
    KX::FileSystem fileSystem;
    KX::EngineAllocators allocators;
    allocators.init();
    fileSystem.setEntry("default", "sample", path);

    KX::TimedValueInterval<float> rate;
    KX::TimedValueInterval<Color> color;
    KX::TimedValueInterval<float> scale;
    {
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

TEST(FxGenerator, RejectsBadDescriptions)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"curve a\n  key 0 0 1\n", "line 2: missing end"},
        {"emitter a\n", "line 1: expected \"curve <name>\" or \"colorcurve <name>\""},
        {"curve a\n  lines 2\n  key 0 0 1\nend\n", "line 4: curve a: line 1 has no keys"},
        {"curve a\n  key 1 0 1\nend\n", "line 2: key line 1 is not below the line count"},
        {"curve a\n  key 0 0 1.5x\nend\n", "line 2: key wants a line, a time and a value"},
        {"colorcurve a\n  key 0 0 1 2 3 256\nend\n", "line 2: key wants a line, a time and a value"},
        {"curve a\n  lines 0\nend\n", "line 2: lines wants a count from 1 to 1024"},
        {"curve a\n  speed 3\nend\n", "line 2: unknown curve setting \"speed\""},
        {"curve a\nend\n", "line 2: curve a: line 0 has no keys"},
    };
    for (const auto& c : cases) {
        FxGenerator generator;
        EXPECT_FALSE(generator.parse(c.text)) << c.text;
        EXPECT_EQ(generator.error(), c.error) << c.text;
    }
}
