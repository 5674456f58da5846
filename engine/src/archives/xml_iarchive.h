#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "math/color.h"
#include "core/engine_assert.h"
#include "archives/nvp.h"
#include "archives/object_factory.h"
#include "math/rect.h"
#include "archives/serializable.h"
#include "core/string_utils.h"
#include "math/vector2.h"

namespace KX {

// Reads pairs by member name from an xml file whose document element is "root". Missing elements
// and attributes read as zero, false or empty.
class XmlIArchive {
public:
    // Data files are trusted only this far: larger counts are a fatal report, not an allocation.
    static constexpr int MAX_ELEMENTS = 100000;          // one vector
    static constexpr long long MAX_TOTAL_ELEMENTS = 1000000; // all vectors of one file

    XmlIArchive(const std::string& fileName, const std::string& package);
    virtual ~XmlIArchive();

    template <class T>
    XmlIArchive& operator&(nvp<T> pair)
    {
        load(std::move(pair));
        return *this;
    }

    void load(nvp<int> pair);
    void load(nvp<float> pair);
    void load(nvp<std::string> pair);
    void load(nvp<bool> pair);
    void load(nvp<Vector2> pair);
    void load(nvp<Rect> pair);
    void load(nvp<Color> pair);

    // An object: its members are read below the member's element.
    template <class T>
        requires SerializableFor<T, XmlIArchive>
    void load(nvp<T> pair)
    {
        mNodes.push_back(child(pair.first));
        pair.second->serialize(*this);
        mNodes.pop_back();
    }

    // A pointer: "class_name" picks the class (empty: the declared class itself); the object's
    // members share its element. The object comes from the particle pool. A class that cannot be
    // made, or a pool that cannot hold it, ends the load with a fatal report.
    template <class T>
    void load(nvp<T*> pair)
    {
        const std::string className = child(pair.first).attribute("class_name").value();
        const uint64_t refusals = poolRefusals();
        T* object = nullptr;
        if (className.empty())
            object = constructObject<T>();
        else if (ObjectFactory::instance)
            object = ObjectFactory::instance->create<T>(className);
        if (!object)
            failedObject(className, refusals);
        *pair.second = object;
        load(nvp<T>(pair.first, *object));
    }

    // A vector: "sz" elements named e0, e1, ..., each read into a fresh value; whatever the vector
    // held before is dropped.
    template <class T>
    void load(nvp<std::vector<T>> pair)
    {
        mNodes.push_back(child(pair.first));
        std::vector<T>& elements = *pair.second;
        elements.clear();
        const int count = elementCount(pair.first);
        for (int i = 0; i < count; ++i) {
            T value{};
            load(nvp<T>("e" + std::to_string(i), value));
            elements.push_back(std::move(value));
        }
        mNodes.pop_back();
    }

    // The resource name the archive was opened on.
    const std::string& fileName() const { return mFileName; }

private:
    // The first child element of the current element with exactly this name; an empty node when
    // there is none.
    pugi::xml_node child(const std::string& name) const;
    const char* attributeText(const std::string& name, const char* attribute) const;
    // "sz" of the current element, checked against the limits.
    int elementCount(const std::string& name);
    // Refusals of the particle pool so far (all of them when there is no pool).
    static uint64_t poolRefusals();
    [[noreturn]] void failedObject(const std::string& className, uint64_t refusalsBefore) const;

    std::string mFileName;
    pugi::xml_document mDocument;
    std::deque<pugi::xml_node> mNodes;
    long long mElementsRead = 0;
};

} // namespace KX
