# The fonts: tools/fontgen rasterises the DejaVu faces into the atlases and font scripts that
# fonts.fontgen lists, under fonts/.
set(kx_font_description ${CMAKE_CURRENT_LIST_DIR}/fonts.fontgen)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kx_font_description})
find_path(KX_DEJAVU_DIR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH REQUIRED)
file(STRINGS ${kx_font_description} kx_font_lines REGEX "^[ \t]*(atlas|font)[ \t]+")
set(kx_font_outputs "")
set(kx_font_faces "")
foreach(line ${kx_font_lines})
  string(REGEX REPLACE "^[ \t]*(atlas|font)[ \t]+[^ \t]+[ \t]+([^ \t]+).*" "\\2" file "${line}")
  list(APPEND kx_font_outputs ${KX_MEDIA_OUT}/fonts/${file})
  if(line MATCHES "^[ \t]*font[ \t]+[^ \t]+[ \t]+[^ \t]+[ \t]+[^ \t]+[ \t]+([^ \t]+)")
    list(APPEND kx_font_faces ${KX_DEJAVU_DIR}/${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES kx_font_faces)
add_custom_command(OUTPUT ${kx_font_outputs}
  COMMAND fontgen ${kx_font_description} ${KX_DEJAVU_DIR} ${KX_MEDIA_OUT}/fonts
  DEPENDS fontgen ${kx_font_description} ${kx_font_faces}
  COMMENT "media: fonts" VERBATIM)
list(APPEND KX_MEDIA_GENERATED ${kx_font_outputs})
