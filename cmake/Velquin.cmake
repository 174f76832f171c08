# Common settings and helpers for the suite's modules.

add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)

# Warnings for our own code; third-party targets do not use this.
add_library(vq_warnings INTERFACE)
target_compile_options(vq_warnings INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
  -Wno-cast-function-type -Wno-unknown-pragmas)

# The Wine runner that ctest uses for every test program. It starts the
# program through wine-run-child.exe, which passes back the exit code Wine
# keeps for it (a crashed program's host status can be 0).
set(VQ_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
set(VQ_WINE_RUN_CHILD ${CMAKE_BINARY_DIR}/wine-run-child.exe)
add_executable(vq_wine_run_child ${CMAKE_SOURCE_DIR}/tools/wine-run-child.c)
target_link_libraries(vq_wine_run_child PRIVATE vq_warnings)
set_target_properties(vq_wine_run_child PROPERTIES OUTPUT_NAME wine-run-child
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
configure_file(${CMAKE_SOURCE_DIR}/tools/wine-run.in ${VQ_WINE_RUN} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VQ_WINE_RUN})
# The runner for a window test that a peer script starts: the program runs alone.
set(VQ_WINE_RUN_ALONE ${CMAKE_BINARY_DIR}/wine-run-alone)
# Its peer works on the files the program writes, so the program folder is
# the real one.
file(CONFIGURE OUTPUT ${VQ_WINE_RUN_ALONE}
     CONTENT "#!/usr/bin/env bash\nVQ_ALONE_SHARED_FILES=1 exec '${VQ_WINE_RUN}' --own-session \"$@\"\n")
file(CHMOD ${VQ_WINE_RUN_ALONE} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The C++ run-time DLLs go into the program folder, so that every module
# shares one run-time and one heap.
get_filename_component(_vq_gcc_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _vq_stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                OUTPUT_VARIABLE _vq_gcc_s OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE _vq_pthread OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS ${_vq_pthread})
  set(_vq_pthread /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
endif()
file(MAKE_DIRECTORY ${VQ_PROGRAM_DIR} ${VQ_TEST_DIR})
foreach(_dll ${_vq_stdcxx} ${_vq_gcc_s} ${_vq_pthread})
  file(COPY ${_dll} DESTINATION ${VQ_PROGRAM_DIR})
endforeach()

# The designer's toolbar and pane image strips, made from the Tango icon
# theme at build time (tools/make-toolbar-icons.sh) into generated/icons of
# the build folder. A target that compiles the designer's resource script
# (Nxd320.rc, which names them "icons/....bmp") waits for them and finds
# them on its resource include path.
set(VQ_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(VQ_TOOLBAR_ICONS)
foreach(_strip main debug align scm panes buttons wqbmain wqbpanes wqbsqltab wqbsqlpage wqbtables wqbbwtree wqbquery)
  list(APPEND VQ_TOOLBAR_ICONS ${VQ_GENERATED_DIR}/icons/${_strip}.bmp)
endforeach()
add_custom_command(OUTPUT ${VQ_TOOLBAR_ICONS}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/make-toolbar-icons.sh ${VQ_GENERATED_DIR}/icons
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make-toolbar-icons.sh
  COMMENT "Toolbar images from the Tango icon theme")
add_custom_target(vq_toolbar_icons DEPENDS ${VQ_TOOLBAR_ICONS})

function(_vq_toolbar_icons_for name)
  foreach(_source ${ARGN})
    if(_source MATCHES "(Nxd320|WQB320)\\.rc$")
      add_dependencies(${name} vq_toolbar_icons)
      target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:RC>:-I${VQ_GENERATED_DIR}>)
      return()
    endif()
  endforeach()
endfunction()

# vq_module(<name> [DLL|EXE|GUI_EXE|STATIC] SOURCES ... [LIBS ...] [DEFINES ...])
# A module of the suite; DLLs and programs land in the program folder.
function(vq_module name kind)
  cmake_parse_arguments(M "" "OUTPUT_NAME" "SOURCES;LIBS;DEFINES;INCLUDES" ${ARGN})
  if(kind STREQUAL "DLL")
    add_library(${name} SHARED ${M_SOURCES})
    set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  elseif(kind STREQUAL "STATIC")
    add_library(${name} STATIC ${M_SOURCES})
  elseif(kind STREQUAL "GUI_EXE")
    add_executable(${name} WIN32 ${M_SOURCES})
    target_link_options(${name} PRIVATE -municode)
  else()
    add_executable(${name} ${M_SOURCES})
    target_link_options(${name} PRIVATE -municode)
  endif()
  if(M_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${M_OUTPUT_NAME})
  endif()
  _vq_toolbar_icons_for(${name} ${M_SOURCES})
  target_link_libraries(${name} PRIVATE vq_warnings ${M_LIBS})
  if(M_DEFINES)
    target_compile_definitions(${name} PRIVATE ${M_DEFINES})
  endif()
  if(M_INCLUDES)
    target_include_directories(${name} PRIVATE ${M_INCLUDES})
  endif()
  # Benchmark programs are built by `make bench` (target vq_benchmarks), not
  # with the suite and its tests.
  if(name MATCHES "bench")
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    set_property(GLOBAL APPEND PROPERTY VQ_BENCH_TARGETS ${name})
  endif()
endfunction()

# vq_benchmarks_target(): the target that builds every benchmark program.
function(vq_benchmarks_target)
  get_property(_benches GLOBAL PROPERTY VQ_BENCH_TARGETS)
  add_custom_target(vq_benchmarks)
  add_dependencies(vq_benchmarks ${_benches})
endfunction()

set(VQ_TEST_OPT -O1)

# The test programs' units start from one precompiled header: the system,
# run-time and test-framework headers nearly all of them include.
function(vq_test_pch target)
  if(NOT TARGET vq_test_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vq_test_pch.cpp CONTENT "// The unit that makes the tests' precompiled header.\n")
    add_library(vq_test_pch STATIC ${CMAKE_BINARY_DIR}/vq_test_pch.cpp)
    target_link_libraries(vq_test_pch PRIVATE vq_warnings GTest::gtest GTest::gmock)
    # Test units are built with light optimisation (the code they test is in
    # the fully optimised libraries): it cuts their compile time by a quarter.
    target_compile_options(vq_test_pch PRIVATE ${VQ_TEST_OPT})
    target_precompile_headers(vq_test_pch PRIVATE
      <winsock2.h> <windows.h> <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <filesystem> <fstream> <functional> <map> <memory> <set> <sstream> <string> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM vq_test_pch)
  target_compile_options(${target} PRIVATE ${VQ_TEST_OPT})
endfunction()

# vq_framework_pch(<header> TARGETS <target>...)
# Modules of many units that all include the framework layer (or the toolkit,
# which includes it) compile its header once, as a precompiled header of each
# module (a module's own export macros come from its compile line).
function(vq_framework_pch header)
  cmake_parse_arguments(P "" "" "TARGETS" ${ARGN})
  foreach(_t ${P_TARGETS})
    target_precompile_headers(${_t} PRIVATE <winsock2.h> <windows.h> ${header} <map> <string> <vector>)
  endforeach()
endfunction()

# vq_test(<name> SOURCES ... [LIBS ...] [GUI] [TIMEOUT s])
# A GoogleTest program in the program folder's tests/ sub-folder, run by
# ctest under Wine with the program folder as its working directory.
function(vq_test name)
  cmake_parse_arguments(T "GUI;NO_GTEST_MAIN" "TIMEOUT" "SOURCES;LIBS;DEFINES;INCLUDES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vq_test_pch(${name})
  _vq_toolbar_icons_for(${name} ${T_SOURCES})
  if(T_NO_GTEST_MAIN)
    target_link_libraries(${name} PRIVATE vq_warnings GTest::gtest ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE vq_warnings GTest::gtest GTest::gmock vq_gtest_main ${T_LIBS})
  endif()
  if(T_DEFINES)
    target_compile_definitions(${name} PRIVATE ${T_DEFINES})
  endif()
  if(T_INCLUDES)
    target_include_directories(${name} PRIVATE ${T_INCLUDES})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VQ_TEST_DIR})
  if(T_GUI)
    # Window tests run side by side, each on its own display in its own copy
    # of the prepared Wine prefix (see tools/wine-run.in).
    add_test(NAME ${name} COMMAND ${VQ_WINE_RUN} --own-session $<TARGET_FILE:${name}>
             WORKING_DIRECTORY ${VQ_PROGRAM_DIR})
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${VQ_PROGRAM_DIR})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_GUI)
    set_tests_properties(${name} PROPERTIES LABELS gui)
  endif()
