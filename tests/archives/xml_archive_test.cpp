/*
 * Checks that scenes and single values survive the way through xml, and pins down how partial or
 * damaged input is read. Most tests store a text with fixture(), open an XmlIArchive on the
 * resource name and serialize a Scene or a One<T> from it. Missing or odd values fall back to
 * defaults or keep what they had, depending on the type. Broken xml, unknown class names and
 * excessive counts end in a fatal report, which is tested in a child process. The last test puts a
 * visitor in place of the xml and compares the calls it receives with the order of the members.
 */
#include <clocale>
#include <cmath>
#include <limits>
#include <locale.h>
#include <typeinfo>

#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "archives/visitor_archive.h"
#include "archives/xml_iarchive.h"
#include "archives/xml_oarchive.h"

using namespace archive_test;
using KX::Color;
using KX::nvp;
using KX::Rect;
using KX::Vector2;
using ::testing::ExitedWithCode;

namespace {

// Reads the element Scene below the root, unlike ReadsFixtureByMemberName, where the root itself
// holds the members. The archive ends on return, while the shapes stay with the returned scene
// through mOwned.
Scene readScene(const std::string& name)
{
    Scene scene;
    KX::XmlIArchive archive(name, "default");
    archive & nvp("Scene", scene);
    return scene;
}

} // namespace

