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
    -- the levels' tutorial hints
    { name = "hints_lua", filename = "hints.lua" },
    -- the start-up logos; their pictures lie in "fsdata" beside the data root
    { name = "logo_xml", filename = "logo.xml" },
}
