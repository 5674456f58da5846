/*
 * Keeps the player's settings, the list of profiles and the current profile's record in memory,
 * and moves them to and from save files. The list is read first, because it settles the current
 * id, and that id names the profile file to read next. Without a valid list, start-up creates a
 * default profile instead. Creating, deleting and switching profiles change the list, the current
 * id and the loaded settings together, so the order of steps decides which profile's data is saved
 * under which id.
 */
#include "player/game_properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "player/byte_stream.h"
#include "core/engine_assert.h"
#include "player/save_file.h"
#include "core/string_utils.h"

GameProperties* gGameProperties = nullptr;

namespace {

const char* const PROFILE_LIST_FILE = "profiles.dat";

int asFlag(std::int32_t value)
{
    return value != 0 ? 1 : 0;
}

// NaN is tested first because std::clamp compares with < and would hand a NaN straight back. Other
// values are pulled into range: -0.2 gives 0 and 1.7 gives 1.
float asVolume(float value, float fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, 0.0f, 1.0f);
}

void deleteProfileFiles(std::int32_t id)
{
    // Each pair is joined around the id, so id 3 removes "profile3.dat", "savegame_campaign3.sav"
    // and so on. The first pair must stay in step with profileFileName(). Results are ignored, so
    // a file that was never made does not stop the rest.
    static const char* const FILES[][2] = {
        {"profile", "dat"},
        {"savegame_campaign", "sav"},
        {"savegame_puzzle", "sav"},
        {"savegame_unlimited", "sav"},
    };
    for (const auto& file : FILES)
        SaveFile::remove(KX::formatString("%s%i.%s", file[0], int(id), file[1]));
}

} // namespace

GameProperties::~GameProperties()
{
    writeProfileList();
    writeProfile();
    // The list is cleared last: both writers return at once when it is empty, and nothing would be
    // saved.
    mProfiles.clear();
}

std::string GameProperties::profileFileName(std::int32_t id)
{
    return KX::formatString("profile%i.dat", int(id));
}

void GameProperties::setDefaultSettings()
{
    mFullscreen = DEFAULT_FULLSCREEN;
    mHideSystemCursor = DEFAULT_HIDE_SYSTEM_CURSOR;
    mMusicVolume = DEFAULT_MUSIC_VOLUME;
    mSoundVolume = DEFAULT_SOUND_VOLUME;
}

void GameProperties::setProfileDefaults()
{
    setDefaultSettings();
    mProfileNameSet = 1;
    mCurrentRecord.reset();
    // The record's reset() leaves this flag alone, so it is set here; otherwise the previous
    // profile's choice would pass to the next one.
    mCurrentRecord.mShowHints = 1;
}

// The pointer refers into mProfiles, so adding or erasing a profile can invalidate it.
const ProfileDescriptor* GameProperties::findById(std::int32_t id) const
{
    for (const ProfileDescriptor& profile : mProfiles)
        if (profile.mId == id)
            return &profile;
    return nullptr;
}

// With ids 0, 1 and 4 listed, candidate 7 is returned as it is, while candidate 2 gives 5 even
// though 2 is free.
std::int32_t GameProperties::freeProfileId(std::int32_t candidate) const
{
    // A listed id would make two profiles share their files.
    if (mProfiles.empty())
        return candidate;
    std::int32_t largest = std::numeric_limits<std::int32_t>::min();
    for (const ProfileDescriptor& profile : mProfiles)
        largest = std::max(largest, profile.mId);
    if (candidate > largest)
        return candidate;
    // The largest id must be below the type's maximum here, or adding 1 would overflow.
    if (largest < std::numeric_limits<std::int32_t>::max())
        return largest + 1;
    // Nothing above is free: the lowest free id (the list cannot hold every one).
    std::vector<std::int32_t> ids;
    for (const ProfileDescriptor& profile : mProfiles)
        if (profile.mId >= 0)
            ids.push_back(profile.mId);
    std::sort(ids.begin(), ids.end());
    // Walks the sorted ids and stops at the first gap: for 0, 1, 3 and the maximum, id goes 0, 1,
    // 2, and the listed 3 ends the loop with 2. A repeated id is smaller than id by then and is
    // passed over.
    std::int32_t id = 0;
    for (std::int32_t listed : ids) {
        if (listed > id)
            break;
        if (listed == id)
            ++id;
    }
    return id;
}

ProfileDescriptor& GameProperties::currentProfile()
{
    for (ProfileDescriptor& profile : mProfiles)
        if (profile.mId == mCurrentProfileId)
            return profile;
    KX_FATAL("Failed to find profile descriptor");
}