TEST_F(ArchiveTest, ReadsFixtureByMemberName)
{
    // The fixture's scene is the root's own members: read them straight from "root".
    Scene scene;
    {
        // The archive ends with this block, so the checks below see only what the scene itself
        // holds.
        KX::XmlIArchive archive(sourceFixture("scene", "scene.xml"), "default");
        scene.serialize(archive);
    }
    EXPECT_EQ(scene.mCount, 42);
    EXPECT_FLOAT_EQ(scene.mScale, 0.25f);
    EXPECT_EQ(scene.mTitle, "fixture");
    EXPECT_TRUE(scene.mVisible);
    EXPECT_EQ(scene.mOrigin, Vector2(-3.5f, 8.0f));
    EXPECT_EQ(scene.mBounds, Rect(0, 0, 800, 600));
    EXPECT_EQ(scene.mTint, Color::fromBytes(255, 44, 0, 1)); // red 300 keeps its low byte

    auto* main = dynamic_cast<Box*>(scene.mMain);
    // ASSERT leaves the test on failure; with EXPECT the lines below would go on to use a null
    // pointer.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->mRect, Rect(10, 20, 30, 40));
    EXPECT_FLOAT_EQ(main->mAngle, 45.0f);
    EXPECT_EQ(main->mName, "main");
    EXPECT_FLOAT_EQ(main->mSize, 3.0f);

    ASSERT_EQ(scene.mShapes.size(), 3u);
    EXPECT_EQ(typeid(*scene.mShapes[0]), typeid(Shape)); // no class_name: the declared class
    EXPECT_EQ(scene.mShapes[0]->mName, "plain");
    auto* box = dynamic_cast<Box*>(scene.mShapes[1]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mRect, Rect(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(box->mSize, 0.0f); // missing member
    auto* circle = dynamic_cast<Circle*>(scene.mShapes[2]);
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->mRadius, 7.25f);
    EXPECT_EQ(circle->mName, "ring");

    EXPECT_FLOAT_EQ(scene.mCurve.value(50), 3.0f);
    EXPECT_FLOAT_EQ(scene.mCurve.value(-10), 2.0f);
    EXPECT_EQ(scene.mColors.lineValue(0, 50), Color(0x7F7F7F7Fu));
    EXPECT_EQ(scene.mRange.mMinVal, Vector2(-1, -2));
    EXPECT_EQ(scene.mRange.mMaxVal, Vector2(1, 2));
}

TEST_F(ArchiveTest, WritesAndReadsBack)
{
    Scene scene;
    scene.mCount = -7;
    scene.mScale = 0.5f;
    // Markup characters and quotes must be escaped on writing and restored on reading for the
    // title to come back equal.
    scene.mTitle = "a<b & \"c\"";
    scene.mVisible = true;
    scene.mOrigin = {1.5f, -2.0f};
    scene.mBounds = {1, 2, 3, 4};
    scene.mTint = Color::fromBytes(10, 20, 30, 40);
    // Shapes have to come from constructObject, because the scene ends them with destroyObject; a
    // plain new would not match it.
    auto* main = KX::constructObject<Box>();
    main->mRect = {5, 6, 7, 8};
    main->mAngle = 12.5f;
    main->mName = "main";
    scene.mMain = main;
    auto* circle = KX::constructObject<Circle>();
    circle->mRadius = 3;
    auto* triangle = KX::constructObject<Triangle>(); // not registered
    triangle->mName = "tri";
    scene.mShapes = {circle, triangle};
    // This scene was not filled by a read, so nothing has listed its shapes yet; without the call
    // they would not be ended.
    scene.adopt();
    scene.mCurve = KX::TimedValueInterval<float>(0.0f, 5.0f);
    // The added key lies off the flat 2.5 of the generated line, so the samples compared below
    // depend on the key times and not on one constant.
    scene.mCurve.addKey(0, 50, 10.0f);
    scene.mColors = KX::TimedValueInterval<Color>(Color(0), Color(0xFFFFFFFFu));
    scene.mRange.mMinVal = {-1, -1};
    scene.mRange.mMaxVal = {2, 3};

    KX::XmlOArchive out;
    out & nvp("Scene", scene);
    const std::string text = out.text();
    EXPECT_NE(text.find("<mScale v=\"0.500000\""), std::string::npos) << text;
    EXPECT_NE(text.find("<mCount v=\"-7\""), std::string::npos);
    EXPECT_NE(text.find("<mVisible v=\"true\""), std::string::npos);
    // fromBytes takes alpha first, so 10 is written as a, and 20, 30 and 40 as r, g and b.
    EXPECT_NE(text.find("<mTint r=\"20\" g=\"30\" b=\"40\" a=\"10\""), std::string::npos);
    EXPECT_NE(text.find("<mMain class_name=\"Box\""), std::string::npos);
    EXPECT_NE(text.find("<mShapes sz=\"2\""), std::string::npos);
    EXPECT_NE(text.find("<e1 class_name=\"\""), std::string::npos); // the unregistered triangle
    EXPECT_NE(text.find("<Scene class_name=\"\""), std::string::npos);

    Scene back = readScene(fixture("written", text));
    EXPECT_EQ(back.mCount, -7);
    // Exact comparison works because 0.5, like the other fractions used here, is a binary fraction
    // that six decimals write without loss.
    EXPECT_EQ(back.mScale, 0.5f);
    EXPECT_EQ(back.mTitle, scene.mTitle);
    EXPECT_TRUE(back.mVisible);
    EXPECT_EQ(back.mOrigin, scene.mOrigin);
    EXPECT_EQ(back.mBounds, scene.mBounds);
    EXPECT_EQ(back.mTint, scene.mTint);
    auto* backMain = dynamic_cast<Box*>(back.mMain);
    ASSERT_NE(backMain, nullptr);
    EXPECT_EQ(backMain->mRect, main->mRect);
    EXPECT_EQ(backMain->mAngle, 12.5f);
    ASSERT_EQ(back.mShapes.size(), 2u);
    ASSERT_NE(dynamic_cast<Circle*>(back.mShapes[0]), nullptr);
    // An empty class name reads as the declared class, not as an error. The triangle comes back as
    // a plain Shape and keeps its base members.
    EXPECT_EQ(typeid(*back.mShapes[1]), typeid(Shape));
    EXPECT_EQ(back.mShapes[1]->mName, "tri");
    for (int t : {-5, 0, 25, 50, 75, 100, 120})
        EXPECT_EQ(back.mCurve.value(t), scene.mCurve.value(t)) << t;
    // The generated line is flat at the middle of 0 and 255 in each channel, 255 / 2 = 127, or
    // 0x7F.
    EXPECT_EQ(back.mColors.averageColor(), Color(0x7F7F7F7Fu));
    EXPECT_EQ(back.mRange.mMaxVal, scene.mRange.mMaxVal);

    // Writing what was read gives the same text again.
    KX::XmlOArchive again;
    // The text stays the same although the triangle has become a Shape: neither class is
    // registered, so both are written with an empty class name.
    again & nvp("Scene", back);
    EXPECT_EQ(again.text(), text);
}

TEST_F(ArchiveTest, MissingMembersReadAsZero)
{
    // Three ways to have nothing to read: a Scene without children, no Scene at all, and a Scene
    // below a top element that is not called root. In the last one mCount is 0 and not 3, so the
    // name of the top element counts.
    for (const char* text : {"<root><Scene/></root>", "<root/>", "<other><Scene><mCount v=\"3\"/></Scene></other>"}) {
        SCOPED_TRACE(text);
        Scene scene;
        // The members start with values other than their defaults, so the checks can tell a member
        // that was reset from one that was left alone.
        scene.mCount = 5;
        scene.mScale = 1;
        scene.mTitle = "x";
        scene.mVisible = true;
        scene.mOrigin = {1, 1};
        scene.mBounds = {1, 1, 1, 1};
        scene.mTint = Color(0xFFFFFFFFu);
        scene.mRange.mMinVal = {4, 4};
        {
            KX::XmlIArchive archive(fixture("empty", text), "default");
            archive & nvp("Scene", scene);
        }
        EXPECT_EQ(scene.mCount, 0);
        EXPECT_EQ(scene.mScale, 0.0f);
        EXPECT_EQ(scene.mTitle, "");
        EXPECT_FALSE(scene.mVisible);
        EXPECT_EQ(scene.mOrigin, Vector2(1, 1)); // a missing vector keeps its value
        // Unlike a vector, a missing rect is reset.
        EXPECT_EQ(scene.mBounds, Rect());
        EXPECT_EQ(scene.mTint, Color(0));
        ASSERT_NE(scene.mMain, nullptr); // a default object of the declared class
        EXPECT_EQ(typeid(*scene.mMain), typeid(Shape));
        EXPECT_TRUE(scene.mShapes.empty());
        // A missing count reads as 0, not as the 1 of a fresh curve. The value and the average
        // must therefore cope with a curve without lines.
        EXPECT_EQ(scene.mCurve.mLinesCount, 0);
        EXPECT_EQ(scene.mCurve.value(50), 0.0f);
        EXPECT_EQ(scene.mColors.averageColor(), Color(0));
        // A range is made of two vectors and keeps its value as mOrigin does.
        EXPECT_EQ(scene.mRange.mMinVal, Vector2(4, 4));
    }
}

namespace {

// A file holding one member "m" below root.
template <class T>
struct One {
    // The braces start a number at zero, so a test never compares an indeterminate value.
    T m{};
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive & nvp("m", m);
    }
};

} // namespace

