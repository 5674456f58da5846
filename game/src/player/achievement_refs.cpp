/*
 * Connects game events to achievements and decides which level rises are announced. init resolves
 * the names to borrowed pointers, and until it has run add and set do nothing. Both pass their
 * result to raised, which queues the pop-up and then tests for IDEAL_PLAYER. The queue is shared
 * by all instances.
 */
#include "player/achievement_refs.h"

#include <utility>

#include "player/achievements.h"

namespace {

AchievementRefs::PopupQueue gPopupQueue;

bool announcedByPopup(AchievementRefs::Ref ref)
{
    return ref != AchievementRefs::WINNER && ref != AchievementRefs::SAGE && ref != AchievementRefs::IDEAL_PLAYER;
}

} // namespace

const std::array<const char*, AchievementRefs::REF_COUNT> AchievementRefs::NAMES = {
    "LEADER",  "RESISTANT", "ICE_GUARDIAN", "LIBERATOR", "DEMOLISHER",   "AGILITY",     "FIRE_RAISER",
    "FAN",     "JEWELLER",  "FIGHTER",      "OBSERVER",  "EXPERT",       "STAMINA",     "LUCKY",
    "PROFESSIONAL", "PERSISTENCE", "COLLECTOR", "WINNER", "STAR_RAIN",   "SAGE",        "IDEAL_PLAYER",
};

void AchievementRefs::setPopupQueue(PopupQueue queue)
{
    gPopupQueue = std::move(queue);
}

void AchievementRefs::queuePopup(Achievement& achievement)
{
    if (gPopupQueue)
        gPopupQueue(achievement);
}

void AchievementRefs::init(const Achievements& achievements)
{
    // NAMES and Ref must keep the same order, since the index alone ties a name to its slot.
    for (int i = 0; i < REF_COUNT; ++i)
        mRefs[std::size_t(i)] = achievements.find(NAMES[std::size_t(i)]);
}

void AchievementRefs::add(Ref ref, std::uint32_t amount)
{
    if (Achievement* achievement = mRefs[ref])
        raised(ref, achievement->addValue(amount));
}

void AchievementRefs::set(Ref ref, std::uint32_t value)
{
    if (Achievement* achievement = mRefs[ref])
        raised(ref, achievement->setValue(value));
}

void AchievementRefs::raised(Ref ref, bool levelRose)
{
    // WINNER, SAGE and IDEAL_PLAYER lie outside the tested set, so a rise of theirs cannot
    // complete it.
    if (!levelRose || !announcedByPopup(ref))
        return;
    queuePopup(*mRefs[ref]);
    checkIdealPlayer();
}

void AchievementRefs::checkIdealPlayer()
{
    for (int i = 0; i < IDEAL_PLAYER_SET; ++i) {
        Achievement* achievement = mRefs[std::size_t(i)];
        // A missing achievement blocks the award; one without thresholds passes, as level 0 equals
        // maximum 0.
        if (!achievement || achievement->getLevel() != achievement->getMaxLevel())
            return;
    }
    if (mRefs[IDEAL_PLAYER])
        mRefs[IDEAL_PLAYER]->setValue(1);
}
