#pragma once

#include <array>
#include <cstdint>
#include <functional>

class Achievement;
class Achievements;

// The achievements that the field and the level flow raise, resolved by name once. A raise
// that lifts a level queues the achievement for the pop-up and then runs the IDEAL_PLAYER test.
class AchievementRefs {
public:
    // In this order: the first IDEAL_PLAYER_SET of them form the IDEAL_PLAYER test.
    enum Ref {
        LEADER,
        RESISTANT,
        ICE_GUARDIAN,
        LIBERATOR,
        DEMOLISHER,
        AGILITY,
        FIRE_RAISER,
        FAN,
        JEWELLER,
        FIGHTER,
        OBSERVER,
        EXPERT,
        STAMINA,
        LUCKY,
        PROFESSIONAL,
        PERSISTENCE,
        COLLECTOR,
        WINNER,
        STAR_RAIN,
        SAGE,
        IDEAL_PLAYER,
        REF_COUNT
    };
    static constexpr int IDEAL_PLAYER_SET = COLLECTOR + 1;
    // The script names, indexed by Ref; every one must be defined.
    static const std::array<const char*, REF_COUNT> NAMES;

    // Receives every achievement whose raised level should be announced.
    using PopupQueue = std::function<void(Achievement&)>;
    // Installed by the game flow; until then nothing is queued. An empty function removes it.
    static void setPopupQueue(PopupQueue queue);
    static void queuePopup(Achievement& achievement);

    // Looks the names up in the table (a missing name gives none).
    void init(const Achievements& achievements);
    Achievement* get(Ref ref) const { return mRefs[ref]; }

    // The raise pattern over addValue and setValue. WINNER, SAGE and IDEAL_PLAYER only change
    // their value: the final statistics announce them instead of the pop-up.
    void add(Ref ref, std::uint32_t amount);
    void set(Ref ref, std::uint32_t value);
    void addLucky() { add(LUCKY, 1); }
    void addProfessional() { add(PROFESSIONAL, 1); }
    // IDEAL_PLAYER becomes 1 once each of the first IDEAL_PLAYER_SET stands at its maximum level.
    void checkIdealPlayer();

private:
    void raised(Ref ref, bool levelRose);

    std::array<Achievement*, REF_COUNT> mRefs{};
};
