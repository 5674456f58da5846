-- The players: the list of profiles (the game fills it and selects the current one), and the
-- buttons to play as the selected one, to add a player, to delete one and to close.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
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

ProfilesWindow = {
    id = "ProfilesWindow", class = "UIWidget", position = {152, 84},
    childs = {
        { id = "profilesPanel", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_window",
          states = shown("profilesPanel") },
        { id = "profilesBanner", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_title",
          position = {160, 14}, states = shown("profilesBanner") },
        { id = "profilesTitle", class = "UILabel", text = "#PROFILES_TITLE", fontPreset = "ui_font_presets_lua:title",
          position = {160, 12}, size = {400, 68}, states = shown("profilesTitle") },
        { id = "profilesWell", class = "UISprite", imagename = "menu_sprites", tablename = "list_well",
          position = {60, 110}, states = shown("profilesWell") },
        { id = "listview", class = "UIListView", position = {70, 120}, size = {300, 250}, lineHeight = 30,
          progressBar = "profilesListBar", fontPreset = "ui_font_presets_lua:item",
          selectionImagename = "ui_buttons_sprites", selectionTablename = "list_selection",
          states = shown("listview") },
        { id = "profilesListBar", class = "UIProgressBar", position = {388, 110}, orientation = 1,
          kinetic = 1, kineticSpeed = 2, step = 0.25, thumb = "profilesListBarThumb",
          childs = {
              { id = "profilesListBarTrack", class = "UISprite", imagename = "menu_sprites", tablename = "groove_list",
                states = shown("profilesListBarTrack") },
              { id = "profilesListBarThumb", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "scroll_thumb",
                states = shown("profilesListBarThumb") },
          } },
        button("profilesSelect", "#PROFILE_SELECT", 450, 110),
        button("profilesNew", "#PROFILE_NEW", 450, 180),
        button("profilesDelete", "#PROFILE_DELETE", 450, 250),
        button("profilesClose", "#CLOSE", 260, 470),
    },
    events = {
        { element = "profilesSelect", slot = "clicked", command = "changeProfile" },
        { element = "profilesSelect", slot = "clicked", command = "hide:ProfilesWindow" },
        { element = "profilesNew", slot = "clicked", command = "clearProfileTextEdit" },
        { element = "profilesNew", slot = "clicked", command = "show:ProfilenameEditWinow" },
        { element = "profilesDelete", slot = "clicked", command = "askForProfileDeletion" },
        { element = "profilesClose", slot = "clicked", command = "hide:ProfilesWindow" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "ProfilesWindow", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "ProfilesWindow", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
