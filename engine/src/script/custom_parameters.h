/*
 * Keeps script values of different types in one map by wrapping each in a container that remembers
 * its type. parse fills the map through create, and get hands the values out again by name and
 * exact type.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/engine_assert.h"
#include "math/rect.h"
#include "math/vector2.h"

namespace KX {

class LuaScript;

// Typed named values read from a script's "CustomParameters" table.
class CustomParameters {
public:
    class IContainer {
    public:
        // Virtual because the map deletes containers through this base.
        virtual ~IContainer() = default;
        virtual const std::type_info& valueType() const = 0;
    };

    template <class T>
    class Container : public IContainer {
    public:
        const std::type_info& valueType() const override { return typeid(T); }
        T mValue{};
    };

    void load(const std::string& tableName, const std::string& resourceName, const std::string& package);
    void parse(LuaScript& script);

    template <class T>
    T& get(const std::string& name)
    {
        auto it = mParameters.find(name);
        if (it == mParameters.end())
            KX_FATAL("Failed to find custom parameter with specified name");
        // The type must match exactly, which makes the cast below valid: an "int" parameter asked
        // for as float is fatal, not converted.
        if (it->second->valueType() != typeid(T))
            KX_FATAL("Bad type specified");
        return static_cast<Container<T>*>(it->second.get())->mValue;
    }

    std::size_t size() const { return mParameters.size(); }

private:
    template <class T>
    T& create(const std::string& name)
    {
        // The value lives on the heap, so the returned reference survives later insertions until
        // the same name is created again.
        auto container = std::make_unique<Container<T>>();
        T& value = container->mValue;
        mParameters[name] = std::move(container); // a repeated name replaces (and frees) the old one
        return value;
    }

    std::map<std::string, std::unique_ptr<IContainer>> mParameters;
};

} // namespace KX
