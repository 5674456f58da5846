#pragma once

#include <deque>
#include <string>
#include <typeinfo>
#include <vector>

#include <pugixml.hpp>

#include "math/color.h"
#include "archives/nvp.h"
#include "archives/object_factory.h"
#include "math/rect.h"
#include "archives/serializable.h"
#include "math/vector2.h"

namespace KX {

// Writes pairs as elements below the document element "root"; every write appends below the
// current element. The result is taken as text.
class XmlOArchive {
public:
    XmlOArchive();

    template <class T>
    XmlOArchive& operator&(nvp<T> pair)
    {
        save(std::move(pair));
        return *this;
    }

    void save(nvp<int> pair);
    void save(nvp<float> pair);
    void save(nvp<std::string> pair);
    void save(nvp<bool> pair);
    void save(nvp<Vector2> pair);
    void save(nvp<Rect> pair);
    void save(nvp<Color> pair);

    // An object: "class_name" names its dynamic class as the factory registers it (empty when it
    // is not registered), then its members.
    template <class T>
        requires SerializableFor<T, XmlOArchive>
    void save(nvp<T> pair)
    {
        mNodes.push_back(append(pair.first));
        setAttribute("class_name", className(typeid(*pair.second).name()));
        pair.second->serialize(*this);
        mNodes.pop_back();
    }

    // A pointer writes exactly what the object would; a null pointer leaves an empty element.
    template <class T>
    void save(nvp<T*> pair)
    {
        if (T* object = *pair.second)
            save(nvp<T>(pair.first, *object));
        else
            append(pair.first);
    }

    // "sz", then the elements named e0, e1, ...
    template <class T>
    void save(nvp<std::vector<T>> pair)
    {
        mNodes.push_back(append(pair.first));
        std::vector<T>& elements = *pair.second;
        setAttribute("sz", formatInt(int(elements.size())));
        for (size_t i = 0; i < elements.size(); ++i)
            save(nvp<T>("e" + std::to_string(i), elements[i]));
        mNodes.pop_back();
    }

    // The document, indented.
    std::string text() const;

    // Locale-independent "%i" and "%f".
    static std::string formatInt(int value);
    static std::string formatFloat(float value);

private:
    pugi::xml_node append(const std::string& name);
    void setAttribute(const char* name, const std::string& value);
    static std::string className(const char* typeName);

    pugi::xml_document mDocument;
    std::deque<pugi::xml_node> mNodes;
};

} // namespace KX
