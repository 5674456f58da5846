/*
 * Decodes Ogg Vorbis sounds to 16-bit PCM on request. open copies the whole compressed file into
 * memory and gives vorbisfile four callbacks that read and seek in that copy, so no file stays
 * open during playback. decode then seeks to a sample and fills the caller's buffer. vorbisfile
 * keeps a pointer to mSource, so the source must stay in place and keep its data until clear has
 * closed the stream.
 */
#include "sound_system/ogg_decoder.h"

#include <cstdio>
#include <cstring>

#include "files/file_system.h"
#include "core/log_system.h"

namespace KX {

size_t oggMemoryRead(void* buffer, size_t elementSize, size_t count, void* source)
{
    auto* src = static_cast<OggMemorySource*>(source);
    if (!buffer || !src || elementSize == 0)
        return 0;
    if (src->mPosition + elementSize * count == 0)
        return 0;
    const size_t left = size_t(src->mSize - src->mPosition);
    // Shortened to whole elements: with 10 bytes left and elements of 4, two are copied. At the
    // end of the data the count becomes 0, which vorbisfile takes as end of file.
    if (elementSize * count > left)
        count = left / elementSize;
    std::memcpy(buffer, src->mData.get() + src->mPosition, elementSize * count);
    src->mPosition += long(elementSize * count);
    return count;
}

int oggMemorySeek(void* source, ogg_int64_t offset, int origin)
{
    auto* src = static_cast<OggMemorySource*>(source);
    if (!src)
        return -1;
    ogg_int64_t position;
    switch (origin) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = src->mPosition + offset;
        break;
    case SEEK_END:
        // From the end, offset 0 is the last byte.
        position = src->mSize - 1 + offset;
        break;
    default:
        return -1;
    }
    // A rejected seek leaves the position where it was.
    if (position < 0 || position >= src->mSize)
        return -1;
    src->mPosition = long(position);
    return 0;
}

int oggMemoryClose(void* source)
{
    // The copy belongs to the decoder: nothing is freed here.
    return source ? 0 : -1;
}

long oggMemoryTell(void* source)
{
    auto* src = static_cast<OggMemorySource*>(source);
    return src ? src->mPosition : -1;
}

OggDecoder::~OggDecoder()
{
    clear();
}

void OggDecoder::clear()
{
    // The stream is closed before its source is reset, because ov_clear still calls the close
    // callback with it. mOpen makes repeated calls harmless.
    if (mOpen) {
        ov_clear(&mFile);
        mOpen = false;
    }
    mSource = OggMemorySource();
    mSize = 0;
    mCurrentSample = 0;
    mBitrate = 0;
    mChannels = 0;
    mRate = 0;
    mTotalSamples = 0;
}

bool OggDecoder::open(const std::string& fileName)
{
    clear();
    std::unique_ptr<File> file(FileSystem::instance ? FileSystem::instance->open(fileName, "default")
                                                    : nullptr);
    if (!file) {
        logLine("WARNING. Sound not found %s", fileName.c_str());
        return false;
    }
    const int size = file->size();
    if (size <= 0) {
        logLine("WARNING. Sound not found %s", fileName.c_str());
        return false;
    }
    mSource.mData = std::make_unique<unsigned char[]>(size_t(size));
    int got = 0;
    while (got < size) {
        const int n = file->read(mSource.mData.get() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    file.reset();
    // The size is what was actually read, so after a short read the callbacks stay within the
    // filled part of the buffer.
    mSource.mSize = got;
    mSource.mPosition = 0;
    mSize = got;

    const ov_callbacks callbacks = {oggMemoryRead, oggMemorySeek, oggMemoryClose, oggMemoryTell};
    if (ov_open_callbacks(&mSource, &mFile, nullptr, 0, callbacks) != 0) {
        ov_clear(&mFile);
        clear();
        return false;
    }
    // Set before the channel check, so that clear also closes the stream when the sound is
    // rejected.
    mOpen = true;
    const vorbis_info* info = ov_info(&mFile, -1);
    if (!info || info->channels < 1 || info->channels > 2) {
        // A chunk buffer holds 11025 samples of at most two 16-bit channels.
        logLine("WARNING. Sound %s has %i channels; only mono and stereo play", fileName.c_str(),
                 info ? info->channels : 0);
        clear();
        return false;
    }
    mBitrate = info->bitrate_nominal;
    mChannels = info->channels;
    mRate = info->rate;
    const ogg_int64_t total = ov_pcm_total(&mFile, -1);
    // ov_pcm_total reports failure as a negative number; the length then counts as 0.
    mTotalSamples = total < 0 ? 0 : total;
    mCurrentSample = 0;
    return true;
}

// Returns bytes, not samples, and fewer than asked for at the end of the sound. The buffer must
// hold sampleCount * channels * 2 bytes: 11025 stereo samples take 44100.
int OggDecoder::decode(int64_t firstSample, void* buffer, unsigned sampleCount)
{
    if (!mOpen || !buffer)
        return 0;
    if (ov_pcm_seek(&mFile, firstSample) != 0)
        return 0;
    mCurrentSample = firstSample;
    const long wanted = long(sampleCount) * mChannels * 2;
    long written = 0;
    char* out = static_cast<char*>(buffer);
    int section = 0;
    while (written < wanted) {
        // One call yields at most one decoded packet, hence the loop. The arguments 0, 2, 1 ask
        // for little-endian, 16-bit, signed samples. Zero means the end and a negative result an
        // error; both keep what was already written.
        const long n = ov_read(&mFile, out + written, int(wanted - written), 0, 2, 1, &section);
        if (n <= 0)
            break;
        written += n;
    }
    mCurrentSample += written / (mChannels * 2);
    return int(written);
}

} // namespace KX
