# The particle effects: tools/fxgen writes every effects/NAME.fxd into effects/NAME.xml.
file(GLOB kx_effect_descriptions CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/effects/*.fxd)
foreach(description ${kx_effect_descriptions})
  get_filename_component(name ${description} NAME_WE)
  set(output ${KX_MEDIA_OUT}/effects/${name}.xml)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KX_MEDIA_OUT}/effects
    COMMAND fxgen ${description} ${output}
    DEPENDS fxgen ${description}
    COMMENT "media: effects/${name}" VERBATIM)
  list(APPEND KX_MEDIA_GENERATED ${output})
endforeach()
