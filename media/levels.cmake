# The levels: tools/levelgen turns every levels/NAME.level into the script levels/level_NAME.lua,
# and a description with "relax" lines also into levels/level_NAME_relax.lua. The grid is the one
# of gamefield.lua.
file(GLOB kx_level_descriptions CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/levels/*.level)
foreach(description ${kx_level_descriptions})
  get_filename_component(name ${description} NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
  set(outputs ${KX_MEDIA_OUT}/levels/level_${name}.lua)
  file(STRINGS ${description} relax_line REGEX "^relax[ \t]")
  if(relax_line)
    list(APPEND outputs ${KX_MEDIA_OUT}/levels/level_${name}_relax.lua)
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND levelgen ${description} ${KX_MEDIA_OUT}/levels 21x15
    DEPENDS levelgen ${description}
    COMMENT "media: levels/${name}" VERBATIM)
  list(APPEND KX_MEDIA_GENERATED ${outputs})
endforeach()
