-- The level selection of the campaign and of the puzzle game: one band of glass per episode in
-- a scroll area, a gem per level of the episode with the level's number and three star sockets
-- under it. The game locks the levels not yet reached and fills the stars from the profile.

local function shown(id)
    return {
        { id = "onIdle", propertyChanges = {
            { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
    }
end

local function looks(id, pictures, extra)
    local function look(name, values, duration)
        local changes = {}
        for i, suffix in ipairs(pictures) do
            changes[#changes + 1] = { target = id .. suffix, property = "transparency", duration = duration, value = values[i] }
        end
        if extra then
            changes[#changes + 1] = { target = "caption", property = "transparency", duration = duration, value = extra[name] }
        end
        return { id = name, propertyChanges = changes }
    end
    local states = { look("onSelect", {0, 1, 0, 0}, 0.1), look("onPress", {0, 0, 1, 0}, 0.05), look("onIdle", {1, 0, 0, 0}, 0.3) }
    if #pictures == 4 then
        states[#states + 1] = look("onDisable", {0, 0, 0, 1}, 0.2)
    end
    return states
end

local function button(id, text, x, y)
    local function picture(suffix, tablename)
        return { id = id .. suffix, class = "UISprite", imagename = "ui_buttons_sprites", tablename = tablename }
    end
    return { id = id, class = "UIButton", position = {x, y}, text = text, fontPreset = "ui_font_presets_lua:button",
             childs = { picture("Idle", "button_idle"), picture("Hover", "button_hover"), picture("Pressed", "button_pressed") },
             states = looks(id, {"Idle", "Hover", "Pressed"}) }
end

-- A level's gem: 94 x 94, the hit box; the number on the gem, the stars in the strip below.
local function levelButton(e, l, x)
    local id = "E" .. e .. "_L" .. l
    local function picture(suffix, tablename)
        return { id = id .. suffix, class = "UISprite", imagename = "menu_sprites", tablename = tablename }
    end
    local childs = { picture("Idle", "level_idle"), picture("Hover", "level_hover"), picture("Pressed", "level_pressed"),
                     picture("Locked", "level_locked") }
    for m = 0, 2 do
        local star = id .. "_STAR" .. m
        childs[#childs + 1] = { id = star .. "_BACK", class = "UISprite", imagename = "menu_sprites", tablename = "star_off",
                                position = {14 + m * 22, 71}, states = shown(star .. "_BACK") }
        childs[#childs + 1] = { id = star, class = "UISprite", imagename = "menu_sprites", tablename = "star_on",
                                position = {14 + m * 22, 71}, states = shown(star) }
    end
    return { id = id, class = "UIButton", position = {x, 40}, text = tostring(l),
             fontPreset = "ui_font_presets_lua:button", size = {94, 72}, childs = childs,
             states = looks(id, {"Idle", "Hover", "Pressed", "Locked"},
                            { onSelect = 1, onPress = 1, onIdle = 1, onDisable = 0.35 }) }
end

local function levelWindow(id, titleKey, command, levelCounts)
    local rolls = {}
    local events = {}
    for e, count in ipairs(levelCounts) do
        local roll = "PaperRoll" .. e
        local childs = {
            { id = roll .. "Title", class = "UILabel", text = "#EPISODE_" .. e, fontPreset = "ui_font_presets_lua:heading",
              position = {24, 6}, size = {400, 30}, states = shown(roll .. "Title") },
        }
        for l = 1, count do
            childs[#childs + 1] = levelButton(e, l, 20 + (l - 1) * 104)
            events[#events + 1] = { element = "E" .. e .. "_L" .. l, slot = "clicked", command = command .. ":" .. e .. "," .. l }
        end
        rolls[#rolls + 1] = { id = roll, class = "UISprite", imagename = "menu_sprites", tablename = "episode_band",
                              position = {0, (e - 1) * 160}, childs = childs, states = shown(roll) }
    end
    local close = id .. "Close"
    events[#events + 1] = { element = close, slot = "clicked", command = "hide:" .. id }
    return {
        id = id, class = "UIWidget", position = {12, 14},
        childs = {
            { id = id .. "Panel", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_wide",
              states = shown(id .. "Panel") },
            { id = id .. "Banner", class = "UISprite", imagename = "ui_panels_sprites", tablename = "panel_title",
              position = {300, 14}, states = shown(id .. "Banner") },
            { id = id .. "Title", class = "UILabel", text = titleKey, fontPreset = "ui_font_presets_lua:title",
              position = {300, 12}, size = {400, 68}, states = shown(id .. "Title") },
            { id = "scrollarea", class = "UIScrollArea", position = {56, 110}, size = {860, 470},
              progressBar = "scrollbar", childs = rolls, states = shown("scrollarea") },
            -- Eases to where the game, the wheel or a drag sends it.
            { id = "scrollbar", class = "UIProgressBar", position = {930, 110}, orientation = 1,
              kinetic = 1, kineticSpeed = 2, step = 0.2484, thumb = id .. "BarThumb",
              childs = {
                  { id = id .. "BarTrack", class = "UISprite", imagename = "menu_sprites", tablename = "groove_levels",
                    states = shown(id .. "BarTrack") },
                  { id = id .. "BarThumb", class = "UISprite", imagename = "ui_buttons_sprites", tablename = "scroll_thumb",
                    states = shown(id .. "BarThumb") },
              } },
            button(close, "#CLOSE", 400, 652),
        },
        events = events,
        states = {
            { id = "onIdle", propertyChanges = {
                { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 1 } } },
            { id = "onHide", propertyChanges = {
                { target = id, property = "transparency", transition = "linear", duration = 0.3, value = 0 } } },
        },
    }
end

LevelSelectWindow = levelWindow("LevelSelectWindow", "#LEVELS_CAMPAIGN", "loadCampaignLevel", {8, 7, 8, 7, 7, 6, 7})
PuzzleLevelSelectWindow = levelWindow("PuzzleLevelSelectWindow", "#LEVELS_PUZZLE", "loadPuzzleLevel", {7, 7, 7, 7, 7, 7, 7})
