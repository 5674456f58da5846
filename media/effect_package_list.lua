-- Package list of the particle effects written by tools/fxgen (resource name -> file under the
-- data root), one entry per effects/NAME.fxd.
name = "default"
filelist = {
    { name = "field_fx", filename = "effects/field_fx.xml" },
    { name = "hint_fx", filename = "effects/hint_fx.xml" },
    { name = "chip_burst_fx", filename = "effects/chip_burst_fx.xml" },
    { name = "ice_shatter_fx", filename = "effects/ice_shatter_fx.xml" },
    { name = "torch_flame_fx", filename = "effects/torch_flame_fx.xml" },
    { name = "ui_gallery_fx", filename = "effects/ui_gallery_fx.xml" },
    { name = "movie_motes_fx", filename = "effects/movie_motes_fx.xml" },
    { name = "movie_burst_fx", filename = "effects/movie_burst_fx.xml" },
    { name = "movie_shimmer_fx", filename = "effects/movie_shimmer_fx.xml" },
    { name = "movie_snow_fx", filename = "effects/movie_snow_fx.xml" },
    { name = "movie_embers_fx", filename = "effects/movie_embers_fx.xml" },
    { name = "movie_gate_fx", filename = "effects/movie_gate_fx.xml" },
    { name = "popup_glow_fx", filename = "effects/popup_glow_fx.xml" },
    { name = "popup_shine_fx", filename = "effects/popup_shine_fx.xml" },
}
