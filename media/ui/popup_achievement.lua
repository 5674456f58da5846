-- The achievement pop-up: a slim window at the top of the screen with the achievement's
-- medallion and level border (both set by the game), its name and the text of the level it
-- reached, a glow round the window and a shine over the medallion. It takes no input, so the
-- screen under it stays usable while it shows.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

PopupAchievement = {
    id = "PopupAchievement", class = "UIWidget", position = {282, 14}, modal = 0,
    childs = {
        { id = "achievWndFX", class = "UIParticleFX", filename = "popup_glow_fx", position = {230, 62},
          states = shown("achievWndFX") },
        { id = "popupPanel", class = "UISprite", imagename = "popup_achievement_sprites", tablename = "popup_panel",
          states = shown("popupPanel") },
        { id = "achievementSprite", class = "UISprite", position = {15, 15}, states = shown("achievementSprite") },
        { id = "achievementLevelSprite", class = "UISprite", position = {15, 15},
          states = shown("achievementLevelSprite") },
        { id = "achievShineFX", class = "UIParticleFX", filename = "popup_shine_fx", position = {62, 62},
          states = shown("achievShineFX") },
        { id = "achievementBrief", class = "UILabel", fontPreset = "ui_font_presets_lua:heading",
          position = {124, 18}, size = {320, 34}, states = shown("achievementBrief") },
        { id = "achievementDesc", class = "UILabel", fontPreset = "ui_font_presets_lua:text",
          position = {124, 62}, size = {320, 50}, states = shown("achievementDesc") },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "PopupAchievement", property = "transparency", transition = "linear", duration = 0.3, value = 1 },
            { target = "PopupAchievement", property = "offset", transition = "linear", duration = 0.3, value = {0, 0} } } },
        { id = "onHide", propertyChanges = {
            { target = "PopupAchievement", property = "transparency", transition = "linear", duration = 0.4, value = 0 },
            { target = "PopupAchievement", property = "offset", transition = "linear", duration = 0.4, value = {0, -40} } } },
    },
}
