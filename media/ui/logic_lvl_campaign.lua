-- Shown when a campaign logic level has no move left: the level again from its start, or the next
-- level of the episode.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
    }
end

local function button(id, text, x, y)
    local function look(name, idle, hover, pressed, duration)
        return { id = name, propertyChanges = {
            { target = id .. "Idle", property = "transparency", duration = duration, value = idle },
            { target = id .. "Hover", property = "transparency", duration = duration, value = hover },
            { target = id .. "Pressed", property = "transparency", duration = duration, value = pressed } } }
    end
    return { id = id, class = "UIButton", position = {x, y}, text = text, fontPreset = "ui_font_presets_lua:button",
             childs = {
                 { id = id .. "Idle", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_idle" },
                 { id = id .. "Hover", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_hover" },
                 { id = id .. "Pressed", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_pressed" },
             },
             states = { look("onSelect", 0, 1, 0, 0.1), look("onPress", 0, 0, 1, 0.05), look("onIdle", 1, 0, 0, 0.25) } }
end

LogicLevelCampaign = {
    id = "LogicLevelCampaign", class = "UIWidget", position = {312, 250},
    childs = {
        { id = "LogicLevelCampaignPane", class = "UISprite", imagename = "level_screen_sprites", tablename = "window_pane",
          states = shown("LogicLevelCampaignPane") },
        { id = "LogicLevelCampaignTitle", class = "UILabel", text = "#NO_MOVES_TITLE", fontPreset = "ui_font_presets_lua:title",
          position = {0, 4}, size = {400, 46}, states = shown("LogicLevelCampaignTitle") },
        { id = "LogicLevelCampaignText", class = "UILabel", text = "#NO_MOVES_TEXT", fontPreset = "ui_font_presets_lua:text",
          position = {30, 56}, size = {340, 96}, states = shown("LogicLevelCampaignText") },
        button("btnLogicRestartCampaign", "#RESTART", 0, 162),
        button("btnLogicSkipCampaign", "#SKIP_LEVEL", 200, 162),
    },
    events = {
        { element = "btnLogicRestartCampaign", slot = "clicked", command = "restartLevel" },
        { element = "btnLogicRestartCampaign", slot = "clicked", command = "hide:LogicLevelCampaign" },
        { element = "btnLogicRestartCampaign", slot = "clicked", command = "enableClickableMode" },
        { element = "btnLogicSkipCampaign", slot = "clicked", command = "hide:LogicLevelCampaign" },
        { element = "btnLogicSkipCampaign", slot = "clicked", command = "enableClickableMode" },
        { element = "btnLogicSkipCampaign", slot = "clicked", command = "skipLevel" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "LogicLevelCampaign", property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "LogicLevelCampaign", property = "transparency", transition = "linear", duration = 0.25, value = 0 } } },
    },
}
