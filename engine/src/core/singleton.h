#pragma once

namespace KX {

// Base of the engine managers: the newest object of the class is its one global instance.
template <class T>
class Singleton {
public:
    static inline T* instance = nullptr;

    // The derived part is not built yet (or gone already) in these two; the pointer is only
    // stored and compared, so the sanitizer's dynamic-type check does not apply.
    __attribute__((no_sanitize("vptr"))) Singleton() { instance = static_cast<T*>(this); }
    __attribute__((no_sanitize("vptr"))) virtual ~Singleton()
    {
        if (instance == static_cast<T*>(this))
            instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

} // namespace KX
