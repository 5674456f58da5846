-- The game's sound list: every sound whose volume, group, looping or priority matters.
-- group 0: effects (ducked when more than five play), group 1: music (never ducked).
-- Music and must-hear cues get a priority above 0, so a full list of effects cannot keep them out.
SoundResources = {
    { filename = "main_menu_ogg", group = 1, looped = 1, priority = 10, volume = 0.8 },
    { filename = "click_miss_ogg", group = 0, priority = 2, volume = 0.9 },
    { filename = "button_clicked_ogg", group = 0, priority = 3, volume = 0.7 },
    { filename = "field_solidity_reduced_ogg", group = 0, priority = 1, volume = 0.8 },
    { filename = "combo3_ogg", group = 0, priority = 4 },
    { filename = "combo4_ogg", group = 0, priority = 4 },
    { filename = "combo5_ogg", group = 0, priority = 4 },
    { filename = "hint_ogg", group = 0, priority = 5, volume = 0.8 },
    { filename = "stats_stars_ogg", group = 0, priority = 5 },
}
