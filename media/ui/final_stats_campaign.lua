-- The final statistics of a game type (the campaign, the puzzle game, or an unlimited game that
-- ran out of time): the game's message, the award of a finished campaign or puzzle game on its
-- ribbon, and nine lines of totals that the game fades in one after the other. The game sets
-- the texts, hides the award and the last two lines in the unlimited game and moves the lines
-- up there. The window stands at (132, 24); the game places the lines' effects on x 512 and
-- the lines' middles, y 342, 372, 432, 462, 492, 552, 582, 612 and 642 on the screen.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

-- A line's caption (ending at the middle) and value (starting after it), centred on screen y.
local function line(id, text, screenY)
    local y = screenY - 24 - 15
    return
        { id = id, class = "UILabel", text = text, fontPreset = "ui_font_presets_lua:finalCaption",
          position = {40, y}, size = {326, 30} },
        { id = id .. "Value", class = "UILabel", fontPreset = "ui_font_presets_lua:finalValue",
          position = {396, y}, size = {300, 30} }
end

local function buttonStates(id)
    local function look(name, idle, hover, pressed, duration)
        return { id = name, propertyChanges = {
            { target = id, property = "transparency", duration = 0.3, value = 1 },
            { target = id .. "Idle", property = "transparency", duration = duration, value = idle },
            { target = id .. "Hover", property = "transparency", duration = duration, value = hover },
            { target = id .. "Pressed", property = "transparency", duration = duration, value = pressed } } }
    end
    return { look("onSelect", 0, 1, 0, 0.1), look("onPress", 0, 0, 1, 0.05), look("onIdle", 1, 0, 0, 0.3) }
end

local childs = {
    { id = "finalPane", class = "UISprite", imagename = "stats_sprites", tablename = "final_stats_pane",
      states = shown("finalPane") },
    { id = "message", class = "UILabel", fontPreset = "ui_font_presets_lua:title",
      position = {20, 22}, size = {720, 56}, states = shown("message") },
    { id = "roll", class = "UISprite", imagename = "stats_sprites", tablename = "award_roll",
      position = {100, 96}, states = shown("roll") },
    { id = "achievWinnerImg", class = "UISprite", imagename = "achievs_sprites", tablename = "s_achiev_winner_png",
      position = {150, 92}, states = shown("achievWinnerImg") },
    { id = "achievSageImg", class = "UISprite", imagename = "achievs_sprites", tablename = "s_achiev_sage_png",
      position = {150, 92}, states = shown("achievSageImg") },
    { id = "achievBorder", class = "UISprite", imagename = "achievs_sprites", tablename = "s_achiev_border_0_png",
      position = {150, 92}, states = shown("achievBorder") },
    { id = "achievBrief", class = "UILabel", fontPreset = "ui_font_presets_lua:heading",
      position = {262, 118}, size = {340, 30}, states = shown("achievBrief") },
    { id = "achievDesc", class = "UILabel", fontPreset = "ui_font_presets_lua:small",
      position = {262, 150}, size = {340, 30}, states = shown("achievDesc") },
}
local function add(...)
    for _, widget in ipairs({...}) do
        childs[#childs + 1] = widget
    end
end
add(line("totalGameScores", "#TOTAL_GAME_SCORES", 342))
add(line("totalGameTime", "#TOTAL_GAME_TIME", 372))
add(line("totalChipsDestroyed", "#TOTAL_CHIPS_DESTROYED", 432))
add(line("totalBonusesDestroyed", "#TOTAL_BONUSES_DESTROYED", 462))
add(line("totalCombos", "#TOTAL_COMBOS", 492))
add(line("totalPenalties", "#TOTAL_PENALTIES", 552))
add(line("totalClicks", "#TOTAL_CLICKS", 582))
add(line("fastestLevel", "#FASTEST_LEVEL", 612))
add(line("slowestLevel", "#SLOWEST_LEVEL", 642))
add({ id = "finalMenu", class = "UIButton", position = {280, 644},
      text = "#FINAL_STATS_MENU", fontPreset = "ui_font_presets_lua:button",
      childs = {
          { id = "finalMenuIdle", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_idle" },
          { id = "finalMenuHover", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_hover" },
          { id = "finalMenuPressed", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_pressed" },
      },
      states = buttonStates("finalMenu") })

FinalStatsCampaign = {
    id = "FinalStatsCampaign", class = "UIWidget", position = {132, 24},
    childs = childs,
    events = {
        { element = "finalMenu", slot = "clicked", command = "setState:MainMenu" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "FinalStatsCampaign", property = "transparency", transition = "linear", duration = 0.4, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "FinalStatsCampaign", property = "transparency", transition = "linear", duration = 0.4, value = 0 } } },
    },
}
