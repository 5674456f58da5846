-- A hint that points at something on the screen: the screen darkens round the hint's spot (nine
-- veils laid out by the game round the spot's picture), a glow marks the spot, and the pane with the
-- text stands beside it.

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

HintWindowDark = {
    id = "HintWindowDark", class = "UIWidget", position = {322, 309},
    childs = {
        { id = "shading0", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_veil",
          states = shown("shading0") },
        { id = "shading1", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_veil",
          states = shown("shading1") },
        { id = "shading2", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_veil",
          states = shown("shading2") },
        { id = "shading3", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_veil",
          states = shown("shading3") },
        { id = "shading4", class = "UISprite", states = shown("shading4") },
        { id = "shading5", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_veil",
          states = shown("shading5") },
        { id = "shading6", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_veil",
          states = shown("shading6") },
        { id = "shading7", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_veil",
          states = shown("shading7") },
        { id = "shading8", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_veil",
          states = shown("shading8") },
        { id = "hintFX", class = "UIParticleFX", filename = "hint_window_fx", states = shown("hintFX") },
        { id = "hintWindowSprite", class = "UISprite", imagename = "level_screen_sprites", tablename = "hint_pane_dark",
          states = shown("hintWindowSprite") },
        { id = "hintText", class = "UILabel", text = "", fontPreset = "ui_font_presets_lua:text",
          position = {22, 16}, size = {336, 80}, states = shown("hintText") },
        { id = "showHintsCheckbox", class = "UICheckBox", position = {22, 102}, thumb = "hintCheckMark",
          text = "#HINTS_OFF", fontPreset = "ui_font_presets_lua:small", size = {200, 36}, halign = 0, valign = 1,
          childs = {
              { id = "hintCheckBox", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "checkbox_frame",
                position = {204, 0}, states = shown("hintCheckBox") },
              { id = "hintCheckMark", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "checkbox_thumb",
                position = {204, 0}, states = shown("hintCheckMark") },
          },
          states = shown("showHintsCheckbox") },
        button("btnHintClose", "#OK", 250, 100),
    },
    events = { { element = "btnHintClose", slot = "clicked", command = "closeCurrentHint" } },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "HintWindowDark", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "HintWindowDark", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
