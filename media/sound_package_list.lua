-- Package list of the sounds and the sound list (resource name -> file under the data root).
name = "default"
filelist = {
    { name = "sound_resources_lua", filename = "sound_resources.lua" },
    { name = "main_menu_ogg", filename = "sounds/main_menu.ogg" },
    { name = "click_miss_ogg", filename = "sounds/click_miss.ogg" },
    { name = "button_clicked_ogg", filename = "sounds/button_clicked.ogg" },
    { name = "field_solidity_reduced_ogg", filename = "sounds/field_solidity_reduced.ogg" },
    { name = "combo3_ogg", filename = "sounds/combo3.ogg" },
    { name = "combo4_ogg", filename = "sounds/combo4.ogg" },
    { name = "combo5_ogg", filename = "sounds/combo5.ogg" },
    { name = "hint_ogg", filename = "sounds/hint.ogg" },
    { name = "stats_stars_ogg", filename = "sounds/stats_stars.ogg" },
}