void GameProperties::init(bool loadAll)
{
    // The profile is read here even though the list reader may have done so, because that reader
    // skips it when the stored current id is not listed. A failed profile read is accepted and
    // leaves the defaults set while reading the list.
    if (readProfileList(loadAll) == 0)
        readProfile(loadAll);
    else
        createDefaultProfile(" ");
}

int GameProperties::readProfileList(bool loadAll)
{
    std::vector<std::uint8_t> payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int size = SaveFile::read(PROFILE_LIST_FILE, payload.data(), payload.size());
    return readProfileListFrom(size > 0 ? payload.data() : nullptr, size > 0 ? std::size_t(size) : 0, loadAll);
}

// Settings, record and list are reset before any check, so a refused payload leaves an empty list
// and default settings, with the current and next ids as they were.
int GameProperties::readProfileListFrom(const std::uint8_t* data, std::size_t size, bool loadAll)
{
    mProfiles.clear();
    setDefaultSettings();
    mProfileNameSet = 1;
    mCurrentRecord.reset();
    if (!data || size == 0)
        return 1;

    // Every count and length is checked against the bytes left before it is trusted.
    ByteReader in(data, size);
    const std::uint32_t count = in.getU32();
    // An entry takes at least 8 bytes, its id and its name length, which bounds the count and so
    // the reserve below. One profile with a one-character name makes a 24-byte payload: 20 bytes
    // follow the count, 20 / 8 allows 2, and 1 passes.
    if (in.failed() || count == 0 || count > in.remaining() / 8)
        return 1;
    // Entries are gathered in a local vector, so a payload that fails halfway never leaves a
    // partial list in mProfiles.
    std::vector<ProfileDescriptor> profiles;
    profiles.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ProfileDescriptor profile;
        profile.mId = in.getI32();
        const std::uint32_t length = in.getU32();
        if (in.failed() || length > in.remaining() / 4)
            return 1;
        profile.mName.resize(length);
        for (std::uint32_t k = 0; k < length; ++k)
            profile.mName[k] = char16_t(in.getU32() & 0xFFFF);
        profiles.push_back(std::move(profile));
    }
    const std::int32_t storedCurrent = in.getI32();
    const std::int32_t storedNext = in.getI32();
    if (in.failed())
        return 1;

    mProfiles = std::move(profiles);
    // A stored next id that a profile already has would let a new profile take over the files
    // of an existing one.
    mNextProfileId = freeProfileId(storedNext);

    // The stored current id counts only if it is listed. Otherwise the id already in memory stays
    // if listed, and failing that the first profile is taken, which exists because a count of 0
    // was refused.
    if (findById(storedCurrent)) {
        mCurrentProfileId = storedCurrent;
        if (loadAll)
            readProfile(true);
    } else if (!findById(mCurrentProfileId)) {
        mCurrentProfileId = mProfiles.front().mId;
    }
    return 0;
}

int GameProperties::readProfile(bool loadAll)
{
    std::vector<std::uint8_t> payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int size = SaveFile::read(profileFileName(mCurrentProfileId), payload.data(), payload.size());
    if (size < 1)
        return 1;
    return readProfileFrom(payload.data(), std::size_t(size), loadAll);
}

int GameProperties::readProfileFrom(const std::uint8_t* data, std::size_t size, bool loadAll)
{
    // A file too short for the settings changes nothing.
    if (!data || size < SETTINGS_SIZE)
        return 1;
    ByteReader in(data, size);
    // The words come in the order profilePayload() writes them, cursor before fullscreen, unlike
    // the order of the fields.
    mHideSystemCursor = asFlag(in.getI32());
    mFullscreen = asFlag(in.getI32());
    mMusicVolume = asVolume(in.getFloat(), DEFAULT_MUSIC_VOLUME);
    mSoundVolume = asVolume(in.getFloat(), DEFAULT_SOUND_VOLUME);
    mProfileNameSet = asFlag(in.getI32());
    if (!loadAll)
        return 0;
    // The settings stand on their own; only a record cut short is refused, or the exit save
    // would write the defaults over the player's settings.
    if (size < PROFILE_FIXED_SIZE)
        return 1;
    // At least FIXED_SIZE bytes are left after the check above, so the record does not refuse
    // them.
    mCurrentRecord.read(data + SETTINGS_SIZE, size - SETTINGS_SIZE);
    return 0;
}

