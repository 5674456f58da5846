-- Shown while the background movie plays a part of its story: skips to that part's end. It slides
-- in from the right edge as it fades in.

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

SkipMovieButton = {
    id = "SkipMovieButton", class = "UIWidget", position = {906, 716}, modal = 0,
    childs = { button("btnSkipMovie", "#SKIP", 0, 0) },
    events = { { element = "btnSkipMovie", slot = "clicked", command = "skipCurrentMovieAnimation" } },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "SkipMovieButton", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "SkipMovieButton", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
