#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/achievement.h"

// The achievement table of the current profile: every definition of "achievements_lua" by name
// (ordered by bytes), with this profile's values. It lives for the whole run; a profile change
// changes values in place, so pointers to its achievements stay valid.
class Achievements {
public:
    using Map = std::map<std::string, std::unique_ptr<Achievement>>;

    Achievements() = default;
    ~Achievements();
    Achievements(const Achievements&) = delete;
    Achievements& operator=(const Achievements&) = delete;

    // Reads the definitions from "achievements_lua" (package "default") into an empty table.
    // A broken script, a missing one of the names the game raises, or two achievements with
    // one id are fatal.
    void load();
    // Enters an achievement under its name; when the name is taken the first one stays and this
    // one is destroyed with its sprites (false).
    bool add(const std::string& name, std::unique_ptr<Achievement> achievement);
    // Deletes every achievement with its sprites.
    void clear();
    // Every value and level to 0.
    void reset();
    // The value of every per-level achievement to 0; levels stay.
    void resetPerLevel();

    Achievement* find(const std::string& name) const;
    // The first achievement in name order with that id, or none.
    Achievement* findById(std::uint32_t id) const;
    const Map& entries() const { return mMap; }
    // The number of loaded achievements; it sizes the profile file.
    std::size_t loadedCount() const { return mMap.size(); }

    // Appends the count, then (id, value) of every achievement in name order; returns the bytes.
    std::size_t write(std::vector<std::uint8_t>& destination) const;
    // Reads what write wrote: each stored pair present in the bytes gives its value to the
    // achievement of that id, whose level rises to what the value gives; unknown ids are
    // skipped. Returns the bytes consumed.
    std::size_t read(const std::uint8_t* source, std::size_t size);

private:
    Map mMap;
};