TEST_F(ArchiveTest, NumbersReadAsTheirPrefix)
{
    auto readInt = [&](const std::string& element) {
        One<int> one;
        // The name is the same in each call: fixture() overwrites the file and its entry, so a row
        // reads only its own text.
        KX::XmlIArchive archive(fixture("int", "<root>" + element + "</root>"), "default");
        one.serialize(archive);
        return one.m;
    };
    // Leading blanks and one sign are accepted, then decimal digits up to the first other
    // character: 12abc gives 12, 0x10 stops at the x and gives 0, 3.9 stops at the point and gives
    // 3. A number beyond the range of int goes to the nearest limit instead of wrapping.
    const struct {
        const char* element;
        int expected;
    } ints[] = {
        {"<m v=\"12abc\"/>", 12},
        {"<m v=\"abc\"/>", 0},
        {"<m/>", 0},
        {"", 0},
        {"<m v=\" \t-7\"/>", -7},
        {"<m v=\"+5\"/>", 5},
        {"<m v=\"0x10\"/>", 0},
        {"<m v=\"3.9\"/>", 3},
        {"<m v=\"99999999999\"/>", std::numeric_limits<int>::max()},
        {"<m v=\"-99999999999999999999999\"/>", std::numeric_limits<int>::min()},
        {"<M v=\"4\"/>", 0}, // names are case-sensitive
    };
    for (const auto& c : ints)
        EXPECT_EQ(readInt(c.element), c.expected) << c.element;

    auto readFloat = [&](const std::string& value) {
        One<float> one;
        KX::XmlIArchive archive(fixture("float", "<root><m v=\"" + value + "\"/></root>"), "default");
        one.serialize(archive);
        return one.m;
    };
    // The longest valid prefix counts: 1e has no exponent digits and gives 1, and 1,5 stops at the
    // comma. 1e-400 is too small and becomes 0. 1e39 would fit a double but exceeds the largest
    // float, about 3.4e38, and becomes infinity.
    const struct {
        const char* value;
        float expected;
    } floats[] = {
        {"2.5xyz", 2.5f}, {"-0.125", -0.125f}, {"1e3", 1000.0f}, {"1e", 1.0f},   {".5", 0.5f},
        {"abc", 0.0f},    {"", 0.0f},          {"--1", 0.0f},    {" +4", 4.0f},  {"1,5", 1.0f},
        {"1e-400", 0.0f}, {"1e39", std::numeric_limits<float>::infinity()},
        {"-1e400", -std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : floats)
        EXPECT_EQ(readFloat(c.value), c.expected) << c.value;
}

TEST_F(ArchiveTest, BoolsColoursVectorsAndRects)
{
    auto readBool = [&](const std::string& value) {
        One<bool> one;
        KX::XmlIArchive archive(fixture("bool", "<root><m v=\"" + value + "\"/></root>"), "default");
        one.serialize(archive);
        return one.m;
    };
    for (const char* yes : {"yes", "True", "1", "t", "Y"})
        EXPECT_TRUE(readBool(yes)) << yes;
    // Unlike numbers, booleans skip no leading blank, so " true" is false. An empty value is false
    // as well.
    for (const char* no : {"no", "false", "0", "", " true"})
        EXPECT_FALSE(readBool(no)) << no;

    auto readColor = [&](const std::string& element) {
        One<Color> one;
        // Starting from a colour that is not zero shows that a missing element resets it.
        one.m = Color(0x12345678u);
        KX::XmlIArchive archive(fixture("color", "<root>" + element + "</root>"), "default");
        one.serialize(archive);
        return one.m;
    };
    // A channel keeps the low byte of its number: 300 - 256 = 44.
    EXPECT_EQ(readColor("<m a=\"255\" r=\"300\" g=\"0\" b=\"1\"/>"), Color::fromBytes(255, 44, 0, 1));
    // The low byte of -1 is 255. The huge number stops at the largest integer, whose low byte is
    // 255 too. 7x reads as 7, and the missing b gives 0.
    EXPECT_EQ(readColor("<m a=\"-1\" r=\"99999999999999999999999\" g=\"7x\"/>"), Color::fromBytes(255, 255, 7, 0));
    EXPECT_EQ(readColor(""), Color(0));

    auto readVector = [&](const std::string& element) {
        One<Vector2> one;
        one.m = {5, 6};
        KX::XmlIArchive archive(fixture("vector", "<root>" + element + "</root>"), "default");
        one.serialize(archive);
        return one.m;
    };
    EXPECT_EQ(readVector(""), Vector2(5, 6));
    // An element that is present sets both coordinates, so the missing y becomes 0 and does not
    // keep its 6. Only a missing element leaves the vector alone.
    EXPECT_EQ(readVector("<m x=\"2\"/>"), Vector2(2, 0));

    One<Rect> rect;
    rect.m = {9, 9, 9, 9};
    KX::XmlIArchive archive(fixture("rect", "<root><m top=\"2\" bottom=\"4.5\"/></root>"), "default");
    rect.serialize(archive);
    // Attributes that are not given become 0 instead of keeping the 9.
    EXPECT_EQ(rect.m, Rect(0, 2, 0, 4.5f));
}

TEST_F(ArchiveTest, NumbersIgnoreTheThreadLocale)
{
    // Where a locale with a decimal comma is installed, reading and writing still use the point.
    locale_t comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        // newlocale returns a null locale for a name that is not installed, so the loop ends at
        // the first one the system has, and the test is skipped if there is none.
        if ((comma = newlocale(LC_NUMERIC_MASK, name, nullptr)))
            break;
    }
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // uselocale changes the calling thread only. With a decimal comma active, a parser that
    // follows the locale would stop at the point and read 2, and such a writer would give
    // 2,750000.
    const locale_t previous = uselocale(comma);
    One<float> one;
    {
        KX::XmlIArchive archive(fixture("float", "<root><m v=\"2.75\"/></root>"), "default");
        one.serialize(archive);
    }
    KX::XmlOArchive out;
    out & nvp("m", one.m);
    // The previous locale goes back first, because a locale that is still in use must not be
    // freed.
    uselocale(previous);
    freelocale(comma);
    EXPECT_EQ(one.m, 2.75f);
    EXPECT_NE(out.text().find("v=\"2.750000\""), std::string::npos);
}

