#pragma once

namespace KX {

// Base of the engine managers: the newest object of the class is its one global instance.
template <class T>
class Singleton {
public:
    static inline T* instance = nullptr;

    Singleton() { instance = static_cast<T*>(this); }
    virtual ~Singleton()
    {
        if (instance == static_cast<T*>(this))
            instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

} // namespace KX
