/*
 * Checks how the object factory makes, names and copies objects. A name leads to a creator within
 * one class hierarchy, a dynamic type leads back to its registered name, and a clone keeps the
 * dynamic class where a creator is known. Each test builds its own factory, which is
 * ObjectFactory::instance while it lives. Objects are held in a PoolPtr declared after the
 * factory, so they end before it.
 */
#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "archive_test_classes.h"
#include "archives/object_factory.h"

using namespace archive_test;

namespace {

// Factory objects live in the particle pool and end by a destructor call.
struct EndObject {
    template <class T>
    void operator()(T* object) const
    {
        KX::destroyObject(object);
    }
};
template <class T>
using PoolPtr = std::unique_ptr<T, EndObject>;

// A hierarchy of its own, to show that names do not cross hierarchies.
class Sound {
public:
    virtual ~Sound() = default;
    int mVolume = 0;
};

} // namespace

TEST(ObjectFactory, CreatesByExactName)
{
    KX::ObjectFactory factory;
    EXPECT_EQ(KX::ObjectFactory::instance, &factory);
    registerShapes(factory);
    factory.registerCreator<Sound>("Sound");

    PoolPtr<Shape> box(factory.create<Shape>("Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(typeid(*box), typeid(Box));
    // Near misses give null: case counts, a namespace is not stripped and a trailing blank is not
    // trimmed. "Sound" is registered, but not for shapes.
    for (const char* name : {"box", "archive_test::Box", "Box ", "", "Sound"})
        EXPECT_EQ(factory.create<Shape>(name), nullptr) << name;
    PoolPtr<Sound> sound(factory.create<Sound>("Sound"));
    EXPECT_NE(sound, nullptr);
    EXPECT_EQ(factory.create<Sound>("Box"), nullptr);
}

TEST(ObjectFactory, FirstRegistrationOfANameStays)
{
    KX::ObjectFactory factory;
    factory.registerCreator<Box>("Thing");
    factory.registerCreator<Circle>("Thing");
    PoolPtr<Shape> thing(factory.create<Shape>("Thing"));
    EXPECT_EQ(typeid(*thing), typeid(Box));
}

TEST(ObjectFactory, NamesAndClonesByDynamicClass)
{
    KX::ObjectFactory factory;
    registerShapes(factory);
    // The key is the string that typeid gives, not the registered name. An unregistered class
    // gives an empty name, which the xml tests expect as the class_name of a Triangle.
    EXPECT_EQ(factory.findClassName(typeid(Circle).name()), "Circle");
    EXPECT_EQ(factory.findClassName(typeid(Shape).name()), "");
    EXPECT_EQ(factory.findClassName(typeid(Triangle).name()), "");

    Box box;
    box.mRect = {1, 2, 3, 4};
    box.mAngle = 30;
    box.mName = "b";
    const Shape& asShape = box;
    // The argument is a base reference, so only the dynamic type can lead to Box; a copy made as
    // Shape would lose mRect and mAngle.
    PoolPtr<Shape> copy(factory.clone<Shape>(asShape));
    auto* boxCopy = dynamic_cast<Box*>(copy.get());
    ASSERT_NE(boxCopy, nullptr);
    EXPECT_EQ(boxCopy->mRect, box.mRect);
    EXPECT_EQ(boxCopy->mAngle, 30);
    EXPECT_EQ(boxCopy->mName, "b");

    // A class without a creator is copied as the base.
    Triangle triangle;
    triangle.mName = "t";
    PoolPtr<Shape> base(factory.clone<Shape>(static_cast<const Shape&>(triangle)));
    EXPECT_EQ(typeid(*base), typeid(Shape));
    EXPECT_EQ(base->mName, "t");
}

TEST(ObjectFactory, InstanceClearsWithItsObject)
{
    {
        KX::ObjectFactory factory;
        EXPECT_EQ(KX::ObjectFactory::instance, &factory);
    }
    // A pointer left behind would dangle into the tests that follow.
    EXPECT_EQ(KX::ObjectFactory::instance, nullptr);
}
