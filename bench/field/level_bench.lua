-- The benchmark's level: a chip in each of the 315 cells, the left ten columns all red (one
-- group of 150), the rest of random other colours.
local chips = {}
for y = 1, 15 do
    for x = 0, 20 do
        chips[#chips + 1] = { Type = x < 10 and "Simple_R" or "Random", PosX = x, PosY = y }
    end
end

GameField = {
    LevelTime = 600,
    AvailableChips = { "Simple_G", "Simple_B", "Simple_Y", "Simple_M" },
    Chips = chips,
}
