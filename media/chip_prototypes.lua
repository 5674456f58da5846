-- Every kind of chip the levels use. A prototype whose first behaviour has MultipleColors = 1
-- comes in five colours, named with "_R", "_G", "_B", "_M" and "_Y" and reading the sprite
-- tables of its multi-coloured behaviours with that suffix. Base names must not hold those
-- suffixes themselves.
--
-- Behaviours that are shared between prototypes are one table each, so a type has one look
-- per colour whichever chip it came with: ice and chains are added to chips at run time, and
-- a saved level restores every behaviour by its type and colour.

local function sprite(table, layer)
    return { "Sprite", "chips_sprites", table, layer or 1 }
end

local function animSprite(table, layer)
    return { "AnimSprite", "chips_sprites", table, layer or 2 }
end

-- Effects play once where a chip was hit, above the chips.
local function effect(name, layer)
    return { "ParticleFX", name, "", layer or 5 }
end

-- The plain gem.
local plain = {
    MultipleColors = 1,
    onDestroySound = "chip_pop_ogg",
    OnIdleDrawables = { sprite("chip") },
    OnSelectDrawables = { sprite("selected") },
    InGroupDrawables = { sprite("grouped") },
    HotspotDrawables = { sprite("chip"), animSprite("shine") },
    OnDestroyDrawables = { effect("chip_burst_fx") },
}

-- Special chips of a colour: they join the groups of their colour and act when destroyed.
local function special(name, picture, actions, sound)
    return {
        Name = name,
        MultipleColors = 1,
        onDestroySound = sound,
        OnIdleDrawables = { sprite(picture) },
        OnSelectDrawables = { sprite(picture), sprite("ring", 2) },
        OnDestroyDrawables = { effect("chip_burst_fx") },
        OnDestroyActions = actions,
    }
end

-- The table with the fields of extra added.
local function with(table, extra)
    for key, value in pairs(extra or {}) do
        table[key] = value
    end
    return table
end

-- Overlays over a chip; unless told otherwise they keep it out of groups until they are gone.
local function overlay(name, picture, extra)
    return with({ Name = name, MultipleColors = 0, CanIterateWithGroup = 0, OnIdleDrawables = { sprite(picture, 3) } },
                extra)
end

local ice = { onDestroySound = "ice_crack_ogg", OnDestroyDrawables = { effect("ice_shatter_fx") } }
-- A chained chip holds its place but still joins the groups of its colour: a group's click
-- breaks one chain. The heavy chain keeps its chip out of groups; only a blast breaks it.
local chains = { CanFalling = 0, CanIterateWithGroup = 1, onDestroySound = "chain_break_ogg" }
local heavyChains = { CanFalling = 0, onDestroySound = "chain_break_ogg" }
local singleIce = overlay("SingleIce", "ice_single", ice)
local mediumIce = overlay("MediumIce", "ice_medium", ice)
local doubleIce = overlay("DoubleIce", "ice_double", ice)
local singleChains = overlay("SingleChains", "chains_single", chains)
local doubleChains = overlay("DoubleChains", "chains_double",
                             with({ OnDestroyActions = { "AddBehaviorSingleChains" } }, chains))
local singleChainsType2 = overlay("SingleChainsType2", "chains_single_t2", heavyChains)

-- Blocks of one colour that neither fall nor join groups.
local function block(name, picture, extra)
    return with({ Name = name, MultipleColors = 0, CanFalling = 0, CanIterateWithGroup = 0,
                  OnIdleDrawables = { sprite(picture) } }, extra)
end

local stone = { onDestroySound = "stone_break_ogg" }
local wallCentral = block("WallCentral", "wall_central", stone)

