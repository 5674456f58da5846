-- The achievements. An id is the key of the achievement's value in every player's profile file:
-- never change or reuse one (0 stays unused). containerId is the slot in the achievements window.
-- The texts are keys of en/strings.xml: "<NAME>_BRIEF"; "D1_<NAME>_<level>" for each level from 0
-- to the last (the window's text at that level); "D2_<NAME>_<level>" for each level from 1 (the
-- pop-up's text when the level is reached). Images are tables of the atlas "achievs_sprites".
--
-- The thresholds are counted over one pass through the campaign's 50 levels (with the puzzle and
-- unlimited games for their own achievements), so that every level can be reached by then.

local function achievement(id, name, containerId, levelThresholds, achievementType)
    local desc1, desc2 = {}, {}
    for level = 0, #levelThresholds do
        desc1[#desc1 + 1] = "#D1_" .. name .. "_" .. level
        if level > 0 then
            desc2[#desc2 + 1] = "#D2_" .. name .. "_" .. level
        end
    end
    local image = "s_achiev_" .. string.lower(name)
    return {
        id = id,
        name = name,
        achievementType = achievementType or 0,
        containerId = containerId,
        brief = "#" .. name .. "_BRIEF",
        desc1 = desc1,
        desc2 = desc2,
        levelThresholds = levelThresholds,
        activeImageName = "achievs_sprites",
        activeImageTable = image .. "_png",
        inactiveImageName = "achievs_sprites",
        inactiveImageTable = image .. "_inactive_png",
    }
end

local PER_LEVEL = 1

Achievements = {
    -- ordinary chips destroyed (a level clears about 200 to 400)
    achievement(1, "LEADER", 0, { 250, 1000, 2500, 5000, 8000 }),
    -- solidity layers removed (about 50 to 150 a level)
    achievement(2, "RESISTANT", 1, { 50, 250, 750, 1500, 2500 }),
    -- ice and freezing sources: episodes 2, 6 and 7
    achievement(3, "ICE_GUARDIAN", 2, { 10, 40, 90, 150, 220 }),
    -- chains: episodes 3 and 7
    achievement(4, "LIBERATOR", 3, { 5, 20, 50, 90, 130 }),
    -- walls: episodes 4 and 7
    achievement(5, "DEMOLISHER", 4, { 5, 20, 45, 75, 110 }),
    -- combos of eleven groups
    achievement(6, "AGILITY", 5, { 1, 4, 10, 20, 30 }),
    -- torches set off: episodes 5 and 7
    achievement(7, "FIRE_RAISER", 6, { 5, 15, 40, 80, 120 }),
    -- whole minutes played in one game mode
    achievement(8, "FAN", 7, { 5, 15, 30, 50, 75 }),
    -- falling jewels brought down
    achievement(9, "JEWELLER", 8, { 1, 3, 8, 15, 25 }),
    -- bombs, crosses, time chips, group destroyers: episodes 6 and 7
    achievement(10, "FIGHTER", 9, { 2, 8, 18, 32, 50 }),
    -- looks at the background
    achievement(11, "OBSERVER", 10, { 1, 3, 6, 10, 15 }),
    -- best score of one level
    achievement(12, "EXPERT", 11, { 1000, 2000, 3500, 5000, 7000 }),
    -- clicks on the field (about 60 to 120 a level)
    achievement(13, "STAMINA", 12, { 100, 500, 1200, 2000, 3000 }),
    -- levels finished without a missed click
    achievement(14, "LUCKY", 13, { 1, 3, 7, 12, 20 }),
    -- levels of the unlimited game finished
    achievement(15, "PROFESSIONAL", 14, { 1, 2, 4, 7, 10 }),
    -- levels restarted after a while of play
    achievement(16, "PERSISTENCE", 15, { 1, 3, 6, 10, 15 }),
    -- points scored since the game was started
    achievement(17, "COLLECTOR", 16, { 2000, 6000, 12000, 25000, 40000 }),
    -- the last campaign level finished
    achievement(18, "WINNER", 17, { 1 }),
    -- stars won once every level holds three
    achievement(19, "STAR_RAIN", 18, { 3, 15, 45, 90, 150 }),
    -- the last puzzle level finished
    achievement(20, "SAGE", 19, { 1 }),
    -- the seventeen from LEADER to COLLECTOR all at their last level
    achievement(21, "IDEAL_PLAYER", 20, { 1 }),
    -- the score of the level being played, and the combo tier: announced, not in the window
    achievement(22, "PER_LEVEL", -1, { 1500, 3000, 5000 }, PER_LEVEL),
    achievement(23, "CUMULATIVE", -1, { 1, 2, 3 }),
}
