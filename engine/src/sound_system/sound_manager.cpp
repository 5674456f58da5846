/*
 * Loads sounds into slots and plays them on channels, each playing Sound living in a record of a
 * fixed pool. play() finds or loads a resource, playResource() gives it a channel, and
 * addToActiveList() ranks it against the other effects, drops the weakest and sets their volumes.
 * mChannels owns the sounds while mActiveList only points at them. Stopping or dropping a sound
 * leaves it on its channel until update() frees it, so update() must run regularly both to feed
 * the streams and to recycle channels.
 */
#include "sound_system/sound_manager.h"

#include <algorithm>
#include <new>

#include "core/engine_assert.h"
#include "script/lua_script.h"

KX::SoundManager* gSoundManager = nullptr;

namespace KX {

SoundManager::SoundManager()
{
    gSoundManager = this;
    mPool = std::make_unique<PoolRecord[]>(CHANNEL_COUNT);
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        mPool[i].mNext = i + 1 < CHANNEL_COUNT ? &mPool[i + 1] : nullptr;
    mFreeRecords = &mPool[0];
    mActiveList.reserve(10);
    // init() returns true on failure, hence the negation.
    mEnabled = !mDevice.init();
}

SoundManager::~SoundManager()
{
    // Sounds go first, because releasing one gives its queued chunks back to a resource that must
    // still exist.
    for (Sound*& sound : mChannels) {
        if (sound) {
            sound->release();
            freeSound(sound);
            sound = nullptr;
        }
    }
    mActiveList.clear();
    // Chunk buffers go before the context does.
    for (auto& slot : mSlots)
        slot.reset();
    mNames.clear();
    mPool.reset();
    mDevice.shutdown();
    if (gSoundManager == this)
        gSoundManager = nullptr;
}

// playResource() hands out channels 1 to 63 only, so 64 records are enough for every sound alive
// at once.
Sound* SoundManager::allocateSound(SoundResource* resource)
{
    if (!mFreeRecords)
        KX_FATAL("Failed to allocate Sound object on pool");
    PoolRecord* record = mFreeRecords;
    mFreeRecords = record->mNext;
    return new (record->mStorage) Sound(resource);
}

void SoundManager::freeSound(Sound* sound)
{
    // The destructor has to run before mNext is written, since both use the same bytes. The cast
    // works because the storage starts where the record does.
    sound->~Sound();
    auto* record = reinterpret_cast<PoolRecord*>(sound);
    record->mNext = mFreeRecords;
    mFreeRecords = record;
}

int SoundManager::loadSound(const SoundDesc& desc)
{
    if (!mEnabled || mNames.count(desc.mFileName))
        return 0;
    for (int k = 0; k < SLOT_COUNT; ++k) {
        // The mask wraps the search, which needs SLOT_COUNT to be a power of two. After slot 1023
        // comes (1023 + 1) & 1023 = 0, which is skipped because 0 means failure, and then slot 1.
        const int slot = (mLastSlot + 1 + k) & (SLOT_COUNT - 1);
        if (slot == 0 || mSlots[slot])
            continue;
        auto resource = std::make_unique<SoundResource>();
        resource->mGroup = desc.mGroup;
        resource->mVolume = desc.mVolume;
        resource->mLooped = desc.mLooped;
        resource->mPriority = desc.mPriority;
        // A file that fails to open still takes its slot and name, with no chunks, so later calls
        // find the name and do not open it again.
        resource->load(desc);
        mSlots[slot] = std::move(resource);
        mNames[desc.mFileName] = slot;
        mLastSlot = slot;
        return slot;
    }
    return 0;
}

int SoundManager::play(const std::string& name)
{
    if (!mEnabled)
        return 0;
    int slot = 0;
    auto it = mNames.find(name);
    if (it != mNames.end()) {
        slot = it->second;
    } else {
        SoundDesc desc;
        desc.mFileName = name;
        slot = loadSound(desc);
    }
    if (slot <= 0 || slot >= SLOT_COUNT)
        return 0;
    return playResource(mSlots[slot].get());
}

int SoundManager::playSlot(int slot)
{
    if (!mEnabled || slot <= 0 || slot >= SLOT_COUNT)
        return 0;
    return playResource(mSlots[slot].get());
}

int SoundManager::playResource(SoundResource* resource)
{
    if (!resource || !canStart(resource->mPriority, resource->mVolume))
        return 0;
    for (int k = 0; k < CHANNEL_COUNT; ++k) {
        // Searching on from the last channel used means a freed number is reused only after the
        // ones following it have been tried.
        const int channel = (mLastChannel + 1 + k) & (CHANNEL_COUNT - 1);
        if (channel == 0 || mChannels[channel])
            continue;
        Sound* sound = allocateSound(resource);
        mChannels[channel] = sound;
        sound->play();
        mLastChannel = channel;
        addToActiveList(sound);
        return channel;
    }
    return 0;
}

float SoundManager::score(const Sound* sound)
{
    return float(sound->mResource->mPriority) * sound->mVolume;
}

bool SoundManager::compareByPriority(const Sound* a, const Sound* b)
{
    return score(a) > score(b);
}

bool SoundManager::canStart(unsigned priority, float volume) const
{
    if (mActiveList.size() < MAX_ACTIVE)
        return true;
    // The list is sorted, so its back is the weakest effect, and its score already includes
    // ducking. A tail of priority 5 ducked to about 0.2 scores about 1, so a new sound of priority
    // 2 at volume 1 may start, while one of priority 0 may not.
    return float(priority) * volume > score(mActiveList.back());
}

// Group 1 stays off the list and is therefore neither ducked nor dropped by it.
void SoundManager::addToActiveList(Sound* sound)
{
    if (!mEnabled || !sound || !sound->mResource || sound->mResource->mGroup == 1)
        return;
    removeFromActiveList(sound);
    // Inserting at the front before a stable sort ranks the newest sound first among equal scores.
    mActiveList.insert(mActiveList.begin(), sound);
    std::stable_sort(mActiveList.begin(), mActiveList.end(), compareByPriority);
    while (mActiveList.size() > MAX_ACTIVE) {
        Sound* last = mActiveList.back();
        last->setVolume(0.0f);
        // Only the source is released here. The object stays in mChannels with mValid false, and
        // update() frees it.
        last->release();
        mActiveList.pop_back();
    }
    applyDucking();
}

void SoundManager::removeFromActiveList(Sound* sound)
{
    mActiveList.erase(std::remove(mActiveList.begin(), mActiveList.end(), sound), mActiveList.end());
}

int SoundManager::findInActiveList(const Sound* sound) const
{
    if (!mEnabled || !sound)
        return -1;
    for (size_t i = 0; i < mActiveList.size(); ++i) {
        if (mActiveList[i]->mSource == sound->mSource)
            return int(i);
    }
    return -1;
}

// Volumes follow the rank: 1, 0.8, 0.6, 0.4 and 0.2 for five effects. This replaces a volume given
// through setChannelVolume() to a listed sound.
void SoundManager::applyDucking()
{
    float volume = 1.0f;
    for (Sound* sound : mActiveList) {
        sound->setVolume(volume);
        volume -= 0.2f;
    }
}

void SoundManager::update()
{
    if (!mEnabled)
        return;
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        Sound* sound = mChannels[channel];
        if (!sound)
            continue;
        if (sound->isPlaying() && sound->mValid) {
            sound->updateStream();
            continue;
        }
        // The list holds plain pointers, so the sound has to leave it before its record returns to
        // the pool.
        removeFromActiveList(sound);
        sound->release();
        freeSound(sound);
        mChannels[channel] = nullptr;
    }
}