endfunction()

# vq_prepared_prefix_setup(<command> [args...])
# A step that readies the Wine prefix for the window tests (registering a
# stand-in server, say): it runs in the prepared prefix when that is made,
# before any window test copies it; wine-run runs its programs there. The
# steps are written to prefix-setups.tsv by vq_write_prefix_setups.
function(vq_prepared_prefix_setup)
  string(JOIN "\t" _line ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VQ_PREFIX_SETUPS "${_line}")
endfunction()
function(vq_write_prefix_setups)
  get_property(_lines GLOBAL PROPERTY VQ_PREFIX_SETUPS)
  string(JOIN "\n" _text ${_lines})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/prefix-setups.tsv CONTENT "${_text}\n" @ONLY)
endfunction()

# vq_alone_with_shared_files(<test>...)
# Window tests whose peers outside Wine (a relay, a server) work on the files
# the program writes: they keep their own display and prefix, but the
# program folder is the real one.
function(vq_alone_with_shared_files)
  foreach(_t ${ARGN})
    set_property(TEST ${_t} APPEND PROPERTY ENVIRONMENT VQ_ALONE_SHARED_FILES=1)
  endforeach()
endfunction()

# vq_register_controls_fixture(<test>...)
# The tests host ActiveX controls of the build: tools/register-controls.sh
# registers every control module in the Wine prefix before they run.
function(vq_register_controls_fixture)
  get_property(_defined GLOBAL PROPERTY VQ_REGISTER_CONTROLS_DEFINED)
  if(NOT _defined)
    add_test(NAME register_controls COMMAND bash ${CMAKE_SOURCE_DIR}/tools/register-controls.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(register_controls PROPERTIES FIXTURES_SETUP vq_controls TIMEOUT 120)
    set_property(GLOBAL PROPERTY VQ_REGISTER_CONTROLS_DEFINED TRUE)
  endif()
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED vq_controls)
endfunction()
