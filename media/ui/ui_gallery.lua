-- The widget gallery: one window that shows every widget class there is, in the game's style.
-- It is a debug window (the game shows it when started with --ui-gallery), never one players see.
-- Its controls run the gallery's own command "galleryLog", which prints what they did; the game
-- fills its list.

-- Every widget that is seen fades in with the window; pictures tint warm while hovered.
local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
    }
end

local function hoverable(id)
    return {
        { id = "onSelect", propertyChanges = {
            { target = id, property = "transparency", duration = 0.1, value = 1 },
            { target = id, property = "color", duration = 0.1, value = {255, 190, 120, 255} } } },
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", duration = 0.25, value = 1 },
            { target = id, property = "color", duration = 0.25, value = {255, 255, 255, 255} } } },
    }
end

local function label(id, text, preset, x, y, w, h)
    return { id = id, class = "UILabel", text = text, fontPreset = "ui_font_presets_lua:" .. preset,
             position = {x, y}, size = {w, h}, states = shown(id) }
end

local function picture(id, tablename, x, y)
    return { id = id, class = "UISprite", imagename = "ui_buttons_sprites", tablename = tablename,
             position = {x, y}, states = hoverable(id) }
end

local function part(id, tablename, x, y)
    return { id = id, class = "UISprite", imagename = "ui_buttons_sprites", tablename = tablename,
             position = {x, y}, states = shown(id) }
end

-- A button's look: one of its three pictures at a time.
local function buttonStates(id)
    local function look(name, idle, hover, pressed, duration)
        return { id = name, propertyChanges = {
            { target = id .. "Idle", property = "transparency", duration = duration, value = idle },
            { target = id .. "Hover", property = "transparency", duration = duration, value = hover },
            { target = id .. "Pressed", property = "transparency", duration = duration, value = pressed } } }
    end
    return { look("onSelect", 0, 1, 0, 0.1), look("onPress", 0, 0, 1, 0.05), look("onIdle", 1, 0, 0, 0.25) }
end

UIGallery = {
    id = "UIGallery", class = "UIWidget", position = {12, 14},
    childs = {
        { id = "galleryPanel", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_wide",
          states = shown("galleryPanel") },
        { id = "galleryBanner", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_title",
          position = {300, 14}, states = shown("galleryBanner") },
        label("galleryTitle", "#UI_GALLERY_TITLE", "title", 300, 12, 400, 68),

        label("galleryLabelsHeading", "#UI_GALLERY_LABELS", "heading", 40, 100, 640, 30),
        label("galleryLeft", "#UI_GALLERY_LEFT", "small", 40, 136, 640, 24),
        { id = "galleryCentre", class = "UILabel", text = "#UI_GALLERY_CENTRE", fontPreset = "ui_font_presets_lua:small",
          halign = 1, position = {40, 136}, size = {640, 24}, states = shown("galleryCentre") },
        { id = "galleryRight", class = "UILabel", text = "#UI_GALLERY_RIGHT", fontPreset = "ui_font_presets_lua:small",
          halign = 2, position = {40, 136}, size = {640, 24}, states = shown("galleryRight") },
        label("galleryWrapped", "#UI_GALLERY_WRAP", "text", 40, 168, 440, 104),
        label("galleryNumber", "1,250,000", "number", 480, 168, 200, 60),

        { id = "galleryDivider", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_divider",
          position = {160, 282}, states = shown("galleryDivider") },
        label("galleryPicturesHeading", "#UI_GALLERY_PICTURES", "heading", 40, 290, 640, 30),
        picture("galleryButtonIdle", "button_idle", 40, 326),
        picture("galleryButtonPressed", "button_pressed", 260, 326),
        picture("galleryButtonDisabled", "button_disabled", 480, 326),
        picture("galleryButtonHover", "button_hover", 40, 392),
        picture("galleryRound", "button_round", 260, 392),
        picture("galleryCheckFrame", "checkbox_frame", 340, 402),
        part("galleryCheckThumb", "checkbox_thumb", 340, 402),

        label("galleryEffectsHeading", "#UI_GALLERY_EFFECTS", "heading", 40, 458, 640, 30),
        { id = "galleryEffect", class = "UIParticleFX", filename = "ui_gallery_fx", position = {360, 516},
          states = shown("galleryEffect") },

        -- The controls, in the right-hand column.
        label("galleryControlsHeading", "#UI_GALLERY_CONTROLS", "heading", 720, 100, 240, 30),
        { id = "galleryButton", class = "UIButton", position = {740, 136},
          text = "#UI_GALLERY_BUTTON", fontPreset = "ui_font_presets_lua:button",
          childs = {
              { id = "galleryClickIdle", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_idle" },
              { id = "galleryClickHover", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_hover" },
              { id = "galleryClickPressed", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "button_pressed" },
          },
          states = buttonStates("galleryClick") },
        -- The caption on the left, the box on the right: the whole line is the hit area.
        { id = "galleryCheck", class = "UICheckBox", position = {720, 206}, thumb = "galleryCheckMark",
          text = "#UI_GALLERY_CHECK", fontPreset = "ui_font_presets_lua:text", size = {200, 36}, halign = 0, valign = 1,
          childs = { picture("galleryCheckBox", "checkbox_frame", 204, 0), part("galleryCheckMark", "checkbox_thumb", 204, 0) } },
        label("gallerySliderLabel", "#UI_GALLERY_SLIDER", "small", 720, 252, 240, 24),
        { id = "gallerySlider", class = "UIProgressBar", position = {720, 278}, lrOffsets = {10, 10},
          bar = "gallerySliderFill", thumb = "gallerySliderKnob",
          childs = { part("gallerySliderTrack", "slider_track", 0, 4), part("gallerySliderFill", "slider_fill", 0, 4),
                     picture("gallerySliderKnob", "slider_thumb", 0, 0) } },
        label("galleryListLabel", "#UI_GALLERY_LIST", "small", 720, 318, 240, 24),
        part("galleryListBack", "list_back", 720, 344),
        { id = "galleryList", class = "UIListView", position = {726, 354}, size = {204, 130}, lineHeight = 26,
          progressBar = "galleryListBar", fontPreset = "ui_font_presets_lua:item",
          selectionImagename = "ui_buttons_sprites", selectionTablename = "list_selection",
          states = shown("galleryList") },
        -- It eases towards where the wheel or a drag sends it.
        { id = "galleryListBar", class = "UIProgressBar", position = {938, 351}, orientation = 1,
          kinetic = 1, kineticSpeed = 2, step = 0.25, thumb = "galleryListBarThumb",
          childs = { part("galleryListBarTrack", "scroll_track", 0, 0), picture("galleryListBarThumb", "scroll_thumb", 0, 0) } },
        label("galleryEntryLabel", "#UI_GALLERY_ENTRY", "small", 720, 506, 240, 24),
        { id = "galleryEntry", class = "UITextEdit", position = {720, 532}, fontPreset = "ui_font_presets_lua:entry",
          childs = { part("galleryEntryField", "entry_field", 0, 0) },
          states = shown("galleryEntry") },

        label("galleryHint", "#UI_GALLERY_HINT", "small", 40, 680, 920, 24),
    },
    events = {
        { element = "galleryButton", slot = "clicked", command = "galleryLog:buttonClicked" },
        { element = "galleryEntry", slot = "textEntered", command = "galleryLog:nameEntered" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "UIGallery", property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "UIGallery", property = "transparency", transition = "linear", duration = 0.25, value = 0 } } },
    },
}
