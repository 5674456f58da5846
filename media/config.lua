-- The platforms, the current one and the language. The language is also the name of the package
-- that holds the localised resources. Numbers may be written as numbers or numeric strings.
config = {
    platforms = {
        {
            name = "pc",
            -- data directories: each names an entry of "directories" in filelist.lua
            directories = { "pc" },
            -- the virtual screen in pixels
            resolution = { 1024, 768 },
        },
    },
    currentPlatform = "pc",
    currentLanguage = "en",
}
