-- Package list of the UI scripts (resource name -> file under the data root). Every resource
-- whose name ends in "_ui" is a UI script, and the UI script test checks each one.
name = "default"
filelist = {
    { name = "ui_gallery_ui", filename = "ui/ui_gallery.lua" },
    { name = "popup_achievement_ui", filename = "ui/popup_achievement.lua" },
    { name = "main_menu_ui", filename = "ui/main_menu.lua" },
    { name = "achievements_window_ui", filename = "ui/achievements_window.lua" },
    { name = "achiev_desc_window_ui", filename = "ui/achiev_desc_window.lua" },
    { name = "level_select_ui", filename = "ui/level_select.lua" },
    { name = "profiles_window_ui", filename = "ui/profiles_window.lua" },
    { name = "options_window_ui", filename = "ui/options_window.lua" },
    { name = "menu_dialogs_ui", filename = "ui/menu_dialogs.lua" },
}
