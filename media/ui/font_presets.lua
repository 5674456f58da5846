-- Label presets: a font, its alignment, spacing factors and colour under one name. Labels and
-- list views name them as "ui_font_presets_lua:NAME". Light text on the dark glass panels.
title = { font = "font01_fnt", xcoeff = 0, halign = 1, valign = 1, color = {255, 244, 214, 255} }
heading = { font = "font03_fnt", xcoeff = 0, halign = 0, valign = 1, color = {214, 203, 255, 255} }
text = { font = "font03_fnt", xcoeff = 0, halign = 0, valign = 0, wordWrap = 1, color = {236, 232, 255, 255} }
button = { font = "font01_fnt", xcoeff = 0, halign = 1, valign = 1, color = {255, 255, 255, 255} }
small = { font = "small_font_fnt", xcoeff = 0, halign = 0, valign = 0, color = {185, 175, 230, 255} }
number = { font = "font_points_fnt", xcoeff = 0, halign = 2, valign = 1, color = {255, 215, 106, 255} }
item = { font = "font03_fnt", xcoeff = 0, halign = 1, valign = 1, color = {236, 232, 255, 255} }
entry = { font = "font03_fnt", xcoeff = 0, halign = 1, valign = 1, color = {255, 244, 214, 255} }
small_button = { font = "font03_fnt", xcoeff = 0, halign = 1, valign = 1, color = {255, 255, 255, 255} }
