-- Package "default": what every language shares, and the fallback for a resource that the
-- current language's package does not list. Each entry maps a resource name to a file under the
-- data root.
name = "default"
filelist = {
    -- a language without its own texts shows the English ones
    { name = "strings_xml", filename = "en/strings.xml" },
    { name = "achievements_lua", filename = "achievements.lua" },
    -- the field's tuning and every kind of chip
    { name = "gamefield_lua", filename = "gamefield.lua" },
    { name = "chip_prototypes_lua", filename = "chip_prototypes.lua" },
    -- where the goal flights end: the level screen's goal counter
    { name = "flying_effects_cfg", filename = "flying_effects.lua" },
    -- the start-up logos; their pictures lie in "fsdata" beside the data root
    { name = "logo_xml", filename = "logo.xml" },
    -- the masks that shape wall pictures over the wall chips
    { name = "wallmask_lua", filename = "wallmask.lua" },
    -- the level screen's tutorial hints
    { name = "hints_lua", filename = "hints.lua" },
}
