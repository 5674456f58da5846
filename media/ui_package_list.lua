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
    { name = "ingame_interface_ui", filename = "ui/ingame_interface.lua" },
    { name = "ingame_menu_ui", filename = "ui/ingame_menu.lua" },
    { name = "logic_lvl_campaign_ui", filename = "ui/logic_lvl_campaign.lua" },
    { name = "logic_lvl_puzzle_ui", filename = "ui/logic_lvl_puzzle.lua" },
    { name = "out_of_time_wnd_ui", filename = "ui/out_of_time_wnd.lua" },
    { name = "ingame_restart_btn_ui", filename = "ui/ingame_restart_btn.lua" },
    { name = "skip_movie_btn_ui", filename = "ui/skip_movie_btn.lua" },
    { name = "hint_window_ui", filename = "ui/hint_window.lua" },
    { name = "hint_window_dark_ui", filename = "ui/hint_window_dark.lua" },
    -- the glow over the level screen's panel
    { name = "panel_hotspot_animation_sprites", filename = "ui/panel_hotspot_animation.lua" },
    { name = "level_stats_ui", filename = "ui/level_stats.lua" },
    { name = "level_stats_relax_ui", filename = "ui/level_stats_relax.lua" },
    { name = "final_stats_campaign_ui", filename = "ui/final_stats_campaign.lua" },
}
