/*
 * Gives the archive tests a small object graph to read, write and visit. A scene passes its plain
 * values, shape pointers and curves through one serialize template, and the registered shapes list
 * their own members before those of the base. Shapes read with a class name are made by the
 * factory under the names entered by registerShapes. The scene ends what is listed in mOwned: a
 * read lists its shapes there, while code that builds a scene by hand has to call adopt itself.
 */
#pragma once

// A small class set with every kind of member the archives handle: leaves, a polymorphic pointer,
// a vector of pointers, both curve forms and a value range.

#include <string>
#include <type_traits>
#include <vector>

#include "math/color.h"
#include "archives/nvp.h"
#include "archives/object_factory.h"
#include "math/rect.h"
#include "archives/archives.h"
#include "animation/timed_value_interval.h"
#include "math/value_range.h"
#include "math/vector2.h"

namespace archive_test {

class Shape {
public:
    using FactoryBase = Shape;

    // The tests hold derived shapes as Shape*, so typeid, dynamic_cast and ending an object
    // through the base all need a virtual member here.
    virtual ~Shape() = default;

    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & KX::nvp("mName", mName) & KX::nvp("mSize", mSize);
    }
    KX_SERIALIZE_VIRTUALS

    std::string mName;
    float mSize = 0.0f;
};

class Box : public Shape {
public:
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        // The order is checked: VisitsInMemberOrder expects mRect, mAngle, mName, mSize.
        archive & KX::nvp("mRect", mRect) & KX::nvp("mAngle", mAngle);
        Shape::serializeMembers(archive);
    }
    KX_SERIALIZE_OVERRIDES

    KX::Rect mRect;
    float mAngle = 0.0f;
};

class Circle : public Shape {
public:
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        archive & KX::nvp("mRadius", mRadius);
        Shape::serializeMembers(archive);
    }
    KX_SERIALIZE_OVERRIDES

    float mRadius = 0.0f;
};

// Not in the factory: written with an empty class name.
class Triangle : public Shape {
public:
    template <class Archive>
    void serializeMembers(Archive& archive)
    {
        Shape::serializeMembers(archive);
    }
    KX_SERIALIZE_OVERRIDES
};

class Scene {
public:
    Scene() = default;
    // Moving empties the source's mOwned, so its destructor ends nothing. A copy would list the
    // same shapes in two scenes and end them twice.
    Scene(Scene&&) = default;
    Scene(const Scene&) = delete;
    ~Scene()
    {
        for (Shape* shape : mOwned)
            KX::destroyObject(shape);
    }

    template <class Archive>
    void serialize(Archive& archive)
    {
        archive & KX::nvp("mCount", mCount) & KX::nvp("mScale", mScale) & KX::nvp("mTitle", mTitle) &
            KX::nvp("mVisible", mVisible) & KX::nvp("mOrigin", mOrigin) & KX::nvp("mBounds", mBounds) &
            KX::nvp("mTint", mTint) & KX::nvp("mMain", mMain) & KX::nvp("mShapes", mShapes) &
            KX::nvp("mCurve", mCurve) & KX::nvp("mColors", mColors) & KX::nvp("mRange", mRange);
        // Only a read makes new shapes. Writing or visiting meets shapes that are already listed,
        // and listing them again would end them twice.
        if constexpr (std::is_same_v<Archive, KX::XmlIArchive>)
            adopt();
    }

    int mCount = 0;
    float mScale = 0.0f;
    std::string mTitle;
    bool mVisible = false;
    KX::Vector2 mOrigin;
    KX::Rect mBounds;
    KX::Color mTint;
    Shape* mMain = nullptr;
    std::vector<Shape*> mShapes;
    KX::TimedValueInterval<float> mCurve;
    KX::TimedValueInterval<KX::Color> mColors;
    KX::ValueRange<KX::Vector2> mRange;

    // Pool objects the scene ends when it goes; objects that a second read replaces stay here
    // until then.
    std::vector<Shape*> mOwned;

    // Call it once for each set of shapes, since it does not look for duplicates.
    void adopt()
    {
        if (mMain)
            mOwned.push_back(mMain);
        for (Shape* shape : mShapes)
            mOwned.push_back(shape);
    }
};

inline void registerShapes(KX::ObjectFactory& factory)
{
    factory.registerCreator<Box>("Box");
    factory.registerCreator<Circle>("Circle");
}

} // namespace archive_test
