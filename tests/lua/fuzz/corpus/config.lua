config = {
    platforms = { { name = "pc", directories = { "pc", 7 }, resolution = { "1024", " 0x300 " } } },
    currentPlatform = "pc",
    currentLanguage = "en",
}
