#pragma once

namespace KX {

// A read-only stream over one resource; deleting it closes it.
class File {
public:
    virtual ~File() = default;
    virtual int read(void* buffer, int count) = 0; // bytes read, negative on error
    virtual int close() = 0;
    virtual int size() = 0;
    virtual int tell() = 0;
    virtual int open(const char* fileName) = 0; // 1 opened, 0 failed
};

// Files that can be positioned (loose files, package-archive entries).
class SeekableFile : public File {
public:
    virtual int seek(int position) = 0;
};

} // namespace KX
