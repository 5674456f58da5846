-- The render benchmark's level: every one of the 315 cells holds a chip, four of them torches,
-- so the field is dark but round the torches and under fog; a band of cells with one and two
-- layers to clear.
local torches = { [3 * 100 + 4] = true, [16 * 100 + 4] = true, [6 * 100 + 11] = true, [14 * 100 + 12] = true }
local chips, cells = {}, {}
for y = 1, 15 do
    for x = 0, 20 do
        chips[#chips + 1] = { Type = torches[x * 100 + y] and "Torch" or "Random", PosX = x, PosY = y, Radius = 4 }
        if y >= 6 and y <= 9 then
            cells[#cells + 1] = { PosX = x, PosY = y, Solidity = (x + y) % 3 == 0 and 3 or 2 }
        end
    end
end

GameField = {
    LevelTime = 600,
    Grid = { Cells = cells },
    AvailableChips = { "Simple_R", "Simple_G", "Simple_B", "Simple_Y", "Simple_M" },
    Chips = chips,
}
