-- Package list of the UI scripts (resource name -> file under the data root). Every resource
-- whose name ends in "_ui" is a UI script, and the UI script test checks each one.
name = "default"
filelist = {
    { name = "ui_gallery_ui", filename = "ui/ui_gallery.lua" },
    { name = "popup_achievement_ui", filename = "ui/popup_achievement.lua" },
    { name = "level_stats_ui", filename = "ui/level_stats.lua" },
    { name = "level_stats_relax_ui", filename = "ui/level_stats_relax.lua" },
    { name = "final_stats_campaign_ui", filename = "ui/final_stats_campaign.lua" },
}
