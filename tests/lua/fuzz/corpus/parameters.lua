CustomParameters = {
    { type = "int", name = "cells", value = -1 },
    { type = "float", name = "speed", value = "nan" },
    { type = "array_rect", name = "frames", value = { { 0, 0, 8, 8 }, { 8, 0, 16, 8 } } },
    { type = "string", name = "title", value = true },
}