TEST_F(ArchiveTest, VectorsFollowTheirCount)
{
    // Three entries although e1 is missing (a default shape); the order in the file is free.
    const std::string text = "<root><Scene><mShapes sz=\"3\"><e2 class_name=\"Circle\"/><e0><mName v=\"a\"/></e0>"
                             "</mShapes></Scene></root>";
    // sz sets the length and the entries are found by their names e0, e1 and e2, so neither the
    // file order nor the gap shifts anything: the Circle stands first in the file and lands at
    // index 2.
    Scene scene = readScene(fixture("gap", text));
    ASSERT_EQ(scene.mShapes.size(), 3u);
    EXPECT_EQ(scene.mShapes[0]->mName, "a");
    EXPECT_EQ(typeid(*scene.mShapes[1]), typeid(Shape));
    EXPECT_EQ(scene.mShapes[1]->mName, "");
    EXPECT_NE(dynamic_cast<Circle*>(scene.mShapes[2]), nullptr);

    // A second read replaces the entries of the first.
    {
        // The shapes of the first read remain in mOwned until the scene ends, so replacing the
        // pointers in mShapes loses none of them.
        KX::XmlIArchive archive(fixture("one", "<root><Scene><mShapes sz=\"1\"/></Scene></root>"), "default");
        archive & nvp("Scene", scene);
    }
    EXPECT_EQ(scene.mShapes.size(), 1u);

    // The element e0 is there each time, but only the count decides. A negative, missing or
    // unreadable sz gives an empty vector.
    for (const char* sz : {"sz=\"-4\"", "", "sz=\"x\""}) {
        KX::XmlIArchive archive(fixture("none", std::string("<root><Scene><mShapes ") + sz + "><e0/></mShapes></Scene></root>"),
                                "default");
        archive & nvp("Scene", scene);
        EXPECT_TRUE(scene.mShapes.empty()) << sz;
    }
}

