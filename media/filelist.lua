-- For every data directory of a platform: the package-list scripts to read, in order, each as a
-- one-element array. A script's name is also its file name under the data root.
directories = {
    pc = {
        { "default_package_list.lua" },
        { "en_package_list.lua" },
        { "sound_package_list.lua" },
        { "font_package_list.lua" },
        { "image_package_list.lua" },
        { "effect_package_list.lua" },
        { "ui_package_list.lua" },
        { "level_package_list.lua" },
        { "movie_package_list.lua" },
    },
}