std::vector<std::uint8_t> GameProperties::profileListPayload() const
{
    std::vector<std::uint8_t> payload;
    ByteWriter out(payload);
    out.putU32(std::uint32_t(mProfiles.size()));
    for (const ProfileDescriptor& profile : mProfiles) {
        out.putI32(profile.mId);
        out.putU32(std::uint32_t(profile.mName.size()));
        for (char16_t unit : profile.mName)
            out.putU32(std::uint32_t(unit));
    }
    out.putI32(mCurrentProfileId);
    out.putI32(mNextProfileId);
    return payload;
}

std::vector<std::uint8_t> GameProperties::profilePayload() const
{
    std::vector<std::uint8_t> payload;
    payload.reserve(PROFILE_FIXED_SIZE + 8 * mCurrentRecord.mAchievements.loadedCount());
    ByteWriter out(payload);
    out.putI32(mHideSystemCursor);
    out.putI32(mFullscreen);
    // Whatever a slider or a caller left, the file holds volumes in [0, 1].
    out.putFloat(asVolume(mMusicVolume, DEFAULT_MUSIC_VOLUME));
    out.putFloat(asVolume(mSoundVolume, DEFAULT_SOUND_VOLUME));
    out.putI32(mProfileNameSet);
    mCurrentRecord.write(payload);
    return payload;
}

void GameProperties::writeProfileList()
{
    // An empty list reads back as no list at all, which would start the first-run path
    // over the existing profiles.
    if (mProfiles.empty())
        return;
    const std::vector<std::uint8_t> payload = profileListPayload();
    SaveFile::write(PROFILE_LIST_FILE, payload.data(), payload.size());
}

void GameProperties::writeProfile()
{
    // A current id that is not listed gets no file, since no list entry would lead back to it.
    if (mProfiles.empty() || !findById(mCurrentProfileId))
        return;
    const std::vector<std::uint8_t> payload = profilePayload();
    SaveFile::write(profileFileName(mCurrentProfileId), payload.data(), payload.size());
}

void GameProperties::createProfile(const std::u16string& name, int profileNameSet)
{
    // The profile being left keeps what it gained since its last save.
    writeProfile();
    setDefaultSettings();
    mCurrentRecord.reset();
    ProfileDescriptor profile;
    profile.mName = name;
    profile.mId = freeProfileId(mNextProfileId);
    mProfiles.push_back(profile);
    mCurrentProfileId = profile.mId;
    const bool top = profile.mId == std::numeric_limits<std::int32_t>::max();
    // The new id is already listed here. Normally the next one is id + 1; at the maximum that
    // would overflow, so the id itself is passed and, being taken, makes freeProfileId() look for
    // the lowest gap.
    mNextProfileId = freeProfileId(top ? profile.mId : profile.mId + 1);
    mProfileNameSet = profileNameSet;
    writeProfileList();
    writeProfile();
}

void GameProperties::createDefaultProfile(const std::string& narrowName)
{
    std::u16string name;
    for (char c : narrowName)
        name.push_back(char16_t(static_cast<unsigned char>(c)));
    createProfile(name, 0);
}

void GameProperties::deleteProfile(const std::u16string& name)
{
    const auto found = std::find_if(mProfiles.begin(), mProfiles.end(),
                                    [&](const ProfileDescriptor& p) { return p.mName == name; });
    if (found == mProfiles.end())
        return;
    // The id is copied because erasing the entry invalidates the iterator.
    const std::int32_t id = found->mId;
    const bool wasCurrent = id == mCurrentProfileId;
    deleteProfileFiles(id);
    mProfiles.erase(found);
    if (wasCurrent) {
        if (mProfiles.empty()) {
            // This saves both files itself. Its opening writeProfile() does nothing while the list
            // is empty, so the deleted profile's file is not written again.
            createDefaultProfile(" ");
            return;
        }
        // Profile 0 when it is left, else the first one listed.
        mCurrentProfileId = findById(0) ? 0 : mProfiles.front().mId;
        setProfileDefaults();
        readProfile(true);
    }
    writeProfileList();
    writeProfile();
}

// Only reads: the list file keeps the earlier current id until writeProfileList() runs. Naming the
// current profile loads its file again over what is in memory.
void GameProperties::changeProfile(const std::u16string& name)
{
    const auto found = std::find_if(mProfiles.begin(), mProfiles.end(),
                                    [&](const ProfileDescriptor& p) { return p.mName == name; });
    if (found == mProfiles.end())
        return;
    if (found->mId != mCurrentProfileId) {
        mCurrentProfileId = found->mId;
        // Without this, an unreadable file would leave the previous profile's progress in
        // memory, to be saved under this profile's id.
        setProfileDefaults();
    }
    readProfile(true);
}
