/*
 * Turns named values into a pugixml tree and prints that tree as text. mNodes is a stack of open
 * elements: the document's root lies at the bottom, and each write appends a child to the element
 * on top. The object and vector overloads push their own element, write their contents through the
 * same overloads and pop it again, so nesting in the data becomes nesting in the tree. Single
 * values go into an attribute "v", compound ones into one attribute per component.
 */
#include "archives/xml_oarchive.h"

#include <charconv>
#include <sstream>

namespace KX {

XmlOArchive::XmlOArchive()
{
    // This entry is never popped, so back() is valid in every save; a nested save must pop exactly
    // what it pushed.
    mNodes.push_back(mDocument.append_child("root"));
}

std::string XmlOArchive::formatInt(int value)
{
    char buffer[16];
    // The longest int, "-2147483648", takes 11 characters, so this cannot run out of room. No
    // terminator is written, hence the pointer pair below.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string XmlOArchive::formatFloat(float value)
{
    // Six decimals like "%f"; the widest float needs 39 digits before the point.
    char buffer[64];
    // With sign, point and decimals the longest finite result is 47 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), double(value), std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string XmlOArchive::className(const char* typeName)
{
    // Without a factory, objects are still written, with an empty class name.
    return ObjectFactory::instance ? ObjectFactory::instance->findClassName(typeName) : std::string();
}

pugi::xml_node XmlOArchive::append(const std::string& name)
{
    return mNodes.back().append_child(name.c_str());
}

void XmlOArchive::setAttribute(const char* name, const std::string& value)
{
    // Works on the open element itself, not on a new child, so the element must be pushed first.
    mNodes.back().append_attribute(name).set_value(value.c_str());
}

void XmlOArchive::save(nvp<int> pair)
{
    append(pair.first).append_attribute("v").set_value(formatInt(*pair.second).c_str());
}

void XmlOArchive::save(nvp<float> pair)
{
    append(pair.first).append_attribute("v").set_value(formatFloat(*pair.second).c_str());
}

void XmlOArchive::save(nvp<std::string> pair)
{
    append(pair.first).append_attribute("v").set_value(pair.second->c_str());
}

void XmlOArchive::save(nvp<bool> pair)
{
    append(pair.first).append_attribute("v").set_value(*pair.second ? "true" : "false");
}

void XmlOArchive::save(nvp<Vector2> pair)
{
    pugi::xml_node node = append(pair.first);
    node.append_attribute("x").set_value(formatFloat(pair.second->x).c_str());
    node.append_attribute("y").set_value(formatFloat(pair.second->y).c_str());
}

void XmlOArchive::save(nvp<Rect> pair)
{
    pugi::xml_node node = append(pair.first);
    node.append_attribute("left").set_value(formatFloat(pair.second->mLeft).c_str());
    node.append_attribute("top").set_value(formatFloat(pair.second->mTop).c_str());
    node.append_attribute("right").set_value(formatFloat(pair.second->mRight).c_str());
    node.append_attribute("bottom").set_value(formatFloat(pair.second->mBottom).c_str());
}

void XmlOArchive::save(nvp<Color> pair)
{
    pugi::xml_node node = append(pair.first);
    const Color c = *pair.second;
    node.append_attribute("r").set_value(formatInt(c.red()).c_str());
    node.append_attribute("g").set_value(formatInt(c.green()).c_str());
    node.append_attribute("b").set_value(formatInt(c.blue()).c_str());
    node.append_attribute("a").set_value(formatInt(c.alpha()).c_str());
}

std::string XmlOArchive::text() const
{
    std::ostringstream out;
    // By default pugixml also writes an XML declaration ahead of the root element.
    mDocument.save(out, "  ");
    return out.str();
}

} // namespace KX
