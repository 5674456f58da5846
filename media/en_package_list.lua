-- Package "en": the English resources ("localization" stands for it while the language is "en").
name = "en"
filelist = {
    { name = "strings_xml", filename = "en/strings.xml" },
    { name = "font_settings_xml", filename = "en/font_settings.xml" },
}
