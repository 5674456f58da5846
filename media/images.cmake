# The pictures: tools/imagegen draws every images/NAME.imagegen into the atlas images/NAME.png and
# writes its sprite script images/NAME_sprites.lua beside it, or, when the description has a line
# `scripts = { "a", "b" }`, the sprite scripts images/a.lua and images/b.lua. A description with a
# line `files = { "a", "b" }` draws each picture into a PNG of its own: images/a.png, images/b.png.
file(GLOB kx_image_descriptions CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/images/*.imagegen)
foreach(description ${kx_image_descriptions})
  get_filename_component(name ${description} NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
  file(STRINGS ${description} script_line REGEX "^scripts = {")
  file(STRINGS ${description} files_line REGEX "^files = {")
  set(outputs ${KX_MEDIA_OUT}/images/${name}.png)
  if(files_line)
    set(outputs)
    string(REGEX MATCHALL "\"[A-Za-z0-9_]+\"" files "${files_line}")
    foreach(file ${files})
      string(REPLACE "\"" "" file ${file})
      list(APPEND outputs ${KX_MEDIA_OUT}/images/${file}.png)
    endforeach()
  elseif(script_line)
    string(REGEX MATCHALL "\"[A-Za-z0-9_]+\"" scripts "${script_line}")
    foreach(script ${scripts})
      string(REPLACE "\"" "" script ${script})
      list(APPEND outputs ${KX_MEDIA_OUT}/images/${script}.lua)
    endforeach()
  else()
    list(APPEND outputs ${KX_MEDIA_OUT}/images/${name}_sprites.lua)
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND imagegen ${description} ${KX_MEDIA_OUT}/images
    DEPENDS imagegen ${description}
    COMMENT "media: images/${name}" VERBATIM)
  list(APPEND KX_MEDIA_GENERATED ${outputs})
endforeach()
