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
}
