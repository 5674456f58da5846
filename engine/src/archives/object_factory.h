#pragma once

#include <map>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/singleton.h"
#include "particles/particle_pool.h"

namespace KX {

// Where every object that the factory or the xml reader makes comes from: a block of the particle
// pool. Null when there is no pool or it cannot give the bytes.
template <class T, class... Args>
T* constructObject(Args&&... args)
{
    static_assert(alignof(T) <= ParticlePool::ALIGNMENT);
    ParticlePool* pool = ParticlePool::instance;
    void* block = pool ? pool->allocate(sizeof(T)) : nullptr;
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

// Ends an object made by constructObject; its bytes stay with the pool.
template <class T>
void destroyObject(T* object)
{
    if (object)
        object->~T();
}

namespace detail {
template <class T>
struct FactoryBase {
    using type = T;
};
template <class T>
    requires requires { typename T::FactoryBase; }
struct FactoryBase<T> {
    using type = typename T::FactoryBase;
};
} // namespace detail

// The class a creator's objects are handed out as: T::FactoryBase when the hierarchy names its
// root that way (emitters, affectors), else T itself.
template <class T>
using FactoryBaseOf = typename detail::FactoryBase<T>::type;

class ObjectCreatorInterface {
public:
    virtual ~ObjectCreatorInterface() = default;
    // The run-time type name of the class; only compared for equality.
    virtual std::string typeName() const = 0;
};

// The creators whose objects are of the hierarchy rooted at Base.
template <class Base>
class ObjectCreatorOf : public ObjectCreatorInterface {
public:
    virtual Base* create() = 0;
    virtual Base* clone(const Base& source) = 0;
};

template <class T>
class ObjectCreator : public ObjectCreatorOf<FactoryBaseOf<T>> {
public:
    using Base = FactoryBaseOf<T>;
    static_assert(std::is_base_of_v<Base, T>);

    Base* create() override { return constructObject<T>(); }
    // Only called with a source whose dynamic class is T.
    Base* clone(const Base& source) override { return constructObject<T>(static_cast<const T&>(source)); }
    std::string typeName() const override { return typeid(T).name(); }
};

// Creators of the polymorphic serialisable classes by their registered names.
class ObjectFactory : public Singleton<ObjectFactory> {
public:
    ObjectFactory() = default;
    ~ObjectFactory() override;

    // A name that is already taken keeps its first creator.
    template <class T>
    void registerCreator(const std::string& name)
    {
        if (mCreators.find(name) == mCreators.end())
            mCreators.emplace(name, std::make_unique<ObjectCreator<T>>());
    }

    // A new default object of the class registered under the exact name; null when no creator is
    // registered there or its class is not of the Base hierarchy.
    template <class Base>
    Base* create(const std::string& name) const
    {
        const auto it = mCreators.find(name);
        if (it == mCreators.end())
            return nullptr;
        auto* creator = dynamic_cast<ObjectCreatorOf<Base>*>(it->second.get());
        return creator ? creator->create() : nullptr;
    }

    // The registered name of the class with this run-time type name; empty when there is none.
    std::string findClassName(const std::string& typeName) const;

    // A copy of the source as its dynamic class; a class without a creator is copied as Base.
    template <class Base>
    Base* clone(const Base& source) const
    {
        if (ObjectCreatorInterface* creator = findCreator(typeid(source).name())) {
            if (auto* typed = dynamic_cast<ObjectCreatorOf<Base>*>(creator))
                return typed->clone(source);
        }
        return constructObject<Base>(source);
    }

private:
    ObjectCreatorInterface* findCreator(const std::string& typeName) const;

    std::map<std::string, std::unique_ptr<ObjectCreatorInterface>> mCreators;
};

} // namespace KX
