include(GoogleTest)

# kx_add_gtest(NAME SOURCES a.cpp b.cpp [LIBS ...] [ENV K=V ...] [LABELS ...])
# One test binary; each test case becomes a CTest test. Every test runs headless and with a
# private user data folder, so nothing touches a real user's files.
# kx_add_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target, built only with KX_FUZZ.
function(kx_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

function(kx_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE KX_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KX_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                             KX_RUN_DIR="${KX_RUN_DIR}")
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  # The environment comes from a small launcher script: the test discovery splits list-valued
  # properties, so an ENVIRONMENT list would keep only its first entry.
  set(launcher ${CMAKE_BINARY_DIR}/test-env/${name}.sh)
  set(script "#!/bin/sh\n")
  foreach(var SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
              XDG_DATA_HOME=${home} XDG_RUNTIME_DIR=${home}
              LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp ${ARG_ENV})
    string(APPEND script "export '${var}'\n")
  endforeach()
  string(APPEND script "exec \"$@\"\n")
  file(WRITE ${launcher} "${script}")
  file(CHMOD ${launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${launcher})
  # An empty LABELS would swallow the next property; several labels need escaped separators.
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    string(REPLACE ";" "\\;" labels "${ARG_LABELS}")
    list(APPEND properties LABELS "${labels}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
