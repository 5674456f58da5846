#pragma once

namespace KX {

// An owning handle to an engine object that its manager destroys on release.
class IResource {
public:
    virtual ~IResource() = default; // does not touch the object
    virtual void release() = 0;
};

// The release of each instance is defined beside its manager (sprites, particle effects).
template <class T>
class CustomResource : public IResource {
public:
    explicit CustomResource(T* object) : mObject(object) {}
    void release() override;
    T* get() const { return mObject; }

private:
    T* mObject;
};

} // namespace KX
