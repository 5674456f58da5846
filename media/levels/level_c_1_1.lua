-- Episode 1, level 1: plain groups of three colours on a small board; the glass panes in the
-- middle break when a gem is cleared on them.
local LEFT, RIGHT, TOP, BOTTOM = 5, 15, 4, 13 -- the board inside the 21 x 15 grid

local cells, chips = {}, {}
for y = 1, 15 do
    for x = 0, 20 do
        local inside = x >= LEFT and x <= RIGHT and y >= TOP and y <= BOTTOM
        if not inside then
            cells[#cells + 1] = { PosX = x, PosY = y, Solidity = 0 }
        else
            if x >= 8 and x <= 12 and y >= 7 and y <= 11 then
                cells[#cells + 1] = { PosX = x, PosY = y, Solidity = 2 }
            end
            chips[#chips + 1] = { Type = "Random", PosX = x, PosY = y }
        end
    end
end

GameField = {
    LevelTime = 60,
    IsLogicLevel = 0,
    Grid = { Cells = cells },
    AvailableChips = { "Simple_R", "Simple_G", "Simple_B" },
    Chips = chips,
    WallImages = {},
}
