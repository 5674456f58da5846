-- The description of the hovered achievement: its name with its progress and the text of the
-- level it is at. The game places it under the medallion (above it near the bottom) and shows
-- it; it takes no input.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.15, value = 1 } } },
    }
end

AchievementDescWindow = {
    id = "AchievementDescWindow", class = "UIWidget", modal = 0,
    childs = {
        { id = "achievementDescPanel", class = "UISprite", imagename = "popup_achievement_sprites", tablename = "popup_panel",
          states = shown("achievementDescPanel") },
        { id = "achievementBrief", class = "UILabel", fontPreset = "ui_font_presets_lua:heading",
          position = {24, 14}, size = {412, 34}, states = shown("achievementBrief") },
        { id = "achievementDesc", class = "UILabel", fontPreset = "ui_font_presets_lua:text",
          position = {24, 58}, size = {412, 54}, states = shown("achievementDesc") },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "AchievementDescWindow", property = "transparency", transition = "linear", duration = 0.15, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "AchievementDescWindow", property = "transparency", transition = "linear", duration = 0.15, value = 0 } } },
    },
}
