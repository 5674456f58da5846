-- The menu's small dialogs on one pane of glass each: continue a saved level or start it anew,
-- relaxed or timed play before the first campaign level, the player's name, and the notes and
-- questions of the players window.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
    }
end

local function buttonStates(id)
    local function look(name, idle, hover, pressed, duration)
        return { id = name, propertyChanges = {
            { target = id .. "Idle", property = "transparency", duration = duration, value = idle },
            { target = id .. "Hover", property = "transparency", duration = duration, value = hover },
            { target = id .. "Pressed", property = "transparency", duration = duration, value = pressed } } }
    end
    return { look("onSelect", 0, 1, 0, 0.1), look("onPress", 0, 0, 1, 0.05), look("onIdle", 1, 0, 0, 0.25) }
end

local function button(id, text, x, y)
    local function picture(suffix, tablename)
        return { id = id .. suffix, class = "UISprite", imagename = "ui_buttons_sprites", tablename = tablename }
    end
    return { id = id, class = "UIButton", position = {x, y}, text = text, fontPreset = "ui_font_presets_lua:button",
             childs = { picture("Idle", "button_idle"), picture("Hover", "button_hover"), picture("Pressed", "button_pressed") },
             states = buttonStates(id) }
end

-- Buttons of a dialog: {id, text, {commands...}}; one is centred, two side by side, a third
-- centred below them.
local SLOTS = { [1] = { {160, 214} }, [2] = { {50, 214}, {270, 214} }, [3] = { {50, 150}, {270, 150}, {160, 220} } }

local function dialog(id, title, text, buttons, extra)
    local childs = {
        { id = id .. "Panel", class = "UISprite", imagename = "menu_sprites", tablename = "dialog_panel",
          states = shown(id .. "Panel") },
        { id = id .. "Title", class = "UILabel", text = title, fontPreset = "ui_font_presets_lua:heading",
          halign = 1, position = {30, 22}, size = {460, 40}, states = shown(id .. "Title") },
    }
    if text then
        childs[#childs + 1] = { id = id .. "Text", class = "UILabel", text = text, fontPreset = "ui_font_presets_lua:text",
                                position = {40, 74}, size = {440, 70}, states = shown(id .. "Text") }
    end
    for _, child in ipairs(extra or {}) do
        childs[#childs + 1] = child
    end
    local events = {}
    for i, b in ipairs(buttons) do
        local at = SLOTS[#buttons][i]
        childs[#childs + 1] = button(b[1], b[2], at[1], at[2])
        for _, command in ipairs(b[3]) do
            events[#events + 1] = { element = b[1], slot = "clicked", command = command }
        end
    end
    return {
        id = id, class = "UIWidget", position = {252, 234}, childs = childs, events = events,
        states = {
            { id = "onIdle", propertyChanges = {
                { target = id, property = "transparency", transition = "linear", duration = 0.25, value = 1 } } },
            { id = "onHide", propertyChanges = {
                { target = id, property = "transparency", transition = "linear", duration = 0.25, value = 0 } } },
        },
    }
end

ContinueGameWindow = dialog("ContinueGameWindow", "#CONTINUE_TITLE", "#CONTINUE_TEXT", {
    { "continueSaved", "#CONTINUE", { "loadQueuedLevelAndContinue", "hide:ContinueGameWindow" } },
    { "continueAnew", "#START_ANEW", { "loadQueuedLevelFromBeginning", "hide:ContinueGameWindow" } },
    { "continueBack", "#CANCEL", { "hide:ContinueGameWindow" } },
})

-- The buttons hide the window themselves.
RelaxModeWindow = dialog("RelaxModeWindow", "#RELAX_TITLE", "#RELAX_TEXT", {
    { "relaxYes", "#RELAX_PLAY", { "playRelax" } },
    { "relaxNo", "#TIMED_PLAY", { "playNotRelax" } },
    { "relaxBack", "#CANCEL", { "hide:RelaxModeWindow" } },
})

-- The game shows the name in the entry's caption; Enter confirms like OK.
ProfilenameEditWinow = dialog("ProfilenameEditWinow", "#NAME_TITLE", nil, {
    { "nameOk", "#OK", { "createProfile" } },
    { "nameCancel", "#CANCEL", { "hide:ProfilenameEditWinow" } },
}, {
    { id = "textedit", class = "UITextEdit", position = {140, 100}, fontPreset = "ui_font_presets_lua:entry",
      childs = { { id = "nameField", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "entry_field",
                   states = shown("nameField") } },
      states = shown("textedit") },
})
ProfilenameEditWinow.events[#ProfilenameEditWinow.events + 1] = { element = "textedit", slot = "textEntered", command = "createProfile" }

LastProfileDeletionAttention = dialog("LastProfileDeletionAttention", "#PROFILE_DELETE", "#LAST_PROFILE_TEXT", {
    { "lastProfileOk", "#OK", { "hide:LastProfileDeletionAttention" } },
})

AskForProfileDeletionWindow = dialog("AskForProfileDeletionWindow", "#PROFILE_DELETE", "#ASK_DELETE_TEXT", {
    { "deleteYes", "#YES", { "deleteProfile", "hide:AskForProfileDeletionWindow" } },
    { "deleteNo", "#NO", { "hide:AskForProfileDeletionWindow" } },
})

NameConflicts = dialog("NameConflicts", "#NAME_TITLE", "#NAME_CONFLICT_TEXT", {
    { "conflictOk", "#OK", { "hide:NameConflicts" } },
})
