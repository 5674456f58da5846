#pragma once

#include <memory>
#include <string>

namespace platform {

// One running copy per application name and user: an advisory lock file in $XDG_RUNTIME_DIR
// (else the user data folder) named from a hash of the name, and an abstract UNIX datagram
// socket on which the running copy hears "activate" from later ones.
class SingleInstance {
public:
    // Never null. isFirst() tells whether this process holds the lock.
    static std::unique_ptr<SingleInstance> acquire(const std::string& appName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool isFirst() const { return mFirst; }

    // Later copy: tells the running one to come to the front; false when it could not be told.
    bool sendActivate();

    // Running copy: true when an "activate" arrived since the last call. Never waits.
    bool pollActivation();

    const std::string& lockPath() const { return mLockPath; }

private:
    SingleInstance() = default;

    bool mFirst = true;
    int mLockFd = -1;
    int mSocketFd = -1;
    std::string mLockPath;
    std::string mSocketName; // abstract name, without the leading NUL
};

} // namespace platform
