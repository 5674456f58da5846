-- Episode 1, level 3: four colours on the whole grid but its corners; a ring of doubled panes
-- around a field of single ones.
local cells, chips = {}, {}
local function corner(x, y)
    local dx = math.min(x, 20 - x)
    local dy = math.min(y - 1, 15 - y)
    return dx + dy < 3
end

for y = 1, 15 do
    for x = 0, 20 do
        if corner(x, y) then
            cells[#cells + 1] = { PosX = x, PosY = y, Solidity = 0 }
        else
            local solidity = 1
            if x >= 5 and x <= 15 and y >= 5 and y <= 13 then
                local ring = x == 5 or x == 15 or y == 5 or y == 13
                solidity = ring and 3 or 2
            end
            if solidity > 1 then
                cells[#cells + 1] = { PosX = x, PosY = y, Solidity = solidity }
            end
            chips[#chips + 1] = { Type = "Random", PosX = x, PosY = y }
        end
    end
end

GameField = {
    LevelTime = 150,
    IsLogicLevel = 0,
    Grid = { Cells = cells },
    AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y" },
    Chips = chips,
    WallImages = {},
}
