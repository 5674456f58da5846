/*
 * Keeps one running copy per application name and lock folder, and lets later copies ask it to
 * come forward. acquire tries to lock a file; the copy that gets the lock also binds a datagram
 * socket. A later copy calls sendActivate, and the running one collects such requests by calling
 * pollActivation from time to time. Both names are computed from the same inputs in each process,
 * so the copies find each other without further arrangement.
 */
#include "platform/single_instance.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/paths.h"

namespace platform {

namespace {

constexpr char ACTIVATE_MESSAGE[] = "activate";

// Must give the same result in separate processes, which std::hash does not promise.
uint64_t fnv1a(const std::string& text)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Sixteen digits with leading zeros, plus the terminator, fill the buffer exactly.
std::string hex(uint64_t value)
{
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

std::string lockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string folder = runtime;
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }
    // The data folder may not exist yet, so it is created first; if that fails, opening the lock
    // file fails too.
    const std::string folder = userDataRoot();
    createDirectories(folder);
    return folder;
}

// Abstract socket address: a leading NUL, then the name, no terminator.
socklen_t makeAddress(const std::string& name, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // One byte is kept for the leading NUL, and a longer name is cut.
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    // Only the bytes in use are counted: in an abstract address, trailing zeros would become part
    // of the name.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

} // namespace

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& appName)
{
    std::unique_ptr<SingleInstance> instance(new SingleInstance());
    instance->mLockPath = lockFolder() + "kx-" + hex(fnv1a(appName)) + ".lock";
    // The lock path holds the user's runtime folder, so copies of other users (or of tests
    // with their own folder) never meet on the same socket.
    instance->mSocketName = "kx-" + hex(fnv1a(instance->mLockPath)) + "-" + std::to_string(getuid());

    // Close-on-exec keeps a child program from inheriting the descriptor and holding the lock
    // after this copy exits. The file itself may stay on disk, because the lock and not its
    // existence marks a running copy.
    instance->mLockFd = ::open(instance->mLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (instance->mLockFd < 0)
        return instance; // cannot tell: behave as the only copy
    // Only a lock held elsewhere clears mFirst; another error leaves it unchanged.
    if (::flock(instance->mLockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            instance->mFirst = false;
        return instance;
    }

    instance->mSocketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (instance->mSocketFd >= 0) {
        sockaddr_un address;
        const socklen_t length = makeAddress(instance->mSocketName, address);
        if (::bind(instance->mSocketFd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            ::close(instance->mSocketFd);
            // The lock is kept without a socket: this copy still blocks others, but pollActivation
            // returns false.
            instance->mSocketFd = -1;
        }
    }
    return instance;
}

SingleInstance::~SingleInstance()
{
    if (mSocketFd >= 0)
        ::close(mSocketFd);
    if (mLockFd >= 0)
        ::close(mLockFd); // releases the lock
}

bool SingleInstance::sendActivate()
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address;
    const socklen_t length = makeAddress(mSocketName, address);
    // The running copy may hold the lock a moment before its socket exists: retry briefly.
    bool sent = false;
    // Forty tries with 50 ms after each failure give up after about two seconds.
    for (int attempt = 0; attempt < 40 && !sent; ++attempt) {
        sent = ::sendto(fd, ACTIVATE_MESSAGE, sizeof ACTIVATE_MESSAGE - 1, 0,
                        reinterpret_cast<sockaddr*>(&address), length) >= 0;
        if (!sent)
            sleepMilliseconds(50);
    }
    ::close(fd);
    return sent;
}

// Empties the queue, so several waiting requests give one true. Datagrams with other contents are
// dropped.
bool SingleInstance::pollActivation()
{
    if (mSocketFd < 0)
        return false;
    bool activate = false;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::recv(mSocketFd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0)
            break;
        if (std::size_t(n) == sizeof ACTIVATE_MESSAGE - 1 &&
            std::memcmp(buffer, ACTIVATE_MESSAGE, std::size_t(n)) == 0)
            activate = true;
    }
    return activate;
}

} // namespace platform
