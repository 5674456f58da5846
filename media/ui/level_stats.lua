-- The level-complete window: three big stars land in their sockets as the bar fills with the
-- time that was left, then the level time, the level's points and the total points appear
-- line by line. The game drives the stars, the bar, the lines and their effects; the button
-- first shows the whole picture at once, then goes on to the next level. The game places the
-- line effects and the stars' effects at fixed points of this layout: the window stays at
-- (304, 145), the bar's track starts 63 px in at y 198, the lines are centred on y 263, 297
-- and 331.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

local function picture(id, tablename, x, y)
    return { id = id, class = "UISprite", imagename = "stats_sprites", tablename = tablename,
             position = {x, y}, states = shown(id) }
end

-- A line's caption and value; the game fades them in.
local function line(id, text, y)
    return
        { id = id, class = "UILabel", text = text, fontPreset = "ui_font_presets_lua:statCaption",
          position = {44, y - 15}, size = {190, 30} },
        { id = id .. "Value", class = "UILabel", fontPreset = "ui_font_presets_lua:statValue",
          position = {200, y - 15}, size = {172, 30} }
end

-- Star i: its socket, the glow under it, the star that flies in, the one that stays, the glints.
local function star(i, x)
    local c = {x + 44, 106}
    return
        picture("socket" .. i, "star_socket", x, 62),
        { id = "underBigStarShine" .. i, class = "UIParticleFX", filename = "big_star_glow_fx", position = c },
        { id = "staticStar" .. i, class = "UISprite", imagename = "stats_sprites", tablename = "big_star",
          position = {x, 62} },
        { id = "star" .. i, class = "UISprite", imagename = "stats_sprites", tablename = "big_star",
          position = {x, 62} },
        { id = "bigStarShine" .. i, class = "UIParticleFX", filename = "big_star_shine_fx", position = c }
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
    picture("statsPane", "stats_pane", 0, 0),
    { id = "statsTitle", class = "UILabel", text = "#LEVEL_COMPLETE", fontPreset = "ui_font_presets_lua:title",
      position = {0, 14}, size = {416, 44}, states = shown("statsTitle") },
}
local function add(...)
    for _, widget in ipairs({...}) do
        childs[#childs + 1] = widget
    end
end
add(star(1, 66))
add(star(2, 164))
add(star(3, 262))
add({ id = "statBar", class = "UIProgressBar", position = {53, 188}, lrOffsets = {10, 10}, locked = 1,
      bar = "statBarFill", states = shown("statBar"),
      childs = { picture("statBarTrack", "stat_bar_track", 0, 0), picture("statBarFill", "stat_bar_fill", 0, 0) } })
add({ id = "statBarFX", class = "UIParticleFX", filename = "stat_bar_fx", position = {63, 198}, states = shown("statBarFX") })
add({ id = "progressbarEndingFX", class = "UIParticleFX", filename = "stat_bar_end_fx", position = {63, 198},
      states = shown("progressbarEndingFX") })
add(line("levelTime", "#LEVEL_TIME", 263.4))
add(line("levelPoints", "#LEVEL_POINTS", 297))
add(line("totalPoints", "#TOTAL_POINTS", 330.6))
add({ id = "statsContinue", class = "UIButton", position = {108, 356},
      text = "#STATS_CONTINUE", fontPreset = "ui_font_presets_lua:button",
      childs = {
          { id = "statsContinueIdle", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_idle" },
          { id = "statsContinueHover", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_hover" },
          { id = "statsContinuePressed", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_pressed" },
      },
      states = buttonStates("statsContinue") })

LevelStats = {
    id = "LevelStats", class = "UIWidget", position = {304, 145},
    childs = childs,
    events = {
        { element = "statsContinue", slot = "clicked", command = "closeStatsWindowRegular" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "LevelStats", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "LevelStats", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
