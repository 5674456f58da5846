s = {
    Textures = { "pic_png" },
    SrcRect = { 0, 0, 16, 16 },
    Color = { 255, 128, 0, 255 },
    Mesh = { sizeX = 2, sizeY = 1, Vertecies = { { x = 1, y = 0, Pos = { 3, 4 }, uv = { 1, 1 } } } },
}
