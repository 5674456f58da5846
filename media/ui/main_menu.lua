-- The main menu: the game's title, the player's name and a column of buttons over the menu's
-- movie. Its related list loads every other window of the menu. The puzzle and unlimited
-- buttons stay locked (the game enables them) until the whole campaign is open.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

-- A button's look: one of its four pictures at a time.
local function buttonStates(id)
    local function look(name, idle, hover, pressed, disabled, duration)
        return { id = name, propertyChanges = {
            { target = id .. "Idle", property = "transparency", duration = duration, value = idle },
            { target = id .. "Hover", property = "transparency", duration = duration, value = hover },
            { target = id .. "Pressed", property = "transparency", duration = duration, value = pressed },
            { target = id .. "Disabled", property = "transparency", duration = duration, value = disabled },
            { target = "caption", property = "transparency", duration = duration, value = disabled > 0 and 0.45 or 1 } } }
    end
    return { look("onSelect", 0, 1, 0, 0, 0.1), look("onPress", 0, 0, 1, 0, 0.05), look("onIdle", 1, 0, 0, 0, 0.3),
             look("onDisable", 0, 0, 0, 1, 0.2) }
end

local function button(id, text, x, y)
    local function picture(suffix, tablename)
        return { id = id .. suffix, class = "UISprite", imagename = "ui_buttons_sprites", tablename = tablename }
    end
    return { id = id, class = "UIButton", position = {x, y}, text = text, fontPreset = "ui_font_presets_lua:button",
             childs = { picture("Idle", "button_idle"), picture("Hover", "button_hover"),
                        picture("Pressed", "button_pressed"), picture("Disabled", "button_disabled") },
             states = buttonStates(id) }
end

MainMenu = {
    id = "MainMenu", class = "UIWidget", position = {0, 0},
    related = {
        { filename = "achievements_window_ui", id = "AchievementsWindow" },
        { filename = "level_select_ui", id = "LevelSelectWindow" },
        { filename = "level_select_ui", id = "PuzzleLevelSelectWindow" },
        { filename = "profiles_window_ui", id = "ProfilesWindow" },
        { filename = "options_window_ui", id = "OptionsWindow" },
        { filename = "menu_dialogs_ui", id = "ContinueGameWindow" },
        { filename = "menu_dialogs_ui", id = "RelaxModeWindow" },
        { filename = "menu_dialogs_ui", id = "ProfilenameEditWinow" },
        { filename = "menu_dialogs_ui", id = "LastProfileDeletionAttention" },
        { filename = "menu_dialogs_ui", id = "AskForProfileDeletionWindow" },
        { filename = "menu_dialogs_ui", id = "NameConflicts" },
    },
    childs = {
        { id = "menuTitle", class = "UILabel", text = "#LM2", fontPreset = "ui_font_presets_lua:title",
          position = {212, 70}, size = {600, 90}, states = shown("menuTitle") },
        { id = "menuPlayerBanner", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_title",
          position = {312, 150}, states = shown("menuPlayerBanner") },
        { id = "lbPlayerCaption", class = "UILabel", text = "#MENU_PLAYER", fontPreset = "ui_font_presets_lua:small",
          position = {340, 162}, size = {120, 44}, valign = 1, states = shown("lbPlayerCaption") },
        { id = "lbUsername", class = "UILabel", fontPreset = "ui_font_presets_lua:heading",
          position = {450, 160}, size = {240, 48}, states = shown("lbUsername") },
        button("btnCampaignGame", "#MENU_CAMPAIGN", 412, 240),
        button("btnPuzzleGame", "#MENU_PUZZLE", 412, 302),
        button("btnUnlimitedGame", "#MENU_UNLIMITED", 412, 364),
        button("btnAchievements", "#MENU_ACHIEVEMENTS", 412, 426),
        button("btnProfiles", "#MENU_PROFILES", 412, 488),
        button("btnOptions", "#MENU_OPTIONS", 412, 550),
        button("btnQuit", "#MENU_QUIT", 412, 612),
    },
    events = {
        { element = "btnCampaignGame", slot = "clicked", command = "playCampaignGame" },
        { element = "btnPuzzleGame", slot = "clicked", command = "showPuzzleLvlSelectWindow" },
        { element = "btnUnlimitedGame", slot = "clicked", command = "playUnlimitedGame" },
        { element = "btnAchievements", slot = "clicked", command = "show:AchievementsWindow" },
        { element = "btnProfiles", slot = "clicked", command = "showProfilesWindow" },
        { element = "btnOptions", slot = "clicked", command = "show:OptionsWindow" },
        { element = "btnOptions", slot = "clicked", command = "updateOptionsWindow" },
        { element = "btnQuit", slot = "clicked", command = "shutdown" },
    },
    states = {
        { id = "onIdle", propertyChanges = {
            { target = "MainMenu", property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
        { id = "onHide", propertyChanges = {
            { target = "MainMenu", property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
    },
}
