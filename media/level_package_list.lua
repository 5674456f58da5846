-- Package list of the level scripts (resource name -> file under the data root), named
-- "level_<c|p|u>_<episode>_<level>_lua"; a relax variant adds "_relax" before "_lua".
name = "default"
filelist = {
    { name = "level_c_1_1_lua", filename = "levels/level_c_1_1.lua" },
    { name = "level_c_1_2_lua", filename = "levels/level_c_1_2.lua" },
    { name = "level_c_1_3_lua", filename = "levels/level_c_1_3.lua" },
}
