-- The level screen's tutorial hints. Each table is one hint of one level: shown timeDelay seconds
-- of play after the previous one (or clickDelay groups later), in the plain window, or with
-- hasArrow = 1 in the dark window round the point `position` (its mask is the lit spot). Texts
-- are keys of the text table. The time-penalty and combo hints are the game's own.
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
}
