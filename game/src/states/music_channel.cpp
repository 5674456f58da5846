/*
 * Starts music through gSoundManager and remembers the channel together with the sound's resource,
 * so that setVolume() and stop() act only while stillPlaying() finds that same resource there,
 * unstopped.
 */
#include "states/music_channel.h"

#include "sound_system/sound.h"
#include "sound_system/sound_manager.h"

// An earlier piece is forgotten here, not stopped; call stop() first to silence it.
void MusicChannel::play(const std::string& name)
{
    release();
    if (!gSoundManager)
        return;
    mChannel = gSoundManager->play(name);
    const KX::Sound* sound = mChannel > 0 && mChannel < KX::SoundManager::CHANNEL_COUNT
                                 ? gSoundManager->mChannels[std::size_t(mChannel)]
                                 : nullptr;
    // Kept for comparison alone; null makes stillPlaying() false, even if held() is true.
    mResource = sound ? sound->mResource : nullptr;
}

bool MusicChannel::stillPlaying() const
{
    if (!gSoundManager || mChannel <= 0 || mChannel >= KX::SoundManager::CHANNEL_COUNT || !mResource)
        return false;
    const KX::Sound* sound = gSoundManager->mChannels[std::size_t(mChannel)];
    return sound && sound->mResource == mResource && !sound->mStopped;
}

void MusicChannel::setVolume(float volume) const
{
    if (stillPlaying())
        gSoundManager->setChannelVolume(mChannel, volume);
}

void MusicChannel::stop()
{
    if (stillPlaying())
        gSoundManager->stopChannel(mChannel);
    release();
}

void MusicChannel::release()
{
    mChannel = 0;
    mResource = nullptr;
}
