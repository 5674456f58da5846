-- Package list of the pictures drawn by tools/imagegen (resource name -> file under the data
-- root): each atlas and its sprite script.
name = "default"
filelist = {
    { name = "achievs_png", filename = "images/achievs.png" },
    { name = "achievs_sprites", filename = "images/achievs_sprites.lua" },
    { name = "cursor_png", filename = "images/cursor.png" },
    { name = "cursor_sprites", filename = "images/cursor_sprites.lua" },
    { name = "particles_png", filename = "images/particles.png" },
    { name = "particles_sprites", filename = "images/particles_sprites.lua" },
    { name = "screen_borders_png", filename = "images/screen_borders.png" },
    { name = "screen_borders_sprites", filename = "images/screen_borders_sprites.lua" },
    { name = "field_png", filename = "images/field.png" },
    { name = "chips_sprites", filename = "images/chips_sprites.lua" },
    { name = "cells_sprites", filename = "images/cells_sprites.lua" },
    { name = "cell_hotspot_animation_sprites", filename = "images/cell_hotspot_animation_sprites.lua" },
    { name = "borders_sprites", filename = "images/borders_sprites.lua" },
    { name = "normalmaps_sprites", filename = "images/normalmaps_sprites.lua" },
    { name = "trail_sprites", filename = "images/trail_sprites.lua" },
    { name = "trail_group_destroyer_sprites", filename = "images/trail_group_destroyer_sprites.lua" },
    { name = "fog_png", filename = "images/fog.png" },
    { name = "fog_sprites", filename = "images/fog_sprites.lua" },
    { name = "freezing_ring_png", filename = "images/freezing_ring.png" },
    { name = "freezing_ring_sprites", filename = "images/freezing_ring_sprites.lua" },
    { name = "ui_buttons_png", filename = "images/ui_buttons.png" },
    { name = "ui_buttons_sprites", filename = "images/ui_buttons_sprites.lua" },
    { name = "ui_panels_png", filename = "images/ui_panels.png" },
    { name = "ui_panels_sprites", filename = "images/ui_panels_sprites.lua" },
    { name = "popup_achievement_png", filename = "images/popup_achievement.png" },
    { name = "popup_achievement_sprites", filename = "images/popup_achievement_sprites.lua" },
    -- the title banner, drawn from title/lm2.imagegen
    { name = "lm2_image", filename = "images/lm2.png" },
    { name = "lm2_sprites", filename = "images/lm2_sprites.lua" },
}
