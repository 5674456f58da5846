include(GoogleTest)

# kx_add_gtest(NAME SOURCES a.cpp b.cpp [LIBS ...] [ENV K=V ...] [LABELS ...])
# One test binary; each test case becomes a CTest test. Every test runs headless and with a
# private user data folder, so nothing touches a real user's files.
function(kx_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KX_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KX_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
                                             KX_RUN_DIR="${KX_RUN_DIR}")
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home})
  # The environment goes through `cmake -E env` as the test launcher: a list given as a test
  # property of discovered tests loses its separators (only the first variable would be set).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;XDG_DATA_HOME=${home};XDG_RUNTIME_DIR=${home};${ARG_ENV}")
  # An empty LABELS value would swallow the next property name.
  set(props TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
