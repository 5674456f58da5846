-- A hint of the level screen in a plain pane (placed by the game round the hint's point): its text,
-- the box that switches hints off, and the button that closes it.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

-- One of its three pictures at a time, its caption over them.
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

HintWindow = {
    id = "HintWindow", class = "UIWidget", position = {302, 299},
    childs = {
        { id = "hintWindowSprite", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_pane",
          states = shown("hintWindowSprite") },
        { id = "hintText", class = "UILabel", text = "", fontPreset = "ui_font_presets_lua:text",
          position = {22, 16}, size = {376, 100}, states = shown("hintText") },
        { id = "showHintsCheckbox", class = "UICheckBox", position = {22, 122}, thumb = "hintCheckMark",
          text = "#HINTS_OFF", fontPreset = "ui_font_presets_lua:small", size = {200, 36}, halign = 0, valign = 1,
          childs = {
              { id = "hintCheckBox", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "checkbox_frame",
                position = {204, 0}, states = shown("hintCheckBox") },
              { id = "hintCheckMark", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "checkbox_thumb",
                position = {204, 0}, states = shown("hintCheckMark") },
          },
          states = shown("showHintsCheckbox") },
        button("btnHintClose", "#OK", 290, 120),
    },
    events = { { element = "btnHintClose", slot = "clicked", command = "closeCurrentHint" } },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "HintWindow", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "HintWindow", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
