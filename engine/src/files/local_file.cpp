/*
 * Wraps an input stream as a file whose size is measured once on opening, and finds loose files by
 * trying the data root before the bare name.
 */
#include "files/local_file.h"

#include <climits>
#include <sys/stat.h>

namespace KX {

int LocalFile::open(const char* fileName)
{
    struct stat st {};
    // Checked first because opening a folder as a stream can succeed on Linux.
    if (::stat(fileName, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    mStream.open(fileName, std::ios::binary);
    if (!mStream.is_open())
        return 0;
    mStream.seekg(0, std::ios::end);
    const std::streamoff end = mStream.tellg();
    mSize = end < 0 ? 0 : (end > INT_MAX ? INT_MAX : int(end));
    mStream.seekg(0, std::ios::beg);
    return 1;
}

int LocalFile::read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    mStream.read(static_cast<char*>(buffer), count);
    const std::streamsize got = mStream.gcount();
    // Reading past the end sets the fail state too; clearing it lets tell() return a position
    // instead of -1.
    if (mStream.eof())
        mStream.clear();
    return int(got);
}

int LocalFile::close()
{
    mStream.close();
    return 0;
}

int LocalFile::tell()
{
    if (mStream.fail())
        return -1;
    return int(mStream.tellg());
}

int LocalFile::seek(int position)
{
    // seekg does nothing on a failed stream, so the state is cleared first.
    mStream.clear();
    mStream.seekg(position, std::ios::beg);
    return 0;
}

File* LocalReader::open(const std::string& fileName)
{
    auto file = std::make_unique<LocalFile>();
    // With the root "./media/", "config.lua" is tried as "./media/config.lua", then as
    // "config.lua".
    if (file->open((gDataRootPath + fileName).c_str()) || file->open(fileName.c_str()))
        return file.release();
    return nullptr;
}

} // namespace KX
