-- The achievements: the 21 medallions in seven columns, each with its level border over it
-- (both pictures set by the game), on the wide glass panel. Hovering a medallion shows its
-- description window (achiev_desc_window.lua).

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

local function buttonStates(id)
    local function look(name, idle, hover, pressed, duration)
        return { id = name, propertyChanges = {
            { target = id .. "Idle", property = "transparency", duration = duration, value = idle },
            { target = id .. "Hover", property = "transparency", duration = duration, value = hover },
            { target = id .. "Pressed", property = "transparency", duration = duration, value = pressed } } }
    end
    return { look("onSelect", 0, 1, 0, 0.1), look("onPress", 0, 0, 1, 0.05), look("onIdle", 1, 0, 0, 0.3) }
end

local function button(id, text, x, y)
    local function picture(suffix, tablename)
        return { id = id .. suffix, class = "UISprite", imagename = "ui_buttons_sprites", tablename = tablename }
    end
    return { id = id, class = "UIButton", position = {x, y}, text = text, fontPreset = "ui_font_presets_lua:button",
             childs = { picture("Idle", "button_idle"), picture("Hover", "button_hover"), picture("Pressed", "button_pressed") },
             states = buttonStates(id) }
end

local childs = {
    { id = "achievementsPanel", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_wide",
      states = shown("achievementsPanel") },
    { id = "achievementsBanner", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_title",
      position = {300, 14}, states = shown("achievementsBanner") },
    { id = "achievementsTitle", class = "UILabel", text = "#ACHIEVEMENTS_TITLE", fontPreset = "ui_font_presets_lua:title",
      position = {300, 12}, size = {400, 68}, states = shown("achievementsTitle") },
    { id = "achievementsHint", class = "UILabel", text = "#ACHIEVEMENTS_HINT", fontPreset = "ui_font_presets_lua:small",
      halign = 1, position = {100, 96}, size = {800, 24}, states = shown("achievementsHint") },
}
for i = 0, 20 do
    local x, y = 70 + (i % 7) * 130, 150 + math.floor(i / 7) * 170
    childs[#childs + 1] = { id = "ach" .. i, class = "UISprite", position = {x, y}, states = shown("ach" .. i) }
    childs[#childs + 1] = { id = "achBorder" .. i, class = "UISprite", position = {x, y}, states = shown("achBorder" .. i) }
end
childs[#childs + 1] = button("achievementsClose", "#CLOSE", 400, 652)

AchievementsWindow = {
    id = "AchievementsWindow", class = "UIWidget", position = {12, 14},
    childs = childs,
    events = {
        { element = "achievementsClose", slot = "clicked", command = "hide:AchievementsWindow" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "AchievementsWindow", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "AchievementsWindow", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
