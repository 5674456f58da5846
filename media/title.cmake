# The title art: the banner of the loading screen (images/lm2.png and its sprite script) and the
# two start-up logos, loose pictures in "fsdata" beside the data root. Each description is
# joined with the shared drawing helpers (movies/art.inc, title/lettering.inc) before imagegen
# draws it.
set(kx_title_dir ${CMAKE_CURRENT_LIST_DIR}/title)
set(kx_title_parts ${CMAKE_CURRENT_LIST_DIR}/movies/art.inc ${kx_title_dir}/lettering.inc)
set(kx_title_work ${CMAKE_CURRENT_BINARY_DIR}/title)

# kx_title_picture(NAME OUTDIR OUTPUTS...): joins and draws title/NAME.imagegen into OUTDIR.
function(kx_title_picture name outdir)
  set(joined ${kx_title_work}/${name}.imagegen)
  list(JOIN kx_title_parts "|" parts)
  add_custom_command(OUTPUT ${ARGN}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kx_title_work} ${outdir}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${joined} "-DINPUTS=${parts}|${kx_title_dir}/${name}.imagegen"
            -P ${CMAKE_SOURCE_DIR}/cmake/concat_files.cmake
    COMMAND imagegen ${joined} ${outdir}
    DEPENDS imagegen ${kx_title_parts} ${kx_title_dir}/${name}.imagegen ${CMAKE_SOURCE_DIR}/cmake/concat_files.cmake
    COMMENT "media: ${name}" VERBATIM)
endfunction()

kx_title_picture(lm2 ${KX_MEDIA_OUT}/images ${KX_MEDIA_OUT}/images/lm2.png ${KX_MEDIA_OUT}/images/lm2_sprites.lua)
list(APPEND KX_MEDIA_GENERATED ${KX_MEDIA_OUT}/images/lm2.png ${KX_MEDIA_OUT}/images/lm2_sprites.lua)
# The logos' sprite scripts are a by-product nobody reads; the pictures stay out of data.kxp.
foreach(logo logo_studio logo_title)
  kx_title_picture(${logo} ${KX_RUN_DIR}/fsdata ${KX_RUN_DIR}/fsdata/${logo}.png)
  list(APPEND KX_MEDIA_GENERATED ${KX_RUN_DIR}/fsdata/${logo}.png)
endforeach()
