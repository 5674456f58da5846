Animation = {
    loop = 1,
    speedCoef = 0.5,
    Frames = {
        { duration = 1, pos = { 0, 0 }, color = { 255, 255, 255, 0 } },
        { duration = 0.5, loopCoeff = 2, pos = { 10, 20 }, SrcRect = { "other_lua", "R", "default" } },
    },
}
R = { 1, 2, 3, 4 }
