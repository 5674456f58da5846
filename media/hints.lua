-- Tutorial hints: each belongs to one level of a game type (0 campaign, 1 puzzle, 2 unlimited) and
-- shows after timeDelay seconds or after clickDelay groups. They appear in the plain window (no
-- arrow), so none needs a mask.
local function hint(gameType, episode, level, text, order, extra)
    local entry = { gameType = gameType, episode = episode, level = level, text = text, hasArrow = 0,
                    orderNumber = order, timeDelay = -1, clickDelay = -1, position = { 512, 384 } }
    for key, value in pairs(extra or {}) do
        entry[key] = value
    end
    return entry
end

Hints = {
    hint(0, 1, 1, "#HINT_GROUPS", 1, { timeDelay = 1 }),
    hint(0, 1, 1, "#HINT_LAYERS", 2, { clickDelay = 3 }),
    hint(0, 1, 4, "#HINT_JEWELS", 1, { timeDelay = 1 }),
    hint(0, 2, 1, "#HINT_ICE", 1, { timeDelay = 1 }),
    hint(0, 3, 1, "#HINT_CHAINS", 1, { timeDelay = 1 }),
    hint(0, 4, 1, "#HINT_WALLS", 1, { timeDelay = 1 }),
    hint(0, 4, 1, "#HINT_METAL", 2, { clickDelay = 5 }),
    hint(0, 5, 1, "#HINT_TORCHES", 1, { timeDelay = 1 }),
    hint(0, 6, 1, "#HINT_BOMBS", 1, { timeDelay = 1 }),
    hint(0, 6, 1, "#HINT_FREEZING", 2, { clickDelay = 4 }),
    hint(0, 6, 1, "#HINT_TIME", 3, { clickDelay = 8, showInRelaxMode = 0 }),
    hint(0, 6, 2, "#HINT_HEAVY_CHAINS", 1, { timeDelay = 1 }),
    hint(0, 7, 1, "#HINT_EVERYTHING", 1, { timeDelay = 1 }),
    hint(1, 1, 1, "#HINT_PUZZLE", 1, { timeDelay = 1 }),
    hint(2, 1, 1, "#HINT_UNLIMITED", 1, { timeDelay = 1 }),
}