TEST_F(ArchiveTest, FatalReportsNameTheCause)
{
    // The messages are regular expressions, so the round brackets are escaped. 100001 is one more
    // than a single vector may ask for; ElementTotalIsCapped shows that 100000 still passes on its
    // own.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"<root><a></root>", "Failed to parse xml"},
        {"", "Failed to parse xml"},
        {"<!-- only a comment -->", "Failed to parse xml"},
        {"<root><Scene><mMain class_name=\"box\"/></Scene></root>",
         "Failed to create object of class \"box\" from xml file: unknown"},
        {"<root><Scene><mShapes sz=\"1\"><e0 class_name=\"archive_test::Box\"/></mShapes></Scene></root>",
         "Failed to create object of class \"archive_test::Box\" from xml file: unknown"},
        // A registered name of another hierarchy: a key is no shape.
        {"<root><Scene><mCurve><mValues sz=\"1\"><e0 sz=\"1\"><e0 class_name=\"Box\"/></e0></mValues></mCurve></Scene></root>",
         "Failed to create object of class \"Box\" from xml file: unknown"},
        {"<root><Scene><mShapes sz=\"100001\"/></Scene></root>",
         "Too many elements \\(100001\\) in \"mShapes\" of xml file: unknown"},
        {"<root><Scene><mCurve><mLinesCount v=\"5000\"/></mCurve></Scene></root>",
         "Too many curve lines \\(5000\\) in xml file: unknown"},
    };
    for (const auto& c : cases) {
        // The resource is called "unknown" because the expected messages end with the resource
        // name.
        const std::string name = fixture("unknown", c.text);
        EXPECT_EXIT(readScene(name), ExitedWithCode(255), c.message) << c.text;
    }
    // This name is not listed in the file system, so the read fails before any parsing.
    EXPECT_EXIT(readScene("nosuch"), ExitedWithCode(255), "Failed to open file to load xml_iarchive: nosuch");
}

TEST_F(ArchiveTest, ElementTotalIsCapped)
{
    // Counts just below the limit of one vector, nested, must not run away.
    std::string text = "<root><Scene><mCurve><mValues sz=\"100\">";
    for (int i = 0; i < 100; ++i)
        text += "<e" + std::to_string(i) + " sz=\"100000\"/>";
    text += "</mValues></mCurve></Scene></root>";
    const std::string name = fixture("nested", text);
    // The inner vectors e0 to e8 ask for 9 * 100000 = 900000 elements and pass. With e9 the sum is
    // 1000000 besides the 100 of the outer vector, and the report names e9 as the one that went
    // too far.
    EXPECT_EXIT(readScene(name), ExitedWithCode(255), "Too many elements \\(100000\\) in \"e9\" of xml file: nested");
}

