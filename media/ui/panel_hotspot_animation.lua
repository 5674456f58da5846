-- The glow that breathes over the level screen's panel: its colour, looping.
s_panel_hotspot_animation = {
    Animation = { loop = 1, Frames = {
        { duration = 2.0, color = {255, 255, 255, 60} },
        { duration = 2.0, color = {255, 255, 255, 255} },
        { duration = 0, color = {255, 255, 255, 60} },
    } },
}