ChipPrototypes = {
    { Name = "Simple", DropRate = 500, GamePoints = 10, Behavior = { plain } },

    { Name = "Bomb", DropRate = 12000, GamePoints = 30,
      Behavior = { special("Bomb", "bomb", { "DestroyAllChipsIn2x2Range", "ShakeFieldLow" }, "bomb_blast_ogg") } },
    { Name = "BigBomb", DropRate = 20000, GamePoints = 40,
      Behavior = { special("Special", "bigbomb", { "DestroyAllChipsIn3x3Range", "ShakeFieldMedium" }, "bomb_blast_ogg") } },
    { Name = "Cross", DropRate = 12000, GamePoints = 30,
      Behavior = { special("Cross", "cross", { "DestroyAllChipsInRowAndColumn", "ShakeFieldLow" }, "cross_sweep_ogg") } },
    { Name = "Time", DropRate = 16000, GamePoints = 20, Behavior = { special("Time", "time", { "AddTime" }, "time_bonus_ogg") } },
    { Name = "GroupDestroyer", DropRate = 30000, GamePoints = 50,
      Behavior = { special("GroupDestroyer", "destroyer", { "DestroyAllChipsOnFieldWithSameGroup", "ShakeFieldHigh" },
                           "group_destroyer_ogg") } },

    -- Plain chips under ice and chains, as levels place them. Thicker ice is layers of it, one
    -- for each hit it takes.
    { Name = "IceSingle", GamePoints = 10, Behavior = { plain, singleIce } },
    { Name = "IceMedium", GamePoints = 10, Behavior = { plain, singleIce, mediumIce } },
    { Name = "IceDouble", GamePoints = 10, Behavior = { plain, singleIce, mediumIce, doubleIce } },
    { Name = "ChainSingle", GamePoints = 10, Behavior = { plain, singleChains } },
    { Name = "ChainDouble", GamePoints = 10, Behavior = { plain, doubleChains } },
    { Name = "ChainSingleType2", GamePoints = 10, Behavior = { plain, singleChainsType2 } },

    -- Walls: a neighbour's hit takes a layer; a coloured wall gives way to its own colour only.
    { Name = "WallCentral", Behavior = { wallCentral } },
    { Name = "WallTopLeft", Behavior = { block("WallTopLeft", "wall_top_left", stone) } },
    { Name = "WallTopRight", Behavior = { block("WallTopRight", "wall_top_right", stone) } },
    { Name = "WallBottomLeft", Behavior = { block("WallBottomLeft", "wall_bottom_left", stone) } },
    { Name = "WallBottomRight", Behavior = { block("WallBottomRight", "wall_bottom_right", stone) } },
    { Name = "DoubleWall", Behavior = { wallCentral, block("DoubleWall", "wall_double", stone) } },
    { Name = "ColoredWall",
      Behavior = { { Name = "ColoredWall", MultipleColors = 1, CanFalling = 0, CanIterateWithGroup = 0,
                     OnIdleDrawables = { sprite("colored_wall") }, onDestroySound = "stone_break_ogg" } } },

    -- Metal blocks fall in below blocked cells and go only with area blasts.
    { Name = "Metal",
      Behavior = { { Name = "Metal", MultipleColors = 0, CanIterateWithGroup = 0, OnIdleDrawables = { sprite("metal") },
                     onDestroySound = "metal_clang_ogg" } } },

    -- A torch lights the cells around it; hits next to it feed the light instead of removing it.
    { Name = "Torch",
      Behavior = { block("Torch", "torch", {
          -- The fourth is the flame that flares up when the torch is fed.
          OnIdleDrawables = { sprite("torch"), animSprite("torch_fire", 2), animSprite("torch_glow", 3),
                              effect("torch_flame_fx", 4) },
          OnDestroyActions = { "IncreaseBrightnessBy1" }, onDestroySound = "torch_flare_ogg" }) } },
    { Name = "FakeTorch", Behavior = { block("FakeTorch", "fake_torch") } },

    -- Freezes the chips around it, one ring of neighbours at a time; only a neighbour's hit
    -- breaks it.
    { Name = "FreezingSource",
      Behavior = { block("FreezingSource", "freezing_source", {
          OnIdleActions = { "FreezeField" }, OnDestroyActions = { "CanNotBeDestoyed" },
          onDestroySound = "freezing_ogg" }) } },

    -- Falls to the floor and is collected there.
    { Name = "LevelGoal",
      Behavior = { { Name = "FallingLevelGoal", MultipleColors = 0, CanIterateWithGroup = 0, LevelGoal = 1,
                     OnIdleDrawables = { sprite("level_goal") }, OnIdleActions = { "DestroyIfFloorIsReached" },
                     onDestroySound = "chip_pop_ogg" } } },
    -- Falls into a hole, fills it and blasts the cells around.
    { Name = "FieldSolidity",
      Behavior = { { Name = "FieldSolidity", MultipleColors = 0, CanIterateWithGroup = 0,
                     OnIdleDrawables = { sprite("field_solidity") }, OnIdleActions = { "SetSolidityIfFloorIsReached" },
                     onDestroySound = "stone_break_ogg" } } },
}
