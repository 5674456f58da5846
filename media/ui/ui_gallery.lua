-- The widget gallery: one window that shows every widget class there is, in the game's style.
-- It is a debug window (the game shows it when started with --ui-gallery), never one players see.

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

UIGallery = {
    id = "UIGallery", class = "UIWidget", position = {152, 84},
    childs = {
        { id = "galleryPanel", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_window",
          states = shown("galleryPanel") },
        { id = "galleryBanner", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_title",
          position = {160, 14}, states = shown("galleryBanner") },
        label("galleryTitle", "#UI_GALLERY_TITLE", "title", 160, 12, 400, 68),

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
        { id = "galleryCheckThumb", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "checkbox_thumb",
          position = {340, 402}, states = shown("galleryCheckThumb") },

        label("galleryEffectsHeading", "#UI_GALLERY_EFFECTS", "heading", 40, 458, 640, 30),
        { id = "galleryEffect", class = "UIParticleFX", filename = "ui_gallery_fx", position = {360, 516},
          states = shown("galleryEffect") },
        label("galleryHint", "#UI_GALLERY_HINT", "small", 40, 560, 640, 24),
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "UIGallery", property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "UIGallery", property = "transparency", transition = "linear", duration = 0.25, value = 0 } } },
    },
}