void SoundManager::stopAll()
{
    if (!mEnabled)
        return;
    for (Sound* sound : mChannels) {
        if (sound && sound->mValid)
            sound->stop();
    }
    // Stopped sounds are no longer heard: they must not keep new ones out until the next update.
    mActiveList.clear();
}

// Applies each sound's own volume again, so that changed group, master or activity factors reach
// sounds already playing.
void SoundManager::refreshVolumes()
{
    for (Sound* sound : mChannels) {
        if (sound)
            sound->setVolume(sound->mVolume);
    }
}

void SoundManager::setChannelVolume(int channel, float volume)
{
    if (mEnabled && channel >= 0 && channel < CHANNEL_COUNT && mChannels[channel])
        mChannels[channel]->setVolume(volume);
}

void SoundManager::stopChannel(int channel)
{
    if (mEnabled && channel >= 0 && channel < CHANNEL_COUNT && mChannels[channel])
        mChannels[channel]->stop();
}

void SoundManager::loadSoundResources(const std::string& script, const std::string& package)
{
    if (!mEnabled)
        return;
    LuaScript lua;
    if (!lua.load(script, package) || !lua.openTable("SoundResources"))
        return;
    for (LuaTableIterator entry(lua); entry; entry.next()) {
        if (!lua.openCurrentTable())
            continue;
        SoundDesc desc;
        // Each value is read into a local and copied only when the script has it, so missing
        // fields keep the defaults of SoundDesc.
        float volume = 0.0f;
        int group = 0;
        bool looped = false;
        unsigned priority = 0;
        lua.getString("filename", &desc.mFileName);
        if (lua.get("volume", &volume))
            desc.mVolume = volume;
        if (lua.get("group", &group))
            desc.mGroup = group;
        if (lua.getBool("looped", &looped))
            desc.mLooped = looped;
        if (lua.get("priority", &priority))
            desc.mPriority = priority;
        lua.closeTable();
        // Entries without a file name are skipped. When a name occurs twice the first entry wins,
        // because loadSound() refuses a known name.
        if (!desc.mFileName.empty())
            loadSound(desc);
    }
    lua.closeTable();
}

} // namespace KX
