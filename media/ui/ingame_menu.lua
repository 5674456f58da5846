-- The pause window of a level, opened by the panel's menu button or Esc: back to the level, the
-- level from its start, the options, or the main menu (which keeps the level to continue). The
-- options open over it and it stays: the level's commands are reached from here, not from them.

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

InGameMenu = {
    id = "InGameMenu", class = "UIWidget", position = {312, 226},
    childs = {
        { id = "inGameMenuPane", class = "UISprite", imagename = "level_screen_sprites", tablename = "menu_pane",
          states = shown("inGameMenuPane") },
        { id = "inGameMenuTitle", class = "UILabel", text = "#PAUSED", fontPreset = "ui_font_presets_lua:title",
          position = {0, 4}, size = {400, 46}, states = shown("inGameMenuTitle") },
        button("btnResume", "#RESUME", 100, 50),
        button("btnRestart", "#RESTART", 100, 108),
        button("btnOptions", "#MENU_OPTIONS", 100, 166),
        button("btnMainMenu", "#MAIN_MENU", 100, 224),
    },
    events = {
        { element = "btnResume", slot = "clicked", command = "hide:InGameMenu" },
        { element = "btnResume", slot = "clicked", command = "enableClickableMode" },
        { element = "btnRestart", slot = "clicked", command = "restartLevel" },
        { element = "btnRestart", slot = "clicked", command = "hide:InGameMenu" },
        { element = "btnRestart", slot = "clicked", command = "enableClickableMode" },
        { element = "btnOptions", slot = "clicked", command = "show:OptionsWindow" },
        { element = "btnOptions", slot = "clicked", command = "updateOptionsWindow" },
        { element = "btnMainMenu", slot = "clicked", command = "setState:MainMenu" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "InGameMenu", property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "InGameMenu", property = "transparency", transition = "linear", duration = 0.25, value = 0 } } },
    },
}
