-- Episode 1, level 2: four colours on a board split by a pillar of holes; panes along the floor
-- and a few doubled ones in the middle.
local cells, chips = {}, {}
local function playable(x, y)
    if x < 3 or x > 17 or y < 3 then
        return false
    end
    -- the pillar in the middle, open at the bottom so the halves meet
    return not (x >= 9 and x <= 11 and y <= 9)
end

for y = 1, 15 do
    for x = 0, 20 do
        if not playable(x, y) then
            cells[#cells + 1] = { PosX = x, PosY = y, Solidity = 0 }
        else
            local solidity = 1
            if y >= 13 then
                solidity = 2
            elseif y >= 10 and x >= 8 and x <= 12 then
                solidity = 3
            end
            if solidity > 1 then
                cells[#cells + 1] = { PosX = x, PosY = y, Solidity = solidity }
            end
            chips[#chips + 1] = { Type = "Random", PosX = x, PosY = y }
        end
    end
end

GameField = {
    LevelTime = 120,
    IsLogicLevel = 0,
    Grid = { Cells = cells },
    AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y" },
    Chips = chips,
    WallImages = {},
}
