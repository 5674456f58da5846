-- The level screen's panel along the top: the score on the left, the time gauge in the middle
-- (its needle turns from the right through the bottom to the left as the level time runs out;
-- in relax mode a cover hides it), the level number, and the buttons that show the background
-- and open the in-game menu. The game slides the whole window up while the field is hidden.
-- It takes no clicks but its buttons', so the field under it stays playable.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

local function picture(id, tablename, x, y)
    return { id = id, class = "UISprite", imagename = "level_screen_sprites", tablename = tablename,
             position = {x, y}, states = shown(id) }
end

local function label(id, text, preset, x, y, w, h)
    return { id = id, class = "UILabel", text = text, fontPreset = "ui_font_presets_lua:" .. preset,
             position = {x, y}, size = {w, h}, states = shown(id) }
end

local function effect(id, filename, x, y)
    return { id = id, class = "UIParticleFX", filename = filename, position = {x, y}, states = shown(id) }
end

-- A small panel button: one of its three pictures at a time, its caption over them.
local function button(id, text, x, y)
    local function look(name, idle, hover, pressed, duration)
        return { id = name, propertyChanges = {
            { target = id .. "Idle", property = "transparency", duration = duration, value = idle },
            { target = id .. "Hover", property = "transparency", duration = duration, value = hover },
            { target = id .. "Pressed", property = "transparency", duration = duration, value = pressed } } }
    end
    return { id = id, class = "UIButton", position = {x, y}, text = text, fontPreset = "ui_font_presets_lua:small_button",
             childs = {
                 { id = id .. "Idle", class = "UISprite", imagename = "level_screen_sprites", tablename = "small_button_idle" },
                 { id = id .. "Hover", class = "UISprite", imagename = "level_screen_sprites", tablename = "small_button_hover" },
                 { id = id .. "Pressed", class = "UISprite", imagename = "level_screen_sprites", tablename = "small_button_pressed" },
             },
             states = { look("onSelect", 0, 1, 0, 0.1), look("onPress", 0, 0, 1, 0.05), look("onIdle", 1, 0, 0, 0.25) } }
end

InGameInterface = {
    id = "InGameInterface", class = "UIWidget", position = {0, 0}, modal = 0,
    related = { { filename = "ingame_menu_ui", id = "InGameMenu" } },
    childs = {
        picture("panel", "panel", 0, 0),
        picture("panelHotspot", "panel_hotspot", 392, 0),
        label("pointsCaption", "#SCORE", "heading", 24, 8, 120, 40),
        { id = "pointsInfoValue", class = "UILabel", text = "0", fontPreset = "ui_font_presets_lua:number",
          position = {120, 6}, size = {220, 44}, states = shown("pointsInfoValue") },
        picture("timeGauge", "time_gauge", 423, 0),
        effect("lowTimeFX", "low_time_fx", 503, 36),
        picture("arrow", "time_arrow", 498, -5),
        picture("timeCover", "time_cover", 423, 0),
        effect("timePenaltyFX", "time_penalty_fx", 503, 36),
        effect("timeAddedFX", "time_added_fx", 503, 36),
        label("levelCaption", "#LEVEL", "heading", 600, 8, 80, 40),
        { id = "levelInfoValue", class = "UILabel", text = "", fontPreset = "ui_font_presets_lua:heading",
          position = {676, 8}, size = {100, 40}, states = shown("levelInfoValue") },
        button("btnBackground", "#BACKGROUND", 788, 8),
        button("btnMenu", "#MENU", 904, 8),
    },
    events = {
        { element = "btnBackground", slot = "clicked", command = "showBackground" },
        { element = "btnMenu", slot = "clicked", command = "showInGameMenu" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "InGameInterface", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "InGameInterface", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
