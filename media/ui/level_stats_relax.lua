-- The level-complete window of relax mode: no stars and no bar, only the level time, the
-- level's points and the game's total points, line by line. The game fades the lines in; the
-- button first shows them all at once, then goes on to the next level. It stands where the
-- regular window stands, (304, 145), its lines centred on y 113, 147 and 181.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

local function line(id, text, y)
    return
        { id = id, class = "UILabel", text = text, fontPreset = "ui_font_presets_lua:statCaption",
          position = {44, y - 15}, size = {190, 30} },
        { id = id .. "Value", class = "UILabel", fontPreset = "ui_font_presets_lua:statValue",
          position = {200, y - 15}, size = {172, 30} }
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
    { id = "relaxPane", class = "UISprite", imagename = "stats_sprites", tablename = "stats_relax_pane",
      states = shown("relaxPane") },
    { id = "relaxTitle", class = "UILabel", text = "#LEVEL_COMPLETE", fontPreset = "ui_font_presets_lua:title",
      position = {0, 14}, size = {416, 44}, states = shown("relaxTitle") },
}
local function add(...)
    for _, widget in ipairs({...}) do
        childs[#childs + 1] = widget
    end
end
add(line("levelTime", "#LEVEL_TIME", 113.4))
add(line("levelPoints", "#LEVEL_POINTS", 147))
add(line("totalPoints", "#TOTAL_POINTS", 180.6))
add({ id = "relaxContinue", class = "UIButton", position = {108, 222},
      text = "#STATS_CONTINUE", fontPreset = "ui_font_presets_lua:button",
      childs = {
          { id = "relaxContinueIdle", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_idle" },
          { id = "relaxContinueHover", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_hover" },
          { id = "relaxContinuePressed", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_pressed" },
      },
      states = buttonStates("relaxContinue") })

LevelStatsRelax = {
    id = "LevelStatsRelax", class = "UIWidget", position = {304, 145},
    childs = childs,
    events = {
        { element = "relaxContinue", slot = "clicked", command = "closeStatsWindowRelax" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "LevelStatsRelax", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "LevelStatsRelax", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
