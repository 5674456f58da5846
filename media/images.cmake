# The pictures: tools/imagegen draws every images/NAME.imagegen into the atlas images/NAME.png and
# writes its sprite script images/NAME_sprites.lua beside it.
file(GLOB kx_image_descriptions CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/images/*.imagegen)
foreach(description ${kx_image_descriptions})
  get_filename_component(name ${description} NAME_WE)
  set(outputs ${KX_MEDIA_OUT}/images/${name}.png ${KX_MEDIA_OUT}/images/${name}_sprites.lua)
  add_custom_command(OUTPUT ${outputs}
    COMMAND imagegen ${description} ${KX_MEDIA_OUT}/images
    DEPENDS imagegen ${description}
    COMMENT "media: images/${name}" VERBATIM)
  list(APPEND KX_MEDIA_GENERATED ${outputs})
endforeach()
