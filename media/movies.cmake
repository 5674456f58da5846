# The movies: for each movies/NAME.imagegen (its pictures), NAME.scene and NAME.movie, the atlas
# movies/NAME.png, the scene script movies/NAME_scene.lua (the shared pictures' and its own
# sprite tables, movies/movies.inc, then NAME.scene) and the movie script
# movies/NAME_movie.lua (movies.inc, then NAME.movie). movies/movie_common.imagegen holds the
# pictures every movie and the movies' effects share.
set(kx_movie_dir ${CMAKE_CURRENT_LIST_DIR}/movies)
set(kx_movie_work ${CMAKE_CURRENT_BINARY_DIR}/movies)
set(kx_movie_out ${KX_MEDIA_OUT}/movies)
set(kx_concat ${CMAKE_SOURCE_DIR}/cmake/concat_files.cmake)
set(kx_movie_common_script ${kx_movie_out}/movie_common_sprites.lua)

# kx_movie_art(NAME OUTDIR): joins art.inc with NAME.imagegen and draws it into OUTDIR.
function(kx_movie_art name outdir)
  set(joined ${kx_movie_work}/${name}.imagegen)
  add_custom_command(OUTPUT ${outdir}/${name}.png ${outdir}/${name}_sprites.lua
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kx_movie_work} ${outdir}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${joined} "-DINPUTS=${kx_movie_dir}/art.inc|${kx_movie_dir}/${name}.imagegen"
            -P ${kx_concat}
    COMMAND imagegen ${joined} ${outdir}
    DEPENDS imagegen ${kx_movie_dir}/art.inc ${kx_movie_dir}/${name}.imagegen ${kx_concat}
    COMMENT "media: movies/${name}" VERBATIM)
endfunction()

kx_movie_art(movie_common ${kx_movie_out})
list(APPEND KX_MEDIA_GENERATED ${kx_movie_out}/movie_common.png ${kx_movie_common_script})

file(GLOB kx_movie_scenes CONFIGURE_DEPENDS ${kx_movie_dir}/*.scene)
foreach(scene ${kx_movie_scenes})
  get_filename_component(name ${scene} NAME_WE)
  kx_movie_art(${name} ${kx_movie_work})
  add_custom_command(OUTPUT ${kx_movie_out}/${name}.png
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${kx_movie_work}/${name}.png ${kx_movie_out}/${name}.png
    DEPENDS ${kx_movie_work}/${name}.png VERBATIM)
  add_custom_command(OUTPUT ${kx_movie_out}/${name}_scene.lua
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${kx_movie_out}/${name}_scene.lua
            "-DINPUTS=${kx_movie_common_script}|${kx_movie_work}/${name}_sprites.lua|${kx_movie_dir}/movies.inc|${scene}"
            -P ${kx_concat}
    DEPENDS ${kx_movie_common_script} ${kx_movie_work}/${name}_sprites.lua ${kx_movie_dir}/movies.inc ${scene} ${kx_concat}
    COMMENT "media: movies/${name}_scene.lua" VERBATIM)
  add_custom_command(OUTPUT ${kx_movie_out}/${name}_movie.lua
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kx_movie_out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${kx_movie_out}/${name}_movie.lua
            "-DINPUTS=${kx_movie_dir}/movies.inc|${kx_movie_dir}/${name}.movie" -P ${kx_concat}
    DEPENDS ${kx_movie_dir}/movies.inc ${kx_movie_dir}/${name}.movie ${kx_concat}
    COMMENT "media: movies/${name}_movie.lua" VERBATIM)
  list(APPEND KX_MEDIA_GENERATED ${kx_movie_out}/${name}.png ${kx_movie_out}/${name}_scene.lua
       ${kx_movie_out}/${name}_movie.lua)
endforeach()