namespace {

// Writes down every call; descends into float curves to show their keys.
class Recorder : public KX::ArchiveVisitor {
public:
    std::vector<std::string> mCalls;

    void enter() override { mCalls.push_back("enter"); }
    void leave() override { mCalls.push_back("leave"); }
    // Only the name is recorded. The curve is not serialized further, so its keys do not show up
    // in the calls.
    void visit(KX::VisitorArchive&, nvp<KX::TimedValueInterval<Color>> p) override { add("colors", p); }
    void visit(KX::VisitorArchive&, nvp<KX::ValueRange<Vector2>> p) override { add("range", p); }
    void visit(KX::VisitorArchive& archive, nvp<KX::TimedValueInterval<float>> p) override
    {
        // The name is recorded before descending, so it stands ahead of the keys. Serializing with
        // the same archive sends the curve's members back to this recorder.
        add("curve", p);
        p.second->serialize(archive);
    }
    void visit(KX::VisitorArchive&, nvp<KX::ParticleAffector> p) override { add("affector", p); }
    void visit(KX::VisitorArchive&, nvp<KX::ParticleEmitter> p) override { add("emitter", p); }
    void visit(KX::VisitorArchive&, nvp<bool> p) override { add("bool", p); }
    void visit(KX::VisitorArchive&, nvp<Color> p) override { add("color", p); }
    void visit(KX::VisitorArchive&, nvp<Rect> p) override { add("rect", p); }
    void visit(KX::VisitorArchive&, nvp<Vector2> p) override { add("vector", p); }
    void visit(KX::VisitorArchive&, nvp<std::string> p) override { add("string", p); }
    void visit(KX::VisitorArchive&, nvp<float> p) override { add("float", p); }
    void visit(KX::VisitorArchive&, nvp<int> p) override { add("int", p); }

private:
    template <class T>
    void add(const char* kind, const nvp<T>& p)
    {
        // p.first is the name given to nvp. The value is left out, so the test is about order and
        // nesting, not content.
        mCalls.push_back(std::string(kind) + " " + p.first);
    }
};

} // namespace

TEST(VisitorArchive, VisitsInMemberOrder)
{
    Scene scene;
    auto* main = KX::constructObject<Box>();
    scene.mMain = main;
    scene.mShapes = {KX::constructObject<Circle>()};
    // A visitor makes no objects and serialize adopts only for XmlIArchive, so the shapes built
    // here must be listed by hand.
    scene.adopt();
    scene.mCurve.mLinesCount = 1;
    scene.mCurve.addKey(0, 0, 1.0f);
    scene.mCurve.addKey(0, 100, 2.0f);

    Recorder recorder;
    KX::VisitorArchive archive(&recorder);
    // serialize is called directly and not through an nvp, so the calls begin with mCount and no
    // enter stands for the scene itself.
    scene.serialize(archive);

    // A pointer opens two levels, itself and its object, and a vector one more, which makes three
    // enters before mRadius. The recorder gets no name with enter, so mMain, mShapes and mValues
    // do not appear by name.
    const std::vector<std::string> expected = {
        "int mCount", "float mScale", "string mTitle", "bool mVisible", "vector mOrigin", "rect mBounds",
        "color mTint",
        // the pointer, then the object behind it
        "enter", "enter", "rect mRect", "float mAngle", "string mName", "float mSize", "leave", "leave",
        // the vector, its pointer element, the object
        "enter", "enter", "enter", "float mRadius", "string mName", "float mSize", "leave", "leave", "leave",
        "curve mCurve",
        // mValues: the vector of lines, line e0, then two keys, each pointer and object
        "enter", "enter",
        "enter", "enter", "int time", "float value", "leave", "leave",
        "enter", "enter", "int time", "float value", "leave", "leave",
        "leave", "leave",
        "int mLinesCount", "float mMinValue", "float mMaxValue", "bool mSingleLine",
        "colors mColors", "range mRange",
    };
    EXPECT_EQ(recorder.mCalls, expected);
}
