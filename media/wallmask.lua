-- The masks that shape a level's wall pictures over its wall chips (drawn by imagegen from
-- images/wall_masks.imagegen): a picture's share of a cell shows where the mask's red is 255.
config = {
    central = { image = "wallmask_central_png", package = "default" },
    top_left = { image = "wallmask_top_left_png", package = "default" },
    top_right = { image = "wallmask_top_right_png", package = "default" },
    bottom_left = { image = "wallmask_bottom_left_png", package = "default" },
    bottom_right = { image = "wallmask_bottom_right_png", package = "default" },
}
