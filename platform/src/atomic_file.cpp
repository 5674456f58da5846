#include "platform/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<unsigned> gTempCounter{0};

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Opens a temporary file beside path that did not exist before (O_EXCL), so two writers
// never share one. The pid and a counter make the name unique; a stale file left by an
// earlier process with the same pid only moves us to the next counter.
int openTemporary(const std::string& path, std::string& tempPath)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        tempPath = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                   std::to_string(gTempCounter.fetch_add(1));
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Some file systems cannot sync a file or a folder at all (EINVAL); that is no failure.
bool synced(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = synced(fd);
    ::close(fd);
    return ok;
}

// The process id in a name of ours, "<file>.tmp-<pid>-<counter>"; 0 for any other name.
pid_t temporaryOwner(const std::string& name)
{
    const std::size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0)
        return 0;
    const char* digits = name.c_str() + at + 5;
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0 || *digits == '-' || *digits == '+')
        return 0;
    const char* counter = end + 1;
    if (*counter == '\0')
        return 0;
    for (const char* c = counter; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
    }
    return pid_t(pid);
}

// Temporaries left by writers that were killed. A live owner may be saving right now (another
// copy of the game reads the same folder before it exits), so only a dead one's go.
void removeStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = temporaryOwner(entry->d_name);
        if (owner == 0 || owner == self)
            continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        ::unlink((folder + "/" + entry->d_name).c_str());
    }
    ::closedir(dir);
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         bool* folderSynced)
{
    if (folderSynced)
        *folderSynced = false;
    std::string tempPath;
    const int fd = openTemporary(path, tempPath);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    ok = ok && synced(fd);
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tempPath.c_str());
        return false;
    }
    // The new file is in place now, whether or not the folder reaches the disk.
    const std::string folder = folderOf(path);
    const bool folderOk = syncFolder(folder);
    if (folderSynced)
        *folderSynced = folderOk;
    removeStaleTemporaries(folder);
    return true;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        std::uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // Read up to one byte past the limit so that a file that grew since fstat is refused too.
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                break;
            bytes.resize(bytes.size() * 2 + 1);
        }
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        used += std::size_t(n);
    }
    ::close(fd);
    if (used > maxBytes)
        return std::nullopt;
    bytes.resize(used);
    return bytes;
}

std::int64_t fileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return std::int64_t(st.st_size);
}

int removeFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : 1;
}

} // namespace platform
