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

-- The plain gem.
local plain = {
    MultipleColors = 1,
    OnIdleDrawables = { sprite("chip") },
    OnSelectDrawables = { sprite("selected") },
    InGroupDrawables = { sprite("grouped") },
    HotspotDrawables = { sprite("chip"), animSprite("shine") },
}

-- Special chips of a colour: they join the groups of their colour and act when destroyed.
local function special(name, picture, actions)
    return {
        Name = name,
        MultipleColors = 1,
        OnIdleDrawables = { sprite(picture) },
        OnSelectDrawables = { sprite(picture), sprite("ring", 2) },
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

-- Overlays that keep their chip out of groups until they are gone.
local function overlay(name, picture, extra)
    return with({ Name = name, MultipleColors = 0, CanIterateWithGroup = 0, OnIdleDrawables = { sprite(picture, 3) } },
                extra)
end

local singleIce = overlay("SingleIce", "ice_single")
local mediumIce = overlay("MediumIce", "ice_medium")
local doubleIce = overlay("DoubleIce", "ice_double")
local singleChains = overlay("SingleChains", "chains_single", { CanFalling = 0 })
local doubleChains = overlay("DoubleChains", "chains_double",
                             { CanFalling = 0, OnDestroyActions = { "AddBehaviorSingleChains" } })
local singleChainsType2 = overlay("SingleChainsType2", "chains_single_t2", { CanFalling = 0 })

-- Blocks of one colour that neither fall nor join groups.
local function block(name, picture, extra)
    return with({ Name = name, MultipleColors = 0, CanFalling = 0, CanIterateWithGroup = 0,
                  OnIdleDrawables = { sprite(picture) } }, extra)
end

local wallCentral = block("WallCentral", "wall_central")

ChipPrototypes = {
    { Name = "Simple", DropRate = 500, GamePoints = 10, Behavior = { plain } },

    { Name = "Bomb", DropRate = 12000, GamePoints = 30,
      Behavior = { special("Bomb", "bomb", { "DestroyAllChipsIn2x2Range", "ShakeFieldLow" }) } },
    { Name = "BigBomb", DropRate = 20000, GamePoints = 40,
      Behavior = { special("Special", "bomb", { "DestroyAllChipsIn3x3Range", "ShakeFieldMedium" }) } },
    { Name = "Cross", DropRate = 12000, GamePoints = 30,
      Behavior = { special("Cross", "cross", { "DestroyAllChipsInRowAndColumn", "ShakeFieldLow" }) } },
    { Name = "Time", DropRate = 16000, GamePoints = 20, Behavior = { special("Time", "time", { "AddTime" }) } },
    { Name = "GroupDestroyer", DropRate = 30000, GamePoints = 50,
      Behavior = { special("GroupDestroyer", "destroyer", { "DestroyAllChipsOnFieldWithSameGroup", "ShakeFieldHigh" }) } },

    -- Plain chips under ice and chains, as levels place them.
    { Name = "IceSingle", GamePoints = 10, Behavior = { plain, singleIce } },
    { Name = "IceMedium", GamePoints = 10, Behavior = { plain, mediumIce } },
    { Name = "IceDouble", GamePoints = 10, Behavior = { plain, doubleIce } },
    { Name = "ChainSingle", GamePoints = 10, Behavior = { plain, singleChains } },
    { Name = "ChainDouble", GamePoints = 10, Behavior = { plain, doubleChains } },
    { Name = "ChainSingleType2", GamePoints = 10, Behavior = { plain, singleChainsType2 } },

    -- Walls: a neighbour's hit takes a layer; a coloured wall gives way to its own colour only.
    { Name = "WallCentral", Behavior = { wallCentral } },
    { Name = "WallTopLeft", Behavior = { block("WallTopLeft", "wall_top_left") } },
    { Name = "WallTopRight", Behavior = { block("WallTopRight", "wall_top_right") } },
    { Name = "WallBottomLeft", Behavior = { block("WallBottomLeft", "wall_bottom_left") } },
    { Name = "WallBottomRight", Behavior = { block("WallBottomRight", "wall_bottom_right") } },
    { Name = "DoubleWall", Behavior = { wallCentral, block("DoubleWall", "wall_double") } },
    { Name = "ColoredWall",
      Behavior = { { Name = "ColoredWall", MultipleColors = 1, CanFalling = 0, CanIterateWithGroup = 0,
                     OnIdleDrawables = { sprite("colored_wall") } } } },

    -- Metal blocks fall in below blocked cells and go only with area blasts.
    { Name = "Metal",
      Behavior = { { Name = "Metal", MultipleColors = 0, CanIterateWithGroup = 0, OnIdleDrawables = { sprite("metal") } } } },

    -- A torch lights the cells around it; hits next to it feed the light instead of removing it.
    { Name = "Torch",
      Behavior = { block("Torch", "torch", {
          OnIdleDrawables = { sprite("torch"), animSprite("torch_glow") },
          OnDestroyActions = { "IncreaseBrightnessBy1" } }) } },
    { Name = "FakeTorch", Behavior = { block("FakeTorch", "fake_torch") } },

    -- Freezes the chips around it, one ring of neighbours at a time; only a neighbour's hit
    -- breaks it.
    { Name = "FreezingSource",
      Behavior = { block("FreezingSource", "freezing_source", {
          OnIdleActions = { "FreezeField" }, OnDestroyActions = { "CanNotBeDestoyed" } }) } },

    -- Falls to the floor and is collected there.
    { Name = "LevelGoal",
      Behavior = { { Name = "FallingLevelGoal", MultipleColors = 0, CanIterateWithGroup = 0, LevelGoal = 1,
                     OnIdleDrawables = { sprite("level_goal") }, OnIdleActions = { "DestroyIfFloorIsReached" } } } },
    -- Falls into a hole, fills it and blasts the cells around.
    { Name = "FieldSolidity",
      Behavior = { { Name = "FieldSolidity", MultipleColors = 0, CanIterateWithGroup = 0,
                     OnIdleDrawables = { sprite("field_solidity") }, OnIdleActions = { "SetSolidityIfFloorIsReached" } } } },
}
