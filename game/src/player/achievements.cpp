/*
 * Owns the achievements by name and moves their values to and from profile bytes. Levels are not
 * stored: read sets each value and calls getLevel to derive them. That call does not lower a
 * level, and read leaves unlisted achievements alone, so earlier progress remains unless reset
 * runs first.
 */
#include "player/achievements.h"

#include <algorithm>

#include "player/byte_stream.h"

Achievements::~Achievements()
{
    clear();
}

bool Achievements::add(const std::string& name, std::unique_ptr<Achievement> achievement)
{
    // try_emplace leaves the pointer unmoved when the name is taken, so the parameter still owns
    // the rejected achievement and destroys it.
    return mMap.try_emplace(name, std::move(achievement)).second;
}

void Achievements::clear()
{
    mMap.clear();
}

void Achievements::reset()
{
    for (auto& [name, achievement] : mMap)
        achievement->reset();
}

void Achievements::resetPerLevel()
{
    // Since the level is kept, reaching the same threshold again after this does not count as a
    // rise.
    for (auto& [name, achievement] : mMap)
        if (achievement->isPerLevel())
            achievement->mValue = 0;
}

Achievement* Achievements::find(const std::string& name) const
{
    const auto it = mMap.find(name);
    return it == mMap.end() ? nullptr : it->second.get();
}

Achievement* Achievements::findById(std::uint32_t id) const
{
    for (const auto& [name, achievement] : mMap)
        if (achievement->mId == id)
            return achievement.get();
    return nullptr;
}

std::size_t Achievements::write(std::vector<std::uint8_t>& destination) const
{
    const std::size_t start = destination.size();
    ByteWriter out(destination);
    out.putU32(std::uint32_t(mMap.size()));
    for (const auto& [name, achievement] : mMap) {
        out.putU32(achievement->mId);
        out.putU32(achievement->mValue);
    }
    return destination.size() - start;
}

std::size_t Achievements::read(const std::uint8_t* source, std::size_t size)
{
    ByteReader in(source, size);
    // The stored count may claim more pairs than the bytes hold; take only whole pairs present.
    const std::size_t stored = in.getU32();
    if (in.failed())
        return 0;
    // A stored count of 5 with 20 bytes left gives 2 pairs; the last 4 bytes stay unread.
    const std::size_t count = std::min(stored, in.remaining() / 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t id = in.getU32();
        const std::uint32_t value = in.getU32();
        if (Achievement* achievement = findById(id)) {
            achievement->mValue = value;
            achievement->getLevel();
        }
    }
    return in.position();
}
