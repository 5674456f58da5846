-- The options: the music and sound volumes as sliders (they act while dragged), full screen,
-- the system cursor, relax mode and hints as check boxes (saved with OK). The menu and the
-- level screen both open it.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

local function hoverable(id)
    return {
        { id = "onSelect", propertyChanges = {
            { target = id, property = "transparency", duration = 0.1, value = 1 },
            { target = id, property = "color", duration = 0.1, value = {255, 214, 150, 255} } } },
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", duration = 0.3, value = 1 },
            { target = id, property = "color", duration = 0.3, value = {255, 255, 255, 255} } } },
    }
end

local function part(id, tablename, x, y, states)
    return { id = id, class = "UISprite", imagename = "ui_buttons_sprites", tablename = tablename,
             position = {x, y}, states = (states or shown)(id) }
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

local function label(id, text, x, y)
    return { id = id, class = "UILabel", text = text, fontPreset = "ui_font_presets_lua:text",
             position = {x, y}, size = {260, 36}, valign = 1, states = shown(id) }
end

local function slider(id, y)
    return { id = id, class = "UIProgressBar", position = {340, y}, lrOffsets = {10, 10},
             bar = id .. "Fill", thumb = id .. "Knob",
             childs = { part(id .. "Track", "slider_track", 0, 4), part(id .. "Fill", "slider_fill", 0, 4),
                        part(id .. "Knob", "slider_thumb", 0, 0, hoverable) } }
end

-- The caption on the left, the box on the right: the whole line is the hit area.
local function checkBox(id, text, y)
    return { id = id, class = "UICheckBox", position = {80, y}, thumb = id .. "Mark",
             text = text, fontPreset = "ui_font_presets_lua:text", size = {460, 36}, halign = 0, valign = 1,
             childs = { part(id .. "Frame", "checkbox_frame", 464, 0, hoverable), part(id .. "Mark", "checkbox_thumb", 464, 0) } }
end

OptionsWindow = {
    id = "OptionsWindow", class = "UIWidget", position = {152, 84},
    childs = {
        { id = "optionsPanel", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_window",
          states = shown("optionsPanel") },
        { id = "optionsBanner", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_title",
          position = {160, 14}, states = shown("optionsBanner") },
        { id = "optionsTitle", class = "UILabel", text = "#OPTIONS_TITLE", fontPreset = "ui_font_presets_lua:title",
          position = {160, 12}, size = {400, 68}, states = shown("optionsTitle") },
        label("musicLabel", "#OPTIONS_MUSIC", 80, 120),
        slider("musicProgressBar", 124),
        label("soundLabel", "#OPTIONS_SOUND", 80, 180),
        slider("soundProgressBar", 184),
        checkBox("fullscreenCheckbox", "#OPTIONS_FULLSCREEN", 250),
        checkBox("systemCursorCheckbox", "#OPTIONS_SYSTEM_CURSOR", 306),
        checkBox("relaxModeCheckbox", "#OPTIONS_RELAX_MODE", 362),
        checkBox("showHintsCheckbox", "#OPTIONS_SHOW_HINTS", 418),
        button("optionsOk", "#OK", 260, 490),
    },
    events = {
        { element = "optionsOk", slot = "clicked", command = "saveSettings" },
        { element = "optionsOk", slot = "clicked", command = "hide:OptionsWindow" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "OptionsWindow", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "OptionsWindow", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
