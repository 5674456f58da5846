# The sounds: tools/soundgen renders every line of sounds.soundgen into sounds/NAME.ogg.
set(kx_sound_description ${CMAKE_CURRENT_LIST_DIR}/sounds.soundgen)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kx_sound_description})
file(STRINGS ${kx_sound_description} kx_sound_lines REGEX "^[ \t]*(effect|music)[ \t]+")
set(kx_sound_outputs "")
foreach(line ${kx_sound_lines})
  string(REGEX REPLACE "^[ \t]*(effect|music)[ \t]+([A-Za-z0-9_]+).*" "\\2" name "${line}")
  list(APPEND kx_sound_outputs ${KX_MEDIA_OUT}/sounds/${name}.ogg)
endforeach()
add_custom_command(OUTPUT ${kx_sound_outputs}
  COMMAND soundgen ${kx_sound_description} ${KX_MEDIA_OUT}/sounds
  DEPENDS soundgen ${kx_sound_description}
  COMMENT "media: sounds" VERBATIM)
list(APPEND KX_MEDIA_GENERATED ${kx_sound_outputs})
