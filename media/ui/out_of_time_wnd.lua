-- Shown a few seconds after a campaign or puzzle level ran out of time: the level again from its
-- start, or the main menu.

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

OutOfTimeWindow = {
    id = "OutOfTimeWindow", class = "UIWidget", position = {312, 250},
    childs = {
        { id = "OutOfTimeWindowPane", class = "UISprite", imagename = "level_screen_sprites", tablename = "window_pane",
          states = shown("OutOfTimeWindowPane") },
        { id = "OutOfTimeWindowTitle", class = "UILabel", text = "#OUT_OF_TIME_TITLE", fontPreset = "ui_font_presets_lua:title",
          position = {0, 4}, size = {400, 46}, states = shown("OutOfTimeWindowTitle") },
        { id = "OutOfTimeWindowText", class = "UILabel", text = "#OUT_OF_TIME_TEXT", fontPreset = "ui_font_presets_lua:text",
          position = {30, 56}, size = {340, 96}, states = shown("OutOfTimeWindowText") },
        button("btnTryAgain", "#TRY_AGAIN", 0, 162),
        button("btnOutOfTimeMenu", "#MAIN_MENU", 200, 162),
    },
    events = {
        { element = "btnTryAgain", slot = "clicked", command = "restartLevel" },
        { element = "btnTryAgain", slot = "clicked", command = "hide:OutOfTimeWindow" },
        { element = "btnTryAgain", slot = "clicked", command = "enableClickableMode" },
        { element = "btnOutOfTimeMenu", slot = "clicked", command = "hide:OutOfTimeWindow" },
        { element = "btnOutOfTimeMenu", slot = "clicked", command = "setState:MainMenu" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "OutOfTimeWindow", property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "OutOfTimeWindow", property = "transparency", transition = "linear", duration = 0.25, value = 0 } } },
    },
}
