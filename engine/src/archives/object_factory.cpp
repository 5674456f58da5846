#include "archives/object_factory.h"

namespace KX {

ObjectFactory::~ObjectFactory() = default;

ObjectCreatorInterface* ObjectFactory::findCreator(const std::string& typeName) const
{
    // In name order, the first creator of that type decides.
    for (const auto& [name, creator] : mCreators) {
        if (creator->typeName() == typeName)
            return creator.get();
    }
    return nullptr;
}

std::string ObjectFactory::findClassName(const std::string& typeName) const
{
    for (const auto& [name, creator] : mCreators) {
        if (creator->typeName() == typeName)
            return name;
    }
    return std::string();
}

} // namespace KX
