-- Package list of the particle effects written by tools/fxgen (resource name -> file under the
-- data root), one entry per effects/NAME.fxd.
name = "default"
filelist = {
    { name = "field_fx", filename = "effects/field_fx.xml" },
    { name = "hint_fx", filename = "effects/hint_fx.xml" },
    { name = "chip_burst_fx", filename = "effects/chip_burst_fx.xml" },
    { name = "ice_shatter_fx", filename = "effects/ice_shatter_fx.xml" },
    { name = "torch_flame_fx", filename = "effects/torch_flame_fx.xml" },
    { name = "group_destroyer_fx", filename = "effects/group_destroyer_fx.xml" },
    { name = "cross_hor_fx", filename = "effects/cross_hor_fx.xml" },
    { name = "cross_ver_fx", filename = "effects/cross_ver_fx.xml" },
    { name = "time_destroyed_fx", filename = "effects/time_destroyed_fx.xml" },
}
