-- Package list of the fonts: the font scripts and their atlases, made by tools/fontgen from
-- fonts.fontgen. The UI fonts are looked up in the package that font_settings_xml names and
-- fall back to these entries.
name = "default"
filelist = {
    { name = "font2_image", filename = "fonts/font2.png" },
    { name = "system_font_fnt", filename = "fonts/system_font.lua" },
    { name = "font2_fnt", filename = "fonts/font2.lua" },
    { name = "font01_image", filename = "fonts/font01.png" },
    { name = "font01_fnt", filename = "fonts/font01.lua" },
    { name = "small_font_image", filename = "fonts/small_font.png" },
    { name = "small_font_fnt", filename = "fonts/small_font.lua" },
    { name = "font03_image", filename = "fonts/font03.png" },
    { name = "font03_fnt", filename = "fonts/font03.lua" },
    { name = "font_points_image", filename = "fonts/font_points.png" },
    { name = "font_points_fnt", filename = "fonts/font_points.lua" },
    { name = "ui_font_presets_lua", filename = "ui/font_presets.lua" },
}
