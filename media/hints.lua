-- Tutorial hints: each belongs to one level of a game type (0 campaign, 1 puzzle, 2 unlimited) and
-- shows timeDelay seconds of play after the previous one (or clickDelay groups later), in the
-- plain window, or with hasArrow = 1 in the dark window round the point `position` (its mask is
-- the lit spot). Texts are keys of the text table. The time-penalty and combo hints are the
-- game's own.
local function hint(gameType, episode, level, text, order, extra)
    local entry = { gameType = gameType, episode = episode, level = level, text = text, hasArrow = 0,
                    orderNumber = order, timeDelay = -1, clickDelay = -1, position = { 512, 384 } }
    for key, value in pairs(extra or {}) do
        entry[key] = value
    end
    return entry
end

Hints = {
    { gameType = 0, episode = 1, level = 1, timeDelay = 1, clickDelay = -1, hasArrow = 0, orderNumber = 0,
      position = {478, 300}, text = "#HINT_C_1_1_GROUPS" },
    { gameType = 0, episode = 1, level = 1, timeDelay = -1, clickDelay = 2, hasArrow = 1, orderNumber = 1,
      position = {990, 330}, maskfile = "level_screen_sprites", masktable = "hint_spot", wndYOffset = -160,
      text = "#HINT_C_1_1_FLASK" },
    { gameType = 0, episode = 1, level = 1, timeDelay = 6, clickDelay = -1, hasArrow = 1, orderNumber = 2,
      position = {503, 30}, maskfile = "level_screen_sprites", masktable = "hint_spot", showInRelaxMode = 0,
      text = "#HINT_C_1_1_TIME" },
    { gameType = 0, episode = 1, level = 2, timeDelay = 2, clickDelay = -1, hasArrow = 0, orderNumber = 0,
      position = {478, 300}, text = "#HINT_C_1_2_LAYERS" },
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
